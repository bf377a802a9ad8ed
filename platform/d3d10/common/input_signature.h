// The input-signature blob of our layer: what a pass's vertex shader reads, by semantic, and at which
// GL attribute location. The effect framework writes it (D3D10_PASS_DESC::pIAInputSignature);
// CreateInputLayout reads it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::d3d10 {

enum class SignatureComponent : std::uint32_t { Float = 0, Int = 1, Uint = 2 };

struct SignatureElement {
    std::string semanticName;  // as written in the shader; matched without regard to case
    std::uint32_t semanticIndex = 0;
    std::uint32_t location = 0;    // GL vertex attribute location
    std::uint32_t components = 4;  // 1 to 4
    SignatureComponent type = SignatureComponent::Float;
};

std::vector<std::uint8_t> EncodeInputSignature(const std::vector<SignatureElement>& elements);
// False for anything that is not a well-formed blob; every count and length is checked.
bool DecodeInputSignature(const void* blob, std::size_t size, std::vector<SignatureElement>& elements);

// The distinct signatures a device has met, each under a small id; equal blobs share one, so the vertex
// arrays made for one pass serve every pass that reads the same inputs.
class InputSignatureTable {
public:
    // 0 stands for "no signature": what a program without one is drawn with.
    static constexpr unsigned kNone = 0;

    // The id of the blob, kNone for one that does not decode.
    unsigned Intern(const void* blob, std::size_t size);
    bool Known(unsigned id) const { return id != kNone && id <= entries_.size(); }
    // `id` must be Known.
    const std::vector<SignatureElement>& Elements(unsigned id) const { return entries_[id - 1]; }

private:
    std::unordered_map<std::string, unsigned> ids_;
    std::vector<std::vector<SignatureElement>> entries_;
};

}  // namespace platform::d3d10
