// xinfo on small files written here: frames, subsets and materials; warnings for skipped templates and
// data objects and for missing texture files; errors with line and column; the same as JSON.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/run_program.h"

namespace {

using apptest::Outcome;
using apptest::RunProgram;
using apptest::TemporaryDirectory;

// One quad in a frame inside a frame, its material naming a texture that is not there, beside a
// template and an animation the loader does not read.
const char* const kNested = R"(xof 0303txt 0032
template Unused {
 <11111111-2222-3333-4444-555555555555>
 DWORD n;
}
Frame Root {
 Frame Child {
  Mesh Quad {
   4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
   1; 4;0,3,2,1;;
   MeshMaterialList {
    1; 1; 0;;
    Material { 1;1;1;1;; 8; 0;0;0;; 0;0;0;; TextureFilename { "missing.png"; } }
   }
  }
 }
}
AnimationSet Walk {
}
)";

// A number where an object belongs, on line 3 at column 2.
const char* const kBroken = "xof 0303txt 0032\nFrame A {\n 4;\n}\n";

// Nothing a JSON reader would refuse: objects, arrays, strings with escapes, numbers, true/false/null.
class JsonChecker {
public:
    // Keeps a reference, not a copy, so the text must outlive the checker.
    explicit JsonChecker(const std::string& text) : s_(text) {}
    // The text must be exactly one value with optional space around it; anything left over makes
    // it invalid.
    bool Valid() {
        Space();
        if (!Value()) return false;
        Space();
        return i_ == s_.size();
    }

private:
    // Picks the rule from the first character. On success each rule leaves i_ just past what it
    // read, which is how the callers carry on from there; after a failure the position no longer
    // matters.
    bool Value() {
        if (i_ >= s_.size()) return false;
        char c = s_[i_];
        if (c == '{') return Sequence('}', true);
        if (c == '[') return Sequence(']', false);
        if (c == '"') return String();
        for (const char* word : {"true", "false", "null"})
            if (s_.compare(i_, std::strlen(word), word) == 0) return (i_ += std::strlen(word)), true;
        // A number is taken as a non-empty run of digits, signs, points and exponent letters. An
        // empty run, as at a stray bracket or an unknown word, fails.
        std::size_t start = i_;
        while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || std::strchr("+-.eE", s_[i_])))
            ++i_;
        return i_ > start;
    }
    // Reads objects and arrays alike, entered with i_ on the opening bracket. With `members` set,
    // a quoted key and a colon must precede each value.
    bool Sequence(char close, bool members) {
        ++i_;
        Space();
        // Empty brackets are accepted only here, before the loop. Inside it a value must follow
        // each comma, so "[1,]" fails: Value finds ']' and reads nothing.
        if (i_ < s_.size() && s_[i_] == close) return ++i_, true;
        for (;;) {
            Space();
            if (members) {
                if (!String()) return false;
                Space();
                if (i_ >= s_.size() || s_[i_++] != ':') return false;
                Space();
            }
            if (!Value()) return false;
            Space();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == close) return ++i_, true;
            if (s_[i_++] != ',') return false;
        }
    }
    bool String() {
        if (i_ >= s_.size() || s_[i_++] != '"') return false;
        while (i_ < s_.size()) {
            // The cast matters for bytes beyond ASCII: as a negative char, 0xE9 would fall below
            // 0x20 and be refused as a control character.
            unsigned char c = static_cast<unsigned char>(s_[i_++]);
            if (c == '"') return true;
            // JSON forbids raw control characters in strings, so a tab that xinfo failed to escape
            // is caught here.
            if (c < 0x20) return false;
            if (c == '\\') {
                if (i_ >= s_.size()) return false;
                char e = s_[i_++];
                if (e == 'u') {
                    for (int k = 0; k < 4; ++k)
                        if (i_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_++]))) return false;
                } else if (!std::strchr("\"\\/bfnrt", e)) {
                    return false;
                }
            }
        }
        // The text ended before the closing quote.
        return false;
    }
    void Space() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    const std::string& s_;
    std::size_t i_ = 0;
};

class Xinfo : public testing::Test {
protected:
    Xinfo() : folder_("xinfo") {}
    // Returns the name so that a call can stand directly in Run's argument list. Binary mode keeps
    // the line ends as given, and the temporary stream closes at the end of the statement, so the
    // file is complete before the program starts.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_.path() + "/" + name, std::ios::binary) << text;
        return name;
    }
    // Takes the list by value because it puts the program's path in front. The program runs inside
    // the folder, so files are named without a path and the expected messages show the bare name.
    Outcome Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), XINFO);
        return RunProgram(arguments, folder_.path(), 60);
    }
    TemporaryDirectory folder_;
};

