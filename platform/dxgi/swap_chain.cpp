/*
 * Creates a device together with its swap chain and presents the chain's single back buffer to a
 * window. The application draws into that texture; Present blits it through a read framebuffer,
 * swaps, sets a fence and tells observers. ResizeBuffers replaces the texture, after which the
 * framebuffer has to be attached anew. Creation checks its arguments before making anything, then
 * builds context, device, back buffer and chain in that order, as each step needs the one before.
 */
#include "platform/dxgi/swap_chain.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/diagnostics.h"
#include "platform/core/startup_trace.h"
#include "platform/gl/context.h"
#include "platform/gl/state_cache.h"
#include "platform/testing.h"
#include "platform/win32/window_system.h"

namespace platform::dxgi {

// Bounds the BufferCount a caller may ask for. The count is stored and reported by GetDesc, but
// one texture is made whatever its value.
constexpr UINT kMaxBuffers = 16;
constexpr UINT kMaxSyncInterval = 4;  // vertical blanks a present may wait
constexpr DXGI_USAGE kKnownUsage = DXGI_USAGE_SHADER_INPUT | DXGI_USAGE_RENDER_TARGET_OUTPUT | DXGI_USAGE_BACK_BUFFER;

namespace {

// What observers of Present see: the back buffer, read only when they ask.
class Frame final : public win32::PresentedFrame {
public:
    Frame(HWND w, d3d10::Texture2D* texture, unsigned long long presentSerial) : texture_(texture) {
        window = w;
        serial = presentSerial;
        width = texture->Desc().Width;
        height = texture->Desc().Height;
    }
    // The caller provides width * height * 4 bytes, for example 1,228,800 for 640x480. GL converts
    // to RGBA bytes, so the layout is the same for each back-buffer format.
    bool Read(unsigned char* rgba) const override {
        if (!rgba) return false;
        gl::State().PackRows({1, 0});
        // With a pixel-pack buffer bound, GL would take rgba as an offset into that buffer instead
        // of an address.
        gl::State().BindPixelPackBuffer(0);
        // Texel row 0 is the top row, so the rows come out top first.
        glGetTextureSubImage(texture_->Name(), 0, 0, 0, 0, GLsizei(width), GLsizei(height), 1, GL_RGBA,
                             GL_UNSIGNED_BYTE, GLsizei(std::size_t(width) * height * 4), rgba);
        return true;
    }

private:
    // Borrowed, without a reference: the frame is a temporary in Present, and the chain's
    // backBuffer_ holds the texture during the notification.
    d3d10::Texture2D* texture_;
};

}  // namespace

// Creation and ResizeBuffers both ask here, so a format added to the list is accepted by both.
// R16G16B16A16_FLOAT is allowed although ModesFor lists no display modes for it.
bool SwapChain::IsBackBufferFormat(DXGI_FORMAT format) {
    switch (format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
        case DXGI_FORMAT_B8G8R8A8_UNORM:
        case DXGI_FORMAT_R10G10B10A2_UNORM:
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
            return true;
        default:
            return false;
    }
}

// Replaces only the dimension that is 0: a request of 0x600 for a client area of 800x500 becomes
// 800x600.
void SwapChain::ResolveSize(HWND window, UINT& width, UINT& height) {
    if (width && height) return;
    RECT client{};
    GetClientRect(window, &client);
    // A minimised window can have an empty client area, and a texture needs at least one texel
    // each way; hence the lower bound of 1.
    if (!width) width = UINT(std::max<LONG>(client.right - client.left, 1));
    if (!height) height = UINT(std::max<LONG>(client.bottom - client.top, 1));
}

HRESULT SwapChain::MakeBackBuffer(d3d10::Device* device, UINT width, UINT height, DXGI_FORMAT format,
                                  Ref<ID3D10Texture2D>& out) {
    // One mip level, one array slice, one sample. The shader-resource binding lets the application
    // sample the buffer as well as draw to it.
    D3D10_TEXTURE2D_DESC desc{
        width, height, 1, 1, format, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE,
        0,     0};
    D3D10_TEXTURE2D_DESC resolved;
    // On failure `out` is left as it was, which lets ResizeBuffers keep its old buffer.
    if (HRESULT hr = d3d10::Texture2D::Validate(&desc, nullptr, resolved); FAILED(hr)) return hr;
    // Made directly, not through CreateTexture2D: the buffer is the swap chain's, not the caller's.
    out = Ref<ID3D10Texture2D>::Adopt(new d3d10::Texture2D(device, device, resolved, nullptr));
    return S_OK;
}

// The device is held twice: device_ for calls on the implementation class, deviceRef_ to keep it
// alive as long as the chain.
SwapChain::SwapChain(d3d10::Device* device, const DXGI_SWAP_CHAIN_DESC& desc, Ref<ID3D10Texture2D> backBuffer)
    : Object<IDXGISwapChain>("IDXGISwapChain"),
      device_(device),
      deviceRef_(Ref<ID3D10Device>::Share(device)),
      desc_(desc),
      backBuffer_(std::move(backBuffer)) {
    glCreateFramebuffers(1, &readFramebuffer_);
    AttachBackBuffer();
}

// Deleted through the state cache because GL may hand the freed name out again, and a remembered
// binding would then mean the wrong object.
SwapChain::~SwapChain() { gl::State().DeleteFramebuffer(readFramebuffer_); }

// Has to run after each change of backBuffer_, or Present would go on reading from the previous
// texture. The named calls leave the current framebuffer bindings alone.
void SwapChain::AttachBackBuffer() {
    glNamedFramebufferTexture(readFramebuffer_, GL_COLOR_ATTACHMENT0, d3d10::Impl(backBuffer_.get())->Name(), 0);
    glNamedFramebufferReadBuffer(readFramebuffer_, GL_COLOR_ATTACHMENT0);
}

void* SwapChain::Query(REFIID riid) {
    if (riid == IID_IDXGISwapChain) return static_cast<IDXGISwapChain*>(this);
    if (riid == IID_IDXGIObject) return static_cast<IDXGIObject*>(this);
    return Object::Query(riid);
}

HRESULT SwapChain::GetParent(REFIID, void** parent) {
    if (parent) *parent = nullptr;
    // Made together with its device, without a factory the caller could see.
    return Refuse(E_NOINTERFACE, "IDXGISwapChain::GetParent: a swap chain made with its device has no factory");
}

HRESULT SwapChain::Present(UINT syncInterval, UINT flags) {
    HWND window = desc_.OutputWindow;
    // The window was checked at creation, but the application may have destroyed it since.
    if (!IsWindow(window))
        return Refuse(DXGI_ERROR_INVALID_CALL, "IDXGISwapChain::Present: the OutputWindow no longer exists");
    if (syncInterval > kMaxSyncInterval)
        return Refuse(DXGI_ERROR_INVALID_CALL, "IDXGISwapChain::Present: SyncInterval %u exceeds %u", syncInterval,
                      kMaxSyncInterval);
    // From here on flags is either 0 or DXGI_PRESENT_TEST.
    if (flags & ~DXGI_PRESENT_TEST)
        return Refuse(DXGI_ERROR_INVALID_CALL, "IDXGISwapChain::Present: Flags 0x%X has bits other than TEST", flags);
    // A test presents nothing; it only says whether a present would be seen.
    if (flags & DXGI_PRESENT_TEST) return win32::IsMinimized(window) ? DXGI_STATUS_OCCLUDED : S_OK;
    d3d10::Texture2D* buffer = d3d10::Impl(backBuffer_.get());
    void* sdl = win32::SdlWindowOf(window);
    // With windows of several swap chains the one context goes to the window that presents.
    if (sdl && gl::ContextWindow() != sdl) gl::MoveToWindow(sdl);
    // Asked again because the move may not have succeeded. Without the context on this window the
    // blit and swap are skipped, yet the frame still gets a serial, a fence and its notification.
    if (sdl && gl::ContextWindow() == sdl) {
        int drawableWidth = 0, drawableHeight = 0;
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(sdl), &drawableWidth, &drawableHeight);
        // The two sizes differ when the window was resized without ResizeBuffers, or on high-DPI
        // displays; the blit then scales with linear filtering. At equal sizes nearest copies
        // texel for texel.
        const GLint width = GLint(buffer->Desc().Width), height = GLint(buffer->Desc().Height);
        device_->PrepareBlit();
        gl::State().FramebufferSrgb(false);  // the bytes go to the window as they are
        // The window's framebuffer is bottom-up: the destination rectangle is flipped.
        glBlitNamedFramebuffer(readFramebuffer_, 0, 0, 0, width, height, 0, drawableHeight, drawableWidth, 0,
                               GL_COLOR_BUFFER_BIT,
                               width == drawableWidth && height == drawableHeight ? GL_NEAREST : GL_LINEAR);
        // Present leaves the switch on, whatever it was before.
        gl::State().FramebufferSrgb(true);
        // Set before the swap, because the interval applies to swaps that come after it.
        gl::SetSwapInterval(int(syncInterval));
        gl::SwapWindow();
    }
    const unsigned long long serial = win32::NextPresentSerial();
    // Comes after the swap, so the fence covers the present too. This call may block when the ring
    // is full.
    fences_.Presented(serial);
    if (serial == 1) TraceFirstPresent();
    // Runs while the back buffer still holds this frame, so an observer can read it.
    win32::NotifyPresent(Frame(window, buffer, serial));
    // Last, so a frame's NotifyPresent comes before its completion report: Presented can only
    // retire older frames.
    fences_.Poll();
    return S_OK;
}

