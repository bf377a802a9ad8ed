/*
 * Creates the device and its objects, and keeps the caches that let equal descriptions share an
 * object and unchanged GL state be left alone. The create calls share one order: null the out
 * pointer, validate, take a pending fault, return S_FALSE if there is nowhere to put the result,
 * and only then build. Setters and invalidators do little GL work themselves; they set bits in
 * dirty_ for state that has to be applied again. All devices draw in the process's single GL
 * context, so D3D10CreateDevice secures that context before it constructs a Device.
 */
#include "platform/d3d10/device.h"

#include "platform/core/diagnostics.h"

#include <atomic>
#include <cstring>

#include "platform/dxgi/objects.h"
#include "platform/gl/context.h"
#include "platform/win32/window_system.h"

namespace platform::d3d10 {

// The first call returns 1, so 0 is not handed out unless the counter wraps. Being atomic, it
// gives two threads different numbers.
unsigned NextSerial() {
    static std::atomic<unsigned> next{1};
    return next++;
}

namespace {

// The key is the prefix followed by the raw bytes of the description, so T must be plain data
// without stray padding. The prefix keeps the kinds apart in the one map they share; without it a
// blend and a sampler description with the same bytes would collide, and CreateState would cast
// the object found to the wrong interface.
template <class T>
std::string KeyOf(const char* prefix, const T& normalised) {
    std::string key(prefix);
    key.append(reinterpret_cast<const char*>(&normalised), sizeof(T));
    return key;
}

// The depth-stencil description has padding after its masks; copy it field by field into zeroed memory
// so that equal descriptions give equal keys.
D3D10_DEPTH_STENCIL_DESC Normalised(const D3D10_DEPTH_STENCIL_DESC& d) {
    D3D10_DEPTH_STENCIL_DESC n;
    std::memset(&n, 0, sizeof(n));
    n.DepthEnable = d.DepthEnable;
    n.DepthWriteMask = d.DepthWriteMask;
    n.DepthFunc = d.DepthFunc;
    n.StencilEnable = d.StencilEnable;
    n.StencilReadMask = d.StencilReadMask;
    n.StencilWriteMask = d.StencilWriteMask;
    n.FrontFace = d.FrontFace;
    n.BackFace = d.BackFace;
    return n;
}

// Counts the blend, rasterizer, depth-stencil and sampler states together, since they sit in one
// map. Asking again for an existing state adds nothing to the count.
constexpr std::size_t kMaxUniqueStates = 4096;

}  // namespace

// Needs a current GL context, as it creates a vertex array at once. The default states are
// translated here a single time.
Device::Device() : Object<ID3D10Device>("ID3D10Device") {
    glCreateVertexArrays(1, &emptyArray_.vao);
    TranslateBlend(DefaultBlendDesc(), defaultBlend_);
    TranslateRasterizer(DefaultRasterizerDesc(), defaultRasterizer_);
    TranslateDepthStencil(DefaultDepthStencilDesc(), defaultDepthStencil_);
}

Device::~Device() {
    // Bindings go first, while the framebuffers and GL names they may refer to still exist.
    ClearState();
    for (auto& f : framebuffers_) gl_.DeleteFramebuffer(f.fbo);
    gl_.DeleteVertexArray(emptyArray_.vao);
    for (GLuint zero : zeroTextures_) gl_.DeleteTexture(zero);
    // The context outlives this device and serves others, so none of this device's objects may
    // stay bound in it.
    gl_.BindDrawFramebuffer(0);
    gl_.BindVertexArray(0);
    gl_.UseProgram(0);
    // A device made later at this address must not take itself for the one that drew last.
    if (lastDeviceToDraw == this) lastDeviceToDraw = nullptr;
}

// Made on first use; the first name doubles as the flag that all three exist. The order is fixed:
// 0 is 2D, 1 is 2D array, 2 is cube.
const std::array<GLuint, 3>& Device::ZeroTextures() {
    if (zeroTextures_[0]) return zeroTextures_;
    const GLenum targets[3] = {GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP};
    const unsigned char zero[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        glCreateTextures(targets[i], 1, &zeroTextures_[i]);
        if (targets[i] == GL_TEXTURE_2D) {
            glTextureStorage2D(zeroTextures_[i], 1, GL_RGBA8, 1, 1);
            glTextureSubImage2D(zeroTextures_[i], 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, zero);
        } else {
            // A cube map's storage is allocated as 2D, but its faces are uploaded through the 3D
            // call with the face number as z: 0 to 5. Each layer needs its upload because fresh
            // storage has undefined contents.
            const GLsizei layers = targets[i] == GL_TEXTURE_CUBE_MAP ? 6 : 1;
            if (targets[i] == GL_TEXTURE_CUBE_MAP)
                glTextureStorage2D(zeroTextures_[i], 1, GL_RGBA8, 1, 1);
            else
                glTextureStorage3D(zeroTextures_[i], 1, GL_RGBA8, 1, 1, 1);
            for (GLsizei layer = 0; layer < layers; ++layer)
                glTextureSubImage3D(zeroTextures_[i], 0, 0, 0, layer, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, zero);
        }
    }
    return zeroTextures_;
}

void* Device::Query(REFIID riid) {
    if (riid == IID_ID3D10Device) return static_cast<ID3D10Device*>(this);
    return Object<ID3D10Device>::Query(riid);
}

HRESULT Device::CreateBuffer(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                             ID3D10Buffer** buffer) {
    // Nulled before anything can fail, so that a caller ignoring the result does not go on with a
    // stale pointer.
    if (buffer) *buffer = nullptr;
    if (HRESULT hr = Buffer::Validate(desc, initialData); FAILED(hr)) return hr;
    // Taken after validation, so a call with bad arguments reports its own error and leaves the
    // fault for a later call.
    if (auto hr = platform::TakeFault("CreateBuffer")) return *hr;
    // A null out pointer asks for validation only. S_FALSE still passes SUCCEEDED, but no buffer
    // was made.
    if (!buffer) return S_FALSE;
    *buffer = new Buffer(this, this, *desc, initialData);
    return S_OK;
}

HRESULT Device::CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                ID3D10Texture2D** texture) {
    if (texture) *texture = nullptr;
    // Validate fills this in, and the texture is built from it rather than from the caller's
    // description.
    D3D10_TEXTURE2D_DESC resolved;
    if (HRESULT hr = Texture2D::Validate(desc, initialData, resolved); FAILED(hr)) return hr;
    if (auto hr = platform::TakeFault("CreateTexture2D")) return *hr;
    if (!texture) return S_FALSE;
    *texture = new Texture2D(this, this, resolved, initialData);
    return S_OK;
}

