/*
 * Creates the DXGI factory and, through it, adapters over the list gl::Renderers returns, in that
 * list's order. Callers enumerate by raising the index until DXGI_ERROR_NOT_FOUND.
 */
#include "platform/core/diagnostics.h"
#include "platform/dxgi/objects.h"
#include "platform/win32/window_system.h"

namespace platform::dxgi {

void* Factory::Query(REFIID riid) {
    if (riid == IID_IDXGIFactory) return static_cast<IDXGIFactory*>(this);
    if (riid == IID_IDXGIObject) return static_cast<IDXGIObject*>(this);
    return Object::Query(riid);
}

HRESULT Factory::GetParent(REFIID, void** parent) {
    // Cleared although the call fails, so the caller is not left with a stale pointer.
    if (parent) *parent = nullptr;
    return Refuse(E_NOINTERFACE, "IDXGIFactory::GetParent: the factory has no parent");
}

HRESULT Factory::EnumAdapters(UINT index, IDXGIAdapter** adapter) {
    if (!adapter) return Refuse(DXGI_ERROR_INVALID_CALL, "IDXGIFactory::EnumAdapters: ppAdapter is null");
    *adapter = nullptr;
    // The window system is chosen before the query makes the process's first GL context.
    win32::IsHeadless();
    const auto& renderers = gl::Renderers();
    if (index >= renderers.size()) return DXGI_ERROR_NOT_FOUND;  // the end of the list: an answer, no reason
    *adapter = new Adapter(this, index, renderers[index]);
    return S_OK;
}

}  // namespace platform::dxgi

HRESULT CreateDXGIFactory(REFIID riid, void** factory) {
    if (!factory) return platform::Refuse(DXGI_ERROR_INVALID_CALL, "CreateDXGIFactory: ppFactory is null");
    *factory = nullptr;
    // Stricter than Factory::Query, which also answers IID_IDXGIObject.
    if (!(riid == IID_IDXGIFactory))
        return platform::Refuse(E_NOINTERFACE, "CreateDXGIFactory: riid is not IID_IDXGIFactory");
    // Comes after the argument checks, so a bad argument is reported first; on a fault no factory
    // is made and *factory stays null.
    if (auto hr = platform::TakeFault("CreateDXGIFactory")) return *hr;
    *factory = static_cast<IDXGIFactory*>(new platform::dxgi::Factory);
    return S_OK;
}
