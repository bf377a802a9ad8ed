// What creation refuses, as the platform refuses it, and that refusals create nothing.
#include <gtest/gtest.h>

#include "platform/d3d10/input_signature.h"
#include "platform/testing.h"
#include "tests/support/device.h"

namespace {

using testsupport::Com;
using testsupport::DeviceTest;

// Builds a description with one sample, default usage and no CPU access, so a row that needs
// another usage or sample count spells the struct out instead. The mip and array counts come after
// the bind flags here but before the format in the struct: Texture(8, 8, format, kRt, 0, 6, kCube)
// asks for a full mip chain and six slices.
D3D10_TEXTURE2D_DESC Texture(UINT width, UINT height, DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM,
                             UINT bind = D3D10_BIND_SHADER_RESOURCE, UINT mips = 1, UINT array = 1, UINT misc = 0) {
    return D3D10_TEXTURE2D_DESC{width, height, mips, array, format, {1, 0}, D3D10_USAGE_DEFAULT, bind, 0, misc};
}

// One row of the texture table. The name labels failures and, once rewritten, becomes part of the
// test name, so two rows must not share one.
struct TextureCase {
    const char* name;
    D3D10_TEXTURE2D_DESC desc;
    HRESULT expected;
};

// DeviceTest supplies the device and WithParamInterface supplies GetParam, which TEST_P needs.
class TextureValidation : public DeviceTest, public testing::WithParamInterface<TextureCase> {};

// Sends each description twice, once with an output pointer and once without, since the two calls
// differ in their success code but not in their error code.
TEST_P(TextureValidation, ResultAndNothingCreatedOnRefusal) {
    const TextureCase& c = GetParam();
    // Starts as a non-null address that is no texture, so the null check in the refusal branch
    // passes only if CreateTexture2D wrote null itself. It is not dereferenced unless the call
    // reports success.
    ID3D10Texture2D* texture = reinterpret_cast<ID3D10Texture2D*>(this);  // must be cleared
    HRESULT hr = device->CreateTexture2D(&c.desc, nullptr, &texture);
    EXPECT_EQ(hr, c.expected) << c.name;
    // Branches on the actual result, not the expected one, so a texture made where a refusal was
    // due is still released.
    if (SUCCEEDED(hr)) {
        // ASSERT leaves the test here, before GetDesc could be called through null.
        ASSERT_NE(texture, nullptr);
        D3D10_TEXTURE2D_DESC back;
        texture->GetDesc(&back);
        // MipLevels is not compared, because a row may send 0 to ask for a full chain, and that is
        // not a level count.
        EXPECT_EQ(back.Width, c.desc.Width);
        EXPECT_EQ(back.Format, c.desc.Format);
        texture->Release();
    } else {
        EXPECT_EQ(texture, nullptr) << c.name;
    }
    // Validation alone: a good description with no output gives S_FALSE.
    EXPECT_EQ(device->CreateTexture2D(&c.desc, nullptr, nullptr), SUCCEEDED(c.expected) ? S_FALSE : c.expected);
}

// The usual binding for rows about arrays and cubes. With a block-compressed format it is refused,
// since such a format cannot be a render target.
constexpr UINT kRt = D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE;
// Goes in the last argument of Texture. A cube needs square faces and a slice count that is a
// multiple of six: 6 and 12 pass, while 5 slices or a 16 by 8 face are refused.
constexpr UINT kCube = D3D10_RESOURCE_MISC_TEXTURECUBE;

// Each call passes null initial data, which is why the immutable row is refused. A 64 by 64
// texture has seven levels (64, 32, 16, 8, 4, 2, 1), so 7 passes and 8 does not. The width limit
// is 8192, so 8193 is one too many. BC3 stores blocks of 4 by 4, and a width of 6 is not a whole
// number of them. D32_FLOAT binds neither as render target nor as shader resource; R32_TYPELESS
// can take depth and shader bindings together.
INSTANTIATE_TEST_SUITE_P(
    Table, TextureValidation,
    testing::Values(
        TextureCase{"plain", Texture(64, 32), S_OK}, TextureCase{"zero width", Texture(0, 32), E_INVALIDARG},
        TextureCase{"zero by zero", Texture(0, 0), E_INVALIDARG},
        TextureCase{"too wide", Texture(8193, 4), E_INVALIDARG},
        TextureCase{"array size 0", Texture(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 1, 0), E_INVALIDARG},
        TextureCase{"full chain", Texture(64, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 0), S_OK},
        TextureCase{"seven mips on 64", Texture(64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 7),
                    S_OK},
        TextureCase{"eight mips on 64", Texture(64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 8),
                    E_INVALIDARG},
        TextureCase{"unknown format", Texture(4, 4, DXGI_FORMAT_UNKNOWN), E_INVALIDARG},
        TextureCase{"cube of six", Texture(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 1, 6, kCube), S_OK},
        TextureCase{"cube of twelve", Texture(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 1, 12, kCube), S_OK},
        TextureCase{"cube of five", Texture(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 1, 5, kCube), E_INVALIDARG},
        TextureCase{"cube not square", Texture(16, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 1, 6, kCube), E_INVALIDARG},
        TextureCase{"depth as render target", Texture(8, 8, DXGI_FORMAT_D32_FLOAT, D3D10_BIND_RENDER_TARGET),
                    E_INVALIDARG},
        TextureCase{"depth as shader resource", Texture(8, 8, DXGI_FORMAT_D32_FLOAT, D3D10_BIND_SHADER_RESOURCE),
                    E_INVALIDARG},
        TextureCase{"depth buffer", Texture(8, 8, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D10_BIND_DEPTH_STENCIL), S_OK},
        TextureCase{"colour as depth", Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_DEPTH_STENCIL),
                    E_INVALIDARG},
        TextureCase{"typeless depth with both",
                    Texture(8, 8, DXGI_FORMAT_R32_TYPELESS, D3D10_BIND_DEPTH_STENCIL | D3D10_BIND_SHADER_RESOURCE),
                    S_OK},
        TextureCase{"compressed render target", Texture(8, 8, DXGI_FORMAT_BC1_UNORM, kRt), E_INVALIDARG},
        TextureCase{"compressed not whole blocks", Texture(6, 8, DXGI_FORMAT_BC3_UNORM), E_INVALIDARG},
        TextureCase{"vertex buffer flag", Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_VERTEX_BUFFER),
                    E_INVALIDARG},
        TextureCase{"generate mips without target",
                    Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 0, 1,
                            D3D10_RESOURCE_MISC_GENERATE_MIPS),
                    E_INVALIDARG},
        TextureCase{
            "multisampled",
            D3D10_TEXTURE2D_DESC{8, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {4, 0}, D3D10_USAGE_DEFAULT, kRt, 0, 0},
            E_INVALIDARG},
        TextureCase{
            "dynamic needs write access",
            D3D10_TEXTURE2D_DESC{
                8, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DYNAMIC, D3D10_BIND_SHADER_RESOURCE, 0, 0},
            E_INVALIDARG},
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
                    S_OK},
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
                    E_INVALIDARG},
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
                    E_INVALIDARG}),
    [](const testing::TestParamInfo<TextureCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name and rejects
        // duplicates, so "zero by zero" becomes "zero_by_zero". Names must stay distinct after
        // this replacement.
        std::string name = info.param.name;
        // Iterates by reference to edit the copy in place. The cast matters because std::isalnum
        // is undefined for negative char values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A null description is an ordinary refusal with an error code, not a crash.
TEST_F(DeviceTest, NullTextureDescriptionIsRefused) {
    ID3D10Texture2D* texture = nullptr;
    EXPECT_EQ(device->CreateTexture2D(nullptr, nullptr, &texture), E_INVALIDARG);
    EXPECT_EQ(texture, nullptr);
}

// S_FALSE passes SUCCEEDED although no texture was made, so a caller that looks at the code alone
// would go on to use a null pointer. The device creation tests depend on this behaviour of an
// injected fault.
TEST_F(DeviceTest, InjectedFaultCreatesNothingEvenForASuccessCode) {
    for (HRESULT injected : {E_OUTOFMEMORY, S_FALSE}) {
        // Each pass sets its own fault just before the single creation call it is meant for.
        platform::InjectFault("CreateTexture2D", injected);
        D3D10_TEXTURE2D_DESC desc = Texture(8, 8);
        ID3D10Texture2D* texture = nullptr;
        EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), injected);
        EXPECT_EQ(texture, nullptr);
        // The null pointer shows only that nothing was handed out; the count also catches a
        // texture that was created and then leaked.
        EXPECT_EQ(platform::LiveObjectCount("ID3D10Texture2D"), 0);
    }
}

