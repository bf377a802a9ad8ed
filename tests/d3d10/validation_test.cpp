// What creation refuses, as the platform refuses it, and that refusals create nothing.
#include <gtest/gtest.h>

#include <functional>

#include "platform/d3d10/common/input_signature.h"
#include "platform/testing.h"
#include "tests/support/device.h"
#include "tests/support/reasons.h"

namespace {

using testsupport::Com;
using testsupport::DeviceTest;

// Bind flags come before mips and array here, unlike in the Desc helper of the texture tests and
// in the structure itself, so check the position of a number before adding a row.
D3D10_TEXTURE2D_DESC Texture(UINT width, UINT height, DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM,
                             UINT bind = D3D10_BIND_SHADER_RESOURCE, UINT mips = 1, UINT array = 1, UINT misc = 0) {
    return D3D10_TEXTURE2D_DESC{width, height, mips, array, format, {1, 0}, D3D10_USAGE_DEFAULT, bind, 0, misc};
}

// One row of the table below. The reason may be the whole message or a part of it: "Width 0 x
// Height 0" leaves out both the name of the call and the allowed range.
struct TextureCase {
    const char* name;
    D3D10_TEXTURE2D_DESC desc;
    HRESULT expected;
    const char* reason;  // what the recorded reason says (empty for a success)
};

class TextureValidation : public DeviceTest, public testing::WithParamInterface<TextureCase> {};

// Runs one description twice, first with an output pointer and then without one. Both calls pass
// no initial data, which is why the table can hold an immutable texture as a refusal but not as a
// success.
TEST_P(TextureValidation, ResultAndNothingCreatedOnRefusal) {
    const TextureCase& c = GetParam();
    // Any non-null address would do and it is never dereferenced. If a refused call left the
    // output alone, the null check in the else branch would fail.
    ID3D10Texture2D* texture = reinterpret_cast<ID3D10Texture2D*>(this);  // must be cleared
    // Drops what earlier calls recorded, so that the reason examined next comes from this
    // creation.
    testsupport::ForgetReasons();
    HRESULT hr = device->CreateTexture2D(&c.desc, nullptr, &texture);
    // Handles successes as well: those rows expect S_OK with an empty reason.
    EXPECT_TRUE(testsupport::Refused(hr, c.expected, c.reason)) << c.name;
    if (SUCCEEDED(hr)) {
        // ASSERT leaves the test here, since GetDesc through a null pointer would crash the whole
        // run.
        ASSERT_NE(texture, nullptr);
        D3D10_TEXTURE2D_DESC back;
        texture->GetDesc(&back);
        // Width and format come back as given. MipLevels is not compared because a requested 0 is
        // replaced by the real count, 7 for the 64 x 16 row.
        EXPECT_EQ(back.Width, c.desc.Width);
        EXPECT_EQ(back.Format, c.desc.Format);
        texture->Release();
    } else {
        EXPECT_EQ(texture, nullptr) << c.name;
    }
    // Validation alone: a good description with no output gives S_FALSE.
    EXPECT_EQ(device->CreateTexture2D(&c.desc, nullptr, nullptr), SUCCEEDED(c.expected) ? S_FALSE : c.expected);
}

// Most rows about arrays and cubes use this pair, so that the bind flags are acceptable and the
// refusal comes from the field under test.
constexpr UINT kRt = D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE;
constexpr UINT kCube = D3D10_RESOURCE_MISC_TEXTURECUBE;

// Each refused row breaks one rule and sits close to the limit where there is one. A 64 x 64
// texture has the sizes 64, 32, 16, 8, 4, 2 and 1, so 7 mips pass and 8 fail; a width of 8193 is
// one past 8192; a cube takes 6 or 12 slices but not 5. A width of 6 is one and a half blocks of
// BC3. The typeless depth row succeeds with both bindings, where D32_FLOAT is refused as a shader
// resource. Flags appear in the messages as hex, so 0x8 is SHADER_RESOURCE.
INSTANTIATE_TEST_SUITE_P(
    Table, TextureValidation,
    testing::Values(
        TextureCase{"plain", Texture(64, 32), S_OK, ""},
        TextureCase{"zero width", Texture(0, 32), E_INVALIDARG,
                    "CreateTexture2D: Width 0 x Height 32: each must be 1 to 8192"},
        TextureCase{"zero by zero", Texture(0, 0), E_INVALIDARG, "Width 0 x Height 0"},
        TextureCase{"too wide", Texture(8193, 4), E_INVALIDARG, "Width 8193 x Height 4: each must be 1 to 8192"},
        TextureCase{"array size 0", Texture(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 1, 0), E_INVALIDARG,
                    "CreateTexture2D: ArraySize 0 is not 1 to 512"},
        TextureCase{"full chain", Texture(64, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 0), S_OK, ""},
        TextureCase{"seven mips on 64", Texture(64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 7),
                    S_OK, ""},
        TextureCase{"eight mips on 64", Texture(64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 8),
                    E_INVALIDARG, "CreateTexture2D: MipLevels 8 exceeds the 7 levels of a 64 x 64 texture"},
        TextureCase{"unknown format", Texture(4, 4, DXGI_FORMAT_UNKNOWN), E_INVALIDARG,
                    "CreateTexture2D: Format UNKNOWN is not a texture format"},
        TextureCase{"cube of six", Texture(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 1, 6, kCube), S_OK, ""},
        TextureCase{"cube of twelve", Texture(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 1, 12, kCube), S_OK, ""},
        TextureCase{"cube of five", Texture(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 1, 5, kCube), E_INVALIDARG,
                    "MiscFlags TEXTURECUBE needs ArraySize a multiple of 6 (5 given)"},
        TextureCase{"cube not square", Texture(16, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 1, 6, kCube), E_INVALIDARG,
                    "MiscFlags TEXTURECUBE needs square faces (16 x 8 given)"},
        TextureCase{"depth as render target", Texture(8, 8, DXGI_FORMAT_D32_FLOAT, D3D10_BIND_RENDER_TARGET),
                    E_INVALIDARG, "Format D32_FLOAT cannot be bound as RENDER_TARGET"},
        TextureCase{"depth as shader resource", Texture(8, 8, DXGI_FORMAT_D32_FLOAT, D3D10_BIND_SHADER_RESOURCE),
                    E_INVALIDARG, "Format D32_FLOAT cannot be bound as SHADER_RESOURCE"},
        TextureCase{"depth buffer", Texture(8, 8, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D10_BIND_DEPTH_STENCIL), S_OK, ""},
        TextureCase{"colour as depth", Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_DEPTH_STENCIL),
                    E_INVALIDARG, "Format R8G8B8A8_UNORM cannot be bound as DEPTH_STENCIL"},
        TextureCase{"typeless depth with both",
                    Texture(8, 8, DXGI_FORMAT_R32_TYPELESS, D3D10_BIND_DEPTH_STENCIL | D3D10_BIND_SHADER_RESOURCE),
                    S_OK, ""},
        TextureCase{"compressed render target", Texture(8, 8, DXGI_FORMAT_BC1_UNORM, kRt), E_INVALIDARG,
                    "Format BC1_UNORM cannot be bound as RENDER_TARGET"},
        TextureCase{"compressed not whole blocks", Texture(6, 8, DXGI_FORMAT_BC3_UNORM), E_INVALIDARG,
                    "Format BC3_UNORM needs Width and Height in whole 4 x 4 blocks (6 x 8 given)"},
        TextureCase{"vertex buffer flag", Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_VERTEX_BUFFER),
                    E_INVALIDARG,
                    "BindFlags 0x1: a texture cannot be bound as a vertex, index, constant or stream-output buffer"},
        TextureCase{"generate mips without target",
                    Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 0, 1,
                            D3D10_RESOURCE_MISC_GENERATE_MIPS),
                    E_INVALIDARG, "MiscFlags GENERATE_MIPS needs BindFlags RENDER_TARGET and SHADER_RESOURCE"},
        TextureCase{
            "multisampled",
            D3D10_TEXTURE2D_DESC{8, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {4, 0}, D3D10_USAGE_DEFAULT, kRt, 0, 0},
            E_INVALIDARG, "SampleDesc Count 4 Quality 0: only Count 1 Quality 0"},
        TextureCase{
            "dynamic needs write access",
            D3D10_TEXTURE2D_DESC{
                8, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DYNAMIC, D3D10_BIND_SHADER_RESOURCE, 0, 0},
            E_INVALIDARG, "Usage DYNAMIC needs CPUAccessFlags WRITE alone (0x0 given)"},
        TextureCase{"dynamic",
                    D3D10_TEXTURE2D_DESC{8,
                                         8,
                                         1,
                                         1,
                                         DXGI_FORMAT_R8G8B8A8_UNORM,
                                         {1, 0},
                                         D3D10_USAGE_DYNAMIC,
                                         D3D10_BIND_SHADER_RESOURCE,
                                         D3D10_CPU_ACCESS_WRITE,
                                         0},
                    S_OK, ""},
        TextureCase{"staging bound",
                    D3D10_TEXTURE2D_DESC{8,
                                         8,
                                         1,
                                         1,
                                         DXGI_FORMAT_R8G8B8A8_UNORM,
                                         {1, 0},
                                         D3D10_USAGE_STAGING,
                                         D3D10_BIND_SHADER_RESOURCE,
                                         D3D10_CPU_ACCESS_READ,
                                         0},
                    E_INVALIDARG, "Usage STAGING allows no BindFlags (0x8 given)"},
        TextureCase{"immutable without data",
                    D3D10_TEXTURE2D_DESC{8,
                                         8,
                                         1,
                                         1,
                                         DXGI_FORMAT_R8G8B8A8_UNORM,
                                         {1, 0},
                                         D3D10_USAGE_IMMUTABLE,
                                         D3D10_BIND_SHADER_RESOURCE,
                                         0,
                                         0},
                    E_INVALIDARG, "CreateTexture2D: Usage IMMUTABLE needs pInitialData"}),
    [](const testing::TestParamInfo<TextureCase>& info) {
        // gtest accepts just letters, digits and underscores in a parameter's name, so "cube of
        // six" becomes "cube_of_six". Two rows must not become equal this way, because test names
        // have to be unique.
        std::string name = info.param.name;
        // The cast matters where char is signed: std::isalnum is undefined for negative values
        // other than EOF.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// With no description there is nothing to validate, so this case cannot be a row of the table,
// whose descriptions are held by value.
TEST_F(DeviceTest, NullTextureDescriptionIsRefused) {
    ID3D10Texture2D* texture = nullptr;
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(device->CreateTexture2D(nullptr, nullptr, &texture), E_INVALIDARG,
                                     "CreateTexture2D: pDesc is null"));
    EXPECT_EQ(texture, nullptr);
}