namespace {

// The texture behind a resource the caller hands in, when it belongs to `device`; null (with the reason
// recorded for `call`) otherwise.
Texture2D* OwnTexture(const char* call, Device* device, ID3D10Resource* resource) {
    Texture2D* texture = AsTexture2D(resource);
    // The order of the tests picks the message: a null resource also yields no texture, so it must
    // be ruled out before "not a 2D texture" is reported.
    if (!resource)
        Refuse(E_INVALIDARG, "%s: pResource is null", call);
    else if (!texture)
        Refuse(E_INVALIDARG, "%s: pResource is not a 2D texture", call);
    else if (texture->Owner() != device)
        Refuse(E_INVALIDARG, "%s: pResource belongs to another device", call);
    else
        return texture;
    return nullptr;
}

}  // namespace

HRESULT Device::CreateShaderResourceView(ID3D10Resource* resource, const D3D10_SHADER_RESOURCE_VIEW_DESC* desc,
                                         ID3D10ShaderResourceView** view) {
    if (view) *view = nullptr;
    Texture2D* texture = OwnTexture("CreateShaderResourceView", this, resource);
    // OwnTexture has already recorded the reason, under this same code.
    if (!texture) return E_INVALIDARG;
    D3D10_SHADER_RESOURCE_VIEW_DESC resolved;
    if (HRESULT hr = DescribeShaderResourceView(texture, desc, resolved); FAILED(hr)) return hr;
    if (auto hr = platform::TakeFault("CreateShaderResourceView")) return *hr;
    // Must come before the construction below, whose arguments call MakeViewTexture; a call that
    // only validates then makes no view texture.
    if (!view) return S_FALSE;
    *view = new ShaderResourceView("ID3D10ShaderResourceView", this, this, texture, resolved,
                                   MakeViewTexture(texture, resolved));
    return S_OK;
}