// ---- Views ----------------------------------------------------------------------------------------

struct ViewFixture : DeviceTest {
    // Gives back an owner that takes over the reference from CreateTexture2D without adding one,
    // so dropping the owner drops the caller's whole claim on the texture.
    Com<ID3D10Texture2D> MakeTexture(const D3D10_TEXTURE2D_DESC& desc) {
        ID3D10Texture2D* texture = nullptr;
        // EXPECT is used because a GoogleTest ASSERT can only return from a void function. After a
        // failure the helper carries on and the test is marked as failed.
        EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), S_OK);
        return Com<ID3D10Texture2D>::Adopt(texture);
    }
};

// Checks the view's mip, slice range, format and dimension against one texture, and reads accepted
// views back.
TEST_F(ViewFixture, RenderTargetViewsOutsideTheResourceAreRefused) {
    // Three mips and four slices, so valid mips are 0 to 2 and valid slices 0 to 3. The typeless
    // format leaves the choice of a typed format to the view.
    auto texture = MakeTexture(Texture(16, 16, DXGI_FORMAT_R8G8B8A8_TYPELESS, kRt, 3, 4));
    // A range fits when size is at least 1 and first + size is at most 4. Slice 3 with size 1 ends
    // exactly at 4 and passes; 2 + 3 = 5 runs over, and a first slice of 4 already lies past the
    // end. The UNORM and UNORM_SRGB formats both belong to the texture's typeless family,
    // R32_FLOAT does not, and a view may not itself be typeless.
    struct Case {
        DXGI_FORMAT format;
        D3D10_RTV_DIMENSION dimension;
        UINT mip, first, size;
        HRESULT expected;
    } cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, 0, 4, S_OK},
        {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 2, 3, 1, S_OK},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 3, 0, 1, E_INVALIDARG},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, 2, 3, E_INVALIDARG},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, 4, 1, E_INVALIDARG},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, 0, 0, E_INVALIDARG},
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE2D, 0, 0, 0, E_INVALIDARG},  // it is an array
        {DXGI_FORMAT_R8G8B8A8_TYPELESS, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, 0, 4, E_INVALIDARG},
        {DXGI_FORMAT_R32_FLOAT, D3D10_RTV_DIMENSION_TEXTURE2DARRAY, 0, 0, 4, E_INVALIDARG},  // other family
        {DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_RTV_DIMENSION_TEXTURE3D, 0, 0, 4, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        D3D10_RENDER_TARGET_VIEW_DESC desc{};
        desc.Format = c.format;
        desc.ViewDimension = c.dimension;
        // The per-dimension parts of the description share a union, so the array form is written
        // for every row. The TEXTURE2D and TEXTURE3D rows are refused because their dimension does
        // not suit an array of 2D textures.
        desc.Texture2DArray = {c.mip, c.first, c.size};
        ID3D10RenderTargetView* view = nullptr;
        EXPECT_EQ(device->CreateRenderTargetView(texture.get(), &desc, &view), c.expected)
            << "mip " << c.mip << " slices " << c.first << "+" << c.size << " format " << c.format;
        // Tests the pointer and not the expected result, so a view that should have been refused
        // is released too.
        if (view) {
            D3D10_RENDER_TARGET_VIEW_DESC back;
            view->GetDesc(&back);
            EXPECT_EQ(back.Texture2DArray.FirstArraySlice, c.first);
            ID3D10Resource* resource = nullptr;
            // GetResource hands out a new reference, which is why the resource is released below
            // even though the test still owns the texture.
            view->GetResource(&resource);
            // The cast brings both pointers to the same interface type before their addresses are
            // compared.
            EXPECT_EQ(resource, static_cast<ID3D10Resource*>(texture.get()));
            resource->Release();
            view->Release();
        }
    }
    // A typeless resource has no format of its own to view it in.
    ID3D10RenderTargetView* view = nullptr;
    EXPECT_EQ(device->CreateRenderTargetView(texture.get(), nullptr, &view), E_INVALIDARG);
}

