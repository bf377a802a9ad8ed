/*
 * Packs glyph bitmaps onto horizontal shelves in a pixel buffer that doubles on demand. Insert
 * asks Place for a position and calls Grow until one is found or the size limit is reached, then
 * writes the coverage into the alpha bytes. Both Insert and Grow widen the dirty row range, which
 * stays set until MarkUploaded clears it.
 */
#include "platform/d3dx10/font/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace platform::font {
namespace {

constexpr unsigned kGap = 1;

// Colour stays white even where alpha is 0, so filtering at a glyph's edge fades the alpha without
// darkening the colour.
void FillTransparentWhite(std::uint8_t* texels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        texels[i * 4 + 0] = texels[i * 4 + 1] = texels[i * 4 + 2] = 255;
        texels[i * 4 + 3] = 0;
    }
}

}  // namespace

GlyphAtlas::GlyphAtlas(unsigned initialSize, unsigned maxSize)
    : width_(initialSize), height_(initialSize), maxSize_(std::max(initialSize, maxSize)) {
    pixels_.resize(std::size_t(width_) * height_ * 4);
    FillTransparentWhite(pixels_.data(), std::size_t(width_) * height_);
    dirtyTop_ = 0;
    dirtyBottom_ = height_;
}

bool GlyphAtlas::Place(unsigned w, unsigned h, unsigned& x, unsigned& y) {
    // The lowest shelf tall enough, without wasting more than half its height.
    Shelf* best = nullptr;
    for (auto& shelf : shelves_) {
        // For h = 10 this accepts shelves 10 to 22 texels high.
        if (shelf.height < h || shelf.height > h * 2 + 2) continue;
        if (shelf.nextX + w + kGap > width_) continue;
        if (!best || shelf.height < best->height) best = &shelf;
    }
    if (!best) {
        if (nextShelfY_ + h + kGap > height_ || kGap + w + kGap > width_) return false;
        shelves_.push_back({nextShelfY_, h, kGap});
        nextShelfY_ += h + kGap;
        best = &shelves_.back();
    }
    x = best->nextX;
    y = best->y;
    best->nextX += w + kGap;
    return true;
}

bool GlyphAtlas::Grow() {
    if (width_ >= maxSize_ && height_ >= maxSize_) return false;
    unsigned newWidth = std::min(width_ * 2, maxSize_);
    unsigned newHeight = std::min(height_ * 2, maxSize_);
    std::vector<std::uint8_t> grown(std::size_t(newWidth) * newHeight * 4);
    FillTransparentWhite(grown.data(), std::size_t(newWidth) * newHeight);
    // Rows move one at a time because the row pitch changes; x and y do not, so the shelves stay
    // valid and gain room on their right.
    for (unsigned row = 0; row < height_; ++row) {
        std::memcpy(&grown[std::size_t(row) * newWidth * 4], &pixels_[std::size_t(row) * width_ * 4], width_ * 4);
    }
    pixels_.swap(grown);
    width_ = newWidth;
    height_ = newHeight;
    dirtyTop_ = 0;
    dirtyBottom_ = height_;
    return true;
}

bool GlyphAtlas::Insert(const GlyphImage& glyph, unsigned& x, unsigned& y) {
    while (!Place(glyph.width, glyph.rows, x, y)) {
        if (!Grow()) return false;
    }
    for (unsigned row = 0; row < glyph.rows; ++row) {
        std::uint8_t* out = &pixels_[(std::size_t(y + row) * width_ + x) * 4];
        const unsigned char* in = glyph.coverage + std::size_t(row) * glyph.width;
        for (unsigned col = 0; col < glyph.width; ++col) out[col * 4 + 3] = in[col];
    }
    if (glyph.rows > 0) {
        // A cleared range is 0 to 0, and a minimum with that 0 would mark every row above the
        // glyph too, so the range first collapses to y.
        if (!HasChanges()) dirtyTop_ = dirtyBottom_ = y;
        dirtyTop_ = std::min(dirtyTop_, y);
        dirtyBottom_ = std::max(dirtyBottom_, y + glyph.rows);
    }
    return true;
}

}  // namespace platform::font
