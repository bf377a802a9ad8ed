// Blend, rasterizer, depth-stencil and sampler state objects: the description as created, translated
// once into the GL values the device applies.
#pragma once

#include <epoxy/gl.h>

#include <array>

#include "platform/d3d10/common/default_states.h"
#include "platform/d3d10/device_child.h"
#include "platform/gl/state_cache.h"

namespace platform::d3d10 {

using gl::BlendFunctions;
using gl::BlendTarget;
using gl::PolygonOffset;
using gl::ScissorRect;
using gl::StencilFace;
using gl::ViewportRect;

// One set of blend functions serves all targets, since D3D10_BLEND_DESC has per-target values only
// for the enable flag and write mask.
struct BlendGL {
    std::array<BlendTarget, gl::StateCache::kTargets> targets;
    BlendFunctions functions;
    bool alphaToCoverage = false;
};

// The defaults match the D3D10 default rasterizer state: solid fill, back faces culled, clockwise
// front faces, depth clipping on and no scissor.
struct RasterizerGL {
    GLenum polygonMode = GL_FILL;
    bool cull = true;
    GLenum cullFace = GL_BACK;
    GLenum frontFace = GL_CW;
    PolygonOffset offset;
    bool depthClamp = false;
    bool scissor = false;
};

// The defaults match the D3D10 default state here too: depth test LESS with writes on, stencil
// off.
struct DepthStencilGL {
    bool depthTest = true;
    bool depthWrite = true;
    GLenum depthFunc = GL_LESS;
    bool stencilTest = false;
    StencilFace front, back;  // ref is filled in at bind time
    GLuint stencilWriteMask = 0xFF;
};

// False for a description the platform refuses.
bool TranslateBlend(const D3D10_BLEND_DESC& desc, BlendGL& out);
bool TranslateRasterizer(const D3D10_RASTERIZER_DESC& desc, RasterizerGL& out);
bool TranslateDepthStencil(const D3D10_DEPTH_STENCIL_DESC& desc, DepthStencilGL& out);
// Only checks, producing no translation; it has to accept a description before MakeGLSampler gets
// it.
bool ValidateSampler(const D3D10_SAMPLER_DESC& desc);

// Keeps the description beside its translation so that GetDesc returns exactly what was passed at
// creation, which could not be rebuilt from the GL values. Neither changes after construction.
template <class Interface, class Desc, class Translated>
class StateObject : public DeviceChild<Interface> {
public:
    // `gl` must be a finished translation. For a sampler this hands over the GL name, which the
    // destructor deletes, so no two states may be given the same one.
    StateObject(std::string_view typeName, Device* device, ID3D10Device* deviceInterface, const Desc& desc,
                const Translated& gl)
        : DeviceChild<Interface>(typeName, device, deviceInterface), desc_(desc), gl_(gl) {}
    ~StateObject() override;

    void GetDesc(Desc* out) override {
        if (out) *out = desc_;
    }
    const Desc& Description() const { return desc_; }
    const Translated& GL() const { return gl_; }

private:
    Desc desc_;
    Translated gl_;
};

using BlendState = StateObject<ID3D10BlendState, D3D10_BLEND_DESC, BlendGL>;
using RasterizerState = StateObject<ID3D10RasterizerState, D3D10_RASTERIZER_DESC, RasterizerGL>;
using DepthStencilState = StateObject<ID3D10DepthStencilState, D3D10_DEPTH_STENCIL_DESC, DepthStencilGL>;
// A sampler's translation is its GL sampler object, owned by the state.
using SamplerState = StateObject<ID3D10SamplerState, D3D10_SAMPLER_DESC, GLuint>;

GLuint MakeGLSampler(const D3D10_SAMPLER_DESC& desc);

// These downcasts are unchecked, so the pointer must come from a StateObject of the matching kind.
// Null stays null.
inline BlendState* Impl(ID3D10BlendState* s) { return static_cast<BlendState*>(s); }
inline RasterizerState* Impl(ID3D10RasterizerState* s) { return static_cast<RasterizerState*>(s); }
inline DepthStencilState* Impl(ID3D10DepthStencilState* s) { return static_cast<DepthStencilState*>(s); }
inline SamplerState* Impl(ID3D10SamplerState* s) { return static_cast<SamplerState*>(s); }

}  // namespace platform::d3d10