// Uses three textures that differ in flag, slice count or binding to show which shader views each
// one permits.
TEST_F(ViewFixture, ShaderResourceViewsOfCubesAndArrays) {
    // A mip count of 0 asks for the full chain, which for 8 by 8 is four levels: 8, 4, 2, 1. The
    // rows with 4 and 5 levels sit on either side of that limit.
    auto cube = MakeTexture(Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 0, 6, kCube));
    // Has six slices like the cube but lacks the cube flag, so the slice count alone does not make
    // a cube view possible.
    auto array = MakeTexture(Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kRt, 1, 6));
    // Bound only as a render target, so it is refused even for a plain 2D view that would
    // otherwise fit.
    auto flat = MakeTexture(Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET));
    // A level count of ~0u means all levels from mostDetailed down, so starting at 1 it covers the
    // remaining three. A cube may also be viewed as an array, but a texture with six slices may
    // not be viewed as a plain TEXTURE2D.
    struct Case {
        ID3D10Texture2D* texture;
        D3D10_SRV_DIMENSION dimension;
        UINT mostDetailed, levels;
        HRESULT expected;
    } cases[] = {
        {cube.get(), D3D10_SRV_DIMENSION_TEXTURECUBE, 0, 4, S_OK},
        {cube.get(), D3D10_SRV_DIMENSION_TEXTURECUBE, 1, ~0u, S_OK},
        {cube.get(), D3D10_SRV_DIMENSION_TEXTURECUBE, 0, 5, E_INVALIDARG},
        {cube.get(), D3D10_SRV_DIMENSION_TEXTURE2DARRAY, 0, 1, S_OK},
        {array.get(), D3D10_SRV_DIMENSION_TEXTURECUBE, 0, 1, E_INVALIDARG},  // no cube flag
        {array.get(), D3D10_SRV_DIMENSION_TEXTURE2D, 0, 1, E_INVALIDARG},
        {flat.get(), D3D10_SRV_DIMENSION_TEXTURE2D, 0, 1, E_INVALIDARG},  // not a shader resource
    };
    for (const Case& c : cases) {
        D3D10_SHADER_RESOURCE_VIEW_DESC desc{};
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.ViewDimension = c.dimension;
        // Only the array form carries a slice range; 0 and 6 cover all the faces. Texture2D and
        // TextureCube both consist of a first mip and a level count, so writing TextureCube also
        // serves the TEXTURE2D rows.
        if (c.dimension == D3D10_SRV_DIMENSION_TEXTURE2DARRAY)
            desc.Texture2DArray = {c.mostDetailed, c.levels, 0, 6};
        else
            desc.TextureCube = {c.mostDetailed, c.levels};
        ID3D10ShaderResourceView* view = nullptr;
        EXPECT_EQ(device->CreateShaderResourceView(c.texture, &desc, &view), c.expected)
            << "dimension " << c.dimension << " mips " << c.mostDetailed << "+" << c.levels;
        if (view) view->Release();
    }
    // A null description views the whole cube as a cube.
    ID3D10ShaderResourceView* view = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(cube.get(), nullptr, &view), S_OK);
    D3D10_SHADER_RESOURCE_VIEW_DESC back;
    view->GetDesc(&back);
    EXPECT_EQ(back.ViewDimension, D3D10_SRV_DIMENSION_TEXTURECUBE);
    // The description read back holds the real level count, 4, and not the 0 the cube was
    // requested with.
    EXPECT_EQ(back.TextureCube.MipLevels, 4u);
    view->Release();
}

