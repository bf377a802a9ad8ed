// What the context's GL state is known to be, so that redundant calls are skipped. Every setter
// issues the GL call only when the value differs from the last one set (or is unknown).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace platform::d3d10 {

// One piece of GL state. While known is false the value means nothing, so the first Set asks for
// the call even when v equals the value-initialised T: a fresh Cached<bool> set to false returns
// true.
template <class T>
struct Cached {
    T value{};
    bool known = false;
    // True when the GL call is needed.
    bool Set(const T& v) {
        if (known && value == v) return false;
        // Recorded before GL is called, so a caller that gets true must issue the call, or the
        // cache runs ahead of GL.
        value = v;
        known = true;
        return true;
    }
};

struct BlendTarget {
    bool enable = false;
    std::uint8_t writeMask = 0xF;
};

// The defaults add source times one to destination times zero, which is a plain overwrite.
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

// The depth range travels with the rectangle, as in D3D10_VIEWPORT, though GL sets the two
// separately.
struct ViewportRect {
    float x = 0, y = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
    bool operator==(const ViewportRect&) const = default;
};

// Position and size, where D3D10_RECT holds edges: left 10 and right 110 become x 10 and width
// 100.
struct ScissorRect {
    GLint x = 0, y = 0;
    GLsizei width = 0, height = 0;
    bool operator==(const ScissorRect&) const = default;
};

class GLState {
public:
    // Sizes of the per-target and per-viewport arrays; an index passed to a setter must be below
    // these.
    static constexpr unsigned kTargets = 8;
    static constexpr unsigned kViewports = 16;

    // Issues no GL call. It marks the entries unknown, so the next set of each value reaches GL;
    // needed after code outside this class has changed the same state.
    void Invalidate() { *this = GLState{}; }

    void BindDrawFramebuffer(GLuint fbo);
    // ~0u when unknown.
    GLuint BoundDrawFramebuffer() const { return drawFramebuffer_.known ? drawFramebuffer_.value : ~0u; }
    void UseProgram(GLuint program);
    void BindVertexArray(GLuint vao);
    // 0 is a real answer here, meaning no array is bound, so unknown needs a value of its own.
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
    // Pass GL_FRONT or GL_BACK, one face at a time: whatever is not GL_FRONT is cached as the back
    // face.
    void Stencil(GLenum face, const StencilFace& state);
    void StencilWriteMask(GLenum face, GLuint mask);

    void Viewport(unsigned index, const ViewportRect& rect);
    void Scissor(unsigned index, const ScissorRect& rect);

private:
    Cached<GLuint> drawFramebuffer_, program_, vertexArray_;
    Cached<bool> primitiveRestart_, rasterizerDiscard_;
    std::array<Cached<bool>, kTargets> blendEnable_;
    std::array<Cached<std::uint8_t>, kTargets> colorMask_;
    Cached<BlendFunctions> blend_;
    Cached<std::array<float, 4>> blendColor_;
    Cached<GLuint> sampleMask_;
    Cached<bool> alphaToCoverage_;
    Cached<GLenum> polygonMode_, frontFace_;
    // Enable and face share one entry; Cull compares the halves itself to issue only the calls
    // needed.
    Cached<std::pair<bool, GLenum>> cull_;
    Cached<PolygonOffset> offset_;
    Cached<bool> depthClamp_, scissorTest_, depthTest_, depthMask_, stencilTest_;
    Cached<GLenum> depthFunc_;
    Cached<StencilFace> stencilFront_, stencilBack_;
    Cached<GLuint> stencilWriteFront_, stencilWriteBack_;
    std::array<Cached<ViewportRect>, kViewports> viewports_;
    std::array<Cached<ScissorRect>, kViewports> scissors_;
};

}  // namespace platform::d3d10
