// The fx front end, through its internal interface: what it reads, what it blanks, what it rejects.
#include <gtest/gtest.h>

#include "platform/d3dx10/effect/compiler/front_end.h"

namespace {

using namespace platform::effect;

// Feeds small effect sources held in strings to the preprocessor and the parser, without a device,
// and checks the description or the errors that come out. Tests fill a Parsed through Parse, then
// look variables up with Find or read the diagnostics text. Accepted sources are judged by the
// parsed variables, techniques and states, and often by the hlsl text meant for the shader
// compiler too. Most rejected sources go through one parameterised test, whose expected position
// LocationOf works out from the source itself. The strict flag decides whether legacy syntax is an
// error or is read.
constexpr const char* kPass = "technique10 T { pass P { SetVertexShader(CompileShader(vs_4_0, VS())); } }\n";
// The function that kPass names as its entry point, so a source that appends kPass needs this as
// well. Tests mostly append the pair after their own text, which leaves the lines and columns of
// that text counting from 1. Both are plain pointers, so a concatenation has to begin with a
// std::string.
constexpr const char* kVS = "float4 VS() : SV_Position { return 0; }\n";

// What one parse leaves behind. The diagnostics live here and not inside Parse, so the messages
// can still be read after a build was aborted. The source is kept for comparing its line count
// with that of the hlsl.
struct Parsed {
    Diagnostics diagnostics;
    EffectDescription effect;
    std::string source;
    bool ok = false;
};

// Runs both front-end stages on the source under the file name fx.fx, the name that LocationOf
// expects in messages. Nothing in p is reset except the source and the result, so each call needs
// a fresh Parsed; otherwise errors of an earlier source would still be in the diagnostics.
void Parse(const std::string& source, Parsed& p, bool strict = true) {
    p.source = source;
    auto pre = Preprocess("fx.fx", source, {}, nullptr, p.diagnostics);
    try {
        p.effect = ParseEffect(pre, FrontEndOptions{strict}, p.diagnostics);
        // Returning normally is not enough: the parser can record an error and carry on, so the
        // diagnostics decide.
        p.ok = !p.diagnostics.HasErrors();
    } catch (const BuildAborted&) {
        // The exception comes before the assignment to p.effect, so the description stays as it
        // was, and only the diagnostics tell what happened.
        p.ok = false;
    }
}

// Returns a reference into the description, so the Parsed that owns it has to outlive the result.
// A missing name throws, which GoogleTest reports as a failure of that test, and no caller has to
// check for an absent variable.
const Variable& Find(const EffectDescription& e, const std::string& name) {
    for (const auto& v : e.variables) {
        if (v.name == name) return v;
    }
    throw std::runtime_error("no variable " + name);
}

TEST(FrontEnd, ReadsGlobalsWithSemanticsAnnotationsAndInitialValues) {
    Parsed p;
    Parse(std::string("float4x4 wvp : WorldViewProjection <string UIName = \"WVP\"; float Min = -1.5;>;\n"
                      "float3 tint = float3(0.5, 1, -2) * 2;\n"
                      "int counts[3] = {1, 2, 3};\n"
                      "static const float hidden = 3;\n"
                      "cbuffer Frame : register(b2) { float time; float4 fog = {1, 2, 3, 4}; };\n") +
              kVS + kPass,
          p);
    ASSERT_TRUE(p.ok) << p.diagnostics.Text();
    const auto& e = p.effect;
    // The five are wvp, tint and counts outside a buffer, and time and fog inside Frame.
    ASSERT_EQ(e.variables.size(), 5u);  // the static is the shader's own
    const auto& wvp = Find(e, "wvp");
    EXPECT_EQ(wvp.semantic, "WorldViewProjection");
    ASSERT_EQ(wvp.annotations.size(), 2u);
    EXPECT_EQ(wvp.annotations[0].value.text, "WVP");
    EXPECT_EQ(wvp.annotations[1].value.numbers, std::vector<double>{-1.5});
    // The initial value is worked out while parsing: (0.5, 1, -2) * 2 gives (1, 2, -4).
    EXPECT_EQ(Find(e, "tint").initializer->numbers, (std::vector<double>{1, 2, -4}));
    EXPECT_EQ(Find(e, "counts").elements, 3u);
    ASSERT_EQ(e.constantBuffers.size(), 2u);
    // Globals declared outside a cbuffer are gathered in $Globals, which comes first here; its
    // three variables are wvp, tint and counts.
    EXPECT_EQ(e.constantBuffers[0].name, "$Globals");
    EXPECT_EQ(e.constantBuffers[0].variables.size(), 3u);
    EXPECT_EQ(e.constantBuffers[1].name, "Frame");
    EXPECT_EQ(e.constantBuffers[1].explicitRegister, 2u);
    // The number is an index into constantBuffers, so 1 means Frame. It is not the register, which
    // is 2.
    EXPECT_EQ(Find(e, "fog").constantBuffer, 1);
    // What the compiler sees keeps every line and drops the effect-only parts.
    EXPECT_EQ(std::count(e.hlsl.begin(), e.hlsl.end(), '\n'), std::count(p.source.begin(), p.source.end(), '\n'));
    // Semantics on globals, annotations and techniques are blanked, while declarations and statics
    // stay. Equal line counts mean that a line number in the compiler's messages still fits the
    // source the user wrote.
    EXPECT_EQ(e.hlsl.find("WorldViewProjection"), std::string::npos);
    EXPECT_EQ(e.hlsl.find("UIName"), std::string::npos);
    EXPECT_EQ(e.hlsl.find("technique10"), std::string::npos);
    EXPECT_NE(e.hlsl.find("static const float hidden = 3;"), std::string::npos);
    EXPECT_NE(e.hlsl.find("float4x4 wvp"), std::string::npos);
}

// Follows constants through the places where the front end needs their values. kCount is 2 + 1 =
// 3, so weights gets 3 * 2 = 6 elements, lift becomes (0, 1, 0) * 3 = (0, 3, 0), and spread starts
// at -3. Its annotation is 3 / 2.0 = 1.5, so the integer constant is not divided as an integer. An
// expression that can't be worked out, such as the sqrt, is no error as long as nothing here
// depends on it.
TEST(FrontEnd, StaticConstsGiveArraySizesAndValuesAndTheRestIsLeftToTheCompiler) {
    Parsed p;
    Parse(std::string("static const int kCount = 2 + 1;\n"
                      "static const float3 kUp = float3(0, 1, 0);\n"
                      "static const float kRoot = sqrt(2.0f);\n"  // not for the front end to work out
                      "static const int kRows[2] = {4, 5};\n"
                      "float weights[kCount * 2] = {1, 2, 3, 4, 5, 6};\n"
                      "float3 lift = kUp * kCount;\n"
                      "float spread <float Max = kCount / 2.0;> = -kCount;\n") +
              kVS + kPass,
          p);
    ASSERT_TRUE(p.ok) << p.diagnostics.Text();
    EXPECT_EQ(Find(p.effect, "weights").elements, 6u);
    EXPECT_EQ(Find(p.effect, "lift").initializer->numbers, (std::vector<double>{0, 3, 0}));
    EXPECT_EQ(Find(p.effect, "spread").initializer->numbers, std::vector<double>{-3});
    EXPECT_EQ(Find(p.effect, "spread").annotations[0].value.numbers, std::vector<double>{1.5});
    // The static passes through word for word, so the shader compiler can evaluate it.
    EXPECT_NE(p.effect.hlsl.find("static const float kRoot = sqrt(2.0f);"), std::string::npos);
}

TEST(FrontEnd, ReadsPassesWithShadersAndStates) {
    Parsed p;
    Parse(
        std::string("BlendState B { BlendEnable[0] = TRUE; };\nDepthStencilState D { DepthEnable = FALSE; };\n"
                    "RasterizerState R { CullMode = None; };\n") +
            kVS + "float4 PS() : SV_Target { return 1; }\n" +
            "VertexShader shared = CompileShader(vs_4_0, VS());\n"
            "technique10 Main <int Order = 1;> {\n"
            "  pass First { SetVertexShader(shared); SetGeometryShader(NULL); SetPixelShader(CompileShader(ps_4_1, "
            "PS()));\n"
            "    SetBlendState(B, float4(0.25, 0.5, 0.75, 1), 0xF0); SetDepthStencilState(D, 7); "
            "SetRasterizerState(R); }\n"
            "  pass Second { SetVertexShader(CompileShader(vs_4_0, VS())); SetBlendState(NULL, float4(0,0,0,0), 1); }\n"
            "}\n",
        p);
    ASSERT_TRUE(p.ok) << p.diagnostics.Text();
    ASSERT_EQ(p.effect.techniques.size(), 1u);
    const auto& t = p.effect.techniques[0];
    EXPECT_EQ(t.name, "Main");
    EXPECT_EQ(t.annotations.size(), 1u);
    ASSERT_EQ(t.passes.size(), 2u);
    const auto& first = t.passes[0];
    // Slots 0, 1 and 2 hold the vertex, geometry and pixel shader. The pass names the variable
    // shared, and the slot still ends up with the entry point from that variable's CompileShader.
    EXPECT_EQ(first.shaders[0]->entry, "VS");
    // A shader set to NULL is a filled slot marked null. That differs from a slot the pass never
    // mentions, which has no value, as the pixel shader of the second pass shows.
    EXPECT_TRUE(first.shaders[1]->null);
    EXPECT_EQ(first.shaders[2]->profile, "ps_4_1");
    EXPECT_TRUE(first.blend.set);
    // State blocks are stored among the variables, and the pass holds an index. The index is
    // signed because -1 stands for NULL, so it may be cast and used only when a block was named.
    EXPECT_EQ(p.effect.variables[static_cast<std::size_t>(first.blend.state)].name, "B");
    EXPECT_EQ(first.blend.factor, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(first.blend.sampleMask, 0xF0u);
    EXPECT_EQ(first.depthStencil.stencilRef, 7u);
    EXPECT_TRUE(first.rasterizer.set);
    const auto& second = t.passes[1];
    EXPECT_FALSE(second.shaders[2].has_value());
    EXPECT_EQ(second.blend.state, -1);
    // The second pass has no SetDepthStencilState call, so the state counts as not set rather than
    // as set to NULL.
    EXPECT_FALSE(second.depthStencil.set);
}

// One source that has to fail, with the place and text of its first error.
struct RejectCase {
    // Becomes the last part of the test's name, so it has to be unique within the list and made of
    // letters and digits.
    const char* name;
    std::string source;
    const char* at;       // the text the message points at (its first occurrence); null for the file's end
    const char* message;  // the first message, after its location
    // False lets legacy syntax past the strictness check, so that the case reaches an error found
    // later.
    bool strict;
};

// "fx.fx(line,column)" of the first occurrence of `at`, or of the start of the last line.
std::string LocationOf(const std::string& source, const char* at) {
    // With no text given, the search for a newline starts one character before the last, which
    // skips a closing newline. For a source of one line nothing is found, and npos + 1 wraps round
    // to 0, the start of the file.
    std::size_t offset = at ? source.find(at) : source.rfind('\n', source.size() - 2) + 1;
    // Text that does not occur in the source also ends up at (1,1), so a mistyped anchor usually
    // shows as a wrong position in the comparison.
    if (offset == std::string::npos || offset > source.size()) offset = 0;
    std::size_t line = 1 + std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
    // Starts just before the offset, so an anchor that itself begins with a newline does not count
    // as the start of its own line.
    std::size_t lineStart = source.rfind('\n', offset == 0 ? 0 : offset - 1);
    // Columns count from 1. In the Redefinition case the second a is at offset 13 and the newline
    // before it at 8, so the column is 13 - 9 + 1 = 5 and the location is fx.fx(2,5).
    std::size_t column = offset - (lineStart == std::string::npos || offset == 0 ? 0 : lineStart + 1) + 1;
    return "fx.fx(" + std::to_string(line) + "," + std::to_string(column) + ")";
}

class FrontEndRejects : public testing::TestWithParam<RejectCase> {};

// Compares just the first line of the diagnostics, so a case stays valid when one fault leads to
// further messages. If the text has no newline, find gives npos and substr takes all of it.
TEST_P(FrontEndRejects, WithAMessageAtTheFaultyToken) {
    const auto& c = GetParam();
    Parsed p;
    Parse(c.source, p, c.strict);
    ASSERT_FALSE(p.ok);
    EXPECT_EQ(p.diagnostics.Text().substr(0, p.diagnostics.Text().find('\n')),
              LocationOf(c.source, c.at) + ": error: " + c.message);
}

// The anchor of a case has to be long enough for its first occurrence to be the faulty one.
// Redefinition uses "a;\nfloat4 VS" because a plain "a;" would match the first, valid declaration.
// UnclosedPass looks for a brace directly followed by a newline, and the technique's own brace is
// passed over thanks to the space after it; removing that space would move the expected position.
// Cases that end in false use legacy forms that strictness would refuse before the error under
// test.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrontEndRejects,
    testing::Values(
        RejectCase{"NoTechnique", kVS, nullptr, "the effect has no technique10", true},
        RejectCase{"UnclosedPass", std::string(kVS) + "technique10 T { \n  pass P {\n", "{\n",
                   "'{' of pass 'P' is never closed", true},
        RejectCase{"UnclosedFunction", "float4 VS() {\n return 0;\n", "{", "'{' is never closed", true},
        RejectCase{"MissingEntry", "technique10 T { pass P { SetPixelShader(CompileShader(ps_4_0, Nope())); } }",
                   "Nope", "entry point 'Nope' is not a function of this effect", true},
        RejectCase{"WrongStageProfile",
                   std::string(kVS) + "technique10 T { pass P { SetPixelShader(CompileShader(vs_4_0, VS())); } }",
                   "vs_4_0, VS())); } }", "a pixel shader needs a ps_ profile, not 'vs_4_0'", true},
        RejectCase{"Fx5Profile",
                   std::string(kVS) + "technique10 T { pass P { SetVertexShader(CompileShader(vs_5_0, VS())); } }",
                   "vs_5_0", "profile 'vs_5_0' is not supported in fx_4_0; use vs_4_0 or vs_4_1", true},
        RejectCase{"UnknownStateField", std::string("BlendState B { Colour = 1; };\n") + kVS + kPass, "Colour",
                   "unknown BlendState field 'Colour'", true},
        RejectCase{"BadStateValue", std::string("SamplerState S { Filter = BLURRY; };\n") + kVS + kPass, "Filter",
                   "invalid value 'BLURRY' for Filter (expected a filter such as MIN_MAG_MIP_LINEAR)", true},
        RejectCase{"UndeclaredState", std::string(kVS) + "technique10 T { pass P { SetRasterizerState(Missing); } }",
                   "Missing", "undeclared RasterizerState 'Missing'", true},
        RejectCase{"StreamOutputMask",
                   std::string(kVS) + "technique10 T { pass P { SetGeometryShader(ConstructGSWithSO(\n"
                                      "CompileShader(vs_4_0, VS()), \"SV_POSITION.zyx\")); } }",
                   "\"SV_POSITION",
                   "stream-output declaration: 'SV_POSITION.zyx': the components of mask '.zyx' are out of order",
                   true},
        RejectCase{"StreamOutputStage",
                   std::string(kVS) + "technique10 T { pass P { SetVertexShader(ConstructGSWithSO(\n"
                                      "CompileShader(vs_4_0, VS()), \"SV_POSITION\")); } }",
                   "ConstructGSWithSO", "ConstructGSWithSO makes a geometry shader, not a vertex shader", true},
        RejectCase{"Redefinition", std::string("float a;\nint a;\n") + kVS + kPass, "a;\nfloat4 VS",
                   "redefinition of 'a'", true},
        RejectCase{"StrictSamplerState", std::string("SamplerState s = sampler_state { };\n") + kVS + kPass,
                   "sampler_state", "legacy 'sampler_state' is rejected under strictness; use a SamplerState block",
                   true},
        RejectCase{
            "StrictTex2D",
            std::string("Texture2D t;\nfloat4 PS(float2 uv : TEXCOORD0) : SV_Target { return tex2D(t, uv); }\n") + kVS +
                kPass,
            "tex2D", "legacy intrinsic 'tex2D' is rejected under strictness; use the texture object's Sample method",
            true},
        RejectCase{"StrictTexCube",
                   std::string("float4 PS(float3 d : TEXCOORD0) : SV_Target { return texCUBE(s, d); }\n") + kVS + kPass,
                   "texCUBE",
                   "legacy intrinsic 'texCUBE' is rejected under strictness; use the texture object's Sample method",
                   true},
        RejectCase{
            "StrictCompile", std::string(kVS) + "technique10 T { pass P { VertexShader = compile vs_4_0 VS(); } }",
            "VertexShader =",
            "legacy pass assignment 'VertexShader = ...' is rejected under strictness; use SetVertexShader(...)", true},
        RejectCase{"StrictTechnique",
                   std::string(kVS) + "technique T { pass P { SetVertexShader(CompileShader(vs_4_0, VS())); } }",
                   "technique T", "legacy 'technique' is rejected under strictness; use technique10", true},
        RejectCase{"StrictLegacyProfile",
                   std::string(kVS) + "technique10 T { pass P { SetVertexShader(CompileShader(vs_2_0, VS())); } }",
                   "vs_2_0", "legacy profile 'vs_2_0' is rejected under strictness; use vs_4_0", true},
        RejectCase{"AnnotationTypeUnknown", std::string("float f <texture T = 1;>;\n") + kVS + kPass, "texture T",
                   "'texture' is not a type annotations can have", true},
        RejectCase{"AnnotationStringArray", std::string("float f <string Names[2] = {\"a\", \"b\"};>;\n") + kVS + kPass,
                   "Names", "annotation 'Names': arrays of strings are not supported", true},
        RejectCase{"AnnotationArrayCount", std::string("float f <int Steps[2] = {1, 2, 3};>;\n") + kVS + kPass, "Steps",
                   "annotation 'Steps' has 3 value(s); type 'int[2]' takes 2", true},
        RejectCase{"AnnotationStringForNumber", std::string("float f <float Max = \"ten\";>;\n") + kVS + kPass, "Max",
                   "value of annotation 'Max' does not fit its type 'float'", true},
        RejectCase{"ArraySizeNotConstant", std::string("float f[count];\n") + kVS + kPass, "count",
                   "'count' is not a constant the effect can work out", true},
        RejectCase{"ArraySizeZeroFromAConstant",
                   std::string("static const int N = 2;\nfloat f[N - 2];\n") + kVS + kPass, "N - 2",
                   "array size of 'f' must be a number from 1 to 65536", true},
        RejectCase{"TextureArray", std::string("Texture2D layers[4];\n") + kVS + kPass, "layers",
                   "arrays of texture objects are not supported; use a Texture2DArray", true},
        RejectCase{"LegacyTextureArray", std::string("texture layers[2];\n") + kVS + kPass, "layers",
                   "arrays of texture objects are not supported; use a Texture2DArray", false},
        RejectCase{"SamplerArray", std::string("SamplerState samplers[2];\n") + kVS + kPass, "samplers",
                   "arrays of 'SamplerState' are not supported", true},
        RejectCase{
            "LegacySamplerWithoutTexture",
            std::string("sampler2D s;\nfloat4 PS() : SV_Target { return tex2D(s, float2(0, 0)); }\n") + kVS + kPass,
            "s, float2", "sampler 's' names no texture; give it sampler_state { Texture = <name>; }", false},
        RejectCase{"LegacyDimensionsDiffer",
                   std::string("texture t;\nsamplerCUBE c = sampler_state { Texture = <t>; };\n"
                               "float4 PS(float2 uv : TEXCOORD0) : SV_Target { return tex2D(c, uv); }\n") +
                       kVS + kPass,
                   "tex2D", "'tex2D' samples a 2D texture, but 'c' is a samplerCUBE over the texture 't'", false},
        RejectCase{
            "LegacyIntrinsicWithoutASampler",
            std::string("float4 PS(float2 uv : TEXCOORD0) : SV_Target { return tex2D(uv, uv); }\n") + kVS + kPass,
            "uv, uv", "'uv' is not a sampler of the effect", false},
        RejectCase{"LegacySamplerOfANumber",
                   std::string("float x;\nsampler s = sampler_state { Texture = <x>; };\n") + kVS + kPass, "x>",
                   "'x' is not a texture", false},
        RejectCase{
            "LegacyFilterValue",
            std::string("texture t;\nsampler s = sampler_state { Texture = <t>; MipFilter = Cubic; };\n") + kVS + kPass,
            "MipFilter", "invalid value 'Cubic' for MipFilter (expected None, Point, Linear or Anisotropic)", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The legacy assignment fills the same slot as SetVertexShader, so code that reads the passes need
// not know which form was written.
TEST(FrontEnd, WithoutStrictnessTheLegacyTechniqueAndCompileAreAccepted) {
    Parsed p;
    Parse(std::string(kVS) + "technique T { pass P { VertexShader = compile vs_4_0 VS(); } }", p, false);
    ASSERT_TRUE(p.ok) << p.diagnostics.Text();
    EXPECT_EQ(p.effect.techniques[0].passes[0].shaders[0]->entry, "VS");
}

// One source parsed both ways. Without strictness the old technique disappears from the
// description and from the hlsl, and T alone remains.
TEST(FrontEnd, AD3D9TechniqueIsIgnoredWithoutStrictnessAndOneErrorWithIt) {
    const std::string source = std::string(kVS) + kPass +
                               "technique Old { pass P0 { ZEnable = true; CullMode = CCW;\n"
                               "  VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 VS(); } }\n";
    Parsed lenient;
    Parse(source, lenient, false);
    ASSERT_TRUE(lenient.ok) << lenient.diagnostics.Text();
    ASSERT_EQ(lenient.effect.techniques.size(), 1u);
    EXPECT_EQ(lenient.effect.techniques[0].name, "T");
    EXPECT_EQ(lenient.effect.hlsl.find("ZEnable"), std::string::npos);  // the compiler never sees it
    // A second Parsed, because Parse adds to whatever diagnostics it is given.
    Parsed strict;
    Parse(source, strict, true);
    // The whole text is compared, not just its first line: the states and compile assignments
    // inside the refused technique must add no errors of their own. The technique follows two
    // lines of source, so the position is fx.fx(3,1).
    EXPECT_EQ(strict.diagnostics.Text(),
              LocationOf(source, "technique Old") +
                  ": error: legacy 'technique' is rejected under strictness; use technique10\n");
}

TEST(FrontEnd, LegacySamplersBecomeSamplerStatesWithTheirTexturesAndFilters) {
    Parsed p;
    Parse(std::string("texture t;\ntextureCUBE e;\n"
                      "sampler2D s = sampler_state { Texture = <t>; MinFilter = Point; MagFilter = Linear;\n"
                      "  MipFilter = None; AddressU = MirrorOnce; BorderColor = 0xFF804020; MaxMipLevel = 2; };\n"
                      "samplerCUBE c = sampler_state { Texture = (e); MinFilter = Anisotropic; };\n"
                      "float4 PS(float2 uv : TEXCOORD0, float3 d : TEXCOORD1) : SV_Target {\n"
                      "  return tex2D(s, uv) + tex2Dbias(s, float4(uv, 0, 1)) + texCUBE(c, d); }\n") +
              kVS + kPass,
          p, false);
    ASSERT_TRUE(p.ok) << p.diagnostics.Text();
    const auto& s = Find(p.effect, "s");
    EXPECT_EQ(s.kind, VariableKind::Sampler);
    // The sampler keeps its texture as an index into the variables, resolved from the name in
    // sampler_state. Both spellings are read, <t> here and (e) for the cube sampler.
    EXPECT_EQ(p.effect.variables[static_cast<std::size_t>(s.boundTexture)].name, "t");
    // D3D10 filters have no value for "no mipmapping", so MipFilter = None turns into point
    // filtering, and the LOD range below does the rest.
    EXPECT_EQ(s.sampler.Filter, D3D10_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT);
    EXPECT_EQ(s.sampler.AddressU, D3D10_TEXTURE_ADDRESS_MIRROR_ONCE);
    // MaxMipLevel names the most detailed level that may be used, which makes it the lower LOD
    // bound. Because MipFilter is None, the upper bound is 2 as well, which pins sampling to that
    // one level.
    EXPECT_EQ(s.sampler.MinLOD, 2.0f);
    EXPECT_EQ(s.sampler.MaxLOD, 2.0f);  // no mipmapping: the most detailed level allowed only
    // The legacy colour is packed as alpha, red, green, blue from the top byte down, while the
    // array runs red, green, blue, alpha. So 0xFF804020 puts 0x80 / 255, about 0.502, in entry 0
    // and 0xFF / 255 = 1 in entry 3.
    EXPECT_FLOAT_EQ(s.sampler.BorderColor[0], 0x80 / 255.0f);
    EXPECT_FLOAT_EQ(s.sampler.BorderColor[3], 1.0f);
    EXPECT_EQ(Find(p.effect, "c").sampler.Filter, D3D10_FILTER_ANISOTROPIC);
    // The plain texture keyword carries no dimension, yet the variable comes out as a Texture2D,
    // in line with the sampler2D that uses it.
    EXPECT_EQ(Find(p.effect, "t").typeName, "Texture2D");
    EXPECT_EQ(Find(p.effect, "e").typeName, "TextureCube");
    // What the compiler sees is the D3D10 form, with no line moved.
    const auto& h = p.effect.hlsl;
    EXPECT_NE(h.find("Texture2D t;"), std::string::npos) << h;
    EXPECT_NE(h.find("SamplerState s"), std::string::npos) << h;
    // The legacy call names just the sampler; the rewritten one has the sampler's texture put in
    // front of it, since D3D10 keeps the two as separate objects.
    EXPECT_NE(h.find("fx_tex2D_(t, s, uv)"), std::string::npos) << h;
    EXPECT_NE(h.find("fx_texCUBE_(e, c, d)"), std::string::npos) << h;
    EXPECT_EQ(h.find("sampler_state"), std::string::npos) << h;
    EXPECT_EQ(std::count(h.begin(), h.end(), '\n'), std::count(p.source.begin(), p.source.end(), '\n'));
}

TEST(FrontEnd, BinaryNoiseStopsAtTheErrorLimit) {
    std::string noise;
    // Each byte lies between 0x80 and 0xF7, since the remainder is at most 119. For example, i = 1
    // gives 0x80 + 37 = 0xA5. No byte is ASCII, so the noise holds no newline, quote or brace.
    for (int i = 0; i < 4000; ++i) noise += static_cast<char>(0x80 + (i * 37) % 120);
    Parsed p;
    Parse(noise, p);
    EXPECT_FALSE(p.ok);
    // Exactly the limit, although 4000 bad bytes could give far more errors. The count can be read
    // here because the diagnostics outlive an aborted parse.
    EXPECT_EQ(p.diagnostics.ErrorCount(), Diagnostics::kErrorLimit);
}

}  // namespace
