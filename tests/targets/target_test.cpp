/*
 * Counts live textures and views, and reads pixels back through a view, so that target tests can
 * check what a wrapper created, shared or freed. SetUp takes the count only after the base fixture
 * is ready, so objects that fixture makes are part of the baseline. The read-back helpers go
 * through TextureOf, which hands over a counted reference; each helper must release it, or the
 * reference would keep the texture in later counts. For a view without a 2D texture, TextureDesc
 * and ReadSlice fail the test and return an empty value.
 */
#include "tests/targets/target_test.h"

#include <cstdlib>

#include "platform/testing.h"

namespace targettest {

LiveViews LiveViews::Now() {
    return {platform::LiveObjectCount("ID3D10Texture2D"), platform::LiveObjectCount("ID3D10RenderTargetView"),
            platform::LiveObjectCount("ID3D10ShaderResourceView"), platform::LiveObjectCount("ID3D10DepthStencilView")};
}

LiveViews LiveViews::operator+(const LiveViews& o) const {
    return {textures + o.textures, renderTargetViews + o.renderTargetViews, shaderResourceViews + o.shaderResourceViews,
            depthStencilViews + o.depthStencilViews};
}

std::ostream& operator<<(std::ostream& out, const LiveViews& views) {
    return out << "{textures " << views.textures << ", render-target views " << views.renderTargetViews
               << ", shader-resource views " << views.shaderResourceViews << ", depth-stencil views "
               << views.depthStencilViews << "}";
}

void TargetTest::SetUp() {
    WrapperTest::SetUp();
    before = LiveViews::Now();
}

namespace {

// The texture behind a view, with a reference the caller releases; null when there is none.
ID3D10Texture2D* TextureOf(ID3D10View* view) {
    if (!view) return nullptr;
    ID3D10Resource* resource = nullptr;
    view->GetResource(&resource);
    if (!resource) return nullptr;
    void* texture = nullptr;
    resource->QueryInterface(IID_ID3D10Texture2D, &texture);
    // QueryInterface added its own reference, so the one from GetResource is dropped here on
    // success and failure alike.
    resource->Release();
    return static_cast<ID3D10Texture2D*>(texture);
}

}  // namespace

D3D10_TEXTURE2D_DESC TextureDesc(ID3D10View* view) {
    D3D10_TEXTURE2D_DESC desc = {};
    ID3D10Texture2D* texture = TextureOf(view);
    EXPECT_NE(texture, nullptr) << "the view has no 2D texture";
    if (!texture) return desc;
    texture->GetDesc(&desc);
    texture->Release();
    return desc;
}

bool SameResource(ID3D10View* a, ID3D10View* b) {
    ID3D10Texture2D* first = TextureOf(a);
    ID3D10Texture2D* second = TextureOf(b);
    // Two views without a texture don't count as sharing one: the null check keeps null == null
    // from passing.
    bool same = first && first == second;
    if (first) first->Release();
    if (second) second->Release();
    return same;
}

std::vector<std::uint8_t> ReadSlice(ID3D10View* view, UINT slice) {
    ID3D10Texture2D* texture = TextureOf(view);
    EXPECT_NE(texture, nullptr) << "the view has no 2D texture";
    if (!texture) return {};
    testsupport::Image image = testsupport::Read(texture, slice);
    texture->Release();
    return image.rgba;
}

bool AllPixelsAre(const std::vector<std::uint8_t>& pixels, const std::uint8_t (&rgba)[4], int tolerance) {
    if (pixels.empty()) return false;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (std::abs(int(pixels[i]) - int(rgba[i % 4])) > tolerance) return false;
    return true;
}

// Rounds to nearest for values from 0 to 1: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut
// to 255.
std::uint8_t ToByte(float value) { return static_cast<std::uint8_t>(value * 255.0f + 0.5f); }

}  // namespace targettest
