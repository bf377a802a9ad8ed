/*
 * Filters GL state changes so that repeats cost no driver call. A setter offers its value to a
 * Cached slot and calls GL only when Set reports a change or an unknown slot; the same Set keeps
 * the counts. Reset must run first, with a current context, because it reads the limits from which
 * Invalidate sizes the per-binding vectors. The delete functions mark slots holding the dying name
 * as unknown. GL calls made around the cache leave slots stale until Invalidate runs.
 */
#include "platform/gl/state_cache.h"

#include <algorithm>

namespace platform::gl {
namespace {

void Toggle(GLenum capability, bool enable) {
    if (enable)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

// Until Reset has run the per-binding vectors are empty, so texture, sampler and indexed buffer
// binds go straight to GL, neither cached nor counted.
StateCache& State() {
    static StateCache* cache = new StateCache;  // never destroyed: objects may be released during teardown
    return *cache;
}

void StateCache::Reset() {
    // Defaults go in first because glGetIntegerv leaves its output untouched when a query fails; a
    // limit the driver does not know then keeps its default.
    caps_ = Capabilities{};
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &caps_.maxTextureUnits);
    glGetIntegerv(GL_MAX_UNIFORM_BUFFER_BINDINGS, &caps_.maxUniformBufferBindings);
    glGetIntegerv(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, &caps_.maxStorageBufferBindings);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &caps_.uniformBufferAlignment);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &caps_.maxTextureSize);
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &caps_.programBinaryFormats);
    // epoxy_gl_version gives major times 10 plus minor, so 46 is GL 4.6, where the clamp became
    // core.
    caps_.polygonOffsetClamp = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_ARB_polygon_offset_clamp");
    counts_ = CallCounts{};
    Invalidate();
}

void StateCache::Invalidate() {
    // The assignment below replaces the whole object, so limits and counters are copied out and
    // put back. It also empties the vectors, hence the resizing; the new slots start unknown.
    const Capabilities caps = caps_;
    const CallCounts counts = counts_;
    *this = StateCache{};
    caps_ = caps;
    counts_ = counts;
    textures_.resize(std::size_t(std::max(caps_.maxTextureUnits, 1)));
    samplers_.resize(textures_.size());
    uniformBuffers_.resize(std::size_t(std::max(caps_.maxUniformBufferBindings, 1)));
    storageBuffers_.resize(std::size_t(std::max(caps_.maxStorageBufferBindings, 1)));
}

void StateCache::DeleteTexture(GLuint name) {
    // Name 0 means nothing is bound. Going on would make the empty slots unknown and cost needless
    // binds later.
    if (!name) return;
    // GL may hand a deleted name out again. If unit 3 still claimed texture 7, binding a new
    // texture 7 there would be skipped and the unit would stay empty.
    for (auto& unit : textures_) unit.Forget(name);
    glDeleteTextures(1, &name);
}

void StateCache::DeleteBuffer(GLuint name) {
    if (!name) return;
    // Compared by buffer alone: Forget would also want equal offset and size, and any range of the
    // dying buffer has to be dropped.
    for (auto& binding : uniformBuffers_)
        if (binding.value.buffer == name) binding.known = false;
    for (auto& binding : storageBuffers_) binding.Forget(name);
    packBuffer_.Forget(name);
    unpackBuffer_.Forget(name);
    glDeleteBuffers(1, &name);
}

void StateCache::DeleteSampler(GLuint name) {
    if (!name) return;
    for (auto& unit : samplers_) unit.Forget(name);
    glDeleteSamplers(1, &name);
}

void StateCache::DeleteProgram(GLuint name) {
    if (!name) return;
    // GL keeps a program that is in use until another replaces it. With the slot unknown, the next
    // UseProgram is sent whatever its argument.
    program_.Forget(name);
    glDeleteProgram(name);
}

void StateCache::DeleteVertexArray(GLuint name) {
    if (!name) return;
    vertexArray_.Forget(name);
    glDeleteVertexArrays(1, &name);
}

void StateCache::DeleteFramebuffer(GLuint name) {
    if (!name) return;
    // The slot becomes unknown rather than 0, so BoundDrawFramebuffer answers ~0u until the next
    // bind.
    drawFramebuffer_.Forget(name);
    glDeleteFramebuffers(1, &name);
}

void StateCache::DeleteTransformFeedback(GLuint name) {
    if (!name) return;
    transformFeedback_.Forget(name);
    glDeleteTransformFeedbacks(1, &name);
}

void StateCache::BindTexture(GLuint unit, GLuint texture) {
    if (unit >= textures_.size()) return glBindTextureUnit(unit, texture);
    if (textures_[unit].Set(texture, counts_)) glBindTextureUnit(unit, texture);
}

