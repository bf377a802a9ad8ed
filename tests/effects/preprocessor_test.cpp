// The preprocessor, through its internal interface: output text line by line, and its messages.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/d3dx10/effect/compiler/preprocessor.h"

namespace {

using platform::effect::Diagnostics;
using platform::effect::PreprocessedSource;

// Files of an imaginary disk; names are resolved against the including file's folder.
struct MemoryFiles {
    // Keys are whole names as the opener builds them, such as "sub/b.fxh", and must match exactly,
    // case included.
    std::map<std::string, std::string> files;
    platform::effect::IncludeOpener Opener() const {
        return [this](const platform::effect::IncludeRequest& r, platform::effect::IncludedFile& file, std::string&) {
            // The folder keeps its slash: "sub/a.fxh" asking for "b.fxh" gives "sub/" + "b.fxh".
            // An includer without a slash, such as main.fx, leaves the name as requested.
            auto slash = r.includer.find_last_of('/');
            file.name = (slash == std::string::npos ? "" : r.includer.substr(0, slash + 1)) + r.requested;
            auto it = files.find(file.name);
            // The error string stays untouched on a miss, so the message a test sees is the
            // preprocessor's own.
            if (it == files.end()) return false;
            file.contents = it->second;
            return true;
        };
    }
};

// Splits at white space and joins the words with single spaces, so "  a   b " becomes "a b" and a
// blank line becomes "". Spaces inside quoted strings are squeezed as well.
std::string Squeeze(const std::string& line) {
    std::string out;
    std::istringstream words(line);
    std::string w;
    while (words >> w) out += (out.empty() ? "" : " ") + w;
    return out;
}

// A newline at the very end adds no entry: "a\n" gives one line, "a\n\n" gives two, and empty text
// gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(Squeeze(line));
    return lines;
}

// The opener points into `files`. A defaulted argument is a temporary that lives until the
// caller's full expression ends, which covers the whole run.
PreprocessedSource Preprocessed(const std::string& source, Diagnostics& d, const MemoryFiles& files = {},
                                const platform::effect::MacroDefinitions& defines = {}) {
    return platform::effect::Preprocess("main.fx", source, defines, files.Opener(), d);
}

struct OutputCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must not repeat
    // within the suite.
    const char* name;
    const char* source;
    std::vector<std::string> expected;  // every output line, white space squeezed
};

class PreprocessorOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(PreprocessorOutput, ExpandsAndKeepsOneLinePerSourceLine) {
    const auto& c = GetParam();
    Diagnostics d;
    auto out = Preprocessed(c.source, d);
    EXPECT_EQ(d.Text(), "");
    EXPECT_EQ(Lines(out.text), c.expected);
    // The line table must have one entry for each output line, or positions could not be traced
    // back to the source.
    EXPECT_EQ(out.lines.size(), c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreprocessorOutput,
    testing::Values(
        OutputCase{"ObjectMacro", "#define N 4\nfloat a[N];", {"", "float a[4 ];"}},
        OutputCase{"FunctionMacro", "#define SQ(x) ((x)*(x))\nSQ(a+1)", {"", "((a+1)*(a+1))"}},
        OutputCase{"RescansReplacement", "#define A B\n#define B 3\nA", {"", "", "3"}},
        OutputCase{"SelfReferenceStops", "#define X X+1\nX", {"", "X+1"}},
        OutputCase{"MacroNameAloneIsNotACall", "#define F(x) x\nF + 1", {"", "F + 1"}},
        OutputCase{"Stringize", "#define S(x) #x\nS(a  b)", {"", "\"a b\""}},
        OutputCase{"Paste", "#define P(a, b) a##b\nP(foo, bar)", {"", "foobar"}},
        OutputCase{"Variadic", "#define V(...) f(__VA_ARGS__)\nV(1, 2)", {"", "f(1, 2)"}},
        OutputCase{"Undef", "#define A 1\n#undef A\nA", {"", "", "A"}},
        OutputCase{"IfArithmetic",
                   "#if (2 + 3) * 4 == 20 && !0 && (7 % 4) == 3 && (1 << 3) == 8\nyes\n#else\nno\n#endif",
                   {"", "yes", "", "", ""}},
        OutputCase{"ElifChain",
                   "#define V 2\n#if V == 1\none\n#elif V == 2\ntwo\n#else\nother\n#endif",
                   {"", "", "", "", "two", "", "", ""}},
        OutputCase{
            "IfdefIfndef", "#define A\n#ifdef A\na\n#endif\n#ifndef A\nnot\n#endif", {"", "", "a", "", "", "", ""}},
        OutputCase{"Defined", "#define A\n#if defined(A) && !defined B\nok\n#endif", {"", "", "ok", ""}},
        OutputCase{"NestedSkippedGroup",
                   "#if 0\n#if 1\nx\n#endif\ny\n#error no\n#endif\nz",
                   {"", "", "", "", "", "", "", "z"}},
        OutputCase{"Continuation", "#define LONG 1 + \\\n 2\nLONG", {"", "", "1 + 2"}},
        OutputCase{"CommentsKeepLines", "a /* x\ny */ b // c\nd", {"a", "b", "d"}},
        OutputCase{"CommentMarkersInStrings", "s = \"/* not a comment */\";", {"s = \"/* not a comment */\";"}},
        OutputCase{"PackPragmaKept",
                   "#pragma pack_matrix(row_major)\n#pragma warning(disable : 1)\nx",
                   {"#pragma pack_matrix(row_major)", "", "x"}},
        OutputCase{"CallAcrossLines", "#define F(a, b) a + b\nF(1,\n2)\nz", {"", "1 + 2", "", "z"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Q is 5, so 5 > 4 keeps the group and the Q inside it expands to 5; the two directives leave the
// empty lines around it.
TEST(Preprocessor, DefinesFromTheCallerApply) {
    Diagnostics d;
    auto out = Preprocessed("#if Q > 4\nQ\n#endif", d, {}, {{"Q", "5"}});
    EXPECT_EQ(Lines(out.text), (std::vector<std::string>{"", "5", ""}));
}

struct ErrorCase {
    const char* name;
    const char* source;
    const char* message;  // the whole first message line
};

class PreprocessorErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(PreprocessorErrors, ReportFileLineAndText) {
    const auto& c = GetParam();
    Diagnostics d;
    Preprocessed(c.source, d);
    ASSERT_TRUE(d.HasErrors());
    // Only the first message is compared, so a case may raise further errors that follow from the
    // first.
    EXPECT_EQ(d.Text().substr(0, d.Text().find('\n')), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreprocessorErrors,
    testing::Values(
        ErrorCase{"UnterminatedComment", "a\n  /* never", "main.fx(2,3): error: unterminated comment"},
        ErrorCase{"EndifWithoutIf", "\n#endif", "main.fx(2,1): error: #endif without #if"},
        ErrorCase{"UnterminatedIf", "a\n#if 1\nb", "main.fx(2,1): error: unterminated conditional directive"},
        ErrorCase{"ErrorDirective", "#error stop here", "main.fx(1,1): error: #error stop here"},
        ErrorCase{"UnknownDirective", "#bogus", "main.fx(1,1): error: unknown preprocessor directive '#bogus'"},
        ErrorCase{"TruncatedExpression", "#if 1 +\n#endif", "main.fx(1,1): error: #if expression ends too early"},
        ErrorCase{"DivisionByZero", "#if 1 / 0\n#endif", "main.fx(1,1): error: division by zero in #if expression"},
        ErrorCase{"MissingInclude", "#include \"nothing.fxh\"",
                  "main.fx(1,1): error: cannot open include file 'nothing.fxh'"},
        ErrorCase{"ArgumentCount", "#define F(a, b) a\nF(1)",
                  "main.fx(2,1): error: macro expects 2 argument(s), 1 given"},
        ErrorCase{"ElseAfterElse", "#if 1\n#else\n#else\n#endif", "main.fx(3,1): error: #else after #else"},
        ErrorCase{"ElifAfterElse", "#if 1\n#else\n#elif 1\n#endif", "main.fx(3,1): error: #elif after #else"},
        ErrorCase{"CallCutByDirective", "#define F(x) x\nF(1\n#define Y\n)",
                  "main.fx(2,1): error: unterminated macro argument list"},
        ErrorCase{"ExpansionBomb",
                  "#define A0 x x\n#define A1 A0 A0\n#define A2 A1 A1\n#define A3 A2 A2\n#define A4 A3 A3\n"
                  "#define A5 A4 A4\n#define A6 A5 A5\n#define A7 A6 A6\n#define A8 A7 A7\n#define A9 A8 A8\n"
                  "#define B0 A9 A9\n#define B1 B0 B0\n#define B2 B1 B1\n#define B3 B2 B2\n#define B4 B3 B3\n"
                  "#define B5 B4 B4\n#define B6 B5 B5\n#define B7 B6 B6\nB7",
                  "main.fx(19,1): error: macro expansion too large"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Preprocessor, IncludedLinesMapToTheIncludedFileRelativeToItsIncluder) {
    MemoryFiles files;
    files.files["sub/a.fxh"] = "// a\n#include \"b.fxh\"\nint fromA;";
    files.files["sub/b.fxh"] = "int fromB;\n#error in b";
    Diagnostics d;
    auto out = Preprocessed("int first;\n#include \"sub/a.fxh\"\nint last;", d, files);
    // a.fxh asks for plain "b.fxh", so the folder in this message shows that the name was resolved
    // from sub/ and not from main.fx.
    EXPECT_EQ(d.Text(), "sub/b.fxh(2,1): error: #error in b\n");
    auto lines = Lines(out.text);
    auto at = std::find(lines.begin(), lines.end(), "int fromB;");
    ASSERT_NE(at, lines.end());
    // Where counts output lines from 1, hence the + 1 on the index.
    auto where = out.Where(static_cast<std::uint32_t>(at - lines.begin() + 1), 1);
    EXPECT_EQ(d.FileName(where.file), "sub/b.fxh");
    EXPECT_EQ(where.line, 1u);
    auto last = out.Where(static_cast<std::uint32_t>(lines.size()), 1);
    EXPECT_EQ(d.FileName(last.file), "main.fx");
    EXPECT_EQ(last.line, 3u);
}

TEST(Preprocessor, AFileThatIncludesItselfStopsAtTheDepthLimit) {
    MemoryFiles files;
    files.files["loop.fxh"] = "#include \"loop.fxh\"\n";
    Diagnostics d;
    Preprocessed("#include \"loop.fxh\"", d, files);
    // One error in all: the levels above the one that hit the limit add none of their own while
    // they unwind.
    EXPECT_EQ(d.ErrorCount(), 1u);
    EXPECT_NE(d.Text().find("loop.fxh(1,1): error: #include nested too deeply"), std::string::npos) << d.Text();
}

TEST(Preprocessor, LineDirectiveRenumbersTheLinesAfterIt) {
    Diagnostics d;
    Preprocessed("#line 40 \"other.fx\"\n#error here", d);
    EXPECT_EQ(d.Text(), "other.fx(40,1): error: #error here\n");
}

}  // namespace
