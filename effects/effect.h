// One effect built from an effect source file; shows the compiler's text when the build fails and
// hands out the effect's variables.
#pragma once

#include "platform/d3dx10.h"

class GraphicsDevice;

class Effect {
public:
    // True when the effect was built from the file (the result was exactly S_OK). On failure the
    // compiler's text, when there is any, is shown in one box titled "Error".
    bool Create(GraphicsDevice& device, const char* fileName);
    void Release();
    // The held effect, no reference added: null before Create succeeds and after Release.
    ID3D10Effect* GetEffect() { return effect; }
    // Forwarded to the held effect; never null (a missing variable is the platform's invalid one).
    ID3D10EffectVariable* GetVariableByIndex(UINT index);
    ID3D10EffectVariable* GetVariableByName(const char* name);
    ID3D10EffectVariable* GetVariableBySemantic(const char* semantic);

    ID3D10Effect* effect = nullptr;
};
