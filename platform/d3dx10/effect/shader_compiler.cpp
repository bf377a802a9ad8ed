// Turns one HLSL shader into SPIR-V through glslang and passes what glslang says to the caller's
// diagnostics. CompileHlsl parses, links, maps inputs and outputs and then generates code,
// stopping at the first step that fails. After the parse and after the link it hands the info log
// to Report, which uses r.source to turn line numbers of the HLSL text into places in the effect
// source. One anyError flag runs through both reports, so a failure that left no error in a log
// still gets one.
#define ENABLE_HLSL 1  // declares the HLSL-only parts of glslang's interface
#include "platform/d3dx10/effect/shader_compiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <cstdlib>
#include <mutex>
#include <sstream>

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

void InitializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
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

// glslang writes "ERROR: fx:12: 'name' : what went wrong". The column is where the quoted name
// stands in that line, when it can be found.
void Report(const std::string& log, const CompileRequest& r, Diagnostics& diagnostics, bool& anyError) {
    std::istringstream lines(log);
    std::string line;
    const std::string stageName[] = {"vertex", "geometry", "pixel"};
    while (std::getline(lines, line)) {
        bool error = line.rfind("ERROR: ", 0) == 0;
        bool warning = line.rfind("WARNING: ", 0) == 0;
        if (!error && !warning) continue;
        std::string rest = line.substr(error ? 7 : 9);
        Location where = r.fallback;
        std::string prefix = std::string(kSourceName) + ":";
        if (rest.rfind(prefix, 0) == 0) {
            std::size_t colon = rest.find(':', prefix.size());
            std::string number = rest.substr(prefix.size(), colon - prefix.size());
            char* end = nullptr;
            unsigned long l = std::strtoul(number.c_str(), &end, 10);
            // The number has to parse right up to the next colon; otherwise the message keeps its
            // prefix and goes out at the fallback location.
            if (colon != std::string::npos && end && *end == '\0') {
                rest = rest.substr(colon + 1);
                while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
                if (l >= 1 && l <= r.source->lines.size()) {
                    std::uint32_t column = 1;
                    auto q = rest.find('\'');
                    // In "'foo' : undeclared identifier" the quotes stand at 0 and 4, so foo is
                    // looked up; found at offset 8 of the source line, it gives column 9. An empty
                    // pair of quotes is passed over, since an empty string would match at offset
                    // 0.
                    auto q2 = q == std::string::npos ? q : rest.find('\'', q + 1);
                    if (q2 != std::string::npos && q2 > q + 1) {
                        auto at = Line(*r.hlsl, static_cast<std::uint32_t>(l)).find(rest.substr(q + 1, q2 - q - 1));
                        if (at != std::string::npos) column = static_cast<std::uint32_t>(at + 1);
                    }
                    where = r.source->Where(static_cast<std::uint32_t>(l), column);
                }
            }
        } else if (rest.find("compilation errors") != std::string::npos ||
                   rest.find("No code generated") != std::string::npos) {
            continue;  // the summary line adds nothing
        } else {
            // The names are indexed by the stage's numeric value, so their order has to follow the
            // enum.
            rest = stageName[static_cast<int>(r.stage)] + " shader '" + r.entry + "': " + rest;
        }
        if (error) {
            anyError = true;
            diagnostics.Error(where, rest);
        } else {
            diagnostics.Warning(where, rest);
        }
    }
}

}  // namespace

// The entry goes at the end so that the lines before it keep their numbers in messages.
std::string WithReflectionEntry(const std::string& hlsl) {
    return hlsl + "float4 " + kReflectionEntry + "() : SV_Position { return float4(0, 0, 0, 1); }\n";
}

// A false return comes with at least one error in diagnostics. spirv is cleared just before code
// generation, so an earlier failure leaves its old contents.
bool CompileHlsl(const CompileRequest& r, Diagnostics& diagnostics, std::vector<std::uint32_t>& spirv) {
    InitializeOnce();
    EShLanguage language = Language(r.stage);
    glslang::TShader shader(language);
    const char* text = r.hlsl->c_str();
    int length = static_cast<int>(r.hlsl->size());
    const char* name = kSourceName;
    // glslang keeps these pointers and reads them in parse, so text, length and name have to live
    // until then.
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
    bool anyError = false;
    bool parsed = shader.parse(GetDefaultResources(), 100, false, messages);
    Report(shader.getInfoLog(), r, diagnostics, anyError);
    if (!parsed) {
        if (!anyError) diagnostics.Error(r.fallback, "shader '" + r.entry + "' does not compile");
        return false;
    }
    // Declared after shader and so destroyed before it, as glslang requires of a linked program.
    glslang::TProgram program;
    program.addShader(&shader);
    bool linked = program.link(messages) && program.mapIO();
    Report(program.getInfoLog(), r, diagnostics, anyError);
    // An error reported in either log fails the call here, even when parse and link both returned
    // true.
    if (!linked || anyError) {
        if (!anyError) diagnostics.Error(r.fallback, "shader '" + r.entry + "' does not link");
        return false;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = !r.optimize;
    options.validate = false;
    spv::SpvBuildLogger logger;
    spirv.clear();
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
    std::string problems = logger.getAllMessages();
    if (spirv.empty()) {
        diagnostics.Error(r.fallback,
                          "shader '" + r.entry + "' produced no code" + (problems.empty() ? "" : ": " + problems));
        return false;
    }
    return true;
}

}  // namespace platform::effect
