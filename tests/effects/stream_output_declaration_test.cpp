// Stream-output declarations as ConstructGSWithSO takes them: what each form means, and each malformed
// declaration with the reason it is refused, first as written, then against the shader's outputs.
#include <gtest/gtest.h>

#include "platform/d3dx10/effect/compiler/reflection.h"
#include "platform/d3dx10/effect/compiler/stream_output_declaration.h"

namespace {

using namespace platform::effect;

// What the streaming shader writes: a float4 position, a float3 velocity, a float2 size, a float
// TEXCOORD1 and an SV_POSITION.
std::vector<InterfaceVariable> Outputs() {
    auto v = [](const char* name, std::uint32_t index, std::uint32_t components) {
        InterfaceVariable o;
        o.semanticName = name;
        o.semanticIndex = index;
        o.components = components;
        return o;
    };
    return {v("POSITION", 0, 4), v("VELOCITY", 0, 3), v("SIZE", 0, 2), v("TEXCOORD", 1, 1), v("SV_POSITION", 0, 4)};
}

struct Accepted {
    const char* declaration;
    // Each entry as slot:NAMEindex@start+count, gaps as slot:$@start+count.
    std::vector<std::string> entries;
    std::array<std::uint32_t, 4> strides;
};

std::string Shown(const StreamOutputEntry& e) {
    return std::to_string(e.slot) + ":" +
           (e.semanticName.empty() ? "$" : e.semanticName + std::to_string(e.semanticIndex)) + "@" +
           std::to_string(e.startComponent) + "+" + std::to_string(e.componentCount);
}

TEST(StreamOutputDeclaration, EachFormMeansWhatThePlatformReadsInIt) {
    const Accepted cases[] = {
        {"POSITION.xyz; VELOCITY.xyz; SIZE.xy", {"0:POSITION0@0+3", "0:VELOCITY0@0+3", "0:SIZE0@0+2"}, {32, 0, 0, 0}},
        // Without a mask, every component the shader writes; a trailing ';' and spaces are fine.
        {" POSITION ; SIZE ; ", {"0:POSITION0@0+4", "0:SIZE0@0+2"}, {24, 0, 0, 0}},
        // Masks that start past x; an index on the semantic; letter case of the semantic.
        {"position.yz; TexCoord1.x; SV_Position.w",
         {"0:POSITION0@1+2", "0:TEXCOORD1@0+1", "0:SV_POSITION0@3+1"},
         {16, 0, 0, 0}},
        // Gaps: $SKIP is a whole register, $SKIP with a mask as many components as the mask has.
        {"SIZE.x; $SKIP; $SKIP.xy; VELOCITY.z",
         {"0:SIZE0@0+1", "0:$@0+4", "0:$@0+2", "0:VELOCITY0@2+1"},
         {32, 0, 0, 0}},
        // One entry into each of several slots, in any order.
        {"2:SIZE; 0:POSITION.xyz; 3:TEXCOORD1", {"2:SIZE0@0+2", "0:POSITION0@0+3", "3:TEXCOORD1@0+1"}, {12, 0, 8, 4}},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.declaration);
        std::vector<StreamOutputEntry> entries;
        std::string error;
        ASSERT_TRUE(ParseStreamOutputDeclaration(c.declaration, entries, error)) << error;
        ASSERT_TRUE(ResolveStreamOutput(entries, Outputs(), "geometry", error)) << error;
        std::vector<std::string> shown;
        for (const auto& e : entries) shown.push_back(Shown(e));
        EXPECT_EQ(shown, c.entries);
        EXPECT_EQ(StreamOutputStrides(entries), c.strides);
    }
}

struct Refused {
    const char* declaration;
    const char* reason;
};

TEST(StreamOutputDeclaration, AMalformedDeclarationIsRefusedWithItsReason) {
    const Refused cases[] = {
        {"", "the declaration names no outputs"},
        {" ; ;", "the declaration names no outputs"},
        {"$SKIP; $SKIP.xy", "the declaration has only gaps"},
        {"POSITION.zyx", "'POSITION.zyx': the components of mask '.zyx' are out of order"},
        {"POSITION.xx", "'POSITION.xx': the components of mask '.xx' are out of order"},
        {"POSITION.xz", "'POSITION.xz': mask '.xz' leaves a gap between its components"},
        {"POSITION.xyq", "'POSITION.xyq': '.xyq' is not a component mask (one to four of x, y, z, w)"},
        {"POSITION.", "'POSITION.': '.' is not a component mask (one to four of x, y, z, w)"},
        {"POSITION.xyzwx", "'POSITION.xyzwx': '.xyzwx' is not a component mask (one to four of x, y, z, w)"},
        {"4:POSITION", "'4:POSITION': output slot 4 is out of range (0 to 3)"},
        {"a:POSITION", "'a:POSITION': 'a' is not an output slot (0 to 3)"},
        {"POS ITION.xyz", "'POS ITION.xyz': 'POS ITION' is not a semantic"},
        {"3D.xy", "'3D.xy': '3D' is not a semantic"},
        {"TEXCOORD1234567", "'TEXCOORD1234567': the index of 'TEXCOORD1234567' is too large"},
        {"0:POSITION; 0:SIZE; 1:VELOCITY",
         "output slot 0 takes 2 entries; with more than one output slot each slot takes one"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.declaration);
        std::vector<StreamOutputEntry> entries;
        std::string error;
        EXPECT_FALSE(ParseStreamOutputDeclaration(c.declaration, entries, error));
        EXPECT_EQ(error, c.reason);
    }
}

TEST(StreamOutputDeclaration, ADeclarationTheShaderCannotServeIsRefusedWithItsReason) {
    std::string sixteenRegisters;
    for (int i = 0; i < 16; ++i) sixteenRegisters += "$SKIP;";
    const Refused cases[] = {
        {"POSITION; NORMAL.xyz", "'NORMAL.xyz': the geometry shader writes no output NORMAL0"},
        {"TEXCOORD0", "'TEXCOORD0': the geometry shader writes no output TEXCOORD0"},
        {"SIZE.xyz", "'SIZE.xyz': the mask reaches component 3 of SIZE0, which has 2"},
        {"TEXCOORD1.y", "'TEXCOORD1.y': the mask reaches component 2 of TEXCOORD1, which has 1"},
        {"VELOCITY.w", "'VELOCITY.w': the mask reaches component 4 of VELOCITY0, which has 3"},
        {nullptr, "the declaration streams out 66 components; at most 64 are allowed"},
    };
    for (const Refused& c : cases) {
        const std::string declaration = c.declaration ? c.declaration : sixteenRegisters + "SIZE";
        SCOPED_TRACE(declaration);
        std::vector<StreamOutputEntry> entries;
        std::string error;
        ASSERT_TRUE(ParseStreamOutputDeclaration(declaration, entries, error)) << error;
        EXPECT_FALSE(ResolveStreamOutput(entries, Outputs(), "geometry", error));
        EXPECT_EQ(error, c.reason);
    }
}

}  // namespace
