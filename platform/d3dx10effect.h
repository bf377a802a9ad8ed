// Effects of the utility library as our platform layer provides them: an fx_4_0 source file built into
// techniques, passes and typed variables over constant buffers, drawn through the device.
#pragma once

#include "platform/d3d10.h"

// Compiler flags (HLSLFlags).
constexpr UINT D3D10_SHADER_DEBUG = 0x1;
constexpr UINT D3D10_SHADER_SKIP_VALIDATION = 0x2;
constexpr UINT D3D10_SHADER_SKIP_OPTIMIZATION = 0x4;
constexpr UINT D3D10_SHADER_PACK_MATRIX_ROW_MAJOR = 0x8;
constexpr UINT D3D10_SHADER_PACK_MATRIX_COLUMN_MAJOR = 0x10;
constexpr UINT D3D10_SHADER_PARTIAL_PRECISION = 0x20;
constexpr UINT D3D10_SHADER_NO_PRESHADER = 0x100;
constexpr UINT D3D10_SHADER_AVOID_FLOW_CONTROL = 0x200;
constexpr UINT D3D10_SHADER_PREFER_FLOW_CONTROL = 0x400;
constexpr UINT D3D10_SHADER_ENABLE_STRICTNESS = 0x800;
constexpr UINT D3D10_SHADER_ENABLE_BACKWARDS_COMPATIBILITY = 0x1000;
constexpr UINT D3D10_SHADER_IEEE_STRICTNESS = 0x2000;
constexpr UINT D3D10_SHADER_OPTIMIZATION_LEVEL0 = 0x4000;
constexpr UINT D3D10_SHADER_OPTIMIZATION_LEVEL1 = 0x0;
constexpr UINT D3D10_SHADER_OPTIMIZATION_LEVEL2 = 0xC000;
constexpr UINT D3D10_SHADER_OPTIMIZATION_LEVEL3 = 0x8000;
constexpr UINT D3D10_SHADER_WARNINGS_ARE_ERRORS = 0x40000;

// Effect flags (FXFlags).
constexpr UINT D3D10_EFFECT_COMPILE_CHILD_EFFECT = 0x1;
constexpr UINT D3D10_EFFECT_COMPILE_ALLOW_SLOW_OPS = 0x2;
constexpr UINT D3D10_EFFECT_SINGLE_THREADED = 0x8;

// Variable flags (D3D10_EFFECT_VARIABLE_DESC::Flags).
constexpr UINT D3D10_EFFECT_VARIABLE_POOLED = 0x1;
constexpr UINT D3D10_EFFECT_VARIABLE_ANNOTATION = 0x2;
constexpr UINT D3D10_EFFECT_VARIABLE_EXPLICIT_BIND_POINT = 0x4;

// A block of bytes handed to the caller: compiler messages (a zero-terminated string) and the like.
struct ID3D10Blob : IUnknown {
    virtual LPVOID GetBufferPointer() = 0;
    virtual SIZE_T GetBufferSize() = 0;

protected:
    ~ID3D10Blob() = default;
};
using LPD3D10BLOB = ID3D10Blob*;

struct D3D10_SHADER_MACRO {
    LPCSTR Name;
    LPCSTR Definition;
};

enum D3D10_INCLUDE_TYPE : UINT {
    D3D10_INCLUDE_LOCAL = 0,
    D3D10_INCLUDE_SYSTEM = 1,
};

// Supplies the text of #include files in place of the file system.
struct ID3D10Include {
    virtual HRESULT Open(D3D10_INCLUDE_TYPE includeType, LPCSTR fileName, LPCVOID parentData, LPCVOID* data,
                         UINT* bytes) = 0;
    virtual HRESULT Close(LPCVOID data) = 0;

protected:
    ~ID3D10Include() = default;
};

struct ID3D10Effect;

// Variables shared between effects. Not supported by this layer: creating one, or an effect with one, fails.
struct ID3D10EffectPool : IUnknown {
    virtual ID3D10Effect* AsEffect() = 0;

protected:
    ~ID3D10EffectPool() = default;
};

