// Direct3D 10 as our platform layer provides it: the device, its resources, views, states and draws.
#pragma once

#include "platform/dxgi.h"

// Passed as `sdkVersion` to the two creation functions at the end, where Direct3D uses it to
// detect a program built against headers that do not match.
constexpr UINT D3D10_SDK_VERSION = 29;

// Both codes have the top bit set, which is what marks an HRESULT as a failure.
constexpr HRESULT D3D10_ERROR_TOO_MANY_UNIQUE_STATE_OBJECTS = MakeHresult(0x88790001u);
constexpr HRESULT D3D10_ERROR_FILE_NOT_FOUND = MakeHresult(0x88790002u);

// The value 4 has no name here, so the types do not form a dense index. SOFTWARE is the type that
// goes with the `software` module argument of device creation.
enum D3D10_DRIVER_TYPE : UINT {
    D3D10_DRIVER_TYPE_HARDWARE = 0,
    D3D10_DRIVER_TYPE_REFERENCE = 1,
    D3D10_DRIVER_TYPE_NULL = 2,
    D3D10_DRIVER_TYPE_SOFTWARE = 3,
    D3D10_DRIVER_TYPE_WARP = 5,
};

// Creation flags are single bits and can be combined. SINGLETHREADED is a promise by the caller
// not to use the device from several threads at once.
constexpr UINT D3D10_CREATE_DEVICE_SINGLETHREADED = 0x1;
constexpr UINT D3D10_CREATE_DEVICE_DEBUG = 0x2;

// Usage limits the CPU access flags: DEFAULT and IMMUTABLE take none, DYNAMIC takes write, STAGING
// takes read, write or both. An IMMUTABLE resource needs its data at creation, and a STAGING one
// cannot be bound to the pipeline.
enum D3D10_USAGE : UINT {
    D3D10_USAGE_DEFAULT = 0,
    D3D10_USAGE_IMMUTABLE = 1,
    D3D10_USAGE_DYNAMIC = 2,
    D3D10_USAGE_STAGING = 3,
};

// One bit per use, combined at creation. A texture that is rendered to and then sampled needs 0x20
// | 0x8 = 0x28. A constant buffer may not have another bind flag.
constexpr UINT D3D10_BIND_VERTEX_BUFFER = 0x1;
constexpr UINT D3D10_BIND_INDEX_BUFFER = 0x2;
constexpr UINT D3D10_BIND_CONSTANT_BUFFER = 0x4;
constexpr UINT D3D10_BIND_SHADER_RESOURCE = 0x8;
constexpr UINT D3D10_BIND_STREAM_OUTPUT = 0x10;
constexpr UINT D3D10_BIND_RENDER_TARGET = 0x20;
constexpr UINT D3D10_BIND_DEPTH_STENCIL = 0x40;

constexpr UINT D3D10_CPU_ACCESS_WRITE = 0x10000;
constexpr UINT D3D10_CPU_ACCESS_READ = 0x20000;

// GENERATE_MIPS also requires the render-target and shader-resource bind flags, because the levels
// are made by sampling one and drawing into the next.
constexpr UINT D3D10_RESOURCE_MISC_GENERATE_MIPS = 0x1;
constexpr UINT D3D10_RESOURCE_MISC_SHARED = 0x2;
constexpr UINT D3D10_RESOURCE_MISC_TEXTURECUBE = 0x4;

// Passed as `clearFlags` to ClearDepthStencilView; both together, 0x3, clear depth and stencil in
// one call.
constexpr UINT D3D10_CLEAR_DEPTH = 0x1;
constexpr UINT D3D10_CLEAR_STENCIL = 0x2;

// The two per-target arrays of D3D10_BLEND_DESC have this length, written there as a plain 8.
constexpr UINT D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT = 8;
constexpr UINT D3D10_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE = 16;
constexpr UINT D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT = 16;
constexpr UINT D3D10_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT = 128;
constexpr UINT D3D10_COMMONSHADER_SAMPLER_SLOT_COUNT = 16;
constexpr UINT D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION = 8192;
constexpr UINT D3D10_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION = 512;
// Follows from the largest 2D size: 8192 is 2 to the 13th, so halving down to 1 gives 13 more
// levels after the full one.
constexpr UINT D3D10_REQ_MIP_LEVELS = 14;
// One bit per sample, all set: no sample is masked out by OMSetBlendState.
constexpr UINT D3D10_DEFAULT_SAMPLE_MASK = 0xFFFFFFFF;
// As an `AlignedByteOffset`, places an element after the previous one of its slot. After a
// three-float position at offset 0, the next element lands at 12.
constexpr UINT D3D10_APPEND_ALIGNED_ELEMENT = 0xFFFFFFFF;
constexpr UINT D3D10_SO_BUFFER_SLOT_COUNT = 4;
constexpr UINT D3D10_SO_APPEND_OFFSET = 0xFFFFFFFF;  // our name for the -1 offset that appends