// Covers a failure and a success code. S_FALSE passes SUCCEEDED, so a caller that tests just the
// result would go on to use the output; the test fixes that it is null in both rounds.
TEST_F(DeviceTest, InjectedFaultCreatesNothingEvenForASuccessCode) {
    for (HRESULT injected : {E_OUTOFMEMORY, S_FALSE}) {
        // Set again in each round, with the code that round expects back.
        platform::InjectFault("CreateTexture2D", injected);
        // The description is a good one, so the injected code is the sole cause of the result.
        D3D10_TEXTURE2D_DESC desc = Texture(8, 8);
        ID3D10Texture2D* texture = nullptr;
        testsupport::ForgetReasons();
        EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), injected);
        EXPECT_EQ(platform::LastDiagnostic(), "CreateTexture2D: fault injected by a test");
        EXPECT_EQ(texture, nullptr);
        // Catches a texture that was made and then lost, which the null output alone would not
        // show. The count must start from 0, so no other texture may be alive in this test.
        EXPECT_EQ(platform::LiveObjectCount("ID3D10Texture2D"), 0);
    }
}

// ---- Views ----------------------------------------------------------------------------------------

struct ViewFixture : DeviceTest {
    // Creates without initial data and passes the single reference to the Com.
    // ViewsKeepTheirResourceAlive counts live textures and depends on no further reference being
    // held here.
    Com<ID3D10Texture2D> MakeTexture(const D3D10_TEXTURE2D_DESC& desc) {
        ID3D10Texture2D* texture = nullptr;
        EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), S_OK);
        return Com<ID3D10Texture2D>::Adopt(texture);
    }
};

