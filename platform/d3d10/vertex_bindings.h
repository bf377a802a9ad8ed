// How an input layout's elements feed the vertex inputs of the program that draws: by semantic, into
// the attribute locations of that program's signature. Each (layout, signature) pair gets one
// vertex-array object, made on the first draw that needs it and kept with the layout, so that any
// pass can draw through a layout made against another pass's signature.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <string>
#include <vector>

#include "platform/d3d10.h"
#include "platform/d3d10/common/input_signature.h"
#include "platform/d3d10/formats.h"

namespace platform::d3d10 {

// One element of a layout, validated, with its offset resolved and its semantic copied.
struct LayoutElement {
    std::string semanticName;
    UINT semanticIndex = 0;
    const VertexFormatInfo* format = nullptr;
    UINT slot = 0;
    UINT offset = 0;
    bool perInstance = false;
    UINT stepRate = 0;
};

// Buffers are told apart by serial: a GL name can be reused while a vertex array still holds the old one.
struct VertexStream {
    unsigned serial = 0;
    GLuint buffer = 0;
    UINT stride = 0;
    UINT offset = 0;
    bool operator==(const VertexStream&) const = default;
};

// A vertex-array object remembers the buffers last bound to it, so a draw only rebinds what changed.
struct VertexArray {
    GLuint vao = 0;
    unsigned slotMask = 0;  // input slots the layout reads
    std::array<VertexStream, D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> streams{};
    unsigned indexSerial = 0;

    // The next draw binds every stream and the index buffer again.
    void ForgetStreams() {
        streams = {};
        indexSerial = ~0u;
    }
};

// The first input of `inputs` that no element feeds, or null when the elements feed them all.
// Values the rasteriser generates (SV_VertexID, SV_InstanceID) need no element.
const SignatureElement* FirstUnfedInput(const std::vector<LayoutElement>& elements,
                                        const std::vector<SignatureElement>& inputs);

// The vertex arrays of one layout, one per signature it has been drawn with.
class VertexArrayCache {
public:
    VertexArrayCache() = default;
    VertexArrayCache(const VertexArrayCache&) = delete;
    VertexArrayCache& operator=(const VertexArrayCache&) = delete;
    ~VertexArrayCache();

    // The array that feeds the signature `inputs` (interned id, not kNone) from `elements`; null when
    // the elements cannot feed it, with the reason recorded the first time for this signature.
    VertexArray* For(unsigned inputs, const InputSignatureTable& table, const std::vector<LayoutElement>& elements);
    void ForgetStreams();
    // Calls `f(GLuint vao)` for every array made.
    template <class F>
    void ForEachArray(F f) const {
        for (const Entry& e : entries_)
            if (e.array.vao) f(e.array.vao);
    }

private:
    struct Entry {
        unsigned inputs = 0;
        VertexArray array;  // vao 0 when the layout cannot feed the signature
    };
    std::vector<Entry> entries_;
};

}  // namespace platform::d3d10
