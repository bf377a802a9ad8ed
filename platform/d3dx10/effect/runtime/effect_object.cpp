/*
 * Turns a built effect into objects an application can draw with. Create allocates the effect and
 * Initialize fills it in dependency order: constant buffers, variables, state objects, then
 * techniques with their passes. Passes keep plain pointers into the effect's buffers, texture
 * slots and state objects, so they are usable only while the effect lives. Apply uploads the
 * buffers whose dirty flag is set, then binds buffers, textures, samplers and the states the pass
 * sets. A lookup that finds nothing returns a shared invalid object instead of null, so callers
 * can chain calls and test IsValid at the end.
 */
#include "platform/d3dx10/effect/runtime/effect_object.h"

#include <epoxy/gl.h>

#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/d3d10/layer_access.h"
#include "platform/d3dx10/effect/compiler/front_end.h"
#include "platform/d3dx10/effect/runtime/gl_program.h"
#include "platform/d3dx10/effect/runtime/statistics.h"
#include "platform/gl/state_cache.h"

namespace platform::effect {
namespace {

// One count for all effects in the process. Only Apply raises it, so the first fill of a buffer,
// done when its ring is created, is not included.
std::uint64_t uploads = 0;

// The longest result is 10 characters and a terminator, such as 0x8007000E, so 16 bytes are
// enough. The cast matches %X, which takes an unsigned int while HRESULT is signed.
std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

}  // namespace

std::uint64_t ConstantBufferUploads() { return uploads; }

// Filled field by field by EffectObject::Initialize, which is why its data is public. A
// default-constructed pass has valid_ false and serves as the invalid one.
class PassObject final : public ID3D10EffectPass {
public:
    PassObject() = default;  // the invalid pass

    BOOL IsValid() override { return valid_ ? TRUE : FALSE; }

    HRESULT GetDesc(D3D10_PASS_DESC* desc) override {
        if (!valid_) return Refuse(E_FAIL, "ID3D10EffectPass::GetDesc: the pass is invalid (no such pass)");
        if (!desc) return Refuse(E_FAIL, "ID3D10EffectPass::GetDesc: pass '%s': pDesc is null", name_.c_str());
        *desc = {};
        // Name and the signature pointer borrow the pass's own memory: the caller must not free
        // them, and they end with the effect.
        desc->Name = name_.c_str();
        desc->Annotations = static_cast<UINT>(annotations_.size());
        // data() of an empty vector may be any pointer, so a pass without a signature reports null
        // with size 0.
        desc->pIAInputSignature = signature_.empty() ? nullptr : signature_.data();
        desc->IAInputSignatureSize = signature_.size();
        desc->StencilRef = stencilRef_;
        desc->SampleMask = sampleMask_;
        std::memcpy(desc->BlendFactor, blendFactor_, sizeof blendFactor_);
        return S_OK;
    }

    ID3D10EffectVariable* GetAnnotationByIndex(UINT index) override { return FindByIndex(annotations_, index); }
    ID3D10EffectVariable* GetAnnotationByName(LPCSTR name) override { return FindByName(annotations_, name); }

    // Runs before every draw: no allocation, and only buffers that changed are uploaded.
    HRESULT Apply(UINT) override {
        if (!valid_)
            return Refuse(E_FAIL, "ID3D10EffectPass::Apply: the pass is invalid (no such pass); nothing is bound");
        d3d10::SetProgram(device_, binding_);
        for (const auto& b : buffers_) {
            // The flag lives in the store, which passes share. If two passes use one changed
            // buffer, the first to apply uploads it and the second finds it clean: one upload, two
            // binds.
            if (b.store->dirty) {
                b.store->ring.Upload(b.store->bytes.data());
                b.store->dirty = false;
                ++uploads;
            }
            // Binds even when nothing was uploaded, because another pass may have put a different
            // buffer on this binding point since.
            b.store->ring.Bind(b.binding);
        }
        for (const auto& u : units_) {
            // The slot is read at each Apply, so a texture put there after the effect was created
            // is picked up without touching the pass. The slot starts as null.
            d3d10::BindShaderResource(device_, u.unit, *u.view);
            gl::State().BindSampler(u.unit, d3d10::GLSampler(u.sampler));
        }
        // The flag is separate from the pointer because null is a meaningful state: a set flag
        // with a null pointer selects the device's default state, while a clear flag leaves
        // whatever the device has now.
        if (setBlend_) device_->OMSetBlendState(blend_, blendFactor_, sampleMask_);
        if (setDepthStencil_) device_->OMSetDepthStencilState(depthStencil_, stencilRef_);
        if (setRasterizer_) device_->RSSetState(rasterizer_);
        return S_OK;
    }

