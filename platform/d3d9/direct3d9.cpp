// The Direct3D 9 object and its null-reference device: the device checks its present parameters the
// way device creation does and renders nothing; the X-file loader only needs it as an owner.
#include <SDL.h>

#include "platform/core/diagnostics.h"
#include "platform/core/object.h"
#include "platform/d3d9.h"

namespace platform::d3d9 {
namespace {

constexpr UINT kHeadlessWidth = 800;
constexpr UINT kHeadlessHeight = 600;

// D3DFMT_UNKNOWN yields false here, so CheckPresentParameters has to let it through itself before
// asking.
bool IsBackBufferFormat(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A2R10G10B10:
            return true;
        default:
            return false;
    }
}

bool IsDepthFormat(D3DFORMAT f) { return f == D3DFMT_D16 || f == D3DFMT_D24S8 || f == D3DFMT_D24X8 || f == D3DFMT_D32; }

// Refuses, for CreateDevice, presentation parameters the platform does not take.
HRESULT CheckPresentParameters(const D3DPRESENT_PARAMETERS& pp) {
    constexpr const char* call = "IDirect3D9::CreateDevice";
    constexpr HRESULT no = D3DERR_INVALIDCALL;
    // The three swap effects are consecutive values starting at 1, so a range test covers them. A
    // structure that was merely zeroed has SwapEffect 0 and is refused here.
    if (pp.SwapEffect < D3DSWAPEFFECT_DISCARD || pp.SwapEffect > D3DSWAPEFFECT_COPY)
        return Refuse(no, "%s: SwapEffect %d is not DISCARD, FLIP or COPY", call, int(pp.SwapEffect));
    if (pp.BackBufferCount > 3) return Refuse(no, "%s: BackBufferCount %u exceeds 3", call, pp.BackBufferCount);
    // A count of 0 passes as well, because CreateDevice later turns it into 1.
    if (pp.SwapEffect == D3DSWAPEFFECT_COPY && pp.BackBufferCount > 1)
        return Refuse(no, "%s: SwapEffect COPY takes one back buffer (BackBufferCount %u)", call, pp.BackBufferCount);
    if (pp.MultiSampleType != D3DMULTISAMPLE_NONE && pp.SwapEffect != D3DSWAPEFFECT_DISCARD)
        return Refuse(no, "%s: MultiSampleType %d needs SwapEffect DISCARD", call, int(pp.MultiSampleType));
    if (pp.BackBufferFormat != D3DFMT_UNKNOWN && !IsBackBufferFormat(pp.BackBufferFormat))
        return Refuse(no, "%s: BackBufferFormat %d is not a back-buffer format", call, int(pp.BackBufferFormat));
    // In a window, UNKNOWN means "use the desktop's format"; CreateDevice replaces it with
    // X8R8G8B8, the format GetAdapterDisplayMode reports. Full screen has no such default, so the
    // caller must name one.
    if (pp.BackBufferFormat == D3DFMT_UNKNOWN && !pp.Windowed)
        return Refuse(no, "%s: BackBufferFormat UNKNOWN is taken only when Windowed", call);
    if (pp.Windowed && pp.FullScreen_RefreshRateInHz != 0)
        return Refuse(no, "%s: FullScreen_RefreshRateInHz %u must be 0 when Windowed", call,
                      pp.FullScreen_RefreshRateInHz);
    // AutoDepthStencilFormat counts only when the automatic depth buffer is asked for; otherwise a
    // leftover value in the field is ignored.
    if (pp.EnableAutoDepthStencil && !IsDepthFormat(pp.AutoDepthStencilFormat))
        return Refuse(no, "%s: AutoDepthStencilFormat %d is not a depth format", call, int(pp.AutoDepthStencilFormat));
    return S_OK;
}

class Direct3D9;

// The device holds a reference to the Direct3D object that made it, so that object lives at least
// as long as the device even if the application releases its own pointer first.
class NullDevice final : public Object<IDirect3DDevice9> {
public:
    NullDevice(IDirect3D9* direct3d, const D3DDEVICE_CREATION_PARAMETERS& parameters)
        : Object("IDirect3DDevice9"), direct3d_(Ref<IDirect3D9>::Share(direct3d)), parameters_(parameters) {}

    // The temporary Ref is a second reference, and Detach hands it to the caller, who must release
    // it. The device's own reference stays in place.
    HRESULT GetDirect3D(IDirect3D9** direct3d) override {
        if (!direct3d) return Refuse(D3DERR_INVALIDCALL, "IDirect3DDevice9::GetDirect3D: ppD3D9 is null");
        *direct3d = Ref<IDirect3D9>(direct3d_).Detach();
        return S_OK;
    }
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override {
        if (!parameters)
            return Refuse(D3DERR_INVALIDCALL, "IDirect3DDevice9::GetCreationParameters: pParameters is null");
        *parameters = parameters_;
        return S_OK;
    }
    // There is no display mode or video memory to lose, so a caller polling for a lost device is
    // told to carry on.
    HRESULT TestCooperativeLevel() override { return S_OK; }

private:
    Ref<IDirect3D9> direct3d_;
    D3DDEVICE_CREATION_PARAMETERS parameters_;
};

class Direct3D9 final : public Object<IDirect3D9> {
public:
    Direct3D9() : Object("IDirect3D9") {}