void StateCache::BindSampler(GLuint unit, GLuint sampler) {
    if (unit >= samplers_.size()) return glBindSampler(unit, sampler);
    if (samplers_[unit].Set(sampler, counts_)) glBindSampler(unit, sampler);
}

void StateCache::BindUniformBuffer(GLuint index, const BufferRange& r) {
    if (index < uniformBuffers_.size() && !uniformBuffers_[index].Set(r, counts_)) return;
    // Unbinding takes no offset or size, though the slot still compares them.
    if (r.buffer)
        glBindBufferRange(GL_UNIFORM_BUFFER, index, r.buffer, r.offset, r.size);
    else
        glBindBufferBase(GL_UNIFORM_BUFFER, index, 0);
}

void StateCache::BindStorageBuffer(GLuint index, GLuint buffer) {
    if (index < storageBuffers_.size() && !storageBuffers_[index].Set(buffer, counts_)) return;
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, index, buffer);
}

void StateCache::BindPixelPackBuffer(GLuint buffer) {
    if (packBuffer_.Set(buffer, counts_)) glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
}

void StateCache::BindPixelUnpackBuffer(GLuint buffer) {
    if (unpackBuffer_.Set(buffer, counts_)) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
}

void StateCache::PackRows(const PixelRows& rows) {
    // Saved before Set overwrites the slot, so each parameter can be compared by itself. Going
    // from alignment 4 to 1 with the same row length sends the alignment alone; one or two GL
    // calls count as one issued.
    PixelRows previous = packRows_.value;
    bool wasKnown = packRows_.known;
    if (!packRows_.Set(rows, counts_)) return;
    if (!wasKnown || previous.alignment != rows.alignment) glPixelStorei(GL_PACK_ALIGNMENT, rows.alignment);
    if (!wasKnown || previous.rowLength != rows.rowLength) glPixelStorei(GL_PACK_ROW_LENGTH, rows.rowLength);
}

void StateCache::UnpackRows(const PixelRows& rows) {
    PixelRows previous = unpackRows_.value;
    bool wasKnown = unpackRows_.known;
    if (!unpackRows_.Set(rows, counts_)) return;
    if (!wasKnown || previous.alignment != rows.alignment) glPixelStorei(GL_UNPACK_ALIGNMENT, rows.alignment);
    if (!wasKnown || previous.rowLength != rows.rowLength) glPixelStorei(GL_UNPACK_ROW_LENGTH, rows.rowLength);
}

void StateCache::FramebufferSrgb(bool enable) {
    if (framebufferSrgb_.Set(enable, counts_)) Toggle(GL_FRAMEBUFFER_SRGB, enable);
}

void StateCache::BindTransformFeedback(GLuint feedback) {
    if (transformFeedback_.Set(feedback, counts_)) glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, feedback);
}

void StateCache::BindDrawFramebuffer(GLuint fbo) {
    if (drawFramebuffer_.Set(fbo, counts_)) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
}

void StateCache::UseProgram(GLuint program) {
    if (program_.Set(program, counts_)) glUseProgram(program);
}

void StateCache::BindVertexArray(GLuint vao) {
    if (vertexArray_.Set(vao, counts_)) glBindVertexArray(vao);
}

void StateCache::PrimitiveRestart(bool enable) {
    if (primitiveRestart_.Set(enable, counts_)) Toggle(GL_PRIMITIVE_RESTART_FIXED_INDEX, enable);
}

void StateCache::RasterizerDiscard(bool enable) {
    if (rasterizerDiscard_.Set(enable, counts_)) Toggle(GL_RASTERIZER_DISCARD, enable);
}

void StateCache::BlendEnable(unsigned target, bool enable) {
    // target must be below kTargets: unlike BindTexture, there is no uncached path for larger
    // numbers. ColorMask has the same limit.
    if (!blendEnable_[target].Set(enable, counts_)) return;
    if (enable)
        glEnablei(GL_BLEND, target);
    else
        glDisablei(GL_BLEND, target);
}