// The texture is typeless with 3 mips and 4 slices, so one resource serves to test the format
// family, the mip range and the slice range.
TEST_F(ViewFixture, RenderTargetViewsOutsideTheResourceAreRefused) {
    auto texture = MakeTexture(Texture(16, 16, DXGI_FORMAT_R8G8B8A8_TYPELESS, kRt, 3, 4));
    // The first two rows succeed at the edges: all 4 slices of mip 0, then one slice at the last
    // mip, 2, and last slice, 3. The refusals go just past them. Slices 2+3 would end at 5 of 4,
    // first slice 4 is out of range even for a size of 1, and a size of 0 names no slice. UNORM
    // and UNORM_SRGB both belong to the R8G8B8A8 family, whereas R32_FLOAT has the same 32 bits
    // but another family.
    struct Case {
        DXGI_FORMAT format;
        D3D10_RTV_DIMENSION dimension;
        UINT mip, first, size;
        HRESULT expected;
        const char* reason;
    } cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, 0, 4, S_OK, ""},
        {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 2, 3, 1, S_OK, ""},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 3, 0, 1, E_INVALIDARG,
         "CreateRenderTargetView: MipSlice 3 exceeds the 3 levels of the texture"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, 2, 3, E_INVALIDARG,
         "FirstArraySlice 2 and ArraySize 3 do not fit in the 4 slices of the texture"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, 4, 1, E_INVALIDARG,
         "FirstArraySlice 4 and ArraySize 1 do not fit"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, 0, 0, E_INVALIDARG,
         "FirstArraySlice 0 and ArraySize 0 do not fit"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2D, 0, 0, 0, E_INVALIDARG,
         "ViewDimension TEXTURE2D views a texture of ArraySize 1 (it has 4)"},
        {DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, 0, 4, E_INVALIDARG,
         "Format R8G8B8A8_TYPELESS is typeless: a view needs a typed format"},
        {DXGI_FORMAT_R32_FLOAT, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, 0, 4, E_INVALIDARG,
         "Format R32_FLOAT is not of the family of the resource's Format R8G8B8A8_TYPELESS"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE3D, 0, 0, 4, E_INVALIDARG,
         "ViewDimension 8 is not TEXTURE2D or TEXTURE2DARRAY"},
    };
    for (const Case& c : cases) {
        D3D10_RENDER_TARGET_VIEW_DESC desc{};
        desc.Format = c.format;
        desc.ViewDimension = c.dimension;
        // Filled in for each row whatever its dimension. The description holds a union in which
        // MipSlice comes first for both TEXTURE2D and TEXTURE2DARRAY, so the mip is read correctly
        // either way.
        desc.Texture2DArray = {c.mip, c.first, c.size};
        // Starts each round at null, so the check below sees a view just when this round made one.
        ID3D10RenderTargetView* view = nullptr;
        testsupport::ForgetReasons();
        // The stream output identifies the row, since these cases carry no name.
        EXPECT_TRUE(
            testsupport::Refused(device->CreateRenderTargetView(texture.get(), &desc, &view), c.expected, c.reason))
            << "mip " << c.mip << " slices " << c.first << "+" << c.size << " format " << c.format;
        // Runs for the successful rows, where it also checks that the view remembers its slice and
        // its resource.
        if (view) {
            D3D10_RENDER_TARGET_VIEW_DESC back;
            view->GetDesc(&back);
            EXPECT_EQ(back.Texture2DArray.FirstArraySlice, c.first);
            // GetResource hands out a new reference, which has to be released below or the texture
            // would outlive the test.
            ID3D10Resource* resource = nullptr;
            view->GetResource(&resource);
            // The cast brings both sides to the same interface type before the pointers are
            // compared.
            EXPECT_EQ(resource, static_cast<ID3D10Resource*>(texture.get()));
            resource->Release();
            view->Release();
        }
    }
    // A typeless resource has no format of its own to view it in.
    ID3D10RenderTargetView* view = nullptr;
    EXPECT_TRUE(testsupport::Refused(device->CreateRenderTargetView(texture.get(), nullptr, &view), E_INVALIDARG,
                                     "CreateRenderTargetView: Format R8G8B8A8_TYPELESS is typeless"));
    // Nor is anything but a texture of this device viewed.
    EXPECT_TRUE(testsupport::Refused(device->CreateRenderTargetView(nullptr, nullptr, &view), E_INVALIDARG,
                                     "CreateRenderTargetView: pResource is null"));
}