TEST_F(Xinfo, PrintsFramesSubsetsAndMaterials) {
    Outcome o = Run({Write("nested.x", kNested)});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // The file holds a single four-cornered face; the two faces reported are the triangles it is
    // split into.
    EXPECT_NE(o.out.find("nested.x: text file, 1 mesh(es) in 2 frame(s); loaded as one mesh of 4 vertices, 2 faces"),
              std::string::npos)
        << o.out;
    // The mesh sits in Child, yet Root reports one as well, so a frame's count includes the frames
    // inside it. The indentation shows the depth.
    EXPECT_NE(o.out.find("\n    Root: 1 mesh(es)\n      Child: 1 mesh(es)\n"), std::string::npos) << o.out;
    // Each range is a start plus a count: faces 0 + 2 means two faces beginning at face 0.
    EXPECT_NE(o.out.find("subsets: 1\n    material 0: faces 0 + 2, vertices 0 + 4\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("texture \"missing.png\" (missing)"), std::string::npos) << o.out;
}

TEST_F(Xinfo, WarnsAboutWhatItSkippedAndMissingTextures) {
    Outcome o = Run({Write("nested.x", kNested)});
    EXPECT_NE(o.err.find("nested.x: warning: 1 template(s) skipped, the loader knows its types: Unused\n"),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("nested.x(18,1): warning: data object 'AnimationSet' 'Walk' skipped unread\n"),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("nested.x: warning: material 0 names texture 'missing.png', which does not exist beside "
                         "the file\n"),
              std::string::npos)
        << o.err;
    Write("missing.png", "");  // present now, whatever it holds
    // The second run reuses nested.x from the folder. An empty file is enough to silence the
    // warning, so only its existence counts, not whether it is a picture.
    EXPECT_EQ(Run({"nested.x"}).err.find("names texture"), std::string::npos);
}

TEST_F(Xinfo, AnErrorInATextFileNamesItsLineAndColumn) {
    // The broken file goes first on purpose: the good one must still be described after the
    // failure, while the exit code stays 1.
    Outcome o = Run({Write("broken.x", kBroken), Write("nested.x", kNested)});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("broken.x(3,2): error: "), std::string::npos) << o.err;
    EXPECT_NE(o.out.find("broken.x: not loaded\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("nested.x: text file"), std::string::npos) << "the next file is still described";
}

TEST_F(Xinfo, AMissingFileIsAnErrorWithoutALine) {
    Outcome o = Run({"absent.x"});
    EXPECT_EQ(o.exitCode, 1);
    // The file was never written, so there is no position to report and the name is followed
    // directly by the colon.
    EXPECT_NE(o.err.find("absent.x: error: cannot open"), std::string::npos) << o.err;
}

TEST_F(Xinfo, JsonHoldsTheSameAndStaysValidForAnyName) {
    // A texture name with a tab, a backslash and a byte beyond ASCII must still give valid JSON.
    std::string odd = kNested;
    // 11 is the length of "missing.png". The hex escape ends at the point, so the name holds a
    // real tab, one backslash and the single byte 0xE9.
    odd.replace(odd.find("missing.png"), 11, "a\tb\\c\xe9.png");
    Outcome o = Run({"--json", Write("nested.x", odd), Write("broken.x", kBroken)});
    // broken.x alone causes the 1; nested.x is still reported as loaded in the same document.
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "") << "with --json everything goes into the document";
    EXPECT_TRUE(JsonChecker(o.out).Valid()) << o.out;
    // The counts match the text report, with a depth number in place of the indentation.
    EXPECT_NE(o.out.find("\"frames\":[{\"name\":\"Root\",\"depth\":0,\"meshes\":1},"
                         "{\"name\":\"Child\",\"depth\":1,\"meshes\":1}]"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\"texture\":\"a\\u0009b\\\\c\\u00e9.png\",\"textureFound\":false"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\"subsets\":[{\"material\":0,\"faceStart\":0,\"faceCount\":2,\"vertexStart\":0,"
                         "\"vertexCount\":4}]"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("{\"file\":\"broken.x\",\"loaded\":false,\"error\":{\"message\":"), std::string::npos)
        << o.out;
    // The position is the one the text report gives as (3,2), here as two separate numbers.
    EXPECT_NE(o.out.find("\"line\":3,\"column\":2}"), std::string::npos) << o.out;
}

}  // namespace
