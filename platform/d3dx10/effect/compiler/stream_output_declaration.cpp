/*
 * Parses a stream-output declaration and later checks it against a shader's real outputs. Parsing
 * splits the text at semicolons and turns each part into an entry with slot, semantic and
 * component range, leaving the count at 0 where a named output has no mask. Resolving replaces
 * those zeros with the output's width and enforces the limits that depend on it. Strides are
 * meaningful only after that, since an unresolved count adds no bytes. The first problem stops the
 * work with a message, so the entries may then be only partly filled.
 */
#include "platform/d3dx10/effect/compiler/stream_output_declaration.h"

#include <cctype>

#include "platform/d3dx10/effect/compiler/reflection.h"

namespace platform::effect {
namespace {

std::string Trim(const std::string& s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(begin, end - begin);
}

// Position and colour letters give the same indices, so a mask may mix them: "xg" reads as "xy".
// Upper-case letters are not accepted.
int ComponentOf(char c) {
    switch (c) {
        case 'x':
        case 'r':
            return 0;
        case 'y':
        case 'g':
            return 1;
        case 'z':
        case 'b':
            return 2;
        case 'w':
        case 'a':
            return 3;
    }
    return -1;
}

// A mask must be a rising run without holes, because an entry stores just a start and a count:
// "zw" becomes start 2, count 2. The entry's text must be set beforehand, as the messages quote
// it.
bool ParseMask(const std::string& mask, StreamOutputEntry& entry, std::string& error) {
    const std::string shown = "'" + entry.text + "': ";
    if (mask.empty() || mask.size() > 4) {
        error = shown + "'." + mask + "' is not a component mask (one to four of x, y, z, w)";
        return false;
    }
    int previous = -1;
    for (char c : mask) {
        int component = ComponentOf(c);
        if (component < 0) {
            error = shown + "'." + mask + "' is not a component mask (one to four of x, y, z, w)";
            return false;
        }
        // Also catches repeats such as "xx". It comes before the gap test, which would otherwise
        // report "yx" as a gap.
        if (component <= previous) {
            error = shown + "the components of mask '." + mask + "' are out of order";
            return false;
        }
        if (previous >= 0 && component != previous + 1) {
            error = shown + "mask '." + mask + "' leaves a gap between its components";
            return false;
        }
        previous = component;
    }
    entry.startComponent = static_cast<std::uint32_t>(ComponentOf(mask[0]));
    entry.componentCount = static_cast<std::uint32_t>(mask.size());
    return true;
}

bool ParseEntry(const std::string& text, StreamOutputEntry& entry, std::string& error) {
    entry.text = text;
    std::string rest = text;
    if (std::size_t colon = rest.find(':'); colon != std::string::npos) {
        std::string slot = Trim(rest.substr(0, colon));
        // Exactly one digit is accepted, so "10" is refused here while "5" gets the range message
        // below. Without a colon the slot stays 0.
        if (slot.size() != 1 || !std::isdigit(static_cast<unsigned char>(slot[0]))) {
            error = "'" + text + "': '" + slot + "' is not an output slot (0 to 3)";
            return false;
        }
        entry.slot = static_cast<std::uint32_t>(slot[0] - '0');
        if (entry.slot >= kStreamOutputSlots) {
            error = "'" + text + "': output slot " + slot + " is out of range (0 to 3)";
            return false;
        }
        rest = Trim(rest.substr(colon + 1));
    }
    std::string semantic = rest, mask;
    bool hasMask = false;
    if (std::size_t dot = rest.find('.'); dot != std::string::npos) {
        semantic = Trim(rest.substr(0, dot));
        mask = Trim(rest.substr(dot + 1));
        // Kept apart from the mask text so that "POSITION." with nothing after the dot reaches
        // ParseMask and is refused, instead of passing as unmasked.
        hasMask = true;
    }
    const bool gap = semantic == "$SKIP" || semantic == "$skip";
    bool named = !semantic.empty() && (std::isalpha(static_cast<unsigned char>(semantic[0])) || semantic[0] == '_');
    for (char c : semantic) named = named && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!gap && !named) {
        error = "'" + text + "': '" + semantic + "' is not a semantic";
        return false;
    }
    if (!gap) {
        SplitSemantic(semantic, entry.semanticName, entry.semanticIndex);
        // What remains after the name is the index, which may have five digits at most:
        // TEXCOORD123456 is refused.
        if (semantic.size() - entry.semanticName.size() > 5) {
            error = "'" + text + "': the index of '" + semantic + "' is too large";
            return false;
        }
    }
    if (hasMask) return ParseMask(mask, entry, error);
    if (gap) entry.componentCount = 4;
    return true;
}

}  // namespace

