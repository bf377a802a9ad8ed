// The Effect wrapper: its one box on failure, its Release, its lookups.
#include <gtest/gtest.h>

#include "device/graphics_device.h"
#include "effects/effect.h"
#include "platform/testing.h"
#include "tests/effects/effect_fixture.h"
#include "tests/support/reasons.h"

namespace {

using namespace effecttest;

// Checks the Effect wrapper against the D3DX10 call and the ID3D10Effect beneath it. Message boxes
// are recorded, so a test runs Create and then takes the recorded list to see how many boxes came
// up and what they said. Live object counts show whether the wrapper let go of what it held.
// Recording is a switch of the platform layer rather than of one test, so SetUp turns it on and
// TearDown turns it off again.
class EffectWrapper : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        platform::RecordMessageBoxes(true);
        // Drops any box recorded earlier, so the counts in a test start from nothing.
        platform::TakeRecordedMessageBoxes();
    }
    void TearDown() override {
        platform::RecordMessageBoxes(false);
        EffectTest::TearDown();
    }
};

TEST_F(EffectWrapper, ASourceWithAnErrorShowsTheCompilersTextInOneBox) {
    const std::string path = Fixture("malformed/include_error.fx");
    ID3D10Blob* errors = nullptr;
    ID3D10Effect* direct = nullptr;
    ASSERT_EQ(D3DX10CreateEffectFromFileA(path.c_str(), nullptr, nullptr, "fx_4_0", D3D10_SHADER_ENABLE_STRICTNESS, 0,
                                          device, nullptr, nullptr, &direct, &errors, nullptr),
              E_FAIL);
    ASSERT_NE(errors, nullptr);
    // Copied while the blob is still held: the pointer belongs to the blob, and the text is needed
    // again after the release below.
    std::string expected = static_cast<const char*>(errors->GetBufferPointer());
    errors->Release();
    EXPECT_NE(expected.find("include/broken.fxh(4,"), std::string::npos) << expected;

    Effect effect{};
    EXPECT_FALSE(effect.Create(graphics, path.c_str()));
    EXPECT_EQ(effect.GetEffect(), nullptr);
    auto boxes = platform::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, expected);
    // Counts the wrapper's side as well as the direct build above, so a blob left behind on the
    // wrapper's failure path shows up here.
    EXPECT_EQ(platform::LiveObjectCount("ID3D10Blob"), 0);
}

TEST_F(EffectWrapper, AFailureWithoutTextShowsNoBox) {
    // S_FALSE passes the SUCCEEDED macro, so a wrapper that relied on that macro alone would
    // return true for the second value.
    for (HRESULT injected : {E_FAIL, S_FALSE}) {
        platform::InjectFault("D3DX10CreateEffectFromFileA", injected);
        Effect effect{};
        EXPECT_FALSE(effect.Create(graphics, Fixture("valid/solid_colour.fx").c_str()));
        EXPECT_EQ(effect.GetEffect(), nullptr);
        EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty());
    }
}

TEST_F(EffectWrapper, ReleaseGivesTheEffectBackOnce) {
    Effect empty{};
    empty.Release();
    EXPECT_EQ(empty.GetEffect(), nullptr);
    Effect effect{};
    ASSERT_TRUE(effect.Create(graphics, Fixture("valid/solid_colour.fx").c_str()));
    EXPECT_EQ(platform::LiveObjectCount("ID3D10Effect"), 1);
    effect.Release();
    EXPECT_EQ(effect.GetEffect(), nullptr);
    // The first Release has cleared the pointer, so this one finds nothing to give back.
    effect.Release();
    EXPECT_EQ(platform::LiveObjectCount("ID3D10Effect"), 0);
    EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty());
}

// The wrapper builds under the strictness flag: a port that still uses the legacy syntax builds without
// the flag, and through the wrapper it is refused in one box that says why.
TEST_F(EffectWrapper, CreateAsksForStrictnessSoTheLegacySyntaxIsRefused) {
    const std::string path = Fixture("options/legacy_port.fx");
    ID3D10Effect* lenient = nullptr;
    // Building with flags 0 succeeds, which shows that the failure below comes from the strictness
    // flag and not from a broken fixture.
    ASSERT_EQ(D3DX10CreateEffectFromFileA(path.c_str(), nullptr, nullptr, "fx_4_0", 0, 0, device, nullptr, nullptr,
                                          &lenient, nullptr, nullptr),
              S_OK);
    lenient->Release();

    Effect effect{};
    EXPECT_FALSE(effect.Create(graphics, path.c_str()));
    EXPECT_EQ(effect.GetEffect(), nullptr);
    auto boxes = platform::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_NE(boxes[0].text.find("legacy_port.fx("), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("rejected under strictness"), std::string::npos) << boxes[0].text;
}

TEST_F(EffectWrapper, LookupsForwardToTheEffectAndAnUnknownNameIsInvalid) {
    Effect effect{};
    ASSERT_TRUE(effect.Create(graphics, Fixture("valid/solid_colour.fx").c_str()));
    ID3D10Effect* e = effect.GetEffect();
    EXPECT_EQ(effect.GetVariableByName("colour"), e->GetVariableByName("colour"));
    // Ties the test to the fixture's order of declaration: transform has to stay the first global.
    EXPECT_EQ(effect.GetVariableByIndex(0), e->GetVariableByName("transform"));
    EXPECT_EQ(effect.GetVariableBySemantic("WORLDVIEWPROJECTION"), e->GetVariableByName("transform"));
    ID3D10EffectVariable* unknown = effect.GetVariableByName("notDeclared");
    // An unknown name gives an object that reports itself invalid, not null, so the chained calls
    // below need no null check and fail with E_FAIL instead.
    ASSERT_NE(unknown, nullptr);
    EXPECT_FALSE(unknown->IsValid());
    // The second entry, 2, differs from the 0.5 expected at the end, so a set that landed by
    // mistake would be seen.
    const float v[4] = {1, 2, 3, 4};
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(unknown->AsVector()->SetFloatVector(v), E_FAIL,
                                     "ID3D10EffectVectorVariable::SetFloatVector: the variable is invalid"));
    EXPECT_TRUE(testsupport::Refused(unknown->AsScalar()->SetInt(3), E_FAIL,
                                     "ID3D10EffectScalarVariable::SetInt: the variable is invalid"));
    float colour[4];
    effect.GetVariableByName("colour")->AsVector()->GetFloatVector(colour);
    EXPECT_EQ(colour[1], 0.5f);  // untouched by the failed sets
    effect.Release();
}

}  // namespace
