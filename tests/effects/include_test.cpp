// Includes as other projects write them, through the file-system opener on a real folder tree, and the
// preprocessor's bounds and text encodings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/d3dx10/effect/compiler/preprocessor.h"
#include "platform/d3dx10/effect/compiler/source_file.h"

namespace {

using namespace platform::effect;
namespace fs = std::filesystem;

// Drives the preprocessor and its include openers with real files, with files in memory and with
// raw byte strings. The fixture builds a folder tree for each test and resolves names in it as
// though main.fx in the root had asked, then cuts the random root out of the answers so that they
// compare as fixed strings. The tests on memory files use an opener that records requests and
// counts open files, which shows the order of the includes and that files are closed even when
// preprocessing ends by an exception.
class IncludeFolders : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the X's, so this must be a writable array, and root_
        // may copy it only after the call.
        char pattern[] = "/tmp/fx_includes_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        // On disk the directive holds two back slashes and other capitals than sub/inner.fxh, so
        // it resolves only if separators, doubled separators and case are all handled.
        Write("Shaders/Common.fxh", "int common;\n#include \"Sub\\\\Inner.FXH\"\n");
        Write("Shaders/sub/inner.fxh", "int inner;\n#error inside inner\n");
        Write("lib/Tone.fxh", "int tone;\n");
        Write("lib/Shared.fxh", "int fromLib;\n");
        Write("Shared.fxh", "int fromRoot;\n");
        // These two names need a case-sensitive file system; on one that ignores case the second
        // write would replace the first.
        Write("exact.fxh", "int lower;\n");
        Write("EXACT.fxh", "int upper;\n");
        // A plain open of a FIFO for reading waits for a writer, so an opener that opened it
        // before looking at its type would hang the test.
        ASSERT_EQ(::mkfifo((root_ + "/pipe.fxh").c_str(), 0600), 0);
    }
    void TearDown() override { fs::remove_all(root_); }

    void Write(const std::string& relative, const std::string& text) {
        fs::path p = fs::path(root_) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    // Opens `requested` as if written in root/main.fx; answers the file's path relative to the root,
    // or "error: " and the reason.
    std::string Resolve(const std::string& requested, bool system, std::vector<std::string> folders = {}) {
        for (auto& f : folders) f = root_ + "/" + f;
        IncludeRequest r;
        r.requested = requested;
        r.system = system;
        r.includer = root_ + "/main.fx";
        IncludedFile file;
        std::string error;
        if (!FileSystemIncludes(folders)(r, file, error)) return "error: " + Relative(error);
        // The first line is enough to tell the files apart. Without a newline find gives npos, and
        // substr then takes the whole text.
        return Relative(file.name) + " = " + file.contents.substr(0, file.contents.find('\n'));
    }

    // Cuts out each occurrence of the root with its slash, as one message can name several paths.
    // Each erase shortens the text, so the loop ends. A folder given as the root plus a slash
    // becomes empty, which is why messages show it as ''.
    std::string Relative(std::string text) const {
        for (auto at = text.find(root_ + "/"); at != std::string::npos; at = text.find(root_ + "/"))
            text.erase(at, root_.size() + 1);
        return text;
    }

    std::string root_;
};

