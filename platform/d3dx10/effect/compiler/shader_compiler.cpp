#define ENABLE_HLSL 1  // declares the HLSL-only parts of glslang's interface
#include "platform/d3dx10/effect/compiler/shader_compiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "platform/d3dx10/effect/compiler/stream_functions.h"

namespace platform::effect {
namespace {

constexpr const char* kSourceName = "fx";

EShLanguage Language(ShaderStage s) {
    switch (s) {
        case ShaderStage::Vertex:
            return EShLangVertex;
        case ShaderStage::Geometry:
            return EShLangGeometry;
        default:
            return EShLangFragment;
    }
}

void WarmUp(EShLanguage language);

// glslang builds its tables of built-in functions on the first parse of each stage. Done here, in the
// process itself, so that the child processes each compile runs in inherit them instead of each
// building them again.
void InitializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        glslang::InitializeProcess();
        for (EShLanguage language : {EShLangVertex, EShLangGeometry, EShLangFragment}) WarmUp(language);
    });
}

std::string Line(const std::string& text, std::uint32_t line) {
    std::size_t start = 0;
    for (std::uint32_t l = 1; l < line && start != std::string::npos; ++l) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return "";
    return text.substr(start, text.find('\n', start) - start);
}

// glslang's "'name' : what went wrong" in the words the effect's other messages use.
std::string Reworded(const std::string& text, std::string& quoted) {
    quoted.clear();
    std::string rest = text.substr(std::min(text.size(), text.find_first_not_of(' ')));
    if (rest.size() > 1 && rest[0] == '\'') {
        std::size_t close = rest.find("' : ", 1);
        if (close != std::string::npos) {
            quoted = rest.substr(1, close - 1);
            rest = rest.substr(close + 4);
        }
    }
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
    while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    struct Wording {
        const char* glslang;
        const char* ours;  // %s stands for the quoted name
    };
    static const Wording kWordings[] = {
        {"unknown variable", "undeclared identifier '%s'"},
        {"no matching overloaded function found", "no function '%s' takes these arguments"},
        {"no such field in structure", "'%s' is not a member of the structure"},
        {"Expected", "syntax error: expected '%s'"},
        {"redefinition", "redefinition of '%s'"},
        {"type does not match, or is not convertible to, the function's return type",
         "the value of '%s' does not convert to the function's return type"},
    };
    for (const auto& w : kWordings) {
        if (rest != w.glslang || quoted.empty()) continue;
        std::string out = w.ours;
        out.replace(out.find("%s"), 2, quoted);
        return out;
    }
    if (quoted.empty()) return rest;
    return "'" + quoted + "': " + rest;
}

// glslang writes "ERROR: fx:12: 'name' : what went wrong". Its HLSL parser stops at the first error
// and then adds follow-on errors of its own; only the first one is the fault. The column is where
// the quoted name stands in that line, when it can be found, else the line's first character.
void Report(const std::string& log, const CompileRequest& r, Diagnostics& diagnostics, bool& anyError) {
    std::istringstream lines(log);
    std::string line;
    const std::string stageName[] = {"vertex", "geometry", "pixel"};
    bool errorGiven = false;
    while (std::getline(lines, line)) {
        bool error = line.rfind("ERROR: ", 0) == 0;
        bool warning = line.rfind("WARNING: ", 0) == 0;
        if (!error && !warning) continue;
        if (error && errorGiven) continue;
        std::string rest = line.substr(error ? 7 : 9);
        Location where = r.fallback;
        std::string prefix = std::string(kSourceName) + ":";
        if (rest.rfind(prefix, 0) == 0) {
            std::size_t colon = rest.find(':', prefix.size());
            std::string number = rest.substr(prefix.size(), colon - prefix.size());
            char* end = nullptr;
            unsigned long l = std::strtoul(number.c_str(), &end, 10);
            if (colon != std::string::npos && end && *end == '\0') {
                std::string quoted;
                rest = Reworded(rest.substr(colon + 1), quoted);
                if (l >= 1 && l <= r.source->lines.size()) {
                    std::string text = Line(*r.hlsl, static_cast<std::uint32_t>(l));
                    std::size_t at =
                        quoted.empty() || rest.rfind("syntax error", 0) == 0 ? std::string::npos : text.find(quoted);
                    if (at == std::string::npos) at = text.find_first_not_of(" \t");
                    std::uint32_t column = at == std::string::npos ? 1 : static_cast<std::uint32_t>(at + 1);
                    where = r.source->Where(static_cast<std::uint32_t>(l), column);
                }
            }
        } else if (rest.find("compilation errors") != std::string::npos ||
                   rest.find("No code generated") != std::string::npos) {
            continue;  // the summary line adds nothing
        } else {
            rest = stageName[static_cast<int>(r.stage)] + " shader '" + r.entry + "': " + rest;
        }
        if (error) {
            anyError = true;
            errorGiven = true;
        }
        if (r.reported) {
            std::string key = std::to_string(where.file) + ":" + std::to_string(where.line) + ":" +
                              std::to_string(where.column) + ":" + rest;
            if (!r.reported->insert(key).second) continue;
        }
        if (error) {
            diagnostics.Error(where, rest);
        } else {
            diagnostics.Warning(where, rest);
        }
    }
}

