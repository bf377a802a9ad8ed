/*
 * Turns the GLSL of a pass into a linked GL program, and can skip that work by handing the driver
 * a binary it produced earlier. The cache loads its binaries when constructed, is then asked for
 * one pass at a time, and compiles from source whenever a binary is absent or refused. With a
 * directory in use, that fallback also fetches the new binary into memory, and Store hands the
 * whole set on once the passes are linked. Linking and constructing the cache need a current GL
 * context.
 */
#include "platform/d3dx10/effect/runtime/gl_program.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::effect {
namespace {

// The length GL reports counts the terminating NUL and is 0 when there is no log, so at least one
// byte is reserved. The resize drops the NUL, which gives an empty string for an empty log.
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

namespace {

// The entries of `glsl` must follow the order of kTypes and kNames. The first compile error ends
// the loop, and a failed compile or link fills `log`, deletes the program and returns 0.
unsigned Link(const std::array<std::string, kStageCount>& glsl, std::string& log, bool retrievable) {
    static const GLenum kTypes[] = {GL_VERTEX_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
    static const char* const kNames[] = {"vertex", "geometry", "pixel"};
    GLuint program = glCreateProgram();
    // The hint takes effect at link time, so it has to be set before glLinkProgram.
    if (retrievable) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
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
        // A shader that failed to compile is attached and listed too, so the loop below releases
        // it like the others.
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
    // The program keeps its linked code without the shader objects. Detaching first lets
    // glDeleteShader free them at once.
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

bool DriverOffersBinaries(GLenum format) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
    if (count <= 0 || count > 64) return false;
    if (format == 0) return true;
    std::vector<GLint> formats(static_cast<std::size_t>(count));
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
    for (GLint f : formats) {
        if (static_cast<GLenum>(f) == format) return true;
    }
    return false;
}

std::string DriverIdentity() {
    std::string identity;
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const auto* text = reinterpret_cast<const char*>(glGetString(name));
        identity += text ? text : "";
        identity += '\n';
    }
    return identity;
}

}  // namespace

unsigned LinkProgram(const std::array<std::string, kStageCount>& glsl, std::string& log) {
    return Link(glsl, log, false);
}

ProgramBinaryCache::ProgramBinaryCache(const std::string& directory, const EffectCacheKey& key) {
    if (directory.empty() || !DriverOffersBinaries(0)) return;
    directory_ = directory;
    key_ = key;
    driver_ = DriverIdentity();
    LoadProgramBinaries(directory_, key_, driver_, binaries_);
}

unsigned ProgramBinaryCache::Link(std::size_t index, const std::array<std::string, kStageCount>& glsl,
                                  std::string& log) {
    // The directory is also left empty when the driver offers no binary formats, so this covers
    // both cases.
    if (directory_.empty()) return LinkProgram(glsl, log);
    // GL raises an error for a format it does not list, and the size must fit the signed GLsizei.
    if (index < binaries_.size() && !binaries_[index].bytes.empty() && DriverOffersBinaries(binaries_[index].format) &&
        binaries_[index].bytes.size() <= static_cast<std::size_t>(INT32_MAX)) {
        GLuint program = glCreateProgram();
        glProgramBinary(program, binaries_[index].format, binaries_[index].bytes.data(),
                        static_cast<GLsizei>(binaries_[index].bytes.size()));
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked == GL_TRUE) {
            CountProgramBinaryLoaded();
            return program;
        }
        glDeleteProgram(program);  // the driver changed under the same identity: link from the source
    }
    // The qualified name is needed because the member Link hides the free function.
    GLuint program = ::platform::effect::Link(glsl, log, true);
    if (!program) return 0;
    if (binaries_.size() <= index) binaries_.resize(index + 1);
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    ProgramBinary& b = binaries_[index];
    b.bytes.assign(static_cast<std::size_t>(std::max(length, 0)), 0);
    GLenum format = 0;
    GLsizei written = 0;
    // Without a binary the entry stays empty, which a later Link treats as not cached.
    if (length > 0) glGetProgramBinary(program, length, &written, &format, b.bytes.data());
    b.bytes.resize(static_cast<std::size_t>(std::max(written, 0)));
    b.format = format;
    changed_ = true;
    return program;
}

void ProgramBinaryCache::Store() const {
    if (changed_ && !directory_.empty()) StoreProgramBinaries(directory_, key_, driver_, binaries_);
}

}  // namespace platform::effect
