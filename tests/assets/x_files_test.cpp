// The generated X files: well formed, consistent counts, faces wound to match their normals, the room
// seen from inside, the teapot closed and outward-facing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "tests/assets/x_text.h"
#include "tests/support/names.h"

namespace {

using xtext::Vec3;

// The two literals are joined at compile time, so SOURCE_DIR has to be defined as a string
// literal.
const std::string kData = SOURCE_DIR "/data/";

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }

// (b - a) x (c - a): in a left-handed system it points at the viewer who sees a, b, c clockwise.
Vec3 FrontOf(const xtext::Mesh& m, const std::array<uint32_t, 3>& f) {
    // The length of the result is twice the triangle's area, which later tests use to measure
    // faces. Example: a = (0,0,0), b = (0,1,0), c = (1,0,0) gives (0,0,-1). With x right, y up and
    // z away from the viewer, those corners run clockwise and the vector points back at the
    // viewer.
    return Cross(Sub(m.positions[f[1]], m.positions[f[0]]), Sub(m.positions[f[2]], m.positions[f[0]]));
}

// The mesh is parsed anew while the fixture is constructed for each test, so tests cannot affect
// one another through it. A file that cannot be read throws there, and the test fails before its
// body runs.
class XFile : public testing::TestWithParam<const char*> {
protected:
    xtext::Mesh mesh = xtext::ReadFile(kData + GetParam());
};

TEST_P(XFile, IsTextFormatWithTheTemplatesItUses) {
    EXPECT_EQ(mesh.header, "xof 0303txt 0032");
    const std::set<std::string> declared(mesh.templates.begin(), mesh.templates.end());
    for (const std::string& type : mesh.objectTypes) EXPECT_TRUE(declared.count(type)) << type << " is not declared";
    // These types occur as members inside other templates rather than as data objects of their
    // own, so the loop over objectTypes would not ask for them.
    for (const char* t : {"Vector", "MeshFace", "Coords2d", "ColorRGBA", "ColorRGB"})
        EXPECT_TRUE(declared.count(t)) << t << " is used by the declared templates but not declared";
}

// The checks go from sizes to indices: the ASSERTs on the sizes must pass before the loop may
// index the per-face arrays by i.
TEST_P(XFile, CountsAgreeAndFitSixteenBitIndices) {
    const size_t n = mesh.positions.size();
    ASSERT_GT(n, 0u);
    // With at most 0xFFFF vertices the highest index is 0xFFFE, so the value 0xFFFF is never
    // needed as an index.
    EXPECT_LE(n, 0xFFFFu);
    // Normals and texture coordinates are per vertex: entry i belongs to position i. The teapot
    // tests below rely on that when they index all three arrays with one number.
    EXPECT_EQ(mesh.normals.size(), n);
    EXPECT_EQ(mesh.texcoords.size(), n);
    ASSERT_EQ(mesh.normalFaces.size(), mesh.faces.size());
    ASSERT_EQ(mesh.faceMaterials.size(), mesh.faces.size());
    for (size_t i = 0; i < mesh.faces.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_LT(mesh.faces[i][k], n) << "face " << i;
            ASSERT_LT(mesh.normalFaces[i][k], mesh.normals.size()) << "face " << i;
        }
        ASSERT_LT(mesh.faceMaterials[i], mesh.materials.size()) << "face " << i;
    }
    // The loop has shown that each index is below materials.size(), so an equal number of distinct
    // indices means that no material is left without faces.
    std::set<uint32_t> used(mesh.faceMaterials.begin(), mesh.faceMaterials.end());
    EXPECT_EQ(used.size(), mesh.materials.size()) << "every material should have faces, so every subset draws";
}

