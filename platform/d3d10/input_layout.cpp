/*
 * Validates a vertex layout description and turns it into elements with concrete byte offsets.
 * Resolve checks the elements in order, tracking for each input slot how it is read and where its
 * data ends, and then matches the result against the inputs decoded from the shader's signature.
 * An InputLayout is built from a resolved list and does no checking of its own. On destruction it
 * makes sure the device's GL state cache does not keep one of its vertex arrays as the bound one.
 */
#include "platform/d3d10/input_layout.h"

#include <strings.h>

#include "platform/core/diagnostics.h"
#include "platform/d3d10/device.h"

namespace platform::d3d10 {
namespace {

constexpr UINT kMaxElements = 32;
// Bounds the end of an element within its vertex; the stride itself comes later, with the vertex
// buffer.
constexpr UINT kMaxStride = 2048;

// Semantic names ignore case, so "Position" 0 and "POSITION" 0 are the same semantic, while
// TEXCOORD 0 and TEXCOORD 1 differ.
bool SameSemantic(const char* a, UINT indexA, const char* b, UINT indexB) {
    return indexA == indexB && strcasecmp(a, b) == 0;
}

}  // namespace

// On refusal, resolved may hold the elements accepted before the bad one, so its contents count
// only with S_OK.
HRESULT InputLayout::Resolve(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                             SIZE_T signatureSize, std::vector<LayoutElement>& resolved) {
    constexpr const char* call = "CreateInputLayout";
    resolved.clear();
    if (count > kMaxElements) return Refuse(E_INVALIDARG, "%s: NumElements %u exceeds %u", call, count, kMaxElements);
    // A null array is accepted with a count of 0; such a layout then succeeds only if
    // FirstUnfedInput finds no input lacking an element.
    if (count && !elements) return Refuse(E_INVALIDARG, "%s: pInputElementDescs is null for %u elements", call, count);
    std::vector<SignatureElement> inputs;
    if (!DecodeInputSignature(signature, signatureSize, inputs))
        return Refuse(E_INVALIDARG,
                      "%s: pShaderBytecodeWithInputSignature (%zu bytes) holds no well-formed input signature", call,
                      size_t(signatureSize));

    UINT slotEnd[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    int slotClass[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT];
    UINT slotStep[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    // -1 marks a slot no element has used yet. 0 cannot, because it is the value of
    // D3D10_INPUT_PER_VERTEX_DATA.
    for (int& c : slotClass) c = -1;
    for (UINT i = 0; i < count; ++i) {
        const D3D10_INPUT_ELEMENT_DESC& e = elements[i];
        if (!e.SemanticName || !e.SemanticName[0])
            return Refuse(E_INVALIDARG, "%s: element %u: SemanticName is null or empty", call, i);
        const std::string semantic = EscapeControl(e.SemanticName) + std::to_string(e.SemanticIndex);
        const VertexFormatInfo* format = FindVertexFormat(e.Format);
        if (!format)
            return Refuse(E_INVALIDARG, "%s: element %u (%s): Format %s is not a vertex format", call, i,
                          semantic.c_str(), FormatName(e.Format).c_str());
        // Has to come before the per-slot arrays below are indexed with InputSlot.
        if (e.InputSlot >= D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT)
            return Refuse(E_INVALIDARG, "%s: element %u (%s): InputSlot %u exceeds the %u input slots", call, i,
                          semantic.c_str(), e.InputSlot, unsigned(D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT));
        if (e.InputSlotClass != D3D10_INPUT_PER_VERTEX_DATA && e.InputSlotClass != D3D10_INPUT_PER_INSTANCE_DATA)
            return Refuse(E_INVALIDARG, "%s: element %u (%s): InputSlotClass %d is not PER_VERTEX or PER_INSTANCE",
                          call, i, semantic.c_str(), int(e.InputSlotClass));
        if (e.InputSlotClass == D3D10_INPUT_PER_VERTEX_DATA && e.InstanceDataStepRate != 0)
            return Refuse(E_INVALIDARG, "%s: element %u (%s): InstanceDataStepRate %u must be 0 for PER_VERTEX_DATA",
                          call, i, semantic.c_str(), e.InstanceDataStepRate);
        // One slot is read either per vertex or per instance, at one rate.
        int& cls = slotClass[e.InputSlot];
        // An element at step rate 2 is refused if an earlier one reads the same slot per instance
        // at rate 1.
        if (cls >= 0 && (cls != int(e.InputSlotClass) || slotStep[e.InputSlot] != e.InstanceDataStepRate))
            return Refuse(E_INVALIDARG,
                          "%s: element %u (%s): InputSlot %u is read per %s by an earlier element: one slot has one "
                          "class and step rate",
                          call, i, semantic.c_str(), e.InputSlot,
                          cls == int(D3D10_INPUT_PER_VERTEX_DATA) ? "vertex" : "instance");
        cls = int(e.InputSlotClass);
        slotStep[e.InputSlot] = e.InstanceDataStepRate;
        // Earlier elements have passed the null check on SemanticName, so both names can be
        // compared.
        for (UINT j = 0; j < i; ++j)
            if (SameSemantic(elements[j].SemanticName, elements[j].SemanticIndex, e.SemanticName, e.SemanticIndex))
                return Refuse(E_INVALIDARG, "%s: element %u (%s): semantic already given by element %u", call, i,
                              semantic.c_str(), j);
        UINT offset = e.AlignedByteOffset;
        if (offset == D3D10_APPEND_ALIGNED_ELEMENT) {
            // Appended elements align to their own size, up to 4 bytes. After 6 bytes a 12-byte
            // format starts at (6 + 3) / 4 * 4 = 8; after 5 bytes a 2-byte format starts at 6.
            UINT align = format->bytes >= 4 ? 4 : format->bytes;
            offset = (slotEnd[e.InputSlot] + align - 1) / align * align;
        }
        // Written as a subtraction because offset + bytes could wrap around for a huge offset; the
        // first test keeps the subtraction from going below zero. At offset 2044 a 4-byte format
        // fits and an 8-byte one is refused.
        if (offset > kMaxStride || format->bytes > kMaxStride - offset)
            return Refuse(E_INVALIDARG,
                          "%s: element %u (%s): AlignedByteOffset %u + %u bytes exceeds the %u-byte vertex", call, i,
                          semantic.c_str(), offset, format->bytes, kMaxStride);
        // Explicit offsets may go backwards, so the furthest end is kept: after an element ending
        // at 16, a 4-byte one at offset 0 leaves 16.
        slotEnd[e.InputSlot] = std::max(slotEnd[e.InputSlot], offset + format->bytes);
        resolved.push_back({e.SemanticName, e.SemanticIndex, format, e.InputSlot, offset,
                            e.InputSlotClass == D3D10_INPUT_PER_INSTANCE_DATA, e.InstanceDataStepRate});
    }

    // Every input the shader reads must come from the layout; layout elements it does not read are fine.
    if (const SignatureElement* unfed = FirstUnfedInput(resolved, inputs))
        return Refuse(E_INVALIDARG, "%s: the shader reads %s%u, which no element gives", call,
                      EscapeControl(unfed->semanticName).c_str(), unfed->semanticIndex);
    return S_OK;
}

InputLayout::InputLayout(Device* device, ID3D10Device* deviceInterface, std::vector<LayoutElement> elements,
                         unsigned signature)
    : DeviceChild("ID3D10InputLayout", device, deviceInterface),
      elements_(std::move(elements)),
      signature_(signature) {}

// This body runs before arrays_ is destroyed. GL unbinds a vertex array when it is deleted and may
// hand its name out again; a cache still holding the old name would then skip a bind that is
// needed. The device is still alive here, since the base class holds its reference until after
// this body.
InputLayout::~InputLayout() {
    gl::StateCache& gl = Owner()->GL();
    arrays_.ForEachArray([&](GLuint vao) {
        if (gl.BoundVertexArray() == vao) gl.BindVertexArray(0);
    });
}

}  // namespace platform::d3d10