// Uses three textures of 8 x 8 that differ in one respect each: the cube has the cube flag and a
// full chain of 4 levels, the array has the same six slices without the flag, and the flat one
// lacks the shader binding. This shows that six slices alone do not allow a cube view.
TEST_F(ViewFixture, ShaderResourceViewsOfCubesAndArrays) {
    auto cube = MakeTexture(Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 0, 6, kCube));
    auto array = MakeTexture(Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 1, 6));
    auto flat = MakeTexture(Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET));
    // The cases hold plain pointers, so the three owners above must stay alive until the loop has
    // ended. A level count of ~0u means all levels from the most detailed one on: from mip 1 that
    // is 3 of the 4. Five levels from mip 0 overrun the chain, and mip 4 is refused as a start
    // because the last index is 3.
    struct Case {
        ID3D10Texture2D* texture;
        D3D10_SRV_DIMENSION dimension;
        UINT mostDetailed, levels;
        HRESULT expected;
        const char* reason;
    } cases[] = {
        {cube.get(), D3D10_SRV_DIMENSION_TEXTURECUBE, 0, 4, S_OK, ""},
        {cube.get(), D3D10_SRV_DIMENSION_TEXTURECUBE, 1, ~0u, S_OK, ""},
        {cube.get(), D3D10_SRV_DIMENSION_TEXTURECUBE, 0, 5, E_INVALIDARG,
         "CreateShaderResourceView: MipLevels 5 from MostDetailedMip 0 does not fit in the 4 levels of the texture"},
        {cube.get(), D3D10_SRV_DIMENSION_TEXTURECUBE, 4, 1, E_INVALIDARG,
         "MostDetailedMip 4 exceeds the 4 levels of the texture"},
        {cube.get(), D3D10_SRV_DIMENSION_TEXTURE2DARRAY, 0, 1, S_OK, ""},
        {array.get(), D3D10_SRV_DIMENSION_TEXTURECUBE, 0, 1, E_INVALIDARG,
         "ViewDimension TEXTURECUBE needs a texture with MiscFlags TEXTURECUBE"},
        {array.get(), D3D10_SRV_DIMENSION_TEXTURE2D, 0, 1, E_INVALIDARG,
         "ViewDimension TEXTURE2D views a texture of ArraySize 1 (it has 6)"},
        {flat.get(), D3D10_SRV_DIMENSION_TEXTURE2D, 0, 1, E_INVALIDARG,
         "CreateShaderResourceView: the texture's BindFlags 0x20 lack SHADER_RESOURCE"},
    };
    for (const Case& c : cases) {
        D3D10_SHADER_RESOURCE_VIEW_DESC desc{};
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.ViewDimension = c.dimension;
        // The array form needs its slice range as well, here slices 0 to 5, so a cube can be
        // viewed as a plain array. The else branch also serves TEXTURE2D, whose fields in the
        // union are the same two in the same order: most detailed mip, then level count.
        if (c.dimension == D3D10_SRV_DIMENSION_TEXTURE2DARRAY)
            desc.Texture2DArray = {c.mostDetailed, c.levels, 0, 6};
        else
            desc.TextureCube = {c.mostDetailed, c.levels};
        // A fresh null for each row; a refused row leaves nothing to release.
        ID3D10ShaderResourceView* view = nullptr;
        testsupport::ForgetReasons();
        EXPECT_TRUE(
            testsupport::Refused(device->CreateShaderResourceView(c.texture, &desc, &view), c.expected, c.reason))
            << "dimension " << c.dimension << " mips " << c.mostDetailed << "+" << c.levels;
        // Released within the round, so no view keeps a texture alive after its owner has gone.
        if (view) view->Release();
    }
    // A null description views the whole cube as a cube.
    ID3D10ShaderResourceView* view = nullptr;
    // ASSERT, because the view is used straight away.
    ASSERT_EQ(device->CreateShaderResourceView(cube.get(), nullptr, &view), S_OK);
    D3D10_SHADER_RESOURCE_VIEW_DESC back;
    view->GetDesc(&back);
    EXPECT_EQ(back.ViewDimension, D3D10_SRV_DIMENSION_TEXTURECUBE);
    // The null description was resolved to a real count: 8, 4, 2 and 1 make four levels.
    EXPECT_EQ(back.TextureCube.MipLevels, 4u);
    view->Release();
}

