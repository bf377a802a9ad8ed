/*
 * Turns the layer's Direct3D 10 interface pointers into their GL objects, and passes program and
 * state calls on to the device behind ID3D10Device. The functions keep no state of their own: Impl
 * reaches the implementing object, whose getters or methods do the work. Null interfaces are
 * answered here with zeros, false or no action. ReadTexture goes further and copies a texture
 * subresource back to the CPU through the shared GL state cache.
 */
#include "platform/d3d10/layer_access.h"

#include <cmath>

#include "platform/d3d10/device.h"

namespace platform::d3d10 {

GLuint GLBuffer(ID3D10Buffer* buffer) { return buffer ? Impl(buffer)->Name() : 0; }

GLTexture GLTextureOf(ID3D10ShaderResourceView* view) {
    if (!view) return {};
    const ViewTexture& v = Impl(view)->GL();
    return {v.name, v.target};
}

GLuint GLSampler(ID3D10SamplerState* sampler) { return sampler ? Impl(sampler)->GL() : 0; }

void BindShaderResource(ID3D10Device* device, GLuint unit, ID3D10ShaderResourceView* view) {
    if (view) {
        gl::State().BindTexture(unit, Impl(view)->GL().name);
        return;
    }
    // Only a null view needs the device, which owns the zero textures; with neither, the unit
    // keeps its bindings.
    if (!device) return;
    // Each target of a unit has its own binding, so all three zero textures can stand there at once.
    for (GLuint zero : Impl(device)->ZeroTextures()) gl::State().BindTexture(unit, zero);
}

unsigned InternInputSignature(ID3D10Device* device, const void* blob, std::size_t size) {
    return device ? Impl(device)->InternInputSignature(blob, size) : 0;
}

unsigned InternStreamOutput(ID3D10Device* device, const StreamOutputProgram& program) {
    return device ? Impl(device)->InternStreamOutput(program) : 0;
}

void SetProgram(ID3D10Device* device, const ProgramBinding& binding) {
    if (device) Impl(device)->SetProgram(binding.program, binding.inputs, binding.streamOutput);
}

ProgramBinding CurrentProgramBinding(ID3D10Device* device) {
    // The zero binding returned for a null device has program 0, with which PrepareDraw refuses to
    // draw.
    if (!device) return {};
    const Device* d = Impl(device);
    return {d->Program(), d->ProgramInputs(), d->ProgramStreamOutput()};
}

void InvalidateState(ID3D10Device* device) {
    if (device) Impl(device)->InvalidateState();
}

bool ReadTexture(ID3D10Texture2D* texture, UINT arraySlice, UINT mipLevel, std::vector<unsigned char>& rgba,
                 UINT* width, UINT* height) {
    if (!texture) return false;
    Texture2D* t = Impl(texture);
    const D3D10_TEXTURE2D_DESC& desc = t->Desc();
    if (arraySlice >= desc.ArraySize || mipLevel >= desc.MipLevels) return false;
    const FormatInfo& storage = t->Storage();
    // Integer formats are refused because GL cannot read integer texels back as normalized RGBA.
    // As with the checks above, `rgba`, `width` and `height` are then left untouched.
    if (storage.uploadFormat == GL_RGBA_INTEGER || storage.uploadFormat == GL_RG_INTEGER ||
        storage.uploadFormat == GL_RED_INTEGER)
        return false;
    const UINT w = t->MipWidth(mipLevel), h = t->MipHeight(mipLevel);
    const std::size_t pixels = std::size_t(w) * h;
    rgba.resize(pixels * 4);
    gl::State().PackRows({1, 0});
    // With a pixel-pack buffer bound, GL would take the data pointers below as offsets into that
    // buffer.
    gl::State().BindPixelPackBuffer(0);
    if (storage.depth) {
        std::vector<float> depth(pixels);
        glGetTextureSubImage(t->Name(), GLint(mipLevel), 0, 0, GLint(arraySlice), GLsizei(w), GLsizei(h), 1,
                             GL_DEPTH_COMPONENT, GL_FLOAT, GLsizei(depth.size() * sizeof(float)), depth.data());
        for (std::size_t i = 0; i < pixels; ++i) {
            // Clamping keeps the rounded value within a byte: 0.5 gives lround(127.5) = 128, and
            // 1.7 gives 255.
            float d = std::fmin(std::fmax(depth[i], 0.0f), 1.0f);
            rgba[i * 4 + 0] = static_cast<unsigned char>(std::lround(d * 255.0f));
            rgba[i * 4 + 1] = 0;
            rgba[i * 4 + 2] = 0;
            rgba[i * 4 + 3] = 255;
        }
    } else {
        // Storage rows start at the top row (texel row 0), so they come out top row first.
        glGetTextureSubImage(t->Name(), GLint(mipLevel), 0, 0, GLint(arraySlice), GLsizei(w), GLsizei(h), 1, GL_RGBA,
                             GL_UNSIGNED_BYTE, GLsizei(rgba.size()), rgba.data());
    }
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

}  // namespace platform::d3d10
