// D3DX10CreateEffectFromFileA: reads the file, builds it on the CPU, then makes its GL objects.
#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/core/file_read.h"
#include "platform/core/object.h"
#include "platform/d3dx10/effect/blob.h"
#include "platform/d3dx10/effect/builder.h"
#include "platform/d3dx10/effect/effect_object.h"
#include "platform/d3dx10effect.h"

namespace {

using platform::effect::Diagnostics;

// The returned opener holds the bare handler pointer, so the handler must live as long as the
// opener is used. Without a handler, includes come from the file system.
platform::effect::IncludeOpener OpenerFor(ID3D10Include* include) {
    if (!include) return platform::effect::OpenIncludeFromFileSystem;
    return [include](const std::string& requested, bool system, const std::string&, std::string& resolved,
                     std::string& contents) {
        LPCVOID data = nullptr;
        UINT bytes = 0;
        auto type = system ? D3D10_INCLUDE_SYSTEM : D3D10_INCLUDE_LOCAL;
        // Null data is accepted together with a size of zero, as an empty file.
        if (FAILED(include->Open(type, requested.c_str(), nullptr, &data, &bytes)) || (!data && bytes > 0))
            return false;
        // The bytes are copied before Close, after which the handler may free them.
        contents.assign(static_cast<const char*>(data), bytes);
        include->Close(data);
        resolved = requested;
        return true;
    };
}

// Passes the result through, so that a caller can report and return in one statement. With no
// text, or no place to put it, the errors pointer stays as the entry point set it: null.
HRESULT Fail(HRESULT hr, const std::string& text, ID3D10Blob** errors) {
    if (errors && !text.empty()) *errors = platform::effect::MakeTextBlob(text);
    return hr;
}

// Runs from the cheapest check to the dearest: arguments, profile and pool first, then the file,
// the CPU build and last the device objects. A refused call therefore touches neither the disk nor
// the device.
HRESULT Create(LPCSTR fileName, const D3D10_SHADER_MACRO* defines, ID3D10Include* include, LPCSTR profile,
               UINT hlslFlags, ID3D10Device* device, ID3D10EffectPool* pool, ID3D10Effect** effect,
               ID3D10Blob** errors) {
    if (!fileName || !profile || !device) return E_INVALIDARG;
    // The two flags ask for opposite treatment of old syntax, so setting both is an argument
    // error.
    if ((hlslFlags & D3D10_SHADER_ENABLE_STRICTNESS) && (hlslFlags & D3D10_SHADER_ENABLE_BACKWARDS_COMPATIBILITY)) {
        return E_INVALIDARG;
    }
    if (auto hr = platform::TakeFault("D3DX10CreateEffectFromFileA")) return *hr;
    if (std::strcmp(profile, "fx_4_0") != 0) {
        return Fail(E_FAIL, std::string(fileName) + ": error: profile '" + profile + "' is not supported; use fx_4_0\n",
                    errors);
    }
    if (pool) return Fail(E_NOTIMPL, std::string(fileName) + ": error: effect pools are not supported\n", errors);
    std::string contents, why;
    // Missing and unreadable files return the same code and differ in their message; a refused
    // file returns E_FAIL. For a missing file the detailed reason goes to Refuse, while the
    // caller's blob gets a fixed sentence.
    switch (platform::ReadWholeFile(fileName, platform::FileKind::EffectSource, contents, why)) {
        case platform::FileReadStatus::Ok:
            break;
        case platform::FileReadStatus::Missing:
            platform::Refuse(D3D10_ERROR_FILE_NOT_FOUND, "D3DX10CreateEffectFromFileA: %s", why.c_str());
            return Fail(D3D10_ERROR_FILE_NOT_FOUND, std::string(fileName) + ": error: cannot open file\n", errors);
        case platform::FileReadStatus::Unreadable:
            platform::Refuse(D3D10_ERROR_FILE_NOT_FOUND, "D3DX10CreateEffectFromFileA: %s", why.c_str());
            return Fail(D3D10_ERROR_FILE_NOT_FOUND, std::string(fileName) + ": error: " + why + "\n", errors);
        case platform::FileReadStatus::Refused:
            platform::Refuse(E_FAIL, "D3DX10CreateEffectFromFileA: %s", why.c_str());
            return Fail(E_FAIL, std::string(fileName) + ": error: " + why + "\n", errors);
    }
    platform::effect::BuildOptions options;
    options.strict = (hlslFlags & D3D10_SHADER_ENABLE_STRICTNESS) != 0;
    options.rowMajorDefault = (hlslFlags & D3D10_SHADER_PACK_MATRIX_ROW_MAJOR) != 0;
    options.open = OpenerFor(include);
    // The array ends at the entry whose Name is null. A macro without a definition becomes "1":
    // {"SHADOWS", null}, {"TAPS", "4"}, {null, null} defines SHADOWS as 1 and TAPS as 4.
    for (const D3D10_SHADER_MACRO* m = defines; m && m->Name; ++m) {
        options.defines.emplace_back(m->Name, m->Definition ? m->Definition : "1");
    }
    Diagnostics diagnostics;
    platform::effect::BuiltEffect built;
    bool ok = platform::effect::BuildEffect(fileName, contents, options, diagnostics, built);
    // Warnings are counted after the whole build, so the caller receives the messages of the full
    // run and not just the first one.
    if (ok && (hlslFlags & D3D10_SHADER_WARNINGS_ARE_ERRORS) && diagnostics.WarningCount() > 0) ok = false;
    if (!ok) return Fail(E_FAIL, diagnostics.Text(), errors);
    platform::effect::EffectObject* object = nullptr;
    // The built effect is moved from here and must not be read afterwards. The same diagnostics
    // object continues, so messages from the build stay in front of those from object creation.
    HRESULT hr = platform::effect::EffectObject::Create(device, std::move(built), diagnostics, &object);
    if (FAILED(hr)) return Fail(hr, diagnostics.Text(), errors);
    // A caller that passes no effect pointer still gets the full check; the finished object is
    // released and S_FALSE says that nothing was handed over.
    if (!effect) {
        object->Release();
        return S_FALSE;
    }
    *effect = object;
    return S_OK;
}

}  // namespace

HRESULT D3DX10CreateEffectFromFileA(LPCSTR pFileName, const D3D10_SHADER_MACRO* pDefines, ID3D10Include* pInclude,
                                    LPCSTR pProfile, UINT HLSLFlags, UINT, ID3D10Device* pDevice,
                                    ID3D10EffectPool* pEffectPool, ID3DX10ThreadPump*, ID3D10Effect** ppEffect,
                                    ID3D10Blob** ppErrors, HRESULT* pHResult) {
    // Both outputs are cleared before any check can return, so a failed call leaves null and not a
    // stale pointer that the caller might release.
    if (ppEffect) *ppEffect = nullptr;
    if (ppErrors) *ppErrors = nullptr;
    HRESULT hr = Create(pFileName, pDefines, pInclude, pProfile, HLSLFlags, pDevice, pEffectPool, ppEffect, ppErrors);
    if (pHResult) *pHResult = hr;
    return hr;
}