bool ParseStreamOutputDeclaration(const std::string& text, std::vector<StreamOutputEntry>& entries,
                                  std::string& error) {
    entries.clear();
    std::size_t begin = 0;
    // After the last part, begin is one past the size and ends the loop. Empty text and a trailing
    // ';' yield an empty part, which is skipped.
    while (begin <= text.size()) {
        std::size_t end = text.find(';', begin);
        if (end == std::string::npos) end = text.size();
        std::string part = Trim(text.substr(begin, end - begin));
        begin = end + 1;
        if (part.empty()) continue;
        if (entries.size() >= kStreamOutputComponents) {
            error = "more than " + std::to_string(kStreamOutputComponents) + " entries";
            return false;
        }
        StreamOutputEntry entry;
        if (!ParseEntry(part, entry, error)) return false;
        entries.push_back(std::move(entry));
    }
    if (entries.empty()) {
        error = "the declaration names no outputs";
        return false;
    }
    bool anyWritten = false;
    for (const auto& e : entries) anyWritten = anyWritten || !e.semanticName.empty();
    if (!anyWritten) {
        error = "the declaration has only gaps";
        return false;
    }
    // With several output slots, the platform streams one entry into each.
    std::array<unsigned, kStreamOutputSlots> perSlot{};
    unsigned slots = 0;
    // Gaps count as entries here. POSITION.xyz; SIZE is fine in slot 0 alone, but adding
    // 1:VELOCITY brings a second slot into use and makes slot 0's two entries an error.
    for (const auto& e : entries)
        if (perSlot[e.slot]++ == 0) ++slots;
    for (std::uint32_t s = 0; s < kStreamOutputSlots && slots > 1; ++s) {
        if (perSlot[s] > 1) {
            error = "output slot " + std::to_string(s) + " takes " + std::to_string(perSlot[s]) +
                    " entries; with more than one output slot each slot takes one";
            return false;
        }
    }
    return true;
}

bool ResolveStreamOutput(std::vector<StreamOutputEntry>& entries, const std::vector<InterfaceVariable>& outputs,
                         const std::string& stage, std::string& error) {
    std::uint32_t total = 0;
    for (auto& e : entries) {
        if (!e.semanticName.empty()) {
            const InterfaceVariable* written = nullptr;
            for (const auto& v : outputs)
                if (v.semanticName == e.semanticName && v.semanticIndex == e.semanticIndex) written = &v;
            if (!written) {
                error = "'" + e.text + "': the " + stage + " shader writes no output " + e.semanticName +
                        std::to_string(e.semanticIndex);
                return false;
            }
            if (e.componentCount == 0) e.componentCount = written->components;
            // VELOCITY.zw on a three-component output gives 2 + 2 = 4 > 3 and fails.
            if (e.startComponent + e.componentCount > written->components) {
                error = "'" + e.text + "': the mask reaches component " +
                        std::to_string(e.startComponent + e.componentCount) + " of " + e.semanticName +
                        std::to_string(e.semanticIndex) + ", which has " + std::to_string(written->components);
                return false;
            }
        }
        // Gaps use up the limit too, and the total runs across all slots together.
        total += e.componentCount;
    }
    if (total > kStreamOutputComponents) {
        error = "the declaration streams out " + std::to_string(total) + " components; at most " +
                std::to_string(kStreamOutputComponents) + " are allowed";
        return false;
    }
    return true;
}

// Four bytes per component, gaps included, so skipped bytes still separate one vertex from the
// next.
std::array<std::uint32_t, kStreamOutputSlots> StreamOutputStrides(const std::vector<StreamOutputEntry>& entries) {
    std::array<std::uint32_t, kStreamOutputSlots> strides{};
    for (const auto& e : entries) strides[e.slot] += 4 * e.componentCount;
    return strides;
}

}  // namespace platform::effect
