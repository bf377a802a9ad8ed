// The geometry-shader compile of one entry point sees the functions that append to streams of other
// vertex types blanked, lines kept; its own helpers and shaders of its own vertex type stay.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/d3dx10/effect/compiler/stream_functions.h"

namespace {

using platform::effect::WithoutForeignStreamFunctions;

// Checks which functions are blanked out of a source before one geometry shader in it is compiled.
// The sample has three functions with streams of P and one with a stream of Q, besides a pixel
// shader without a stream. Each entry point is tried in turn, and the result is searched for text
// that must have stayed or gone.
const std::string kSource =
    "struct P { float4 p : POSITION; };\n"
    "struct Q { float4 p : SV_Position; };\n"
    "void Emit(inout PointStream<P> s, P v) { s.Append(v); }\n"
    "[maxvertexcount(1)]\n"
    "void StreamGS(point P i[1], inout PointStream< P > s) { Emit(s, i[0]); }\n"
    "[maxvertexcount(1)]\n"
    "void TwinGS(point P i[1], inout PointStream<P> s) { s.Append(i[0]); }\n"
    "[maxvertexcount(4)] [instance(1)]\n"
    "void DrawGS(point P i[1], inout TriangleStream<Q> s)\n"
    "{\n"
    "    Q q; q.p = i[0].p; s.Append(q);\n"
    "}\n"
    "float4 PS(Q q) : SV_Target { return q.p; }\n";

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

TEST(StreamFunctions, OnlyFunctionsOfAnotherVertexTypeAreBlankedWithTheirAttributes) {
    struct Case {
        const char* entry;
        std::vector<const char*> kept, blanked;
    };
    // StreamGS writes its type as "< P >" with spaces, yet Emit and TwinGS with "<P>" must count
    // as the same type and stay.
    const Case cases[] = {
        {"StreamGS", {"void Emit(", "void StreamGS(", "void TwinGS(", "float4 PS("}, {"DrawGS", "[instance(1)]"}},
        {"DrawGS",
         {"void DrawGS(", "[maxvertexcount(4)] [instance(1)]", "float4 PS("},
         {"void Emit(", "void StreamGS(", "void TwinGS(", "Append(i[0])"}},
        // An entry without a stream, or one the source does not define, leaves everything.
        {"PS", {"void Emit(", "void StreamGS(", "void DrawGS("}, {}},
        {"Missing", {"void Emit(", "void StreamGS(", "void DrawGS("}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string out = WithoutForeignStreamFunctions(kSource, c.entry);
        // Blanking replaces characters one for one, so offsets and columns hold as well as lines.
        ASSERT_EQ(out.size(), kSource.size());
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), std::count(kSource.begin(), kSource.end(), '\n'));
        for (const char* part : c.kept) EXPECT_TRUE(Has(out, part)) << part;
        for (const char* part : c.blanked) EXPECT_FALSE(Has(out, part)) << part;
        EXPECT_TRUE(Has(out, "struct Q { float4 p : SV_Position; };"));
    }
}

// The added functions stream Q and would be blanked for StreamGS, whose type is P. Getting the
// source back unchanged shows that the number of streams, 4 + 64, made the function leave it
// alone.
TEST(StreamFunctions, ASourceWithVeryManyStreamTypesGoesAsItIs) {
    std::string source = kSource;
    for (int i = 0; i < 64; ++i) source += "void Extra" + std::to_string(i) + "(inout LineStream<Q> s) { }\n";
    EXPECT_EQ(WithoutForeignStreamFunctions(source, "StreamGS"), source);
}

}  // namespace
