/*
 * Renders pictures on the CPU into an array of floating-point colours and turns them into PNG
 * bytes. Hard-edged shapes go through Set and soft-edged ones through Blend, and these two do the
 * clipping, so shape code may run past the image. Colours may leave the 0 to 1 range while
 * drawing, because only encoding clamps them. The noise functions keep no state: they hash lattice
 * coordinates with a seed, so equal arguments give equal results.
 */
#include "tools/assets/image.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace assets {

Colour Mix(const Colour& a, const Colour& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour Scale(const Colour& c, double s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

// Pixels start as opaque black, the default Colour. Widening to size_t first keeps the product out
// of int range limits.
Image::Image(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height) {}

// Unlike Set, this has no bounds check, so the caller must stay inside the image.
Colour Image::Get(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

void Image::Set(int x, int y, const Colour& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[size_t(y) * width_ + x] = c;
}

void Image::Blend(int x, int y, const Colour& c, double coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    Colour& p = pixels_[size_t(y) * width_ + x];
    // Alpha moves towards c.a along with the colour channels; capping the coverage at 1 stops the
    // mix from overshooting c.
    p = Mix(p, c, std::min(coverage, 1.0));
}

// x1 and y1 are exclusive, so rectangles that share an edge neither overlap nor leave a gap.
void Image::FillRect(int x0, int y0, int x1, int y1, const Colour& c) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) Set(x, y, c);
}

void Image::FillCircle(double cx, double cy, double radius, const Colour& c) {
    for (int y = int(cy - radius - 2); y <= int(cy + radius + 2); ++y)
        for (int x = int(cx - radius - 2); x <= int(cx + radius + 2); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // Distances run from pixel centres. With radius 3, a centre up to 2.5 away is fully
            // covered, one at 3 gets half and one at 3.5 nothing.
            Blend(x, y, c, radius + 0.5 - d);
        }
}

void Image::DrawLine(double x0, double y0, double x1, double y1, double width, const Colour& c) {
    // The lower bound keeps the division below defined when both ends coincide; the line then
    // becomes a round dot.
    const double dx = x1 - x0, dy = y1 - y0, lengthSquared = std::max(dx * dx + dy * dy, 1e-9);
    const int left = int(std::min(x0, x1) - width - 2), right = int(std::max(x0, x1) + width + 2);
    const int top = int(std::min(y0, y1) - width - 2), bottom = int(std::max(y0, y1) + width + 2);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // t is the nearest point's position along the segment, 0 at the start and 1 at the
            // end. Clamping it measures pixels beyond an end from that end, which rounds the caps.
            const double t = std::clamp((px * dx + py * dy) / lengthSquared, 0.0, 1.0);
            const double d = std::hypot(px - t * dx, py - t * dy);
            Blend(x, y, c, width / 2 + 0.5 - d);
        }
}

void Image::DrawLetter(char letter, int x, int y, int cell, const Colour& c) {
    static const char* const kN[7] = {"X...X", "XX..X", "XX..X", "X.X.X", "X..XX", "X..XX", "X...X"};
    static const char* const kE[7] = {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"};
    static const char* const kS[7] = {".XXX.", "X...X", "X....", ".XXX.", "....X", "X...X", ".XXX."};
    static const char* const kW[7] = {"X...X", "X...X", "X...X", "X.X.X", "X.X.X", "XX.XX", "X...X"};
    const char* const* rows = letter == 'N'   ? kN
                              : letter == 'E' ? kE
                              : letter == 'S' ? kS
                              : letter == 'W' ? kW
                                              : nullptr;
    // Thrown before any pixel is touched, so a bad letter leaves the image as it was.
    if (!rows) throw std::invalid_argument("no glyph for that letter");
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column)
            if (rows[row][column] == 'X')
                FillRect(x + column * cell, y + row * cell, x + (column + 1) * cell, y + (row + 1) * cell, c);
}

Image Image::Halved() const {
    Image half(width_ / 2, height_ / 2);
    for (int y = 0; y < half.height_; ++y)
        for (int x = 0; x < half.width_; ++x) {
            Colour sum;
            // A default Colour has alpha 1, which would otherwise be added on top of the mean.
            sum.a = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const Colour& c = Get(2 * x + dx, 2 * y + dy);
                    sum.r += c.r / 4;
                    sum.g += c.g / 4;
                    sum.b += c.b / 4;
                    sum.a += c.a / 4;
                }
            half.Set(x, y, sum);
        }
    return half;
}

std::vector<uint8_t> Image::EncodePng(bool keepAwayFromBlack) const {
    std::vector<uint8_t> rgba(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const Colour& p = pixels_[i];
        int channel[4] = {
            int(std::lround(std::clamp(p.r, 0.0, 1.0) * 255)), int(std::lround(std::clamp(p.g, 0.0, 1.0) * 255)),
            int(std::lround(std::clamp(p.b, 0.0, 1.0) * 255)), int(std::lround(std::clamp(p.a, 0.0, 1.0) * 255))};
        if (keepAwayFromBlack) {
            const int floor = 16, brightest = std::max({channel[0], channel[1], channel[2]});
            // Adding the same amount to all three channels keeps their differences: 2, 10, 4 has
            // brightest 10, gains 6 and becomes 8, 16, 10. Alpha is left alone.
            if (brightest < floor)
                for (int k = 0; k < 3; ++k) channel[k] += floor - brightest;
        }
        for (int k = 0; k < 4; ++k) rgba[i * 4 + k] = uint8_t(channel[k]);
    }
    std::vector<uint8_t> png;
    // The encoder hands over its output through this callback; the lambda captures nothing so that
    // it converts to a plain function pointer, and the vector travels as the context.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &png, width_, height_, 4, rgba.data(), width_ * 4))
        throw std::runtime_error("PNG encoding failed");
    return png;
}

double Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and large products give the
    // same hash everywhere.
    uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // Keeping the upper 24 bits makes the largest result (2^24 - 1) / 2^24, just below 1.
    return (h >> 8) / double(1u << 24);
}

double TileNoise(double x, double y, int period, uint32_t seed) {
    // Rounding down rather than towards zero keeps the fraction in range for negative input: -0.25
    // lies in cell -1 at fraction 0.75.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // This curve is flat at 0 and 1, so neighbouring cells join without a visible crease.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int ix, int iy) {
        // The remainder of a negative number is negative in C++, hence the second step: -1 with
        // period 4 gives -1, then 3. The period must be positive.
        return Hash(((ix % period) + period) % period, ((iy % period) + period) % period, seed);
    };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

double TileFractal(double x, double y, int period, uint32_t seed, int octaves) {
    double sum = 0, weight = 0, amplitude = 1;
    for (int i = 0; i < octaves; ++i) {
        // A different seed per octave stops the layers from repeating one another's lattice
        // values.
        sum += TileNoise(x, y, period, seed + i) * amplitude;
        weight += amplitude;
        amplitude *= 0.5;
        x *= 2;
        y *= 2;
        // The period grows with the coordinates, so every octave still repeats over the original
        // distance: with period 4, the second octave samples 2x with period 8, which again repeats
        // each 4 units of x.
        period *= 2;
    }
    // Dividing by the total weight, 1.75 for three octaves, brings the sum back to the range of a
    // single layer. At least one octave is needed.
    return sum / weight;
}

}  // namespace assets
