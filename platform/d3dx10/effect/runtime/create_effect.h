// The one creation path behind D3DX10CreateEffectFromFileA and FromMemory, open to the layer's tools
// (fxcheck passes include folders, which the public calls have no argument for).
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx10/effect/compiler/description.h"
#include "platform/d3dx10effect.h"

namespace platform::effect {

struct CreateRequest {
    const char* call = "D3DX10CreateEffectFromFileA";  // names the refusals
    std::string fileName;                              // messages and relative includes start from it
    const std::string* contents = nullptr;             // null: read `fileName` from the file system
    const D3D10_SHADER_MACRO* defines = nullptr;
    ID3D10Include* include = nullptr;
    std::vector<std::string> includeFolders;  // searched after the including file's folder
    const char* profile = nullptr;
    UINT hlslFlags = 0;
    UINT fxFlags = 0;
    ID3D10Device* device = nullptr;
    ID3D10EffectPool* pool = nullptr;
};

// Builds the effect. `effect` null asks for validation only (S_FALSE when it builds). `described`, when
// given, receives what the front end read, for tools that print it.
HRESULT CreateEffect(const CreateRequest& request, ID3D10Effect** effect, ID3D10Blob** errors,
                     EffectDescription* described = nullptr);

}  // namespace platform::effect
