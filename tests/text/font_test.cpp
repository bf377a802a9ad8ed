// Font and DrawTextA on a headless device: the request the wrapper makes, its failure paths, and the
// layout flags checked both through DT_CALCRECT and in the pixels drawn.
#include <cstring>
#include <string>

#include "platform/core/diagnostics.h"
#include "platform/d3d10/common/input_signature.h"
#include "platform/d3d10/layer_access.h"
#include "platform/d3dx10core.h"
#include "tests/support/device.h"
#include "tests/support/reasons.h"
#include "tests/text/text_target.h"
#include "text/font.h"

namespace {

const std::uint8_t kBlack[3] = {0, 0, 0};

class FontTest : public TextTarget {
protected:
    // The font was created on the device, so it is released before the base fixture tears down.
    // Tests that never made one leave the pointer null.
    void TearDown() override {
        if (font) font->Release();
        font = nullptr;
        TextTarget::TearDown();
    }
    // Stores the font in the member, which TearDown releases, so call this at most once per test:
    // a second call would overwrite the pointer and leak the first font. It checks with EXPECT_EQ
    // because ASSERT macros can't be used in a function that returns a value.
    ID3DX10Font* MakeArial(INT height = 20) {
        EXPECT_EQ(D3DX10CreateFontA(device, height, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &font),
                  S_OK);
        return font;
    }
    ID3DX10Font* font = nullptr;
};

TEST_F(FontTest, CreateDefaultAsksForTwentyPixelArial) {
    Font wrapper{};
    ASSERT_TRUE(wrapper.CreateDefault(graphics));
    ASSERT_NE(wrapper.font, nullptr);
    D3DX10_FONT_DESCA desc;
    ASSERT_EQ(wrapper.font->GetDescA(&desc), S_OK);
    EXPECT_EQ(desc.Height, 20);
    EXPECT_EQ(desc.Width, 0u);
    EXPECT_EQ(desc.Weight, 400u);
    EXPECT_EQ(desc.MipLevels, 1u);
    EXPECT_EQ(desc.Italic, FALSE);
    EXPECT_EQ(desc.CharSet, DEFAULT_CHARSET);
    EXPECT_EQ(desc.OutputPrecision, OUT_DEFAULT_PRECIS);
    EXPECT_EQ(desc.Quality, ANTIALIASED_QUALITY);
    EXPECT_EQ(desc.PitchAndFamily, 0);
    EXPECT_STREQ(desc.FaceName, "Arial");
    wrapper.Release();
}

TEST_F(FontTest, CreatePassesFaceAndHeight) {
    Font wrapper{};
    ASSERT_TRUE(wrapper.Create(graphics, "Courier New", -13));
    D3DX10_FONT_DESCA desc;
    ASSERT_EQ(wrapper.font->GetDescA(&desc), S_OK);
    // The sign has to survive the wrapper: -13 asks for a 13-pixel em, while 13 would be the
    // height of the whole cell.
    EXPECT_EQ(desc.Height, -13);
    EXPECT_STREQ(desc.FaceName, "Courier New");
    EXPECT_EQ(desc.Quality, ANTIALIASED_QUALITY);
    wrapper.Release();
}

struct FaultCase {
    HRESULT result;
    bool useDefault;
};

class FontFault : public TextTarget, public testing::WithParamInterface<FaultCase> {};

// S_FALSE is the telling case: it passes SUCCEEDED, since it isn't negative, yet no font comes
// with it, so the wrapper has to compare with S_OK.
TEST_P(FontFault, AnythingButSOkIsFailure) {
    platform::InjectFault("D3DX10CreateFontA", GetParam().result);
    Font wrapper{};
    bool made = GetParam().useDefault ? wrapper.CreateDefault(graphics) : wrapper.Create(graphics, "Arial", 20);
    EXPECT_FALSE(made);
    EXPECT_EQ(wrapper.font, nullptr);
    EXPECT_EQ(platform::LiveObjectCount("ID3DX10Font"), 0);
    wrapper.Draw("nothing to draw with", RECT{0, 0, 100, 100});  // a Font without a font draws nothing
}

INSTANTIATE_TEST_SUITE_P(Results, FontFault,
                         testing::Values(FaultCase{S_FALSE, true}, FaultCase{S_FALSE, false}, FaultCase{E_FAIL, true},
                                         FaultCase{E_OUTOFMEMORY, false}, FaultCase{E_INVALIDARG, true}),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             // S_FALSE appears twice, once for each creation method, so the method
                             // is part of the test name to keep the names unique.
                             return std::string(platform::HresultName(info.param.result)) +
                                    (info.param.useDefault ? "_CreateDefault" : "_Create");
                         });

