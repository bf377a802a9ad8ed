/*
 * Loads, saves, crops and compares RGBA8 images, and judges a rendered image against a stored
 * golden PNG. CheckGolden ties the rest together: it loads the golden, lets OnGoldenRenderer
 * choose between strict and caller-given limits, and passes both images to Compare. An empty
 * string means success; other results are the failure text. When a comparison fails, the images
 * and the message are also written under BINARY_DIR.
 */
#include "tests/support/image.h"

#include "tests/support/device.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#ifndef SOURCE_DIR
#define SOURCE_DIR "."
#endif
#ifndef BINARY_DIR
#define BINARY_DIR "."
#endif

namespace testsupport {

// Asking stb for 4 channels expands grey or RGB files to RGBA, so the buffer is w * h * 4 bytes
// whatever the file holds. On failure `image` keeps its old contents.
bool LoadPng(const std::string& path, Image& image) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return false;
    image.width = static_cast<unsigned>(w);
    image.height = static_cast<unsigned>(h);
    image.rgba.assign(data, data + std::size_t(w) * h * 4);
    stbi_image_free(data);
    return true;
}

bool SavePng(const std::string& path, const Image& image) {
    // stb only opens the file and does not make folders, so the parent must exist first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return stbi_write_png(path.c_str(), static_cast<int>(image.width), static_cast<int>(image.height), 4,
                          image.rgba.data(), static_cast<int>(image.width * 4)) != 0;
}

Image Crop(const Image& image, unsigned x, unsigned y, unsigned w, unsigned h) {
    Image out;
    // The rectangle is cut to the image: for a width of 100, x = 90 and w = 20 give 10 columns.
    // Testing width > x first keeps the unsigned subtraction from wrapping when x lies outside,
    // which gives 0.
    w = std::min(w, image.width > x ? image.width - x : 0);
    h = std::min(h, image.height > y ? image.height - y : 0);
    out.width = w;
    out.height = h;
    out.rgba.resize(std::size_t(w) * h * 4);
    for (unsigned row = 0; row < h; ++row)
        std::copy_n(image.At(x, y + row), std::size_t(w) * 4, &out.rgba[std::size_t(row) * w * 4]);
    return out;
}

Comparison Compare(const Image& actual, const Image& expected, unsigned tolerance) {
    Comparison c;
    c.sameSize = actual.width == expected.width && actual.height == expected.height;
    // The loop below indexes both buffers with one index, so it may run only on equal sizes.
    if (!c.sameSize) return c;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < std::size_t(actual.width) * actual.height; ++i) {
        unsigned worst = 0;
        for (int ch = 0; ch < 3; ++ch) {
            unsigned d = static_cast<unsigned>(std::abs(int(actual.rgba[i * 4 + ch]) - int(expected.rgba[i * 4 + ch])));
            worst = std::max(worst, d);
            sum += d;
        }
        c.maxDifference = std::max(c.maxDifference, worst);
        // A pixel counts once, by its worst channel: differences of 1, 5 and 2 at tolerance 2 add
        // one pixel here, but 8 to the sum.
        if (worst > tolerance) ++c.pixelsOver;
    }
    std::size_t channels = std::size_t(actual.width) * actual.height * 3;
    c.meanDifference = channels ? double(sum) / double(channels) : 0.0;
    return c;
}

namespace {

std::string RendererFile() { return std::string(SOURCE_DIR) + "/tests/golden/renderer.txt"; }

}  // namespace

bool OnGoldenRenderer() {
    // Worked out once per process, on the first call, because RendererIdentity makes a device of
    // its own. A missing or empty renderer.txt gives false, hence the loose limits.
    static const bool same = [] {
        std::ifstream in(RendererFile());
        std::string recorded;
        std::getline(in, recorded);
        return !recorded.empty() && recorded == RendererIdentity();
    }();
    return same;
}

std::string CheckGolden(const std::string& name, const Image& actual, unsigned tolerance, std::size_t maxPixelsOver) {
    const std::string golden = std::string(SOURCE_DIR) + "/tests/golden/" + name + ".png";
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(RendererFile()) << RendererIdentity() << "\n";
        return SavePng(golden, actual) ? "" : "cannot write " + golden;
    }
    Image expected;
    if (!LoadPng(golden, expected)) return "missing golden image " + golden + " (run with UPDATE_GOLDEN=1)";
    const bool exact = OnGoldenRenderer();
    // The caller's limits are replaced here, so the comparison, the diff colours and the message
    // below all use the strict values.
    if (exact) {
        tolerance = kExactLevels;
        maxPixelsOver = 0;
    }
    Comparison c = Compare(actual, expected, tolerance);
    if (c.sameSize && c.pixelsOver <= maxPixelsOver) return "";
    const std::string out = std::string(BINARY_DIR) + "/golden-output/" + name;
    // This must come before the text file is written: SavePng creates the output folder, and
    // std::ofstream would not.
    SavePng(out + ".actual.png", actual);
    std::ostringstream message;
    if (!c.sameSize) {
        message << name << ": size " << actual.width << "x" << actual.height << ", golden " << expected.width << "x"
                << expected.height;
        std::ofstream(out + ".txt") << message.str() << "\n";
        return message.str();
    }
    Image diff = actual;
    for (std::size_t i = 0; i < std::size_t(actual.width) * actual.height; ++i) {
        unsigned worst = 0;
        for (int ch = 0; ch < 3; ++ch)
            worst = std::max(worst, unsigned(std::abs(int(actual.rgba[i * 4 + ch]) - int(expected.rgba[i * 4 + ch]))));
        // Differences within the tolerance become grey, four times brighter to be visible: 10
        // gives 40, and 64 or more is capped at 255. Pixels beyond the tolerance become pure red.
        std::uint8_t v = worst > tolerance ? 255 : static_cast<std::uint8_t>(worst * 4 > 255 ? 255 : worst * 4);
        diff.rgba[i * 4 + 0] = v;
        diff.rgba[i * 4 + 1] = worst > tolerance ? 0 : v;
        diff.rgba[i * 4 + 2] = worst > tolerance ? 0 : v;
        diff.rgba[i * 4 + 3] = 255;
    }
    SavePng(out + ".diff.png", diff);
    message << name << (exact ? " (the goldens' renderer: exact within " : " (another renderer: loose, within ")
            << tolerance << " levels): " << c.pixelsOver << " pixels differ by more than " << tolerance << " (allowed "
            << maxPixelsOver << "), largest difference " << c.maxDifference << "; see " << out << ".diff.png";
    std::ofstream(out + ".txt") << message.str() << "\n";
    return message.str();
}

}  // namespace testsupport