// What ID3D10Resource::GetType reports. The device interface below has creation calls for buffers
// and 2D textures only.
enum D3D10_RESOURCE_DIMENSION : UINT {
    D3D10_RESOURCE_DIMENSION_UNKNOWN = 0,
    D3D10_RESOURCE_DIMENSION_BUFFER = 1,
    D3D10_RESOURCE_DIMENSION_TEXTURE1D = 2,
    D3D10_RESOURCE_DIMENSION_TEXTURE2D = 3,
    D3D10_RESOURCE_DIMENSION_TEXTURE3D = 4,
};

// Says which union member of D3D10_RENDER_TARGET_VIEW_DESC is in use.
enum D3D10_RTV_DIMENSION : UINT {
    D3D10_RTV_DIMENSION_UNKNOWN = 0,
    D3D10_RTV_DIMENSION_BUFFER = 1,
    D3D10_RTV_DIMENSION_TEXTURE1D = 2,
    D3D10_RTV_DIMENSION_TEXTURE1DARRAY = 3,
    D3D10_RTV_DIMENSION_TEXTURE2D = 4,
    D3D10_RTV_DIMENSION_TEXTURE2DARRAY = 5,
    D3D10_RTV_DIMENSION_TEXTURE2DMS = 6,
    D3D10_RTV_DIMENSION_TEXTURE2DMSARRAY = 7,
    D3D10_RTV_DIMENSION_TEXTURE3D = 8,
};

// Not numbered like the other two view enums: there is no buffer entry, so TEXTURE2D is 3 here and
// 4 there. A value must not be cast from one enum to another.
enum D3D10_DSV_DIMENSION : UINT {
    D3D10_DSV_DIMENSION_UNKNOWN = 0,
    D3D10_DSV_DIMENSION_TEXTURE1D = 1,
    D3D10_DSV_DIMENSION_TEXTURE1DARRAY = 2,
    D3D10_DSV_DIMENSION_TEXTURE2D = 3,
    D3D10_DSV_DIMENSION_TEXTURE2DARRAY = 4,
    D3D10_DSV_DIMENSION_TEXTURE2DMS = 5,
    D3D10_DSV_DIMENSION_TEXTURE2DMSARRAY = 6,
};

enum D3D10_SRV_DIMENSION : UINT {
    D3D10_SRV_DIMENSION_UNKNOWN = 0,
    D3D10_SRV_DIMENSION_BUFFER = 1,
    D3D10_SRV_DIMENSION_TEXTURE1D = 2,
    D3D10_SRV_DIMENSION_TEXTURE1DARRAY = 3,
    D3D10_SRV_DIMENSION_TEXTURE2D = 4,
    D3D10_SRV_DIMENSION_TEXTURE2DARRAY = 5,
    D3D10_SRV_DIMENSION_TEXTURE2DMS = 6,
    D3D10_SRV_DIMENSION_TEXTURE2DMSARRAY = 7,
    D3D10_SRV_DIMENSION_TEXTURE3D = 8,
    D3D10_SRV_DIMENSION_TEXTURECUBE = 9,
};

enum D3D10_PRIMITIVE_TOPOLOGY : UINT {
    D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED = 0,
    D3D10_PRIMITIVE_TOPOLOGY_POINTLIST = 1,
    D3D10_PRIMITIVE_TOPOLOGY_LINELIST = 2,
    D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP = 3,
    D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4,
    D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5,
    D3D10_PRIMITIVE_TOPOLOGY_LINELIST_ADJ = 10,
    D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ = 11,
    D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ = 12,
    D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ = 13,
};

enum D3D10_INPUT_CLASSIFICATION : UINT {
    D3D10_INPUT_PER_VERTEX_DATA = 0,
    D3D10_INPUT_PER_INSTANCE_DATA = 1,
};

