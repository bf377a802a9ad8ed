// Font requests resolved through fontconfig and sized as the platform's font mapper sizes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/d3dx10/font/face.h"
#include "platform/d3dx10core.h"
#include "tests/support/names.h"

namespace {

using platform::font::Face;
using platform::font::FaceRequest;

// Asks for regular weight with antialiasing and leaves the other fields at the defaults of
// FaceRequest; tests that need italic, width or a family hint change the returned copy.
FaceRequest Request(const char* name, int height) {
    FaceRequest request;
    request.name = name;
    request.height = height;
    request.weight = FW_NORMAL;
    request.quality = ANTIALIASED_QUALITY;
    return request;
}

struct NameCase {
    const char* name;
    unsigned pitchAndFamily;
    UINT weight;
    bool italic;
    const char* family;  // the family the request must resolve to; null: any monospaced face
    const char* style;   // a word the face's file name must carry ("" for none)
};

class FaceResolution : public testing::TestWithParam<NameCase> {};

TEST_P(FaceResolution, ResolvesTheMetricCompatibleFace) {
    const NameCase& c = GetParam();
    FaceRequest request = Request(c.name, 20);
    request.pitchAndFamily = c.pitchAndFamily;
    request.weight = c.weight;
    request.italic = c.italic;
    Face face(request);
    if (c.family) {
        EXPECT_EQ(face.Resolved().family, c.family);
    } else {
        EXPECT_TRUE(face.Resolved().monospace) << face.Resolved().family;
    }
    EXPECT_NE(face.Resolved().file.find(c.style), std::string::npos) << face.Resolved().file;
    // Bold and italic must come from real font files: for Arial in bold, a regular face thickened
    // by the renderer would fail here.
    EXPECT_FALSE(face.Resolved().synthesizedBold);
    EXPECT_FALSE(face.Resolved().synthesizedItalic);
}

INSTANTIATE_TEST_SUITE_P(Names, FaceResolution,
                         testing::Values(NameCase{"Arial", 0, FW_NORMAL, false, "Liberation Sans", "Regular"},
                                         NameCase{"Arial", 0, FW_BOLD, false, "Liberation Sans", "Bold"},
                                         NameCase{"Arial", 0, FW_NORMAL, true, "Liberation Sans", "Italic"},
                                         NameCase{"Times New Roman", 0, FW_NORMAL, false, "Liberation Serif",
                                                  "Regular"},
                                         NameCase{"Courier New", 0, FW_NORMAL, false, "Liberation Mono", "Regular"},
                                         NameCase{"Arial", FIXED_PITCH, FW_NORMAL, false, nullptr, ""},
                                         // Under the tests' own fonts (tests/support/fonts.conf.in).
                                         NameCase{"", FF_ROMAN, FW_NORMAL, false, "Liberation Serif", ""},
                                         NameCase{"", FF_MODERN, FW_NORMAL, false, "Liberation Mono", ""}),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             // Test names must be unique within the suite, and four cases share
                             // the name Arial. Three of them differ by style; the fixed-pitch one
                             // has no style, so its pitch serves as the suffix instead.
                             const NameCase& c = info.param;
                             std::string name = *c.name ? c.name : "AnyName";
                             const char* hint = c.pitchAndFamily == FIXED_PITCH ? "FixedPitch"
                                                : c.pitchAndFamily == FF_ROMAN  ? "Roman"
                                                : c.pitchAndFamily == FF_MODERN ? "Modern"
                                                                                : c.style;
                             return testsupport::CaseName(name + "_" + hint);
                         });

TEST(Face, UnknownNameGetsTheBestMatch) {
    Face face(Request("No Such Face At All", 20));
    EXPECT_FALSE(face.Resolved().family.empty());
    EXPECT_TRUE(std::filesystem::exists(face.Resolved().file));
}

TEST(Face, UnknownNameKeepsTheFamilyHint) {
    FaceRequest request = Request("No Such Face At All", 20);
    request.pitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    Face face(request);
    EXPECT_NE(face.Resolved().family.find("Serif"), std::string::npos) << face.Resolved().family;
}

// Liberation Sans: 2048 units per em, Windows ascent 1854, descent 434, as the face it stands in for.
struct SizeCase {
    int height;
    int emSize;
    int ascent;
    int descent;
};

class FaceSize : public testing::TestWithParam<SizeCase> {};

// A positive height is the whole cell, ascent plus descent, so the em is smaller: height 20 gives
// 20 * 2048 / (1854 + 434) = 17.9, rounded to 18, and from that em an ascent of 16.3, or 16, and a
// descent of 3.8, or 4. A negative height is the em itself: -20 gives em 20, and its cell grows to
// 18 + 4 = 22 rows.
TEST_P(FaceSize, PositiveIsCellNegativeIsEm) {
    const SizeCase& c = GetParam();
    Face face(Request("Arial", c.height));
    EXPECT_EQ(face.Metrics().emSize, c.emSize);
    EXPECT_EQ(face.Metrics().ascent, c.ascent);
    EXPECT_EQ(face.Metrics().descent, c.descent);
}

