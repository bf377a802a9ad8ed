// ID3D10Effect with its techniques and passes, made from a built effect: GL programs linked once,
// constant buffers on GL, state objects created through the device.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/d3dx10/effect/compiler/builder.h"
#include "platform/d3dx10/effect/compiler/diagnostics.h"
#include "platform/d3dx10/effect/runtime/variables.h"
#include "platform/d3dx10effect.h"

namespace platform::effect {

class PassObject;
class TechniqueObject;

class EffectObject final : public Object<ID3D10Effect> {
public:
    // On failure returns the result, with messages in `diagnostics` when there are any.
    static HRESULT Create(ID3D10Device* device, BuiltEffect built, Diagnostics& diagnostics, EffectObject** out);
    ~EffectObject() override;

    BOOL IsValid() override { return TRUE; }
    BOOL IsPool() override { return FALSE; }
    HRESULT GetDevice(ID3D10Device** device) override;
    HRESULT GetDesc(D3D10_EFFECT_DESC* desc) override;
    ID3D10EffectConstantBuffer* GetConstantBufferByIndex(UINT index) override;
    ID3D10EffectConstantBuffer* GetConstantBufferByName(LPCSTR name) override;
    ID3D10EffectVariable* GetVariableByIndex(UINT index) override { return FindByIndex(variables_, index); }
    ID3D10EffectVariable* GetVariableByName(LPCSTR name) override {
        auto it = name ? variablesByName_.find(name) : variablesByName_.end();
        return it == variablesByName_.end() ? InvalidVariable() : it->second;
    }
    ID3D10EffectVariable* GetVariableBySemantic(LPCSTR semantic) override {
        return FindBySemantic(variables_, semantic);
    }
    ID3D10EffectTechnique* GetTechniqueByIndex(UINT index) override;
    ID3D10EffectTechnique* GetTechniqueByName(LPCSTR name) override;

private:
    explicit EffectObject(ID3D10Device* device);
    HRESULT Initialize(BuiltEffect built, Diagnostics& diagnostics);
    HRESULT CreateStates(Diagnostics& diagnostics);

    Ref<ID3D10Device> device_;
    EffectDescription description_;
    EffectStore store_;
    std::vector<BufferStore*> buffers_;  // per constant buffer
    std::vector<ID3D10EffectVariable*> variables_;
    // Names are unique in an effect; a map keeps a lookup as cheap with 100,000 variables as with ten.
    std::unordered_map<std::string_view, ID3D10EffectVariable*> variablesByName_;
    std::vector<ID3D10EffectConstantBuffer*> constantBuffers_;  // those that hold variables
    std::vector<ID3D10ShaderResourceView*> views_;              // per variable: the slot of a texture variable
    std::vector<Ref<ID3D10SamplerState>> samplers_;             // per variable
    std::vector<Ref<ID3D10BlendState>> blends_;
    std::vector<Ref<ID3D10DepthStencilState>> depthStencils_;
    std::vector<Ref<ID3D10RasterizerState>> rasterizers_;
    std::vector<std::unique_ptr<TechniqueObject>> techniques_;
    std::vector<unsigned> programs_;
};

}  // namespace platform::effect