// A view holds its own reference to the texture, so a caller may release the texture as soon as
// the view exists.
TEST_F(ViewFixture, ViewsKeepTheirResourceAlive) {
    auto texture = MakeTexture(Texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kRt));
    ID3D10ShaderResourceView* view = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(texture.get(), nullptr, &view), S_OK);
    // Drops the test's only reference. From here the view alone keeps the texture alive, so the
    // count stays at 1 until the view goes.
    texture.Reset();
    EXPECT_EQ(platform::LiveObjectCount("ID3D10Texture2D"), 1);
    view->Release();
    EXPECT_EQ(platform::LiveObjectCount("ID3D10Texture2D"), 0);
}

// Covers a fitting slice range, one that runs over the end, and a texture without the depth
// binding.
TEST_F(ViewFixture, DepthViewsNeedTheDepthBinding) {
    auto depth = MakeTexture(Texture(8, 8, DXGI_FORMAT_D32_FLOAT, D3D10_BIND_DEPTH_STENCIL, 1, 6));
    // R32_FLOAT has the same size per texel as D32_FLOAT, but without D3D10_BIND_DEPTH_STENCIL no
    // depth view can be made.
    auto color = MakeTexture(Texture(8, 8, DXGI_FORMAT_R32_FLOAT, D3D10_BIND_SHADER_RESOURCE));
    D3D10_DEPTH_STENCIL_VIEW_DESC desc{};
    desc.Format = DXGI_FORMAT_D32_FLOAT;
    desc.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2DARRAY;
    desc.Texture2DArray = {0, 0, 6};
    ID3D10DepthStencilView* view = nullptr;
    EXPECT_EQ(device->CreateDepthStencilView(depth.get(), &desc, &view), S_OK);
    if (view) view->Release();
    // Slices 1 to 6 of a texture whose last slice is 5: 1 + 6 = 7 exceeds the six there are.
    desc.Texture2DArray = {0, 1, 6};
    EXPECT_EQ(device->CreateDepthStencilView(depth.get(), &desc, &view), E_INVALIDARG);
    EXPECT_EQ(device->CreateDepthStencilView(color.get(), nullptr, &view), E_INVALIDARG);
    // After the successful call, view still held the address of the released view. It is null here
    // only because the refused calls cleared it.
    EXPECT_EQ(view, nullptr);
}

