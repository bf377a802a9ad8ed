// What each DXGI format is in GL: storage, upload and vertex-attribute forms, and what it may be bound as.
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "platform/dxgi.h"

namespace platform::d3d10 {

enum FormatCaps : unsigned {
    kCapTexture = 1,       // sampled through a shader-resource view
    kCapRenderTarget = 2,  // colour attachment
    kCapDepthStencil = 4,  // depth (and stencil) attachment
    kCapTypeless = 8,      // storage only; views give it a type
};

struct FormatInfo {
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    GLenum internalFormat = 0;  // storage and view format
    GLenum uploadFormat = 0;    // pixel transfer format (0 for compressed formats)
    GLenum uploadType = 0;
    unsigned blockBytes = 0;  // bytes per texel, or per 4x4 block when compressed
    bool compressed = false;
    unsigned caps = 0;
    DXGI_FORMAT family = DXGI_FORMAT_UNKNOWN;  // the typeless format views may reinterpret between
    bool depth = false;
    bool stencil = false;
    bool srgb = false;
};

// Null for formats the layer does not support as textures.
const FormatInfo* FindTextureFormat(DXGI_FORMAT format);
// The storage of a typeless resource that will be bound as depth: R32_TYPELESS stores as D32_FLOAT.
const FormatInfo* DepthStorageFor(const FormatInfo& typeless);

// How a vertex attribute of this format is read.
struct VertexFormatInfo {
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    GLint size = 0;  // components, or GL_BGRA
    GLenum type = 0;
    bool normalized = false;
    bool integer = false;  // UINT/SINT formats
    unsigned bytes = 0;
};
const VertexFormatInfo* FindVertexFormat(DXGI_FORMAT format);

// The format's name without its prefix ("BC1_UNORM"), or "#N" for a value that names no format.
std::string FormatName(DXGI_FORMAT format);

}  // namespace platform::d3d10
