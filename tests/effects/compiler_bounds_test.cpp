// Hostile nesting never reaches the shader compiler: every shape that would overflow glslang's stack
// fails with one message at the construct that is too deep, and shapes just inside the bounds build.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/d3dx10/effect/compiler/builder.h"
#include "platform/d3dx10/effect/compiler/nesting.h"
#include "tests/support/names.h"

namespace {

using namespace platform::effect;

// Generates shader bodies that nest or chain constructs up to 100000 times and checks that they
// are refused with a positioned message, while bodies below the limits build. Repeat makes the
// long fragments, Effect wraps a body in a complete effect, and Build compiles it and returns the
// verdict with its diagnostics. The nesting limit is also checked on an initial value and through
// the fxcheck tool run as a child process. The remaining tests compare messages for malformed
// fixtures and for mismatched brackets.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The body goes on line 4 of the file.
std::string Effect(const std::string& body) {
    return "float table[2];\n"
           "float4 VS(float3 p : POSITION) : SV_Position\n"
           "{   float x = p.x;\n" +
           body +
           "\n    return float4(p, x);\n}\n"
           "float4 PS() : SV_Target { return 1; }\n"
           "technique10 T { pass P { SetVertexShader(CompileShader(vs_4_0, VS())); "
           "SetPixelShader(CompileShader(ps_4_0, PS())); } }\n";
}

// No include handler is set, and the built effect is dropped when the function returns, so callers
// see only the verdict and the diagnostics.
bool Build(const std::string& source, Diagnostics& diagnostics) {
    BuildOptions options;
    options.strict = true;
    BuiltEffect built;
    return BuildEffect("deep.fx", source, options, diagnostics, built);
}

// A body that goes past one limit. `construct` is compared with the body's text at the reported
// column, and `message` may appear anywhere in the error's wording.
struct DeepCase {
    const char* name;
    std::string body;
    const char* construct;  // the token the message points at
    const char* message;    // what the message says after the place
};

class DeepNesting : public testing::TestWithParam<DeepCase> {};

TEST_P(DeepNesting, FailsOnceAtTheConstructTooDeep) {
    const auto& c = GetParam();
    Diagnostics diagnostics;
    ASSERT_FALSE(Build(Effect(c.body), diagnostics));
    // One error for the whole body: the thousands of levels after the first one too many must not
    // add messages of their own. The output is cut to 400 characters because a failing build could
    // print a very long text.
    EXPECT_EQ(diagnostics.ErrorCount(), 1u) << diagnostics.Text().substr(0, 400);
    std::smatch m;
    // The match results refer into this string, so it must be a named object that outlives `m`.
    const std::string text = diagnostics.Text();
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(^deep\.fx\(4,(\d+)\): error: (.*)\n$)")))
        << text.substr(0, 400);
    std::size_t column = std::stoul(m[1].str());
    // Columns count from 1. Both bounds are asserted first because compare throws when its start
    // lies past the end of the body.
    ASSERT_GE(column, 1u);
    ASSERT_LE(column, c.body.size());
    // For example, with parentheses the character at the reported column has to be a "(" and not
    // the "x" or "=" before them.
    EXPECT_EQ(c.body.compare(column - 1, std::strlen(c.construct), c.construct), 0) << "column " << column;
    // The bound is reached deep into the construct, not at its start.
    EXPECT_GT(column, 40u);
    EXPECT_NE(m[2].str().find(c.message), std::string::npos) << m[2].str();
}

// The cases keep pointers from c_str(), so this string has to live as long as the tests do and
// must be defined before the suite that uses it.
const std::string kTooDeep = "nests too deeply: more than 64 levels";

// The repeat counts lie far above the limits: 64 levels of nesting, 1024 else-if links, 4096
// operators in a chain. Constructs that nest without brackets, such as unary signs, casts,
// conditionals, assignments and statements without braces, count as levels too. In
// ElseIfChainsInsideElseIfChains neither chain is too long alone: 201 links outside and 900
// inside. Together they make 1101, so links of an inner chain must add to those around it.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DeepNesting,
    testing::Values(
        DeepCase{"Parentheses", "x = " + Repeat("(", 4000) + "x" + Repeat(")", 4000) + ";", "(", kTooDeep.c_str()},
        DeepCase{"Braces", Repeat("{", 100000) + Repeat("}", 100000), "{", kTooDeep.c_str()},
        DeepCase{"Brackets", "x = table[" + Repeat("(int)table[", 3000) + "0" + Repeat("]", 3001) + ";", "[",
                 kTooDeep.c_str()},
        DeepCase{"Calls", "x = " + Repeat("abs(", 3000) + "x" + Repeat(")", 3000) + ";", "(", kTooDeep.c_str()},
        DeepCase{"UnaryMinus", "x = " + Repeat("- ", 100000) + "x;", "-", kTooDeep.c_str()},
        DeepCase{"UnaryMinusWithoutSpaces", "x = " + Repeat("-", 100000) + "x;", "-", kTooDeep.c_str()},
        DeepCase{"Negations", "x = " + Repeat("!", 100000) + "x;", "!", kTooDeep.c_str()},
        DeepCase{"Casts", "x = " + Repeat("(float)", 100000) + "x;", "(", kTooDeep.c_str()},
        DeepCase{"Conditionals", "x = " + Repeat("x > 0 ? 1 : ", 100000) + "0;", "?", kTooDeep.c_str()},
        DeepCase{"Assignments", "x" + Repeat(" = x", 100000) + ";", "=", kTooDeep.c_str()},
        // The condition's parenthesis is where a statement nested one level too many shows.
        DeepCase{"IfWithoutBraces", Repeat("if (x > 0) ", 100000) + "x = 2;", "(", kTooDeep.c_str()},
        DeepCase{"LoopsWithoutBraces", Repeat("for (int i = 0; i < 2; i++) ", 10000) + "x += 1;", "(",
                 kTooDeep.c_str()},
        DeepCase{"DoLoops", Repeat("do ", 100000) + "x -= 1;" + Repeat(" while (x > 0);", 100000), "do",
                 kTooDeep.c_str()},
        DeepCase{"ElseIfChain", "if (x > 0) x = 1;" + Repeat(" else if (x > 1) x = 2;", 100000), "if",
                 "else-if chain longer than 1024 links"},
        DeepCase{"ElseIfChainsInsideElseIfChains",
                 "if (x > 0) x = 1;" + Repeat(" else if (x > 1) x = 2;", 200) + " else if (x > 1) { if (x > 0) x = 1;" +
                     Repeat(" else if (x > 1) x = 2;", 900) + " }",
                 "if", "else-if chain longer than 1024 links"},
        DeepCase{"ProductChain", "x = x" + Repeat(" * x", 100000) + ";", "*", "more than 4096 operators"},
        DeepCase{"CommaChain", "x = (" + Repeat("x, ", 100000) + "x);", ",", "more than 4096 operators"}),
    [](const auto& info) { return std::string(info.param.name); });

