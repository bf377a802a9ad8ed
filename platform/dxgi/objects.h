// The DXGI factory, its adapters (the machine's GL renderers) and their outputs (the displays).
#pragma once

#include "platform/core/object.h"
#include "platform/dxgi/displays.h"
#include "platform/gl/context.h"

namespace platform::dxgi {

// Keeps no list of adapters: enumerating one index twice gives two objects with equal
// descriptions.
class Factory final : public Object<IDXGIFactory> {
public:
    Factory() : Object<IDXGIFactory>("IDXGIFactory") {}
    HRESULT GetParent(REFIID riid, void** parent) override;
    HRESULT EnumAdapters(UINT index, IDXGIAdapter** adapter) override;

protected:
    void* Query(REFIID riid) override;
};

class Adapter final : public Object<IDXGIAdapter> {
public:
    Adapter(IDXGIFactory* factory, UINT index, const gl::ContextInfo& renderer);
    HRESULT GetParent(REFIID riid, void** parent) override;
    HRESULT EnumOutputs(UINT index, IDXGIOutput** output) override;
    HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) override;
    UINT Index() const { return index_; }
    const std::string& RendererName() const { return renderer_.renderer; }

protected:
    void* Query(REFIID riid) override;

private:
    // References run upwards only, from output to adapter to factory, so they form no cycle.
    Ref<IDXGIFactory> factory_;
    // Position in the renderer list; it also decides whether EnumOutputs finds anything, as only
    // index 0 has outputs.
    UINT index_;
    gl::ContextInfo renderer_;
};

class Output final : public Object<IDXGIOutput> {
public:
    Output(IDXGIAdapter* adapter, UINT index, Display display);
    HRESULT GetParent(REFIID riid, void** parent) override;
    HRESULT GetDesc(DXGI_OUTPUT_DESC* desc) override;
    HRESULT GetDisplayModeList(DXGI_FORMAT format, UINT flags, UINT* numModes, DXGI_MODE_DESC* desc) override;

protected:
    void* Query(REFIID riid) override;

private:
    Ref<IDXGIAdapter> adapter_;
    UINT index_;
    // A snapshot from the time of EnumOutputs. Bounds and mode lists come from it, so a later
    // display change shows only in a newly enumerated output.
    Display display_;
};

}  // namespace platform::dxgi
