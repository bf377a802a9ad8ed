/*
 * Checks a vertex layout against a shader's input signature and turns it into a GL vertex-array
 * object. Build works in three passes: it validates the elements and fixes their byte offsets,
 * finds an element for each shader input, and only then creates the GL object. A refusal therefore
 * leaves no GL object behind and the output array untouched. The object records formats and slots
 * but no buffers; Device::ApplyInput binds those at draw time, using slotMask to see which slots
 * matter.
 */
#include "platform/d3d10/input_layout.h"

#include <strings.h>

#include <vector>

#include "platform/d3d10/device.h"
#include "platform/d3d10/formats.h"
#include "platform/d3d10/input_signature.h"

namespace platform::d3d10 {
namespace {

constexpr UINT kMaxElements = 32;
constexpr UINT kMaxStride = 2048;

// Name and index are compared separately and letter case is ignored, so "texcoord" with index 1
// matches "TEXCOORD" with index 1 but not index 0.
bool SameSemantic(const char* a, UINT indexA, const char* b, UINT indexB) {
    return indexA == indexB && strcasecmp(a, b) == 0;
}

// Values the rasteriser generates itself need no buffer.
bool IsSystemGenerated(const std::string& name) {
    return strcasecmp(name.c_str(), "SV_VertexID") == 0 || strcasecmp(name.c_str(), "SV_InstanceID") == 0;
}

// An element with its format looked up and its offset made explicit. The desc pointer refers to
// the caller's array, so it is good only during Build.
struct ResolvedElement {
    const D3D10_INPUT_ELEMENT_DESC* desc;
    const VertexFormatInfo* format;
    UINT offset;
};

}  // namespace

HRESULT InputLayout::Build(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                           SIZE_T signatureSize, bool create, VertexArray& array) {
    if (count > kMaxElements || (count && !elements)) return E_INVALIDARG;
    std::vector<SignatureElement> inputs;
    if (!DecodeInputSignature(signature, signatureSize, inputs)) return E_INVALIDARG;

    std::vector<ResolvedElement> resolved;
    UINT slotEnd[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    int slotClass[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT];
    UINT slotStep[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    // -1 marks a slot that no element has used yet; 0 cannot, because the class values are
    // compared as integers and the check below treats 0 and up as taken.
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
        // Duplicates are refused here, so the search further down can find at most one element for
        // an input.
        for (UINT j = 0; j < i; ++j)
            if (SameSemantic(elements[j].SemanticName, elements[j].SemanticIndex, e.SemanticName, e.SemanticIndex))
                return E_INVALIDARG;
        UINT offset = e.AlignedByteOffset;
        // Appended elements start at the furthest end reached in their slot, rounded up to the
        // format's size, or to 4 for larger formats. After 6 bytes, a 4-byte format goes to (6 +
        // 3) / 4 * 4 = 8, while a 2-byte one stays at 6.
        if (offset == D3D10_APPEND_ALIGNED_ELEMENT) {
            UINT align = format->bytes >= 4 ? 4 : format->bytes;
            offset = (slotEnd[e.InputSlot] + align - 1) / align * align;
        }
        // The offset is tested first so that the subtraction cannot wrap; adding offset and size
        // instead could overflow for a huge explicit offset.
        if (offset > kMaxStride || format->bytes > kMaxStride - offset) return E_INVALIDARG;
        slotEnd[e.InputSlot] = std::max(slotEnd[e.InputSlot], offset + format->bytes);
        resolved.push_back({&e, format, offset});
    }

    // Every input the shader reads must come from the layout; layout elements it does not read are fine.
    std::vector<std::pair<const SignatureElement*, const ResolvedElement*>> matches;
    for (const SignatureElement& input : inputs) {
        if (IsSystemGenerated(input.semanticName)) continue;
        const ResolvedElement* match = nullptr;
        for (const ResolvedElement& r : resolved)
            if (SameSemantic(r.desc->SemanticName, r.desc->SemanticIndex, input.semanticName.c_str(),
                             input.semanticIndex))
                match = &r;
        if (!match) return E_INVALIDARG;
        // These pointers stay valid because neither inputs nor resolved grows after this point.
        matches.emplace_back(&input, match);
    }
    if (!create) return S_OK;

    array = VertexArray{};
    glCreateVertexArrays(1, &array.vao);
    for (const auto& [input, element] : matches) {
        const GLuint location = input->location;
        const GLuint slot = element->desc->InputSlot;
        glEnableVertexArrayAttrib(array.vao, location);
        // Integer shader inputs read integer formats unconverted; float inputs convert.
        if (input->type != SignatureComponent::Float && element->format->integer)
            glVertexArrayAttribIFormat(array.vao, location, element->format->size, element->format->type,
                                       element->offset);
        else
            glVertexArrayAttribFormat(array.vao, location, element->format->size, element->format->type,
                                      element->format->normalized ? GL_TRUE : GL_FALSE, element->offset);
        // The binding index is the input slot itself, so elements of one slot share a buffer
        // binding, and ApplyInput can bind by slot number.
        glVertexArrayAttribBinding(array.vao, location, slot);
        if (element->desc->InputSlotClass == D3D10_INPUT_PER_INSTANCE_DATA) {
            // A step rate of 0 repeats the first record for every instance.
            GLuint rate = element->desc->InstanceDataStepRate ? element->desc->InstanceDataStepRate : ~0u;
            // A GL divisor of 0 would mean one record per vertex, which is why a zero rate is
            // replaced by the largest one.
            glVertexArrayBindingDivisor(array.vao, slot, rate);
        }
        array.slotMask |= 1u << slot;
    }
    return S_OK;
}

InputLayout::InputLayout(Device* device, ID3D10Device* deviceInterface, const VertexArray& array)
    : DeviceChild("ID3D10InputLayout", device, deviceInterface), array_(array) {}

// Deletes the vertex array the constructor was given, so that name belongs to this object alone.
// GL drops a deleted array's binding by itself, which the cache would not notice; a later array
// that reused the name would then be taken as already bound. Binding 0 through the cache first
// keeps both in step.
InputLayout::~InputLayout() {
    if (Owner()->GL().BoundVertexArray() == array_.vao) Owner()->GL().BindVertexArray(0);
    glDeleteVertexArrays(1, &array_.vao);
}

}  // namespace platform::d3d10