TEST_F(IncludeFolders, ResolveAsWindowsProjectsWriteThem) {
    struct Case {
        const char* requested;
        bool system;
        std::vector<std::string> folders;
        std::string expected;
    };
    // The answer carries the spelling on disk, not the one asked for: "tone.fxh" with folder "lib"
    // is not in the root, is found in root/lib, and comes back as lib/Tone.fxh.
    const Case cases[] = {
        {"Shaders/Common.fxh", false, {}, "Shaders/Common.fxh = int common;"},
        {"shaders\\COMMON.fxh", false, {}, "Shaders/Common.fxh = int common;"},    // back slash, other case
        {"Shaders\\\\Common.fxh", false, {}, "Shaders/Common.fxh = int common;"},  // doubled back slash
        {"shaders//sub\\inner.fxh", true, {}, "Shaders/sub/inner.fxh = int inner;"},
        {"tone.fxh", true, {"lib"}, "lib/Tone.fxh = int tone;"},  // angle brackets reach the include folder
        {"tone.fxh", false, {"lib"}, "lib/Tone.fxh = int tone;"},
        {"Shared.fxh", true, {"lib"}, "Shared.fxh = int fromRoot;"},  // the includer's folder comes first
        {"exact.fxh", false, {}, "exact.fxh = int lower;"},           // the exact name wins over case
        {"EXACT.fxh", false, {}, "EXACT.fxh = int upper;"},
        {"Exact.fxh",
         false,
         {},
         "error: 'Exact.fxh' matches several names that differ only in case: EXACT.fxh, exact.fxh"},
        {"tone.fxh", true, {}, "error: cannot open include file 'tone.fxh' (searched '')"},
        {"nothing.fxh", true, {"lib"}, "error: cannot open include file 'nothing.fxh' (searched '', 'lib')"},
        {"Shaders", false, {}, "error: cannot read 'Shaders': not a regular file"},
        {"pipe.fxh", false, {}, "error: cannot read 'pipe.fxh': not a regular file"},
        {"/dev/zero", false, {}, "error: cannot read '/dev/zero': not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(Resolve(c.requested, c.system, c.folders), c.expected);
    }
}

TEST_F(IncludeFolders, NestedIncludesStartFromTheFileThatIncludesThem) {
    Diagnostics d;
    // The text starts with a UTF-8 byte order mark, which must not hide the directive behind it.
    // main.fx is never written to disk; its path only tells where the search starts.
    std::string main = "\xEF\xBB\xBF#include \"shaders\\\\common.fxh\"\n";
    Preprocess(root_ + "/main.fx", main, {}, FileSystemIncludes({}), d);
    EXPECT_EQ(Relative(d.Text()), "Shaders/sub/inner.fxh(2,1): error: #error inside inner\n");
}

// Includes from memory, with the data each file was opened with and a count of the files still open.
struct CountingFiles {
    std::map<std::string, std::string> files;
    int open = 0, opened = 0;
    std::vector<std::pair<std::string, const void*>> requests;  // name and includer data, in order

    // The opener and the close callbacks hold a pointer to this object, so it must outlive the
    // Preprocess call.
    IncludeOpener Opener() {
        return [this](const IncludeRequest& r, IncludedFile& file, std::string&) {
            auto it = files.find(r.requested);
            // Recorded before a miss returns, so requests for unknown names are listed too.
            requests.emplace_back(r.requested, r.includerData);
            if (it == files.end()) return false;
            file.name = r.requested;
            file.contents = it->second;
            // The address of the stored string marks the file. Map entries do not move when others
            // are added, so a test can take the same address later and compare it with the
            // includer data.
            file.data = &it->second;
            ++open;
            ++opened;
            file.close = [this] { --open; };
            return true;
        };
    }
};

TEST(Preprocessor, EachIncludeIsAskedWithItsIncludersDataAndClosedOnce) {
    CountingFiles files;
    files.files["a.fxh"] = "#include \"b.fxh\"\n";
    files.files["b.fxh"] = "int b;\n";
    Diagnostics d;
    Preprocess("main.fx", "#include \"a.fxh\"\n#include <b.fxh>\n", {}, files.Opener(), d);
    EXPECT_EQ(d.Text(), "");
    const void* a = &files.files["a.fxh"];
    // main.fx has no data and asks with null; a.fxh asks for b.fxh with its own data; then main.fx
    // asks for b.fxh with null again. The second request opens b.fxh anew, hence three opens.
    EXPECT_EQ(files.requests,
              (std::vector<std::pair<std::string, const void*>>{{"a.fxh", nullptr}, {"b.fxh", a}, {"b.fxh", nullptr}}));
    EXPECT_EQ(files.opened, 3);
    EXPECT_EQ(files.open, 0);
}

TEST(Preprocessor, AnIncludeTreeThatDoublesPerLevelStopsAtTheIncludeCount) {
    CountingFiles files;  // level i includes level i + 1 twice: 2^14 files in all, were it not stopped
    for (int i = 0; i < 14; ++i) {
        std::string next = "#include \"level" + std::to_string(i + 1) + ".fxh\"\n";
        files.files["level" + std::to_string(i) + ".fxh"] = next + next;
    }
    files.files["level14.fxh"] = "int leaf;\n";
    Diagnostics d;
    EXPECT_THROW(Preprocess("main.fx", "#include \"level0.fxh\"\n", {}, files.Opener(), d), BuildAborted);
    EXPECT_NE(d.Text().find("error: more than 4096 files included"), std::string::npos) << d.Text();
    // The count equals the limit and does not pass it by one: the limit is checked before the
    // opener is asked for another file.
    EXPECT_EQ(files.opened, static_cast<int>(kMaxIncludes));
    EXPECT_EQ(files.open, 0);  // every file opened was closed on the way out
}

TEST(Preprocessor, AByteOrderMarkIsSkippedAndUtf16GetsOneError) {
    struct Case {
        const char* name;
        std::string source;
        std::string messages;
        std::string firstLine;
    };
    // The length is given because the text holds zero bytes: 2 for the mark and 5 characters of 2
    // bytes make 12. The literal is split because a hex escape takes in the hex digits after it,
    // and 'f' is one.
    const std::string utf16le(
        "\xFF\xFE"
        "f\0l\0o\0a\0t\0",
        12);
    const std::string utf16be("\0f\0l\0o\0a\0t", 10);
    for (const auto& c :
         {Case{"Utf8Bom",
               "\xEF\xBB\xBF"
               "float a;\nfloat b;",
               "", "float a;"},
          Case{"Utf16WithBom", utf16le, "main.fx(1,1): error: the file is UTF-16 text; save it as UTF-8\n", ""},
          Case{"Utf16WithoutBom", utf16be, "main.fx(1,1): error: the file is UTF-16 text; save it as UTF-8\n", ""}}) {
        SCOPED_TRACE(c.name);
        Diagnostics d;
        auto out = Preprocess("main.fx", c.source, {}, nullptr, d);
        EXPECT_EQ(d.Text(), c.messages);
        EXPECT_EQ(out.text.substr(0, out.text.find('\n')), c.firstLine);
    }
    CountingFiles files;
    // Were the mark left in an included file, the #define would not start its line and
    // FROM_INCLUDE would stay unexpanded below.
    files.files["bom.fxh"] = "\xEF\xBB\xBF#define FROM_INCLUDE 3\n";
    Diagnostics d;
    auto out = Preprocess("main.fx", "#include \"bom.fxh\"\nFROM_INCLUDE", {}, files.Opener(), d);
    EXPECT_EQ(d.Text(), "");
    EXPECT_NE(out.text.find("\n3\n"), std::string::npos) << out.text;
}

TEST(Preprocessor, CallerMacrosAreCheckedAndDefinedBeforeTheFile) {
    Diagnostics d;
    auto out =
        Preprocess("main.fx", "#if VERSION >= 10 && defined(EMPTY)\nVERSION LIST\n#endif\n",
                   {{"VERSION", "10"}, {"EMPTY", ""}, {"LIST", "a,\nb"}, {"2BAD", "1"}, {"A B", "1"}}, nullptr, d);
    // The bad names are reported without a line, as they stand in no source line, and the good
    // ones still apply. The line break in LIST comes out as a space, so a caller's value adds no
    // output line.
    EXPECT_EQ(d.Text(),
              "main.fx: error: macro name '2BAD' given by the caller is not an identifier\n"
              "main.fx: error: macro name 'A B' given by the caller is not an identifier\n");
    EXPECT_NE(out.text.find("10 a, b"), std::string::npos) << out.text;
}

}  // namespace
