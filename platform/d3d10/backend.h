// The GL objects behind Direct3D 10 interfaces, for the other parts of the layer (effects, font,
// sprite, mesh, swap chain, tests). Only the layer includes this.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <vector>

#include "platform/d3d10.h"

namespace platform::d3d10 {

// Buffer name behind a buffer, 0 for null.
GLuint GLBuffer(ID3D10Buffer* buffer);

struct GLTexture {
    GLuint name = 0;    // a texture view over the resource's immutable storage
    GLenum target = 0;  // GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP
};
// Texture behind a shader-resource view, {0, 0} for null.
GLTexture GLTextureOf(ID3D10ShaderResourceView* view);

// Sampler object behind a sampler state, 0 for null.
GLuint GLSampler(ID3D10SamplerState* sampler);

// Binds a view's texture to a texture unit. A null view binds textures that read as zero for every
// sampler kind (2D, 2D array, cube), as an unbound slot reads on the real platform; GL's own empty
// binding would read (0, 0, 0, 1).
void BindShaderResource(ID3D10Device* device, GLuint unit, ID3D10ShaderResourceView* view);

// The id under which the device knows a vertex-input signature blob (D3D10_PASS_DESC::pIAInputSignature);
// equal blobs get equal ids; 0 for none or a blob that does not decode.
unsigned InternInputSignature(ID3D10Device* device, const void* blob, std::size_t size);
// The program the device draws with; set by the effect framework, the font and the sprite. `inputs`
// is the id of the signature of what its vertex shader reads: the bound input layout feeds those
// inputs by semantic. With 0, each layout feeds the signature it was made against.
void SetProgram(ID3D10Device* device, GLuint program, unsigned inputs = 0);
// The program the device will draw with next (what SetProgram last gave it) and its inputs, for users
// that borrow the pipeline and give it back.
GLuint CurrentProgram(ID3D10Device* device);
unsigned CurrentProgramInputs(ID3D10Device* device);
// Texture units, sampler units and uniform-buffer binding points are bound by their users directly;
// the device caches everything else. Call this after changing cached GL state behind its back.
void InvalidateState(ID3D10Device* device);

// Reads one subresource of a 2D texture as RGBA8 rows, top row first. Formats other than
// R8G8B8A8/B8G8R8A8 are converted; depth reads as its value in the red channel (0..255).
bool ReadTexture(ID3D10Texture2D* texture, UINT arraySlice, UINT mipLevel, std::vector<unsigned char>& rgba,
                 UINT* width = nullptr, UINT* height = nullptr);

}  // namespace platform::d3d10