TEST_F(FontTest, ReleaseTwiceReleasesOnce) {
    Font wrapper{};
    ASSERT_TRUE(wrapper.CreateDefault(graphics));
    EXPECT_EQ(platform::LiveObjectCount("ID3DX10Font"), 1);
    // The live count, not just the null pointer, shows that the object is gone; the second Release
    // then finds null and must do nothing.
    wrapper.Release();
    EXPECT_EQ(wrapper.font, nullptr);
    EXPECT_EQ(platform::LiveObjectCount("ID3DX10Font"), 0);
    wrapper.Release();
    EXPECT_EQ(wrapper.font, nullptr);
    Font never{};
    never.Release();
    EXPECT_EQ(never.font, nullptr);
}

TEST_F(FontTest, FirstAndSecondDrawFormsMatchInWhite) {
    Font wrapper{};
    ASSERT_TRUE(wrapper.CreateDefault(graphics));
    Clear(0, 0, 1);
    wrapper.Draw("Rotate the scene", RECT{10, 10, 250, 100});
    testsupport::Image first = Read();
    Clear(0, 0, 1);
    wrapper.Draw("Rotate the scene", RECT{10, 10, 250, 100}, D3DXCOLOR(1, 1, 1, 1));
    testsupport::Image second = Read();
    EXPECT_EQ(first.rgba, second.rgba);
    const std::uint8_t blue[3] = {0, 0, 255};
    // Two blank images would be equal as well, so this makes sure that text was drawn at all.
    EXPECT_GT(FindInk(first, blue).pixels, 100);
    wrapper.Release();
}

// The colour and format forms pass what they are given: each draws exactly what DrawTextA draws with
// the same colour and flags, and not what the defaults draw.
TEST_F(FontTest, ColourAndFormatFormsDrawWithTheirArguments) {
    Font wrapper{};
    ASSERT_TRUE(wrapper.CreateDefault(graphics));
    const RECT box{10, 10, 240, 100};
    const D3DXCOLOR orange(1.0f, 0.5f, 0.0f, 1.0f);
    // Draws the same text straight through the font as the reference. Each call clears and
    // overwrites the shared target, so the wrapper's images are read back before any call to it.
    // The rectangle is copied because DrawTextA takes a pointer to a writable one.
    auto direct = [&](D3DXCOLOR color, UINT format) {
        Clear(0, 0, 1);
        RECT rect = box;
        wrapper.font->DrawTextA(nullptr, "Rotate", -1, &rect, format, color);
        return Read();
    };
    Clear(0, 0, 1);
    wrapper.Draw("Rotate", box, orange);
    testsupport::Image coloured = Read();
    Clear(0, 0, 1);
    wrapper.Draw("Rotate", box, orange, DT_RIGHT);
    testsupport::Image right = Read();

    EXPECT_EQ(coloured.rgba, direct(orange, 0).rgba) << "the colour form draws in its colour";
    EXPECT_NE(coloured.rgba, direct(D3DXCOLOR(1, 1, 1, 1), 0).rgba) << "not in the default white";
    EXPECT_EQ(right.rgba, direct(orange, DT_RIGHT).rgba) << "the format form passes its flags";
    const std::uint8_t blue[3] = {0, 0, 255};
    Ink left = FindInk(coloured, blue), flushRight = FindInk(right, blue);
    ASSERT_TRUE(left.any && flushRight.any);
    // The box runs from 10 to 240, so left-aligned ink has to start within 2 pixels of the left
    // edge and right-aligned ink to end within 3 of the right; the slack covers the blank margin
    // at the sides of a glyph.
    EXPECT_LE(left.left, 12);
    EXPECT_GE(flushRight.right, 237);
    wrapper.Release();
}

TEST_F(FontTest, EmptyFontDrawsNothing) {
    Font wrapper{};
    Clear(0, 0, 0);
    wrapper.Draw("text", RECT{0, 0, 100, 100}, D3DXCOLOR(1, 1, 1, 1), DT_NOCLIP);
    EXPECT_FALSE(FindInk(Read(), kBlack).any);
}

