// The CPU side of a font's glyph atlas: shelf packing and an RGBA copy of the texture (white, with the
// glyph's coverage in alpha), with the region that changed since the last upload.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3dx10/font/face.h"

namespace platform::font {

class GlyphAtlas {
public:
    GlyphAtlas(unsigned initialSize, unsigned maxSize);

    unsigned Width() const { return width_; }
    unsigned Height() const { return height_; }
    const std::uint8_t* Pixels() const { return pixels_.data(); }

    // Copies the glyph into a free place, doubling the atlas when it is full; false when the glyph
    // does not fit even the largest atlas. Glyphs keep their places when the atlas grows.
    bool Insert(const GlyphImage& glyph, unsigned& x, unsigned& y);

    // Rows [dirtyTop, dirtyBottom) changed since the last MarkUploaded; a changed size means the whole
    // texture must be made again.
    bool HasChanges() const { return dirtyBottom_ > dirtyTop_; }
    unsigned DirtyTop() const { return dirtyTop_; }
    unsigned DirtyBottom() const { return dirtyBottom_; }
    void MarkUploaded() { dirtyTop_ = dirtyBottom_ = 0; }

private:
    struct Shelf {
        unsigned y;
        unsigned height;
        unsigned nextX;
    };
    bool Place(unsigned w, unsigned h, unsigned& x, unsigned& y);
    bool Grow();

    unsigned width_;
    unsigned height_;
    unsigned maxSize_;
    unsigned nextShelfY_ = 1;  // one texel of empty border keeps filtering from bleeding
    std::vector<Shelf> shelves_;
    std::vector<std::uint8_t> pixels_;
    unsigned dirtyTop_ = 0;
    unsigned dirtyBottom_ = 0;
};

}  // namespace platform::font
