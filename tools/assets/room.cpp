#include "tools/assets/room.h"

#include "tools/assets/shapes.h"

namespace assets {

namespace {

// Subsets draw in this order, the near occluders first: the furniture, the rug and the wall fittings
// stand in front of the shell from every eye point, so depth testing rejects the shell's hidden pixels
// before they are shaded.
enum RoomMaterial : uint32_t {
    kTable,
    kCrate,
    kPlaster,
    kLampShade,
    kRug,
    kWindow,
    kDoor,
    kPicture,
    kClock,
    kSigns,
    kFloor,
    kCeiling,
    kEastWall,
    kWestWall,
    kNorthWall,
    kSouthWall,
    kMaterialCount,
};

Material Textured(const char* name, const char* texture) {
    return {name, {1, 1, 1, 1}, 8, {0.1, 0.1, 0.1}, {0, 0, 0}, texture};
}

std::vector<Material> RoomMaterials() {
    std::vector<Material> materials(kMaterialCount);
    materials[kFloor] = Textured("Floor", "floor.png");
    materials[kCeiling] = Textured("Ceiling", "ceiling.png");
    materials[kEastWall] = Textured("EastWall", "bricks.png");
    materials[kWestWall] = Textured("WestWall", "stripes.png");
    materials[kNorthWall] = Textured("NorthWall", "stone.png");
    materials[kSouthWall] = Textured("SouthWall", "diamonds.png");
    materials[kWindow] = Textured("Window", "window.png");
    materials[kDoor] = Textured("Door", "door.png");
    materials[kPicture] = Textured("Picture", "picture.png");
    materials[kClock] = Textured("Clock", "clock.png");
    materials[kSigns] = Textured("Signs", "signs.png");
    materials[kTable] = Textured("Table", "wood.png");
    materials[kCrate] = Textured("Crate", "crate.png");
    materials[kPlaster] = {"Plaster", {0.7, 0.7, 0.68, 1}, 4, {0, 0, 0}, {0, 0, 0}, ""};
    materials[kLampShade] = Textured("LampShade", "lamp.png");
    materials[kRug] = Textured("Rug", "rug.png");
    materials[kLampShade].emissive = {0.6, 0.3, 0.1};
    return materials;
}

constexpr double kHalf = 80, kFloorY = -20, kCeilingY = 60;
// Wall fittings stand this far in front of their wall, enough for any depth buffer.
constexpr double kInset = 0.5;

// One cell of the 2 x 2 letter atlas: N, E / S, W.
TextureRect SignCell(int column, int row) { return {0.5 * column, 0.5 * row, 0.5 * column + 0.5, 0.5 * row + 0.5}; }

void AddShell(Mesh& mesh) {
    const double midY = (kFloorY + kCeilingY) / 2, halfHeight = (kCeilingY - kFloorY) / 2;
    const Vec3 up{0, 1, 0}, north{0, 0, 1};
    mesh.AddPanel(kFloor, {0, kFloorY, 0}, up, north, kHalf, kHalf, {0, 0, 4, 4});
    mesh.AddPanel(kCeiling, {0, kCeilingY, 0}, -up, north, kHalf, kHalf, {0, 0, 8, 8});
    mesh.AddPanel(kEastWall, {kHalf, midY, 0}, {-1, 0, 0}, up, kHalf, halfHeight, {0, 0, 4, 2});
    mesh.AddPanel(kWestWall, {-kHalf, midY, 0}, {1, 0, 0}, up, kHalf, halfHeight, {0, 0, 5, 1});
    mesh.AddPanel(kNorthWall, {0, midY, kHalf}, {0, 0, -1}, up, kHalf, halfHeight, {0, 0, 3, 1.5});
    mesh.AddPanel(kSouthWall, {0, midY, -kHalf}, {0, 0, 1}, up, kHalf, halfHeight, {0, 0, 6, 3});
}

void AddWallFittings(Mesh& mesh) {
    const Vec3 up{0, 1, 0};
    const double wall = kHalf - kInset;
    // East: a window towards the north end, its letter above it.
    mesh.AddPanel(kWindow, {wall, 20, 20}, {-1, 0, 0}, up, 22, 16);
    mesh.AddPanel(kSigns, {wall, 48, 20}, {-1, 0, 0}, up, 6, 6, SignCell(1, 0));
    // West: a door towards the south end, standing on the floor.
    mesh.AddPanel(kDoor, {-wall, kFloorY + 25, -30}, {1, 0, 0}, up, 12, 25);
    mesh.AddPanel(kSigns, {-wall, 45, -30}, {1, 0, 0}, up, 6, 6, SignCell(1, 1));
    // North: a wide picture left of centre as seen from the room.
    mesh.AddPanel(kPicture, {-25, 20, wall}, {0, 0, -1}, up, 24, 12);
    mesh.AddPanel(kSigns, {-25, 44, wall}, {0, 0, -1}, up, 6, 6, SignCell(0, 0));
    // South: a clock, its letter beside it rather than above.
    mesh.AddPanel(kClock, {30, 25, -wall}, {0, 0, 1}, up, 12, 12);
    mesh.AddPanel(kSigns, {2, 25, -wall}, {0, 0, 1}, up, 6, 6, SignCell(0, 1));
}

void AddFurniture(Mesh& mesh) {
    // Table, north-east corner: top and four legs.
    AddBox(mesh, kTable, {36, -7, 38}, {64, -5, 58}, 14);
    for (double x : {37.5, 60.5})
        for (double z : {39.5, 54.5}) AddBox(mesh, kTable, {x, kFloorY, z}, {x + 2, -7, z + 2}, 4, Against::Floor);
    // Crates, north-west corner: a big one, a small one on top, one beside.
    AddBox(mesh, kCrate, {-74, kFloorY, 52}, {-56, -2, 70}, 0, Against::Floor);
    AddBox(mesh, kCrate, {-70, -2, 55}, {-60, 8, 65});
    AddBox(mesh, kCrate, {-52, kFloorY, 63}, {-42, -10, 73}, 0, Against::Floor);
    // Plain pillar, south-west corner, floor to ceiling.
    AddBox(mesh, kPlaster, {-70, kFloorY, -70}, {-58, kCeilingY, -58}, 0, Against::FloorAndCeiling);
    // Lamp, south-east corner: foot, pole, and a shade open at both ends.
    const Vec3 lamp{60, kFloorY, -60};
    AddRing(mesh, kPlaster, {lamp, 5, 4, 1.5, 24, false, true, false});
    AddRing(mesh, kPlaster, {lamp + Vec3{0, 1.5, 0}, 0.8, 0.8, 34, 12, false, false, false});
    AddRing(mesh, kLampShade, {lamp + Vec3{0, 34, 0}, 9, 5, 12, 32, false, false, false});
    AddRing(mesh, kLampShade, {lamp + Vec3{0, 34, 0}, 9, 5, 12, 32, true, false, false});
    // Rug under the object, off-centre, its arrow pointing north.
    mesh.AddPanel(kRug, {8, kFloorY + 0.3, -6}, {0, 1, 0}, {0, 0, 1}, 22, 16);
}

}  // namespace

Mesh BuildRoom() {
    Mesh mesh;
    mesh.name = "Room";
    mesh.materials = RoomMaterials();
    AddShell(mesh);
    AddWallFittings(mesh);
    AddFurniture(mesh);
    return mesh;
}

}  // namespace assets
