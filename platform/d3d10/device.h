// The Direct3D 10 device: creation of resources, views and states, the pipeline bindings, and the
// draws that turn them into GL calls through a cache of GL state.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/d3d10/input_layout.h"
#include "platform/d3d10/state_objects.h"
#include "platform/d3d10/stream_output.h"
#include "platform/d3d10/views.h"
#include "platform/gl/state_cache.h"

namespace platform::d3d10 {

class Device final : public Object<ID3D10Device> {
public:
    // Needs a current GL context, which D3D10CreateDevice sets up beforehand.
    Device();
    ~Device() override;

    HRESULT CreateBuffer(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                         ID3D10Buffer** buffer) override;
    HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            ID3D10Texture2D** texture) override;
    HRESULT CreateShaderResourceView(ID3D10Resource* resource, const D3D10_SHADER_RESOURCE_VIEW_DESC* desc,
                                     ID3D10ShaderResourceView** view) override;
    HRESULT CreateRenderTargetView(ID3D10Resource* resource, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                   ID3D10RenderTargetView** view) override;
    HRESULT CreateDepthStencilView(ID3D10Resource* resource, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                   ID3D10DepthStencilView** view) override;
    HRESULT CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT numElements, const void* signature,
                              SIZE_T signatureLength, ID3D10InputLayout** inputLayout) override;
    HRESULT CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) override;
    HRESULT CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) override;
    HRESULT CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc, ID3D10DepthStencilState** state) override;
    HRESULT CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) override;

    void IASetInputLayout(ID3D10InputLayout* inputLayout) override;
    void IASetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D10Buffer* const* buffers, const UINT* strides,
                            const UINT* offsets) override;
    void IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
    void IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) override;
    void SOSetTargets(UINT numBuffers, ID3D10Buffer* const* targets, const UINT* offsets) override;
    void SOGetTargets(UINT numBuffers, ID3D10Buffer** targets, UINT* offsets) override;

    void RSSetViewports(UINT numViewports, const D3D10_VIEWPORT* viewports) override;
    void RSSetScissorRects(UINT numRects, const D3D10_RECT* rects) override;
    void RSSetState(ID3D10RasterizerState* state) override;
    void OMSetRenderTargets(UINT numViews, ID3D10RenderTargetView* const* views,
                            ID3D10DepthStencilView* depthStencilView) override;
    void OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) override;
    void OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) override;

    void OMGetRenderTargets(UINT numViews, ID3D10RenderTargetView** views,
                            ID3D10DepthStencilView** depthStencilView) override;
    void RSGetViewports(UINT* numViewports, D3D10_VIEWPORT* viewports) override;
    void RSGetState(ID3D10RasterizerState** state) override;
    void OMGetBlendState(ID3D10BlendState** state, FLOAT blendFactor[4], UINT* sampleMask) override;
    void OMGetDepthStencilState(ID3D10DepthStencilState** state, UINT* stencilRef) override;
    void IAGetInputLayout(ID3D10InputLayout** inputLayout) override;
    void IAGetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY* topology) override;

    void ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT color[4]) override;
    void ClearDepthStencilView(ID3D10DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) override;
    void ClearState() override;
    void Draw(UINT vertexCount, UINT startVertex) override;
    void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) override;
    void DrawInstanced(UINT vertexCountPerInstance, UINT instanceCount, UINT startVertex, UINT startInstance) override;
    void DrawIndexedInstanced(UINT indexCountPerInstance, UINT instanceCount, UINT startIndex, INT baseVertex,
                              UINT startInstance) override;
    void DrawAuto() override;
    void CopyResource(ID3D10Resource* destination, ID3D10Resource* source) override;
    void GenerateMips(ID3D10ShaderResourceView* view) override;
    void Flush() override;

    // Layer-internal.
    // `inputs`: the interned vertex-input signature of the program (kNone for a program drawn through
    // the signature each layout was made against).
    void SetProgram(GLuint program, unsigned inputs, unsigned streamOutput);
    GLuint Program() const { return program_; }
    unsigned ProgramInputs() const { return programInputs_; }
    unsigned ProgramStreamOutput() const { return programStreamOutput_; }
    // The id of a program's stream output (0 for none); equal descriptions share one.
    unsigned InternStreamOutput(const StreamOutputProgram& program);
    unsigned InternInputSignature(const void* blob, std::size_t size) { return signatures_.Intern(blob, size); }
    void InvalidateState();
    // 2D, 2D-array and cube textures of one texel that reads (0, 0, 0, 0); made on first use.
    const std::array<GLuint, 3>& ZeroTextures();
    gl::StateCache& GL() { return gl_; }
    // Drops every cached framebuffer that uses the view with this serial (the view is going away).
    void ForgetView(unsigned serial);
    // Unbinds every render-target and depth view of `texture` (the swap chain resizes its buffer).
    void UnbindViewsOf(const Texture2D* texture);
    // GL state for a framebuffer blit outside the pipeline: no scissor.
    void PrepareBlit();
    // Drops a state object from the table of unique descriptions (the object is going away).
    void ForgetStateObject(const void* object);
    // A device of the null driver type: every call is validated, no draw or clear reaches GL.
    void DrawNothing() { drawsNothing_ = true; }
    bool DrawsNothing() const { return drawsNothing_; }

protected:
    void* Query(REFIID riid) override;