// Follows the reference count from outside. The test drops its own reference first, so the view's
// is the last one and releasing the view must destroy the texture. Both counts are exact, so
// nothing else here may create a texture.
TEST_F(ViewFixture, ViewsKeepTheirResourceAlive) {
    auto texture = MakeTexture(Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kRt));
    ID3D10ShaderResourceView* view = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(texture.get(), nullptr, &view), S_OK);
    // Gives up the test's reference; the texture must not be used through this owner from here on.
    texture.Reset();
    EXPECT_EQ(platform::LiveObjectCount("ID3D10Texture2D"), 1);
    view->Release();
    EXPECT_EQ(platform::LiveObjectCount("ID3D10Texture2D"), 0);
}

// Checks the slice range and the bind flag for depth views. The depth texture has 6 slices and the
// colour one is bound as a shader resource alone, which is the 0x8 in the expected message.
TEST_F(ViewFixture, DepthViewsNeedTheDepthBinding) {
    auto depth = MakeTexture(Texture(8, 8, DXGI_FORMAT_D32_FLOAT, D3D10_BIND_DEPTH_STENCIL, 1, 6));
    auto color = MakeTexture(Texture(8, 8, DXGI_FORMAT_R32_FLOAT, D3D10_BIND_SHADER_RESOURCE));
    D3D10_DEPTH_STENCIL_VIEW_DESC desc{};
    desc.Format = DXGI_FORMAT_D32_FLOAT;
    desc.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2DARRAY;
    // The order is mip, first slice, number of slices: all six at mip 0.
    desc.Texture2DArray = {0, 0, 6};
    ID3D10DepthStencilView* view = nullptr;
    EXPECT_EQ(device->CreateDepthStencilView(depth.get(), &desc, &view), S_OK);
    if (view) view->Release();
    // The same size moved on by one slice: 1 + 6 = 7 exceeds 6, though each number is in range by
    // itself.
    desc.Texture2DArray = {0, 1, 6};
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(device->CreateDepthStencilView(depth.get(), &desc, &view), E_INVALIDARG,
                                     "CreateDepthStencilView: FirstArraySlice 1 and ArraySize 6 do not fit in the 6 "
                                     "slices"));
    // No description is needed for this refusal, as the missing bind flag already rules the
    // texture out.
    EXPECT_TRUE(testsupport::Refused(device->CreateDepthStencilView(color.get(), nullptr, &view), E_INVALIDARG,
                                     "CreateDepthStencilView: the texture's BindFlags 0x8 lack DEPTH_STENCIL"));
    // The pointer still held the address of the view released above when the refused calls began,
    // so this passes just because a refusal clears its output.
    EXPECT_EQ(view, nullptr);
}

// ---- Buffers --------------------------------------------------------------------------------------

struct BufferCase {
    const char* name;
    // The fields in the rows below are ByteWidth, Usage, BindFlags, CPUAccessFlags and MiscFlags,
    // in that order.
    D3D10_BUFFER_DESC desc;
    // Tells whether the creation call gets initial data or a null pointer; the two immutable rows
    // differ in this alone.
    bool withData;
    HRESULT expected;
    const char* reason;  // what the recorded reason says (empty for a success)
};

class BufferValidation : public DeviceTest, public testing::WithParamInterface<BufferCase> {};

// Unlike the texture test, this one can pass initial data, so immutable buffers are tested for
// success as well.
TEST_P(BufferValidation, Result) {
    const BufferCase& c = GetParam();
    // The extra 16 bytes keep the vector from being empty when ByteWidth is 0. The data pointer of
    // an empty vector may be null, and the "empty" row is about the width and not about missing
    // data.
    std::vector<unsigned char> bytes(c.desc.ByteWidth + 16);
    // Both pitches are 0, since a buffer has neither rows nor slices.
    D3D10_SUBRESOURCE_DATA data{bytes.data(), 0, 0};
    ID3D10Buffer* buffer = nullptr;
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(device->CreateBuffer(&c.desc, c.withData ? &data : nullptr, &buffer), c.expected,
                                     c.reason))
        << c.name;
    // Ties the output to the expected result in both directions: a success must give a buffer, a
    // refusal must not.
    EXPECT_EQ(buffer != nullptr, SUCCEEDED(c.expected));
    if (buffer) {
        D3D10_BUFFER_DESC back;
        buffer->GetDesc(&back);
        EXPECT_EQ(back.ByteWidth, c.desc.ByteWidth);
        EXPECT_EQ(back.Usage, c.desc.Usage);
        // Gives back the reference from creation; without this the buffer would stay alive after
        // the test.
        buffer->Release();
    }
}

