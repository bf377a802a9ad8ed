// Feeds arbitrary bytes to the DDS reader; what it accepts must describe itself consistently.
#include <cstdint>
#include <string>

#include "platform/d3dx10/texture/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::d3dx10::DecodedImage image;
    std::string error;
    if (!platform::d3dx10::ReadDds(data, size, image, error)) return 0;
    platform::d3dx10::GenerateMipChain(image);
    if (image.subresources.size() != std::size_t(image.arraySize) * image.mipLevels) __builtin_trap();
    for (const platform::d3dx10::Subresource& s : image.subresources)
        if (s.offset + s.size > image.bytes.size()) __builtin_trap();
    return 0;
}
