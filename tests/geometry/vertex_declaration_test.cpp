// ConvertVertexDeclaration as one table: each row a 65-record declaration and the elements and
// stride it must give.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "geometry/vertex_declaration.h"

namespace {

// The fields of a converted element that differ between rows. Slot, slot class and step rate are
// the same for all and are checked directly in the Table test.
struct Expected {
    const char* semantic;
    UINT semanticIndex;
    DXGI_FORMAT format;
    UINT offset;
};

struct Case {
    const char* what;
    // At most 65 records, since Table copies them into a block of that size.
    std::vector<D3DVERTEXELEMENT9> records;  // padded to 65 records with garbage that must not be read
    std::vector<Expected> elements;
    // The sum of the converted elements' sizes, not a value read from the records: 12 + 12 + 8
    // gives 32 for position, normal and one texture set.
    UINT stride;
};

constexpr BYTE kFloat2 = D3DDECLTYPE_FLOAT2, kFloat3 = D3DDECLTYPE_FLOAT3;

// Fixes the method to the default one; a row that needs another method writes its record out in
// braces.
D3DVERTEXELEMENT9 Element(WORD stream, WORD offset, BYTE type, BYTE usage, BYTE usageIndex) {
    return {stream, offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex};
}

// Fills the declaration to its full 65 records, so the converter has to stop by count and not by a
// marker. The usage index tells the records apart, as they all share source offset 0.
std::vector<D3DVERTEXELEMENT9> SixtyFiveFloat1s() {
    std::vector<D3DVERTEXELEMENT9> records;
    for (BYTE i = 0; i < 65; ++i) records.push_back(Element(0, 0, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, i));
    return records;
}

// Offsets grow by the four bytes of a float: the last element, number 64, starts at 256, and the
// stride is 260.
std::vector<Expected> SixtyFiveFloat1Elements() {
    std::vector<Expected> elements;
    for (UINT i = 0; i < 65; ++i) elements.push_back({"TEXCOORD", i, DXGI_FORMAT_R32_FLOAT, i * 4});
    return elements;
}

// The standard end record: stream 0xFF, type unused, the rest zero.
const D3DVERTEXELEMENT9 kEnd = D3DDECL_END();

// Output offsets are a running total of the element sizes; source offsets and streams have no
// influence. In the row with a gap the source says 0, 16 and 40, but the result is 0, 12 and 24
// with stride 40, since 12 + 12 + 16 is 40.
std::vector<Case> Cases() {
    // Stream 0xFF alone ends a declaration, whatever the other fields hold. A record of unused
    // type in front of it is still converted, to an unknown format that takes no bytes, so the
    // stride stays 12. The row of usage names passes the raw usage values 0 to 13 in order, which
    // ties each number to its semantic string.
    return {
        {"end marker first", {kEnd, Element(0, 0, kFloat3, D3DDECLUSAGE_POSITION, 0)}, {}, 0},
        {"65 records without a marker", SixtyFiveFloat1s(), SixtyFiveFloat1Elements(), 260},
        {"marker with other fields; an unused-type record before it is converted",
         {Element(0, 0, kFloat3, D3DDECLUSAGE_POSITION, 0),
          Element(0, 12, D3DDECLTYPE_UNUSED, D3DDECLUSAGE_NORMAL, 0),
          {0xFF, 40, kFloat3, D3DDECLMETHOD_UV, D3DDECLUSAGE_COLOR, 3},
          Element(0, 12, kFloat2, D3DDECLUSAGE_TEXCOORD, 0)},
         {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0}, {"NORMAL", 0, DXGI_FORMAT_UNKNOWN, 12}},
         12},
        {"position, normal, texture coordinates",
         {Element(0, 0, kFloat3, D3DDECLUSAGE_POSITION, 0), Element(0, 12, kFloat3, D3DDECLUSAGE_NORMAL, 0),
          Element(0, 24, kFloat2, D3DDECLUSAGE_TEXCOORD, 0), kEnd},
         {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0},
          {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 12},
          {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 24}},
         32},
        {"two texture sets",
         {Element(0, 0, kFloat3, D3DDECLUSAGE_POSITION, 0), Element(0, 12, kFloat2, D3DDECLUSAGE_TEXCOORD, 0),
          Element(0, 20, kFloat2, D3DDECLUSAGE_TEXCOORD, 1), kEnd},
         {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0},
          {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 12},
          {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 20}},
         28},
        {"source offsets with a gap are disregarded",
         {Element(0, 0, kFloat3, D3DDECLUSAGE_POSITION, 0), Element(0, 16, kFloat3, D3DDECLUSAGE_NORMAL, 0),
          Element(0, 40, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TANGENT, 2), kEnd},
         {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0},
          {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 12},
          {"TANGENT", 2, DXGI_FORMAT_R32G32B32A32_FLOAT, 24}},
         40},
        {"stream 1 goes to slot 0",
         {Element(1, 0, kFloat3, D3DDECLUSAGE_POSITION, 0), Element(1, 12, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_FOG, 0),
          kEnd},
         {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0}, {"FOG", 0, DXGI_FORMAT_R32_FLOAT, 12}},
         16},
        {"a colour takes its four bytes as B8G8R8A8",
         {Element(0, 0, kFloat3, D3DDECLUSAGE_POSITION, 0), Element(0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0),
          Element(0, 16, kFloat2, D3DDECLUSAGE_TEXCOORD, 0), kEnd},
         {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0},
          {"COLOR", 0, DXGI_FORMAT_B8G8R8A8_UNORM, 12},
          {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 16}},
         24},
        {"every usage name",
         {Element(0, 0, D3DDECLTYPE_FLOAT1, 0, 0), Element(0, 0, D3DDECLTYPE_FLOAT1, 1, 0),
          Element(0, 0, D3DDECLTYPE_FLOAT1, 2, 0), Element(0, 0, D3DDECLTYPE_FLOAT1, 3, 0),
          Element(0, 0, D3DDECLTYPE_FLOAT1, 4, 0), Element(0, 0, D3DDECLTYPE_FLOAT1, 5, 0),
          Element(0, 0, D3DDECLTYPE_FLOAT1, 6, 0), Element(0, 0, D3DDECLTYPE_FLOAT1, 7, 0),
          Element(0, 0, D3DDECLTYPE_FLOAT1, 8, 0), Element(0, 0, D3DDECLTYPE_FLOAT1, 9, 0),
          Element(0, 0, D3DDECLTYPE_FLOAT1, 10, 0), Element(0, 0, D3DDECLTYPE_FLOAT1, 11, 0),
          Element(0, 0, D3DDECLTYPE_FLOAT1, 12, 0), Element(0, 0, D3DDECLTYPE_FLOAT1, 13, 0), kEnd},
         {{"POSITION", 0, DXGI_FORMAT_R32_FLOAT, 0},
          {"BLENDWEIGHT", 0, DXGI_FORMAT_R32_FLOAT, 4},
          {"BLENDINDICES", 0, DXGI_FORMAT_R32_FLOAT, 8},
          {"NORMAL", 0, DXGI_FORMAT_R32_FLOAT, 12},
          {"PSIZE", 0, DXGI_FORMAT_R32_FLOAT, 16},
          {"TEXCOORD", 0, DXGI_FORMAT_R32_FLOAT, 20},
          {"TANGENT", 0, DXGI_FORMAT_R32_FLOAT, 24},
          {"BINORMAL", 0, DXGI_FORMAT_R32_FLOAT, 28},
          {"TESSFACTOR", 0, DXGI_FORMAT_R32_FLOAT, 32},
          {"POSITIONT", 0, DXGI_FORMAT_R32_FLOAT, 36},
          {"COLOR", 0, DXGI_FORMAT_R32_FLOAT, 40},
          {"FOG", 0, DXGI_FORMAT_R32_FLOAT, 44},
          {"DEPTH", 0, DXGI_FORMAT_R32_FLOAT, 48},
          {"SAMPLE", 0, DXGI_FORMAT_R32_FLOAT, 52}},
         56},
    };
}