// Asynchronous loading; accepted and ignored (every call completes before it returns).
struct ID3DX10ThreadPump;

enum D3D10_SHADER_VARIABLE_CLASS : UINT {
    D3D10_SVC_SCALAR = 0,
    D3D10_SVC_VECTOR = 1,
    D3D10_SVC_MATRIX_ROWS = 2,
    D3D10_SVC_MATRIX_COLUMNS = 3,
    D3D10_SVC_OBJECT = 4,
    D3D10_SVC_STRUCT = 5,
};

enum D3D10_SHADER_VARIABLE_TYPE : UINT {
    D3D10_SVT_VOID = 0,
    D3D10_SVT_BOOL = 1,
    D3D10_SVT_INT = 2,
    D3D10_SVT_FLOAT = 3,
    D3D10_SVT_STRING = 4,
    D3D10_SVT_TEXTURE = 5,
    D3D10_SVT_TEXTURE1D = 6,
    D3D10_SVT_TEXTURE2D = 7,
    D3D10_SVT_TEXTURE3D = 8,
    D3D10_SVT_TEXTURECUBE = 9,
    D3D10_SVT_SAMPLER = 10,
    D3D10_SVT_PIXELSHADER = 15,
    D3D10_SVT_VERTEXSHADER = 16,
    D3D10_SVT_UINT = 19,
    D3D10_SVT_UINT8 = 20,
    D3D10_SVT_GEOMETRYSHADER = 21,
    D3D10_SVT_RASTERIZER = 22,
    D3D10_SVT_DEPTHSTENCIL = 23,
    D3D10_SVT_BLEND = 24,
    D3D10_SVT_BUFFER = 25,
    D3D10_SVT_CBUFFER = 26,
    D3D10_SVT_TBUFFER = 27,
    D3D10_SVT_TEXTURE1DARRAY = 28,
    D3D10_SVT_TEXTURE2DARRAY = 29,
    D3D10_SVT_TEXTURE2DMS = 32,
    D3D10_SVT_TEXTURE2DMSARRAY = 33,
    D3D10_SVT_TEXTURECUBEARRAY = 34,
};

struct D3D10_EFFECT_DESC {
    BOOL IsChildEffect;
    UINT ConstantBuffers;
    UINT SharedConstantBuffers;
    UINT GlobalVariables;
    UINT SharedGlobalVariables;
    UINT Techniques;
};

struct D3D10_TECHNIQUE_DESC {
    LPCSTR Name;
    UINT Passes;
    UINT Annotations;
};

struct D3D10_PASS_DESC {
    LPCSTR Name;
    UINT Annotations;
    BYTE* pIAInputSignature;  // owned by the effect; null when the pass has no vertex shader
    SIZE_T IAInputSignatureSize;
    UINT StencilRef;
    UINT SampleMask;
    FLOAT BlendFactor[4];
};

struct D3D10_EFFECT_VARIABLE_DESC {
    LPCSTR Name;
    LPCSTR Semantic;  // null when the variable has none
    UINT Flags;
    UINT Annotations;
    UINT BufferOffset;       // byte offset in its constant buffer
    UINT ExplicitBindPoint;  // the register given by the source, when Flags says so
};

struct D3D10_EFFECT_TYPE_DESC {
    LPCSTR TypeName;
    D3D10_SHADER_VARIABLE_CLASS Class;
    D3D10_SHADER_VARIABLE_TYPE Type;
    UINT Elements;  // 0 for a variable that is not an array
    UINT Members;
    UINT Rows;
    UINT Columns;
    UINT PackedSize;
    UINT UnpackedSize;
    UINT Stride;
};

struct ID3D10EffectScalarVariable;
struct ID3D10EffectVectorVariable;
struct ID3D10EffectMatrixVariable;
struct ID3D10EffectShaderResourceVariable;
struct ID3D10EffectStringVariable;
struct ID3D10EffectConstantBuffer;

