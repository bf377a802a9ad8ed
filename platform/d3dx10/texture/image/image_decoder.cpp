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

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform::d3dx10 {
namespace {

// What the decoder may hold at once while it decodes one image, set from the image's checked size:
// a stream that inflates past what its header claims (the decoder grows its buffer for it) fails
// instead of taking memory in proportion to the stream.
thread_local std::uint64_t decodeBudget = 0;

// Each block carries its size in front, so that a reallocation and a free know what they return.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16;

void* BudgetedMalloc(std::size_t size) {
    if (size > decodeBudget) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
    if (!block) return nullptr;
    decodeBudget -= size;
    std::memcpy(block, &size, sizeof size);
    return block + kBlockHeader;
}

void BudgetedFree(void* pointer) {
    if (!pointer) return;
    auto* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    decodeBudget += size;
    std::free(block);
}

void* BudgetedRealloc(void* pointer, std::size_t size) {
    if (!pointer) return BudgetedMalloc(size);
    auto* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
    std::size_t old;
    std::memcpy(&old, block, sizeof old);
    if (size > old && size - old > decodeBudget) return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kBlockHeader));
    if (!grown) return nullptr;
    decodeBudget = decodeBudget + old - size;
    std::memcpy(grown, &size, sizeof size);
    return grown + kBlockHeader;
}

}  // namespace
}  // namespace platform::d3dx10

#define STBI_MALLOC(size) platform::d3dx10::BudgetedMalloc(size)
#define STBI_REALLOC(pointer, size) platform::d3dx10::BudgetedRealloc(pointer, size)
#define STBI_FREE(pointer) platform::d3dx10::BudgetedFree(pointer)
#include <stb_image.h>

#include "platform/d3dx10/texture/image/image_decoder.h"
#include "platform/d3dx10/texture/image/image_header.h"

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
    ImageClaim claim;
    if (!CheckImageHeader(data, size, kind, claim, error)) return false;
    // Room for the decoder's largest case (16-bit RGBA, interlaced, converted to 8 bits) and its tables.
    decodeBudget = std::uint64_t(claim.width) * claim.height * 32 + (8u << 20);
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (!pixels) {
        decodeBudget = 0;
        // The decoder's reason can be empty (an unknown PNG chunk whose type starts with a zero byte).
        const char* reason = stbi_failure_reason();
        error = reason && *reason ? reason : "undecodable image data";
        if (error == "outofmem") error = "image data decodes to more than its header claims";
        return false;
    }
    if (std::uint32_t(width) != claim.width || std::uint32_t(height) != claim.height) {
        stbi_image_free(pixels);
        decodeBudget = 0;
        error = "image decodes to another size than its header claims";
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
    decodeBudget = 0;
    image.subresources.push_back({0, image.width * 4, bytes});
    return true;
}

}  // namespace platform::d3dx10
