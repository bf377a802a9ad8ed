// The effect preprocessor: #define (with and without arguments), #undef, the conditionals, #include
// relative to the including file, #error, #line; #pragma is ignored except pack_matrix, which is kept
// for the shader compiler. The output keeps one line per source line so positions map back exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3dx10/effect/compiler/diagnostics.h"

namespace platform::effect {

struct PreprocessedSource {
    std::string text;  // every line ends in '\n'
    // Where each output line comes from: file index (as registered in Diagnostics) and line.
    std::vector<Location> lines;

    // The source place of a 1-based output line and column.
    Location Where(std::uint32_t outputLine, std::uint32_t column) const;
};

// One #include to resolve: the name as written, whether it was <name>, and the file it is in.
struct IncludeRequest {
    std::string requested;
    bool system = false;
    std::string includer;                // the name of the including file, as messages show it
    const void* includerData = nullptr;  // IncludedFile::data of the includer; null for the effect's own file
};

// What an opener gives back. `close`, when set, runs once the file and everything it includes are
// done, also when the build stops early.
struct IncludedFile {
    std::string name;  // the name messages use, and the folder nested includes start from
    std::string contents;
    const void* data = nullptr;
    std::function<void()> close;
};

// Resolves one #include. False when the file cannot be given; `error` then says why (empty for the
// plain "cannot open include file").
using IncludeOpener = std::function<bool(const IncludeRequest& request, IncludedFile& file, std::string& error)>;

using MacroDefinitions = std::vector<std::pair<std::string, std::string>>;

// The file system: the including file's folder first, then each of `folders` in order; in each, the
// exact name and then one that differs only in letter case. Back slashes separate folders too.
IncludeOpener FileSystemIncludes(std::vector<std::string> folders);
// The same without include folders.
bool OpenIncludeFromFileSystem(const IncludeRequest& request, IncludedFile& file, std::string& error);

// Preprocesses `contents` of `fileName`. Errors go to `diagnostics`; the output is still complete,
// so later stages can be skipped by the caller when errors were found.
PreprocessedSource Preprocess(const std::string& fileName, const std::string& contents, const MacroDefinitions& defines,
                              const IncludeOpener& open, Diagnostics& diagnostics);

inline constexpr unsigned kMaxIncludeDepth = 32;
// Bounds on the whole translation: how many files may be included (a file that includes another twice
// at every level doubles per level) and how large the output may grow.
inline constexpr unsigned kMaxIncludes = 4096;
inline constexpr std::size_t kMaxOutputBytes = std::size_t{256} << 20;

}  // namespace platform::effect
