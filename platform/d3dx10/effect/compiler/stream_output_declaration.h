// The stream-output declaration of ConstructGSWithSO: "POSITION.xyz; 1:VELOCITY.xyz; $SKIP.xy; SIZE",
// entries separated by ';', each an optional output slot and ':', a semantic with its index (or $SKIP
// for a gap) and an optional component mask. Parsed by the front end, resolved against the outputs of
// the shader that streams out when the pass is emitted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::effect {

struct InterfaceVariable;

struct StreamOutputEntry {
    std::uint32_t slot = 0;
    std::string semanticName;  // upper case, without the index; empty for a gap
    std::uint32_t semanticIndex = 0;
    std::uint32_t startComponent = 0;
    std::uint32_t componentCount = 0;  // 0: every component of the output (a gap without a mask takes 4)
    std::string text;                  // the entry as written, for messages
};

inline constexpr std::uint32_t kStreamOutputSlots = 4;
inline constexpr std::uint32_t kStreamOutputComponents = 64;

// False with the reason in `error` for a declaration that is not well formed.
bool ParseStreamOutputDeclaration(const std::string& text, std::vector<StreamOutputEntry>& entries, std::string& error);

// Fills in the component counts from the outputs of the shader (`stage` names it in messages) and
// checks the entries against them: each semantic written, each mask within its output, within the
// platform's limits. False with the reason in `error`.
bool ResolveStreamOutput(std::vector<StreamOutputEntry>& entries, const std::vector<InterfaceVariable>& outputs,
                         const std::string& stage, std::string& error);

// Bytes one vertex takes in each output slot (0 for a slot the declaration does not use).
std::array<std::uint32_t, kStreamOutputSlots> StreamOutputStrides(const std::vector<StreamOutputEntry>& entries);

}  // namespace platform::effect
