// Compiling and linking the GLSL of a pass into one GL program.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/d3dx10/effect/compiler/description.h"
#include "platform/d3dx10/effect/compiler/effect_cache.h"

namespace platform::effect {

// The linked program, or 0 with the GL log in `log`. Empty stages are left out.
unsigned LinkProgram(const std::array<std::string, kStageCount>& glsl, std::string& log);

// The GL program binaries of one effect's passes, kept in the effect cache for this driver (its
// vendor, renderer and version) where the driver offers binaries at all.
class ProgramBinaryCache {
public:
    // An empty directory keeps nothing.
    ProgramBinaryCache(const std::string& directory, const EffectCacheKey& key);
    // Pass `index` (in technique and pass order): from its cached binary when the driver takes it,
    // else linked from the GLSL, keeping its binary for the next time.
    unsigned Link(std::size_t index, const std::array<std::string, kStageCount>& glsl, std::string& log);
    // Writes the binaries when a pass had to be linked from its GLSL.
    void Store() const;

private:
    std::string directory_;
    EffectCacheKey key_;
    std::string driver_;
    std::vector<ProgramBinary> binaries_;
    bool changed_ = false;
};

}  // namespace platform::effect