// ---- Buffers --------------------------------------------------------------------------------------

struct BufferCase {
    const char* name;
    D3D10_BUFFER_DESC desc;
    // Chooses between real initial data and a null pointer, which decides the outcome for
    // immutable buffers: with the same description, one row passes and one is refused.
    bool withData;
    HRESULT expected;
};

// Same arrangement as the texture table, with a flag for initial data added to each row.
class BufferValidation : public DeviceTest, public testing::WithParamInterface<BufferCase> {};

TEST_P(BufferValidation, Result) {
    const BufferCase& c = GetParam();
    // The 16 spare bytes keep the vector from being empty, so the row with ByteWidth 0 still
    // passes a real data pointer.
    std::vector<unsigned char> bytes(c.desc.ByteWidth + 16);
    // Both pitches stay 0, as a buffer has no rows or slices for them to describe.
    D3D10_SUBRESOURCE_DATA data{bytes.data(), 0, 0};
    ID3D10Buffer* buffer = nullptr;
    EXPECT_EQ(device->CreateBuffer(&c.desc, c.withData ? &data : nullptr, &buffer), c.expected) << c.name;
    // The pointer must be set exactly when the row expects success, so the output is checked on
    // refusals as well.
    EXPECT_EQ(buffer != nullptr, SUCCEEDED(c.expected));
    if (buffer) {
        D3D10_BUFFER_DESC back;
        buffer->GetDesc(&back);
        EXPECT_EQ(back.ByteWidth, c.desc.ByteWidth);
        EXPECT_EQ(back.Usage, c.desc.Usage);
        buffer->Release();
    }
}

