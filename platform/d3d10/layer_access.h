// The GL objects behind Direct3D 10 interfaces, for the other parts of the layer (effects, font,
// sprite, mesh, swap chain, tests). Only the layer includes this.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <vector>

#include "platform/d3d10.h"
#include "platform/d3d10/stream_output.h"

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
// The id under which the device knows what a program streams out; 0 for a program that does not.
unsigned InternStreamOutput(ID3D10Device* device, const StreamOutputProgram& program);

// The program the device draws with, set by the effect framework, the font and the sprite, with what
// it reads and writes beside the pipeline's bindings: `inputs` is the id of the signature of what its
// vertex shader reads (the bound input layout feeds those inputs by semantic; with 0 each layout feeds
// the signature it was made against), `streamOutput` the id of what it streams out (0: nothing).
struct ProgramBinding {
    GLuint program = 0;
    unsigned inputs = 0;
    unsigned streamOutput = 0;
};
void SetProgram(ID3D10Device* device, const ProgramBinding& binding);
inline void SetProgram(ID3D10Device* device, GLuint program) { SetProgram(device, ProgramBinding{program}); }
// What SetProgram last gave the device, for users that borrow the pipeline and give it back.
ProgramBinding CurrentProgramBinding(ID3D10Device* device);
inline GLuint CurrentProgram(ID3D10Device* device) { return CurrentProgramBinding(device).program; }
// Texture units, sampler units and uniform-buffer binding points are bound by their users directly;
// the device caches everything else. Call this after changing cached GL state behind its back.
void InvalidateState(ID3D10Device* device);

// Reads one subresource of a 2D texture as RGBA8 rows, top row first. Formats other than
// R8G8B8A8/B8G8R8A8 are converted; depth reads as its value in the red channel (0..255).
bool ReadTexture(ID3D10Texture2D* texture, UINT arraySlice, UINT mipLevel, std::vector<unsigned char>& rgba,
                 UINT* width = nullptr, UINT* height = nullptr);

}  // namespace platform::d3d10
