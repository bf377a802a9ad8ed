// Stages linked by semantic: every pass of the linking fixture draws the colour that only arrives
// when each varying reaches the input of the same semantic.
#include <gtest/gtest.h>

#include "tests/effects/effect_fixture.h"

namespace {

using namespace effecttest;

class Linking : public EffectTest {};

TEST_F(Linking, SubsetsReorderingsArraysMatricesAndPartialReadsAllArrive) {
    auto effect = Load("draw/linking.fx");
    ASSERT_TRUE(effect);
    auto target = MakeTarget(64, 64);
    const std::vector<float> covering = {-1, -1, 0, -1, 3, 0, 3, -1, 0};
    auto technique = effect->GetTechniqueByIndex(0);
    for (UINT p = 0; p < 3; ++p) {
        D3D10_PASS_DESC desc;
        ASSERT_EQ(technique->GetPassByIndex(p)->GetDesc(&desc), S_OK);
        SCOPED_TRACE(desc.Name);
        Bind(target);
        Clear(target);
        Draw(technique->GetPassByIndex(p), covering);
        auto image = testsupport::Read(target.texture.get());
        const auto* pixel = image.At(32, 32);
        EXPECT_NEAR(pixel[0], 64, 2);
        EXPECT_NEAR(pixel[1], 128, 2);
        EXPECT_NEAR(pixel[2], 191, 2);
        EXPECT_EQ(pixel[3], 255);
    }
}

}  // namespace
