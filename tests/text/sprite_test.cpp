// Sprite placement with the default transforms: the unit quad (0,0)-(1,1) in clip space, y up, the
// texture upright on it. A 2 x 2 texture with a distinct colour per texel shows where each corner went.
#include <cmath>
#include <string>
#include <vector>

#include "geometry/texture.h"
#include "platform/d3dx10core.h"
#include "sprites/sprite.h"
#include "tests/support/reasons.h"
#include "tests/text/text_target.h"

namespace {

// Draws textured quads through Sprite and directly through ID3DX10Sprite, then reads the target
// back and checks where each colour landed. SpriteTest builds the 2 x 2 texture and owns the
// sprite; SpritePlacement adds a table of transforms with pixels to probe. Drawing happens between
// Begin and End, and the pixels are judged after End. The remaining tests cover default
// transforms, colour modulation, creation failures, repeated release and calls made in the wrong
// order. FindInk reads three bytes starting at r, so the fields of Rgb must stay in the order r,
// g, b.
struct Rgb {
    std::uint8_t r, g, b;
};
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

class SpriteTest : public TextTarget {
protected:
    // The target is square, so clip x maps to pixel (x + 1) * 32 and clip y to (1 - y) * 32.
    static constexpr UINT kSize = 64;

    void SetUp() override {
        TextTarget::SetUp();
        // Replaces the 256 x 128 target that TextTarget::SetUp has just made; MakeTarget releases
        // that one first.
        MakeTarget(kSize, kSize);
        // Texel rows top first: red, green / blue, white.
        const std::uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        D3D10_TEXTURE2D_DESC td = {
            2, 2, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
        // One row is 2 texels of 4 bytes, hence a pitch of 8; the two rows make 16 bytes.
        D3D10_SUBRESOURCE_DATA initial = {texels, 8, 16};
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs.
        // That is why TearDown tests the view and the texture for null.
        ASSERT_EQ(device->CreateTexture2D(&td, &initial, &quadTexture), S_OK);
        ASSERT_EQ(device->CreateShaderResourceView(quadTexture, nullptr, &texture.shaderResourceView), S_OK);
    }
    void TearDown() override {
        // The sprite, the view and the texture go before the base TearDown, because a test must
        // leave no platform object alive. Tests that create sprite.sprite directly rely on this
        // call to free it.
        sprite.Release();
        if (texture.shaderResourceView) texture.shaderResourceView->Release();
        if (quadTexture) quadTexture->Release();
        TextTarget::TearDown();
    }

    ID3D10Texture2D* quadTexture = nullptr;
    Texture texture{};
    Sprite sprite{};
};

// A pixel, counted from the top left, and the colour expected there. The probes sit near the
// quad's corners, because the filter blends neighbouring texels in the middle.
struct Probe {
    unsigned x, y;
    Rgb color;
};

// One call of Sprite::Draw and its expected picture. The numbers are given by position in the
// table, so the field order here must match the rows: scale, position, angle in radians, then the
// texture origin and extent.
struct PlacementCase {
    const char* name;
    float scaleX, scaleY, positionX, positionY, angle, u, v, extentU, extentV;
    std::vector<Probe> probes;
};

class SpritePlacement : public SpriteTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(SpritePlacement, CornersLandWhereTheWorldMatrixPutsThem) {
    const PlacementCase& c = GetParam();
    ASSERT_TRUE(sprite.Create(graphics));
    Clear(0, 0, 0);
    sprite.Begin();
    // The quad is scaled and turned about its (0,0) corner before it is moved. In RotateThenMove
    // the red corner (0, 1) turns to (-1, 0), and the move by (0.5, -0.5) takes it to (-0.5,
    // -0.5), which is pixel (16, 48); the probe at (18, 45) lies just inside.
    sprite.Draw(texture, c.scaleX, c.scaleY, c.positionX, c.positionY, c.angle, c.u, c.v, c.extentU, c.extentV);
    sprite.End();
    auto image = Read();
    for (const Probe& probe : c.probes) {
        // The tolerance of 3 steps out of 255 leaves room for rounding in filtering and
        // conversion, while the five probe colours differ by 255 in at least one channel.
        const auto* p = image.At(probe.x, probe.y);
        EXPECT_NEAR(p[0], probe.color.r, 3) << "at " << probe.x << "," << probe.y;
        EXPECT_NEAR(p[1], probe.color.g, 3) << "at " << probe.x << "," << probe.y;
        EXPECT_NEAR(p[2], probe.color.b, 3) << "at " << probe.x << "," << probe.y;
    }
}

// 64 x 64 pixels: clip (-1, 1) is pixel (0, 0), clip (0, 0) pixel (32, 32).
INSTANTIATE_TEST_SUITE_P(
    Placement, SpritePlacement,
    testing::Values(
        // The identity fills the upper-right quadrant, texture upright.
        PlacementCase{"Identity",
                      1,
                      1,
                      0,
                      0,
                      0,
                      0,
                      0,
                      1,
                      1,
                      {{34, 2, kRed},
                       {61, 2, kGreen},
                       {34, 29, kBlue},
                       {61, 29, kWhite},
                       {10, 10, kBlack},
                       {10, 50, kBlack},
                       {50, 50, kBlack}}},
        // A quarter turn about the quad's own corner, then the move: the centre square, turned left.
        PlacementCase{
            "RotateThenMove",
            1,
            1,
            0.5f,
            -0.5f,
            3.14159265f / 2,
            0,
            0,
            1,
            1,
            {{18, 45, kRed}, {18, 18, kGreen}, {45, 45, kBlue}, {45, 18, kWhite}, {5, 5, kBlack}, {58, 58, kBlack}}},
        // Negative x scale mirrors into the upper-left quadrant.
        PlacementCase{"MirrorX",
                      -1,
                      1,
                      0,
                      0,
                      0,
                      0,
                      0,
                      1,
                      1,
                      {{29, 2, kRed}, {2, 2, kGreen}, {29, 29, kBlue}, {2, 29, kWhite}, {50, 10, kBlack}}},
        // Negative y scale mirrors into the lower-right quadrant, upside down.
        PlacementCase{"MirrorY",
                      1,
                      -1,
                      0,
                      0,
                      0,
                      0,
                      0,
                      1,
                      1,
                      {{34, 61, kRed}, {61, 61, kGreen}, {34, 34, kBlue}, {61, 34, kWhite}, {50, 10, kBlack}}},
        // Scale 2 at (-1, -1) covers the whole target.
        PlacementCase{"WholeTarget",
                      2,
                      2,
                      -1,
                      -1,
                      0,
                      0,
                      0,
                      1,
                      1,
                      {{3, 3, kRed}, {60, 3, kGreen}, {3, 60, kBlue}, {60, 60, kWhite}}},
        // Origin (0.5, 0) and extent (0.5, 0.5) show the upper-right texel alone (its far half, where
        // filtering does not reach the neighbours).
        PlacementCase{"SubRectangle",
                      2,
                      2,
                      -1,
                      -1,
                      0,
                      0.5f,
                      0,
                      0.5f,
                      0.5f,
                      {{32, 32, kGreen}, {60, 3, kGreen}, {45, 16, kGreen}, {60, 30, kGreen}}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_F(SpriteTest, DefaultTransformsAreIdentity) {
    ASSERT_TRUE(sprite.Create(graphics));
    D3DXMATRIX view, projection, identity;
    D3DXMatrixIdentity(&identity);
    // Read straight after Create, with no batch opened and no transform set by the test. The
    // expected pixels of the placement table rest on both matrices being the identity.
    ASSERT_EQ(sprite.sprite->GetViewTransform(&view), S_OK);
    ASSERT_EQ(sprite.sprite->GetProjectionTransform(&projection), S_OK);
    EXPECT_TRUE(view == identity);
    EXPECT_TRUE(projection == identity);
}

TEST_F(SpriteTest, ProjectionAppliesAfterTheWorldMatrix) {
    // Bypasses Sprite::Create but stores the result in the fixture's sprite, so TearDown releases
    // it.
    ASSERT_EQ(D3DX10CreateSprite(device, 0, &sprite.sprite), S_OK);
    // Maps pixels to clip space for row vectors, with the translation in the last row: x becomes x
    // / 32 - 1 and y becomes 1 - y / 32. Pixel (8, 8) gives (-0.75, 0.75) and pixel (64, 64) gives
    // (1, -1).
    D3DXMATRIX pixels(2.0f / kSize, 0, 0, 0, 0, -2.0f / kSize, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1);
    sprite.sprite->SetProjectionTransform(&pixels);
    D3DX10_SPRITE quad;
    // D3DXMatrixScaling writes the whole matrix, so the translation must be set after it or it
    // would be lost.
    D3DXMatrixScaling(&quad.matWorld, 16, 16, 1);
    quad.matWorld._41 = 8;
    quad.matWorld._42 = 8;  // y down in pixels: the quad covers rows 8..24, texture upside down
    quad.TexCoord = D3DXVECTOR2(0, 0);
    quad.TexSize = D3DXVECTOR2(1, 1);
    quad.ColorModulate = D3DXCOLOR(1, 1, 1, 1);
    quad.pTexture = texture.shaderResourceView;
    quad.TextureIndex = 0;
    Clear(0, 0, 0);
    sprite.sprite->Begin(0);
    sprite.sprite->DrawSpritesBuffered(&quad, 1);
    EXPECT_FALSE(FindInk(Read(), &kBlack.r).any);  // buffered: nothing until the batch ends
    sprite.sprite->End();
    auto image = Read();
    Ink ink = FindInk(image, &kBlack.r);
    // The box runs from 8 to 8 + 16 = 24 on both axes, and right and bottom are exclusive. If the
    // projection were applied before the world matrix, the quad would not land on these pixels.
    EXPECT_EQ(ink.left, 8);
    EXPECT_EQ(ink.top, 8);
    EXPECT_EQ(ink.right, 24);
    EXPECT_EQ(ink.bottom, 24);
    EXPECT_NEAR(image.At(9, 22)[0], 255, 3);  // red texel at the quad's (0, 1) corner
}

TEST_F(SpriteTest, ColourModulatesAndNullTextureIsWhite) {
    // Room for 4 sprites against 9 quads, so the draw needs two full loads and a remainder of one.
    ASSERT_EQ(D3DX10CreateSprite(device, 4, &sprite.sprite), S_OK);
    std::vector<D3DX10_SPRITE> quads(9);  // more than one device buffer
    for (std::size_t i = 0; i < quads.size(); ++i) {
        D3DXMatrixScaling(&quads[i].matWorld, 0.2f, 0.2f, 1);
        // A step of 0.22 against a width of 0.2 keeps the quads apart. The last one spans -1 +
        // 0.22 * 8 = 0.76 to 0.96 and still fits the target.
        quads[i].matWorld._41 = -1.0f + 0.22f * float(i);
        quads[i].matWorld._42 = 0;
        quads[i].TexCoord = D3DXVECTOR2(0, 0);
        quads[i].TexSize = D3DXVECTOR2(1, 1);
        quads[i].ColorModulate = D3DXCOLOR(0, 1, 0, 1);
        // Without a texture the sampled colour must count as white, so that modulating it by (0,
        // 1, 0) gives pure green.
        quads[i].pTexture = nullptr;
        quads[i].TextureIndex = 0;
    }
    Clear(0, 0, 0);
    sprite.sprite->Begin(D3DX10_SPRITE_SORT_TEXTURE);
    // A cbSprite of 0 is accepted here, whereas CallsOutsideABatchFail expects 8 to be refused as
    // too small.
    EXPECT_EQ(sprite.sprite->DrawSpritesImmediate(quads.data(), UINT(quads.size()), 0, 0), S_OK);
    sprite.sprite->End();
    auto image = Read();
    for (std::size_t i = 0; i < quads.size(); ++i) {
        // Adding 0.1, half the width, aims at the quad's centre: quad 0 gives 3.2, so column 3,
        // and quad 8 gives 59.5, so column 59. The quads cover clip y 0 to 0.2, about rows 26 to
        // 31, which row 28 crosses.
        unsigned x = unsigned((quads[i].matWorld._41 + 0.1f + 1) * kSize / 2);
        const auto* p = image.At(x, 28);
        EXPECT_NEAR(p[0], 0, 2) << i;
        EXPECT_NEAR(p[1], 255, 2) << i;
    }
}

TEST_F(SpriteTest, CreateFailsOnAnythingButSOk) {
    // S_FALSE is a success code to the SUCCEEDED macro, so this row fails if Create tests with
    // that instead of comparing with S_OK.
    for (HRESULT result : {S_FALSE, E_FAIL, E_OUTOFMEMORY}) {
        platform::InjectFault("D3DX10CreateSprite", result);
        EXPECT_FALSE(sprite.Create(graphics));
        EXPECT_EQ(sprite.sprite, nullptr);
    }
    EXPECT_EQ(platform::LiveObjectCount("ID3DX10Sprite"), 0);
}

TEST_F(SpriteTest, ReleaseTwiceOrWithoutCreateDoesNothing) {
    // Value initialisation makes the pointer null, the state in which Release must do nothing.
    Sprite never{};
    never.Release();
    EXPECT_EQ(never.sprite, nullptr);
    ASSERT_TRUE(sprite.Create(graphics));
    EXPECT_EQ(platform::LiveObjectCount("ID3DX10Sprite"), 1);
    sprite.Release();
    // The second call must find the pointer already cleared; otherwise it would release an object
    // that is gone.
    sprite.Release();
    EXPECT_EQ(sprite.sprite, nullptr);
    EXPECT_EQ(platform::LiveObjectCount("ID3DX10Sprite"), 0);
}

TEST_F(SpriteTest, CallsOutsideABatchFail) {
    ASSERT_EQ(D3DX10CreateSprite(device, 0, &sprite.sprite), S_OK);
    D3DX10_SPRITE quad{};
    using testsupport::Refused;
    ID3DX10Sprite* s = sprite.sprite;
    testsupport::ForgetReasons();
    EXPECT_TRUE(Refused(s->DrawSpritesImmediate(&quad, 1, 0, 0), E_FAIL,
                        "ID3DX10Sprite::DrawSpritesImmediate: no batch is open (Begin was not called)"));
    EXPECT_TRUE(Refused(s->DrawSpritesBuffered(&quad, 1), E_FAIL,
                        "ID3DX10Sprite::DrawSpritesBuffered: no batch is open (Begin was not called)"));
    EXPECT_TRUE(Refused(s->End(), E_FAIL, "ID3DX10Sprite::End: no batch is open (Begin was not called)"));
    EXPECT_TRUE(Refused(s->Begin(0), S_OK, ""));
    // The refused second Begin must leave the first batch open. The next two calls show it: they
    // fail with E_INVALIDARG for their arguments, not with E_FAIL for a missing batch, and End
    // then succeeds.
    EXPECT_TRUE(Refused(s->Begin(0), E_FAIL, "ID3DX10Sprite::Begin: a batch is open already (End was not called)"));
    EXPECT_TRUE(Refused(s->DrawSpritesImmediate(&quad, 1, 8, 0), E_INVALIDARG,
                        "ID3DX10Sprite::DrawSpritesImmediate: cbSprite 8 is less than the"));
    EXPECT_TRUE(Refused(s->DrawSpritesBuffered(nullptr, 2), E_INVALIDARG,
                        "ID3DX10Sprite::DrawSpritesBuffered: pSprites is null for 2 sprites"));
    EXPECT_TRUE(Refused(s->End(), S_OK, ""));
    // A non-null start value, never dereferenced, proves that the failing call itself writes null
    // to the output pointer.
    ID3DX10Sprite* tooLarge = reinterpret_cast<ID3DX10Sprite*>(1);
    EXPECT_TRUE(Refused(D3DX10CreateSprite(device, 100000, &tooLarge), E_INVALIDARG,
                        "D3DX10CreateSprite: cDeviceBufferSize 100000 exceeds"));
    EXPECT_EQ(tooLarge, nullptr);
}

}  // namespace