TEST_F(FontTest, TwentyPixelArialHasItsCapitalHeight) {
    MakeArial();
    Clear(0, 0, 0);
    RECT rect{10, 10, 200, 100};
    EXPECT_EQ(font->DrawTextA(nullptr, "HIE", -1, &rect, 0, D3DXCOLOR(1, 1, 1, 1)), 20);
    Ink ink = FindInk(Read(), kBlack, 100);
    ASSERT_TRUE(ink.any);
    // Capitals stand 0.716 em tall; 20-pixel Arial has an 18-pixel em, so 13 rows, on a baseline 16 below
    // the top of the cell.
    EXPECT_NEAR(ink.bottom - ink.top, 13, 1);
    // bottom is one past the last inked row, so a baseline 16 below the cell top at 10 gives 26.
    EXPECT_EQ(ink.bottom, 10 + 16);
}

TEST_F(FontTest, CalcRectReturnsTheBoxAndDrawsNothing) {
    MakeArial();
    Clear(0, 0, 0);
    RECT rect{10, 10, 200, 100};
    // DT_CALCRECT writes the measured box back: left and top stay, bottom becomes 10 + 20 = 30,
    // and right shrinks from 200 to the end of the text.
    EXPECT_EQ(font->DrawTextA(nullptr, "Hello", -1, &rect, DT_CALCRECT, D3DXCOLOR(1, 1, 1, 1)), 20);
    EXPECT_FALSE(FindInk(Read(), kBlack).any);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.bottom, 30);
    EXPECT_GT(rect.right, 40);
    EXPECT_LT(rect.right, 70);

    // The first rectangle now holds the measured box, so the real draw gets a fresh one of the
    // original size, and its ink is checked against the measurement.
    RECT drawn{10, 10, 200, 100};
    font->DrawTextA(nullptr, "Hello", -1, &drawn, 0, D3DXCOLOR(1, 1, 1, 1));
    Ink ink = FindInk(Read(), kBlack);
    ASSERT_TRUE(ink.any);
    EXPECT_GE(ink.left, rect.left);
    EXPECT_LE(ink.right, rect.right);
    EXPECT_GE(ink.top, rect.top);
    EXPECT_LE(ink.bottom, rect.bottom);
}

// Each case draws into `rect`; the ink must lie inside the box DT_CALCRECT reports, and that box must sit
// where the flags put it.
struct FlagCase {
    const char* name;
    const char* text;
    RECT rect;
    UINT format;
    // Measured from the top of the rectangle to the bottom of the text, so vertical alignment adds
    // its offset: centred in 90 rows, one 20-pixel line starts at (90 - 20) / 2 = 35 and ends at
    // 55, and at the bottom it ends at 90.
    int height;       // what DrawTextA returns
    int lines;        // lines the box holds
    char horizontal;  // 'L', 'C', 'R': which side of the rectangle the box hugs
    char vertical;    // 'T', 'C', 'B'
};

class DrawTextFlags : public FontTest, public testing::WithParamInterface<FlagCase> {};

// Measures first and draws second with the same flags, so that a layout difference between the two
// paths shows up as ink outside the box.
TEST_P(DrawTextFlags, BoxAndInkAgree) {
    const FlagCase& c = GetParam();
    MakeArial();
    RECT box = c.rect;
    EXPECT_EQ(font->DrawTextA(nullptr, c.text, -1, &box, c.format | DT_CALCRECT, D3DXCOLOR(1, 1, 1, 1)), c.height);
    EXPECT_EQ(box.bottom - box.top, 20 * c.lines);
    const int width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
    switch (c.horizontal) {
        case 'L':
            EXPECT_EQ(box.left, c.rect.left);
            break;
        case 'R':
            EXPECT_EQ(box.right, c.rect.right);
            break;
        default:
            // Dividing by 2.0 keeps half pixels, and the tolerance of 1 allows for a box of odd
            // width that can't sit exactly in the middle. For the rectangle from 10 to 200 the
            // centre is 10 + 190 / 2 = 105.
            EXPECT_NEAR((box.left + box.right) / 2.0, c.rect.left + width / 2.0, 1.0);
    }
    switch (c.vertical) {
        case 'T':
            EXPECT_EQ(box.top, c.rect.top);
            break;
        case 'B':
            EXPECT_EQ(box.bottom, c.rect.bottom);
            break;
        default:
            EXPECT_NEAR((box.top + box.bottom) / 2.0, c.rect.top + height / 2.0, 1.0);
    }

    Clear(0, 0, 0);
    RECT rect = c.rect;
    EXPECT_EQ(font->DrawTextA(nullptr, c.text, -1, &rect, c.format, D3DXCOLOR(1, 1, 1, 1)), c.height);
    Ink ink = FindInk(Read(), kBlack);
    ASSERT_TRUE(ink.any);
    EXPECT_GE(ink.left, box.left);
    EXPECT_LE(ink.right, box.right);
    EXPECT_GE(ink.top, box.top);
    EXPECT_LE(ink.bottom, box.bottom);
    // The ink spans the lines: it reaches into the last one.
    EXPECT_GT(ink.bottom, box.bottom - 20);
}