// Numbering starts at 1, so a zero-filled blend description holds no valid factor. The SRC1
// factors read the pixel shader's second output, and the BLEND_FACTOR pair reads the constant
// given to OMSetBlendState.
enum D3D10_BLEND : UINT {
    D3D10_BLEND_ZERO = 1,
    D3D10_BLEND_ONE = 2,
    D3D10_BLEND_SRC_COLOR = 3,
    D3D10_BLEND_INV_SRC_COLOR = 4,
    D3D10_BLEND_SRC_ALPHA = 5,
    D3D10_BLEND_INV_SRC_ALPHA = 6,
    D3D10_BLEND_DEST_ALPHA = 7,
    D3D10_BLEND_INV_DEST_ALPHA = 8,
    D3D10_BLEND_DEST_COLOR = 9,
    D3D10_BLEND_INV_DEST_COLOR = 10,
    // For colour this is the smaller of source alpha and one minus destination alpha; for alpha it
    // is 1.
    D3D10_BLEND_SRC_ALPHA_SAT = 11,
    D3D10_BLEND_BLEND_FACTOR = 14,
    D3D10_BLEND_INV_BLEND_FACTOR = 15,
    D3D10_BLEND_SRC1_COLOR = 16,
    D3D10_BLEND_INV_SRC1_COLOR = 17,
    D3D10_BLEND_SRC1_ALPHA = 18,
    D3D10_BLEND_INV_SRC1_ALPHA = 19,
};

enum D3D10_BLEND_OP : UINT {
    D3D10_BLEND_OP_ADD = 1,
    D3D10_BLEND_OP_SUBTRACT = 2,
    D3D10_BLEND_OP_REV_SUBTRACT = 3,
    D3D10_BLEND_OP_MIN = 4,
    D3D10_BLEND_OP_MAX = 5,
};

constexpr UINT8 D3D10_COLOR_WRITE_ENABLE_RED = 1;
constexpr UINT8 D3D10_COLOR_WRITE_ENABLE_GREEN = 2;
constexpr UINT8 D3D10_COLOR_WRITE_ENABLE_BLUE = 4;
constexpr UINT8 D3D10_COLOR_WRITE_ENABLE_ALPHA = 8;
// The four channel bits together: 1 + 2 + 4 + 8.
constexpr UINT8 D3D10_COLOR_WRITE_ENABLE_ALL = 15;

enum D3D10_FILL_MODE : UINT {
    D3D10_FILL_WIREFRAME = 2,
    D3D10_FILL_SOLID = 3,
};

enum D3D10_CULL_MODE : UINT {
    D3D10_CULL_NONE = 1,
    D3D10_CULL_FRONT = 2,
    D3D10_CULL_BACK = 3,
};

// The incoming value stands on the left: with LESS, a depth of 0.4 passes against a stored 0.5.
enum D3D10_COMPARISON_FUNC : UINT {
    D3D10_COMPARISON_NEVER = 1,
    D3D10_COMPARISON_LESS = 2,
    D3D10_COMPARISON_EQUAL = 3,
    D3D10_COMPARISON_LESS_EQUAL = 4,
    D3D10_COMPARISON_GREATER = 5,
    D3D10_COMPARISON_NOT_EQUAL = 6,
    D3D10_COMPARISON_GREATER_EQUAL = 7,
    D3D10_COMPARISON_ALWAYS = 8,
};

enum D3D10_DEPTH_WRITE_MASK : UINT {
    D3D10_DEPTH_WRITE_MASK_ZERO = 0,
    D3D10_DEPTH_WRITE_MASK_ALL = 1,
};

// The _SAT forms stop at the ends of the 8-bit range, while plain INCR takes 255 to 0 and DECR
// takes 0 to 255. REPLACE writes the `stencilRef` of OMSetDepthStencilState.
enum D3D10_STENCIL_OP : UINT {
    D3D10_STENCIL_OP_KEEP = 1,
    D3D10_STENCIL_OP_ZERO = 2,
    D3D10_STENCIL_OP_REPLACE = 3,
    D3D10_STENCIL_OP_INCR_SAT = 4,
    D3D10_STENCIL_OP_DECR_SAT = 5,
    D3D10_STENCIL_OP_INVERT = 6,
    D3D10_STENCIL_OP_INCR = 7,
    D3D10_STENCIL_OP_DECR = 8,
};

// The values are built from bits: 0x01 is linear between mips, 0x04 linear magnification, 0x10
// linear minification. All three give 0x15, MIN_MAG_MIP_LINEAR.
enum D3D10_FILTER : UINT {
    D3D10_FILTER_MIN_MAG_MIP_POINT = 0x00,
    D3D10_FILTER_MIN_MAG_POINT_MIP_LINEAR = 0x01,
    D3D10_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x04,
    D3D10_FILTER_MIN_POINT_MAG_MIP_LINEAR = 0x05,
    D3D10_FILTER_MIN_LINEAR_MAG_MIP_POINT = 0x10,
    D3D10_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x11,
    D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
    D3D10_FILTER_MIN_MAG_MIP_LINEAR = 0x15,
    // The all-linear 0x15 plus 0x40 for anisotropy.
    D3D10_FILTER_ANISOTROPIC = 0x55,
    // From here on each filter is an earlier one plus 0x80, so anisotropic 0x55 becomes 0xD5.
    // These compare texels with a reference value, using the sampler's ComparisonFunc.
    D3D10_FILTER_COMPARISON_MIN_MAG_MIP_POINT = 0x80,
    D3D10_FILTER_COMPARISON_MIN_MAG_POINT_MIP_LINEAR = 0x81,
    D3D10_FILTER_COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x84,
    D3D10_FILTER_COMPARISON_MIN_POINT_MAG_MIP_LINEAR = 0x85,
    D3D10_FILTER_COMPARISON_MIN_LINEAR_MAG_MIP_POINT = 0x90,
    D3D10_FILTER_COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x91,
    D3D10_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT = 0x94,
    D3D10_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR = 0x95,
    D3D10_FILTER_COMPARISON_ANISOTROPIC = 0xD5,
};

