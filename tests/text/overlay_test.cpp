// The overlay's three lines drawn through the application's own functions onto a blue 800 x 600
// back buffer, compared with a golden image of the text region.
#include <cstring>

#include "app/app.h"
#include "tests/text/text_target.h"
#include "text/font.h"

// The globals the overlay reads, owned elsewhere in the application.
GraphicsDevice* graphicsDevice = nullptr;
int framesPerSecond = 0;

namespace {

class OverlayTest : public TextTarget {
protected:
    void SetUp() override {
        TextTarget::SetUp();
        MakeTarget(800, 600);
        graphicsDevice = &graphics;
    }
    void TearDown() override {
        if (textFont) {
            textFont->Release();
            delete textFont;
            textFont = nullptr;
        }
        graphicsDevice = nullptr;
        TextTarget::TearDown();
    }
};

TEST_F(OverlayTest, ThreeLinesMatchTheGolden) {
    CreateOverlayFont();
    ASSERT_NE(textFont, nullptr);
    ASSERT_NE(textFont->font, nullptr);
    framesPerSecond = 60;
    Clear(0, 0, 1, 0);
    DrawOverlayText();
    testsupport::Image region = testsupport::Crop(Read(), 0, 0, 400, 80);
    for (std::size_t i = 3; i < region.rgba.size(); i += 4) region.rgba[i] = 255;  // a screenshot has no alpha
    // Antialiased edges may differ slightly between rasterisers; shapes may not.
    EXPECT_EQ(testsupport::CheckGolden("overlay_text", region, 24, 40), "");
}

TEST_F(OverlayTest, LinesStartTwentyPixelsApart) {
    CreateOverlayFont();
    framesPerSecond = 7;
    Clear(0, 0, 1, 0);
    DrawOverlayText();
    auto image = Read();
    const std::uint8_t blue[3] = {0, 0, 255};
    Ink lines[3];
    for (int i = 0; i < 3; ++i) lines[i] = FindInk(testsupport::Crop(image, 0, unsigned(10 + 20 * i), 800, 20), blue);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(lines[i].any) << i;
        EXPECT_GE(lines[i].left, 10);
        EXPECT_LE(lines[i].left, 12);
    }
    // The English line is shorter than the Italian one; "FPS 7 " shorter still.
    EXPECT_GT(lines[0].right, lines[1].right);
    EXPECT_GT(lines[1].right, lines[2].right);
    EXPECT_FALSE(FindInk(testsupport::Crop(image, 0, 75, 800, 525), blue).any);
}

TEST_F(OverlayTest, OverlayWithoutAFontDrawsNothing) {
    platform::InjectFault("D3DX10CreateFontA", E_FAIL);
    CreateOverlayFont();
    ASSERT_NE(textFont, nullptr);
    EXPECT_EQ(textFont->font, nullptr);
    Clear(0, 0, 1, 0);
    DrawOverlayText();
    const std::uint8_t blue[3] = {0, 0, 255};
    EXPECT_FALSE(FindInk(Read(), blue).any);
}

struct FormatCase {
    int value;
    int result;
    const char* text;
};

TEST(FormatText, FormatsIntoTheFrameBuffer) {
    for (const FormatCase& c : {FormatCase{0, 6, "FPS 0 "}, FormatCase{1234, 9, "FPS 1234 "},
                                FormatCase{-2147483647 - 1, 16, "FPS -2147483648 "}}) {
        char text[256];
        EXPECT_EQ(FormatText(text, "FPS %d ", c.value), c.result);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(FormatText, TooLongIsAnErrorAndEmpty) {
    char text[256];
    char word[300];
    std::memset(word, 'a', sizeof word - 1);
    word[sizeof word - 1] = '\0';
    EXPECT_EQ(FormatText(text, "%s", word), -1);
    EXPECT_STREQ(text, "");
    word[255] = '\0';  // 255 characters and the terminator fit exactly
    EXPECT_EQ(FormatText(text, "%s", word), 255);
}

}  // namespace
