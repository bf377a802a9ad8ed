// data/Shader.fx keeps its contract with the program: the variables it sets, technique 0 with passes 0 to
// 2, modern syntax only, and every entry point compiles for its stage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Treats the effect file as text and checks it with regular expressions, then hands its shader
// code to an external compiler. Passes cuts the first technique into passes and their compiled
// stages, and the tests on states, the cube pass and compilation all work from that list.
// ShaderCode makes the reduced source that the compiler can read. Except in the last test, nothing
// is compiled, so a match depends on how the file is written.
std::string ReadShader() {
    std::ifstream in(SOURCE_DIR "/data/Shader.fx", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One CompileShader call: SetVertexShader(CompileShader(vs_4_0, Main())) gives "SetVertexShader",
// "vs_4_0" and "Main".
struct Stage {
    std::string setter, profile, entry;
};

struct Pass {
    std::string body;
    std::vector<Stage> stages;
};

// The passes of the first technique, in order.
std::vector<Pass> Passes(const std::string& source) {
    std::vector<Pass> passes;
    const size_t technique = source.find("technique10");
    // An empty list means no technique was found; callers check the size before indexing.
    if (technique == std::string::npos) return passes;
    const std::string rest = source.substr(technique);
    // The body runs to the first closing brace, so a pass must not contain nested braces. The pass
    // name may be absent.
    const std::regex pass(R"(pass\s*\w*\s*\{([^}]*)\})");
    // The entry point must be called with empty parentheses. SetGeometryShader(NULL) does not
    // match and so adds no stage.
    const std::regex stage(R"((Set\w+Shader)\s*\(\s*CompileShader\s*\(\s*(\w+)\s*,\s*(\w+)\s*\(\s*\)\s*\)\s*\))");
    // A second technique ends the first.
    const size_t next = rest.find("technique10", 1);
    // The search above starts at 1 to skip the technique's own name at 0. If there is no second
    // technique, next is npos and the whole rest is kept.
    const std::string first = rest.substr(0, next);
    // The iterators point into first and found.body, so both strings must stay alive and unchanged
    // while they are walked.
    for (std::sregex_iterator p(first.begin(), first.end(), pass), end; p != end; ++p) {
        Pass found{(*p)[1], {}};
        for (std::sregex_iterator s(found.body.begin(), found.body.end(), stage); s != end; ++s)
            found.stages.push_back({(*s)[1], (*s)[2], (*s)[3]});
        passes.push_back(found);
    }
    return passes;
}

TEST(ShaderFile, DeclaresTheVariablesTheProgramSets) {
    const std::string source = ReadShader();
    ASSERT_FALSE(source.empty());
    // Each pattern requires a semicolon, colon or equals sign after the name, as far as the type
    // allows. So transformMatrixArr cannot pass for transformMatrix, and an array cannot pass for
    // a single value.
    const struct {
        const char* name;
        const char* declaration;
    } variables[] = {
        {"transformMatrix", R"(\bfloat4x4\s+transformMatrix\s*[;:=])"},
        {"worldMatrix", R"(\bfloat4x4\s+worldMatrix\s*[;:=])"},
        {"transformMatrixArr", R"(\bfloat4x4\s+transformMatrixArr\s*\[\s*6\s*\]\s*[;:=])"},
        {"lightDirection", R"(\bfloat4\s+lightDirection\s*[;:=])"},
        {"eyePosition", R"(\bfloat4\s+eyePosition\s*[;:=])"},
        {"diffuseMap", R"(\bTexture2D\s+diffuseMap\s*[;:])"},
        {"diffuseMapArray", R"(\bTextureCube\s+diffuseMapArray\s*[;:])"},
        {"face", R"(\bint\s+face\s*[;:=])"},
    };
    for (const auto& v : variables)
        EXPECT_TRUE(std::regex_search(source, std::regex(v.declaration))) << v.name << " is missing or mistyped";
}

TEST(ShaderFile, UsesNoLegacySyntax) {
    const std::string source = ReadShader();
    // Matching is case-sensitive and by word: "compile " is refused while CompileShader is not,
    // "technique " is refused while technique10 is not, and vs_2_0 is refused while vs_4_0 is not.
    // Comments in the shader are searched too.
    for (const char* legacy : {R"(\bsampler_state\b)", R"(\btex2D\b)", R"(\btexCUBE\b)", R"(\bcompile\s)",
                               R"(\b[vp]s_[123]_)", R"(\btechnique\s)"})
        EXPECT_FALSE(std::regex_search(source, std::regex(legacy))) << legacy;
}

TEST(ShaderFile, TechniqueZeroHasThreePassesWithTheirShadersAndStates) {
    const std::vector<Pass> passes = Passes(ReadShader());
    ASSERT_GE(passes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Joining the profiles in source order checks the number, kind and order of the stages in
        // one comparison.
        std::string profiles;
        for (const Stage& s : passes[i].stages) profiles += s.profile + " ";
        const std::string expected = i == 0 ? "vs_4_0 gs_4_0 ps_4_0 " : "vs_4_0 ps_4_0 ";
        EXPECT_EQ(profiles, expected) << "pass " << i;
        if (i > 0) {
            // Pass 0 binds a geometry shader, and device state lasts until it is changed, so the
            // later passes must unbind it explicitly.
            EXPECT_NE(passes[i].body.find("SetGeometryShader(NULL)"), std::string::npos) << "pass " << i;
        }
        for (const char* state : {"SetRasterizerState", "SetDepthStencilState", "SetBlendState"})
            EXPECT_NE(passes[i].body.find(state), std::string::npos) << "pass " << i << " lacks " << state;
    }
}

TEST(ShaderFile, CubePassWritesEveryTriangleToSixSlices) {
    const std::string source = ReadShader();
    const std::vector<Pass> passes = Passes(source);
    ASSERT_GE(passes.size(), 1u);
    ASSERT_EQ(passes[0].stages.size(), 3u);
    // Stages keep their source order of vertex, geometry, pixel, so index 1 is the geometry
    // shader.
    const std::string gs = passes[0].stages[1].entry;
    // Six slices of three vertices make the 18 that the attribute must allow.
    EXPECT_TRUE(std::regex_search(source, std::regex(R"(\[maxvertexcount\(18\)\]\s*void\s+)" + gs + R"(\s*\()")));
    EXPECT_NE(source.find("SV_RenderTargetArrayIndex"), std::string::npos);
    EXPECT_NE(source.find("transformMatrixArr[slice]"), std::string::npos);
}

// The effect-level blocks are not HLSL the stage compiler knows: keep the sampler names, drop the other
// state blocks and the techniques.
std::string ShaderCode(std::string source) {
    // The name has to survive because the shader functions refer to it; only the braces and their
    // settings go.
    source = std::regex_replace(source, std::regex(R"(SamplerState\s+(\w+)\s*\{[^}]*\}\s*;)"), "SamplerState $1;");
    source = std::regex_replace(
        source, std::regex(R"((RasterizerState|DepthStencilState|BlendState)\s+\w+\s*\{[^}]*\}\s*;)"), "");
    // Everything from the first technique on is dropped; with no technique, npos keeps the whole
    // text.
    return source.substr(0, source.find("technique10"));
}

TEST(ShaderFile, EveryEntryPointCompilesForItsStage) {
    if (std::string(GLSLANG_VALIDATOR).empty()) GTEST_SKIP() << "glslangValidator not found";
    const std::string source = ReadShader();
    const fs::path dir = fs::path(BINARY_DIR) / "tests" / "assets";
    fs::create_directories(dir);
    const fs::path code = dir / "shader_code.hlsl";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // compiler opens it.
    std::ofstream(code) << ShaderCode(source);
    const std::vector<Pass> passes = Passes(source);
    ASSERT_GE(passes.size(), 3u);
    for (const Pass& pass : passes)
        for (const Stage& s : pass.stages) {
            // Any profile other than vs_4_0 and gs_4_0 is compiled as a pixel shader.
            const std::string stage = s.profile == "vs_4_0" ? "vert" : s.profile == "gs_4_0" ? "geom" : "frag";
            const fs::path log = dir / (s.entry + ".log");
            // The options select HLSL input, SPIR-V output, the stage and the entry point. Both
            // output streams go to the log, so errors can be shown in the test message.
            const std::string command = std::string("\"") + GLSLANG_VALIDATOR + "\" -D -V -S " + stage + " -e " +
                                        s.entry + " -o \"" + (dir / (s.entry + ".spv")).string() + "\" \"" +
                                        code.string() + "\" > \"" + log.string() + "\" 2>&1";
            std::ifstream logFile;
            const int status = std::system(command.c_str());
            // Opened only after the command has ended, when the log is fully written. An entry
            // point used by two passes overwrites its log, but the first text has been read by
            // then.
            logFile.open(log);
            const std::string output{std::istreambuf_iterator<char>(logFile), std::istreambuf_iterator<char>()};
            EXPECT_EQ(status, 0) << s.entry << " (" << s.profile << "):\n" << output;
        }
}

}  // namespace