void StateCache::ColorMask(unsigned target, std::uint8_t m) {
    // Bits 0 to 3 are red, green, blue and alpha: 0x7 writes colour and leaves alpha alone.
    if (colorMask_[target].Set(m, counts_))
        glColorMaski(target, (m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
}

void StateCache::Blend(const BlendFunctions& f) {
    if (!blend_.Set(f, counts_)) return;
    glBlendFuncSeparate(f.srcColor, f.dstColor, f.srcAlpha, f.dstAlpha);
    glBlendEquationSeparate(f.opColor, f.opAlpha);
}

void StateCache::BlendColor(const std::array<float, 4>& c) {
    if (blendColor_.Set(c, counts_)) glBlendColor(c[0], c[1], c[2], c[3]);
}

void StateCache::SampleMask(GLuint mask) {
    if (!sampleMask_.Set(mask, counts_)) return;
    // A full mask drops no sample, so the test is switched off for it. The word is sent either
    // way, which keeps GL in step with the slot.
    Toggle(GL_SAMPLE_MASK, mask != 0xFFFFFFFFu);
    glSampleMaski(0, mask);
}

void StateCache::AlphaToCoverage(bool enable) {
    if (alphaToCoverage_.Set(enable, counts_)) Toggle(GL_SAMPLE_ALPHA_TO_COVERAGE, enable);
}

void StateCache::PolygonMode(GLenum mode) {
    if (polygonMode_.Set(mode, counts_)) glPolygonMode(GL_FRONT_AND_BACK, mode);
}

void StateCache::Cull(bool enable, GLenum face) {
    auto previous = cull_.value;
    bool wasKnown = cull_.known;
    if (!cull_.Set({enable, face}, counts_)) return;
    if (!wasKnown || previous.first != enable) Toggle(GL_CULL_FACE, enable);
    // Sent even while culling is off, because the slot now claims this face and a later Cull with
    // the same one would not resend it.
    if (!wasKnown || previous.second != face) glCullFace(face);
}

void StateCache::FrontFace(GLenum winding) {
    if (frontFace_.Set(winding, counts_)) glFrontFace(winding);
}

void StateCache::Offset(const PolygonOffset& o) {
    if (!offset_.Set(o, counts_)) return;
    // The clamp alone enables nothing: with factor and units at 0 there is no offset to limit.
    bool enable = o.factor != 0 || o.units != 0;
    // GL has one switch per polygon mode; setting all three lets PolygonMode change without
    // touching the offset.
    Toggle(GL_POLYGON_OFFSET_FILL, enable);
    Toggle(GL_POLYGON_OFFSET_LINE, enable);
    Toggle(GL_POLYGON_OFFSET_POINT, enable);
    if (caps_.polygonOffsetClamp)
        glPolygonOffsetClamp(o.factor, o.units, o.clamp);
    else
        glPolygonOffset(o.factor, o.units);
}

void StateCache::DepthClamp(bool enable) {
    if (depthClamp_.Set(enable, counts_)) Toggle(GL_DEPTH_CLAMP, enable);
}

void StateCache::ScissorTest(bool enable) {
    if (scissorTest_.Set(enable, counts_)) Toggle(GL_SCISSOR_TEST, enable);
}

void StateCache::DepthTest(bool enable) {
    if (depthTest_.Set(enable, counts_)) Toggle(GL_DEPTH_TEST, enable);
}

void StateCache::DepthMask(bool write) {
    if (depthMask_.Set(write, counts_)) glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void StateCache::DepthFunc(GLenum func) {
    if (depthFunc_.Set(func, counts_)) glDepthFunc(func);
}

void StateCache::StencilTest(bool enable) {
    if (stencilTest_.Set(enable, counts_)) Toggle(GL_STENCIL_TEST, enable);
}

void StateCache::Stencil(GLenum face, const StencilFace& s) {
    // Pass one face at a time. Anything but GL_FRONT uses the back slot while GL gets the face as
    // given, so GL_FRONT_AND_BACK would change the front without its slot knowing.
    auto& cached = face == GL_FRONT ? stencilFront_ : stencilBack_;
    if (!cached.Set(s, counts_)) return;
    glStencilFuncSeparate(face, s.func, s.ref, s.readMask);
    glStencilOpSeparate(face, s.fail, s.depthFail, s.pass);
}

void StateCache::StencilWriteMask(GLenum face, GLuint mask) {
    auto& cached = face == GL_FRONT ? stencilWriteFront_ : stencilWriteBack_;
    if (cached.Set(mask, counts_)) glStencilMaskSeparate(face, mask);
}

void StateCache::Viewport(unsigned index, const ViewportRect& r) {
    auto& cached = viewports_[index];
    // Rectangle and depth range share a slot but are separate GL calls: narrowing depth from 0..1
    // to 0..0.5 over the same rectangle sends only glDepthRangeIndexed. index must be below
    // kViewports.
    ViewportRect previous = cached.value;
    bool wasKnown = cached.known;
    if (!cached.Set(r, counts_)) return;
    if (!wasKnown || previous.x != r.x || previous.y != r.y || previous.width != r.width || previous.height != r.height)
        glViewportIndexedf(index, r.x, r.y, r.width, r.height);
    if (!wasKnown || previous.minDepth != r.minDepth || previous.maxDepth != r.maxDepth)
        glDepthRangeIndexed(index, r.minDepth, r.maxDepth);
}

void StateCache::Scissor(unsigned index, const ScissorRect& r) {
    if (scissors_[index].Set(r, counts_)) glScissorIndexed(index, r.x, r.y, r.width, r.height);
}

}  // namespace platform::gl
