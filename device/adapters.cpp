/*
 * The two adapter functions each build a short-lived DXGI factory, so no state is kept between
 * calls; the mode query works from an adapter the caller already holds.
 */
#include "device/adapters.h"

UINT GetAdapterCount() {
    IDXGIFactory* factory = nullptr;
    if (FAILED(CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&factory)))) return 0;
    UINT index = 0;
    IDXGIAdapter* pAdapter = nullptr;
    // EnumAdapters hands out a reference with each adapter, so the loop drops it at once. With two
    // adapters, indices 0 and 1 succeed, index 2 ends the loop and 2 is returned.
    while (factory->EnumAdapters(index, &pAdapter) != DXGI_ERROR_NOT_FOUND) {
        if (pAdapter) pAdapter->Release();
        pAdapter = nullptr;
        ++index;
    }
    factory->Release();
    return index;
}

IDXGIAdapter* GetAdapter(UINT index) {
    IDXGIFactory* factory = nullptr;
    if (FAILED(CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&factory)))) return nullptr;
    IDXGIAdapter* pAdapter = nullptr;
    HRESULT hr = factory->EnumAdapters(index, &pAdapter);
    factory->Release();
    if (FAILED(hr)) return nullptr;
    return pAdapter;
}

DXGI_MODE_DESC* GetDisplayModes(IDXGIAdapter* adapter, UINT* count) {
    IDXGIOutput* output = nullptr;
    if (FAILED(adapter->EnumOutputs(0, &output))) {
        *count = 0;
        return nullptr;
    }
    // With a null array the call only writes the number of modes to count, which sizes the array
    // for the second call.
    output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_ENUM_MODES_INTERLACED, count, nullptr);
    DXGI_MODE_DESC* modes = new DXGI_MODE_DESC[*count];
    output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_ENUM_MODES_INTERLACED, count, modes);
    output->Release();
    return modes;
}
