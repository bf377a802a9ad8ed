// The glyph atlas: glyphs never overlap, keep their pixels when the atlas grows, and the changed rows
// are reported for upload.
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3dx10/font/glyph_atlas.h"

namespace {

using platform::font::GlyphAtlas;
using platform::font::GlyphImage;

// Kept so that each glyph can be checked again after later insertions. The coverage value is
// stored because the buffer that held it is refilled for the next glyph.
struct Placed {
    unsigned x, y, w, h;
    unsigned char value;
};

// The image borrows storage's memory, so storage must outlive it, and the next call with the same
// vector overwrites the pixels.
GlyphImage Solid(unsigned w, unsigned h, std::vector<unsigned char>& storage, unsigned char value) {
    storage.assign(std::size_t(w) * h, value);
    GlyphImage image;
    image.width = w;
    image.rows = h;
    image.coverage = storage.data();
    return image;
}

TEST(GlyphAtlas, GlyphsKeepTheirPixelsThroughGrowth) {
    GlyphAtlas atlas(64, 1024);
    std::vector<Placed> placed;
    std::vector<unsigned char> storage;
    for (unsigned i = 0; i < 300; ++i) {
        // Widths run from 3 to 19 and heights from 5 to 27; i = 2 gives 17 by 27.
        unsigned w = 3 + (i * 7) % 17, h = 5 + (i * 11) % 23;
        // Values stay within 1 to 254, so a glyph differs from empty texels (0) and from the
        // colour bytes (255).
        unsigned char value = static_cast<unsigned char>(1 + i % 254);
        unsigned x = 0, y = 0;
        ASSERT_TRUE(atlas.Insert(Solid(w, h, storage, value), x, y)) << i;
        placed.push_back({x, y, w, h, value});
    }
    // Without growth the pixel checks below would prove nothing about it.
    EXPECT_GT(atlas.Width(), 64u);
    for (const auto& p : placed) {
        ASSERT_LE(p.x + p.w, atlas.Width());
        ASSERT_LE(p.y + p.h, atlas.Height());
        for (unsigned y = p.y; y < p.y + p.h; ++y) {
            for (unsigned x = p.x; x < p.x + p.w; ++x) {
                // Four bytes per texel, rows packed at the current width. The width must be read
                // after the last insertion, since growth changes it.
                const auto* texel = atlas.Pixels() + (std::size_t(y) * atlas.Width() + x) * 4;
                ASSERT_EQ(texel[3], p.value) << "glyph at " << p.x << "," << p.y << " overwritten";
                ASSERT_EQ(texel[0], 255);
            }
        }
    }
}

TEST(GlyphAtlas, GlyphsAreSeparatedByEmptyTexels) {
    GlyphAtlas atlas(64, 64);
    std::vector<unsigned char> storage;
    unsigned x1, y1, x2, y2;
    ASSERT_TRUE(atlas.Insert(Solid(10, 10, storage, 200), x1, y1));
    ASSERT_TRUE(atlas.Insert(Solid(10, 10, storage, 200), x2, y2));
    EXPECT_GE(x1, 1u);
    EXPECT_GE(y1, 1u);
    // Ten columns of glyph plus one empty column: with x1 = 1 the glyph covers 1 to 10 and the
    // next starts at 12 or later.
    EXPECT_GE(x2, x1 + 11);
    const auto* between = atlas.Pixels() + (std::size_t(y1) * atlas.Width() + x1 + 10) * 4;
    EXPECT_EQ(between[3], 0);
}

TEST(GlyphAtlas, RefusesWhatCannotFitTheLargestAtlas) {
    GlyphAtlas atlas(64, 128);
    std::vector<unsigned char> storage;
    unsigned x, y;
    EXPECT_FALSE(atlas.Insert(Solid(200, 10, storage, 1), x, y));
    // Larger than the starting 64 but within 128, so it fits only after growth. It also shows that
    // a refusal leaves the atlas usable.
    EXPECT_TRUE(atlas.Insert(Solid(100, 100, storage, 1), x, y));
    EXPECT_EQ(atlas.Width(), 128u);
}

TEST(GlyphAtlas, ReportsTheChangedRows) {
    GlyphAtlas atlas(256, 256);
    EXPECT_TRUE(atlas.HasChanges());  // a new atlas must be uploaded whole
    atlas.MarkUploaded();
    EXPECT_FALSE(atlas.HasChanges());
    std::vector<unsigned char> storage;
    unsigned x, y;
    ASSERT_TRUE(atlas.Insert(Solid(8, 12, storage, 9), x, y));
    EXPECT_TRUE(atlas.HasChanges());
    EXPECT_EQ(atlas.DirtyTop(), y);
    // The bottom is exclusive: a 12-row glyph at y dirties rows y to y + 11.
    EXPECT_EQ(atlas.DirtyBottom(), y + 12);
    atlas.MarkUploaded();
    ASSERT_TRUE(atlas.Insert(Solid(0, 0, storage, 9), x, y));  // a blank glyph changes nothing
    EXPECT_FALSE(atlas.HasChanges());
}

}  // namespace