// For a coordinate of 1.25, WRAP reads at 0.25, MIRROR at 0.75 and CLAMP at 1.0, while BORDER
// returns BorderColor. MIRROR_ONCE mirrors about 0 and then clamps, so -0.25 reads at 0.25.
enum D3D10_TEXTURE_ADDRESS_MODE : UINT {
    D3D10_TEXTURE_ADDRESS_WRAP = 1,
    D3D10_TEXTURE_ADDRESS_MIRROR = 2,
    D3D10_TEXTURE_ADDRESS_CLAMP = 3,
    D3D10_TEXTURE_ADDRESS_BORDER = 4,
    D3D10_TEXTURE_ADDRESS_MIRROR_ONCE = 5,
};

// Modes, not flags to combine. WRITE_DISCARD gives up the old contents, so whatever is still
// needed has to be written again. WRITE_NO_OVERWRITE is a promise to leave alone the parts that
// earlier draws may still be reading.
enum D3D10_MAP : UINT {
    D3D10_MAP_READ = 1,
    D3D10_MAP_WRITE = 2,
    D3D10_MAP_READ_WRITE = 3,
    D3D10_MAP_WRITE_DISCARD = 4,
    D3D10_MAP_WRITE_NO_OVERWRITE = 5,
};

// For a constant buffer, Direct3D requires ByteWidth to be a multiple of 16.
struct D3D10_BUFFER_DESC {
    UINT ByteWidth;
    D3D10_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

// A buffer takes one of these and ignores the pitches. A texture takes an array, all mips of slice
// 0 first, then slice 1: the entry is mip + slice * MipLevels, so with 3 mips, mip 2 of slice 1 is
// entry 5.
struct D3D10_SUBRESOURCE_DATA {
    const void* pSysMem;
    UINT SysMemPitch;
    UINT SysMemSlicePitch;
};

struct D3D10_TEXTURE2D_DESC {
    UINT Width;
    UINT Height;
    // 0 asks for the full chain down to 1x1: a 256x64 texture gets 9 levels, as the longer side
    // decides.
    UINT MipLevels;
    UINT ArraySize;
    DXGI_FORMAT Format;
    DXGI_SAMPLE_DESC SampleDesc;
    D3D10_USAGE Usage;
    UINT BindFlags;
    UINT CPUAccessFlags;
    UINT MiscFlags;
};

struct D3D10_MAPPED_TEXTURE2D {
    void* pData;
    // Bytes from one row to the next, which may exceed the row's own data. Copy row by row: 100
    // pixels of 4 bytes fill 400 bytes, but the next row starts at RowPitch.
    UINT RowPitch;
};

struct D3D10_BUFFER_RTV {
    UINT ElementOffset;
    UINT ElementWidth;
};
struct D3D10_TEX1D_RTV {
    UINT MipSlice;
};
struct D3D10_TEX1D_ARRAY_RTV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX2D_RTV {
    UINT MipSlice;
};
struct D3D10_TEX2D_ARRAY_RTV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};
// A multisampled texture has a single mip level, so a view has nothing to choose.
struct D3D10_TEX2DMS_RTV {
    UINT UnusedField_NothingToDefine;
};
struct D3D10_TEX2DMS_ARRAY_RTV {
    UINT FirstArraySlice;
    UINT ArraySize;
};
// The slices are counted in the chosen mip, and depth halves with each mip: 16 slices at the top
// are 4 at mip 2.
struct D3D10_TEX3D_RTV {
    UINT MipSlice;
    UINT FirstWSlice;
    UINT WSize;
};