// The source line of the first OpKill (discard, clip), as the last OpLine before it gives it; 1 when
// the module has no lines; 0 without OpKill.
std::uint32_t KillLine(const std::vector<std::uint32_t>& spirv) {
    constexpr std::uint32_t kOpLine = 8, kOpKill = 252;
    std::uint32_t line = 1;
    for (std::size_t i = 5; i < spirv.size();) {
        std::uint32_t words = spirv[i] >> 16, op = spirv[i] & 0xFFFF;
        if (words == 0 || i + words > spirv.size()) break;
        if (op == kOpLine && words >= 4) line = spirv[i + 2];
        if (op == kOpKill) return line;
        i += words;
    }
    return 0;
}

}  // namespace

namespace {

void WarmUp(EShLanguage language) {
    const char* text = language == EShLangGeometry
                           ? "struct V { float4 p : SV_Position; };\n[maxvertexcount(1)] void main(point V i[1], inout "
                             "PointStream<V> s) { s.Append(i[0]); }\n"
                       : language == EShLangVertex ? "float4 main() : SV_Position { return 0; }\n"
                                                   : "float4 main() : SV_Target { return 1; }\n";
    glslang::TShader shader(language);
    shader.setStrings(&text, 1);
    shader.setEntryPoint("main");
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.parse(GetDefaultResources(), 100, false, static_cast<EShMessages>(EShMsgReadHlsl | EShMsgSpvRules));
}

}  // namespace

std::string WithReflectionEntry(const std::string& hlsl) {
    return hlsl + "float4 " + kReflectionEntry + "() : SV_Position { return float4(0, 0, 0, 1); }\n";
}

namespace {

// What glslang made of one entry point: its logs and, when it got that far, the SPIR-V (and the same
// with line numbers, when a discard outside a pixel shader must be placed).
struct GlslangOutput {
    bool parsed = false;
    bool linked = false;
    std::string parseLog, linkLog, problems;
    std::vector<std::uint32_t> spirv, spirvWithLines;
};

GlslangOutput RunGlslang(const CompileRequest& r) {
    GlslangOutput out;
    EShLanguage language = Language(r.stage);
    glslang::TShader shader(language);
    const std::string isolated =
        r.stage == ShaderStage::Geometry ? WithoutForeignStreamFunctions(*r.hlsl, r.entry) : std::string();
    const std::string& hlsl = r.stage == ShaderStage::Geometry ? isolated : *r.hlsl;
    const char* text = hlsl.c_str();
    int length = static_cast<int>(hlsl.size());
    const char* name = kSourceName;
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setEntryPoint(r.entry.c_str());
    shader.setSourceEntryPoint(r.entry.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Keeps every HLSL semantic as a UserSemantic decoration: the linking goes by semantic.
    shader.setEnvTargetHlslFunctionality1();
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
    if (r.rowMajorDefault) shader.setPreamble("#pragma pack_matrix(row_major)\n");
    auto messages = static_cast<EShMessages>(EShMsgReadHlsl | EShMsgSpvRules | EShMsgHlslOffsets);
    out.parsed = shader.parse(GetDefaultResources(), 100, false, messages);
    out.parseLog = shader.getInfoLog();
    if (!out.parsed) return out;
    glslang::TProgram program;
    program.addShader(&shader);
    out.linked = program.link(messages) && program.mapIO();
    out.linkLog = program.getInfoLog();
    if (!out.linked) return out;
    glslang::SpvOptions options;
    options.disableOptimizer = !r.optimize;
    options.validate = false;
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(language), out.spirv, &logger, &options);
    out.problems = logger.getAllMessages();
    if (r.stage != ShaderStage::Pixel && KillLine(out.spirv) != 0) {
        options.generateDebugInfo = true;
        glslang::GlslangToSpv(*program.getIntermediate(language), out.spirvWithLines, &logger, &options);
    }
    return out;
}

// The output crosses a pipe as length-prefixed fields.
void Put(std::string& bytes, const void* data, std::size_t size) {
    const auto n = static_cast<std::uint64_t>(size);
    bytes.append(reinterpret_cast<const char*>(&n), sizeof n);
    bytes.append(static_cast<const char*>(data), size);
}

bool Take(const std::string& bytes, std::size_t& at, std::string& out) {
    std::uint64_t n = 0;
    if (bytes.size() - at < sizeof n) return false;
    std::memcpy(&n, bytes.data() + at, sizeof n);
    at += sizeof n;
    if (bytes.size() - at < n) return false;
    out.assign(bytes, at, std::size_t(n));
    at += std::size_t(n);
    return true;
}

bool TakeWords(const std::string& bytes, std::size_t& at, std::vector<std::uint32_t>& words) {
    std::string raw;
    if (!Take(bytes, at, raw) || raw.size() % sizeof(std::uint32_t) != 0) return false;
    words.resize(raw.size() / sizeof(std::uint32_t));
    if (!raw.empty()) std::memcpy(words.data(), raw.data(), raw.size());
    return true;
}

std::string Serialized(const GlslangOutput& o) {
    std::string bytes;
    const char flags[2] = {char(o.parsed), char(o.linked)};
    Put(bytes, flags, 2);
    Put(bytes, o.parseLog.data(), o.parseLog.size());
    Put(bytes, o.linkLog.data(), o.linkLog.size());
    Put(bytes, o.problems.data(), o.problems.size());
    Put(bytes, o.spirv.data(), o.spirv.size() * sizeof(std::uint32_t));
    Put(bytes, o.spirvWithLines.data(), o.spirvWithLines.size() * sizeof(std::uint32_t));
    return bytes;
}

bool Deserialized(const std::string& bytes, GlslangOutput& o) {
    std::size_t at = 0;
    std::string flags;
    if (!Take(bytes, at, flags) || flags.size() != 2) return false;
    o.parsed = flags[0] != 0;
    o.linked = flags[1] != 0;
    return Take(bytes, at, o.parseLog) && Take(bytes, at, o.linkLog) && Take(bytes, at, o.problems) &&
           TakeWords(bytes, at, o.spirv) && TakeWords(bytes, at, o.spirvWithLines) && at == bytes.size();
}

// glslang dies on some shapes of source that no check before it can see without its types (a ?: of
// a matrix and a vector returned, for one). It therefore runs in a child process: a crash there is an
// error of this compile, not the end of the program. The child only runs glslang and writes to the
// pipe; it leaves through _exit, so nothing of the parent's is torn down twice.
bool RunGlslangIsolated(const CompileRequest& r, GlslangOutput& out, std::string& failure) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        out = RunGlslang(r);
        return true;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        out = RunGlslang(r);
        return true;
    }
    if (child == 0) {
        ::close(ends[0]);
        const std::string bytes = Serialized(RunGlslang(r));
        std::size_t written = 0;
        while (written < bytes.size()) {
            ssize_t n = ::write(ends[1], bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(1);
            written += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, std::size_t(n));
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string what = r.entry == kReflectionEntry ? "this source" : "shader '" + r.entry + "'";
    // A crash ends the child by its signal, or (under a sanitizer, which catches the signal) by an
    // exit code of its own before anything was written.
    const bool crashed = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0 && bytes.empty());
    if (crashed) {
        const std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                    : "exit code " + std::to_string(WEXITSTATUS(status));
        failure = "the shader compiler crashed on " + what + " (" + how +
                  "); an expression in it is one the compiler cannot take";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !Deserialized(bytes, out)) {
        failure = "the shader compiler gave no result for " + what;
        return false;
    }
    return true;
}

}  // namespace

