// Drawing through effect passes proves the numbers: matrices in both packings, matrix arrays through
// a geometry shader into six slices, initial values, pass states and cube textures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/d3dx10/effect/runtime/statistics.h"
#include "tests/effects/effect_fixture.h"

namespace {

using namespace effecttest;

// The unit triangle (0,0), (1,0), (0,1).
const std::vector<float> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// Row-vector convention: scale by `s`, then move by (tx, ty). The translation sits in the bottom row.
D3DXMATRIX Place(float s, float tx, float ty) { return D3DXMATRIX(s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1); }

// Judges by alpha alone, so the target must have been cleared to zero alpha and the shader must
// write a nonzero one.
bool Covered(const testsupport::Image& image, Pixel p) { return image.At(p.x, p.y)[3] != 0; }

class EffectDraw : public EffectTest {};

TEST_F(EffectDraw, SetMatrixPlacesTheTriangleThroughEitherPacking) {
    auto effect = Load("draw/transform.fx");
    ASSERT_TRUE(effect);
    auto target = MakeTarget(64, 64);
    for (const char* name : {"columnMatrix", "rowMatrix"}) {
        SCOPED_TRACE(name);
        Bind(target);
        Clear(target);
        // The corners land at (-0.9, -0.9), (-0.4, -0.9) and (-0.9, -0.4). The point (-0.8, -0.8)
        // is inside, being 0.1 + 0.1 = 0.2 from the corner along both axes, less than the side of
        // 0.5. If the translation were lost, the triangle would start at the centre and leave that
        // point empty.
        D3DXMATRIX m = Place(0.5f, -0.9f, -0.9f);
        ASSERT_EQ(effect->GetVariableByName(name)->AsMatrix()->SetMatrix(m), S_OK);
        effect->GetVariableByName("useRowMatrix")->AsScalar()->SetInt(std::string(name) == "rowMatrix");
        Draw(effect->GetTechniqueByIndex(0)->GetPassByIndex(0), kTriangle);
        auto image = testsupport::Read(target.texture.get());
        auto inside = PixelOf(-0.8f, -0.8f);
        // The colour is the file's initial value: nothing set it.
        EXPECT_EQ(image.At(inside.x, inside.y)[0], 0);
        EXPECT_EQ(image.At(inside.x, inside.y)[1], 255);
        EXPECT_TRUE(Covered(image, inside));
        EXPECT_FALSE(Covered(image, PixelOf(-0.3f, -0.3f)));  // beyond the scaled triangle
        EXPECT_FALSE(Covered(image, PixelOf(0.3f, 0.3f)));    // where the untransformed triangle would be
    }
}

// Gives each slice its own place on the diagonal, then looks in every slice for all six triangles.
// A matrix that reaches the wrong slice shows up twice: as a missing triangle and as an extra one.
TEST_F(EffectDraw, MatrixArrayFillsSixSlicesEachWithItsOwnPicture) {
    auto effect = Load("draw/slices.fx");
    ASSERT_TRUE(effect);
    auto target = MakeTarget(64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, 6);
    Bind(target);
    Clear(target);
    std::array<D3DXMATRIX, 6> matrices;
    // The step of 0.3 is larger than the side of 0.25, so the triangles never overlap. The last
    // starts at -0.95 + 1.5 = 0.55 and ends at 0.8, still on the target.
    for (int i = 0; i < 6; ++i)
        matrices[static_cast<std::size_t>(i)] = Place(0.25f, -0.95f + 0.3f * i, -0.95f + 0.3f * i);
    // The six matrices lie one after another in the array, so a pointer to the first element
    // reaches all 96 floats. The arguments 0 and 6 are the first element and the count.
    ASSERT_EQ(effect->GetVariableByName("sliceMatrices")->AsMatrix()->SetMatrixArray(&matrices[0]._11, 0, 6), S_OK);
    Draw(effect->GetTechniqueByIndex(0)->GetPassByIndex(0), kTriangle);
    for (unsigned slice = 0; slice < 6; ++slice) {
        SCOPED_TRACE(slice);
        auto image = testsupport::Read(target.texture.get(), slice);
        for (unsigned other = 0; other < 6; ++other) {
            // The 0.03 moves the sample about one pixel in from the corner, since a pixel is 2 /
            // 64 = 0.03125 wide.
            float corner = -0.95f + 0.3f * static_cast<float>(other) + 0.03f;
            EXPECT_EQ(Covered(image, PixelOf(corner, corner)), other == slice) << "triangle " << other;
        }
        float corner = -0.95f + 0.3f * static_cast<float>(slice) + 0.03f;
        auto p = PixelOf(corner, corner);
        // Red rises by a fifth for each slice: slice 0 gives 0, slice 3 gives 153 and slice 5
        // gives 255. The tolerance allows for rounding.
        EXPECT_NEAR(image.At(p.x, p.y)[0], slice * 51, 2);
    }
}

TEST_F(EffectDraw, PassStatesTakeEffectAndAPassWithoutThemLeavesTheDevicesStates) {
    auto effect = Load("draw/states.fx");
    ASSERT_TRUE(effect);
    auto target = MakeTarget(64, 64);
    auto depth = MakeDepth(64, 64);
    // Clockwise on screen: a front face with the default winding.
    const std::vector<float> clockwise = {-1, -1, 0, -1, 1, 0, 1, -1, 0};
    auto technique = effect->GetTechniqueByIndex(0);
    struct Case {
        const char* pass;
        bool drawn;
    };
    // The pass that must draw comes first. It shows that the triangle does reach the sampled
    // pixel, so the two empty results after it come from the states and not from lost geometry.
    for (Case c : {Case{"CullBack", true}, Case{"CullFront", false}, Case{"DepthTested", false}}) {
        SCOPED_TRACE(c.pass);
        Bind(target, depth.get());
        Clear(target);
        device->ClearDepthStencilView(depth.get(), D3D10_CLEAR_DEPTH, 0.5f, 0);  // nearer than the triangle
        Draw(technique->GetPassByName(c.pass), clockwise);
        auto image = testsupport::Read(target.texture.get());
        EXPECT_EQ(Covered(image, PixelOf(-0.5f, -0.5f)), c.drawn);
    }
    // The last pass names no state: the front-face culling bound by the pass before stays.
    Bind(target, depth.get());
    // Cleared again so that nothing from the loop is left in the pixel. CullFront must run
    // directly before the pass under test, because its culling is the state that has to survive.
    Clear(target);
    Draw(technique->GetPassByName("CullFront"), clockwise);
    Draw(technique->GetPassByName("NamesNoState"), clockwise);
    // Had the second pass gone back to culling back faces, this front face would no longer be
    // culled.
    EXPECT_FALSE(Covered(testsupport::Read(target.texture.get()), PixelOf(-0.5f, -0.5f)));
}

// Compares the upload counter around calls of Apply. No draw is needed, since Apply itself does
// the upload.
TEST_F(EffectDraw, ApplyUploadsOnlyWhatChanged) {
    auto effect = Load("draw/transform.fx");
    ASSERT_TRUE(effect);
    auto target = MakeTarget(64, 64);
    Bind(target);
    auto pass = effect->GetTechniqueByIndex(0)->GetPassByIndex(0);
    auto matrix = effect->GetVariableByName("columnMatrix")->AsMatrix();
    D3DXMATRIX m = Place(1, 0, 0);
    matrix->SetMatrix(m);
    // The first Apply uploads the initial contents, so the counter is read only after it.
    pass->Apply(0);
    auto before = platform::effect::ConstantBufferUploads();
    pass->Apply(0);
    matrix->SetMatrix(m);  // the same value again changes nothing
    pass->Apply(0);
    EXPECT_EQ(platform::effect::ConstantBufferUploads(), before);
    // Element _41 is the x translation in the bottom row, so the buffer's contents now differ.
    m._41 = 0.25f;
    matrix->SetMatrix(m);
    pass->Apply(0);
    pass->Apply(0);
    // Two calls of Apply but a single upload: the first one brings the buffer up to date and the
    // second finds nothing to do.
    EXPECT_EQ(platform::effect::ConstantBufferUploads(), before + 1);
}

// Every draw reads the constants it was given, even when far more draws are in flight than the constant
// buffer's ring has regions: a region written again too soon would show another cell's colour.
TEST_F(EffectDraw, EachOfAThousandDrawsSeesItsOwnConstants) {
    auto effect = Load("draw/transform.fx");
    ASSERT_TRUE(effect);
    auto target = MakeTarget(64, 64);
    Bind(target);
    Clear(target);
    auto pass = effect->GetTechniqueByIndex(0)->GetPassByIndex(0);
    auto matrix = effect->GetVariableByName("columnMatrix")->AsMatrix();
    auto colour = effect->GetVariableByName("colour")->AsVector();
    // Two triangles that share the diagonal from (1, 0) to (0, 1), wound the same way so that
    // culling treats them alike.
    const std::vector<float> square = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    constexpr int kCells = 32;  // a side of two pixels each
    constexpr float kCell = 2.0f / kCells;
    // 32 * 32 = 1024 draws, one per cell, filled row by row. For i = 33 the column and row are
    // both 1, and the cell's corner is at -1 + 0.0625 = -0.9375 on both axes.
    for (int i = 0; i < kCells * kCells; ++i) {
        const int column = i % kCells, row = i / kCells;
        ASSERT_EQ(matrix->SetMatrix(Place(kCell, -1 + column * kCell, -1 + row * kCell)), S_OK);
        // The colour encodes the cell. Neighbours differ by 255 / 31, about 8 steps, so the
        // tolerance of 1 used below cannot confuse two cells.
        const float rgba[4] = {column / float(kCells - 1), row / float(kCells - 1), 0.5f, 1};
        ASSERT_EQ(colour->SetFloatVector(rgba), S_OK);
        Draw(pass, square);
    }
    // Read once, after the last draw. Reading between draws would make the device finish its
    // earlier work and so hide a region that was reused too soon.
    auto image = testsupport::Read(target.texture.get());
    int wrong = 0;
    for (int i = 0; i < kCells * kCells; ++i) {
        const int column = i % kCells, row = i / kCells;
        // The half steps aim at the cell's centre, which lies between its two pixels; either one
        // belongs to the cell.
        const Pixel p = PixelOf(-1 + (column + 0.5f) * kCell, -1 + (row + 0.5f) * kCell);
        // Column 10 expects 255 * 10 / 31 = 82.26, rounded to 82.
        const int red = int(std::lround(255.0 * column / (kCells - 1)));
        const int green = int(std::lround(255.0 * row / (kCells - 1)));
        if (std::abs(image.At(p.x, p.y)[0] - red) > 1 || std::abs(image.At(p.x, p.y)[1] - green) > 1) {
            // Every wrong cell is counted, but only the first five are described, to keep a broad
            // failure readable.
            if (++wrong <= 5) ADD_FAILURE() << "cell " << column << "," << row << " shows another draw's colour";
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(EffectDraw, TextureCubeVariableSamplesACubeView) {
    auto effect = Load("draw/cube.fx");
    ASSERT_TRUE(effect);
    // One colour per face, in the platform's face order +X, -X, +Y, -Y, +Z, -Z.
    const std::array<std::uint32_t, 6> colours = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000,
                                                  0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00};
    std::array<std::uint32_t, 6 * 4> texels;
    std::array<D3D10_SUBRESOURCE_DATA, 6> data;
    // Each face is one subresource of four equal texels. The row pitch is 2 texels * 4 bytes = 8.
    // The entries point into the texel array, which must therefore stay alive until the texture is
    // created.
    for (std::size_t f = 0; f < 6; ++f) {
        for (std::size_t t = 0; t < 4; ++t) texels[f * 4 + t] = colours[f];
        data[f] = {&texels[f * 4], 8, 0};
    }
    // Six array slices with one mip level each match the six data entries. The cube flag is what
    // permits a cube view on the array.
    D3D10_TEXTURE2D_DESC td = {2,
                               2,
                               1,
                               6,
                               DXGI_FORMAT_R8G8B8A8_UNORM,
                               {1, 0},
                               D3D10_USAGE_DEFAULT,
                               D3D10_BIND_SHADER_RESOURCE,
                               0,
                               D3D10_RESOURCE_MISC_TEXTURECUBE};
    ID3D10Texture2D* cube = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&td, data.data(), &cube), S_OK);
    // Takes over the reference that creation returned, so there is no separate Release for the
    // texture.
    auto heldCube = Com<ID3D10Texture2D>::Adopt(cube);
    D3D10_SHADER_RESOURCE_VIEW_DESC sd = {};
    sd.Format = td.Format;
    sd.ViewDimension = D3D10_SRV_DIMENSION_TEXTURECUBE;
    sd.TextureCube.MipLevels = 1;
    ID3D10ShaderResourceView* view = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(cube, &sd, &view), S_OK);
    ASSERT_EQ(effect->GetVariableByName("environment")->AsShaderResource()->SetResource(view), S_OK);
    view->Release();  // the effect keeps its own reference
    auto target = MakeTarget(64, 64);
    const float directions[6][4] = {{1, 0, 0, 0},  {-1, 0, 0, 0}, {0, 1, 0, 0},
                                    {0, -1, 0, 0}, {0, 0, 1, 0},  {0, 0, -1, 0}};
    // A single triangle reaching to 3 on both axes covers the whole target, so no clear is needed
    // between faces.
    const std::vector<float> fullScreen = {-1, -1, 0, -1, 3, 0, 3, -1, 0};
    for (std::size_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        Bind(target);
        effect->GetVariableByName("direction")->AsVector()->SetFloatVector(directions[f]);
        Draw(effect->GetTechniqueByIndex(0)->GetPassByIndex(0), fullScreen);
        auto image = testsupport::Read(target.texture.get());
        std::uint32_t got;
        // Copying the four bytes avoids reading them through a pointer of another type. The lowest
        // byte is red, as in the constants above.
        std::memcpy(&got, image.At(32, 32), 4);
        // An exact comparison works because all texels of a face are equal, so filtering within
        // the face cannot change the colour.
        EXPECT_EQ(got, colours[f]);
    }
    effect->GetVariableByName("environment")->AsShaderResource()->SetResource(nullptr);
}

