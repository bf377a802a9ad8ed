// An input layout: the vertex-array object that reads the layout's elements into the attribute
// locations of the signature it was made against. Each vertex-array object remembers the buffers last
// bound to it, so a draw only rebinds what changed.
#pragma once

#include <epoxy/gl.h>

#include <array>

#include "platform/d3d10/device_child.h"

namespace platform::d3d10 {

// Buffers are told apart by serial: a GL name can be reused while a vertex array still holds the old one.
struct VertexStream {
    unsigned serial = 0;
    GLuint buffer = 0;
    UINT stride = 0;
    UINT offset = 0;
    bool operator==(const VertexStream&) const = default;
};

struct VertexArray {
    GLuint vao = 0;
    unsigned slotMask = 0;  // input slots the layout reads
    std::array<VertexStream, D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> streams{};
    unsigned indexSerial = 0;
};

class InputLayout final : public DeviceChild<ID3D10InputLayout> {
public:
    InputLayout(Device* device, ID3D10Device* deviceInterface, const VertexArray& array);
    ~InputLayout() override;

    // Validates the elements and matches them against the signature blob (E_INVALIDARG when the
    // platform would refuse them). With `create`, fills a new vertex-array object into `array`.
    static HRESULT Build(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                         SIZE_T signatureSize, bool create, VertexArray& array);

    VertexArray& Array() { return array_; }

private:
    VertexArray array_;
};

inline InputLayout* Impl(ID3D10InputLayout* l) { return static_cast<InputLayout*>(l); }

}  // namespace platform::d3d10
