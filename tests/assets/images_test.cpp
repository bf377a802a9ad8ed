// The images the room names, and the window icon.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/assets/x_text.h"

namespace {

// Decodes the images in the data folder and checks the pixels themselves. The room test takes its
// texture names from the parsed room mesh, so a texture added to a material is covered without a
// change here. Both tests go through Load, which gives four bytes per pixel whatever the file
// stores.
const std::string kData = SOURCE_DIR "/data/";

// Clearing the lowest set bit leaves zero only for a power of two: 256 & 255 is 0, but 48 & 47 is
// 32. The n > 0 test keeps zero out.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

struct Pixels {
    int width = 0, height = 0;
    // The deleter is stb's own free function, since stb allocated the block.
    std::unique_ptr<unsigned char, decltype(&stbi_image_free)> data{nullptr, stbi_image_free};
    // Rows are packed without padding: in a 48 pixel wide image, (24, 2) starts at byte (2 * 48 +
    // 24) * 4 = 480. Coordinates are not checked.
    const unsigned char* At(int x, int y) const { return data.get() + (size_t(y) * width + x) * 4; }
};

Pixels Load(const std::string& path) {
    Pixels p;
    int channels = 0;
    // On failure data stays null, so callers test it before using At.
    p.data.reset(stbi_load(path.c_str(), &p.width, &p.height, &channels, 4));
    return p;
}

TEST(AssetImages, EveryRoomTextureIsAPowerOfTwoPngWithoutPureBlack) {
    const xtext::Mesh room = xtext::ReadFile(kData + "room.x");
    size_t textured = 0;
    for (const auto& material : room.materials) {
        if (material.texture.empty()) continue;
        ++textured;
        // Names are relative to the data folder, where the program runs.
        EXPECT_EQ(material.texture.find('/'), std::string::npos) << material.texture;
        const Pixels image = Load(kData + material.texture);
        ASSERT_TRUE(image.data) << material.texture << ": " << stbi_failure_reason();
        EXPECT_TRUE(PowerOfTwo(image.width) && PowerOfTwo(image.height)) << material.texture;
        // At most 256 texels a side, the most the room shows of them; at least 128.
        EXPECT_LE(std::max(image.width, image.height), 256) << material.texture;
        EXPECT_GE(std::min(image.width, image.height), 128) << material.texture;
        // The effect takes a black texel for "no texture bound", so real images keep away from it.
        int darkest = 255;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const unsigned char* p = image.At(x, y);
                darkest = std::min(darkest, int(std::max({p[0], p[1], p[2]})));
                ASSERT_EQ(p[3], 255) << material.texture << " at " << x << "," << y;
            }
        EXPECT_GE(darkest, 8) << material.texture;
    }
    EXPECT_GE(textured, 6u);
}

// The window icon is a set drawn at each size, so that a window manager never has to scale it.
TEST(AssetImages, IconSetIs48And32And16PixelsWithTransparentCornersAndAnOpaqueMiddle) {
    for (auto [file, size] : {std::pair{"icon.png", 48}, {"icon-32.png", 32}, {"icon-16.png", 16}}) {
        const std::string path = kData + file;
        int width = 0, height = 0, channels = 0;
        ASSERT_TRUE(stbi_info(path.c_str(), &width, &height, &channels)) << file << ": " << stbi_failure_reason();
        EXPECT_EQ(width, size) << file;
        EXPECT_EQ(height, size) << file;
        EXPECT_EQ(channels, 4) << file;
        const Pixels icon = Load(path);
        ASSERT_TRUE(icon.data) << file;
        const int last = size - 1, middle = size / 2;
        for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
            EXPECT_EQ(icon.At(x, y)[3], 0) << file << " " << x << "," << y;
        EXPECT_EQ(icon.At(middle, middle)[3], 255) << file;
        EXPECT_EQ(icon.At(middle, size / 24)[3], 255) << file << ": the square reaches the top edge";
        // Enough contrast between the ball and the background to read at every size.
        const unsigned char* ball = icon.At(middle, size * 20 / 48);
        const unsigned char* background = icon.At(size / 12, middle);
        EXPECT_GT(std::abs(int(ball[0]) + ball[1] + ball[2] - background[0] - background[1] - background[2]), 150)
            << file;
    }
}

}  // namespace