TEST_F(EffectDraw, LegacySamplersSampleTheTexturesTheirBlocksName) {
    auto effect = Load("draw/legacy_sampling.fx", 0);
    ASSERT_TRUE(effect);
    D3D10_EFFECT_DESC desc;
    effect->GetDesc(&desc);
    EXPECT_EQ(desc.Techniques, 1u);  // the D3D9 technique is not part of the D3D10 effect
    // Makes a view of a 2 by 2 texture in one colour, so the result does not depend on where or
    // how the sampler filters. The checks are EXPECT because the lambda returns a value.
    auto texture = [&](std::uint32_t colour) {
        const std::uint32_t texels[4] = {colour, colour, colour, colour};
        D3D10_TEXTURE2D_DESC td = {
            2, 2, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
        D3D10_SUBRESOURCE_DATA data = {texels, 8, 0};
        ID3D10Texture2D* t = nullptr;
        EXPECT_EQ(device->CreateTexture2D(&td, &data, &t), S_OK);
        ID3D10ShaderResourceView* view = nullptr;
        EXPECT_EQ(device->CreateShaderResourceView(t, nullptr, &view), S_OK);
        // The view holds its own reference to the texture, so the creator's can go.
        t->Release();
        return Com<ID3D10ShaderResourceView>::Adopt(view);
    };
    auto left = texture(0xFF0000FF);   // red
    auto right = texture(0xFFFF0000);  // blue
    // Two different colours make exchanged samplers visible; with equal ones the test would pass
    // either way.
    ASSERT_EQ(effect->GetVariableByName("leftTexture")->AsShaderResource()->SetResource(left.get()), S_OK);
    ASSERT_EQ(effect->GetVariableByName("rightTexture")->AsShaderResource()->SetResource(right.get()), S_OK);
    auto target = MakeTarget(64, 64);
    Bind(target);
    Clear(target);
    Draw(effect->GetTechniqueByIndex(0)->GetPassByIndex(0), {-1, -1, 0, -1, 3, 0, 3, -1, 0});
    auto image = testsupport::Read(target.texture.get());
    std::uint32_t got;
    // Columns 10 and 50 lie well inside the left and right halves of the 64 pixel wide target,
    // away from the seam at 32.
    std::memcpy(&got, image.At(10, 32), 4);
    EXPECT_EQ(got, 0xFF0000FFu);
    std::memcpy(&got, image.At(50, 32), 4);
    EXPECT_EQ(got, 0xFFFF0000u);
    effect->GetVariableByName("leftTexture")->AsShaderResource()->SetResource(nullptr);
    effect->GetVariableByName("rightTexture")->AsShaderResource()->SetResource(nullptr);
}

}  // namespace