// The objects below belong to their effect: they are not reference counted and live as long as the effect.
// Lookups never return null; a missing object is an invalid one (IsValid FALSE) whose operations fail.
struct ID3D10EffectType {
    virtual BOOL IsValid() = 0;
    virtual HRESULT GetDesc(D3D10_EFFECT_TYPE_DESC* desc) = 0;
    virtual ID3D10EffectType* GetMemberTypeByIndex(UINT index) = 0;
    virtual ID3D10EffectType* GetMemberTypeByName(LPCSTR name) = 0;
    virtual ID3D10EffectType* GetMemberTypeBySemantic(LPCSTR semantic) = 0;
    virtual LPCSTR GetMemberName(UINT index) = 0;
    virtual LPCSTR GetMemberSemantic(UINT index) = 0;

protected:
    ~ID3D10EffectType() = default;
};

struct ID3D10EffectVariable {
    virtual BOOL IsValid() = 0;
    virtual ID3D10EffectType* GetType() = 0;
    virtual HRESULT GetDesc(D3D10_EFFECT_VARIABLE_DESC* desc) = 0;
    virtual ID3D10EffectVariable* GetAnnotationByIndex(UINT index) = 0;
    virtual ID3D10EffectVariable* GetAnnotationByName(LPCSTR name) = 0;
    virtual ID3D10EffectVariable* GetMemberByIndex(UINT index) = 0;
    virtual ID3D10EffectVariable* GetMemberByName(LPCSTR name) = 0;
    virtual ID3D10EffectVariable* GetMemberBySemantic(LPCSTR semantic) = 0;
    virtual ID3D10EffectVariable* GetElement(UINT index) = 0;
    virtual ID3D10EffectConstantBuffer* GetParentConstantBuffer() = 0;
    virtual ID3D10EffectScalarVariable* AsScalar() = 0;
    virtual ID3D10EffectVectorVariable* AsVector() = 0;
    virtual ID3D10EffectMatrixVariable* AsMatrix() = 0;
    virtual ID3D10EffectShaderResourceVariable* AsShaderResource() = 0;
    virtual ID3D10EffectStringVariable* AsString() = 0;
    virtual ID3D10EffectConstantBuffer* AsConstantBuffer() = 0;
    // Bytes of the variable's storage in its constant buffer, `offset` bytes from the variable's start.
    virtual HRESULT SetRawValue(const void* data, UINT offset, UINT byteCount) = 0;
    virtual HRESULT GetRawValue(void* data, UINT offset, UINT byteCount) = 0;

protected:
    ~ID3D10EffectVariable() = default;
};

// Values convert to the variable's own component type (float, int, uint or bool).
struct ID3D10EffectScalarVariable : ID3D10EffectVariable {
    virtual HRESULT SetFloat(float value) = 0;
    virtual HRESULT GetFloat(float* value) = 0;
    virtual HRESULT SetFloatArray(const float* data, UINT offset, UINT count) = 0;
    virtual HRESULT GetFloatArray(float* data, UINT offset, UINT count) = 0;
    virtual HRESULT SetInt(int value) = 0;
    virtual HRESULT GetInt(int* value) = 0;
    virtual HRESULT SetIntArray(const int* data, UINT offset, UINT count) = 0;
    virtual HRESULT GetIntArray(int* data, UINT offset, UINT count) = 0;
    virtual HRESULT SetBool(BOOL value) = 0;
    virtual HRESULT GetBool(BOOL* value) = 0;
    virtual HRESULT SetBoolArray(const BOOL* data, UINT offset, UINT count) = 0;
    virtual HRESULT GetBoolArray(BOOL* data, UINT offset, UINT count) = 0;

protected:
    ~ID3D10EffectScalarVariable() = default;
};

