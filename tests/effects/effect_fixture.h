// Effects on a headless device: loading the fixtures and drawing triangles through a pass.
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx10.h"
#include "tests/support/wrapper_test.h"

namespace effecttest {

using testsupport::Com;

inline std::string Fixture(const std::string& relative) {
    return std::string(SOURCE_DIR) + "/tests/effects/fixtures/" + relative;
}

class EffectTest : public testsupport::WrapperTest {
protected:
    // Builds a fixture; fails the test with the compiler's text when it does not build.
    Com<ID3D10Effect> Load(const std::string& relative, UINT flags = D3D10_SHADER_ENABLE_STRICTNESS) {
        ID3D10Effect* effect = nullptr;
        ID3D10Blob* errors = nullptr;
        HRESULT hr = D3DX10CreateEffectFromFileA(Fixture(relative).c_str(), nullptr, nullptr, "fx_4_0", flags, 0,
                                                 device, nullptr, nullptr, &effect, &errors, nullptr);
        EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        if (errors) errors->Release();
        return Com<ID3D10Effect>::Adopt(effect);
    }

    // Draws a triangle list of float3 positions through `pass`, with an input layout made against
    // the pass's input signature.
    void Draw(ID3D10EffectPass* pass, const std::vector<float>& positions) {
        D3D10_PASS_DESC desc;
        ASSERT_EQ(pass->GetDesc(&desc), S_OK);
        D3D10_INPUT_ELEMENT_DESC element = {
            "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
        ID3D10InputLayout* layout = nullptr;
        ASSERT_EQ(device->CreateInputLayout(&element, 1, desc.pIAInputSignature, desc.IAInputSignatureSize, &layout),
                  S_OK);
        auto heldLayout = Com<ID3D10InputLayout>::Adopt(layout);
        D3D10_BUFFER_DESC bd = {static_cast<UINT>(positions.size() * sizeof(float)), D3D10_USAGE_DEFAULT,
                                D3D10_BIND_VERTEX_BUFFER, 0, 0};
        D3D10_SUBRESOURCE_DATA data = {positions.data(), 0, 0};
        ID3D10Buffer* buffer = nullptr;
        ASSERT_EQ(device->CreateBuffer(&bd, &data, &buffer), S_OK);
        auto heldBuffer = Com<ID3D10Buffer>::Adopt(buffer);
        UINT stride = 12, offset = 0;
        device->IASetInputLayout(layout);
        device->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        ASSERT_EQ(pass->Apply(0), S_OK);
        device->Draw(static_cast<UINT>(positions.size() / 3), 0);
        device->IASetInputLayout(nullptr);
    }

    void Clear(const testsupport::Target& target, float r = 0, float g = 0, float b = 0, float a = 0) {
        const FLOAT colour[4] = {r, g, b, a};
        device->ClearRenderTargetView(target.view.get(), colour);
    }
};

// The pixel of a 64 x 64 target that clip-space point (x, y) falls on (row 0 at the top).
struct Pixel {
    unsigned x, y;
};
inline Pixel PixelOf(float x, float y, unsigned size = 64) {
    return {static_cast<unsigned>((x + 1.0f) * 0.5f * size), static_cast<unsigned>((1.0f - y) * 0.5f * size)};
}

}  // namespace effecttest