    // One shared object, made on first use and never freed. Callers must not modify it, since
    // every failed pass lookup returns it.
    static PassObject* Invalid() {
        static PassObject invalid;
        return &invalid;
    }

    struct BufferBinding {
        GLuint binding;
        BufferStore* store;
    };
    struct UnitBinding {
        GLuint unit;
        // Points at the effect's slot for the texture variable, not at a view, so the slot's
        // address must stay fixed for the life of the pass.
        ID3D10ShaderResourceView* const* view;
        ID3D10SamplerState* sampler;
    };

    bool valid_ = false;
    ID3D10Device* device_ = nullptr;
    std::string name_;
    std::vector<ID3D10EffectVariable*> annotations_;
    std::vector<std::uint8_t> signature_;
    d3d10::ProgramBinding binding_;  // the program, with the device's ids of its signature and stream output
    std::vector<BufferBinding> buffers_;
    std::vector<UnitBinding> units_;
    bool setBlend_ = false, setDepthStencil_ = false, setRasterizer_ = false;
    ID3D10BlendState* blend_ = nullptr;
    ID3D10DepthStencilState* depthStencil_ = nullptr;
    ID3D10RasterizerState* rasterizer_ = nullptr;
    FLOAT blendFactor_[4] = {0, 0, 0, 0};
    UINT sampleMask_ = D3D10_DEFAULT_SAMPLE_MASK;
    UINT stencilRef_ = 0;
};

// Owns its passes; the pointers it hands out are borrowed and end with the effect. Like a pass, it
// is filled by Initialize and is invalid when default-constructed.
class TechniqueObject final : public ID3D10EffectTechnique {
public:
    TechniqueObject() = default;  // the invalid technique

    BOOL IsValid() override { return valid_ ? TRUE : FALSE; }
    HRESULT GetDesc(D3D10_TECHNIQUE_DESC* desc) override {
        if (!valid_)
            return Refuse(E_FAIL, "ID3D10EffectTechnique::GetDesc: the technique is invalid (no such technique)");
        if (!desc)
            return Refuse(E_FAIL, "ID3D10EffectTechnique::GetDesc: technique '%s': pDesc is null", name_.c_str());
        desc->Name = name_.c_str();
        desc->Passes = static_cast<UINT>(passes_.size());
        desc->Annotations = static_cast<UINT>(annotations_.size());
        return S_OK;
    }
    ID3D10EffectVariable* GetAnnotationByIndex(UINT index) override { return FindByIndex(annotations_, index); }
    ID3D10EffectVariable* GetAnnotationByName(LPCSTR name) override { return FindByName(annotations_, name); }
    ID3D10EffectPass* GetPassByIndex(UINT index) override {
        return index < passes_.size() ? passes_[index].get() : PassObject::Invalid();
    }
    ID3D10EffectPass* GetPassByName(LPCSTR name) override {
        for (const auto& p : passes_) {
            // The null test comes first because comparing a std::string with a null pointer is
            // undefined. A null name therefore matches nothing and gives the invalid pass.
            if (name && p->name_ == name) return p.get();
        }
        return PassObject::Invalid();
    }

    static TechniqueObject* Invalid() {
        static TechniqueObject invalid;
        return &invalid;
    }

