// D3DX10CreateEffectFromFileA and FromMemory: read the source, build it on the CPU, then make its GL
// objects. Effect pools are refused (see RefusePool).
#include "platform/d3dx10/effect/runtime/create_effect.h"
#include "platform/core/startup_trace.h"

#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/core/file_read.h"
#include "platform/core/object.h"
#include "platform/d3dx10/effect/compiler/builder.h"
#include "platform/d3dx10/effect/compiler/source_file.h"
#include "platform/d3dx10/effect/runtime/blob.h"
#include "platform/d3dx10/effect/runtime/effect_object.h"

namespace platform::effect {
namespace {

// Every include goes to the caller's handler, with its type and the data of the file that includes
// it; each successful Open is matched by one Close once that file has been read.
IncludeOpener HandlerOpener(ID3D10Include* include) {
    // The handler is captured as a bare pointer and must outlive the opener and every close
    // function it gives out.
    return [include](const IncludeRequest& request, IncludedFile& file, std::string& error) {
        LPCVOID data = nullptr;
        UINT bytes = 0;
        auto type = request.system ? D3D10_INCLUDE_SYSTEM : D3D10_INCLUDE_LOCAL;
        HRESULT hr = include->Open(type, request.requested.c_str(), request.includerData, &data, &bytes);
        if (FAILED(hr)) {
            error = "the include handler cannot open '" + request.requested + "' (" + HresultName(hr) + ")";
            return false;
        }
        // Open has succeeded by now, so this path closes the data itself; no close function has
        // been handed out yet.
        if ((!data && bytes > 0) || bytes > FileSizeCap(FileKind::EffectSource)) {
            include->Close(data);
            error = "the include handler gave " + std::to_string(bytes) + " bytes for '" + request.requested + "'" +
                    (data ? ", more than an effect source may have" : " without data");
            return false;
        }
        // Null data gets here with zero bytes and leaves the contents untouched.
        if (data) file.contents.assign(static_cast<const char*>(data), bytes);
        file.name = NormaliseIncludeName(request.requested);
        file.data = data;
        // Closing is left to the reader of the file, because nested includes pass this data back
        // to the handler as that of their parent, and it must still be open then.
        file.close = [include, data] { include->Close(data); };
        return true;
    };
}

// Hands the messages to the caller and records `reason`, or else the first message, as the refusal.
HRESULT Fail(const CreateRequest& r, HRESULT hr, const std::string& text, ID3D10Blob** errors,
             const std::string& reason = "") {
    // The blob gets the whole text, the refusal record a single line.
    if (errors && !text.empty()) *errors = MakeTextBlob(text);
    // Text without a line break is taken whole, since substr accepts npos as a length.
    std::string first = reason.empty() ? text.substr(0, text.find('\n')) : reason;
    // Messages can carry file names and source text, so control characters are escaped, and the
    // text goes in as an argument and not as the format.
    return Refuse(hr, "%s: %s", r.call, EscapeControl(first).c_str());
}

}  // namespace

// Shared by both creation calls, which clear the output pointers before they come here. Checks run
// from arguments to profile, pool and flags before anything is read or built. `described`, when
// given, receives a copy of the effect's description.
HRESULT CreateEffect(const CreateRequest& r, ID3D10Effect** effect, ID3D10Blob** errors, EffectDescription* described) {
    // A file name is required when the source has to be read from disk; with contents in memory it
    // merely labels the messages.
    if (r.fileName.empty() && !r.contents) return Refuse(E_INVALIDARG, "%s: no file name", r.call);
    if (!r.profile || !r.device) return Refuse(E_INVALIDARG, "%s: null profile or device", r.call);
    // Strict syntax and support for old syntax exclude each other.
    if ((r.hlslFlags & D3D10_SHADER_ENABLE_STRICTNESS) && (r.hlslFlags & D3D10_SHADER_ENABLE_BACKWARDS_COMPATIBILITY)) {
        return Refuse(E_INVALIDARG, "%s: strictness and backwards compatibility together", r.call);
    }
    if (auto hr = TakeFault(r.call)) return *hr;
    const std::string& name = r.fileName;
    if (std::strcmp(r.profile, "fx_4_0") != 0) {
        return Fail(r, E_FAIL, name + ": error: profile '" + r.profile + "' is not supported; use fx_4_0\n", errors);
    }
    // A pool would have to keep shared variables in step across effects; a half-working one would let
    // child effects read stale values without a word, so pools are refused outright.
    if (r.pool) {
        return Fail(r, E_NOTIMPL, name + ": error: effect pools are not supported; build the effect without one\n",
                    errors);
    }
    // Reached with no pool, since a pool was refused above; the flag by itself would still ask for
    // variables that live in one.
    if (r.fxFlags & D3D10_EFFECT_COMPILE_CHILD_EFFECT) {
        return Fail(r, E_NOTIMPL,
                    name + ": error: D3D10_EFFECT_COMPILE_CHILD_EFFECT needs an effect pool, which is not supported\n",
                    errors);
    }
    // Declared outside the block because `contents` below may refer to it for the rest of the
    // function.
    std::string read;
    if (!r.contents) {
        std::string why;
        // The blob gets a message in compiler style that starts with the file name; `why` is
        // recorded as the refusal's reason in its place.
        switch (ReadWholeFile(name, FileKind::EffectSource, read, why)) {
            case FileReadStatus::Ok:
                break;
            case FileReadStatus::Missing:
                return Fail(r, D3D10_ERROR_FILE_NOT_FOUND, name + ": error: cannot open file\n", errors, why);
            case FileReadStatus::Unreadable:
                return Fail(r, D3D10_ERROR_FILE_NOT_FOUND, name + ": error: " + why + "\n", errors, why);
            case FileReadStatus::Refused:
                return Fail(r, E_FAIL, name + ": error: " + why + "\n", errors, why);
        }
    }
    const std::string& contents = r.contents ? *r.contents : read;
    BuildOptions options;
    options.strict = (r.hlslFlags & D3D10_SHADER_ENABLE_STRICTNESS) != 0;
    options.rowMajorDefault = (r.hlslFlags & D3D10_SHADER_PACK_MATRIX_ROW_MAJOR) != 0;
    options.cacheDirectory = platform::effect::EffectCacheDirectory();
    // A handler replaces the file system entirely, so the include folders have no effect when one
    // is given.
    options.open = r.include ? HandlerOpener(r.include) : FileSystemIncludes(r.includeFolders);
    // Stops at the first entry with a null Name. An entry {"FOG", null} defines FOG as "1", while
    // {"FOG", ""} keeps the empty definition.
    for (const D3D10_SHADER_MACRO* m = r.defines; m && m->Name; ++m) {
        options.defines.emplace_back(m->Name, m->Definition ? m->Definition : "1");
    }
    Diagnostics diagnostics;
    BuiltEffect built;
    bool ok = BuildEffect(name, contents, options, diagnostics, built);
    // Applied to a build that succeeded, so the error blob lists the warnings that made it fail.
    if (ok && (r.hlslFlags & D3D10_SHADER_WARNINGS_ARE_ERRORS) && diagnostics.WarningCount() > 0) ok = false;
    if (!ok) return Fail(r, E_FAIL, diagnostics.Text(), errors);
    // Must come before the move below, which empties `built`. It is therefore filled even when
    // making the device objects fails later.
    if (described) *described = built.description;
    EffectObject* object = nullptr;
    HRESULT hr;
    {
        // The device's refusals while the effect's objects are made name the effect and its file.
        DiagnosticContext context(std::string(r.call) + ": " + name);
        hr = EffectObject::Create(r.device, std::move(built), diagnostics, &object);
    }
    if (FAILED(hr)) return Fail(r, hr, diagnostics.Text(), errors);
    // With nowhere to store the effect the call serves as a full check: the object is released and
    // S_FALSE returned in place of S_OK.
    if (!effect) {
        object->Release();
        return S_FALSE;
    }
    *effect = object;
    return S_OK;
}

}  // namespace platform::effect

