// The one owner of the context's GL state: every binding and every piece of fixed-function state the
// layer sets goes through it. It knows what is bound, issues a GL call only when the value differs from
// the last one set (or is unknown), forgets what names a deleted object, and counts what it issued and
// skipped. One cache per process, as there is one context; it is reset whenever a context is made.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <vector>

namespace platform::gl {

// The driver's limits, read once when the context is made.
struct Capabilities {
    GLint maxTextureUnits = 16;           // GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS
    GLint maxUniformBufferBindings = 36;  // GL_MAX_UNIFORM_BUFFER_BINDINGS
    GLint maxStorageBufferBindings = 8;   // GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS
    GLint uniformBufferAlignment = 256;   // GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT
    GLint maxTextureSize = 8192;          // GL_MAX_TEXTURE_SIZE
    GLint programBinaryFormats = 0;       // GL_NUM_PROGRAM_BINARY_FORMATS
    bool polygonOffsetClamp = false;      // GL 4.6 or ARB_polygon_offset_clamp
};

// GL calls the cache issued, and the redundant ones it skipped, since the context was made.
struct CallCounts {
    unsigned long issued = 0;
    unsigned long skipped = 0;
};

template <class T>
struct Cached {
    T value{};
    bool known = false;
    // True when the GL call is needed; counts the call either way.
    bool Set(const T& v, CallCounts& counts) {
        if (known && value == v) {
            ++counts.skipped;
            return false;
        }
        value = v;
        known = true;
        ++counts.issued;
        return true;
    }
    // Forgets the value when it names `name`, so the next Set issues its call.
    void Forget(const T& name) {
        if (value == name) known = false;
    }
};

struct BlendTarget {
    bool enable = false;
    std::uint8_t writeMask = 0xF;
};

struct BlendFunctions {
    GLenum srcColor = GL_ONE, dstColor = GL_ZERO, srcAlpha = GL_ONE, dstAlpha = GL_ZERO;
    GLenum opColor = GL_FUNC_ADD, opAlpha = GL_FUNC_ADD;
    bool operator==(const BlendFunctions&) const = default;
};

struct StencilFace {  // the write mask is set on its own: clears need it without the rest
    GLenum func = GL_ALWAYS;
    GLint ref = 0;
    GLuint readMask = 0xFF;
    GLenum fail = GL_KEEP, depthFail = GL_KEEP, pass = GL_KEEP;
    bool operator==(const StencilFace&) const = default;
};

struct PolygonOffset {
    float factor = 0, units = 0, clamp = 0;
    bool operator==(const PolygonOffset&) const = default;
};

struct ViewportRect {
    float x = 0, y = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
    bool operator==(const ViewportRect&) const = default;
};

struct ScissorRect {
    GLint x = 0, y = 0;
    GLsizei width = 0, height = 0;
    bool operator==(const ScissorRect&) const = default;
};

struct BufferRange {
    GLuint buffer = 0;
    GLintptr offset = 0;
    GLsizeiptr size = 0;
    bool operator==(const BufferRange&) const = default;
};

// Alignment and row length of one direction of pixel transfer.
struct PixelRows {
    GLint alignment = 4;
    GLint rowLength = 0;
    bool operator==(const PixelRows&) const = default;
};

class StateCache {
public:
    static constexpr unsigned kTargets = 8;
    static constexpr unsigned kViewports = 16;

    // Everything unknown, the limits read again (with a current context).
    void Reset();
    // Everything unknown, for whoever changed GL behind the cache's back.
    void Invalidate();
    const Capabilities& Caps() const { return caps_; }
    const CallCounts& Counts() const { return counts_; }

    // Deleting an object through these unbinds it everywhere the cache knew it bound.
    void DeleteTexture(GLuint name);
    void DeleteBuffer(GLuint name);
    void DeleteSampler(GLuint name);
    void DeleteProgram(GLuint name);
    void DeleteVertexArray(GLuint name);
    void DeleteFramebuffer(GLuint name);
    void DeleteTransformFeedback(GLuint name);

    void BindTexture(GLuint unit, GLuint texture);
    void BindSampler(GLuint unit, GLuint sampler);
    void BindUniformBuffer(GLuint index, const BufferRange& range);
    void BindStorageBuffer(GLuint index, GLuint buffer);
    void BindPixelPackBuffer(GLuint buffer);
    void BindPixelUnpackBuffer(GLuint buffer);
    void PackRows(const PixelRows& rows);
    void UnpackRows(const PixelRows& rows);
    void FramebufferSrgb(bool enable);
    void BindTransformFeedback(GLuint feedback);

    void BindDrawFramebuffer(GLuint fbo);
    // ~0u when unknown.
    GLuint BoundDrawFramebuffer() const { return drawFramebuffer_.known ? drawFramebuffer_.value : ~0u; }
    void UseProgram(GLuint program);
    void BindVertexArray(GLuint vao);
    GLuint BoundVertexArray() const { return vertexArray_.known ? vertexArray_.value : ~0u; }
    void PrimitiveRestart(bool enable);
    void RasterizerDiscard(bool enable);

    void BlendEnable(unsigned target, bool enable);
    void ColorMask(unsigned target, std::uint8_t mask);
    void Blend(const BlendFunctions& functions);
    void BlendColor(const std::array<float, 4>& color);
    void SampleMask(GLuint mask);
    void AlphaToCoverage(bool enable);

    void PolygonMode(GLenum mode);
    void Cull(bool enable, GLenum face);
    void FrontFace(GLenum winding);
    void Offset(const PolygonOffset& offset);
    void DepthClamp(bool enable);
    void ScissorTest(bool enable);

    void DepthTest(bool enable);
    void DepthMask(bool write);
    void DepthFunc(GLenum func);
    void StencilTest(bool enable);
    void Stencil(GLenum face, const StencilFace& state);
    void StencilWriteMask(GLenum face, GLuint mask);

    void Viewport(unsigned index, const ViewportRect& rect);
    void Scissor(unsigned index, const ScissorRect& rect);

private:
    Capabilities caps_;
    CallCounts counts_;
    std::vector<Cached<GLuint>> textures_, samplers_;
    std::vector<Cached<BufferRange>> uniformBuffers_;
    std::vector<Cached<GLuint>> storageBuffers_;
    Cached<GLuint> packBuffer_, unpackBuffer_, transformFeedback_;
    Cached<PixelRows> packRows_, unpackRows_;
    Cached<bool> framebufferSrgb_;
    Cached<GLuint> drawFramebuffer_, program_, vertexArray_;
    Cached<bool> primitiveRestart_, rasterizerDiscard_;
    std::array<Cached<bool>, kTargets> blendEnable_;
    std::array<Cached<std::uint8_t>, kTargets> colorMask_;
    Cached<BlendFunctions> blend_;
    Cached<std::array<float, 4>> blendColor_;
    Cached<GLuint> sampleMask_;
    Cached<bool> alphaToCoverage_;
    Cached<GLenum> polygonMode_, frontFace_;
    Cached<std::pair<bool, GLenum>> cull_;
    Cached<PolygonOffset> offset_;
    Cached<bool> depthClamp_, scissorTest_, depthTest_, depthMask_, stencilTest_;
    Cached<GLenum> depthFunc_;
    Cached<StencilFace> stencilFront_, stencilBack_;
    Cached<GLuint> stencilWriteFront_, stencilWriteBack_;
    std::array<Cached<ViewportRect>, kViewports> viewports_;
    std::array<Cached<ScissorRect>, kViewports> scissors_;
};

// The process's one cache (for its one context).
StateCache& State();

}  // namespace platform::gl
