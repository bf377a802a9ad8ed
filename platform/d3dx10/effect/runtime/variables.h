// The effect's variables: typed views over the CPU copies of its constant buffers, texture slots,
// strings and state objects. They belong to the effect and are not reference counted. Lookups that
// find nothing answer the invalid object of the interface asked for, whose operations fail.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3dx10/effect/compiler/description.h"
#include "platform/d3dx10/effect/compiler/reflection.h"
#include "platform/d3dx10/effect/runtime/buffer_ring.h"
#include "platform/d3dx10effect.h"

namespace platform::effect {

// A constant buffer's bytes as the shaders will see them, and whether the GL copy is behind.
struct BufferStore {
    std::vector<std::uint8_t> bytes;
    BufferRing ring;
    bool dirty = true;
};

// Anything the effect owns and destroys with itself.
class Node {
public:
    virtual ~Node() = default;
};

struct VariableData {
    std::string name;
    std::string semantic;
    UINT flags = 0;
    UINT explicitBindPoint = 0;
    std::shared_ptr<const TypeLayout> type;
    BufferStore* buffer = nullptr;  // numeric values live here, at `offset`
    std::uint32_t offset = 0;
    bool readOnly = false;                      // annotations
    ID3D10ShaderResourceView** view = nullptr;  // a texture variable's slot
    std::string text;                           // a string's value
    ID3D10EffectConstantBuffer* parent = nullptr;
    std::vector<ID3D10EffectVariable*> annotations;
    std::vector<ID3D10EffectVariable*> members;
};

class EffectStore {
public:
    template <class T, class... Args>
    T* Make(Args&&... args) {
        auto node = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = node.get();
        nodes_.push_back(std::move(node));
        return raw;
    }
    BufferStore* MakeBuffer(std::vector<std::uint8_t> bytes);

    // A view that suits data.type: scalar, vector, matrix, struct (with member views), texture,
    // string or any other object.
    ID3D10EffectVariable* MakeVariable(VariableData data, VariableKind kind);
    ID3D10EffectConstantBuffer* MakeConstantBuffer(VariableData data);
    ID3D10EffectVariable* MakeAnnotation(const Annotation& annotation);
    std::vector<ID3D10EffectVariable*> MakeAnnotations(const std::vector<Annotation>& annotations);

private:
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<std::unique_ptr<BufferStore>> buffers_;
};

// Lists a variable among the members of a constant buffer made by MakeConstantBuffer.
void AddMember(ID3D10EffectConstantBuffer* buffer, ID3D10EffectVariable* member);

ID3D10EffectVariable* InvalidVariable();
ID3D10EffectConstantBuffer* InvalidConstantBuffer();

// Lookups over a list of views: by name (exact) and by semantic (any case).
ID3D10EffectVariable* FindByName(const std::vector<ID3D10EffectVariable*>& list, LPCSTR name);
ID3D10EffectVariable* FindBySemantic(const std::vector<ID3D10EffectVariable*>& list, LPCSTR semantic);
ID3D10EffectVariable* FindByIndex(const std::vector<ID3D10EffectVariable*>& list, UINT index);

}  // namespace platform::effect