HRESULT Device::CreateRenderTargetView(ID3D10Resource* resource, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                       ID3D10RenderTargetView** view) {
    if (view) *view = nullptr;
    Texture2D* texture = OwnTexture("CreateRenderTargetView", this, resource);
    if (!texture) return E_INVALIDARG;
    D3D10_RENDER_TARGET_VIEW_DESC resolved;
    if (HRESULT hr = DescribeRenderTargetView(texture, desc, resolved); FAILED(hr)) return hr;
    if (auto hr = platform::TakeFault("CreateRenderTargetView")) return *hr;
    if (!view) return S_FALSE;
    *view = new RenderTargetView("ID3D10RenderTargetView", this, this, texture, resolved,
                                 MakeViewTexture(texture, resolved));
    return S_OK;
}

HRESULT Device::CreateDepthStencilView(ID3D10Resource* resource, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                       ID3D10DepthStencilView** view) {
    if (view) *view = nullptr;
    Texture2D* texture = OwnTexture("CreateDepthStencilView", this, resource);
    if (!texture) return E_INVALIDARG;
    D3D10_DEPTH_STENCIL_VIEW_DESC resolved;
    if (HRESULT hr = DescribeDepthStencilView(texture, desc, resolved); FAILED(hr)) return hr;
    if (auto hr = platform::TakeFault("CreateDepthStencilView")) return *hr;
    if (!view) return S_FALSE;
    *view = new DepthStencilView("ID3D10DepthStencilView", this, this, texture, resolved,
                                 MakeViewTexture(texture, resolved));
    return S_OK;
}

HRESULT Device::CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT numElements, const void* signature,
                                  SIZE_T signatureLength, ID3D10InputLayout** inputLayout) {
    if (inputLayout) *inputLayout = nullptr;
    std::vector<LayoutElement> resolved;
    if (HRESULT hr = InputLayout::Resolve(elements, numElements, signature, signatureLength, resolved); FAILED(hr))
        return hr;
    if (auto hr = platform::TakeFault("CreateInputLayout")) return *hr;
    // Past this point the signature is interned in the same table that SetProgram checks its ids
    // against, so a layout and a program made from equal blobs carry the same id. A refused or
    // validation-only call adds nothing to the table.
    if (!inputLayout) return S_FALSE;
    *inputLayout = new InputLayout(this, this, std::move(resolved), signatures_.Intern(signature, signatureLength));
    return S_OK;
}

// Returns the existing object, with one more reference, when the device already holds a state with
// this key; otherwise builds one and records it. The caller must have validated `desc`, and `key`
// must start with the prefix of this kind of state.
template <class State, class Interface, class Desc, class MakeGL>
HRESULT Device::CreateState(const char* faultName, const char* typeName, const Desc& desc, const std::string& key,
                            MakeGL makeGL, Interface** out) {
    if (auto hr = platform::TakeFault(faultName)) return *hr;
    if (!out) return S_FALSE;
    auto found = uniqueStates_.find(key);
    if (found != uniqueStates_.end()) {
        auto* existing = static_cast<Interface*>(found->second);
        existing->AddRef();
        *out = existing;
        return S_OK;
    }
    // Checked after the lookup, so with 4096 states held a repeated description still succeeds and
    // only a new one is refused.
    if (uniqueStates_.size() >= kMaxUniqueStates)
        return Refuse(D3D10_ERROR_TOO_MANY_UNIQUE_STATE_OBJECTS,
                      "%s: the device holds %zu unique state objects already", faultName, kMaxUniqueStates);
    // makeGL runs here alone, so a duplicate, a fault or a refusal costs no GL object.
    auto* state = new State(typeName, this, this, desc, makeGL());
    // The map takes no reference, so it does not keep a state alive; the entry has to go through
    // ForgetStateObject when the state dies, or a later lookup would hand out a dead pointer.
    // Storing the Interface pointer keeps the cast above and the address comparison there correct.
    uniqueStates_.emplace(key, static_cast<Interface*>(state));
    *out = state;
    return S_OK;
}