private:
    // One bit for each group of state that can be reapplied on its own.
    enum Dirty : unsigned {
        kDirtyFramebuffer = 1 << 0,
        kDirtyViewports = 1 << 1,
        kDirtyScissors = 1 << 2,
        kDirtyBlend = 1 << 3,
        kDirtyRasterizer = 1 << 4,
        kDirtyDepthStencil = 1 << 5,
        kDirtyInput = 1 << 6,
        kDirtyProgram = 1 << 7,
        // Covers the eight bits above: 1 + 2 + 4 + ... + 128 = 255. A ninth bit would need a wider
        // mask here, or the first draw and InvalidateState would miss it.
        kDirtyAll = 0xFF,
    };

    // Identifies a set of views by serial number rather than by address, because a new view can be
    // given the address of a destroyed one. Zero means an empty slot. Views 5 and 9 with depth
    // view 12 give colors {5, 9, 0, ...} and depth 12; the slot order counts, so {9, 5, 0, ...} is
    // another key.
    struct FramebufferKey {
        std::array<unsigned, D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT> colors{};
        unsigned depth = 0;
        bool operator==(const FramebufferKey&) const = default;
    };
    struct CachedFramebuffer {
        FramebufferKey key;
        // Owned by the device's list and deleted in ForgetView or the destructor. Copying the
        // struct copies the name alone, so one entry at a time may own it.
        GLuint fbo = 0;
        bool flattened = false;  // an array view is attached by its first slice only
    };

    const CachedFramebuffer& Framebuffer(RenderTargetView* const* colors, UINT count, DepthStencilView* depth);
    // The framebuffer of the bound views, made when the bindings changed.
    void EnsureBoundFramebuffer();
    bool PrepareDraw();
    // After every draw call that PrepareDraw let through.
    void EndDraw();
    const StreamOutputProgram* CurrentStreamOutput() const {
        return programStreamOutput_ ? &streamOutputs_[programStreamOutput_ - 1] : nullptr;
    }
    void ApplyBlend();
    void ApplyRasterizer();
    void ApplyDepthStencil();
    // False when the bound layout cannot feed the program's inputs: the draw does not happen.
    bool ApplyInput();
    // Identical descriptions share one object, as on the platform; `key` is the normalised description.
    template <class State, class Interface, class Desc, class MakeGL>
    HRESULT CreateState(const char* faultName, const char* typeName, const Desc& desc, const std::string& key,
                        MakeGL makeGL, Interface** out);

    gl::StateCache& gl_ = gl::State();  // the context's, shared with every other user of GL
    unsigned dirty_ = kDirtyAll;
    std::vector<CachedFramebuffer> framebuffers_;
    GLuint boundFramebuffer_ = 0;
    bool boundFlattened_ = false;
    VertexArray emptyArray_;
    std::map<std::string, void*> uniqueStates_;

    // Bindings, each holding a reference as the platform's do.
    std::array<Ref<ID3D10RenderTargetView>, D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT> renderTargets_;
    UINT renderTargetCount_ = 0;
    Ref<ID3D10DepthStencilView> depthStencil_;
    std::array<D3D10_VIEWPORT, D3D10_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE> viewports_{};
    UINT viewportCount_ = 0;
    std::array<D3D10_RECT, D3D10_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE> scissors_{};
    UINT scissorCount_ = 0;
    Ref<ID3D10BlendState> blendState_;
    std::array<float, 4> blendFactor_{1, 1, 1, 1};
    UINT sampleMask_ = D3D10_DEFAULT_SAMPLE_MASK;
    Ref<ID3D10DepthStencilState> depthStencilState_;
    UINT stencilRef_ = 0;
    Ref<ID3D10RasterizerState> rasterizerState_;
    Ref<ID3D10InputLayout> inputLayout_;
    std::array<Ref<ID3D10Buffer>, D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> vertexBuffers_;
    std::array<VertexStream, D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> vertexStreams_{};
    Ref<ID3D10Buffer> indexBuffer_;
    DXGI_FORMAT indexFormat_ = DXGI_FORMAT_UNKNOWN;
    UINT indexOffset_ = 0;
    D3D10_PRIMITIVE_TOPOLOGY topology_ = D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
    GLuint program_ = 0;
    unsigned programInputs_ = InputSignatureTable::kNone;
    unsigned programStreamOutput_ = 0;
    std::vector<StreamOutputProgram> streamOutputs_;
    StreamOutput streamOutput_;
    InputSignatureTable signatures_;
    // All zero until ZeroTextures first runs. The first element doubles as the "already made"
    // flag, so the three must be created and deleted together.
    std::array<GLuint, 3> zeroTextures_{};

    BlendGL defaultBlend_;
    RasterizerGL defaultRasterizer_;
    DepthStencilGL defaultDepthStencil_;
    bool drawsNothing_ = false;
};

// The device whose state GL holds: the devices of the process share its one context.
inline const Device* lastDeviceToDraw = nullptr;

// An unchecked cast: the pointer must come from this layer's D3D10CreateDevice, as another
// implementation of the interface would be misread. Null stays null, so callers test for it before
// using the result.
inline Device* Impl(ID3D10Device* d) { return static_cast<Device*>(d); }

// The checks D3D10CreateDevice and D3D10CreateDeviceAndSwapChain share.
HRESULT ValidateDeviceArguments(D3D10_DRIVER_TYPE driverType, HMODULE software, UINT flags, UINT sdkVersion,
                                const char* call = "D3D10CreateDevice");
// The adapter argument: null, or adapter 0 of our factory (the renderer of the process's one context),
// and only with the hardware driver type.
HRESULT ValidateAdapter(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, const char* call);
// The GL context a new device draws in: on the software renderer for REFERENCE and WARP, moved to or
// made on `sdlWindow` when one is given.
HRESULT MakeDeviceContext(D3D10_DRIVER_TYPE driverType, void* sdlWindow, const char* call);

}  // namespace platform::d3d10
