// ID3D10EffectType over a reflected type layout.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/d3dx10/effect/compiler/reflection.h"
#include "platform/d3dx10effect.h"

namespace platform::effect {

class EffectType final : public ID3D10EffectType {
public:
    // A null layout makes the invalid type.
    explicit EffectType(std::shared_ptr<const TypeLayout> layout);

    BOOL IsValid() override { return layout_ != nullptr; }
    HRESULT GetDesc(D3D10_EFFECT_TYPE_DESC* desc) override;
    ID3D10EffectType* GetMemberTypeByIndex(UINT index) override;
    ID3D10EffectType* GetMemberTypeByName(LPCSTR name) override;
    ID3D10EffectType* GetMemberTypeBySemantic(LPCSTR semantic) override;
    LPCSTR GetMemberName(UINT index) override;
    LPCSTR GetMemberSemantic(UINT index) override;

    static EffectType* Invalid();

private:
    std::shared_ptr<const TypeLayout> layout_;
    std::vector<std::unique_ptr<EffectType>> members_;
};

// Bytes the type takes when packed tightly (its components only).
std::uint32_t PackedSize(const TypeLayout& type);

}  // namespace platform::effect
