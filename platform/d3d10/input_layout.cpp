#include "platform/d3d10/input_layout.h"

#include <strings.h>

#include "platform/d3d10/device.h"

namespace platform::d3d10 {
namespace {

constexpr UINT kMaxElements = 32;
constexpr UINT kMaxStride = 2048;

bool SameSemantic(const char* a, UINT indexA, const char* b, UINT indexB) {
    return indexA == indexB && strcasecmp(a, b) == 0;
}

}  // namespace

HRESULT InputLayout::Build(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                           SIZE_T signatureSize, std::vector<LayoutElement>& resolved) {
    resolved.clear();
    if (count > kMaxElements || (count && !elements)) return E_INVALIDARG;
    std::vector<SignatureElement> inputs;
    if (!DecodeInputSignature(signature, signatureSize, inputs)) return E_INVALIDARG;

    UINT slotEnd[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    int slotClass[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT];
    UINT slotStep[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    for (int& c : slotClass) c = -1;
    for (UINT i = 0; i < count; ++i) {
        const D3D10_INPUT_ELEMENT_DESC& e = elements[i];
        if (!e.SemanticName || !e.SemanticName[0]) return E_INVALIDARG;
        const VertexFormatInfo* format = FindVertexFormat(e.Format);
        if (!format || e.InputSlot >= D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT) return E_INVALIDARG;
        if (e.InputSlotClass != D3D10_INPUT_PER_VERTEX_DATA && e.InputSlotClass != D3D10_INPUT_PER_INSTANCE_DATA)
            return E_INVALIDARG;
        if (e.InputSlotClass == D3D10_INPUT_PER_VERTEX_DATA && e.InstanceDataStepRate != 0) return E_INVALIDARG;
        // One slot is read either per vertex or per instance, at one rate.
        int& cls = slotClass[e.InputSlot];
        if (cls >= 0 && (cls != int(e.InputSlotClass) || slotStep[e.InputSlot] != e.InstanceDataStepRate))
            return E_INVALIDARG;
        cls = int(e.InputSlotClass);
        slotStep[e.InputSlot] = e.InstanceDataStepRate;
        for (UINT j = 0; j < i; ++j)
            if (SameSemantic(elements[j].SemanticName, elements[j].SemanticIndex, e.SemanticName, e.SemanticIndex))
                return E_INVALIDARG;
        UINT offset = e.AlignedByteOffset;
        if (offset == D3D10_APPEND_ALIGNED_ELEMENT) {
            UINT align = format->bytes >= 4 ? 4 : format->bytes;
            offset = (slotEnd[e.InputSlot] + align - 1) / align * align;
        }
        if (offset > kMaxStride || format->bytes > kMaxStride - offset) return E_INVALIDARG;
        slotEnd[e.InputSlot] = std::max(slotEnd[e.InputSlot], offset + format->bytes);
        resolved.push_back({e.SemanticName, e.SemanticIndex, format, e.InputSlot, offset,
                            e.InputSlotClass == D3D10_INPUT_PER_INSTANCE_DATA, e.InstanceDataStepRate});
    }

    // Every input the shader reads must come from the layout; layout elements it does not read are fine.
    if (FirstUnfedInput(resolved, inputs)) return E_INVALIDARG;
    return S_OK;
}

InputLayout::InputLayout(Device* device, ID3D10Device* deviceInterface, std::vector<LayoutElement> elements,
                         unsigned signature)
    : DeviceChild("ID3D10InputLayout", device, deviceInterface),
      elements_(std::move(elements)),
      signature_(signature) {}

InputLayout::~InputLayout() {
    GLState& gl = Owner()->GL();
    arrays_.ForEachArray([&](GLuint vao) {
        if (gl.BoundVertexArray() == vao) gl.BindVertexArray(0);
    });
}

}  // namespace platform::d3d10