// CPU access must agree with usage: dynamic needs write access, default takes none, and staging
// takes access flags but no binding. Constant buffers come in registers of 16 bytes, so 64 bytes
// make four and pass, while 60 make 3.75 and are refused. The constant binding cannot be joined
// with another one, and immutable buffers need their data at creation.
INSTANTIATE_TEST_SUITE_P(
    Table, BufferValidation,
    testing::Values(
        BufferCase{"vertex", {36, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0}, true, S_OK},
        BufferCase{"empty", {0, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0}, true, E_INVALIDARG},
        BufferCase{
            "dynamic", {36, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_WRITE, 0}, true, S_OK},
        BufferCase{
            "dynamic without access", {36, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER, 0, 0}, true, E_INVALIDARG},
        BufferCase{"default with access",
                   {36, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_WRITE, 0},
                   false,
                   E_INVALIDARG},
        BufferCase{"immutable", {12, D3D10_USAGE_IMMUTABLE, D3D10_BIND_INDEX_BUFFER, 0, 0}, true, S_OK},
        BufferCase{
            "immutable without data", {12, D3D10_USAGE_IMMUTABLE, D3D10_BIND_INDEX_BUFFER, 0, 0}, false, E_INVALIDARG},
        BufferCase{"constant", {64, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0}, false, S_OK},
        BufferCase{"constant not whole registers",
                   {60, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0},
                   false,
                   E_INVALIDARG},
        BufferCase{"constant and vertex",
                   {64, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER | D3D10_BIND_VERTEX_BUFFER, 0, 0},
                   false,
                   E_INVALIDARG},
        BufferCase{"render target", {64, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0}, false, E_INVALIDARG},
        BufferCase{"staging", {64, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0}, false, S_OK},
        BufferCase{"staging bound",
                   {64, D3D10_USAGE_STAGING, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_READ, 0},
                   false,
                   E_INVALIDARG}),
    [](const testing::TestParamInfo<BufferCase>& info) {
        // Works on a copy, since the row itself is const and its name is still printed unchanged
        // in failure messages.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// Writes through initial data, copies on the device and reads through a staging buffer, because
// the default buffer holding the data cannot be mapped.
TEST_F(DeviceTest, BufferContentsRoundTripThroughACopy) {
    const std::uint32_t values[4] = {1, 0xDEADBEEF, 7, 42};
    D3D10_BUFFER_DESC desc{sizeof(values), D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA data{values, 0, 0};
    ID3D10Buffer *source = nullptr, *staging = nullptr;
    ASSERT_EQ(device->CreateBuffer(&desc, &data, &source), S_OK);
    // The size equals that of the source, 4 values of 4 bytes or 16 bytes, because CopyResource
    // needs matching resources. Staging usage with read access is what permits the Map below.
    D3D10_BUFFER_DESC stagingDesc{sizeof(values), D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0};
    ASSERT_EQ(device->CreateBuffer(&stagingDesc, nullptr, &staging), S_OK);
    // The destination comes first, then the source.
    device->CopyResource(staging, source);
    void* mapped = nullptr;
    ASSERT_EQ(staging->Map(D3D10_MAP_READ, 0, &mapped), S_OK);
    EXPECT_EQ(std::memcmp(mapped, values, sizeof(values)), 0);
    staging->Unmap();
    // Only dynamic buffers map for writing; a default buffer does not map at all.
    EXPECT_EQ(source->Map(D3D10_MAP_WRITE_DISCARD, 0, &mapped), E_INVALIDARG);
    // mapped still held the staging address from the earlier Map, so null here shows that a
    // refused Map clears its output.
    EXPECT_EQ(mapped, nullptr);
    source->Release();
    staging->Release();
}

// ---- Input layouts --------------------------------------------------------------------------------

using platform::d3d10::SignatureComponent;

// One row of the layout table. The vector owns the elements, while their semantic names point to
// string literals, which stay valid for the whole run.
struct LayoutCase {
    const char* name;
    std::vector<D3D10_INPUT_ELEMENT_DESC> elements;
    HRESULT expected;
};

class InputLayoutValidation : public DeviceTest, public testing::WithParamInterface<LayoutCase> {};

// Each row's elements are matched against one fixed signature, so the elements alone decide the
// result.
TEST_P(InputLayoutValidation, MatchedAgainstPositionNormalSignature) {
    const LayoutCase& c = GetParam();
    // The signature asks for POSITION 0 and NORMAL 0. A layout must supply both, though it may
    // supply more.
    auto signature = platform::d3d10::EncodeInputSignature(
        {{"POSITION", 0, 0, 3, SignatureComponent::Float}, {"NORMAL", 0, 1, 3, SignatureComponent::Float}});
    ID3D10InputLayout* layout = nullptr;
    // The signature goes in as plain bytes with a length, and the elements as a pointer with a
    // count.
    EXPECT_EQ(device->CreateInputLayout(c.elements.data(), UINT(c.elements.size()), signature.data(), signature.size(),
                                        &layout),
              c.expected)
        << c.name;
    EXPECT_EQ(layout != nullptr, SUCCEEDED(c.expected));
    if (layout) layout->Release();
}

constexpr auto kVertex = D3D10_INPUT_PER_VERTEX_DATA;
// Instance data moves on by its step rate, the last field of an element. Vertex data must leave
// that field at 0, so a rate of 1 there is refused.
constexpr auto kInstance = D3D10_INPUT_PER_INSTANCE_DATA;
// Places an element right after the previous one in its slot. In the "any case, any order" row,
// normal lands at offset 0 and Position at 12, after three floats of 4 bytes.
constexpr UINT kAppend = D3D10_APPEND_ALIGNED_ELEMENT;

// Semantic names match without regard to case, which also makes "POSITION" and "position" a
// duplicate. The index counts too, so NORMAL 1 does not stand in for NORMAL 0. Input slots run
// from 0 to 15, so slot 16 is refused. A slot advances either per vertex or per instance: NORMAL
// as instance data fails in slot 0 beside a per-vertex POSITION and passes in slot 1.
INSTANTIATE_TEST_SUITE_P(
    Table, InputLayoutValidation,
    testing::Values(
        LayoutCase{"both",
                   {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0},
                    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0}},
                   S_OK},
        LayoutCase{"any case, any order",
                   {{"normal", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, kAppend, kVertex, 0},
                    {"Position", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, kAppend, kVertex, 0}},
                   S_OK},
        LayoutCase{"extra element",
                   {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0},
                    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0},
                    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, kVertex, 0}},
                   S_OK},
        LayoutCase{"lacks normal", {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0}}, E_INVALIDARG},
        LayoutCase{"wrong index",
                   {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0},
                    {"NORMAL", 1, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0}},
                   E_INVALIDARG},
        LayoutCase{"bad format",
                   {{"POSITION", 0, DXGI_FORMAT_BC1_UNORM, 0, 0, kVertex, 0},
                    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0}},
                   E_INVALIDARG},
        LayoutCase{"bad slot",
                   {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 16, 0, kVertex, 0},
                    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0}},
                   E_INVALIDARG},
        LayoutCase{"duplicate semantic",
                   {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0},
                    {"position", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0},
                    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 24, kVertex, 0}},
                   E_INVALIDARG},
        LayoutCase{"step rate on vertex data",
                   {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 1},
                    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kVertex, 0}},
                   E_INVALIDARG},
        LayoutCase{"per instance in own slot",
                   {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0},
                    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 1, 0, kInstance, 1}},
                   S_OK},
        LayoutCase{"slot read two ways",
                   {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0},
                    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, kInstance, 1}},
                   E_INVALIDARG},
        LayoutCase{"null name", {{nullptr, 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, kVertex, 0}}, E_INVALIDARG}),
    [](const testing::TestParamInfo<LayoutCase>& info) {
        // Commas are replaced as well as spaces, so "any case, any order" becomes
        // "any_case__any_order" with two underscores in the middle.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The signature bytes are checked before a layout is made from them; a malformed or absent
// signature gives an error and no layout.
TEST_F(DeviceTest, InputLayoutNeedsAWellFormedSignature) {
    D3D10_INPUT_ELEMENT_DESC element{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, kVertex, 0};
    // Begins with the letters ISGN, so a right-looking start must not be enough for acceptance.
    // Twelve values are given and the language fills the last four bytes with zero.
    const unsigned char garbage[16] = {'I', 'S', 'G', 'N', 1, 0, 0, 0, 200, 0, 0, 0};
    ID3D10InputLayout* layout = nullptr;
    EXPECT_EQ(device->CreateInputLayout(&element, 1, garbage, sizeof(garbage), &layout), E_INVALIDARG);
    EXPECT_EQ(device->CreateInputLayout(&element, 1, nullptr, 0, &layout), E_INVALIDARG);
    EXPECT_EQ(layout, nullptr);
}

}  // namespace