// What stays inside the bounds builds: the bounds do not refuse real shaders.
TEST(DeepNestingBounds, ShapesJustInsideTheBoundsBuild) {
    // The counts stay a little under each limit: 60 of 64 levels, 1000 of 1024 links, 4000 of 4096
    // operators. The last two cases show what must not be counted. The initializer list has 4999
    // commas, yet these are not comma operators, and the 2000 statements have far more than 4096
    // operators together but few in any one.
    const std::pair<const char*, std::string> kCases[] = {
        {"parentheses", "x = " + Repeat("(", 60) + "x" + Repeat(")", 60) + ";"},
        {"braces", Repeat("{", 60) + "x += 1;" + Repeat("}", 60)},
        {"unary minus", "x = " + Repeat("- ", 60) + "x;"},
        {"else-if chain", "if (x > 0) x = 1;" + Repeat(" else if (x > 1) x = 2;", 1000)},
        {"product chain", "x = x" + Repeat(" * x", 4000) + ";"},
        {"initializer list", "float big[5000] = {" + Repeat("1, ", 4999) + "1}; x += big[3];"},
        {"long statements", Repeat("x = x * 2 + -x * (x - 1) / (x + 3);\n", 2000)},
    };
    for (const auto& [name, body] : kCases) {
        SCOPED_TRACE(name);
        Diagnostics diagnostics;
        EXPECT_TRUE(Build(Effect(body), diagnostics)) << diagnostics.Text().substr(0, 400);
    }
}