// Searches by address because the caller has no key. `object` must be the interface pointer that
// CreateState stored. Erasing the entry also frees its place under the limit.
void Device::ForgetStateObject(const void* object) {
    for (auto it = uniqueStates_.begin(); it != uniqueStates_.end(); ++it) {
        if (it->second == object) {
            uniqueStates_.erase(it);
            return;
        }
    }
}

HRESULT Device::CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) {
    if (state) *state = nullptr;
    BlendGL gl;
    if (!desc) return Refuse(E_INVALIDARG, "CreateBlendState: pDesc is null");
    // Translated before the lookup, so an invalid description is refused here and never becomes a
    // key.
    if (!TranslateBlend(*desc, gl)) return E_INVALIDARG;  // the reason is recorded
    // The lambda may capture `gl` by reference because CreateState calls it before returning, if
    // at all.
    return CreateState<BlendState>(
        "CreateBlendState", "ID3D10BlendState", *desc, KeyOf("B", *desc), [&] { return gl; }, state);
}

HRESULT Device::CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) {
    if (state) *state = nullptr;
    RasterizerGL gl;
    if (!desc) return Refuse(E_INVALIDARG, "CreateRasterizerState: pDesc is null");
    if (!TranslateRasterizer(*desc, gl)) return E_INVALIDARG;  // the reason is recorded
    return CreateState<RasterizerState>(
        "CreateRasterizerState", "ID3D10RasterizerState", *desc, KeyOf("R", *desc), [&] { return gl; }, state);
}

HRESULT Device::CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc, ID3D10DepthStencilState** state) {
    if (state) *state = nullptr;
    DepthStencilGL gl;
    if (!desc) return Refuse(E_INVALIDARG, "CreateDepthStencilState: pDesc is null");
    if (!TranslateDepthStencil(*desc, gl)) return E_INVALIDARG;  // the reason is recorded
    // The key comes from the normalised copy, while the object gets the caller's own description.
    return CreateState<DepthStencilState>(
        "CreateDepthStencilState", "ID3D10DepthStencilState", *desc, KeyOf("D", Normalised(*desc)), [&] { return gl; },
        state);
}

HRESULT Device::CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) {
    if (state) *state = nullptr;
    if (!desc) return Refuse(E_INVALIDARG, "CreateSamplerState: pDesc is null");
    if (!ValidateSampler(*desc)) return E_INVALIDARG;  // the reason is recorded
    // Unlike the other kinds, the GL side here is a real object, so its creation waits inside the
    // lambda: creating the same description twice while the first is alive makes one GL sampler.
    return CreateState<SamplerState>(
        "CreateSamplerState", "ID3D10SamplerState", *desc, KeyOf("S", *desc), [&] { return MakeGLSampler(*desc); },
        state);
}

void Device::Flush() { glFlush(); }

// Records what the next draw uses and makes no GL call. Unknown ids fall back to 0 rather than
// failing.
void Device::SetProgram(GLuint program, unsigned inputs, unsigned streamOutput) {
    if (!signatures_.Known(inputs)) inputs = InputSignatureTable::kNone;
    // Ids count from 1, so with two entries 1 and 2 are kept and 3 becomes 0.
    if (streamOutput > streamOutputs_.size()) streamOutput = 0;
    program_ = program;
    programStreamOutput_ = streamOutput;
    dirty_ |= kDirtyProgram;
    if (inputs != programInputs_) {
        programInputs_ = inputs;
        dirty_ |= kDirtyInput;  // the layout feeds these inputs through another vertex array
    }
}

