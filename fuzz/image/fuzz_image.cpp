// Feeds arbitrary bytes to the image decoder the texture loader uses. What it accepts must have a
// texture's size, one subresource per level and slice inside its bytes, and no more pixels than a
// file of this size can honestly describe.
#include <cstdint>
#include <string>

#include "platform/d3dx10/texture/image/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::d3dx10::DecodedImage image;
    D3DX10_IMAGE_FILE_FORMAT kind;
    std::string error;
    if (!platform::d3dx10::DecodeImage(data, size, image, kind, error)) {
        if (error.empty()) __builtin_trap();  // every refusal says why
        return 0;
    }
    if (image.width == 0 || image.height == 0 || image.width > 8192 || image.height > 8192) __builtin_trap();
    platform::d3dx10::GenerateMipChain(image);
    if (image.subresources.size() != std::size_t(image.arraySize) * image.mipLevels) __builtin_trap();
    for (const platform::d3dx10::Subresource& s : image.subresources)
        if (s.offset + s.size > image.bytes.size()) __builtin_trap();
    return 0;
}
