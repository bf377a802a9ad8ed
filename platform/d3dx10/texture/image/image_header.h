// The checks an image file passes before its decoder sees it: a size a 2D texture may have, and no
// more pixels than its bytes can hold (exactly for uncompressed data, by the least a pixel or block
// can cost where the data is compressed).
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3dx10tex.h"

namespace platform::d3dx10 {

struct ImageClaim {
    std::uint32_t width = 0, height = 0;
};

// `kind` is what the signature says (PNG, JPEG, BMP, or TGA for anything else). False with a
// one-line reason.
bool CheckImageHeader(const std::uint8_t* data, std::size_t size, D3DX10_IMAGE_FILE_FORMAT kind, ImageClaim& claim,
                      std::string& error);

}  // namespace platform::d3dx10
