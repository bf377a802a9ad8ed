// RGBA images drawn procedurally, and the deterministic noise they use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;  // 0 to 1
};

Colour Mix(const Colour& a, const Colour& b, double t);
Colour Scale(const Colour& c, double s);

class Image {
public:
    Image(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    Colour Get(int x, int y) const;
    void Set(int x, int y, const Colour& c);
    // Paints `c` over the pixel with the given coverage (0 to 1).
    void Blend(int x, int y, const Colour& c, double coverage);
    void FillRect(int x0, int y0, int x1, int y1, const Colour& c);
    // A disc with a one-pixel soft edge.
    void FillCircle(double cx, double cy, double radius, const Colour& c);
    // A thick line with soft edges.
    void DrawLine(double x0, double y0, double x1, double y1, double width, const Colour& c);
    // One of the letters N, E, S, W from a 5 x 7 grid, `cell` pixels per grid square.
    void DrawLetter(char letter, int x, int y, int cell, const Colour& c);
    // The image at half the size each way, every pixel the mean of the four it covers (even sizes only).
    Image Halved() const;
    // PNG bytes. Colour textures keep every texel away from pure black, which the effect reserves for
    // "no texture bound".
    std::vector<uint8_t> EncodePng(bool keepAwayFromBlack) const;

private:
    int width_, height_;
    std::vector<Colour> pixels_;
};

// Smooth value noise in [0, 1), repeating every `period` units so that textures tile.
double TileNoise(double x, double y, int period, uint32_t seed);
// Noise summed over octaves, in [0, 1).
double TileFractal(double x, double y, int period, uint32_t seed, int octaves);
// A hash of integers in [0, 1).
double Hash(int x, int y, uint32_t seed);

}  // namespace assets