TEST_P(XFile, FacesAreClockwiseSeenFromTheSideTheirNormalsFace) {
    size_t wrong = 0, degenerate = 0, badNormals = 0;
    for (size_t i = 0; i < mesh.faces.size(); ++i) {
        const Vec3 front = FrontOf(mesh, mesh.faces[i]);
        // A triangle without area has no front direction. Skipping it keeps it out of the other
        // two counters, where its zero dot products would be counted as well.
        if (Length(front) < 1e-9) {
            ++degenerate;
            continue;
        }
        Vec3 sum{0, 0, 0};
        for (uint32_t k : mesh.normalFaces[i]) {
            const Vec3& normal = mesh.normals[k];
            // This counts face corners, not faces, so one bad vertex normal can add several. A dot
            // product of exactly 0, a normal lying in the face's plane, counts as bad too.
            if (std::abs(Length(normal) - 1) > 1e-3 || Dot(normal, front) <= 0) ++badNormals;
            sum = Add(sum, normal);
        }
        // The sum stands for the average direction of the three normals; its length does not
        // matter because only the sign is tested. A face with reversed winding gives a negative
        // value here.
        if (Dot(front, sum) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(degenerate, 0u);
    EXPECT_EQ(badNormals, 0u) << "vertex normals should be unit length and on the face's front side";
}

TEST_P(XFile, TextureCoordinatesAreFinite) {
    for (const auto& uv : mesh.texcoords) {
        ASSERT_TRUE(std::isfinite(uv[0]) && std::isfinite(uv[1]));
    }
}

// Named after the file: room_x, teapot_x.
INSTANTIATE_TEST_SUITE_P(Data, XFile, testing::Values("room.x", "teapot.x"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the dot of the file name has to be replaced.
                             return testsupport::CaseName(info.param);
                         });

TEST(RoomMesh, NormalsPointIntoTheRoom) {
    const xtext::Mesh room = xtext::ReadFile(kData + "room.x");
    // The box starts inside out, so the first vertex replaces all six limits.
    Vec3 low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    for (const Vec3& p : room.positions) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // The camera orbits 50 units from the origin; the cube map looks out from the origin.
    EXPECT_GT(std::min({-low.x, high.x, -low.z, high.z}), 60.0);
    // Together with the check above, this puts each of the four walls between 60 and 100 units
    // from the origin: the nearest leaves over 10 units beyond the camera's orbit of 50, and the
    // farthest stays under 100.
    EXPECT_LT(std::max({-low.x, high.x, -low.z, high.z}), 100.0);
    EXPECT_NEAR(low.y, -20, 3);
    EXPECT_GT(high.y, 50.0);
    for (size_t i = 0; i < room.faces.size(); ++i) {
        const auto& f = room.faces[i];
        Vec3 centre{0, 0, 0};
        for (uint32_t k : f) centre = Add(centre, room.positions[k]);
        // The centroid moved by one normal, about one unit long, must still be inside the bounding
        // box. On a wall at x = high.x, a normal of (1,0,0) would step past the wall and fail,
        // while (-1,0,0) steps back inside. Only the first corner's normal is tried.
        centre = {centre.x / 3, centre.y / 3, centre.z / 3};
        const Vec3& n = room.normals[room.normalFaces[i][0]];
        const Vec3 ahead = Add(centre, n);
        const bool inside = ahead.x > low.x && ahead.x < high.x && ahead.y > low.y && ahead.y < high.y &&
                            ahead.z > low.z && ahead.z < high.z;
        ASSERT_TRUE(inside) << "face " << i << " faces out of the room";
    }
}

TEST(RoomMesh, FloorWallsAndCeilingEachHaveTheirOwnTextureAndOneMaterialHasNone) {
    const xtext::Mesh room = xtext::ReadFile(kData + "room.x");
    const struct {
        const char* side;
        Vec3 normal;
    } sides[] = {{"floor", {0, 1, 0}},   {"ceiling", {0, -1, 0}}, {"+X wall", {-1, 0, 0}},
                 {"-X wall", {1, 0, 0}}, {"+Z wall", {0, 0, -1}}, {"-Z wall", {0, 0, 1}}};
    std::set<std::string> textures;
    for (const auto& side : sides) {
        // The largest face with that normal belongs to the room's shell.
        double biggest = 0;
        uint32_t material = 0;
        for (size_t i = 0; i < room.faces.size(); ++i) {
            const Vec3 front = FrontOf(room, room.faces[i]);
            // The dot product is Length(front) times the cosine of the angle between the two, so
            // this keeps faces within about 2.6 degrees of the wanted direction without
            // normalising. A face without area gets past this line but can never exceed biggest.
            if (Dot(front, side.normal) < 0.999 * Length(front)) continue;
            if (Length(front) > biggest) biggest = Length(front), material = room.faceMaterials[i];
        }
        // Length(front) is twice the area, so the largest face must cover more than 50 square
        // units. This also fails when no face has that normal, before the default material 0 could
        // be mistaken for a match.
        ASSERT_GT(biggest, 100.0) << side.side;
        const std::string& texture = room.materials[material].texture;
        EXPECT_FALSE(texture.empty()) << side.side;
        // The set drops repeated names, so two sides with the same texture leave fewer than six
        // entries for the check below.
        textures.insert(texture);
    }
    EXPECT_EQ(textures.size(), 6u) << "floor, four walls and ceiling should differ";
    size_t untextured = 0;
    // Each empty() adds 0 or 1.
    for (const auto& m : room.materials) untextured += m.texture.empty();
    EXPECT_GE(untextured, 1u);
    EXPECT_GE(room.materials.size(), 8u);
}

TEST(TeapotMesh, StandsTwentyUnitsTallCentredOnTheOrigin) {
    const xtext::Mesh teapot = xtext::ReadFile(kData + "teapot.x");
    Vec3 low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    for (const Vec3& p : teapot.positions) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // Tall enough to fill about a quarter of the window's width from the start view.
    EXPECT_NEAR(high.y - low.y, 20, 1);
    // The sum of the two extremes is twice the middle of the box: 10 and -10 give 0, while 10.2
    // and -9.8 give 0.4 and fail. The same reasoning applies to z below.
    EXPECT_NEAR(high.y + low.y, 0, 0.1);
    EXPECT_NEAR(high.z + low.z, 0, 1e-3) << "the spout and handle lie in the plane z = 0";
    EXPECT_GT(high.x, -low.x) << "the spout reaches further than the handle";
    EXPECT_LT(std::max(high.x, -low.x), 27.0);
}

TEST(TeapotMesh, HasSeveralSubsets) {
    const xtext::Mesh teapot = xtext::ReadFile(kData + "teapot.x");
    EXPECT_GE(teapot.materials.size(), 3u);
    // Only the number of distinct indices is compared here; that each index is in range is checked
    // by the CountsAgree test.
    EXPECT_EQ(std::set<uint32_t>(teapot.faceMaterials.begin(), teapot.faceMaterials.end()).size(),
              teapot.materials.size());
}

TEST(TeapotMesh, OutwardFacesEncloseItsVolumeAndThePolesPointAlongTheAxis) {
    const xtext::Mesh teapot = xtext::ReadFile(kData + "teapot.x");
    // Divergence theorem: with the fronts outwards the signed volume is positive.
    double volume = 0;
    // Each face adds the signed volume of the tetrahedron it forms with the origin, a . (b x c) /
    // 6. Reversing a face's winding flips the sign of its share, so a mesh turned inside out would
    // sum to a negative value.
    for (const auto& f : teapot.faces)
        volume += Dot(teapot.positions[f[0]], Cross(teapot.positions[f[1]], teapot.positions[f[2]])) / 6;
    EXPECT_GT(volume, 2300.0);
    EXPECT_LT(volume, 14000.0);

    double top = -1e9, bottom = 1e9;
    for (const Vec3& p : teapot.positions) top = std::max(top, p.y), bottom = std::min(bottom, p.y);
    size_t poles = 0;
    for (size_t i = 0; i < teapot.positions.size(); ++i) {
        const Vec3& p = teapot.positions[i];
        // Only vertices on the y axis are poles; hypot gives the distance from that axis.
        if (std::hypot(p.x, p.z) > 1e-4) continue;
        // The sign of y tells the upper pole from the lower one because the mesh is centred on y =
        // 0.
        const double expected = p.y > 0 ? 1 : -1;
        EXPECT_NEAR(teapot.normals[i].y, expected, 1e-2) << "pole at y = " << p.y;
        // A vertex on the axis anywhere between the lowest and highest points would be a stray
        // one, so each pole must lie at one of the two extremes.
        EXPECT_TRUE(std::abs(p.y - top) < 1e-3 || std::abs(p.y - bottom) < 1e-3) << "pole at y = " << p.y;
        ++poles;
    }
    // Without this, a mesh with no vertex on the axis would pass without a single pole being
    // checked.
    EXPECT_GT(poles, 0u);
}

// Positions rounded well below the tessellation's spacing: vertices that coincide get the same key.
using PositionKey = std::tuple<long long, long long, long long>;
// One step of the key is 0.0001 units: 1.23456 becomes 12346. Going through integers also gives
// -0.0 and 0.0 the same key, and it lets the tuple order a map or set.
PositionKey KeyOf(const Vec3& p) { return {std::llround(p.x * 1e4), std::llround(p.y * 1e4), std::llround(p.z * 1e4)}; }

TEST(TeapotMesh, CoincidingVerticesShareNormalsAndAreMergedUnlessTheirTextureCoordinatesDiffer) {
    const xtext::Mesh teapot = xtext::ReadFile(kData + "teapot.x");
    // Groups the vertex indices by place; a group of two or more is a spot where the mesh keeps
    // separate vertices.
    std::map<PositionKey, std::vector<size_t>> atPosition;
    for (size_t i = 0; i < teapot.positions.size(); ++i) atPosition[KeyOf(teapot.positions[i])].push_back(i);
    size_t seamPositions = 0;
    for (const auto& [key, vertices] : atPosition) {
        if (vertices.size() < 2) continue;
        ++seamPositions;
        std::set<std::pair<long long, long long>> texcoords;
        for (size_t i : vertices) {
            const auto& uv = teapot.texcoords[i];
            // insert returns false in second when the rounded pair is already there, meaning two
            // vertices agree in both place and texture coordinates and should have been one.
            EXPECT_TRUE(texcoords.insert({std::llround(uv[0] * 1e4), std::llround(uv[1] * 1e4)}).second)
                << "vertex " << i << " duplicates another one at the same place";
            const Vec3& n = teapot.normals[i];
            // All vertices of a place are compared with the first of the group. Their normals must
            // agree, or the light would jump visibly across the texture's seam.
            const Vec3& first = teapot.normals[vertices[0]];
            EXPECT_NEAR(Length(Sub(n, first)), 0, 1e-4) << "vertex " << i << " creases the shading";
        }
    }
    EXPECT_GT(seamPositions, 0u) << "the texture's wrap-around seams should keep separate vertices";
    std::vector<bool> used(teapot.positions.size());
    for (const auto& f : teapot.faces)
        for (uint32_t k : f) used[k] = true;
    // A vertex that no face refers to keeps its initial false.
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "vertices no face uses";
}

TEST(TeapotMesh, IsOpenOnlyAtTheRimTheLidsEdgeAndTheEndsOfHandleAndSpout) {
    const xtext::Mesh teapot = xtext::ReadFile(kData + "teapot.x");
    // Edges between places: an edge of one face only is an open border, more than two is a fault.
    std::map<std::pair<PositionKey, PositionKey>, int> edges;
    for (const auto& f : teapot.faces)
        for (int k = 0; k < 3; ++k) {
            PositionKey a = KeyOf(teapot.positions[f[k]]), b = KeyOf(teapot.positions[f[(k + 1) % 3]]);
            // Neighbouring faces with the same winding run along a shared edge in opposite
            // directions. Sorting the ends gives both runs the same key, so the edge counts 2 and
            // not 1 twice.
            if (b < a) std::swap(a, b);
            ++edges[{a, b}];
        }
    std::map<PositionKey, std::vector<PositionKey>> border;
    for (const auto& [edge, faces] : edges) {
        ASSERT_LE(faces, 2);
        // A border edge is entered under both of its ends, so each border position lists its
        // neighbours and is itself a key of the map.
        if (faces == 1) border[edge.first].push_back(edge.second), border[edge.second].push_back(edge.first);
    }
    // Every border is a closed loop; count the loops.
    std::set<PositionKey> seen;
    int loops = 0;
    for (const auto& [start, neighbours] : border) {
        // Exactly two neighbours at every position means that no border ends or branches. Each
        // connected group of positions is then one closed loop, and counting groups counts loops.
        ASSERT_EQ(neighbours.size(), 2u) << "a border that does not close";
        if (seen.count(start)) continue;
        ++loops;
        std::vector<PositionKey> pending{start};
        // Visits everything reachable from start, with pending as a stack. A position may be
        // pushed more than once; the insert into seen lets only the first visit go on, which also
        // ends the walk. The lookup border[p] adds no entry, because every neighbour is a key
        // already.
        while (!pending.empty()) {
            const PositionKey p = pending.back();
            pending.pop_back();
            if (!seen.insert(p).second) continue;
            for (const PositionKey& q : border[p]) pending.push_back(q);
        }
    }
    EXPECT_EQ(loops, 6) << "rim, lid, both ends of the handle, both ends of the spout";
}

TEST(TeapotMesh, BodyIsWidestAThirdOfTheWayUpAtTwoThirdsOfTheHeightFromTheAxis) {
    const xtext::Mesh teapot = xtext::ReadFile(kData + "teapot.x");
    double top = -1e9, bottom = 1e9;
    for (const Vec3& p : teapot.positions) top = std::max(top, p.y), bottom = std::min(bottom, p.y);
    const double height = top - bottom;
    double widest = 0, atHeight = 0;
    for (size_t i = 0; i < teapot.faces.size(); ++i) {
        if (teapot.faceMaterials[i] != 0) continue;  // the body's subset
        for (uint32_t k : teapot.faces[i]) {
            const Vec3& p = teapot.positions[k];
            // Both values change together, so atHeight belongs to the vertex that set widest. The
            // strict comparison keeps the first of several equally wide vertices.
            if (std::hypot(p.x, p.z) > widest) widest = std::hypot(p.x, p.z), atHeight = p.y - bottom;
        }
    }
    // The ratios make the check independent of scale. For a height of 20, 2.0 / 3.15 is a radius
    // of about 12.7, and 0.9 / 3.15 puts the widest place about 5.7 above the bottom.
    EXPECT_NEAR(widest / height, 2.0 / 3.15, 0.01);
    EXPECT_NEAR(atHeight / height, 0.9 / 3.15, 0.03);
}

}  // namespace
