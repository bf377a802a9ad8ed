/*
 * Compiles an effect file for the fx_4_0 profile and looks up its variables. Create must have
 * succeeded before a lookup, because the lookups use the held effect without a test.
 */
#include "effects/effect.h"

#include "device/graphics_device.h"
#include "device/release_interface.h"
#include "platform/win32.h"

bool Effect::Create(GraphicsDevice& device, const char* fileName) {
    ID3D10Blob* error = nullptr;
    HRESULT hr = D3DX10CreateEffectFromFileA(fileName, nullptr, nullptr, "fx_4_0", D3D10_SHADER_ENABLE_STRICTNESS, 0,
                                             device.GetDevice(), nullptr, nullptr, &effect, &error, nullptr);
    if (hr == S_OK) return true;
    // A failure without compiler text shows no box, so the caller learns of it only from the false
    // result.
    if (error) {
        MessageBoxA(nullptr, static_cast<const char*>(error->GetBufferPointer()), "Error", MB_OK);
        error->Release();
    }
    return false;
}

void Effect::Release() { ReleaseInterface(effect); }

ID3D10EffectVariable* Effect::GetVariableByIndex(UINT index) { return effect->GetVariableByIndex(index); }

ID3D10EffectVariable* Effect::GetVariableByName(const char* name) { return effect->GetVariableByName(name); }

ID3D10EffectVariable* Effect::GetVariableBySemantic(const char* semantic) {
    return effect->GetVariableBySemantic(semantic);
}
