// The COM-shaped base of the platform layer: result codes, GUIDs and IUnknown.
#pragma once

#include <cstdint>
#include <cstring>

using BYTE = std::uint8_t;
using UINT8 = std::uint8_t;
using INT8 = std::int8_t;
using WORD = std::uint16_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using UINT32 = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using INT = std::int32_t;
using INT32 = std::int32_t;
using BOOL = std::int32_t;
using FLOAT = float;
using UINT64 = std::uint64_t;
using INT64 = std::int64_t;
using LONGLONG = std::int64_t;
using SIZE_T = std::size_t;
using HRESULT = std::int32_t;
using CHAR = char;
using WCHAR = wchar_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPVOID = void*;
using LPCVOID = const void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Failure codes exceed the positive range of a signed 32-bit integer, so the cast wraps them:
// 0x80004005 becomes -2147467259.
constexpr HRESULT MakeHresult(std::uint32_t value) { return static_cast<HRESULT>(value); }

constexpr HRESULT S_OK = 0;
// Non-negative, so SUCCEEDED() accepts it; compare with S_OK where the difference matters.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = MakeHresult(0x80004005u);
constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000Eu);
constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002u);
constexpr HRESULT E_POINTER = MakeHresult(0x80004003u);
constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001u);

// Only the sign decides, so every non-negative code counts as success, not just S_OK.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID&;
using REFGUID = const GUID&;

// Comparing raw bytes is valid because the fields fill 4 + 2 + 2 + 8 = 16 bytes without padding.
inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

struct LUID {
    DWORD LowPart;
    LONG HighPart;
};

// Every platform interface derives from IUnknown; an object dies when its count reaches zero.
struct IUnknown {
    // On success the returned pointer carries a reference that the caller must release.
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected and non-virtual: code holding an interface pointer cannot delete the object and
    // has to go through Release().
    ~IUnknown() = default;
};

// Interface identifiers the system passes by name. The values are our own.
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
