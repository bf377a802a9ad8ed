/*
 * Turns D3D10 blend, rasterizer and depth-stencil descriptions into the GL values kept in state
 * objects, and builds a GL sampler object from a sampler description. The Translate functions
 * check and convert in one pass, returning false after a refusal, so their output is usable only
 * when they return true. Samplers split the work: ValidateSampler does the checking, and
 * MakeGLSampler then converts without checking anything, so it relies on the other having accepted
 * the same description. The results are handed to StateObject, whose destructor unregisters the
 * object from its device and, for a sampler, deletes the GL object.
 */
#include "platform/d3d10/state_objects.h"

#include "platform/core/diagnostics.h"
#include "platform/d3d10/device.h"
#include "platform/d3d10/gl_tables.h"
#include "platform/gl/state_cache.h"

namespace platform::d3d10 {

template <class Interface, class Desc, class Translated>
StateObject<Interface, Desc, Translated>::~StateObject() {
    // The cast gives the device the interface pointer rather than the address of the derived
    // object. The members are still alive here, as they are destroyed only after this body ends.
    this->Owner()->ForgetStateObject(static_cast<Interface*>(this));
    // Of the four instantiations only the sampler has GLuint as its translation, so only that one
    // has a GL name to delete. For the others the statement is discarded at compile time, since
    // gl_ is a plain struct there.
    if constexpr (std::is_same_v<Translated, GLuint>) gl::State().DeleteSampler(gl_);
}

// The destructor is defined in this source file and not in the header, so these explicit
// instantiations are what other translation units link against. A new kind of state object needs
// its own line here.
template class StateObject<ID3D10BlendState, D3D10_BLEND_DESC, BlendGL>;
template class StateObject<ID3D10RasterizerState, D3D10_RASTERIZER_DESC, RasterizerGL>;
template class StateObject<ID3D10DepthStencilState, D3D10_DEPTH_STENCIL_DESC, DepthStencilGL>;
template class StateObject<ID3D10SamplerState, D3D10_SAMPLER_DESC, GLuint>;

// The translations are the validation of their creation calls, so a refusal names that call.
bool TranslateBlend(const D3D10_BLEND_DESC& d, BlendGL& out) {
    constexpr const char* call = "CreateBlendState";
    BlendFunctions& f = out.functions;
    // The lookups mark a value they cannot map with kInvalidEnum. All six are stored first and
    // checked together below, so a refused description leaves `out` partly written.
    f.srcColor = BlendFactor(d.SrcBlend);
    f.dstColor = BlendFactor(d.DestBlend);
    f.srcAlpha = BlendFactor(d.SrcBlendAlpha);
    f.dstAlpha = BlendFactor(d.DestBlendAlpha);
    f.opColor = BlendEquation(d.BlendOp);
    f.opAlpha = BlendEquation(d.BlendOpAlpha);
    const struct {
        const char* field;
        GLenum value;
        unsigned given;
        const char* kind;
    } fields[] = {{"SrcBlend", f.srcColor, unsigned(d.SrcBlend), "blend factor"},
                  {"DestBlend", f.dstColor, unsigned(d.DestBlend), "blend factor"},
                  {"SrcBlendAlpha", f.srcAlpha, unsigned(d.SrcBlendAlpha), "blend factor"},
                  {"DestBlendAlpha", f.dstAlpha, unsigned(d.DestBlendAlpha), "blend factor"},
                  {"BlendOp", f.opColor, unsigned(d.BlendOp), "blend operation"},
                  {"BlendOpAlpha", f.opAlpha, unsigned(d.BlendOpAlpha), "blend operation"}};
    // The table is walked in order and the first bad field is the one reported: if both SrcBlend
    // and BlendOp are bad, the message names SrcBlend. The comma operator makes the return value
    // false whatever Refuse itself returns.
    for (const auto& field : fields)
        if (field.value == kInvalidEnum)
            return Refuse(E_INVALIDARG, "%s: %s %u is not a %s", call, field.field, field.given, field.kind), false;
    // These factors are valid for the colour blend, so the table check above lets them through and
    // the alpha pair needs this second test. When both alpha fields hold one, SrcBlendAlpha is
    // reported.
    if (IsColorOnlyBlendFactor(d.SrcBlendAlpha) || IsColorOnlyBlendFactor(d.DestBlendAlpha))
        return Refuse(E_INVALIDARG, "%s: %s %u is a colour factor, which the alpha blend cannot take", call,
                      IsColorOnlyBlendFactor(d.SrcBlendAlpha) ? "SrcBlendAlpha" : "DestBlendAlpha",
                      unsigned(IsColorOnlyBlendFactor(d.SrcBlendAlpha) ? d.SrcBlendAlpha : d.DestBlendAlpha)),
               false;
    // Factors and equations are shared by every target; only the enable flag and the write mask
    // vary per target.
    for (unsigned i = 0; i < gl::StateCache::kTargets; ++i) {
        // The four channel bits make 0xF, so a mask of 0x1F leaves 0x10 after the AND and is
        // refused, while 0 passes and writes no channel.
        if (d.RenderTargetWriteMask[i] & ~D3D10_COLOR_WRITE_ENABLE_ALL)
            return Refuse(E_INVALIDARG,
                          "%s: RenderTargetWriteMask[%u] 0x%X has bits other than RED, GREEN, BLUE, ALPHA", call, i,
                          unsigned(d.RenderTargetWriteMask[i])),
                   false;
        // BOOL is an integer, so comparing with FALSE turns any nonzero value into true.
        out.targets[i] = BlendTarget{d.BlendEnable[i] != FALSE, d.RenderTargetWriteMask[i]};
    }
    out.alphaToCoverage = d.AlphaToCoverageEnable != FALSE;
    return true;
}

bool TranslateRasterizer(const D3D10_RASTERIZER_DESC& d, RasterizerGL& out) {
    out.polygonMode = FillMode(d.FillMode);
    if (out.polygonMode == kInvalidEnum)
        return Refuse(E_INVALIDARG, "CreateRasterizerState: FillMode %d is not WIREFRAME or SOLID", int(d.FillMode)),
               false;
    switch (d.CullMode) {
        case D3D10_CULL_NONE:
            // cullFace keeps whatever `out` already held, as it has no meaning while culling is
            // off.
            out.cull = false;
            break;
        case D3D10_CULL_FRONT:
            out.cull = true, out.cullFace = GL_FRONT;
            break;
        case D3D10_CULL_BACK:
            out.cull = true, out.cullFace = GL_BACK;
            break;
        default:
            return Refuse(E_INVALIDARG, "CreateRasterizerState: CullMode %d is not NONE, FRONT or BACK",
                          int(d.CullMode)),
                   false;
    }
    // With the upper-left clip origin, a triangle clockwise on screen is clockwise for GL too.
    out.frontFace = d.FrontCounterClockwise ? GL_CCW : GL_CW;
    // DepthBias is an integer in the description; a float holds it exactly up to a magnitude of
    // 16777216.
    out.offset = PolygonOffset{d.SlopeScaledDepthBias, float(d.DepthBias), d.DepthBiasClamp};
    // The sense is inverted: D3D10 clamps depth to the viewport range when clipping is off, which
    // is what GL's depth clamp does when it is on.
    out.depthClamp = !d.DepthClipEnable;
    out.scissor = d.ScissorEnable != FALSE;
    return true;
}

namespace {

// Translates one face; `face` is used only to name the culprit, as in "BackFace.StencilFunc". The
// read mask is a parameter because D3D10 has one for both faces while StencilFace holds one each.
// The reference value is not part of the description, so it is left alone here.
bool TranslateStencilFace(const char* face, const D3D10_DEPTH_STENCILOP_DESC& d, GLuint readMask, StencilFace& out) {
    out.fail = StencilOp(d.StencilFailOp);
    out.depthFail = StencilOp(d.StencilDepthFailOp);
    out.pass = StencilOp(d.StencilPassOp);
    out.func = ComparisonFunc(d.StencilFunc);
    out.readMask = readMask;
    const struct {
        const char* field;
        GLenum value;
        int given;
        const char* kind;
    } fields[] = {{"StencilFailOp", out.fail, int(d.StencilFailOp), "stencil operation"},
                  {"StencilDepthFailOp", out.depthFail, int(d.StencilDepthFailOp), "stencil operation"},
                  {"StencilPassOp", out.pass, int(d.StencilPassOp), "stencil operation"},
                  {"StencilFunc", out.func, int(d.StencilFunc), "comparison"}};
    for (const auto& field : fields)
        if (field.value == kInvalidEnum)
            return Refuse(E_INVALIDARG, "CreateDepthStencilState: %s.%s %d is not a %s", face, field.field, field.given,
                          field.kind),
                   false;
    return true;
}

}  // namespace

bool TranslateDepthStencil(const D3D10_DEPTH_STENCIL_DESC& d, DepthStencilGL& out) {
    if (d.DepthWriteMask != D3D10_DEPTH_WRITE_MASK_ZERO && d.DepthWriteMask != D3D10_DEPTH_WRITE_MASK_ALL)
        return Refuse(E_INVALIDARG, "CreateDepthStencilState: DepthWriteMask %d is not ZERO or ALL",
                      int(d.DepthWriteMask)),
               false;
    // The comparison must be valid even when DepthEnable is FALSE, and the same goes for the
    // stencil fields when StencilEnable is FALSE.
    out.depthFunc = ComparisonFunc(d.DepthFunc);
    if (out.depthFunc == kInvalidEnum)
        return Refuse(E_INVALIDARG, "CreateDepthStencilState: DepthFunc %d is not a comparison", int(d.DepthFunc)),
               false;
    out.depthTest = d.DepthEnable != FALSE;
    out.depthWrite = d.DepthWriteMask == D3D10_DEPTH_WRITE_MASK_ALL;
    out.stencilTest = d.StencilEnable != FALSE;
    out.stencilWriteMask = d.StencilWriteMask;
    // The back face is translated only if the front one was accepted, so at most one refusal is
    // reported.
    return TranslateStencilFace("FrontFace", d.FrontFace, d.StencilReadMask, out.front) &&
           TranslateStencilFace("BackFace", d.BackFace, d.StencilReadMask, out.back);
}

namespace {

// Lists the accepted values one by one, because not every mix of filter bits is a filter. For
// example, 0x40 alone has the anisotropic bit but lacks the linear bits that
// D3D10_FILTER_ANISOTROPIC (0x55) carries, so it is refused.
bool IsKnownFilter(D3D10_FILTER filter) {
    switch (filter) {
        case D3D10_FILTER_MIN_MAG_MIP_POINT:
        case D3D10_FILTER_MIN_MAG_POINT_MIP_LINEAR:
        case D3D10_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT:
        case D3D10_FILTER_MIN_POINT_MAG_MIP_LINEAR:
        case D3D10_FILTER_MIN_LINEAR_MAG_MIP_POINT:
        case D3D10_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR:
        case D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT:
        case D3D10_FILTER_MIN_MAG_MIP_LINEAR:
        case D3D10_FILTER_ANISOTROPIC:
        case D3D10_FILTER_COMPARISON_MIN_MAG_MIP_POINT:
        case D3D10_FILTER_COMPARISON_MIN_MAG_POINT_MIP_LINEAR:
        case D3D10_FILTER_COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT:
        case D3D10_FILTER_COMPARISON_MIN_POINT_MAG_MIP_LINEAR:
        case D3D10_FILTER_COMPARISON_MIN_LINEAR_MAG_MIP_POINT:
        case D3D10_FILTER_COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR:
        case D3D10_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT:
        case D3D10_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR:
        case D3D10_FILTER_COMPARISON_ANISOTROPIC:
            return true;
    }
    return false;
}

// The filter's bits: mip linear 0x1, magnification linear 0x4, minification linear 0x10,
// anisotropic 0x40, comparison 0x80.
constexpr unsigned kMipLinear = 0x1, kMagLinear = 0x4, kMinLinear = 0x10, kAnisotropic = 0x40, kComparison = 0x80;

}  // namespace

bool ValidateSampler(const D3D10_SAMPLER_DESC& d) {
    constexpr const char* call = "CreateSamplerState";
    if (!IsKnownFilter(d.Filter))
        return Refuse(E_INVALIDARG, "%s: Filter 0x%X is not a filter", call, unsigned(d.Filter)), false;
    const struct {
        const char* field;
        D3D10_TEXTURE_ADDRESS_MODE mode;
    } addresses[] = {{"AddressU", d.AddressU}, {"AddressV", d.AddressV}, {"AddressW", d.AddressW}};
    // MakeGLSampler passes the results of this same lookup straight to GL, so an unmapped mode has
    // to be stopped here.
    for (const auto& address : addresses)
        if (AddressMode(address.mode) == kInvalidEnum)
            return Refuse(E_INVALIDARG, "%s: %s %d is not an address mode", call, address.field, int(address.mode)),
                   false;
    // Required for every filter, including those that do no comparison and whose sampler never
    // uses the function.
    if (ComparisonFunc(d.ComparisonFunc) == kInvalidEnum)
        return Refuse(E_INVALIDARG, "%s: ComparisonFunc %d is not a comparison", call, int(d.ComparisonFunc)), false;
    // The lower limit depends on the filter: MaxAnisotropy 0 is accepted with the trilinear filter
    // 0x15 but refused with the anisotropic 0x55. The upper limit of 16 holds for both.
    if (d.MaxAnisotropy > 16 || ((d.Filter & kAnisotropic) && d.MaxAnisotropy < 1))
        return Refuse(E_INVALIDARG, "%s: MaxAnisotropy %u is not %s to 16", call, d.MaxAnisotropy,
                      (d.Filter & kAnisotropic) ? "1" : "0"),
               false;
    // The range is written as a negated "inside" test so that NaN, which fails every comparison,
    // is refused as well.
    if (!(d.MipLODBias >= -16.0f && d.MipLODBias <= 15.99f))
        return Refuse(E_INVALIDARG, "%s: MipLODBias %g is outside -16 to 15.99", call, double(d.MipLODBias)), false;
    return true;
}

// Needs a current GL context and a description that ValidateSampler accepted. The caller owns the
// returned name until a SamplerState takes it over.
GLuint MakeGLSampler(const D3D10_SAMPLER_DESC& d) {
    GLuint sampler = 0;
    glCreateSamplers(1, &sampler);
    const unsigned f = d.Filter;
    const bool anisotropic = f & kAnisotropic;
    // Filter 0x14, for example, sets the minification and magnification bits but not the mip bit,
    // which gives GL_LINEAR_MIPMAP_NEAREST and GL_LINEAR below.
    const bool minLinear = anisotropic || (f & kMinLinear), magLinear = anisotropic || (f & kMagLinear);
    const bool mipLinear = anisotropic || (f & kMipLinear);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                  : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(AddressMode(d.AddressU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(AddressMode(d.AddressV)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(AddressMode(d.AddressW)));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, d.MipLODBias);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, d.MinLOD);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, d.MaxLOD);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, d.BorderColor);
    // A new GL sampler starts with comparison off, so other filters need no call here.
    if (f & kComparison) {
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, GLint(ComparisonFunc(d.ComparisonFunc)));
    }
    // Anisotropic filtering is core only from GL 4.6 and an extension before that. Without it the
    // sampler stays trilinear, because the anisotropic filter already selected linear everywhere
    // above.
    if (anisotropic && (epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")))
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(d.MaxAnisotropy));
    return sampler;
}

}  // namespace platform::d3d10
