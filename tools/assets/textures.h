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

// Every image the room's materials name, plus "icon.png".
std::vector<NamedImage> BuildImages();

}  // namespace assets