// Returns the 1-based position of an equal entry, adding one if needed; 0 means nothing is
// streamed out. The comparison covers the whole description, so two programs with equal strides
// but different `rasterize` get different ids. Entries are not removed here, which keeps earlier
// ids valid.
unsigned Device::InternStreamOutput(const StreamOutputProgram& program) {
    if (!program.StreamsOut()) return 0;
    for (std::size_t i = 0; i < streamOutputs_.size(); ++i)
        if (streamOutputs_[i] == program) return unsigned(i + 1);
    streamOutputs_.push_back(program);
    return unsigned(streamOutputs_.size());
}

// Three records have to be dropped together: the cached GL bindings, the streams remembered for
// the vertex arrays, and the clean bits. If one stayed, a call could be skipped as redundant
// although GL's real state had changed.
void Device::InvalidateState() {
    gl_.Invalidate();
    emptyArray_.ForgetStreams();
    if (inputLayout_) Impl(inputLayout_.get())->ForgetStreams();
    dirty_ = kDirtyAll;
}

// Deletes the cached framebuffers that use the view with this serial, as colour or as depth. A
// framebuffer shared with other views goes too.
void Device::ForgetView(unsigned serial) {
    for (std::size_t i = 0; i < framebuffers_.size();) {
        const FramebufferKey& key = framebuffers_[i].key;
        bool uses = key.depth == serial;
        for (unsigned color : key.colors) uses = uses || color == serial;
        if (!uses) {
            ++i;
            continue;
        }
        if (gl_.BoundDrawFramebuffer() == framebuffers_[i].fbo) gl_.BindDrawFramebuffer(0);
        // GL may reuse a deleted name. If the old one stayed here, a new framebuffer with the same
        // number would pass for the one already bound.
        if (boundFramebuffer_ == framebuffers_[i].fbo) {
            boundFramebuffer_ = 0;
            dirty_ |= kDirtyFramebuffer;
        }
        gl_.DeleteFramebuffer(framebuffers_[i].fbo);
        // The last entry fills the gap and `i` stays put, so the moved entry is examined next:
        // removing B from A, B, C leaves A, C with C still to check.
        framebuffers_[i] = framebuffers_.back();
        framebuffers_.pop_back();
    }
}

void Device::UnbindViewsOf(const Texture2D* texture) {
    // Compares the texture behind each view, not the view, so views of different mips or slices of
    // it are all unbound.
    for (auto& target : renderTargets_)
        if (target && Impl(target.get())->Texture() == texture) target.Reset();
    if (depthStencil_ && Impl(depthStencil_.get())->Texture() == texture) depthStencil_.Reset();
    dirty_ |= kDirtyFramebuffer;
}

void Device::PrepareBlit() {
    // The scissor test also clips framebuffer blits. It belongs to the rasterizer state, so
    // marking that dirty gets the bound state's setting applied again.
    gl_.ScissorTest(false);
    dirty_ |= kDirtyRasterizer;
}

HRESULT ValidateDeviceArguments(D3D10_DRIVER_TYPE driverType, HMODULE software, UINT flags, UINT sdkVersion,
                                const char* call) {
    // Comes first so that the refusals below are already echoed for a caller who asked for the
    // debug device.
    if (flags & D3D10_CREATE_DEVICE_DEBUG) EchoDiagnostics();
    if (software != nullptr)  // no software rasteriser modules here
        return Refuse(E_INVALIDARG, "%s: Software must be null: no rasteriser modules load here", call);
    if (driverType != D3D10_DRIVER_TYPE_HARDWARE && driverType != D3D10_DRIVER_TYPE_REFERENCE &&
        driverType != D3D10_DRIVER_TYPE_WARP && driverType != D3D10_DRIVER_TYPE_NULL)
        return Refuse(E_INVALIDARG, "%s: DriverType %d is not HARDWARE, REFERENCE, WARP or NULL", call,
                      int(driverType));
    if (sdkVersion != D3D10_SDK_VERSION)
        return Refuse(E_INVALIDARG, "%s: SDKVersion %u is not D3D10_SDK_VERSION (%u)", call, sdkVersion,
                      unsigned(D3D10_SDK_VERSION));
    if (flags & ~(D3D10_CREATE_DEVICE_SINGLETHREADED | D3D10_CREATE_DEVICE_DEBUG))
        return Refuse(E_INVALIDARG, "%s: Flags 0x%X has bits other than SINGLETHREADED and DEBUG", call, flags);
    return S_OK;
}

