/*
 * Filters GL state changes through a cache, so a value equal to the last one sent costs a
 * comparison and no GL call. Set on a Cached member records the new value and reports whether GL
 * must hear of it; the setter then issues the call. The cache matches GL only while changes to
 * this state pass through here, so code that calls GL directly has to be followed by Invalidate.
 */
#include "platform/d3d10/gl_state.h"

namespace platform::d3d10 {
namespace {

void Toggle(GLenum capability, bool enable) {
    if (enable)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

void GLState::BindDrawFramebuffer(GLuint fbo) {
    if (drawFramebuffer_.Set(fbo)) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
}

void GLState::UseProgram(GLuint program) {
    if (program_.Set(program)) glUseProgram(program);
}

void GLState::BindVertexArray(GLuint vao) {
    if (vertexArray_.Set(vao)) glBindVertexArray(vao);
}

// The fixed-index form restarts at the largest value of the index type, 0xFFFF for 16-bit indices,
// so there is no restart index to track.
void GLState::PrimitiveRestart(bool enable) {
    if (primitiveRestart_.Set(enable)) Toggle(GL_PRIMITIVE_RESTART_FIXED_INDEX, enable);
}

void GLState::RasterizerDiscard(bool enable) {
    if (rasterizerDiscard_.Set(enable)) Toggle(GL_RASTERIZER_DISCARD, enable);
}

void GLState::BlendEnable(unsigned target, bool enable) {
    if (!blendEnable_[target].Set(enable)) return;
    if (enable)
        glEnablei(GL_BLEND, target);
    else
        glDisablei(GL_BLEND, target);
}

// Bits 0 to 3 are red, green, blue and alpha: 0x7 writes colour and leaves the target's alpha
// alone.
void GLState::ColorMask(unsigned target, std::uint8_t m) {
    if (colorMask_[target].Set(m)) glColorMaski(target, (m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
}

void GLState::Blend(const BlendFunctions& f) {
    if (!blend_.Set(f)) return;
    // These two calls set the functions for all draw buffers at once; what varies per target is
    // BlendEnable and ColorMask.
    glBlendFuncSeparate(f.srcColor, f.dstColor, f.srcAlpha, f.dstAlpha);
    glBlendEquationSeparate(f.opColor, f.opAlpha);
}

void GLState::BlendColor(const std::array<float, 4>& c) {
    if (blendColor_.Set(c)) glBlendColor(c[0], c[1], c[2], c[3]);
}

void GLState::SampleMask(GLuint mask) {
    if (!sampleMask_.Set(mask)) return;
    // An all-ones mask removes no sample, so masking is switched off for it. The mask word is sent
    // even then, which keeps GL equal to the cached value.
    Toggle(GL_SAMPLE_MASK, mask != 0xFFFFFFFFu);
    glSampleMaski(0, mask);
}

void GLState::AlphaToCoverage(bool enable) {
    if (alphaToCoverage_.Set(enable)) Toggle(GL_SAMPLE_ALPHA_TO_COVERAGE, enable);
}

void GLState::PolygonMode(GLenum mode) {
    if (polygonMode_.Set(mode)) glPolygonMode(GL_FRONT_AND_BACK, mode);
}

void GLState::Cull(bool enable, GLenum face) {
    // Set overwrites the entry, so the old pair is copied first to tell which half changed. Going
    // from {true, GL_BACK} to {false, GL_BACK} issues glDisable alone.
    auto previous = cull_.value;
    bool wasKnown = cull_.known;
    if (!cull_.Set({enable, face})) return;
    if (!wasKnown || previous.first != enable) Toggle(GL_CULL_FACE, enable);
    if (!wasKnown || previous.second != face) glCullFace(face);
}

void GLState::FrontFace(GLenum winding) {
    if (frontFace_.Set(winding)) glFrontFace(winding);
}

void GLState::Offset(const PolygonOffset& o) {
    if (!offset_.Set(o)) return;
    // A clamp alone does not enable the offset: with zero factor and units there is nothing to
    // clamp. The three capabilities move together, so the offset holds in whichever polygon mode
    // is set.
    bool enable = o.factor != 0 || o.units != 0;
    Toggle(GL_POLYGON_OFFSET_FILL, enable);
    Toggle(GL_POLYGON_OFFSET_LINE, enable);
    Toggle(GL_POLYGON_OFFSET_POINT, enable);
    if (epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_ARB_polygon_offset_clamp"))
        glPolygonOffsetClamp(o.factor, o.units, o.clamp);
    else
        glPolygonOffset(o.factor, o.units);
}

void GLState::DepthClamp(bool enable) {
    if (depthClamp_.Set(enable)) Toggle(GL_DEPTH_CLAMP, enable);
}

void GLState::ScissorTest(bool enable) {
    if (scissorTest_.Set(enable)) Toggle(GL_SCISSOR_TEST, enable);
}

void GLState::DepthTest(bool enable) {
    if (depthTest_.Set(enable)) Toggle(GL_DEPTH_TEST, enable);
}

void GLState::DepthMask(bool write) {
    if (depthMask_.Set(write)) glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void GLState::DepthFunc(GLenum func) {
    if (depthFunc_.Set(func)) glDepthFunc(func);
}

void GLState::StencilTest(bool enable) {
    if (stencilTest_.Set(enable)) Toggle(GL_STENCIL_TEST, enable);
}

void GLState::Stencil(GLenum face, const StencilFace& s) {
    auto& cached = face == GL_FRONT ? stencilFront_ : stencilBack_;
    if (!cached.Set(s)) return;
    glStencilFuncSeparate(face, s.func, s.ref, s.readMask);
    glStencilOpSeparate(face, s.fail, s.depthFail, s.pass);
}

void GLState::StencilWriteMask(GLenum face, GLuint mask) {
    auto& cached = face == GL_FRONT ? stencilWriteFront_ : stencilWriteBack_;
    if (cached.Set(mask)) glStencilMaskSeparate(face, mask);
}

void GLState::Viewport(unsigned index, const ViewportRect& r) {
    auto& cached = viewports_[index];
    // A copy, since cached refers to the entry Set is about to overwrite. Rectangle and depth
    // range have separate GL calls: changing only maxDepth from 1 to 0.5 issues just
    // glDepthRangeIndexed.
    ViewportRect previous = cached.value;
    bool wasKnown = cached.known;
    if (!cached.Set(r)) return;
    if (!wasKnown || previous.x != r.x || previous.y != r.y || previous.width != r.width || previous.height != r.height)
        glViewportIndexedf(index, r.x, r.y, r.width, r.height);
    if (!wasKnown || previous.minDepth != r.minDepth || previous.maxDepth != r.maxDepth)
        glDepthRangeIndexed(index, r.minDepth, r.maxDepth);
}

void GLState::Scissor(unsigned index, const ScissorRect& r) {
    if (scissors_[index].Set(r)) glScissorIndexed(index, r.x, r.y, r.width, r.height);
}

}  // namespace platform::d3d10
