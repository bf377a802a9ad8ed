// The room's images and the window icon, drawn procedurally.
#pragma once

#include <string>
#include <vector>

#include "tools/assets/image.h"

namespace assets {

struct NamedImage {
    std::string fileName;
    Image image;
    bool isTexture;  // textures keep away from pure black; the icon keeps its transparent corners
};

// Every image the room's materials name, plus the window icon's set: "icon.png" (48 pixels), "icon-32.png"
// and "icon-16.png".
std::vector<NamedImage> BuildImages();

}  // namespace assets
