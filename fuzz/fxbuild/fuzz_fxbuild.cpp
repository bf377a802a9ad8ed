// Feeds arbitrary bytes to the whole effect build that needs no GL: preprocessor, front end, the
// nesting bounds, glslang on the compiler's own stack, SPIRV-Cross and the linking of the stages. The
// last byte chooses the options, so that whole effect files (the fixtures) make good seeds as they are:
//   bit 0: strictness; bit 1: row-major packing; bit 2: includes resolve (to the input itself).
// No cache folder: every input goes through the compiler.
#include <cstdint>
#include <string>

#include "platform/d3dx10/effect/compiler/builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[size - 1];
    std::string source(reinterpret_cast<const char*>(data), size - 1);
    platform::effect::BuildOptions options;
    options.strict = flags & 1;
    options.rowMajorDefault = flags & 2;
    options.defines = {{"FUZZ", "1"}};
    const bool includes = flags & 4;
    options.open = [&](const platform::effect::IncludeRequest& r, platform::effect::IncludedFile& file, std::string&) {
        if (!includes) return false;
        file.name = r.requested;
        file.contents = source;
        return true;
    };
    platform::effect::Diagnostics diagnostics;
    platform::effect::BuiltEffect built;
    platform::effect::BuildEffect("fuzz.fx", source, options, diagnostics, built);
    return 0;
}
