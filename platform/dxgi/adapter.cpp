/*
 * Answers DXGI queries about renderers and displays from data taken when each object was made.
 * EnumOutputs links the two classes: it reads the display list afresh on each call and moves one
 * entry into a new Output. An adapter keeps a Ref to its factory and an output one to its adapter,
 * which is what GetParent answers from.
 */
#include <algorithm>
#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/dxgi/objects.h"

namespace platform::dxgi {
namespace {

// PCI vendor identifiers of the vendors GL_VENDOR names; 0 for the rest (software renderers among them).
UINT VendorIdOf(const std::string& vendor) {
    // The search is case-sensitive: "Intel Corporation" contains "ation" but not "ATI", so it
    // passes the AMD test and gives 0x8086.
    auto has = [&](const char* word) { return vendor.find(word) != std::string::npos; };
    if (has("NVIDIA")) return 0x10DE;
    if (has("AMD") || has("ATI")) return 0x1002;
    if (has("Intel")) return 0x8086;
    return 0;
}

}  // namespace

Adapter::Adapter(IDXGIFactory* factory, UINT index, const gl::ContextInfo& renderer)
    : Object<IDXGIAdapter>("IDXGIAdapter"),
      factory_(Ref<IDXGIFactory>::Share(factory)),
      index_(index),
      renderer_(renderer) {}

void* Adapter::Query(REFIID riid) {
    // The cast comes before the conversion to void*, because the caller uses the pointer as
    // exactly the interface it asked for.
    if (riid == IID_IDXGIAdapter) return static_cast<IDXGIAdapter*>(this);
    if (riid == IID_IDXGIObject) return static_cast<IDXGIObject*>(this);
    return Object::Query(riid);
}

HRESULT Adapter::GetParent(REFIID riid, void** parent) {
    if (!parent) return Refuse(DXGI_ERROR_INVALID_CALL, "IDXGIAdapter::GetParent: ppParent is null");
    return factory_->QueryInterface(riid, parent);
}

HRESULT Adapter::GetDesc(DXGI_ADAPTER_DESC* desc) {
    if (!desc) return Refuse(E_INVALIDARG, "IDXGIAdapter::GetDesc: pDesc is null");
    *desc = DXGI_ADAPTER_DESC{};
    // The renderer string is ASCII in practice; anything wider is replaced rather than mangled.
    const std::size_t length = std::min<std::size_t>(renderer_.renderer.size(), 127);
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(renderer_.renderer[i]);
        desc->Description[i] = c < 0x80 ? WCHAR(c) : WCHAR('?');
    }
    // Description has 128 elements; a 200-character name fills 0 to 126 and ends here at 127.
    desc->Description[length] = 0;
    // The driver's identifiers where it gives them; otherwise the vendor its name says.
    desc->VendorId = renderer_.vendorId ? renderer_.vendorId : VendorIdOf(renderer_.vendor);
    desc->DeviceId = renderer_.deviceId;
    desc->DedicatedVideoMemory = SIZE_T(renderer_.dedicatedVideoMemory);
    // Derived from the list position, so enumerating the same index again gives the same LUID.
    // Adapter 0 gets LowPart 1, not an all-zero LUID.
    desc->AdapterLuid = LUID{index_ + 1, 0};
    return S_OK;
}

HRESULT Adapter::EnumOutputs(UINT index, IDXGIOutput** output) {
    if (!output) return Refuse(DXGI_ERROR_INVALID_CALL, "IDXGIAdapter::EnumOutputs: ppOutput is null");
    *output = nullptr;
    // The displays hang off the renderer the windows are drawn with: the first adapter.
    if (index_ != 0) return DXGI_ERROR_NOT_FOUND;
    // A list of our own, so the chosen entry can be moved out of it below.
    std::vector<Display> displays = Displays();
    if (index >= displays.size()) return DXGI_ERROR_NOT_FOUND;  // the end of the list: an answer, no reason
    *output = new Output(this, index, std::move(displays[index]));
    return S_OK;
}

Output::Output(IDXGIAdapter* adapter, UINT index, Display display)
    : Object<IDXGIOutput>("IDXGIOutput"),
      adapter_(Ref<IDXGIAdapter>::Share(adapter)),
      index_(index),
      display_(std::move(display)) {}

void* Output::Query(REFIID riid) {
    if (riid == IID_IDXGIOutput) return static_cast<IDXGIOutput*>(this);
    if (riid == IID_IDXGIObject) return static_cast<IDXGIObject*>(this);
    return Object::Query(riid);
}

HRESULT Output::GetParent(REFIID riid, void** parent) {
    if (!parent) return Refuse(DXGI_ERROR_INVALID_CALL, "IDXGIOutput::GetParent: ppParent is null");
    return adapter_->QueryInterface(riid, parent);
}

HRESULT Output::GetDesc(DXGI_OUTPUT_DESC* desc) {
    if (!desc) return Refuse(E_INVALIDARG, "IDXGIOutput::GetDesc: pDesc is null");
    *desc = DXGI_OUTPUT_DESC{};
    const std::string name = "\\\\.\\DISPLAY" + std::to_string(index_ + 1);
    // Index 0 gives DISPLAY1 after the prefix. DeviceName has 32 elements; stopping at 31 keeps
    // the terminator that the reset above left there.
    for (std::size_t i = 0; i < name.size() && i < 31; ++i) desc->DeviceName[i] = WCHAR(name[i]);
    desc->DesktopCoordinates = display_.bounds;
    desc->AttachedToDesktop = TRUE;
    desc->Rotation = DXGI_MODE_ROTATION_IDENTITY;
    return S_OK;
}

HRESULT Output::GetDisplayModeList(DXGI_FORMAT format, UINT flags, UINT* numModes, DXGI_MODE_DESC* desc) {
    return CopyModeList(ModesFor(display_, format, flags), numModes, desc);
}

}  // namespace platform::dxgi