    UINT GetAdapterCount() override { return 1; }

    // The structure is first filled with the fallback mode, then overwritten field by field with
    // what SDL knows. A 1920 x 1080 desktop whose refresh rate SDL gives as 0 is thus reported as
    // 1920 x 1080 at 60 Hz. The format is X8R8G8B8 in both cases.
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        if (adapter != D3DADAPTER_DEFAULT)
            return Refuse(D3DERR_INVALIDCALL, "IDirect3D9::GetAdapterDisplayMode: Adapter %u: only adapter 0 exists",
                          adapter);
        if (!mode) return Refuse(D3DERR_INVALIDCALL, "IDirect3D9::GetAdapterDisplayMode: pMode is null");
        *mode = {kHeadlessWidth, kHeadlessHeight, 60, D3DFMT_X8R8G8B8};
        // The desktop's size where the window system is up; the usual window size when headless.
        SDL_DisplayMode desktop;
        // The order matters: SDL can answer for a display only once its video subsystem is up, and
        // `desktop` holds nothing readable until the query has returned 0.
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 &&
            desktop.h > 0) {
            mode->Width = static_cast<UINT>(desktop.w);
            mode->Height = static_cast<UINT>(desktop.h);
            // SDL uses 0 for an unspecified rate, in which case the 60 set above stays.
            if (desktop.refresh_rate > 0) mode->RefreshRate = static_cast<UINT>(desktop.refresh_rate);
        }
        return S_OK;
    }

    // The checks run from the output pointer to the parameters and then to the device type.
    // `*device` is cleared before the remaining checks, so a later refusal leaves null there, and
    // `*pp` is changed only once nothing can be refused any more.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** device) override {
        constexpr const char* call = "IDirect3D9::CreateDevice";
        if (!device) return Refuse(D3DERR_INVALIDCALL, "%s: ppReturnedDeviceInterface is null", call);
        *device = nullptr;
        if (adapter != D3DADAPTER_DEFAULT)
            return Refuse(D3DERR_INVALIDCALL, "%s: Adapter %u: only adapter 0 exists", call, adapter);
        if (!pp) return Refuse(D3DERR_INVALIDCALL, "%s: pPresentationParameters is null", call);
        // Values outside the enumeration are an invalid call. HAL, REF and SW pass this test and
        // are turned down further on as not available, so a caller can tell a bad argument from a
        // missing device, and bad presentation parameters are reported first.
        if (deviceType < D3DDEVTYPE_HAL || deviceType > D3DDEVTYPE_NULLREF)
            return Refuse(D3DERR_INVALIDCALL, "%s: DeviceType %d is not HAL, REF, SW or NULLREF", call,
                          int(deviceType));
        // Masking leaves other behaviour flags out of the test. Comparing for equality then
        // demands exactly one bit: SOFTWARE with HARDWARE is 0x20 | 0x40 = 0x60, which equals none
        // of the three, and neither does 0.
        DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                            D3DCREATE_MIXED_VERTEXPROCESSING);
        if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
            processing != D3DCREATE_MIXED_VERTEXPROCESSING)
            return Refuse(D3DERR_INVALIDCALL,
                          "%s: BehaviorFlags 0x%X: exactly one of SOFTWARE, HARDWARE and MIXED vertex processing is "
                          "needed",
                          call, unsigned(behaviorFlags));
        if (HRESULT hr = CheckPresentParameters(*pp); FAILED(hr)) return hr;
        // Only the null-reference device exists: nothing here can render.
        if (deviceType != D3DDEVTYPE_NULLREF)
            return Refuse(D3DERR_NOTAVAILABLE, "%s: DeviceType %d: only the null-reference device (NULLREF) exists",
                          call, int(deviceType));
        // Asked last, so only a call that would otherwise succeed takes the fault, and `*pp` is
        // still untouched when it does.
        if (auto hr = TakeFault("CreateDevice")) return *hr;
        // The values actually used are written back into the caller's structure, so it can read
        // the back-buffer count and format it got.
        if (pp->BackBufferCount == 0) pp->BackBufferCount = 1;
        if (pp->BackBufferFormat == D3DFMT_UNKNOWN) pp->BackBufferFormat = D3DFMT_X8R8G8B8;
        *device = new NullDevice(this, {adapter, deviceType, focusWindow, behaviorFlags});
        return S_OK;
    }
};

}  // namespace
}  // namespace platform::d3d9

// There is no result code here: a wrong SDK version and an injected fault both come back as null.
// Otherwise the caller owns the new object and releases it.
IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    if (platform::TakeFault("Direct3DCreate9")) return nullptr;
    return new platform::d3d9::Direct3D9();
}