// ViewDimension must be set to match the union member that is filled in; the members overlap, so
// reading another one gives unrelated numbers.
struct D3D10_RENDER_TARGET_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D10_RTV_DIMENSION ViewDimension;
    union {
        D3D10_BUFFER_RTV Buffer;
        D3D10_TEX1D_RTV Texture1D;
        D3D10_TEX1D_ARRAY_RTV Texture1DArray;
        D3D10_TEX2D_RTV Texture2D;
        D3D10_TEX2D_ARRAY_RTV Texture2DArray;
        D3D10_TEX2DMS_RTV Texture2DMS;
        D3D10_TEX2DMS_ARRAY_RTV Texture2DMSArray;
        D3D10_TEX3D_RTV Texture3D;
    };
};

struct D3D10_TEX1D_DSV {
    UINT MipSlice;
};
struct D3D10_TEX1D_ARRAY_DSV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX2D_DSV {
    UINT MipSlice;
};
struct D3D10_TEX2D_ARRAY_DSV {
    UINT MipSlice;
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX2DMS_DSV {
    UINT UnusedField_NothingToDefine;
};
struct D3D10_TEX2DMS_ARRAY_DSV {
    UINT FirstArraySlice;
    UINT ArraySize;
};

// Has no buffer or 3D member, since neither can serve as a depth-stencil target.
struct D3D10_DEPTH_STENCIL_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D10_DSV_DIMENSION ViewDimension;
    union {
        D3D10_TEX1D_DSV Texture1D;
        D3D10_TEX1D_ARRAY_DSV Texture1DArray;
        D3D10_TEX2D_DSV Texture2D;
        D3D10_TEX2D_ARRAY_DSV Texture2DArray;
        D3D10_TEX2DMS_DSV Texture2DMS;
        D3D10_TEX2DMS_ARRAY_DSV Texture2DMSArray;
    };
};

struct D3D10_BUFFER_SRV {
    UINT ElementOffset;
    UINT ElementWidth;
};
struct D3D10_TEX1D_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};
struct D3D10_TEX1D_ARRAY_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
    UINT FirstArraySlice;
    UINT ArraySize;
};
// Selects a run of mips, and the shader sees MostDetailedMip as its level 0. In Direct3D,
// MipLevels of -1 means all the rest: from mip 2 of a 9-level texture, that is 7 levels.
struct D3D10_TEX2D_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};
struct D3D10_TEX2D_ARRAY_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX2DMS_SRV {
    UINT UnusedField_NothingToDefine;
};
struct D3D10_TEX2DMS_ARRAY_SRV {
    UINT FirstArraySlice;
    UINT ArraySize;
};
struct D3D10_TEX3D_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};
// No slice range: the view covers the six faces of the cube.
struct D3D10_TEXCUBE_SRV {
    UINT MostDetailedMip;
    UINT MipLevels;
};

struct D3D10_SHADER_RESOURCE_VIEW_DESC {
    DXGI_FORMAT Format;
    D3D10_SRV_DIMENSION ViewDimension;
    union {
        D3D10_BUFFER_SRV Buffer;
        D3D10_TEX1D_SRV Texture1D;
        D3D10_TEX1D_ARRAY_SRV Texture1DArray;
        D3D10_TEX2D_SRV Texture2D;
        D3D10_TEX2D_ARRAY_SRV Texture2DArray;
        D3D10_TEX2DMS_SRV Texture2DMS;
        D3D10_TEX2DMS_ARRAY_SRV Texture2DMSArray;
        D3D10_TEX3D_SRV Texture3D;
        D3D10_TEXCUBE_SRV TextureCube;
    };
};

// Elements are matched to the vertex shader's inputs by SemanticName and SemanticIndex, not by
// their order. InstanceDataStepRate is 0 for per-vertex data; for per-instance data, 2 means
// instances 0 and 1 share an entry.
struct D3D10_INPUT_ELEMENT_DESC {
    LPCSTR SemanticName;
    UINT SemanticIndex;
    DXGI_FORMAT Format;
    UINT InputSlot;
    UINT AlignedByteOffset;
    D3D10_INPUT_CLASSIFICATION InputSlotClass;
    UINT InstanceDataStepRate;
};

// The corner and size are whole pixels. The depth limits lie between 0 and 1, with MinDepth not
// above MaxDepth.
struct D3D10_VIEWPORT {
    INT TopLeftX;
    INT TopLeftY;
    UINT Width;
    UINT Height;
    FLOAT MinDepth;
    FLOAT MaxDepth;
};

using D3D10_RECT = RECT;

// Enabling and the write mask are set per render target, but the factors and operations are shared
// by all eight. Targets that need different factors cannot be drawn in the same pass.
struct D3D10_BLEND_DESC {
    BOOL AlphaToCoverageEnable;
    BOOL BlendEnable[8];
    D3D10_BLEND SrcBlend;
    D3D10_BLEND DestBlend;
    D3D10_BLEND_OP BlendOp;
    D3D10_BLEND SrcBlendAlpha;
    D3D10_BLEND DestBlendAlpha;
    D3D10_BLEND_OP BlendOpAlpha;
    UINT8 RenderTargetWriteMask[8];
};

