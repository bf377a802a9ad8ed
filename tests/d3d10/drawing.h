// Small programs and buffers for drawing tests: 2D positions in clip space, a uniform colour.
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "platform/d3d10/common/input_signature.h"
#include "platform/d3d10/layer_access.h"
#include "tests/support/device.h"

namespace d3d10test {

using testsupport::Com;

// Position (location 0, float2) in, uniform colour (location 0) out.
inline const char* kFlatVertex = R"(#version 450
layout(location = 0) in vec2 position;
void main() { gl_Position = vec4(position, 0.5, 1.0); })";
inline const char* kFlatFragment = R"(#version 450
layout(location = 0) uniform vec4 color;
layout(location = 0) out vec4 result;
void main() { result = color; })";

inline std::vector<std::uint8_t> PositionSignature() {
    return platform::d3d10::EncodeInputSignature({{"POSITION", 0, 0, 2, platform::d3d10::SignatureComponent::Float}});
}

inline Com<ID3D10Buffer> MakeVertexBuffer(ID3D10Device* device, const std::vector<float>& data,
                                          D3D10_USAGE usage = D3D10_USAGE_DEFAULT) {
    D3D10_BUFFER_DESC desc{UINT(data.size() * sizeof(float)), usage, D3D10_BIND_VERTEX_BUFFER,
                           usage == D3D10_USAGE_DYNAMIC ? D3D10_CPU_ACCESS_WRITE : 0u, 0};
    D3D10_SUBRESOURCE_DATA init{data.data(), 0, 0};
    ID3D10Buffer* buffer = nullptr;
    EXPECT_EQ(device->CreateBuffer(&desc, &init, &buffer), S_OK);
    return Com<ID3D10Buffer>::Adopt(buffer);
}

// A program plus the position-only layout, bound and ready for position buffers of stride 8.
class FlatPipeline {
public:
    explicit FlatPipeline(ID3D10Device* device, const char* fragmentSource = kFlatFragment) : device_(device) {
        program_ = testsupport::CompileProgram(kFlatVertex, fragmentSource);
        D3D10_INPUT_ELEMENT_DESC element{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
        auto signature = PositionSignature();
        ID3D10InputLayout* layout = nullptr;
        EXPECT_EQ(device->CreateInputLayout(&element, 1, signature.data(), signature.size(), &layout), S_OK);
        layout_ = Com<ID3D10InputLayout>::Adopt(layout);
        Use();
    }
    ~FlatPipeline() {
        device_->IASetInputLayout(nullptr);
        platform::d3d10::SetProgram(device_, 0);
        testsupport::DeleteProgram(program_);
    }
    void Use() {
        platform::d3d10::SetProgram(device_, program_);
        device_->IASetInputLayout(layout_.get());
        device_->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }
    void Color(float r, float g, float b, float a, int location = 0) {
        glProgramUniform4f(program_, location, r, g, b, a);
    }
    // Draws the triangles of `positions` (x, y pairs) from slot 0.
    void Draw(const std::vector<float>& positions) {
        auto buffer = MakeVertexBuffer(device_, positions);
        ID3D10Buffer* buffers[] = {buffer.get()};
        UINT stride = 8, offset = 0;
        device_->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        device_->Draw(UINT(positions.size() / 2), 0);
    }

private:
    ID3D10Device* device_;
    unsigned program_ = 0;
    Com<ID3D10InputLayout> layout_;
};

// Two triangles covering clip space from (x0, y0) to (x1, y1), clockwise on screen.
inline std::vector<float> Rectangle(float x0, float y0, float x1, float y1) {
    return {x0, y0, x0, y1, x1, y0, x1, y0, x0, y1, x1, y1};
}

}  // namespace d3d10test