// A vector is given and read as four components; only as many as the variable has are used.
struct ID3D10EffectVectorVariable : ID3D10EffectVariable {
    virtual HRESULT SetFloatVector(const float* data) = 0;
    virtual HRESULT GetFloatVector(float* data) = 0;
    virtual HRESULT SetIntVector(const int* data) = 0;
    virtual HRESULT GetIntVector(int* data) = 0;
    virtual HRESULT SetBoolVector(const BOOL* data) = 0;
    virtual HRESULT GetBoolVector(BOOL* data) = 0;
    virtual HRESULT SetFloatVectorArray(const float* data, UINT offset, UINT count) = 0;
    virtual HRESULT GetFloatVectorArray(float* data, UINT offset, UINT count) = 0;
    virtual HRESULT SetIntVectorArray(const int* data, UINT offset, UINT count) = 0;
    virtual HRESULT GetIntVectorArray(int* data, UINT offset, UINT count) = 0;

protected:
    ~ID3D10EffectVectorVariable() = default;
};

// Matrices are given and read as 16 floats in row-major order (the math library's D3DXMATRIX); the
// variable's packing decides how they are stored. The Transpose forms take the transposed matrix.
struct ID3D10EffectMatrixVariable : ID3D10EffectVariable {
    virtual HRESULT SetMatrix(const float* data) = 0;
    virtual HRESULT GetMatrix(float* data) = 0;
    virtual HRESULT SetMatrixArray(const float* data, UINT offset, UINT count) = 0;
    virtual HRESULT GetMatrixArray(float* data, UINT offset, UINT count) = 0;
    virtual HRESULT SetMatrixTranspose(const float* data) = 0;
    virtual HRESULT GetMatrixTranspose(float* data) = 0;
    virtual HRESULT SetMatrixTransposeArray(const float* data, UINT offset, UINT count) = 0;
    virtual HRESULT GetMatrixTransposeArray(float* data, UINT offset, UINT count) = 0;

protected:
    ~ID3D10EffectMatrixVariable() = default;
};

// The effect keeps a reference on each view it is given, until it is replaced or the effect goes.
struct ID3D10EffectShaderResourceVariable : ID3D10EffectVariable {
    virtual HRESULT SetResource(ID3D10ShaderResourceView* resource) = 0;
    // Adds a reference to the view it returns.
    virtual HRESULT GetResource(ID3D10ShaderResourceView** resource) = 0;
    virtual HRESULT SetResourceArray(ID3D10ShaderResourceView** resources, UINT offset, UINT count) = 0;
    virtual HRESULT GetResourceArray(ID3D10ShaderResourceView** resources, UINT offset, UINT count) = 0;

protected:
    ~ID3D10EffectShaderResourceVariable() = default;
};

// A string variable or annotation; the text stays owned by the effect.
struct ID3D10EffectStringVariable : ID3D10EffectVariable {
    virtual HRESULT GetString(LPCSTR* text) = 0;

protected:
    ~ID3D10EffectStringVariable() = default;
};

// A constant buffer of the effect; its members are the variables it holds.
struct ID3D10EffectConstantBuffer : ID3D10EffectVariable {
protected:
    ~ID3D10EffectConstantBuffer() = default;
};

struct ID3D10EffectPass {
    virtual BOOL IsValid() = 0;
    virtual HRESULT GetDesc(D3D10_PASS_DESC* desc) = 0;
    virtual ID3D10EffectVariable* GetAnnotationByIndex(UINT index) = 0;
    virtual ID3D10EffectVariable* GetAnnotationByName(LPCSTR name) = 0;
    // Binds the pass's program, constant buffers, textures, samplers and the states it names.
    virtual HRESULT Apply(UINT flags) = 0;

protected:
    ~ID3D10EffectPass() = default;
};