// CullMode depends on FrontCounterClockwise, which decides the winding that counts as front;
// changing one alone can swap the faces that vanish. Rectangles given to RSSetScissorRects have an
// effect only while ScissorEnable is set.
struct D3D10_RASTERIZER_DESC {
    D3D10_FILL_MODE FillMode;
    D3D10_CULL_MODE CullMode;
    BOOL FrontCounterClockwise;
    INT DepthBias;
    FLOAT DepthBiasClamp;
    FLOAT SlopeScaledDepthBias;
    BOOL DepthClipEnable;
    BOOL ScissorEnable;
    BOOL MultisampleEnable;
    BOOL AntialiasedLineEnable;
};

// One operation runs for each outcome: the stencil test fails, it passes but depth fails, or both
// pass.
struct D3D10_DEPTH_STENCILOP_DESC {
    D3D10_STENCIL_OP StencilFailOp;
    D3D10_STENCIL_OP StencilDepthFailOp;
    D3D10_STENCIL_OP StencilPassOp;
    D3D10_COMPARISON_FUNC StencilFunc;
};

// With DepthEnable off, depth is not written either, whatever DepthWriteMask says. StencilReadMask
// applies to both the reference and the stored value: with 0x0F, 0x12 and 0x32 compare as equal.
struct D3D10_DEPTH_STENCIL_DESC {
    BOOL DepthEnable;
    D3D10_DEPTH_WRITE_MASK DepthWriteMask;
    D3D10_COMPARISON_FUNC DepthFunc;
    BOOL StencilEnable;
    UINT8 StencilReadMask;
    UINT8 StencilWriteMask;
    D3D10_DEPTH_STENCILOP_DESC FrontFace;
    D3D10_DEPTH_STENCILOP_DESC BackFace;
};

// Some fields count only with certain settings: MaxAnisotropy with the anisotropic filters,
// ComparisonFunc with the comparison filters, BorderColor with BORDER addressing.
struct D3D10_SAMPLER_DESC {
    D3D10_FILTER Filter;
    D3D10_TEXTURE_ADDRESS_MODE AddressU;
    D3D10_TEXTURE_ADDRESS_MODE AddressV;
    D3D10_TEXTURE_ADDRESS_MODE AddressW;
    FLOAT MipLODBias;
    UINT MaxAnisotropy;
    D3D10_COMPARISON_FUNC ComparisonFunc;
    FLOAT BorderColor[4];
    FLOAT MinLOD;
    FLOAT MaxLOD;
};

// The largest finite float; as MaxLOD it leaves the mip range open at the small end.
constexpr FLOAT D3D10_FLOAT32_MAX = 3.402823466e+38f;

// The four identifiers differ only in their first field, so a comparison has to include it.
inline constexpr IID IID_ID3D10Device = {0x9b7e4c0f, 0x342c, 0x4106, {0xa1, 0x9f, 0x4f, 0x27, 0x04, 0xf6, 0x89, 0xf0}};
inline constexpr IID IID_ID3D10Resource = {
    0x9b7e4c01, 0x342c, 0x4106, {0xa1, 0x9f, 0x4f, 0x27, 0x04, 0xf6, 0x89, 0xf0}};
inline constexpr IID IID_ID3D10Buffer = {0x9b7e4c02, 0x342c, 0x4106, {0xa1, 0x9f, 0x4f, 0x27, 0x04, 0xf6, 0x89, 0xf0}};
inline constexpr IID IID_ID3D10Texture2D = {
    0x9b7e4c04, 0x342c, 0x4106, {0xa1, 0x9f, 0x4f, 0x27, 0x04, 0xf6, 0x89, 0xf0}};

struct ID3D10Device;

// Base of what a device creates. The caller of GetDevice owns the added reference and has to
// release it.
struct ID3D10DeviceChild : IUnknown {
    // Adds a reference to the device, as the platform does.
    virtual void GetDevice(ID3D10Device** device) = 0;

protected:
    // Protected, here and in the interfaces below, so `delete` on an interface pointer does not
    // compile. Objects go through Release, and the implementation base has the virtual destructor
    // that the last Release needs.
    ~ID3D10DeviceChild() = default;
};

struct ID3D10Resource : ID3D10DeviceChild {
    virtual void GetType(D3D10_RESOURCE_DIMENSION* type) = 0;

protected:
    ~ID3D10Resource() = default;
};