// The vertical flags come with DT_SINGLELINE because DrawText honours them only for a single line.
// In the SingleLine case the flag also stops the line feed from starting a new line, so the height
// stays at 20 where TwoLines gets 40. WordBreak has only 100 pixels of width and needs three
// lines: 3 * 20 = 60.
INSTANTIATE_TEST_SUITE_P(
    Flags, DrawTextFlags,
    testing::Values(
        FlagCase{"LeftTop", "Rotate", {10, 10, 200, 100}, DT_LEFT | DT_TOP, 20, 1, 'L', 'T'},
        FlagCase{"Center", "Rotate", {10, 10, 200, 100}, DT_CENTER, 20, 1, 'C', 'T'},
        FlagCase{"Right", "Rotate", {10, 10, 200, 100}, DT_RIGHT, 20, 1, 'R', 'T'},
        FlagCase{"VCenter", "Rotate", {10, 10, 200, 100}, DT_VCENTER | DT_SINGLELINE, 55, 1, 'L', 'C'},
        FlagCase{"Bottom", "Rotate", {10, 10, 200, 100}, DT_BOTTOM | DT_SINGLELINE, 90, 1, 'L', 'B'},
        FlagCase{"BottomRight", "Rotate", {10, 10, 200, 100}, DT_BOTTOM | DT_RIGHT | DT_SINGLELINE, 90, 1, 'R', 'B'},
        FlagCase{"TwoLines", "Rotate\nthe scene", {10, 10, 200, 100}, 0, 40, 2, 'L', 'T'},
        FlagCase{"SingleLine", "Rotate\nthe scene", {10, 10, 250, 100}, DT_SINGLELINE, 20, 1, 'L', 'T'},
        FlagCase{"WordBreak", "Rotate the scene with keys", {10, 10, 110, 100}, DT_WORDBREAK, 60, 3, 'L', 'T'},
        FlagCase{
            "WordBreakCentered", "Rotate the scene", {10, 10, 100, 100}, DT_WORDBREAK | DT_CENTER, 40, 2, 'C', 'T'}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

TEST_F(FontTest, EmptyStringDrawsNothingAndHasNoHeight) {
    MakeArial();
    Clear(0, 0, 0);
    RECT rect{10, 10, 200, 100};
    EXPECT_EQ(font->DrawTextA(nullptr, "", -1, &rect, 0, D3DXCOLOR(1, 1, 1, 1)), 0);
    // A count of zero means no characters whatever the string holds, so it must behave like an
    // empty string.
    EXPECT_EQ(font->DrawTextA(nullptr, "abc", 0, &rect, 0, D3DXCOLOR(1, 1, 1, 1)), 0);
    EXPECT_FALSE(FindInk(Read(), kBlack).any);
    RECT box{10, 10, 200, 100};
    font->DrawTextA(nullptr, "", -1, &box, DT_CALCRECT, D3DXCOLOR(1, 1, 1, 1));
    EXPECT_EQ(box.right, box.left);
    EXPECT_EQ(box.bottom, box.top);
}

TEST_F(FontTest, LongTextIsClippedToTheRectangleUnlessNoClip) {
    MakeArial();
    const std::string text(300, 'W');
    RECT rect{20, 20, 120, 35};  // narrower and shorter than the line
    Clear(0, 0, 0);
    // Clipping doesn't shorten the result: the line still counts as 20 pixels high although only
    // 15 rows of it fit.
    EXPECT_EQ(font->DrawTextA(nullptr, text.c_str(), -1, &rect, 0, D3DXCOLOR(1, 1, 1, 1)), 20);
    Ink clipped = FindInk(Read(), kBlack, 0);
    ASSERT_TRUE(clipped.any);
    EXPECT_GE(clipped.left, 20);
    EXPECT_EQ(clipped.right, 120);  // 'W's run to the edge and are cut there
    EXPECT_GE(clipped.top, 20);
    EXPECT_LE(clipped.bottom, 35);

    Clear(0, 0, 0);
    font->DrawTextA(nullptr, text.c_str(), -1, &rect, DT_NOCLIP, D3DXCOLOR(1, 1, 1, 1));
    Ink free = FindInk(Read(), kBlack, 0);
    EXPECT_EQ(free.right, int(kWidth));  // runs off the target
    // The baseline is at 20 + 16 = 36, so the letters extend one row past the rectangle's bottom
    // of 35; that single row is what tells unclipped text from clipped.
    EXPECT_GT(free.bottom, 35);
}

TEST_F(FontTest, CountLimitsTheBytesDrawn) {
    MakeArial();
    RECT rect{10, 10, 250, 100};
    Clear(0, 0, 0);
    font->DrawTextA(nullptr, "abc", -1, &rect, 0, D3DXCOLOR(1, 1, 1, 1));
    auto whole = Read();
    Clear(0, 0, 0);
    font->DrawTextA(nullptr, "abcdef", 3, &rect, 0, D3DXCOLOR(1, 1, 1, 1));
    EXPECT_EQ(Read().rgba, whole.rgba);
}

TEST_F(FontTest, BytesAboveAsciiAreWindows1252) {
    MakeArial();
    RECT rect{10, 10, 250, 100};
    // 0x80 is the euro sign in the code page, a C1 control (nothing) if it were read as Latin-1.
    RECT euroBox = rect;
    font->DrawTextA(nullptr, "\x80", -1, &euroBox, DT_CALCRECT, D3DXCOLOR(1, 1, 1, 1));
    EXPECT_GT(euroBox.right - euroBox.left, 5);
    Clear(0, 0, 0);
    font->DrawTextA(nullptr, "\x80\xE9", -1, &rect, 0, D3DXCOLOR(1, 1, 1, 1));
    auto accented = Read();
    EXPECT_GT(FindInk(accented, kBlack).pixels, 20);
    Clear(0, 0, 0);
    font->DrawTextA(nullptr, "Ce", -1, &rect, 0, D3DXCOLOR(1, 1, 1, 1));
    // Ce is what the two bytes would look like if the euro sign and the accented e were reduced to
    // similar plain letters; the images have to differ.
    EXPECT_NE(Read().rgba, accented.rgba);
}

TEST_F(FontTest, ColourModulatesTheGlyphs) {
    MakeArial(40);
    Clear(0, 0, 0);
    RECT rect{10, 10, 250, 100};
    font->DrawTextA(nullptr, "H", -1, &rect, 0, D3DXCOLOR(1, 0.5f, 0, 1));
    auto image = Read();
    Ink ink = FindInk(image, kBlack);
    ASSERT_TRUE(ink.any);
    // The middle of the left stem is fully covered.
    const auto* stem = image.At(unsigned(ink.left + 1), unsigned((ink.top + ink.bottom) / 2));
    EXPECT_NEAR(stem[0], 255, 2);
    // Full coverage leaves the colour itself: 0.5 * 255 = 127.5, about 128; the black behind it
    // adds nothing.
    EXPECT_NEAR(stem[1], 128, 2);
    EXPECT_NEAR(stem[2], 0, 2);
}

// Gives the device bindings that differ from the defaults in several places, draws text, and then
// reads the bindings back. With default values, a draw that reset the state rather than restoring
// it would pass unnoticed.
TEST_F(FontTest, DrawingLeavesTheDeviceBindingsAlone) {
    MakeArial();
    D3D10_BLEND_DESC bd = {};
    for (auto& mask : bd.RenderTargetWriteMask) mask = D3D10_COLOR_WRITE_ENABLE_ALL;
    bd.BlendEnable[0] = TRUE;
    bd.SrcBlend = bd.SrcBlendAlpha = D3D10_BLEND_ONE;
    bd.DestBlend = bd.DestBlendAlpha = D3D10_BLEND_ONE;
    bd.BlendOp = bd.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    ID3D10BlendState* blend = nullptr;
    ASSERT_EQ(device->CreateBlendState(&bd, &blend), S_OK);
    const FLOAT factor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device->OMSetBlendState(blend, factor, 0x0F);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_LINELIST);
    // A program the caller has set but not drawn with yet: the next draw must still use it.
    const unsigned program =
        testsupport::CompileProgram("#version 450\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n",
                                    "#version 450\nout vec4 colour; void main() { colour = vec4(1.0); }\n");
    ASSERT_NE(program, 0u);
    // With the vertex inputs it reads and what it streams out: they must come back too.
    const auto blob = platform::d3d10::EncodeInputSignature({{"POSITION", 0, 0, 4}});
    const unsigned inputs = platform::d3d10::InternInputSignature(device, blob.data(), blob.size());
    ASSERT_NE(inputs, 0u);
    platform::d3d10::StreamOutputProgram streamed;
    streamed.strides[0] = 16;
    const unsigned streamOutput = platform::d3d10::InternStreamOutput(device, streamed);
    ASSERT_NE(streamOutput, 0u);
    // Program, vertex inputs and stream output travel as one binding, so all three are set
    // together and compared after the draw.
    platform::d3d10::SetProgram(device, {program, inputs, streamOutput});

    RECT rect{10, 10, 250, 100};
    EXPECT_EQ(font->DrawTextA(nullptr, "state", -1, &rect, 0, D3DXCOLOR(1, 1, 1, 1)), 20);
    const platform::d3d10::ProgramBinding restored = platform::d3d10::CurrentProgramBinding(device);
    EXPECT_EQ(restored.program, program);
    EXPECT_EQ(restored.inputs, inputs);
    EXPECT_EQ(restored.streamOutput, streamOutput);
    // Unbinds the program before deleting it, so the device isn't left holding a deleted name.
    platform::d3d10::SetProgram(device, 0);
    testsupport::DeleteProgram(program);

    ID3D10BlendState* bound = nullptr;
    FLOAT boundFactor[4] = {};
    UINT mask = 0;
    device->OMGetBlendState(&bound, boundFactor, &mask);
    EXPECT_EQ(bound, blend);
    EXPECT_EQ(boundFactor[1], 0.5f);
    EXPECT_EQ(mask, 0x0Fu);
    D3D10_PRIMITIVE_TOPOLOGY topology = D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
    device->IAGetPrimitiveTopology(&topology);
    EXPECT_EQ(topology, D3D10_PRIMITIVE_TOPOLOGY_LINELIST);
    // Starts from a non-null dummy so that the null check proves RSGetState wrote the pointer; the
    // test sets no rasterizer state, so null is what must come back.
    ID3D10RasterizerState* rasterizer = reinterpret_cast<ID3D10RasterizerState*>(1);
    device->RSGetState(&rasterizer);
    EXPECT_EQ(rasterizer, nullptr);
    // OMGetBlendState returned a counted reference. It is released, and the state unbound, before
    // the test gives up its own reference.
    if (bound) bound->Release();
    device->OMSetBlendState(nullptr, nullptr, D3D10_DEFAULT_SAMPLE_MASK);
    blend->Release();
}

TEST_F(FontTest, CreationValidatesTheRequest) {
    struct Bad {
        INT height;
        UINT weight;
        const char* face;
        UINT quality;
        const char* reason;
    };
    // LF_FACESIZE is 32 and includes the terminating null, so 32 characters are one too many.
    const std::string longName(LF_FACESIZE, 'x');
    for (const Bad& bad :
         {Bad{100000, FW_NORMAL, "Arial", ANTIALIASED_QUALITY,
              "D3DX10CreateFontA: Height 100000 is outside -1024 to 1024"},
          Bad{20, 5000, "Arial", ANTIALIASED_QUALITY, "D3DX10CreateFontA: Weight 5000 exceeds 1000"},
          Bad{20, FW_NORMAL, longName.c_str(), ANTIALIASED_QUALITY,
              "D3DX10CreateFontA: pFaceName is 32 characters, more than the 31 a face name holds"},
          Bad{20, FW_NORMAL, "Arial", 0x100, "D3DX10CreateFontA: Quality 256 does not fit in a byte"}}) {
        // A non-null dummy makes it visible that a refused call sets the output pointer to null;
        // clearing the earlier reasons keeps one case from passing on another's message.
        ID3DX10Font* made = reinterpret_cast<ID3DX10Font*>(1);
        testsupport::ForgetReasons();
        EXPECT_TRUE(testsupport::Refused(D3DX10CreateFontA(device, bad.height, 0, bad.weight, 1, FALSE, DEFAULT_CHARSET,
                                                           OUT_DEFAULT_PRECIS, bad.quality, 0, bad.face, &made),
                                         E_INVALIDARG, bad.reason));
        EXPECT_EQ(made, nullptr);
    }
    EXPECT_TRUE(testsupport::Refused(D3DX10CreateFontA(nullptr, 20, 0, FW_NORMAL, 1, FALSE, 0, 0, 0, 0, "Arial", &font),
                                     E_INVALIDARG, "D3DX10CreateFontA: pDevice is null"));
    // A null output pointer with otherwise valid arguments isn't an error: the call returns
    // S_FALSE and creates no font, as the count below confirms.
    EXPECT_EQ(D3DX10CreateFontA(device, 20, 0, FW_NORMAL, 1, FALSE, 0, 0, 0, 0, "Arial", nullptr), S_FALSE);
    EXPECT_EQ(platform::LiveObjectCount("ID3DX10Font"), 0);
}

TEST_F(FontTest, CallsItCannotTakeSayWhy) {
    MakeArial(20);
    using testsupport::Refused;
    testsupport::ForgetReasons();
    EXPECT_TRUE(Refused(font->PreloadCharacters(5, 1), E_INVALIDARG,
                        "ID3DX10Font::PreloadCharacters: First 5 is after Last 1"));
    EXPECT_TRUE(Refused(font->PreloadTextA(nullptr, 3), E_INVALIDARG, "ID3DX10Font::PreloadTextA: pString is null"));
    EXPECT_TRUE(Refused(font->PreloadTextA("abc", -2), E_INVALIDARG,
                        "ID3DX10Font::PreloadTextA: Count -2 is neither -1 nor a length"));
    EXPECT_TRUE(Refused(font->GetDescA(nullptr), E_INVALIDARG, "ID3DX10Font::GetDescA: pDesc is null"));
    // DrawTextA returns a height, not an HRESULT, so the refusal shows as 0 and the reason is only
    // noted.
    EXPECT_EQ(font->DrawTextA(nullptr, "abc", -1, nullptr, 0, D3DXCOLOR(1, 1, 1, 1)), 0);
    EXPECT_TRUE(testsupport::Noted("ID3DX10Font::DrawTextA: pRect is null; nothing is drawn"));
}

TEST_F(FontTest, AtlasGrowsForManyGlyphs) {
    MakeArial(60);
    // 0x20 to 0x17F is 352 code points, enough at this size to outgrow an atlas 256 pixels wide.
    ASSERT_EQ(font->PreloadCharacters(0x20, 0x17F), S_OK);  // Latin-1 and Latin Extended-A at 60 pixels
    ID3D10ShaderResourceView* atlas = nullptr;
    RECT box;
    POINT advance;
    // The argument is a glyph index, not a character code. The atlas view comes with a reference,
    // which the test releases below.
    ASSERT_EQ(font->GetGlyphData(36, &atlas, &box, &advance), S_OK);
    ASSERT_NE(atlas, nullptr);
    ID3D10Resource* resource = nullptr;
    atlas->GetResource(&resource);
    D3D10_TEXTURE2D_DESC desc;
    static_cast<ID3D10Texture2D*>(resource)->GetDesc(&desc);
    EXPECT_GT(desc.Width, 256u);
    resource->Release();
    atlas->Release();
    // Drawing after the growth still shows the glyphs cached before it.
    Clear(0, 0, 0);
    RECT rect{0, 0, 256, 128};
    font->DrawTextA(nullptr, "Ag", -1, &rect, 0, D3DXCOLOR(1, 1, 1, 1));
    EXPECT_GT(FindInk(Read(), kBlack).pixels, 200);
}

}  // namespace
