// Any image file the texture loader reads, decoded into subresources.
#pragma once

#include "platform/d3dx10/texture/image/image.h"
#include "platform/d3dx10tex.h"

namespace platform::d3dx10 {

// False with a reason for a file of no known format or one that does not decode.
bool DecodeImage(const std::uint8_t* data, std::size_t size, DecodedImage& image, D3DX10_IMAGE_FILE_FORMAT& kind,
                 std::string& error);

}  // namespace platform::d3dx10