bool CompileHlsl(const CompileRequest& r, Diagnostics& diagnostics, std::vector<std::uint32_t>& spirv) {
    InitializeOnce();
    GlslangOutput out;
    std::string failure;
    if (!RunGlslangIsolated(r, out, failure)) {
        if (!r.reported || r.reported->insert("crash:" + failure).second) diagnostics.Error(r.fallback, failure);
        return false;
    }
    bool anyError = false;
    Report(out.parseLog, r, diagnostics, anyError);
    if (!out.parsed) {
        if (!anyError) diagnostics.Error(r.fallback, "shader '" + r.entry + "' does not compile");
        return false;
    }
    Report(out.linkLog, r, diagnostics, anyError);
    if (!out.linked || anyError) {
        if (!anyError) diagnostics.Error(r.fallback, "shader '" + r.entry + "' does not link");
        return false;
    }
    spirv = std::move(out.spirv);
    const std::string& problems = out.problems;
    if (spirv.empty()) {
        diagnostics.Error(r.fallback,
                          "shader '" + r.entry + "' produced no code" + (problems.empty() ? "" : ": " + problems));
        return false;
    }
    if (r.stage != ShaderStage::Pixel && KillLine(spirv) != 0) {
        // Found again with line numbers, so that a helper that two entry points call is named once.
        std::uint32_t l = KillLine(out.spirvWithLines);
        Location where = r.fallback;
        if (l >= 1 && l <= r.source->lines.size()) {
            std::string text = Line(*r.hlsl, l);
            std::size_t at = text.find("discard");
            if (at == std::string::npos) at = text.find("clip");
            if (at == std::string::npos) at = text.find_first_not_of(" \t");
            where = r.source->Where(l, at == std::string::npos ? 1 : static_cast<std::uint32_t>(at + 1));
        }
        std::string message = "discard and clip are allowed only in a pixel shader";
        std::string key = std::to_string(where.file) + ":" + std::to_string(where.line) + ":" + message;
        if (!r.reported || r.reported->insert(key).second) diagnostics.Error(where, message);
        return false;
    }
    return true;
}

}  // namespace platform::effect