// Successful rows stand beside refusals that change one thing. A constant buffer of 64 bytes is
// four registers of 16, while 60 leaves 12 over. The hex in the messages is the sum of the flags
// given: 0x5 is CONSTANT_BUFFER 0x4 with VERTEX_BUFFER 0x1, and 0x10000 is CPU write access.
// Stream output may be combined with a vertex binding, but not with DYNAMIC.
INSTANTIATE_TEST_SUITE_P(
    Table, BufferValidation,
    testing::Values(
        BufferCase{"vertex", {36, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0}, true, S_OK, ""},
        BufferCase{"empty",
                   {0, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0},
                   true,
                   E_INVALIDARG,
                   "CreateBuffer: ByteWidth 0: a buffer holds at least one byte"},
        BufferCase{
            "dynamic", {36, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_WRITE, 0}, true, S_OK, ""},
        BufferCase{"dynamic without access",
                   {36, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER, 0, 0},
                   true,
                   E_INVALIDARG,
                   "CreateBuffer: Usage DYNAMIC needs CPUAccessFlags WRITE alone (0x0 given)"},
        BufferCase{"default with access",
                   {36, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_WRITE, 0},
                   false,
                   E_INVALIDARG,
                   "CreateBuffer: Usage DEFAULT allows no CPUAccessFlags (0x10000 given)"},
        BufferCase{"immutable", {12, D3D10_USAGE_IMMUTABLE, D3D10_BIND_INDEX_BUFFER, 0, 0}, true, S_OK, ""},
        BufferCase{"immutable without data",
                   {12, D3D10_USAGE_IMMUTABLE, D3D10_BIND_INDEX_BUFFER, 0, 0},
                   false,
                   E_INVALIDARG,
                   "CreateBuffer: Usage IMMUTABLE needs pInitialData"},
        BufferCase{"constant", {64, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0}, false, S_OK, ""},
        BufferCase{"constant not whole registers",
                   {60, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0},
                   false,
                   E_INVALIDARG,
                   "CreateBuffer: ByteWidth 60 of a constant buffer is not a multiple of 16"},
        BufferCase{"constant and vertex",
                   {64, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER | D3D10_BIND_VERTEX_BUFFER, 0, 0},
                   false,
                   E_INVALIDARG,
                   "CreateBuffer: BindFlags 0x5: CONSTANT_BUFFER cannot be combined with others"},
        BufferCase{"render target",
                   {64, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0},
                   false,
                   E_INVALIDARG,
                   "BindFlags 0x20: a buffer cannot be a render target or depth stencil"},
        BufferCase{"stream output",
                   {64, D3D10_USAGE_DEFAULT, D3D10_BIND_STREAM_OUTPUT | D3D10_BIND_VERTEX_BUFFER, 0, 0},
                   false,
                   S_OK,
                   ""},
        BufferCase{"dynamic stream output",
                   {64, D3D10_USAGE_DYNAMIC, D3D10_BIND_STREAM_OUTPUT, D3D10_CPU_ACCESS_WRITE, 0},
                   false,
                   E_INVALIDARG,
                   "CreateBuffer: Usage DYNAMIC: a STREAM_OUTPUT buffer is written by the GPU and must be DEFAULT"},
        BufferCase{"staging", {64, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0}, false, S_OK, ""},
        BufferCase{"staging bound",
                   {64, D3D10_USAGE_STAGING, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_READ, 0},
                   false,
                   E_INVALIDARG,
                   "CreateBuffer: Usage STAGING allows no BindFlags (0x1 given)"}),
    [](const testing::TestParamInfo<BufferCase>& info) {
        // Turns the row's name into a valid test name, as for the textures: "staging bound"
        // becomes "staging_bound". A new row needs a name that stays unique after this.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A default buffer cannot be read by the CPU, so its contents are copied into a staging buffer of
// the same size and compared there.
TEST_F(DeviceTest, BufferContentsRoundTripThroughACopy) {
    const std::uint32_t values[4] = {1, 0xDEADBEEF, 7, 42};
    D3D10_BUFFER_DESC desc{sizeof(values), D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA data{values, 0, 0};
    ID3D10Buffer *source = nullptr, *staging = nullptr;
    ASSERT_EQ(device->CreateBuffer(&desc, &data, &source), S_OK);
    // CopyResource needs both buffers to have the same ByteWidth, so both take it from the array.
    // Staging allows CPU reads and no bind flags.
    D3D10_BUFFER_DESC stagingDesc{sizeof(values), D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0};
    ASSERT_EQ(device->CreateBuffer(&stagingDesc, nullptr, &staging), S_OK);
    device->CopyResource(staging, source);
    void* mapped = nullptr;
    // With no DO_NOT_WAIT flag, a read map returns after the copy has finished, so the comparison
    // needs no flush or wait of its own.
    ASSERT_EQ(staging->Map(D3D10_MAP_READ, 0, &mapped), S_OK);
    EXPECT_EQ(std::memcmp(mapped, values, sizeof(values)), 0);
    // The mapped address must not be used after this, although the variable keeps its value.
    staging->Unmap();
    // Only dynamic buffers map for writing; a default buffer does not map at all.
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(source->Map(D3D10_MAP_WRITE_DISCARD, 0, &mapped), E_INVALIDARG,
                                     "ID3D10Buffer::Map: MapType WRITE_DISCARD is not allowed on a buffer of Usage "
                                     "DEFAULT"));
    // The variable still held the address from the staging map, so this shows that a refused Map
    // clears its output.
    EXPECT_EQ(mapped, nullptr);
    source->Release();
    staging->Release();
}

// ---- Input layouts --------------------------------------------------------------------------------

using platform::d3d10::SignatureComponent;

// One row of the layout table. The semantic names in the elements are pointers to string literals,
// which live as long as the program, so copying a row is harmless.
struct LayoutCase {
    const char* name;
    std::vector<D3D10_INPUT_ELEMENT_DESC> elements;
    HRESULT expected;
    const char* reason;  // what the recorded reason says (empty for a success)
};

class InputLayoutValidation : public DeviceTest, public testing::WithParamInterface<LayoutCase> {};

// Every row meets the same shader input, so the elements are what varies. The layout has to supply
// at least what the signature names.
TEST_P(InputLayoutValidation, MatchedAgainstPositionNormalSignature) {
    const LayoutCase& c = GetParam();
    // Encodes the input signature directly, so the test needs no compiled shader. It asks for
    // POSITION0 and NORMAL0, both of type Float.
    auto signature = platform::d3d10::EncodeInputSignature(
        {{"POSITION", 0, 0, 3, SignatureComponent::Float}, {"NORMAL", 0, 1, 3, SignatureComponent::Float}});
    ID3D10InputLayout* layout = nullptr;
    testsupport::ForgetReasons();
    // The count and the pointer come from the same vector, and the signature goes in with its own
    // size, because the call cannot learn either length by itself.
    EXPECT_TRUE(testsupport::Refused(device->CreateInputLayout(c.elements.data(), UINT(c.elements.size()),
                                                               signature.data(), signature.size(), &layout),
                                     c.expected, c.reason))
        << c.name;
    // Checks that a layout exists exactly when the row expects success, in addition to the
    // returned code.
    EXPECT_EQ(layout != nullptr, SUCCEEDED(c.expected));
    if (layout) layout->Release();
}

constexpr auto kVertex = D3D10_INPUT_PER_VERTEX_DATA;
constexpr auto kInstance = D3D10_INPUT_PER_INSTANCE_DATA;
// Used as an offset, this places the element directly after the previous one in its slot, so the
// first starts at 0 and a second after three floats at 12.
constexpr UINT kAppend = D3D10_APPEND_ALIGNED_ELEMENT;

// Semantics match by name without regard to case and by index, so "Position" serves POSITION0 but
// NORMAL1 does not serve NORMAL0. Elements that the shader does not read are accepted. Slots run
// from 0 to 15, so 16 is the first one refused. Whether data advances per vertex or per instance
// belongs to the slot: the instanced normal is fine in slot 1 but not beside the position in slot
// 0. The "null name" row lacks a normal too, yet expects the complaint about the name, so elements
// are checked before they are matched with the signature.
INSTANTIATE_TEST_SUITE_P(
    Table, InputLayoutValidation,
    testing::Values(LayoutCase{"both",
                               {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0},
                                {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0}},
                               S_OK,
                               ""},
                    LayoutCase{"any case, any order",
                               {{"normal", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, kAppend, kVertex, 0},
                                {"Position", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, kAppend, kVertex, 0}},
                               S_OK,
                               ""},
                    LayoutCase{"extra element",
                               {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0},
                                {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0},
                                {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, kVertex, 0}},
                               S_OK,
                               ""},
                    LayoutCase{"lacks normal",
                               {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0}},
                               E_INVALIDARG,
                               "CreateInputLayout: the shader reads NORMAL0, which no element gives"},
                    LayoutCase{"wrong index",
                               {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0},
                                {"NORMAL", 1, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0}},
                               E_INVALIDARG,
                               "the shader reads NORMAL0, which no element gives"},
                    LayoutCase{"bad format",
                               {{"POSITION", 0, DXGI_FORMAT_BC1_UNORM, 0, 0, kVertex, 0},
                                {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0}},
                               E_INVALIDARG,
                               "CreateInputLayout: element 0 (POSITION0): Format BC1_UNORM is not a vertex format"},
                    LayoutCase{"bad slot",
                               {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 16, 0, kVertex, 0},
                                {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0}},
                               E_INVALIDARG,
                               "element 0 (POSITION0): InputSlot 16 exceeds the 16 input slots"},
                    LayoutCase{"duplicate semantic",
                               {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0},
                                {"position", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0},
                                {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 24, kVertex, 0}},
                               E_INVALIDARG,
                               "element 1 (position0): semantic already given by element 0"},
                    LayoutCase{"step rate on vertex data",
                               {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 1},
                                {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0}},
                               E_INVALIDARG,
                               "element 0 (POSITION0): InstanceDataStepRate 1 must be 0 for PER_VERTEX_DATA"},
                    LayoutCase{"per instance in own slot",
                               {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0},
                                {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 1, 0, kInstance, 1}},
                               S_OK,
                               ""},
                    LayoutCase{"slot read two ways",
                               {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0},
                                {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kInstance, 1}},
                               E_INVALIDARG,
                               "element 1 (NORMAL0): InputSlot 0 is read per vertex by an earlier element"},
                    LayoutCase{"null name",
                               {{nullptr, 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0}},
                               E_INVALIDARG,
                               "CreateInputLayout: element 0: SemanticName is null or empty"}),
    [](const testing::TestParamInfo<LayoutCase>& info) {
        // Makes a valid test name here too: "any case, any order" becomes "any_case__any_order",
        // with one underscore for the comma and one for the space.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(DeviceTest, InputLayoutNeedsAWellFormedSignature) {
    // The element is valid by itself, so that the signature is what gets refused.
    D3D10_INPUT_ELEMENT_DESC element{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, kVertex, 0};
    // Starting with the letters ISGN is not enough to be accepted as a signature. Twelve values
    // are given and the language sets the remaining four to zero.
    const unsigned char garbage[16] = {'I', 'S', 'G', 'N', 1, 0, 0, 0, 200, 0, 0, 0};
    ID3D10InputLayout* layout = nullptr;
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(device->CreateInputLayout(&element, 1, garbage, sizeof(garbage), &layout),
                                     E_INVALIDARG,
                                     "CreateInputLayout: pShaderBytecodeWithInputSignature (16 bytes) holds no "
                                     "well-formed input signature"));
    // A null pointer with length 0 gets the same message, with 0 as the byte count.
    EXPECT_TRUE(testsupport::Refused(device->CreateInputLayout(&element, 1, nullptr, 0, &layout), E_INVALIDARG,
                                     "(0 bytes) holds no well-formed input signature"));
    EXPECT_EQ(layout, nullptr);
}

