// Texture loading of the utility library as our platform layer provides it: PNG, JPEG, BMP, TGA and DDS
// files become shader-resource views, with a full mip chain when the file has none.
#pragma once

#include "platform/d3d10.h"

struct ID3DX10ThreadPump;

// "Use the default" and "as the file has it" in load information.
constexpr UINT D3DX10_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX10_FROM_FILE = 0xFFFFFFFDu;

enum D3DX10_IMAGE_FILE_FORMAT : UINT {
    D3DX10_IFF_BMP = 0,
    D3DX10_IFF_JPG = 1,
    D3DX10_IFF_PNG = 3,
    D3DX10_IFF_DDS = 4,
    D3DX10_IFF_TGA = 100,  // our layer reads TGA files too
};

struct D3DX10_IMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT ArraySize;
    UINT MipLevels;
    UINT MiscFlags;
    DXGI_FORMAT Format;
    D3D10_RESOURCE_DIMENSION ResourceDimension;
    D3DX10_IMAGE_FILE_FORMAT ImageFileFormat;
};

// Fields left at D3DX10_DEFAULT take the defaults: the file's size and format, a full mip chain, a
// default-usage shader resource. Resizing and format conversion are not offered: a Width, Height or
// Format other than the default or the file's own gives E_NOTIMPL.
struct D3DX10_IMAGE_LOAD_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT FirstMipLevel;
    UINT MipLevels;
    D3D10_USAGE Usage;
    UINT BindFlags;
    UINT CpuAccessFlags;
    UINT MiscFlags;
    DXGI_FORMAT Format;
    UINT Filter;
    UINT MipFilter;
    D3DX10_IMAGE_INFO* pSrcInfo;  // filled with the file's description when not null
};

// Loads synchronously; a thread pump is not offered (E_NOTIMPL). A missing file gives
// D3D10_ERROR_FILE_NOT_FOUND, an undecodable one E_FAIL; on failure no view is made. `pHResult`, when
// given, receives the result as well.
HRESULT D3DX10CreateShaderResourceViewFromFileA(ID3D10Device* pDevice, LPCSTR pSrcFile,
                                                D3DX10_IMAGE_LOAD_INFO* pLoadInfo, ID3DX10ThreadPump* pPump,
                                                ID3D10ShaderResourceView** ppShaderResourceView, HRESULT* pHResult);
