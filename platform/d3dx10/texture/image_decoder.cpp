// PNG, JPEG, BMP and TGA through stb_image; DDS through our own reader.
// The library's decoders trip GCC's flow analysis once inlined here; the warnings are not ours to fix.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
// Larger images could not become a texture anyway; refusing them early bounds what a header can ask for.
#define STBI_MAX_DIMENSIONS 8192
#include <stb_image.h>

#include <cstring>

#include "platform/d3dx10/texture/image_decoder.h"

namespace platform::d3dx10 {

bool DecodeImage(const std::uint8_t* data, std::size_t size, DecodedImage& image, D3DX10_IMAGE_FILE_FORMAT& kind,
                 std::string& error) {
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) {
        kind = D3DX10_IFF_DDS;
        return ReadDds(data, size, image, error);
    }
    if (size > static_cast<std::size_t>(INT32_MAX)) {
        error = "image file too large";
        return false;
    }
    if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) {
        kind = D3DX10_IFF_PNG;
    } else if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        kind = D3DX10_IFF_JPG;
    } else if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        kind = D3DX10_IFF_BMP;
    } else {
        kind = D3DX10_IFF_TGA;  // the one format without a signature
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (!pixels) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "undecodable image";
        return false;
    }
    image = DecodedImage{};
    image.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    image.width = static_cast<UINT>(width);
    image.height = static_cast<UINT>(height);
    image.mipLevels = 1;
    image.arraySize = 1;
    std::size_t bytes = std::size_t(width) * height * 4;
    image.bytes.assign(pixels, pixels + bytes);
    stbi_image_free(pixels);
    image.subresources.push_back({0, image.width * 4, bytes});
    return true;
}

}  // namespace platform::d3dx10
