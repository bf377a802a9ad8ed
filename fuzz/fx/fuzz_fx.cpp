// Feeds arbitrary bytes to the preprocessor and the fx front end. The first byte chooses strictness
// and whether includes resolve (to the input itself, which exercises the depth limit).
#include <cstdint>
#include <string>

#include "platform/d3dx10/effect/front_end.h"
#include "platform/d3dx10/effect/preprocessor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool strict = data[0] & 1;
    const bool includes = data[0] & 2;
    std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
    platform::effect::IncludeOpener open = [&](const std::string&, bool, const std::string&, std::string& resolved,
                                               std::string& contents) {
        if (!includes) return false;
        resolved = "self.fx";
        contents = source;
        return true;
    };
    platform::effect::Diagnostics diagnostics;
    try {
        auto pre = platform::effect::Preprocess("fuzz.fx", source, {{"FUZZ", "1"}}, open, diagnostics);
        if (!diagnostics.HasErrors()) platform::effect::ParseEffect(pre, {strict}, diagnostics);
    } catch (const platform::effect::BuildAborted&) {
    }
    return 0;
}