INSTANTIATE_TEST_SUITE_P(Heights, FaceSize,
                         testing::Values(SizeCase{20, 18, 16, 4},    // 20 * 2048 / 2288 = 17.9
                                         SizeCase{-20, 20, 18, 4},   // 1854 * 20 / 2048 = 18.1
                                         SizeCase{40, 36, 32, 8},    // 35.8 per em; 434 * 36 / 2048 = 7.6
                                         SizeCase{-13, 13, 12, 3}),  // 11.8 and 2.75
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             // A minus sign isn't allowed in a test name, so the sign becomes a
                             // prefix; this also keeps 20 and -20 apart as Cell_20 and Em_20.
                             int height = info.param.height;
                             return (height > 0 ? "Cell_" : "Em_") + std::to_string(height > 0 ? height : -height);
                         });

TEST(Face, WidthStretchesTheAverageCharacter) {
    Face natural(Request("Arial", 20));
    FaceRequest wide = Request("Arial", 20);
    // A requested width is an average character width, so the unstretched face is built first to
    // learn its own average, and the request doubles it.
    wide.width = 2 * natural.Metrics().averageWidth;
    Face stretched(wide);
    EXPECT_EQ(stretched.Metrics().averageWidth, int(wide.width));
    EXPECT_EQ(stretched.Metrics().ascent, natural.Metrics().ascent);
    unsigned m = natural.GlyphIndex(U'm');
    int naturalAdvance = natural.Render(m).advance;
    int stretchedAdvance = stretched.Render(m).advance;
    // Each advance is a whole number of pixels, so twice the rounded natural advance can miss the
    // stretched one slightly; two pixels either way are allowed.
    EXPECT_GE(stretchedAdvance, 2 * naturalAdvance - 2);
    EXPECT_LE(stretchedAdvance, 2 * naturalAdvance + 2);
}

// Counts the coverage values strictly between empty and full.
int PartialCoverage(Face& face, char32_t c) {
    auto image = face.Render(face.GlyphIndex(c));
    int partial = 0;
    // Indexing by width * rows without a row stride relies on tightly packed coverage. Each
    // comparison adds 1 or 0.
    for (unsigned i = 0; i < image.width * image.rows; ++i) partial += image.coverage[i] > 0 && image.coverage[i] < 255;
    return partial;
}

TEST(Face, QualityChoosesAntialiasedOrMonochrome) {
    FaceRequest smooth = Request("Arial", 20);
    FaceRequest sharp = smooth;
    sharp.quality = NONANTIALIASED_QUALITY;
    Face antialiased(smooth);
    Face monochrome(sharp);
    // A round letter has many edge pixels that are only partly covered, which monochrome rendering
    // must turn into plain 0 or 255.
    EXPECT_GT(PartialCoverage(antialiased, U'O'), 10);
    EXPECT_EQ(PartialCoverage(monochrome, U'O'), 0);
}

TEST(Face, GlyphSitsOnTheBaseline) {
    Face face(Request("Arial", 20));
    auto x = face.Render(face.GlyphIndex(U'x'));
    // top counts rows from the baseline up to the glyph's first row, so top equal to rows means
    // the last row rests on the baseline; more rows than top means the rest hang below it.
    EXPECT_EQ(x.top, int(x.rows));  // no descender
    auto p = face.Render(face.GlyphIndex(U'p'));
    EXPECT_GT(int(p.rows), p.top);  // the descender reaches below
    EXPECT_GT(p.advance, 5);
}

TEST(Face, HeavierWeightsAreDarker) {
    FaceRequest bold = Request("Arial", 20);
    bold.weight = FW_BOLD;
    Face regularFace(Request("Arial", 20));
    Face boldFace(bold);
    auto ink = [](Face& face) {
        auto image = face.Render(face.GlyphIndex(U'H'));
        long sum = 0;
        for (unsigned i = 0; i < image.width * image.rows; ++i) sum += image.coverage[i];
        return sum;
    };
    // Bold has to be darker by more than a quarter: if the regular H sums to 4000, the bold one
    // must exceed 5000.
    EXPECT_GT(ink(boldFace), ink(regularFace) * 5 / 4);
}

TEST(Face, SizesBeyondTheAtlasAreRefused) {
    // Both signs are tried because a cell height and an em height reach the size by different
    // sums.
    EXPECT_THROW(Face(Request("Arial", 100000)), std::invalid_argument);
    EXPECT_THROW(Face(Request("Arial", -100000)), std::invalid_argument);
}

}  // namespace
