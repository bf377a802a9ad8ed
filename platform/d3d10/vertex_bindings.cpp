/*
 * Matches an input layout's elements to a vertex shader's inputs by semantic and builds one GL
 * vertex array for each input signature. VertexArrayCache::For looks up the signature first; on a
 * miss it checks with FirstUnfedInput that the layout feeds every input, and only then lets
 * MakeVertexArray build the array. A mismatch is cached too, as an entry without a vertex array.
 */
#include "platform/d3d10/vertex_bindings.h"

#include <strings.h>

#include "platform/core/diagnostics.h"
#include "platform/gl/state_cache.h"

namespace platform::d3d10 {
namespace {

// These two values are produced by the draw itself and not read from a buffer, so no layout
// element is expected for them. Semantic names are compared without regard to case.
bool IsSystemGenerated(const std::string& name) {
    return strcasecmp(name.c_str(), "SV_VertexID") == 0 || strcasecmp(name.c_str(), "SV_InstanceID") == 0;
}

// The first match wins. The result points into `elements`, so it lasts only as long as that vector
// is unchanged.
const LayoutElement* ElementFor(const std::vector<LayoutElement>& elements, const SignatureElement& input) {
    for (const LayoutElement& e : elements)
        if (e.semanticIndex == input.semanticIndex &&
            strcasecmp(e.semanticName.c_str(), input.semanticName.c_str()) == 0)
            return &e;
    return nullptr;
}

VertexArray MakeVertexArray(const std::vector<LayoutElement>& elements, const std::vector<SignatureElement>& inputs) {
    VertexArray array;
    glCreateVertexArrays(1, &array.vao);
    for (const SignatureElement& input : inputs) {
        if (IsSystemGenerated(input.semanticName)) continue;
        // Dereferenced without a test: the caller must have made sure with FirstUnfedInput that
        // every input has an element.
        const LayoutElement& element = *ElementFor(elements, input);
        const GLuint location = input.location;
        glEnableVertexArrayAttrib(array.vao, location);
        // Integer shader inputs read integer formats unconverted; float inputs convert.
        if (input.type != SignatureComponent::Float && element.format->integer)
            glVertexArrayAttribIFormat(array.vao, location, element.format->size, element.format->type, element.offset);
        else
            glVertexArrayAttribFormat(array.vao, location, element.format->size, element.format->type,
                                      element.format->normalized ? GL_TRUE : GL_FALSE, element.offset);
        glVertexArrayAttribBinding(array.vao, location, element.slot);
        if (element.perInstance)  // a step rate of 0 repeats the first record for every instance
            glVertexArrayBindingDivisor(array.vao, element.slot, element.stepRate ? element.stepRate : ~0u);
        // Collects the vertex buffer slots this array reads: elements in slots 0 and 2 give 0b101,
        // which is 5.
        array.slotMask |= 1u << element.slot;
    }
    return array;
}

std::string ElementNames(const std::vector<LayoutElement>& elements) {
    std::string names;
    for (const LayoutElement& e : elements) {
        if (!names.empty()) names += ", ";
        names += e.semanticName + std::to_string(e.semanticIndex);
    }
    return names.empty() ? "none" : names;
}

}  // namespace

const SignatureElement* FirstUnfedInput(const std::vector<LayoutElement>& elements,
                                        const std::vector<SignatureElement>& inputs) {
    for (const SignatureElement& input : inputs)
        if (!IsSystemGenerated(input.semanticName) && !ElementFor(elements, input)) return &input;
    return nullptr;
}

VertexArrayCache::~VertexArrayCache() {
    for (Entry& e : entries_)
        if (e.array.vao) gl::State().DeleteVertexArray(e.array.vao);
}

// Returns null when the layout cannot feed the shader. Entries are keyed by `inputs` alone, so one
// cache must always be given the same `elements`.
VertexArray* VertexArrayCache::For(unsigned inputs, const InputSignatureTable& table,
                                   const std::vector<LayoutElement>& elements) {
    // A remembered mismatch returns null right here, so its message is issued once and not at
    // every draw.
    for (Entry& e : entries_)
        if (e.inputs == inputs) return e.array.vao ? &e.array : nullptr;
    const std::vector<SignatureElement>& signature = table.Elements(inputs);
    Entry entry;
    entry.inputs = inputs;
    if (const SignatureElement* unfed = FirstUnfedInput(elements, signature))
        Diagnose(
            "Draw: the input layout has no element for the vertex shader's input %s%u (the layout has %s); "
            "nothing is drawn through this layout with this shader",
            EscapeControl(unfed->semanticName).c_str(), unfed->semanticIndex,
            EscapeControl(ElementNames(elements)).c_str());
    else
        entry.array = MakeVertexArray(elements, signature);
    // Stored in both cases; after a mismatch the entry's vao is still 0, which marks the failure.
    entries_.push_back(entry);
    return entries_.back().array.vao ? &entries_.back().array : nullptr;
}

void VertexArrayCache::ForgetStreams() {
    for (Entry& e : entries_) e.array.ForgetStreams();
}

}  // namespace platform::d3d10
