// An input layout: its validated elements and, per vertex-input signature it is drawn with, the
// vertex-array object that reads them into that signature's attribute locations.
#pragma once

#include <vector>

#include "platform/d3d10/device_child.h"
#include "platform/d3d10/vertex_bindings.h"

namespace platform::d3d10 {

class InputLayout final : public DeviceChild<ID3D10InputLayout> {
public:
    // `signature` is the interned id of the signature the layout was made against.
    InputLayout(Device* device, ID3D10Device* deviceInterface, std::vector<LayoutElement> elements, unsigned signature);
    ~InputLayout() override;

    // Validates the elements and matches them against the signature blob (E_INVALIDARG when the
    // platform would refuse them); fills `resolved` with the elements as the layout keeps them.
    static HRESULT Resolve(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                           SIZE_T signatureSize, std::vector<LayoutElement>& resolved);

    // The vertex array that feeds the signature `inputs` (kNone: the layout's own), or null when the
    // layout cannot feed it.
    VertexArray* ArrayFor(unsigned inputs, const InputSignatureTable& table) {
        return arrays_.For(inputs == InputSignatureTable::kNone ? signature_ : inputs, table, elements_);
    }
    void ForgetStreams() { arrays_.ForgetStreams(); }

private:
    std::vector<LayoutElement> elements_;
    unsigned signature_;
    VertexArrayCache arrays_;
};

inline InputLayout* Impl(ID3D10InputLayout* l) { return static_cast<InputLayout*>(l); }

}  // namespace platform::d3d10