HRESULT SwapChain::GetBuffer(UINT buffer, REFIID riid, void** surface) {
    if (!surface) return Refuse(DXGI_ERROR_INVALID_CALL, "IDXGISwapChain::GetBuffer: ppSurface is null");
    *surface = nullptr;
    if (buffer != 0)  // a discarding chain exposes its first buffer only
        return Refuse(DXGI_ERROR_INVALID_CALL, "IDXGISwapChain::GetBuffer: Buffer %u: only buffer 0 is accessible",
                      buffer);
    if (auto hr = platform::TakeFault("GetBuffer")) return *hr;
    // The reference handed out here counts against ResizeBuffers, so the caller has to release it
    // before resizing.
    return backBuffer_->QueryInterface(riid, surface);
}

HRESULT SwapChain::ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT newFormat,
                                 UINT swapChainFlags) {
    if (bufferCount > kMaxBuffers)
        return Refuse(DXGI_ERROR_INVALID_CALL, "IDXGISwapChain::ResizeBuffers: BufferCount %u exceeds %u", bufferCount,
                      kMaxBuffers);
    // DXGI_FORMAT_UNKNOWN is let through because it stands for keeping the present format.
    if (newFormat != DXGI_FORMAT_UNKNOWN && !IsBackBufferFormat(newFormat))
        return Refuse(DXGI_ERROR_INVALID_CALL,
                      "IDXGISwapChain::ResizeBuffers: NewFormat %s is not a back-buffer format",
                      d3d10::FormatName(newFormat).c_str());
    if (auto hr = platform::TakeFault("ResizeBuffers")) return *hr;
    // The device's own bindings do not count as references the caller still holds.
    d3d10::Texture2D* old = d3d10::Impl(backBuffer_.get());
    // Must come before the count below, or a back buffer still bound as render target would look
    // like one the caller holds.
    device_->UnbindViewsOf(old);
    // The one allowed reference is backBuffer_. Two unreleased GetBuffer results make the count 3,
    // and the message reports 2.
    if (old->RefCount() != 1)
        return Refuse(DXGI_ERROR_INVALID_CALL,
                      "IDXGISwapChain::ResizeBuffers: the back buffer still has %u references besides the swap "
                      "chain's (views or GetBuffer results not released)",
                      unsigned(old->RefCount() - 1));
    ResolveSize(desc_.OutputWindow, width, height);
    const DXGI_FORMAT format = newFormat == DXGI_FORMAT_UNKNOWN ? desc_.BufferDesc.Format : newFormat;
    Ref<ID3D10Texture2D> replacement;
    DiagnosticContext context("IDXGISwapChain::ResizeBuffers");
    // The replacement is made while the old buffer still exists, so a failure leaves the chain
    // usable with its old size and format.
    if (HRESULT hr = MakeBackBuffer(device_, width, height, format, replacement); FAILED(hr)) return hr;
    // Drops the last reference to the old texture; `old` must not be used after this.
    backBuffer_ = std::move(replacement);
    AttachBackBuffer();
    // Written only after success and with the resolved sizes, so GetDesc reports the real
    // dimensions even when the caller passed 0.
    desc_.BufferDesc.Width = width;
    desc_.BufferDesc.Height = height;
    desc_.BufferDesc.Format = format;
    // 0 keeps the present count. The flags below have no such value: 0 clears them.
    if (bufferCount) desc_.BufferCount = bufferCount;
    desc_.Flags = swapChainFlags;
    return S_OK;
}