    bool valid_ = false;
    std::string name_;
    std::vector<ID3D10EffectVariable*> annotations_;
    std::vector<std::unique_ptr<PassObject>> passes_;
};

EffectObject::EffectObject(ID3D10Device* device) : Object("ID3D10Effect"), device_(Ref<ID3D10Device>::Share(device)) {}

// Also runs for an effect whose Initialize failed halfway, so it relies on the lists holding only
// what was really made. Each non-null texture slot holds a reference that is given back here.
// Programs are deleted through the state cache, not by a direct GL call.
EffectObject::~EffectObject() {
    for (auto* v : views_) {
        if (v) v->Release();
    }
    for (auto program : programs_) gl::State().DeleteProgram(program);
    for (auto* b : buffers_) {
        if (b) b->ring.Destroy();
    }
}

HRESULT EffectObject::Create(ID3D10Device* device, BuiltEffect built, Diagnostics& diagnostics, EffectObject** out) {
    *out = nullptr;
    auto* effect = new EffectObject(device);
    HRESULT hr = effect->Initialize(std::move(built), diagnostics);
    if (FAILED(hr)) {
        // Dropping the reference destroys the half-built effect, and with it the GL objects and
        // states made so far; `*out` stays null.
        effect->Release();
        return hr;
    }
    *out = effect;
    return S_OK;
}

HRESULT EffectObject::Initialize(BuiltEffect built, Diagnostics& diagnostics) {
    // The description moves into the effect first because later steps keep views into its strings.
    // From here on read `d`, not built.description; the other parts of `built` are still intact.
    description_ = std::move(built.description);
    const auto& d = description_;
    for (std::size_t b = 0; b < d.constantBuffers.size(); ++b) {
        BufferStore* store = store_.MakeBuffer(std::move(built.buffers[b]));
        // An empty buffer gets no ring but still takes its place in buffers_, since variables and
        // passes refer to buffers by index. Passes later skip it through ring.Live().
        if (!store->bytes.empty() && !store->ring.Create(store->bytes.size(), store->bytes.data())) {
            diagnostics.Error(Location{}, "cannot make the GL buffer of constant buffer " + d.constantBuffers[b].name);
            return E_OUTOFMEMORY;
        }
        store->dirty = false;  // the initial values went up with the ring
        buffers_.push_back(store);
    }
    std::vector<ID3D10EffectConstantBuffer*> bufferViews;
    for (std::size_t b = 0; b < d.constantBuffers.size(); ++b) {
        const auto& cb = d.constantBuffers[b];
        VariableData data;
        data.name = cb.name;
        data.annotations = store_.MakeAnnotations(cb.annotations);
        // A constant buffer has no declared type, so one is made up for reflection, with the byte
        // size of its storage.
        auto type = std::make_shared<TypeLayout>();
        type->name = "cbuffer";
        type->typeClass = D3D10_SVC_OBJECT;
        type->type = D3D10_SVT_CBUFFER;
        type->size = type->elementSize = static_cast<std::uint32_t>(buffers_[b]->bytes.size());
        data.type = type;
        data.buffer = buffers_[b];
        if (cb.explicitRegister) {
            data.flags |= D3D10_EFFECT_VARIABLE_EXPLICIT_BIND_POINT;
            data.explicitBindPoint = *cb.explicitRegister;
        }
        bufferViews.push_back(store_.MakeConstantBuffer(std::move(data)));
        // bufferViews keeps one entry per buffer so indices match the description, while the
        // public list leaves out a globals buffer without variables. With an empty globals buffer
        // and one named buffer, bufferViews has 2 entries and index 0 of the public list is the
        // named buffer.
        if (!cb.variables.empty() || cb.name != kGlobalsBufferName) constantBuffers_.push_back(bufferViews.back());
    }
    // Sized once, before any address is taken: variables and passes keep pointers to these slots,
    // and a later resize would leave them dangling.
    views_.assign(d.variables.size(), nullptr);
    for (std::size_t i = 0; i < d.variables.size(); ++i) {
        const Variable& v = d.variables[i];
        VariableData data;
        data.name = v.name;
        data.semantic = v.semantic;
        data.type = built.types[i];
        data.annotations = store_.MakeAnnotations(v.annotations);
        if (v.explicitRegister) {
            data.flags |= D3D10_EFFECT_VARIABLE_EXPLICIT_BIND_POINT;
            data.explicitBindPoint = *v.explicitRegister;
        }
        if (v.kind == VariableKind::Numeric) {
            // The buffer index and offset are read for numeric variables only; other kinds have no
            // bytes in a constant buffer.
            auto b = static_cast<std::size_t>(v.constantBuffer);
            data.buffer = buffers_[b];
            data.offset = built.offsets[i];
            data.parent = bufferViews[b];
        }
        if (v.kind == VariableKind::Texture) data.view = &views_[i];
        if (v.kind == VariableKind::String && v.initializer) data.text = v.initializer->text;
        variables_.push_back(store_.MakeVariable(std::move(data), v.kind));
        // The key is a view of the name inside description_, so that name must not change or move
        // while the map is in use. The string in `data` would not do, as it has just been moved
        // away.
        variablesByName_.emplace(description_.variables[i].name, variables_.back());
        if (v.kind == VariableKind::Numeric)
            AddMember(bufferViews[static_cast<std::size_t>(v.constantBuffer)], variables_.back());
    }
    // Must come before the passes, which copy plain pointers out of the state lists.
    if (HRESULT hr = CreateStates(diagnostics); FAILED(hr)) return hr;
    ProgramBinaryCache binaries(built.cacheDirectory, built.cacheKey);
    // Counts through all techniques, including passes without shaders, so a pass's cache index
    // depends only on its position. With techniques of 2 and 3 passes, the last pass has index 4.
    std::size_t passIndex = 0;
    for (std::size_t t = 0; t < d.techniques.size(); ++t) {
        const TechniqueDecl& td = d.techniques[t];
        auto technique = std::make_unique<TechniqueObject>();
        technique->valid_ = true;
        technique->name_ = td.name;
        technique->annotations_ = store_.MakeAnnotations(td.annotations);
        for (std::size_t p = 0; p < td.passes.size(); ++p) {
            const PassDecl& pd = td.passes[p];
            const PassProgram& program = built.passes[t][p];
            auto pass = std::make_unique<PassObject>();
            pass->valid_ = true;
            pass->device_ = device_.get();
            pass->name_ = pd.name;
            pass->annotations_ = store_.MakeAnnotations(pd.annotations);
            pass->signature_ = program.inputSignature;
            pass->binding_.inputs =
                d3d10::InternInputSignature(device_.get(), pass->signature_.data(), pass->signature_.size());
            pass->binding_.streamOutput = d3d10::InternStreamOutput(device_.get(), program.streamOutput);
            bool anyStage = false;
            // A pass may only set states. With no shader text at all there is nothing to link, and
            // its binding keeps the default program value.
            for (const auto& s : program.glsl) anyStage = anyStage || !s.empty();
            if (anyStage) {
                std::string log;
                pass->binding_.program = binaries.Link(passIndex, program.glsl, log);
                if (!pass->binding_.program) {
                    diagnostics.Error(pd.where, "pass '" + pd.name + "' of technique '" + td.name + "': " + log);
                    return E_FAIL;
                }
                programs_.push_back(pass->binding_.program);
            }
            for (auto b : program.constantBuffers) {
                // The buffer's index in the effect is also its GL binding point, the same in every
                // pass.
                if (buffers_[b]->ring.Live()) pass->buffers_.push_back({b, buffers_[b]});
            }
            for (const auto& tb : program.textures) {
                // Samplers are indexed by variable; a negative index means the texture is read
                // without one, and null is passed on.
                ID3D10SamplerState* sampler =
                    tb.sampler >= 0 ? samplers_[static_cast<std::size_t>(tb.sampler)].get() : nullptr;
                pass->units_.push_back({tb.unit, &views_[tb.texture], sampler});
            }
            // Turns a variable index into its state object. A negative index gives null, which
            // Apply passes on as the default state when the pass's flag is set.
            auto state = [](auto& list, int index) {
                return index >= 0 ? list[static_cast<std::size_t>(index)].get() : nullptr;
            };
            pass->setBlend_ = pd.blend.set;
            pass->blend_ = state(blends_, pd.blend.state);
            std::memcpy(pass->blendFactor_, pd.blend.factor.data(), sizeof pass->blendFactor_);
            pass->sampleMask_ = pd.blend.sampleMask;
            pass->setDepthStencil_ = pd.depthStencil.set;
            pass->depthStencil_ = state(depthStencils_, pd.depthStencil.state);
            pass->stencilRef_ = pd.depthStencil.stencilRef;
            pass->setRasterizer_ = pd.rasterizer.set;
            pass->rasterizer_ = state(rasterizers_, pd.rasterizer.state);
            technique->passes_.push_back(std::move(pass));
            ++passIndex;
        }
        techniques_.push_back(std::move(technique));
    }
    // Reached only when every pass has linked; a failed link returns earlier and stores nothing.
    binaries.Store();
    return S_OK;
}

// Each list gets one slot per variable, so a variable's index finds its state directly. If
// variable 3 is a blend state, blends_[3] is filled and samplers_[3] stays empty.
HRESULT EffectObject::CreateStates(Diagnostics& diagnostics) {
    const auto& vars = description_.variables;
    samplers_.resize(vars.size());
    blends_.resize(vars.size());
    depthStencils_.resize(vars.size());
    rasterizers_.resize(vars.size());
    for (std::size_t i = 0; i < vars.size(); ++i) {
        const Variable& v = vars[i];
        HRESULT hr = S_OK;
        const char* what = nullptr;
        if (v.kind == VariableKind::Sampler) {
            ID3D10SamplerState* s = nullptr;
            hr = device_->CreateSamplerState(&v.sampler, &s);
            // Takes over the reference the device returned, without adding one. On failure `s` is
            // still null unless the device wrote to it, and the result is checked below for all
            // four kinds.
            samplers_[i] = Ref<ID3D10SamplerState>::Adopt(s);
            what = "sampler state";
        } else if (v.kind == VariableKind::BlendState) {
            ID3D10BlendState* s = nullptr;
            hr = device_->CreateBlendState(&v.blend, &s);
            blends_[i] = Ref<ID3D10BlendState>::Adopt(s);
            what = "blend state";
        } else if (v.kind == VariableKind::DepthStencilState) {
            ID3D10DepthStencilState* s = nullptr;
            hr = device_->CreateDepthStencilState(&v.depthStencil, &s);
            depthStencils_[i] = Ref<ID3D10DepthStencilState>::Adopt(s);
            what = "depth-stencil state";
        } else if (v.kind == VariableKind::RasterizerState) {
            ID3D10RasterizerState* s = nullptr;
            hr = device_->CreateRasterizerState(&v.rasterizer, &s);
            rasterizers_[i] = Ref<ID3D10RasterizerState>::Adopt(s);
            what = "rasterizer state";
        }
        // Stricter than FAILED: any success code other than S_OK also stops the build. It is
        // returned as E_FAIL, because Initialize tests with FAILED and would otherwise carry on.
        if (what && hr != S_OK) {
            diagnostics.Error(v.where,
                              std::string("the device cannot create ") + what + " '" + v.name + "' (" + Hex(hr) + ")");
            return FAILED(hr) ? hr : E_FAIL;
        }
    }
    return S_OK;
}

HRESULT EffectObject::GetDevice(ID3D10Device** device) {
    if (!device) return Refuse(E_INVALIDARG, "ID3D10Effect::GetDevice: ppDevice is null");
    *device = device_.get();
    (*device)->AddRef();
    return S_OK;
}

HRESULT EffectObject::GetDesc(D3D10_EFFECT_DESC* desc) {
    if (!desc) return Refuse(E_INVALIDARG, "ID3D10Effect::GetDesc: pDesc is null");
    *desc = {};
    // Counts the public list, so it matches the range GetConstantBufferByIndex accepts and leaves
    // out an empty globals buffer.
    desc->ConstantBuffers = static_cast<UINT>(constantBuffers_.size());
    desc->GlobalVariables = static_cast<UINT>(variables_.size());
    desc->Techniques = static_cast<UINT>(techniques_.size());
    return S_OK;
}

ID3D10EffectConstantBuffer* EffectObject::GetConstantBufferByIndex(UINT index) {
    return index < constantBuffers_.size() ? constantBuffers_[index] : InvalidConstantBuffer();
}

ID3D10EffectConstantBuffer* EffectObject::GetConstantBufferByName(LPCSTR name) {
    if (!name) return InvalidConstantBuffer();
    for (auto* cb : constantBuffers_) {
        D3D10_EFFECT_VARIABLE_DESC d;
        // Names are compared exactly, including case, and the first match wins.
        if (SUCCEEDED(cb->GetDesc(&d)) && std::strcmp(d.Name, name) == 0) return cb;
    }
    return InvalidConstantBuffer();
}

ID3D10EffectTechnique* EffectObject::GetTechniqueByIndex(UINT index) {
    return index < techniques_.size() ? techniques_[index].get() : TechniqueObject::Invalid();
}

ID3D10EffectTechnique* EffectObject::GetTechniqueByName(LPCSTR name) {
    for (const auto& t : techniques_) {
        if (name && t->name_ == name) return t.get();
    }
    return TechniqueObject::Invalid();
}

}  // namespace platform::effect
