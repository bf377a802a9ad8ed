// The effect preprocessor: #define (with and without arguments), #undef, the conditionals, #include
// relative to the including file, #error, #line; #pragma is ignored except pack_matrix, which is kept
// for the shader compiler. The output keeps one line per source line so positions map back exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3dx10/effect/diagnostics.h"

namespace platform::effect {

struct PreprocessedSource {
    std::string text;  // every line ends in '\n'
    // Where each output line comes from: file index (as registered in Diagnostics) and line.
    std::vector<Location> lines;

    // The source place of a 1-based output line and column.
    Location Where(std::uint32_t outputLine, std::uint32_t column) const;
};

// Reads an included file. `requested` is the name as written, `system` is true for <name>,
// `includer` the name of the including file. On success fills `resolvedName` (the name messages
// use) and `contents`; on failure `contents` may hold the one-line reason (empty: not found).
using IncludeOpener = std::function<bool(const std::string& requested, bool system, const std::string& includer,
                                         std::string& resolvedName, std::string& contents)>;

using MacroDefinitions = std::vector<std::pair<std::string, std::string>>;

// The default opener: the file system, relative to the directory of the including file.
bool OpenIncludeFromFileSystem(const std::string& requested, bool system, const std::string& includer,
                               std::string& resolvedName, std::string& contents);

// Preprocesses `contents` of `fileName`. Errors go to `diagnostics`; the output is still complete,
// so later stages can be skipped by the caller when errors were found.
PreprocessedSource Preprocess(const std::string& fileName, const std::string& contents, const MacroDefinitions& defines,
                              const IncludeOpener& open, Diagnostics& diagnostics);

inline constexpr unsigned kMaxIncludeDepth = 32;

}  // namespace platform::effect
