// A decoded image ready to become a texture: every subresource in the layout of the initial data
// of CreateTexture2D (array slice by array slice, each with its mip levels, largest first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d10.h"

namespace platform::d3dx10 {

struct Subresource {
    std::size_t offset;  // into DecodedImage::bytes
    UINT rowPitch;       // bytes per row of pixels, or per row of 4 x 4 blocks
    std::size_t size;
};

struct DecodedImage {
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;  // R8G8B8A8_UNORM or BC1/BC2/BC3_UNORM
    UINT width = 0, height = 0;
    UINT mipLevels = 0;
    UINT arraySize = 0;
    bool cube = false;
    std::vector<std::uint8_t> bytes;
    std::vector<Subresource> subresources;  // arraySize * mipLevels entries
};

// Bytes of a 4 x 4 block, or 0 for an uncompressed format.
UINT BlockBytes(DXGI_FORMAT format);
// Row pitch and size of one level of a width x height image.
void LevelSize(DXGI_FORMAT format, UINT width, UINT height, UINT& rowPitch, std::size_t& size);
// The number of levels of a full chain down to 1 x 1.
UINT FullMipCount(UINT width, UINT height);

// Reads a DDS file: uncompressed RGB(A) in any byte order of 24 or 32 bits, DXT1 to DXT5 (BC1 to BC3),
// the DX10 extension header for the same formats, mip levels, cube maps. False with a reason for
// anything else; every size is checked against the bytes the file holds.
bool ReadDds(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error);

// Adds a full mip chain to an uncompressed image of one level per slice, each level the 2 x 2 box
// average of the one above.
void GenerateMipChain(DecodedImage& image);

}  // namespace platform::d3dx10
