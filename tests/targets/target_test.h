// Shared pieces of the target tests: a GraphicsDevice over the test device, counts of the live
// textures and views, and read-back through the views a wrapper holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "device/graphics_device.h"
#include "platform/d3d10.h"
#include "tests/support/wrapper_test.h"

namespace targettest {

// Live textures and views, as the registry counts them.
struct LiveViews {
    int textures = 0;
    int renderTargetViews = 0;
    int shaderResourceViews = 0;
    int depthStencilViews = 0;

    static LiveViews Now();
    LiveViews operator+(const LiveViews& o) const;
    bool operator==(const LiveViews&) const = default;
};
std::ostream& operator<<(std::ostream& out, const LiveViews& views);

// The wrapper fixture, with the live textures and views counted before the test.
class TargetTest : public testsupport::WrapperTest {
protected:
    void SetUp() override;

    LiveViews before;
};

// The description of the 2D texture behind a view.
D3D10_TEXTURE2D_DESC TextureDesc(ID3D10View* view);
bool SameResource(ID3D10View* a, ID3D10View* b);
// One slice of the texture behind a view as RGBA8, top row first (depth as its value in red).
std::vector<std::uint8_t> ReadSlice(ID3D10View* view, UINT slice);
// True when every pixel of the slice is within `tolerance` of `rgba` on every channel.
bool AllPixelsAre(const std::vector<std::uint8_t>& pixels, const std::uint8_t (&rgba)[4], int tolerance = 1);
std::uint8_t ToByte(float value);

}  // namespace targettest