// The pointer from Map is good until Unmap, and the buffer must be unmapped before a draw uses it.
struct ID3D10Buffer : ID3D10Resource {
    virtual HRESULT Map(D3D10_MAP mapType, UINT mapFlags, void** data) = 0;
    virtual void Unmap() = 0;
    virtual void GetDesc(D3D10_BUFFER_DESC* desc) = 0;

protected:
    ~ID3D10Buffer() = default;
};

// `subresource` is mip + slice * MipLevels. Each one is mapped on its own, so Unmap takes the
// index that was given to Map.
struct ID3D10Texture2D : ID3D10Resource {
    virtual HRESULT Map(UINT subresource, D3D10_MAP mapType, UINT mapFlags, D3D10_MAPPED_TEXTURE2D* mapped) = 0;
    virtual void Unmap(UINT subresource) = 0;
    virtual void GetDesc(D3D10_TEXTURE2D_DESC* desc) = 0;

protected:
    ~ID3D10Texture2D() = default;
};

struct ID3D10View : ID3D10DeviceChild {
    // Adds a reference to the resource.
    virtual void GetResource(ID3D10Resource** resource) = 0;

protected:
    ~ID3D10View() = default;
};

struct ID3D10RenderTargetView : ID3D10View {
    virtual void GetDesc(D3D10_RENDER_TARGET_VIEW_DESC* desc) = 0;

protected:
    ~ID3D10RenderTargetView() = default;
};

struct ID3D10DepthStencilView : ID3D10View {
    virtual void GetDesc(D3D10_DEPTH_STENCIL_VIEW_DESC* desc) = 0;

protected:
    ~ID3D10DepthStencilView() = default;
};

struct ID3D10ShaderResourceView : ID3D10View {
    virtual void GetDesc(D3D10_SHADER_RESOURCE_VIEW_DESC* desc) = 0;

protected:
    ~ID3D10ShaderResourceView() = default;
};

// Adds no methods; as a type of its own it lets the compiler reject other device children in
// IASetInputLayout.
struct ID3D10InputLayout : ID3D10DeviceChild {
protected:
    ~ID3D10InputLayout() = default;
};

// State objects are fixed once created. To change one setting, take the description, edit it and
// create another object.
struct ID3D10BlendState : ID3D10DeviceChild {
    virtual void GetDesc(D3D10_BLEND_DESC* desc) = 0;

protected:
    ~ID3D10BlendState() = default;
};

struct ID3D10RasterizerState : ID3D10DeviceChild {
    virtual void GetDesc(D3D10_RASTERIZER_DESC* desc) = 0;

protected:
    ~ID3D10RasterizerState() = default;
};

struct ID3D10DepthStencilState : ID3D10DeviceChild {
    virtual void GetDesc(D3D10_DEPTH_STENCIL_DESC* desc) = 0;

protected:
    ~ID3D10DepthStencilState() = default;
};

struct ID3D10SamplerState : ID3D10DeviceChild {
    virtual void GetDesc(D3D10_SAMPLER_DESC* desc) = 0;

protected:
    ~ID3D10SamplerState() = default;
};

