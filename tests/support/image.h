// Images for tests: RGBA8 pixels, PNG files, comparison with a golden image within a tolerance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Image {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint8_t> rgba;  // rows top-down, 4 bytes per pixel

    const std::uint8_t* At(unsigned x, unsigned y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

bool LoadPng(const std::string& path, Image& image);
bool SavePng(const std::string& path, const Image& image);
Image Crop(const Image& image, unsigned x, unsigned y, unsigned w, unsigned h);

struct Comparison {
    bool sameSize = false;
    unsigned maxDifference = 0;  // largest per-channel difference (RGB)
    double meanDifference = 0;   // mean per-channel difference (RGB)
    std::size_t pixelsOver = 0;  // pixels whose largest channel difference exceeds the tolerance
};
// Compares RGB channels only: screenshots carry no alpha.
Comparison Compare(const Image& actual, const Image& expected, unsigned tolerance);

// Compares with tests/golden/<name>.png. On the renderer the goldens were made with (named in
// tests/golden/renderer.txt) rendering is repeatable, so every pixel must be within kExactLevels; on
// any other renderer the loose `tolerance` applies, with at most `maxPixelsOver` pixels beyond it. The
// message of a failure says which applied. On failure writes <name>.actual.png and <name>.diff.png under
// the build tree's golden-output folder; with UPDATE_GOLDEN=1 in the environment it writes the golden
// (and the renderer's name) instead.
constexpr unsigned kExactLevels = 2;
std::string CheckGolden(const std::string& name, const Image& actual, unsigned tolerance, std::size_t maxPixelsOver);
// True when this machine renders as the goldens' renderer did.
bool OnGoldenRenderer();

}  // namespace testsupport
