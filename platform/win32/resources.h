// Icons and cursors as the back ends need them.
#pragma once

#include <vector>

#include "platform/win32.h"

namespace platform::win32 {

// The program's own icon is resource 101 of its module.
constexpr WORD kProgramIconId = 101;

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // rows top-down
};

// The pictures of an icon, largest first, or null for icons without any (the system's stock icons).
const std::vector<IconImage>* IconImagesOf(HICON icon);
bool IsArrowCursor(HCURSOR cursor);

// The PNGs of the program's icon set embedded at build time, largest first (none when the build had none).
struct EmbeddedPng {
    const unsigned char* bytes;
    unsigned size;
};
extern const EmbeddedPng kEmbeddedIcons[];
extern const unsigned kEmbeddedIconCount;

}  // namespace platform::win32