// The front end's constant expressions share the bound.
TEST(DeepNestingBounds, InitialValuesShareTheBound) {
    Diagnostics diagnostics;
    ASSERT_FALSE(Build("float v = " + Repeat("-", 100) + "1;\n" + Effect("x += v;"), diagnostics));
    EXPECT_NE(diagnostics.Text().find("deep.fx(1,"), std::string::npos) << diagnostics.Text();
    EXPECT_EQ(diagnostics.ErrorCount(), 1u);
}

TEST(DeepNestingBounds, FxcheckPrintsTheMessageAndExitsOne) {
    const std::filesystem::path dir = std::filesystem::path(BINARY_DIR) / "tests" / "effects" / "generated";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "deep_parentheses.fx";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child process opens it.
    std::ofstream(file) << Effect("x = " + Repeat("(", 4000) + "x" + Repeat(")", 4000) + ";");
    // popen hands over standard output only, so standard error is merged into it. The quotes keep
    // a path with spaces in one piece.
    const std::string command = std::string(BINARY_DIR) + "/tools/fxcheck '" + file.string() + "' 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char chunk[4096];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, child)) output.append(chunk, n);
    // The loop above reads to the end of the output before the child is waited for. The value
    // returned is a wait status, so WIFEXITED has to hold before WEXITSTATUS means anything.
    int status = pclose(child);
    ASSERT_TRUE(WIFEXITED(status)) << "fxcheck died: " << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(deep_parentheses\.fx\(4,\d+\): error: '\(' nests too deeply)")))
        << output;
}

}  // namespace

namespace {

// Faults inside shader bodies: each fixture fails with exactly one message, the one it names.
class BodyMessages : public testing::TestWithParam<const char*> {};

// The fixture carries its own expectation: the text after "expect: " up to the end of that line
// must occur in the diagnostics. A new fixture needs such a line and an entry in the list below.
TEST_P(BodyMessages, OneMessagePerFaultInTheFixturesWords) {
    const std::string file = std::string(SOURCE_DIR) + "/tests/effects/fixtures/malformed/" + GetParam() + ".fx";
    std::ifstream in(file);
    std::stringstream contents;
    contents << in.rdbuf();
    std::smatch expect;
    const std::string text = contents.str();
    // A fixture that cannot be opened gives an empty text and stops here.
    ASSERT_TRUE(std::regex_search(text, expect, std::regex(R"(expect: ([^\n]*))")));
    BuildOptions options;
    options.strict = true;
    Diagnostics diagnostics;
    BuiltEffect built;
    ASSERT_FALSE(BuildEffect(file, text, options, diagnostics, built));
    EXPECT_EQ(diagnostics.ErrorCount(), 1u) << diagnostics.Text();
    EXPECT_EQ(diagnostics.WarningCount(), 0u) << diagnostics.Text();
    EXPECT_NE(diagnostics.Text().find(expect[1].str()), std::string::npos) << diagnostics.Text();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BodyMessages,
                         testing::Values("helper_fault_two_passes", "undeclared_in_helper", "system_value_misspelt",
                                         "error_in_include_body", "hlsl_error"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return testsupport::CaseName(info.param);
                         });

}  // namespace

namespace {

// Found by fuzz_fxbuild: a parameter's array size left open crashed glslang's parser. A bracket
// closed by another kind never reaches it.
TEST(BracketMismatch, IsRefusedAtTheCloserThatDoesNotMatch) {
    Diagnostics diagnostics;
    ASSERT_FALSE(
        Build("struct P { float4 p : SV_Position; };\n"
              "P VS(P p) { return p; }\n"
              "[maxvertexcount(1)]\n"
              "void GS(point P input[1&, inout PointStream<P> stream) { stream.Append(input[0]); }\n"
              "technique10 T { pass P0 { SetVertexShader(CompileShader(vs_4_0, VS()));\n"
              "SetGeometryShader(CompileShader(gs_4_0, GS())); } }\n",
              diagnostics));
    // The whole text is compared, so there can be no second message. Column 22 is the "[" after
    // `input`, and column 54 is the ")" that ends the parameter list and meets that bracket still
    // open.
    EXPECT_EQ(diagnostics.Text(), "deep.fx(4,54): error: ')' does not close the '[' opened at (4,22)\n");
}

}  // namespace