namespace {

using platform::effect::CreateRequest;

// The entry points return through here, so the value stored for the caller and the returned one
// cannot differ.
HRESULT Finish(HRESULT hr, HRESULT* pHResult) {
    if (pHResult) *pHResult = hr;
    return hr;
}

// Pools share variables between effects; see CreateEffect for why they are refused.
HRESULT RefusePool(const char* call, LPCSTR name, ID3D10EffectPool** ppEffectPool, ID3D10Blob** ppErrors,
                   HRESULT* pHResult) {
    // The pool pointer is cleared so that a caller who ignores the result holds null and not an
    // old value.
    if (ppEffectPool) *ppEffectPool = nullptr;
    if (ppErrors) *ppErrors = nullptr;
    // A null name is replaced before it reaches std::string, which must not be built from null.
    std::string text = std::string(name ? name : "effect") +
                       ": error: effect pools are not supported: shared variables could not be kept in step "
                       "between effects; build each effect on its own\n";
    if (ppErrors) *ppErrors = platform::effect::MakeTextBlob(text);
    return Finish(platform::Refuse(E_NOTIMPL, "%s: effect pools are not supported", call), pHResult);
}

}  // namespace

namespace {

// What both creation calls pass on as they were given.
CreateRequest Request(const D3D10_SHADER_MACRO* defines, ID3D10Include* include, LPCSTR profile, UINT hlslFlags,
                      UINT fxFlags, ID3D10Device* device, ID3D10EffectPool* pool) {
    CreateRequest r;
    r.defines = defines;
    r.include = include;
    r.profile = profile;
    r.hlslFlags = hlslFlags;
    r.fxFlags = fxFlags;
    r.device = device;
    r.pool = pool;
    return r;
}

}  // namespace