HRESULT SwapChain::GetDesc(DXGI_SWAP_CHAIN_DESC* desc) {
    if (!desc) return Refuse(DXGI_ERROR_INVALID_CALL, "IDXGISwapChain::GetDesc: pDesc is null");
    *desc = desc_;
    return S_OK;
}

HRESULT SwapChain::SetFullscreenState(BOOL fullscreen, IDXGIOutput*) {
    // Recorded even when the window has no SDL window, so GetFullscreenState returns what was last
    // asked for. The output argument is ignored.
    desc_.Windowed = fullscreen ? FALSE : TRUE;
    // FULLSCREEN_DESKTOP keeps the desktop's display mode and the back buffer keeps its size;
    // Present stretches it to the window.
    if (void* sdl = win32::SdlWindowOf(desc_.OutputWindow))
        SDL_SetWindowFullscreen(static_cast<SDL_Window*>(sdl), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return S_OK;
}

HRESULT SwapChain::GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) {
    // Either pointer may be null. The target is reported as null because SetFullscreenState does
    // not store one.
    if (fullscreen) *fullscreen = desc_.Windowed ? FALSE : TRUE;
    if (target) *target = nullptr;
    return S_OK;
}

}  // namespace platform::dxgi

HRESULT D3D10CreateDeviceAndSwapChain(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                                      UINT sdkVersion, DXGI_SWAP_CHAIN_DESC* swapChainDesc, IDXGISwapChain** swapChain,
                                      ID3D10Device** device) {
    using platform::dxgi::SwapChain;
    // Cleared before any check, so a caller finds null in both after each failure.
    if (swapChain) *swapChain = nullptr;
    if (device) *device = nullptr;
    using platform::Refuse;
    constexpr const char* call = "D3D10CreateDeviceAndSwapChain";
    if (HRESULT hr = platform::d3d10::ValidateDeviceArguments(driverType, software, flags, sdkVersion, call);
        FAILED(hr))
        return hr;
    if (driverType == D3D10_DRIVER_TYPE_NULL)
        return Refuse(E_INVALIDARG, "%s: DriverType NULL makes a device that draws nothing, without a swap chain",
                      call);
    if (HRESULT hr = platform::d3d10::ValidateAdapter(adapter, driverType, call); FAILED(hr)) return hr;
    if (!swapChainDesc) return Refuse(E_INVALIDARG, "%s: pSwapChainDesc is null", call);
    // A copy: resolved sizes go into it and not into the caller's structure. The caller reads them
    // with GetDesc.
    DXGI_SWAP_CHAIN_DESC desc = *swapChainDesc;
    if (!desc.OutputWindow) return Refuse(E_INVALIDARG, "%s: OutputWindow is null", call);
    if (!IsWindow(desc.OutputWindow))
        return Refuse(E_INVALIDARG, "%s: OutputWindow %p is not a window", call, static_cast<void*>(desc.OutputWindow));
    if (desc.BufferCount < 1 || desc.BufferCount > platform::dxgi::kMaxBuffers)
        return Refuse(E_INVALIDARG, "%s: BufferCount %u is not 1 to %u", call, desc.BufferCount,
                      platform::dxgi::kMaxBuffers);
    if (!SwapChain::IsBackBufferFormat(desc.BufferDesc.Format))
        return Refuse(E_INVALIDARG, "%s: BufferDesc.Format %s is not a back-buffer format", call,
                      platform::d3d10::FormatName(desc.BufferDesc.Format).c_str());
    // MakeBackBuffer creates single-sample textures, so this is what the chain can deliver.
    if (desc.SampleDesc.Count != 1 || desc.SampleDesc.Quality != 0)
        return Refuse(E_INVALIDARG, "%s: SampleDesc Count %u Quality %u: only Count 1 Quality 0 is supported", call,
                      desc.SampleDesc.Count, desc.SampleDesc.Quality);
    // Both effects are accepted and stored; Present works the same way for either.
    if (desc.SwapEffect != DXGI_SWAP_EFFECT_DISCARD && desc.SwapEffect != DXGI_SWAP_EFFECT_SEQUENTIAL)
        return Refuse(E_INVALIDARG, "%s: SwapEffect %d is not DISCARD or SEQUENTIAL", call, int(desc.SwapEffect));
    if (desc.BufferUsage & ~platform::dxgi::kKnownUsage)
        return Refuse(E_INVALIDARG,
                      "%s: BufferUsage 0x%X has bits other than SHADER_INPUT, RENDER_TARGET_OUTPUT and BACK_BUFFER",
                      call, unsigned(desc.BufferUsage));
    if (desc.Flags & ~(DXGI_SWAP_CHAIN_FLAG_NONPREROTATED | DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH))
        return Refuse(E_INVALIDARG, "%s: Flags 0x%X has bits other than NONPREROTATED and ALLOW_MODE_SWITCH", call,
                      desc.Flags);
    SwapChain::ResolveSize(desc.OutputWindow, desc.BufferDesc.Width, desc.BufferDesc.Height);
    if (auto hr = platform::TakeFault("D3D10CreateDeviceAndSwapChain")) return *hr;
    // Without a place for both results the call only validates. S_FALSE says the arguments were
    // good but nothing was created.
    if (!swapChain || !device) return S_FALSE;

    // The window gets the context: moved there with its objects when SDL made it, otherwise made anew
    // unless devices already draw in another one (their GL objects live there); the swap chain then
    // still presents to observers.
    void* sdl = platform::win32::SdlWindowOf(desc.OutputWindow);
    // The order matters: without a context no move is tried, and live devices are counted only
    // when the move failed. A failed move with one device alive gives false, and the context
    // request below then names no window.
    const bool toWindow = !platform::gl::HasContext() || platform::gl::MoveToWindow(sdl) ||
                          platform::LiveObjectCount("ID3D10Device") == 0;
    if (HRESULT hr = platform::d3d10::MakeDeviceContext(driverType, toWindow ? sdl : nullptr, call); FAILED(hr))
        return hr;
    // Until the end this function owns the device through a raw pointer, so the failure path below
    // releases it by hand.
    auto* created = new platform::d3d10::Device;
    platform::Ref<ID3D10Texture2D> backBuffer;
    platform::DiagnosticContext context(call);
    if (HRESULT hr = SwapChain::MakeBackBuffer(created, desc.BufferDesc.Width, desc.BufferDesc.Height,
                                               desc.BufferDesc.Format, backBuffer);
        FAILED(hr)) {
        created->Release();
        return hr;
    }
    // The chain takes its own share of the device, so the device outlives the caller's release for
    // as long as the chain exists.
    auto* chain = new SwapChain(created, desc, std::move(backBuffer));
    // Fullscreen goes through the same method the application would call, after the back buffer
    // got its size from the window as it was before.
    if (!desc.Windowed) chain->SetFullscreenState(TRUE, nullptr);
    *swapChain = chain;
    *device = created;
    platform::TraceStartup("device and swap chain");
    return S_OK;
}
