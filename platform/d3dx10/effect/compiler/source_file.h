// Include names as projects written on other systems spell them: back slashes, any letter case.
#pragma once

#include <string>
#include <vector>

namespace platform::effect {

// An #include name with back slashes (single or doubled) as forward slashes and repeated slashes
// folded, so that "a\\b.fxh" and "a/b.fxh" name the same file.
std::string NormaliseIncludeName(const std::string& requested);

// Finds `relative` (already normalised) under `folder`: the exact name first, then, component by
// component, a name that differs only in letter case. Empty when nothing matches; `error` is set when
// a component matches more than one name.
std::string FindIgnoringCase(const std::string& folder, const std::string& relative, std::string& error);

}  // namespace platform::effect