TEST(ConvertVertexDeclaration, Table) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        // Exactly 65 records on the heap, so that a read past them is caught by the sanitizer build.
        std::vector<D3DVERTEXELEMENT9> decla(MAX_FVF_DECL_SIZE,
                                             Element(3, 7, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_DEPTH, 9));
        // The row overwrites the front of the block and the filler stays behind it. The filler has
        // stream 3, which is no end marker, so a converter that runs on past the marker yields
        // extra elements and fails the size check.
        std::copy(c.records.begin(), c.records.end(), decla.begin());

        ConvertedDeclaration converted = ConvertVertexDeclaration(decla.data());
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same counter.
        ASSERT_EQ(converted.elements.size(), c.elements.size());
        EXPECT_EQ(converted.stride, c.stride);
        for (std::size_t i = 0; i < c.elements.size(); ++i) {
            SCOPED_TRACE("element " + std::to_string(i));
            const D3D10_INPUT_ELEMENT_DESC& e = converted.elements[i];
            ASSERT_NE(e.SemanticName, nullptr);
            EXPECT_STREQ(e.SemanticName, c.elements[i].semantic);
            EXPECT_EQ(e.SemanticIndex, c.elements[i].semanticIndex);
            EXPECT_EQ(e.Format, c.elements[i].format);
            EXPECT_EQ(e.AlignedByteOffset, c.elements[i].offset);
            // These hold for all rows: even a record of stream 1 is expected in slot 0, as
            // per-vertex data, for which D3D10 requires a step rate of 0.
            EXPECT_EQ(e.InputSlot, 0u);
            EXPECT_EQ(e.InputSlotClass, D3D10_INPUT_PER_VERTEX_DATA);
            EXPECT_EQ(e.InstanceDataStepRate, 0u);
        }
    }
}

// A caller may extend the result, for example with per-instance data in a second slot. The
// semantic name of the first element must survive the growth of the vector, and the stride keeps
// counting only the converted records.
TEST(ConvertVertexDeclaration, ElementsCanBeAppended) {
    // With end markers everywhere else, only record 0 is converted.
    std::vector<D3DVERTEXELEMENT9> decla(MAX_FVF_DECL_SIZE, D3DDECL_END());
    decla[0] = Element(0, 0, kFloat3, D3DDECLUSAGE_POSITION, 0);
    ConvertedDeclaration converted = ConvertVertexDeclaration(decla.data());
    converted.elements.push_back({"TEXCOORD", 1, DXGI_FORMAT_R32G32B32_FLOAT, 1, 0, D3D10_INPUT_PER_INSTANCE_DATA, 1});
    ASSERT_EQ(converted.elements.size(), 2u);
    EXPECT_STREQ(converted.elements[0].SemanticName, "POSITION");
    EXPECT_EQ(converted.stride, 12u);
}

}  // namespace
