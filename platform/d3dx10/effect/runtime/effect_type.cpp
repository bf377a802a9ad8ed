/*
 * Answers reflection queries about a variable's type from its TypeLayout. The constructor builds a
 * tree of child types for struct members, and the lookups return nodes of that tree by index or
 * name. An array keeps its members in its element layout, so the methods step to the element first
 * when there is one. A type without a layout is the invalid one.
 */
#include "platform/d3dx10/effect/runtime/effect_type.h"

#include <cstring>

#include "platform/core/diagnostics.h"

namespace platform::effect {

// Bytes of the data without padding, at 4 per component. An array of 4 elements with 1 row and 3
// columns gives 4 * 1 * 3 * 4 = 48. Structs add up their members recursively, and objects count as
// 0.
std::uint32_t PackedSize(const TypeLayout& type) {
    std::uint32_t count = type.elements ? type.elements : 1;
    const TypeLayout& one = type.element ? *type.element : type;
    if (one.typeClass == D3D10_SVC_OBJECT) return 0;
    if (one.typeClass != D3D10_SVC_STRUCT) return count * one.rows * one.columns * 4;
    std::uint32_t n = 0;
    for (const auto& m : one.members) n += PackedSize(*m.type);
    return count * n;
}

EffectType::EffectType(std::shared_ptr<const TypeLayout> layout) : layout_(std::move(layout)) {
    if (!layout_) return;
    const TypeLayout& one = layout_->element ? *layout_->element : *layout_;
    // Children follow the order of the layout's members, so one index serves both lists in the
    // lookups below.
    for (const auto& m : one.members) members_.push_back(std::make_unique<EffectType>(m.type));
}

EffectType* EffectType::Invalid() {
    static EffectType invalid(nullptr);
    return &invalid;
}

HRESULT EffectType::GetDesc(D3D10_EFFECT_TYPE_DESC* desc) {
    if (!layout_) return Refuse(E_FAIL, "ID3D10EffectType::GetDesc: the type is invalid (of an invalid variable)");
    if (!desc) return Refuse(E_FAIL, "ID3D10EffectType::GetDesc: pDesc is null");
    const TypeLayout& t = *layout_;
    const TypeLayout& one = t.element ? *t.element : t;
    *desc = {};
    desc->TypeName = t.name.c_str();
    desc->Class = t.typeClass;
    desc->Type = t.type;
    desc->Elements = t.elements;
    desc->Members = static_cast<UINT>(one.members.size());
    desc->Rows = t.typeClass == D3D10_SVC_OBJECT || t.typeClass == D3D10_SVC_STRUCT ? 0 : t.rows;
    desc->Columns = t.typeClass == D3D10_SVC_OBJECT || t.typeClass == D3D10_SVC_STRUCT ? 0 : t.columns;
    desc->PackedSize = PackedSize(t);
    desc->UnpackedSize = t.size;
    // An array reports its stored stride; anything else rounds its size up to a multiple of 16, so
    // 12 becomes 16 and 20 becomes 32.
    desc->Stride = t.elements ? t.arrayStride : (t.elementSize + 15u) & ~15u;
    return S_OK;
}

ID3D10EffectType* EffectType::GetMemberTypeByIndex(UINT index) {
    return index < members_.size() ? members_[index].get() : Invalid();
}

ID3D10EffectType* EffectType::GetMemberTypeByName(LPCSTR name) {
    if (!layout_ || !name) return Invalid();
    const TypeLayout& one = layout_->element ? *layout_->element : *layout_;
    for (std::size_t i = 0; i < one.members.size(); ++i) {
        if (one.members[i].name == name) return members_[i].get();
    }
    return Invalid();
}

// Struct members of a constant buffer carry no semantics in this layer.
ID3D10EffectType* EffectType::GetMemberTypeBySemantic(LPCSTR) { return Invalid(); }

LPCSTR EffectType::GetMemberName(UINT index) {
    if (!layout_) return nullptr;
    const TypeLayout& one = layout_->element ? *layout_->element : *layout_;
    return index < one.members.size() ? one.members[index].name.c_str() : nullptr;
}

LPCSTR EffectType::GetMemberSemantic(UINT) { return nullptr; }

}  // namespace platform::effect
