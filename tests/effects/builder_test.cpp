// The CPU build: layouts from reflection, initial values in the buffers, linking by semantic,
// input signatures and compiler messages mapped back to the source.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>

#include "platform/d3d10/common/input_signature.h"
#include "platform/d3dx10/effect/compiler/builder.h"

namespace {

using namespace platform::effect;

// Compiles effect sources held in strings with BuildEffect and checks either the built result or
// the text of the diagnostics. BuildSource fills one Build for each compilation; a test asserts
// `ok` first and only then reads buffers, offsets, types and passes, or it asserts failure and
// compares messages. Expected positions such as (4,12) count lines and columns in the source
// string, so editing a source means counting them again. Most sources end with the shared
// technique text, which needs functions named VS and PS before it.
struct Build {
    Diagnostics diagnostics;
    BuiltEffect effect;
    bool ok = false;
};

// An `#include` is answered from `includes`, keyed by the name exactly as the directive gives it.
// With the default empty map, any include fails to open. The outcome is stored and not asserted
// here, so tests of success and of failure can share this helper.
void BuildSource(const std::string& source, Build& b, std::map<std::string, std::string> includes = {}) {
    BuildOptions options;
    options.strict = true;
    // The handler captures the map by value and so keeps its own copy for as long as `options`
    // holds it.
    options.open = [includes](const IncludeRequest& r, IncludedFile& file, std::string&) {
        auto it = includes.find(r.requested);
        if (it == includes.end()) return false;
        file.name = r.requested;
        file.contents = it->second;
        return true;
    };
    // The name given here is what the expected messages start with, as in "fx.fx(4,12)".
    b.ok = BuildEffect("fx.fx", source, options, b.diagnostics, b.effect);
}

// The position found is also used to index `offsets` and `types`, which run parallel to the
// description's variables. A name that is not there throws, which fails the test instead of
// handing back an index past the end.
std::size_t Index(const BuiltEffect& e, const std::string& name) {
    for (std::size_t i = 0; i < e.description.variables.size(); ++i) {
        if (e.description.variables[i].name == name) return i;
    }
    throw std::runtime_error("no variable " + name);
}

// Copies the bytes out because the buffer is a plain byte vector, not an array of floats. The
// offset is in bytes, counts from the start of that one buffer, and must leave four bytes to read.
float FloatAt(const std::vector<std::uint8_t>& bytes, std::uint32_t offset) {
    float f;
    std::memcpy(&f, bytes.data() + offset, 4);
    return f;
}

// The same read for 32-bit integers. It serves for bool variables too, since a bool in a constant
// buffer takes a full 32-bit slot.
std::int32_t IntAt(const std::vector<std::uint8_t>& bytes, std::uint32_t offset) {
    std::int32_t i;
    std::memcpy(&i, bytes.data() + offset, 4);
    return i;
}

constexpr const char* kTechnique =
    "technique10 T { pass P { SetVertexShader(CompileShader(vs_4_0, VS())); SetPixelShader(CompileShader(ps_4_0, "
    "PS())); } }\n";

TEST(Builder, LaysOutFromReflectionAndWritesInitialValuesInTheirPacking) {
    Build b;
    BuildSource(std::string("float3 a = float3(1, 2, 3);\nfloat s = 4;\n"
                            "row_major float2x2 r = {1, 2, 3, 4};\ncolumn_major float2x2 c = {1, 2, 3, 4};\n"
                            "bool flag = true;\nint i = -7;\nfloat w[2] = {5, 6};\n"
                            "cbuffer Extra { float4 e = 0.5; };\n"
                            "float4 VS() : SV_Position { return float4(a, s) + r._11 + c._11 + flag + i + w[1] + e; }\n"
                            "float4 PS() : SV_Target { return 1; }\n") +
                    kTechnique,
                b);
    ASSERT_TRUE(b.ok) << b.diagnostics.Text();
    const auto& e = b.effect;
    // Variables declared outside any cbuffer are in buffer 0; those of `Extra` are in buffer 1.
    const auto& g = e.buffers[0];
    // Offsets are relative to the variable's own buffer, so the offset of "e" has to be used with
    // buffers[1] and not with `g`.
    auto at = [&](const char* name) { return e.offsets[Index(e, name)]; };
    EXPECT_EQ(at("a"), 0u);
    EXPECT_EQ(at("s"), 12u);  // a float after a float3 shares its register
    // Eight bytes in is the third component of the float3: 1 at 0, 2 at 4, 3 at 8.
    EXPECT_FLOAT_EQ(FloatAt(g, at("a") + 8), 3.0f);
    EXPECT_FLOAT_EQ(FloatAt(g, at("s")), 4.0f);
    // Row-major stores rows in registers; column-major stores columns.
    EXPECT_FLOAT_EQ(FloatAt(g, at("r") + 4), 2.0f);
    EXPECT_FLOAT_EQ(FloatAt(g, at("r") + 16), 3.0f);
    // The initializer {1, 2, 3, 4} lists rows, so the value is _11=1, _12=2, _21=3, _22=4. Stored
    // by columns, the first register begins 1, 3 and the second, 16 bytes on, begins 2, 4.
    EXPECT_FLOAT_EQ(FloatAt(g, at("c") + 4), 3.0f);
    EXPECT_FLOAT_EQ(FloatAt(g, at("c") + 16), 2.0f);
    EXPECT_EQ(e.types[Index(e, "r")]->typeClass, D3D10_SVC_MATRIX_ROWS);
    EXPECT_EQ(e.types[Index(e, "c")]->typeClass, D3D10_SVC_MATRIX_COLUMNS);
    EXPECT_EQ(e.types[Index(e, "flag")]->type, D3D10_SVT_BOOL);
    EXPECT_EQ(IntAt(g, at("flag")), 1);
    EXPECT_EQ(IntAt(g, at("i")), -7);
    EXPECT_EQ(e.types[Index(e, "w")]->arrayStride, 16u);
    // Each array element starts a new register, so w[1] lies 16 bytes after w[0] although a float
    // needs only four.
    EXPECT_FLOAT_EQ(FloatAt(g, at("w") + 16), 6.0f);
    // This has to be an ASSERT: the next line indexes the second buffer.
    ASSERT_EQ(e.buffers.size(), 2u);
    EXPECT_FLOAT_EQ(FloatAt(e.buffers[1], at("e") + 12), 0.5f);  // one number fills every component
}

TEST(Builder, LinksStagesBySemanticAndRecordsTheInputSignature) {
    Build b;
    // Each input exercises one rule: a float3, an integer vector, a semantic with a number that is
    // not its position, and a system value. The pixel shader takes `tint` alone, so its inputs do
    // not line up with the vertex outputs by order and must be matched by semantic.
    BuildSource(
        std::string(
            "Texture2D t;\nSamplerState s1;\nSamplerState s2;\n"
            "struct V { float4 p : SV_Position; float2 uv : TEXCOORD0; float4 tint : COLOR0; };\n"
            "V VS(float3 pos : POSITION, int4 bones : BLENDINDICES, float2 uv : TEXCOORD3, uint id : SV_VertexID) {\n"
            "  V v; v.p = float4(pos, id + bones.x); v.uv = uv; v.tint = t.SampleLevel(s1, uv, 0); return v; }\n"
            "float4 PS(float4 tint : COLOR0) : SV_Target { return tint * t.Sample(s1, tint.xy) + t.Sample(s2, "
            "tint.zw); }\n") +
            kTechnique,
        b);
    ASSERT_TRUE(b.ok) << b.diagnostics.Text();
    // The first index is the technique and the second the pass within it.
    const PassProgram& pass = b.effect.passes[0][0];
    std::vector<platform::d3d10::SignatureElement> signature;
    ASSERT_TRUE(
        platform::d3d10::DecodeInputSignature(pass.inputSignature.data(), pass.inputSignature.size(), signature));
    ASSERT_EQ(signature.size(), 3u);  // the system value is not fed by an input layout
    EXPECT_EQ(signature[0].semanticName, "POSITION");
    EXPECT_EQ(signature[0].components, 3u);
    EXPECT_EQ(signature[1].semanticName, "BLENDINDICES");
    EXPECT_EQ(signature[1].type, platform::d3d10::SignatureComponent::Int);
    EXPECT_EQ(signature[2].semanticName, "TEXCOORD");
    // TEXCOORD3 is split into a name and the number 3. The number comes from the semantic and is
    // unrelated to the element's place in the list, which is 2.
    EXPECT_EQ(signature[2].semanticIndex, 3u);
    // An input layout finds its shader input through the signature's location, so the same number
    // must stand in the generated vertex shader, glsl[0].
    for (std::size_t i = 0; i < signature.size(); ++i) {
        EXPECT_NE(pass.glsl[0].find("layout(location = " + std::to_string(signature[i].location) + ") in"),
                  std::string::npos);
    }
    // The pixel shader reads only COLOR0, which the vertex shader writes second.
    std::smatch m;
    // The test does not fix which location is used. It takes the number from the pixel shader,
    // glsl[2], and then requires the vertex shader to write `tint` at that same number.
    ASSERT_TRUE(std::regex_search(pass.glsl[2], m, std::regex(R"(layout\(location = (\d+)\) in vec4 tint;)")));
    EXPECT_NE(pass.glsl[0].find("layout(location = " + m[1].str() + ") out vec4 _entryPointOutput_tint;"),
              std::string::npos)
        << pass.glsl[0];
    // t with s1 in both stages shares one unit; t with s2 needs another.
    ASSERT_EQ(pass.textures.size(), 2u);
    EXPECT_NE(pass.textures[0].unit, pass.textures[1].unit);
    EXPECT_EQ(pass.textures[0].texture, pass.textures[1].texture);
    EXPECT_NE(pass.textures[0].sampler, pass.textures[1].sampler);
}

// One source that must not build. `includes` supplies the files its directives ask for and stays
// empty where there are none.
struct FailureCase {
    const char* name;
    std::string source;
    std::map<std::string, std::string> includes;
    const char* start;  // how the first message starts
};

class BuilderFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(BuilderFailures, ReportWhereTheFaultIs) {
    const auto& c = GetParam();
    Build b;
    BuildSource(c.source, b, c.includes);
    ASSERT_FALSE(b.ok);
    // Searching backwards from position 0 can only match at 0, so this is a prefix test. Whatever
    // follows the prefix, further messages included, is not compared.
    EXPECT_EQ(b.diagnostics.Text().rfind(c.start, 0), 0u) << b.diagnostics.Text();
}

// The positions show what each kind of fault is pinned to. An undeclared name is reported at the
// name, in the file that holds it: inc.fxh(2,21) is `nothing`. Stages that do not link are
// reported at the `pass` keyword, (3,17). A fault of the geometry shader as a whole is reported at
// its name inside CompileShader, (5,112), and a wrong initial value at the value's first token,
// (1,12).
INSTANTIATE_TEST_SUITE_P(
    Cases, BuilderFailures,
    testing::Values(
        FailureCase{
            "HlslErrorAtItsColumn",
            std::string(
                "float4 VS() : SV_Position { return 0; }\nfloat4 PS() : SV_Target\n{\n    return missing;\n}\n") +
                kTechnique,
            {},
            "fx.fx(4,12): error: undeclared identifier 'missing'"},
        FailureCase{"ErrorInsideAnInclude",
                    std::string("#include \"inc.fxh\"\nfloat4 VS() : SV_Position { return 0; }\nfloat4 PS() : "
                                "SV_Target { return F(); }\n") +
                        kTechnique,
                    {{"inc.fxh", "// helper\nfloat4 F() { return nothing; }\n"}},
                    "inc.fxh(2,21): error: undeclared identifier 'nothing'"},
        FailureCase{"SemanticNotWritten",
                    std::string("float4 VS() : SV_Position { return 0; }\nfloat4 PS(float3 n : NORMAL) : SV_Target { "
                                "return n.xyzz; }\n") +
                        kTechnique,
                    {},
                    "fx.fx(3,17): error: pass 'P' of technique 'T': the pixel shader reads NORMAL0, which the vertex "
                    "shader does not write"},
        FailureCase{
            "SemanticSizesDiffer",
            std::string("float4 VS(out float2 t : TEXCOORD0) : SV_Position { t = 0; return 0; }\n"
                        "float4 PS(float4 t : TEXCOORD0) : SV_Target { return t; }\n") +
                kTechnique,
            {},
            "fx.fx(3,17): error: pass 'P' of technique 'T': TEXCOORD0 has 2 components in the vertex shader and 4"},
        FailureCase{"GeometryShaderWithoutVertexCount",
                    std::string("struct V { float4 p : SV_Position; };\nV VS() { V v; v.p = 0; return v; }\n"
                                "void GS(point V i[1], inout PointStream<V> s) { s.Append(i[0]); }\nfloat4 PS() : "
                                "SV_Target { return 1; }\n"
                                "technique10 T { pass P { SetVertexShader(CompileShader(vs_4_0, VS())); "
                                "SetGeometryShader(CompileShader(gs_4_0, GS())); } }\n"),
                    {},
                    "fx.fx(5,112): error: geometry shader 'GS':"},
        FailureCase{"InitialValueOfTheWrongSize",
                    std::string("float3 v = float2(1, 2);\nfloat4 VS() : SV_Position { return v.xyzz; }\nfloat4 PS() : "
                                "SV_Target { return 1; }\n") +
                        kTechnique,
                    {},
                    "fx.fx(1,12): error: initial value has 2 number(s); type 'float3' takes 3"}),
    [](const auto& info) { return std::string(info.param.name); });

// More than a constant buffer can hold fails with a message where it stops fitting, before the
// compiler's own limits (65535 members to a SPIR-V struct) could break it.
TEST(Builder, ConstantBuffersLargerThanTheyMayBeAreErrors) {
    struct Case {
        const char* name;
        int count;
        const char* type;
        std::string message;
    };
    for (const Case& c :
         {Case{"TooManyVariables", 16385, "float",
               "fx.fx(16385,7): error: constant buffer '$Globals' has more than 16384 variables, "
               "more than its 4096 registers can hold"},
          Case{"TooManyBytes", 1100, "float4x4",
               "fx.fx(1025,10): error: constant buffer '$Globals' takes 70400 bytes, more than the 65536 "
               "(4096 registers) a constant buffer may hold"}}) {
        SCOPED_TRACE(c.name);
        std::string source;
        // One declaration to a line puts variable vN on line N + 1, which is what the expected
        // line numbers rely on.
        for (int i = 0; i < c.count; ++i) source += std::string(c.type) + " v" + std::to_string(i) + ";\n";
        Build b;
        BuildSource(
            source + "float4 VS() : SV_Position { return 0; }\nfloat4 PS() : SV_Target { return 1; }\n" + kTechnique,
            b);
        EXPECT_FALSE(b.ok);
        // Only the first line is compared, but in full. If the text has no newline, find returns
        // npos and substr yields the whole text.
        EXPECT_EQ(b.diagnostics.Text().substr(0, b.diagnostics.Text().find('\n')), c.message);
    }
}

}  // namespace
