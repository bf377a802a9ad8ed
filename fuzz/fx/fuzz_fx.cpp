// Feeds arbitrary bytes to the preprocessor and the fx front end, with includes answered by a virtual
// include handler and macros defined by the caller. The last byte chooses the options, so that whole
// effect files (the test fixtures, see seed_folders.txt) make good seeds as they are:
//   bit 0: strictness; bit 1: includes resolve; bit 2: the input carries caller macros.
// Bytes 0x01 split the rest into parts: the effect, then (with bit 2) a part of NAME=VALUE lines, then
// the virtual files. An include of any name opens the next virtual file in turn, or with none the
// effect itself (which exercises the depth and count bounds).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx10/effect/compiler/front_end.h"
#include "platform/d3dx10/effect/compiler/preprocessor.h"

namespace {

std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts(1);
    for (char c : s) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[size - 1];
    const bool strict = flags & 1;
    const bool includes = flags & 2;
    const bool macros = flags & 4;
    auto parts = Split(std::string(reinterpret_cast<const char*>(data), size - 1), '\x01');
    std::string source = parts[0];
    std::size_t next = 1;
    platform::effect::MacroDefinitions defines = {{"FUZZ", "1"}};
    if (macros && next < parts.size()) {
        for (const auto& line : Split(parts[next++], '\n')) {
            auto equals = line.find('=');
            defines.emplace_back(line.substr(0, equals), equals == std::string::npos ? "1" : line.substr(equals + 1));
        }
    }
    std::vector<std::string> files(parts.begin() + static_cast<std::ptrdiff_t>(next), parts.end());
    std::size_t turn = 0;
    int open = 0;
    platform::effect::IncludeOpener opener = [&](const platform::effect::IncludeRequest& r,
                                                 platform::effect::IncludedFile& file, std::string&) {
        if (!includes) return false;
        const std::string& text = files.empty() ? source : files[turn++ % files.size()];
        file.name = r.system ? "<" + r.requested + ">" : r.requested;
        file.contents = text;
        file.data = &text;
        ++open;
        file.close = [&open] { --open; };
        return true;
    };
    platform::effect::Diagnostics diagnostics;
    try {
        auto pre = platform::effect::Preprocess("fuzz.fx", source, defines, opener, diagnostics);
        if (!diagnostics.HasErrors()) platform::effect::ParseEffect(pre, {strict}, diagnostics);
    } catch (const platform::effect::BuildAborted&) {
    }
    // Every file the handler opened has been closed, however the build ended.
    if (open != 0) __builtin_trap();
    return 0;
}
