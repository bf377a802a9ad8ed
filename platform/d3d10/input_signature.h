// The input-signature blob of our layer: what a pass's vertex shader reads, by semantic, and at which
// GL attribute location. The effect framework writes it (D3D10_PASS_DESC::pIAInputSignature);
// CreateInputLayout reads it.
#pragma once

#include <cstdint>
#include <string>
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

}  // namespace platform::d3d10
