// What the geometry tests on a device share: a GraphicsDevice around the test's device, a program that
// draws positions in white, and the input signature it reads.
#pragma once

#include <string>
#include <vector>

#include "device/graphics_device.h"
#include "platform/d3d10/common/input_signature.h"
#include "platform/d3d10/layer_access.h"
#include "platform/d3dx10effect.h"
#include "tests/support/wrapper_test.h"

namespace geometrytest {

const std::string kFixtures = std::string(SOURCE_DIR) + "/tests/geometry/fixtures/";

inline const char* const kPositionVertex = R"(#version 450
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); })";

inline const char* const kWhiteFragment = R"(#version 450
layout(location = 0) out vec4 result;
void main() { result = vec4(1.0); })";

// A pass whose vertex shader reads the given float inputs, one location each, in order.
struct Pass {
    explicit Pass(std::vector<platform::d3d10::SignatureElement> inputs)
        : signature(platform::d3d10::EncodeInputSignature(inputs)) {
        desc = D3D10_PASS_DESC{};
        desc.pIAInputSignature = signature.data();
        desc.IAInputSignatureSize = signature.size();
    }
    std::vector<std::uint8_t> signature;
    D3D10_PASS_DESC desc;
};

inline platform::d3d10::SignatureElement Input(const char* semantic, std::uint32_t index, std::uint32_t location,
                                               std::uint32_t components) {
    return {semantic, index, location, components, platform::d3d10::SignatureComponent::Float};
}

inline bool IsWhite(const testsupport::Image& image, unsigned x, unsigned y) {
    const std::uint8_t* p = image.At(x, y);
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}
inline bool IsBlack(const testsupport::Image& image, unsigned x, unsigned y) {
    const std::uint8_t* p = image.At(x, y);
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

inline constexpr FLOAT kBlack[4] = {0, 0, 0, 1};

}  // namespace geometrytest