// Bindings stay in force from draw to draw until they are replaced or ClearState runs, so code
// that shares the device must set what it depends on or restore it through the getters.
struct ID3D10Device : IUnknown {
    // Resources and views. A null output pointer validates only and returns S_FALSE.
    virtual HRESULT CreateBuffer(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                 ID3D10Buffer** buffer) = 0;
    // `initialData` may be null, which leaves the contents undefined, except for an IMMUTABLE
    // texture.
    virtual HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                    ID3D10Texture2D** texture) = 0;
    virtual HRESULT CreateShaderResourceView(ID3D10Resource* resource, const D3D10_SHADER_RESOURCE_VIEW_DESC* desc,
                                             ID3D10ShaderResourceView** view) = 0;
    // A null `desc` gives a view in the resource's own format on its most detailed mip.
    virtual HRESULT CreateRenderTargetView(ID3D10Resource* resource, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                           ID3D10RenderTargetView** view) = 0;
    virtual HRESULT CreateDepthStencilView(ID3D10Resource* resource, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                           ID3D10DepthStencilView** view) = 0;
    // The signature is the input-signature blob of an effect pass's vertex shader.
    virtual HRESULT CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT numElements,
                                      const void* shaderBytecodeWithInputSignature, SIZE_T bytecodeLength,
                                      ID3D10InputLayout** inputLayout) = 0;
    // Direct3D limits how many distinct state objects may exist, hence
    // D3D10_ERROR_TOO_MANY_UNIQUE_STATE_OBJECTS. Create them once and reuse them rather than
    // making them per frame.
    virtual HRESULT CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) = 0;
    virtual HRESULT CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) = 0;
    virtual HRESULT CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc, ID3D10DepthStencilState** state) = 0;
    virtual HRESULT CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) = 0;

    // Input assembler.
    virtual void IASetInputLayout(ID3D10InputLayout* inputLayout) = 0;
    // The three arrays run in parallel: entry i goes to slot startSlot + i, with its stride and
    // offset in bytes.
    virtual void IASetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D10Buffer* const* buffers, const UINT* strides,
                                    const UINT* offsets) = 0;
    virtual void IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) = 0;
    virtual void IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) = 0;

    // Rasterizer and output merger.
    virtual void RSSetViewports(UINT numViewports, const D3D10_VIEWPORT* viewports) = 0;
    virtual void RSSetScissorRects(UINT numRects, const D3D10_RECT* rects) = 0;
    virtual void RSSetState(ID3D10RasterizerState* state) = 0;
    // Replaces the whole set, so targets bound earlier and not named again are unbound. A texture
    // cannot be drawn to and read by a shader through the same subresource at once.
    virtual void OMSetRenderTargets(UINT numViews, ID3D10RenderTargetView* const* views,
                                    ID3D10DepthStencilView* depthStencilView) = 0;
    // A null `state` brings back the default, which does not blend.
    virtual void OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) = 0;
    virtual void OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) = 0;

    // Stream output: up to D3D10_SO_BUFFER_SLOT_COUNT buffers made with D3D10_BIND_STREAM_OUTPUT, each
    // written from its byte offset; an offset of D3D10_SO_APPEND_OFFSET (-1) appends after what stream
    // output last wrote into that buffer.
    virtual void SOSetTargets(UINT numBuffers, ID3D10Buffer* const* targets, const UINT* offsets) = 0;

    // Getters of the bindings, each adding a reference to what it returns.
    virtual void OMGetRenderTargets(UINT numViews, ID3D10RenderTargetView** views,
                                    ID3D10DepthStencilView** depthStencilView) = 0;
    // `numViewports` goes both ways: the room in the array on entry, the number of viewports on
    // return.
    virtual void RSGetViewports(UINT* numViewports, D3D10_VIEWPORT* viewports) = 0;
    virtual void RSGetState(ID3D10RasterizerState** state) = 0;
    virtual void OMGetBlendState(ID3D10BlendState** state, FLOAT blendFactor[4], UINT* sampleMask) = 0;
    virtual void OMGetDepthStencilState(ID3D10DepthStencilState** state, UINT* stencilRef) = 0;
    virtual void IAGetInputLayout(ID3D10InputLayout** inputLayout) = 0;
    virtual void IAGetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY* topology) = 0;
    virtual void SOGetTargets(UINT numBuffers, ID3D10Buffer** targets, UINT* offsets) = 0;

    // Clears and draws.
    virtual void ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT color[4]) = 0;
    // Clears the whole view; viewport and scissor rectangles do not limit it.
    virtual void ClearDepthStencilView(ID3D10DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) = 0;
    // Sets every binding back to its default, so the layout, topology and targets must be set
    // again before the next draw.
    virtual void ClearState() = 0;
    virtual void Draw(UINT vertexCount, UINT startVertex) = 0;
    // `baseVertex` is added to each index after it is read: index 3 with base 100 fetches vertex
    // 103. Being signed, it can also shift downwards.
    virtual void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) = 0;
    virtual void DrawInstanced(UINT vertexCountPerInstance, UINT instanceCount, UINT startVertex,
                               UINT startInstance) = 0;
    virtual void DrawIndexedInstanced(UINT indexCountPerInstance, UINT instanceCount, UINT startIndex, INT baseVertex,
                                      UINT startInstance) = 0;
    // Draws the vertices that stream output last wrote into the vertex buffer at input slot 0.
    virtual void DrawAuto() = 0;
    // Copies without scaling or converting: both resources need the same type and size and
    // compatible formats.
    virtual void CopyResource(ID3D10Resource* destination, ID3D10Resource* source) = 0;
    // Fills the smaller levels of the view from its most detailed one; the texture needs
    // D3D10_RESOURCE_MISC_GENERATE_MIPS.
    virtual void GenerateMips(ID3D10ShaderResourceView* view) = 0;
    virtual void Flush() = 0;

protected:
    ~ID3D10Device() = default;
};

// A null `adapter` selects the default one. The caller owns the returned device reference.
HRESULT D3D10CreateDevice(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                          UINT sdkVersion, ID3D10Device** device);
// Makes both objects in one call, and the caller releases each of them.
HRESULT D3D10CreateDeviceAndSwapChain(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                                      UINT sdkVersion, DXGI_SWAP_CHAIN_DESC* swapChainDesc, IDXGISwapChain** swapChain,
                                      ID3D10Device** device);