// ---- Bindings and draws that are ignored -----------------------------------------------------------

// Calls that return nothing ignore what they cannot take, as the platform does; each says why.
TEST_F(DeviceTest, IgnoredBindingsAndDrawsSayWhy) {
    // Arrays of one entry. The first case below announces two buffers, so the call has to check
    // the slot range before it reads them.
    ID3D10Buffer* none[1] = {nullptr};
    const UINT zero[1] = {0};
    // One more than the 16 allowed, so the array really has as many entries as the refused call
    // announces.
    D3D10_VIEWPORT viewports[17] = {};
    const FLOAT zeroColour[4] = {};
    // Made without the GENERATE_MIPS flag, which is what the case about mips needs.
    testsupport::Target plain = MakeTarget(4, 4);
    Com<ID3D10ShaderResourceView> plainView;
    {
        // The inner scope ends the raw pointer's life once the Com has taken over its reference,
        // so it cannot be released twice.
        ID3D10ShaderResourceView* view = nullptr;
        ASSERT_EQ(device->CreateShaderResourceView(plain.texture.get(), nullptr, &view), S_OK);
        plainView = Com<ID3D10ShaderResourceView>::Adopt(view);
    }
    // The calls are stored as functions and run in the loop below. They capture the locals above
    // by reference, so they must not be kept beyond this test. The range cases go one past a
    // limit: 15 + 2 = 17 of 16 slots, 17 of 16 viewports, 9 of 8 targets. Neither draw case has a
    // shader program bound; the indexed one still expects the index buffer to be named, so that is
    // checked first. DrawIndexed reports itself as DrawIndexedInstanced.
    struct Case {
        const char* name;
        std::function<void()> call;
        // Empty for the last case, which shows that a call that is accepted records nothing.
        const char* reason;
    } cases[] = {
        {"slots past the end", [&] { device->IASetVertexBuffers(15, 2, none, zero, zero); },
         "IASetVertexBuffers: StartSlot 15 + NumBuffers 2 exceeds the 16 input slots; ignored"},
        {"no strides", [&] { device->IASetVertexBuffers(0, 1, none, nullptr, zero); },
         "IASetVertexBuffers: ppVertexBuffers, pStrides and pOffsets are needed for NumBuffers 1"},
        {"too many viewports", [&] { device->RSSetViewports(17, viewports); },
         "RSSetViewports: NumViewports 17 exceeds 16; ignored"},
        {"bad topology", [&] { device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY(99)); },
         "IASetPrimitiveTopology: Topology 99 is not a primitive topology"},
        {"too many targets", [&] { device->OMSetRenderTargets(9, nullptr, nullptr); },
         "OMSetRenderTargets: NumViews 9 exceeds 8; ignored"},
        {"draw without a pass", [&] { device->Draw(3, 0); },
         "Draw: no shader program is bound (no pass applied); nothing is drawn"},
        {"indexed draw without indices", [&] { device->DrawIndexed(3, 0, 0); },
         "DrawIndexedInstanced: no index buffer is bound; nothing is drawn"},
        {"clear of no view", [&] { device->ClearRenderTargetView(nullptr, zeroColour); },
         "ClearRenderTargetView: pRenderTargetView is null; ignored"},
        {"mips of a texture without the flag", [&] { device->GenerateMips(plainView.get()); },
         "GenerateMips: the texture was not created with MiscFlags GENERATE_MIPS; ignored"},
        {"a good binding says nothing", [&] { device->RSSetViewports(1, viewports); }, ""},
    };
    for (const Case& c : cases) {
        // Needed before each call: a reason left from the previous case could hide a silent call,
        // or spoil the last case, which expects none.
        testsupport::ForgetReasons();
        c.call();
        // These calls return void, so the recorded reason is the one sign of what happened to
        // them.
        EXPECT_TRUE(testsupport::Noted(c.reason)) << c.name;
    }
}

}  // namespace