HRESULT ValidateAdapter(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, const char* call) {
    if (!adapter) return S_OK;  // the default adapter
    if (driverType != D3D10_DRIVER_TYPE_HARDWARE)
        return Refuse(E_INVALIDARG, "%s: pAdapter goes with DriverType HARDWARE only, not %d", call, int(driverType));
    // The interface may be implemented by someone else's object; the cast then gives null instead
    // of a wrong Adapter.
    auto* ours = dynamic_cast<dxgi::Adapter*>(adapter);
    if (!ours) return Refuse(E_INVALIDARG, "%s: pAdapter is not an adapter of this platform's DXGI factory", call);
    // Every device draws in the process's one GL context, whose renderer is adapter 0.
    if (ours->Index() != 0)
        return Refuse(E_INVALIDARG, "%s: pAdapter is adapter %u (%s); this process renders with adapter 0 (%s)", call,
                      ours->Index(), ours->RendererName().c_str(), gl::Info().renderer.c_str());
    return S_OK;
}

HRESULT MakeDeviceContext(D3D10_DRIVER_TYPE driverType, void* sdlWindow, const char* call) {
    win32::IsHeadless();  // the window system is chosen before the first GL context
    const bool software = driverType == D3D10_DRIVER_TYPE_REFERENCE || driverType == D3D10_DRIVER_TYPE_WARP;
    const char* typeName = driverType == D3D10_DRIVER_TYPE_WARP ? "WARP" : "REFERENCE";
    std::string reason;
    // A software context can be requested only while the process has none. If one exists, this
    // step is skipped and the renderer check at the end decides: WARP asked for after a hardware
    // context was made ends in E_FAIL.
    if (software && !gl::HasContext() && !gl::CreateSoftwareContext(&reason))
        return Refuse(E_FAIL, "%s: DriverType %s needs a software renderer: %s", call, typeName, reason.c_str());
    if (!gl::CreateContext(sdlWindow, &reason))
        return Refuse(E_FAIL, "%s: no OpenGL 4.5 core context could be made%s", call,
                      sdlWindow ? " for the window" : "");
    // Every device draws in the one context, so its renderer is the one they all get.
    if (software && !gl::IsSoftwareRenderer(gl::Info().renderer))
        return Refuse(E_FAIL, "%s: DriverType %s needs a software renderer; this process renders with '%s'", call,
                      typeName, gl::Info().renderer.c_str());
    return S_OK;
}

}  // namespace platform::d3d10

// Arguments are checked in full before a context is made, so a bad or validation-only call does
// not bring one up.
HRESULT D3D10CreateDevice(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                          UINT sdkVersion, ID3D10Device** device) {
    if (device) *device = nullptr;
    if (HRESULT hr = platform::d3d10::ValidateDeviceArguments(driverType, software, flags, sdkVersion); FAILED(hr))
        return hr;
    if (HRESULT hr = platform::d3d10::ValidateAdapter(adapter, driverType, "D3D10CreateDevice"); FAILED(hr)) return hr;
    if (auto hr = platform::TakeFault("D3D10CreateDevice")) return *hr;
    if (!device) return S_FALSE;
    // Needed for the NULL driver as well, since the Device constructor itself calls GL. No window
    // is passed, as this entry point has none.
    if (HRESULT hr = platform::d3d10::MakeDeviceContext(driverType, nullptr, "D3D10CreateDevice"); FAILED(hr))
        return hr;
    auto* created = new platform::d3d10::Device;
    // The null driver validates every call as the others do and draws nothing.
    if (driverType == D3D10_DRIVER_TYPE_NULL) created->DrawNothing();
    *device = created;
    return S_OK;
}
