// Names for parameterised cases: gtest takes only letters, digits and underscores, and CTest names each
// case after them, so a readable label ("reverse subtract", "room.x") becomes "reverse_subtract", "room_x".
#pragma once

#include <string>

namespace testsupport {

inline std::string CaseName(std::string label) {
    for (char& c : label)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '_';
    return label.empty() ? std::string("Unnamed") : label;
}

}  // namespace testsupport
