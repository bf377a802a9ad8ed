// Entry points called with arguments: passes that call one entry point with different literals draw
// different pixels, and an argument bound to a global follows the global's value.
#include <gtest/gtest.h>

#include "tests/effects/effect_fixture.h"

namespace {

using namespace effecttest;

class UniformArguments : public EffectTest {
protected:
    // The colour at clip-space (x, y) after drawing the unit triangle (0,0), (1,0), (0,1) through `pass`.
    std::array<int, 4> DrawAndRead(ID3D10EffectPass* pass, float x, float y) {
        auto target = MakeTarget(64, 64);
        Bind(target);
        Clear(target);
        Draw(pass, {0, 0, 0, 1, 0, 0, 0, 1, 0});
        auto image = testsupport::Read(target.texture.get());
        auto p = PixelOf(x, y);
        const auto* c = image.At(p.x, p.y);
        return {c[0], c[1], c[2], c[3]};
    }
};

using Colour = std::array<int, 4>;

TEST_F(UniformArguments, LiteralsAndGlobalsReachTheBoundParameters) {
    auto effect = Load("draw/uniform_arguments.fx");
    ASSERT_TRUE(effect);
    auto technique = effect->GetTechniqueByIndex(0);
    auto red = technique->GetPassByName("Red");
    auto green = technique->GetPassByName("Green");
    auto tinted = technique->GetPassByName("Tinted");
    // One vertex shader and one pixel shader, three bindings.
    EXPECT_EQ(DrawAndRead(red, 0.3f, 0.3f), (Colour{255, 0, 0, 255}));
    EXPECT_EQ(DrawAndRead(tinted, 0.3f, 0.3f), (Colour{0, 0, 255, 255}));
    // Green's vertex shader takes its scale from `shrink`, 0.5: the triangle ends before (0.3, 0.3).
    EXPECT_EQ(DrawAndRead(green, 0.1f, 0.1f), (Colour{0, 255, 0, 255}));
    EXPECT_EQ(DrawAndRead(green, 0.3f, 0.3f), (Colour{0, 0, 0, 0}));
    ASSERT_EQ(effect->GetVariableByName("shrink")->AsScalar()->SetFloat(1.0f), S_OK);
    EXPECT_EQ(DrawAndRead(green, 0.3f, 0.3f), (Colour{0, 255, 0, 255}));
    const float yellow[4] = {1, 1, 0, 1};
    ASSERT_EQ(effect->GetVariableByName("tint")->AsVector()->SetFloatVector(yellow), S_OK);
    EXPECT_EQ(DrawAndRead(tinted, 0.3f, 0.3f), (Colour{255, 255, 0, 255}));
    EXPECT_EQ(DrawAndRead(red, 0.3f, 0.3f), (Colour{255, 0, 0, 255}));
}

}  // namespace