struct ID3D10EffectTechnique {
    virtual BOOL IsValid() = 0;
    virtual HRESULT GetDesc(D3D10_TECHNIQUE_DESC* desc) = 0;
    virtual ID3D10EffectVariable* GetAnnotationByIndex(UINT index) = 0;
    virtual ID3D10EffectVariable* GetAnnotationByName(LPCSTR name) = 0;
    virtual ID3D10EffectPass* GetPassByIndex(UINT index) = 0;
    virtual ID3D10EffectPass* GetPassByName(LPCSTR name) = 0;

protected:
    ~ID3D10EffectTechnique() = default;
};

struct ID3D10Effect : IUnknown {
    virtual BOOL IsValid() = 0;
    virtual BOOL IsPool() = 0;
    // Adds a reference to the device.
    virtual HRESULT GetDevice(ID3D10Device** device) = 0;
    virtual HRESULT GetDesc(D3D10_EFFECT_DESC* desc) = 0;
    virtual ID3D10EffectConstantBuffer* GetConstantBufferByIndex(UINT index) = 0;
    virtual ID3D10EffectConstantBuffer* GetConstantBufferByName(LPCSTR name) = 0;
    virtual ID3D10EffectVariable* GetVariableByIndex(UINT index) = 0;
    virtual ID3D10EffectVariable* GetVariableByName(LPCSTR name) = 0;
    virtual ID3D10EffectVariable* GetVariableBySemantic(LPCSTR semantic) = 0;
    virtual ID3D10EffectTechnique* GetTechniqueByIndex(UINT index) = 0;
    virtual ID3D10EffectTechnique* GetTechniqueByName(LPCSTR name) = 0;

protected:
    ~ID3D10Effect() = default;
};

// Reads and builds an effect source file. pProfile must be "fx_4_0". On failure *ppErrors (when asked
// for) receives the compiler's messages, one per line, as "file(line,col): error: text".
HRESULT D3DX10CreateEffectFromFileA(LPCSTR pFileName, const D3D10_SHADER_MACRO* pDefines, ID3D10Include* pInclude,
                                    LPCSTR pProfile, UINT HLSLFlags, UINT FXFlags, ID3D10Device* pDevice,
                                    ID3D10EffectPool* pEffectPool, ID3DX10ThreadPump* pPump, ID3D10Effect** ppEffect,
                                    ID3D10Blob** ppErrors, HRESULT* pHResult);

// Builds an effect from source text in memory. pSrcFileName names it in messages and is where relative
// includes start; null reads as "memory", with includes from the current folder.
HRESULT D3DX10CreateEffectFromMemory(LPCVOID pData, SIZE_T DataLength, LPCSTR pSrcFileName,
                                     const D3D10_SHADER_MACRO* pDefines, ID3D10Include* pInclude, LPCSTR pProfile,
                                     UINT HLSLFlags, UINT FXFlags, ID3D10Device* pDevice, ID3D10EffectPool* pEffectPool,
                                     ID3DX10ThreadPump* pPump, ID3D10Effect** ppEffect, ID3D10Blob** ppErrors,
                                     HRESULT* pHResult);

// Effect pools are not supported: both return E_NOTIMPL with the reason in *ppErrors.
HRESULT D3DX10CreateEffectPoolFromFileA(LPCSTR pFileName, const D3D10_SHADER_MACRO* pDefines, ID3D10Include* pInclude,
                                        LPCSTR pProfile, UINT HLSLFlags, UINT FXFlags, ID3D10Device* pDevice,
                                        ID3DX10ThreadPump* pPump, ID3D10EffectPool** ppEffectPool,
                                        ID3D10Blob** ppErrors, HRESULT* pHResult);
HRESULT D3DX10CreateEffectPoolFromMemory(LPCVOID pData, SIZE_T DataLength, LPCSTR pSrcFileName,
                                         const D3D10_SHADER_MACRO* pDefines, ID3D10Include* pInclude, LPCSTR pProfile,
                                         UINT HLSLFlags, UINT FXFlags, ID3D10Device* pDevice, ID3DX10ThreadPump* pPump,
                                         ID3D10EffectPool** ppEffectPool, ID3D10Blob** ppErrors, HRESULT* pHResult);
