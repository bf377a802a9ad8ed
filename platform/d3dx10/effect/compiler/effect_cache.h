// The compiled-effect cache: what glslang and SPIRV-Cross produce for an effect (the constant-buffer
// layouts and each pass's GLSL with its bindings) kept on disk, so that a second start-up skips
// them; and, beside it, the GL program binaries of the passes where the driver offers them.
//
// An entry is found by a hash of its key and trusted only when the key stored in it is the same byte
// for byte: the text the shader compiler sees, the files it came from, the macros, the flags and the
// version of this compiler and of glslang and SPIRV-Cross. Every size and count read from an entry is
// checked against what remains; a corrupt, truncated or stale entry is rebuilt and written again.
// Entries are written to a temporary file and renamed into place, so a reader never sees half of one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx10/effect/compiler/description.h"
#include "platform/d3dx10/effect/compiler/pass_program.h"
#include "platform/d3dx10/effect/compiler/reflection.h"

namespace platform::effect {

// The cache folder: $XDG_CACHE_HOME/MirrorRoom/effects, else ~/.cache/MirrorRoom/effects; empty when
// PLATFORM_EFFECT_CACHE=0 or neither variable is set.
std::string EffectCacheDirectory();

struct EffectCacheKey {
    std::string material;  // everything the build's result depends on
    std::string name;      // the entry's file name, from a hash of `material`
};

struct EffectCacheKeyParts {
    const std::string* compilerInput = nullptr;  // the HLSL the shader compiler sees
    std::vector<std::string> files;              // the effect and its includes
    std::vector<std::pair<std::string, std::string>> macros;
    bool strict = false;
    bool rowMajorDefault = false;
};
EffectCacheKey MakeEffectCacheKey(const EffectCacheKeyParts& parts);

// What the cache keeps of a build.
struct CachedCompile {
    std::vector<BlockLayout> blocks;               // of the reflection compile
    std::vector<std::vector<PassProgram>> passes;  // per technique, per pass
};

// False when there is no entry or it cannot be trusted; `description` is this build's front-end
// output, which the entry's techniques, passes and indices must fit.
bool LoadCachedCompile(const std::string& directory, const EffectCacheKey& key, const EffectDescription& description,
                       CachedCompile& out);
// Best effort: a folder that cannot be made or written only costs the time.
void StoreCachedCompile(const std::string& directory, const EffectCacheKey& key, const CachedCompile& compile);

// GL program binaries of an effect's passes (in technique and pass order), for one driver identity.
struct ProgramBinary {
    std::uint32_t format = 0;
    std::vector<std::uint8_t> bytes;  // empty: none
};
bool LoadProgramBinaries(const std::string& directory, const EffectCacheKey& key, const std::string& driver,
                         std::vector<ProgramBinary>& out);
void StoreProgramBinaries(const std::string& directory, const EffectCacheKey& key, const std::string& driver,
                          const std::vector<ProgramBinary>& binaries);

// Counts since the process started, for tests and benchmarks.
struct EffectCacheCounters {
    std::uint64_t hits = 0;      // builds that skipped the shader compiler
    std::uint64_t misses = 0;    // builds that found no entry
    std::uint64_t rejected = 0;  // entries found but not trusted (corrupt, truncated, stale)
    std::uint64_t stored = 0;
    std::uint64_t storeFailures = 0;
    std::uint64_t binariesLoaded = 0;  // GL programs made from a cached binary
    std::uint64_t binariesStored = 0;  // files of binaries written
};
EffectCacheCounters EffectCacheStatistics();
void CountProgramBinaryLoaded();

}  // namespace platform::effect
