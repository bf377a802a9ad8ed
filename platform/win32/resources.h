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

// The picture of an icon, or null for icons without one (the system's stock icons).
const IconImage* IconImageOf(HICON icon);
bool IsArrowCursor(HCURSOR cursor);

// The PNG embedded in the program at build time (empty when the build had none).
extern const unsigned char kEmbeddedIconPng[];
extern const unsigned kEmbeddedIconPngSize;

}  // namespace platform::win32