// The thread pump is ignored: the work is finished, and *pHResult written, by the time the call
// returns.
HRESULT D3DX10CreateEffectFromFileA(LPCSTR pFileName, const D3D10_SHADER_MACRO* pDefines, ID3D10Include* pInclude,
                                    LPCSTR pProfile, UINT HLSLFlags, UINT FXFlags, ID3D10Device* pDevice,
                                    ID3D10EffectPool* pEffectPool, ID3DX10ThreadPump*, ID3D10Effect** ppEffect,
                                    ID3D10Blob** ppErrors, HRESULT* pHResult) {
    if (ppEffect) *ppEffect = nullptr;
    if (ppErrors) *ppErrors = nullptr;
    // Checked here because the request stores the name as a string, which cannot take null.
    if (!pFileName)
        return Finish(platform::Refuse(E_INVALIDARG, "D3DX10CreateEffectFromFileA: null file name"), pHResult);
    CreateRequest r = Request(pDefines, pInclude, pProfile, HLSLFlags, FXFlags, pDevice, pEffectPool);
    r.fileName = pFileName;
    const HRESULT hr = Finish(platform::effect::CreateEffect(r, ppEffect, ppErrors), pHResult);
    // Runs after success and failure alike, so the trace also shows files whose effect was
    // refused.
    platform::TraceStartup("effect", pFileName);
    return hr;
}

// Differs from the file version in where the source comes from: the bytes are copied into a string
// and nothing is read from disk for the main source.
HRESULT D3DX10CreateEffectFromMemory(LPCVOID pData, SIZE_T DataLength, LPCSTR pSrcFileName,
                                     const D3D10_SHADER_MACRO* pDefines, ID3D10Include* pInclude, LPCSTR pProfile,
                                     UINT HLSLFlags, UINT FXFlags, ID3D10Device* pDevice, ID3D10EffectPool* pEffectPool,
                                     ID3DX10ThreadPump*, ID3D10Effect** ppEffect, ID3D10Blob** ppErrors,
                                     HRESULT* pHResult) {
    if (ppEffect) *ppEffect = nullptr;
    if (ppErrors) *ppErrors = nullptr;
    // Null with a length of zero passes and is treated as an empty source.
    if (!pData && DataLength > 0) {
        return Finish(platform::Refuse(E_INVALIDARG, "D3DX10CreateEffectFromMemory: null data of %zu bytes",
                                       static_cast<std::size_t>(DataLength)),
                      pHResult);
    }
    // Compared before the copy, so an oversized length costs no allocation. The limit is the one
    // for effect source files.
    if (DataLength > platform::FileSizeCap(platform::FileKind::EffectSource)) {
        return Finish(platform::Refuse(E_INVALIDARG,
                                       "D3DX10CreateEffectFromMemory: %zu bytes, more than an effect "
                                       "source may have",
                                       static_cast<std::size_t>(DataLength)),
                      pHResult);
    }
    // The length decides where the source ends: the data needs no terminating zero, and a zero
    // byte inside it is kept.
    std::string contents(pData ? static_cast<const char*>(pData) : "", DataLength);
    CreateRequest r = Request(pDefines, pInclude, pProfile, HLSLFlags, FXFlags, pDevice, pEffectPool);
    r.call = "D3DX10CreateEffectFromMemory";
    // Without a name, messages say "memory" and relative includes start from the current folder.
    r.fileName = pSrcFileName && *pSrcFileName ? pSrcFileName : "memory";
    // The request holds a pointer to this local string, which lives until CreateEffect has
    // returned.
    r.contents = &contents;
    return Finish(platform::effect::CreateEffect(r, ppEffect, ppErrors), pHResult);
}

// Pools are refused whatever the arguments; the file is not opened and its name serves the message
// alone.
HRESULT D3DX10CreateEffectPoolFromFileA(LPCSTR pFileName, const D3D10_SHADER_MACRO*, ID3D10Include*, LPCSTR, UINT, UINT,
                                        ID3D10Device*, ID3DX10ThreadPump*, ID3D10EffectPool** ppEffectPool,
                                        ID3D10Blob** ppErrors, HRESULT* pHResult) {
    return RefusePool("D3DX10CreateEffectPoolFromFileA", pFileName, ppEffectPool, ppErrors, pHResult);
}

// The data and its length are ignored, so even null data gives the same refusal.
HRESULT D3DX10CreateEffectPoolFromMemory(LPCVOID, SIZE_T, LPCSTR pSrcFileName, const D3D10_SHADER_MACRO*,
                                         ID3D10Include*, LPCSTR, UINT, UINT, ID3D10Device*, ID3DX10ThreadPump*,
                                         ID3D10EffectPool** ppEffectPool, ID3D10Blob** ppErrors, HRESULT* pHResult) {
    return RefusePool("D3DX10CreateEffectPoolFromMemory", pSrcFileName, ppEffectPool, ppErrors, pHResult);
}
