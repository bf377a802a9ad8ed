/*
 * Builds a GL program from the GLSL text of up to three stages. Each non-empty stage is compiled
 * and attached in turn, the first compile failure ends the loop, and linking happens only if none
 * failed. Failures reach the caller as 0 plus a message in `log` that ends with the driver's own
 * text.
 */
#include "platform/d3dx10/effect/gl_program.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::effect {
namespace {

// GL's reported length counts the terminating zero and is 0 when there is no log. The buffer
// therefore holds at least one byte, and the resize drops the terminator: a length of 4 leaves 3
// characters.
std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

}  // namespace

unsigned LinkProgram(const std::array<std::string, kStageCount>& glsl, std::string& log) {
    static const GLenum kTypes[] = {GL_VERTEX_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
    static const char* const kNames[] = {"vertex", "geometry", "pixel"};
    GLuint program = glCreateProgram();
    std::vector<GLuint> shaders;
    bool ok = true;
    for (std::size_t s = 0; s < kStageCount && ok; ++s) {
        if (glsl[s].empty()) continue;
        GLuint shader = glCreateShader(kTypes[s]);
        const char* text = glsl[s].c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled != GL_TRUE) {
            log = std::string("the GL ") + kNames[s] + " shader does not compile: " + ShaderLog(shader);
            ok = false;
        }
        // A shader that failed to compile is attached and listed too, so the cleanup below frees
        // it.
        glAttachShader(program, shader);
        shaders.push_back(shader);
    }
    if (ok) {
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            log = "the GL program does not link: " + ProgramLog(program);
            ok = false;
        }
    }
    // GL defers deleting a shader that is still attached, so detaching comes first. A linked
    // program keeps its executable without them.
    for (GLuint shader : shaders) {
        glDetachShader(program, shader);
        glDeleteShader(shader);
    }
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace platform::effect
