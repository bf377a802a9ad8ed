#include "tools/assets/textures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assets {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kLargestSide = 256;

// Takes channels on the 0 to 255 scale. The double divisor avoids integer division, so 150 becomes
// 0.588 and not 0. Nothing is clamped, and the colour is opaque.
Colour Rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0, 1}; }

// Planks running down the image, seams staggered from plank to plank.
Image Floor() {
    Image img(512, 512);
    const int plank = 64;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const int column = x / plank;
            const int seam = int(Hash(column, 0, 11) * 512);
            // Wrapping at 512 lets a board run on across the top and bottom edges. With seam 100,
            // rows 0 to 155 are piece 0, rows 156 to 411 piece 1, and rows 412 to 511 piece 0
            // again, in the same tone.
            const int piece = ((y + seam) % 512) / 256;
            const double tone = 0.8 + 0.3 * Hash(column, piece, 12);
            // x % plank restarts the wave at each plank, and the fractal bends its phase. The sine
            // is brought into 0 to 1, so the darker wood gets a weight of at most 0.6 below.
            const double grain =
                0.5 + 0.5 * std::sin((x % plank) * 0.45 + 6 * TileFractal(x / 32.0, y / 128.0, 16, 13, 3));
            Colour c = Scale(Mix(Rgb(150, 98, 52), Rgb(118, 72, 36), grain * 0.6), tone);
            // 256 divides the wrap length of 512, so the two dark rows fall exactly where piece
            // changes: for seam 100 at rows 156 and 412.
            const bool gap = x % plank < 2 || (y + seam) % 256 < 2;
            img.Set(x, y, gap ? Rgb(52, 32, 18) : c);
        }
    return img;
}

// Square ceiling tiles with grey grout and a faint speckle.
Image Ceiling() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Grout takes the first four pixels of each 128, so a tile carries it on its top and
            // left; the neighbouring tile, or the next repeat of the image, closes the other two
            // sides.
            const bool grout = x % 128 < 4 || y % 128 < 4;
            const double speckle = Hash(x, y, 21) > 0.93 ? 0.85 : 1.0;
            img.Set(x, y, grout ? Rgb(150, 150, 146) : Scale(Rgb(236, 233, 222), speckle));
        }
    return img;
}

// Red bricks in running bond.
Image Bricks() {
    Image img(512, 512);
    const int rowHeight = 32, brick = 64, mortar = 4;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const int row = y / rowHeight;
            // Odd rows move by half a brick, 32 pixels. The wrap keeps a brick cut by the image's
            // edge in one piece: in row 1, x = 480 to 511 and x = 0 to 31 both give index 0 and so
            // the same tone.
            const int shifted = (x + (row % 2) * brick / 2) % 512;
            const int index = shifted / brick;
            const bool joint = y % rowHeight < mortar || shifted % brick < mortar;
            // tone depends on the brick alone and is constant over it, while rough changes from
            // pixel to pixel.
            const double tone = 0.75 + 0.35 * Hash(index, row, 31);
            const double rough = 0.85 + 0.3 * TileFractal(x / 16.0, y / 16.0, 32, 32, 3);
            img.Set(x, y, joint ? Rgb(190, 184, 170) : Scale(Rgb(170, 62, 40), tone * rough));
        }
    return img;
}

// Green and cream wallpaper stripes with a thin gold line.
Image Stripes() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int p = x % 64;
            // Of each 64 pixels, 40 are green, 4 gold, 16 cream and 4 gold. The order of the tests
            // matters: the gold test relies on p < 40 having been taken already.
            Colour c = p < 40 ? Rgb(56, 118, 78) : p < 44 || p > 59 ? Rgb(212, 176, 70) : Rgb(232, 222, 190);
            img.Set(x, y, Scale(c, 0.95 + 0.1 * TileNoise(x / 8.0, y / 8.0, 32, 41)));
        }
    return img;
}

// Blue-grey stone blocks of uneven widths.
Image Stone() {
    Image img(512, 512);
    const int rowHeight = 128;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const int row = y / rowHeight;
            // Block edges at varying places along each row.
            int start = 0, index = 0;
            const int offset = int(Hash(row, 1, 51) * 200);
            const int px = (x + offset) % 512;
            // Walks the row's blocks from the left until one contains px. With widths 100 and 150,
            // px = 180 passes the first block and stops with start 100 and index 1. Widths come
            // from row and index alone, so each pixel of a row finds the same edges.
            while (true) {
                const int width = 96 + int(Hash(row, index, 52) * 96);
                // The second condition makes the block that would reach 512 the last one, cut off
                // there, so that blocks match where px wraps. It also ends the walk for the
                // highest px values.
                if (px < start + width || start + width >= 512) break;
                start += width;
                ++index;
            }
            // px - start is the distance from the block's left edge, so the joint is the first
            // five pixels of each block.
            const bool joint = y % rowHeight < 5 || px - start < 5;
            const double tone = 0.8 + 0.3 * Hash(row, index, 53);
            const double rough = 0.8 + 0.35 * TileFractal(x / 32.0, y / 32.0, 16, 54, 4);
            img.Set(x, y, joint ? Rgb(70, 74, 82) : Scale(Rgb(128, 142, 164), tone * rough));
        }
    return img;
}

// Orange and yellow diamonds outlined in brown.
Image Diamonds() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double u = (x + 0.5) / 64, v = (y + 0.5) / 64;
            // The sum and difference of the coordinates turn the square grid by 45 degrees, so
            // whole numbers of a and b are the slanting outlines.
            const double a = u + v, b = u - v;
            // b is negative below the main diagonal, where a plain int() would round towards zero
            // and merge two cells. For x = 10, y = 100, a is 1.73 and b is -1.41, giving cells 1
            // and -2.
            const int ia = int(std::floor(a)), ib = int(std::floor(b));
            const double fa = a - ia, fb = b - ib;
            const bool edge = fa < 0.06 || fa > 0.94 || fb < 0.06 || fb > 0.94;
            // The lowest bit also works for negative sums: 1 + -2 = -1 is odd, hence orange. A
            // step of 64 pixels either way leaves the parity alone, so the pattern repeats without
            // a break.
            const Colour fill = ((ia + ib) & 1) ? Rgb(232, 150, 46) : Rgb(246, 214, 92);
            img.Set(x, y, edge ? Rgb(110, 60, 30) : fill);
        }
    return img;
}

// A four-pane window: sky, clouds, a sun in the upper right pane, a hill below.
Image Window() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double t = y / 255.0;
            Colour sky = Mix(Rgb(70, 130, 220), Rgb(190, 220, 250), t);
            const double cloud = TileFractal(x / 48.0, y / 24.0, 8, 61, 4);
            // The weight rises from 0 at the threshold to 1 at about 0.72, which gives clouds soft
            // edges; a cloud value of 0.6 mixes in 30 percent white.
            if (cloud > 0.55 && y < 150) sky = Mix(sky, Rgb(250, 250, 250), std::min(1.0, (cloud - 0.55) * 6));
            const double hill = 190 + 20 * std::sin(x / 40.0);
            img.Set(x, y, y > hill ? Rgb(70, 150, 60) : sky);
        }
    img.FillCircle(190, 60, 22, Rgb(255, 230, 90));
    // The frame comes after the sky and sun so that it covers them. The bars leave four openings
    // of 108 pixels square, from 14 to 122 and from 134 to 242 each way.
    const Colour frame = Rgb(240, 240, 236);
    img.FillRect(0, 0, 256, 14, frame);
    img.FillRect(0, 242, 256, 256, frame);
    img.FillRect(0, 0, 14, 256, frame);
    img.FillRect(242, 0, 256, 256, frame);
    img.FillRect(122, 0, 134, 256, frame);
    img.FillRect(0, 122, 256, 134, frame);
    return img;
}

// A wooden door with four panels and the handle on the right.
Image Door() {
    Image img(256, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 256; ++x) {
            const double grain = TileFractal(x / 64.0, y / 8.0, 4, 71, 3);
            img.Set(x, y, Scale(Rgb(120, 70, 40), 0.85 + 0.3 * grain));
        }
    const Colour shadow = Rgb(70, 40, 22), light = Rgb(160, 104, 62);
    for (int panelRow = 0; panelRow < 2; ++panelRow)
        for (int panelColumn = 0; panelColumn < 2; ++panelColumn) {
            const int x0 = 28 + panelColumn * 108, x1 = x0 + 88;
            // The lower panels are 12 pixels taller: the rows span 32 to 232 and 268 to 480.
            const int y0 = 32 + panelRow * 236, y1 = y0 + (panelRow == 0 ? 200 : 212);
            // Dark top and left edges with light bottom and right ones make the panel look sunk
            // in. The light strips are painted second and so win the two corners they share with
            // the dark ones.
            img.FillRect(x0, y0, x1, y0 + 6, shadow);
            img.FillRect(x0, y0, x0 + 6, y1, shadow);
            img.FillRect(x0, y1 - 6, x1, y1, light);
            img.FillRect(x1 - 6, y0, x1, y1, light);
        }
    img.FillRect(0, 0, 256, 8, shadow);
    img.FillRect(0, 0, 8, 512, shadow);
    img.FillRect(248, 0, 256, 512, shadow);
    img.FillCircle(222, 262, 11, Rgb(120, 96, 30));
    // The brighter disc is smaller and sits up and to the left, leaving a dark rim that is widest
    // at the lower right.
    img.FillCircle(221, 260, 8, Rgb(230, 190, 70));
    return img;
}

// A framed landscape: sun at the top left, mountains, a red house on the left, a tree on the right.
Image Picture() {
    Image img(512, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            Colour c = Mix(Rgb(110, 170, 235), Rgb(230, 200, 170), y / 255.0);
            // Rows count downwards, so a smaller ridge is a higher peak; the values stay between
            // 90 and 190.
            const double ridge = 120 + 40 * std::abs(std::sin(x / 70.0)) - 30 * std::sin(x / 23.0 + 1);
            if (y > ridge) c = Mix(Rgb(110, 110, 140), Rgb(90, 80, 110), (y - ridge) / 60.0);
            // Replaces sky and mountain alike, so this has to follow the ridge test. Where ridge
            // lies below row 180, no mountain shows.
            if (y > 180) c = Rgb(90, 160, 70);
            img.Set(x, y, c);
        }
    img.FillCircle(80, 60, 26, Rgb(255, 220, 80));
    img.FillRect(110, 150, 190, 210, Rgb(200, 50, 40));
    // The roof is a stack of 40 lines, each a pixel shorter at both ends and 0.8 higher: 90 wide
    // at the eaves on row 150, 12 wide near row 119. A thickness of 2 against a step of 0.8 leaves
    // no gaps.
    for (int i = 0; i < 40; ++i) img.DrawLine(105 + i, 150 - i * 0.8, 195 - i, 150 - i * 0.8, 2, Rgb(110, 40, 30));
    img.FillRect(125, 165, 145, 185, Rgb(250, 230, 120));
    img.FillRect(160, 175, 178, 210, Rgb(90, 50, 30));
    img.FillRect(396, 150, 408, 210, Rgb(100, 60, 30));
    img.FillCircle(402, 135, 30, Rgb(40, 120, 40));
    const Colour gold = Rgb(200, 160, 60), darkGold = Rgb(140, 100, 30);
    img.FillRect(0, 0, 512, 16, gold);
    img.FillRect(0, 240, 512, 256, darkGold);
    // Painted after the top and bottom bars, the side bars decide the corners: the bottom left
    // becomes gold and the top right dark gold.
    img.FillRect(0, 0, 16, 256, gold);
    img.FillRect(496, 0, 512, 256, darkGold);
    return img;
}

// A wall clock reading three o'clock, the second hand near seven.
Image Clock() {
    Image img(256, 256);
    img.FillRect(0, 0, 256, 256, Rgb(96, 60, 36));
    img.FillCircle(128, 128, 120, Rgb(40, 40, 48));
    img.FillCircle(128, 128, 110, Rgb(248, 246, 236));
    for (int i = 0; i < 12; ++i) {
        // Angles run clockwise from twelve: x takes the sine, and y subtracts the cosine because
        // rows count downwards. For i = 3 the mark runs from (208, 128) to (230, 128), on the
        // right.
        const double angle = i * kPi / 6;
        const double inner = i % 3 == 0 ? 80 : 92;
        img.DrawLine(128 + inner * std::sin(angle), 128 - inner * std::cos(angle), 128 + 102 * std::sin(angle),
                     128 - 102 * std::cos(angle), i % 3 == 0 ? 8 : 4, Rgb(40, 40, 48));
    }
    img.DrawLine(128, 128, 128 + 60, 128, 10, Rgb(30, 30, 40));  // hour hand at three
    img.DrawLine(128, 128, 128, 128 - 92, 6, Rgb(30, 30, 40));   // minute hand at twelve
    // 210 degrees puts the tip at about (80, 211), to the lower left.
    const double second = 7 * kPi / 6;
    img.DrawLine(128, 128, 128 + 96 * std::sin(second), 128 - 96 * std::cos(second), 2, Rgb(210, 30, 30));
    // Has to come last, since it hides the point where the three hands meet.
    img.FillCircle(128, 128, 7, Rgb(210, 30, 30));
    return img;
}

// The four compass letters: N on red, E on blue / S on green, W on yellow.
Image Signs() {
    Image img(512, 512);
    const struct {
        char letter;
        Colour background, ink;
    } cells[4] = {
        {'N', Rgb(200, 40, 40), Rgb(255, 255, 255)},
        {'E', Rgb(40, 70, 200), Rgb(255, 255, 255)},
        {'S', Rgb(40, 150, 60), Rgb(255, 255, 255)},
        {'W', Rgb(240, 200, 40), Rgb(30, 30, 30)},
    };
    for (int i = 0; i < 4; ++i) {
        // Cells fill row by row, so i = 2, the S, starts at (0, 256), below the N.
        const int x0 = (i % 2) * 256, y0 = (i / 2) * 256;
        img.FillRect(x0, y0, x0 + 256, y0 + 256, Rgb(30, 30, 30));
        img.FillRect(x0 + 8, y0 + 8, x0 + 248, y0 + 248, cells[i].background);
        img.DrawLetter(cells[i].letter, x0 + 48, y0 + 16, 32, cells[i].ink);
    }
    return img;
}

// Dark wood with soft rings, for the table.
Image Wood() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double warp = 3 * TileFractal(x / 64.0, y / 64.0, 4, 81, 3);
            // Six whole waves fit into the 256 rows, so the unwarped phase is the same at the
            // bottom edge as at the top. The warp shifts it and makes the rings wavy.
            const double rings = 0.5 + 0.5 * std::sin((y / 256.0) * 2 * kPi * 6 + warp * 2);
            img.Set(x, y, Mix(Rgb(110, 56, 30), Rgb(150, 86, 46), rings));
        }
    return img;
}

// A light crate: planks, a frame and a diagonal brace.
Image Crate() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int plank = y / 64;
            const double grain = TileFractal(x / 32.0, y / 6.0, 8, 91, 3);
            Colour c = Scale(Rgb(206, 164, 100), 0.85 + 0.25 * grain + 0.08 * Hash(plank, 0, 92));
            if (y % 64 < 3) c = Rgb(120, 86, 44);
            img.Set(x, y, c);
        }
    const Colour frame = Rgb(160, 112, 60), edge = Rgb(100, 70, 36);
    // The wider dark line goes first, so the narrower one over it leaves 3 pixels of dark edge on
    // each side.
    img.DrawLine(20, 236, 236, 20, 26, edge);
    img.DrawLine(20, 236, 236, 20, 20, frame);
    // The border hides the brace's end points, (20, 236) and (236, 20), which lie inside its
    // 24-pixel width, so it must be painted after the brace.
    img.FillRect(0, 0, 256, 24, frame);
    img.FillRect(0, 232, 256, 256, frame);
    img.FillRect(0, 0, 24, 256, frame);
    img.FillRect(232, 0, 256, 256, frame);
    return img;
}

// A bright orange lamp shade with a zig-zag band.
Image Lamp() {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            Colour c = Mix(Rgb(255, 150, 40), Rgb(230, 80, 30), y / 255.0);
            // A triangle wave between 104 and 152 with a period of 32 pixels: x = 0 gives 152, x =
            // 16 gives 104, x = 32 gives 152 again. Eight periods fill the width, so the band
            // meets itself round the shade.
            const double zig = 128 + 24 * std::abs(std::fmod(x / 16.0, 2.0) - 1) * 2 - 24;
            if (std::abs(y - zig) < 8) c = Rgb(255, 236, 150);
            if (y < 12 || y > 243) c = Rgb(140, 40, 20);
            img.Set(x, y, c);
        }
    return img;
}

// A deep red rug with a gold border and a cream arrow pointing to the top of the image.
Image Rug() {
    Image img(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            // Distance to the nearest side, 0 on the outermost pixels; it gives the border the
            // same width all round.
            const int edge = std::min({x, y, 511 - x, 511 - y});
            Colour c = Scale(Rgb(150, 30, 40), 0.9 + 0.15 * TileNoise(x / 4.0, y / 4.0, 128, 101));
            // Each test overrides the one before, from the widest band to the narrowest. At x =
            // 25, y = 100 edge is 25 and 1 + 5 is even, so the gold turns dark red.
            if (edge < 40) c = Rgb(210, 170, 60);
            if (edge < 40 && ((x / 20 + y / 20) % 2 == 0)) c = Rgb(120, 40, 40);
            if (edge < 8) c = Rgb(230, 220, 190);
            img.Set(x, y, c);
        }
    const Colour cream = Rgb(240, 228, 196);
    img.FillRect(226, 200, 286, 420, cream);
    // The arrow head grows by one pixel on each side per row, from nothing at row 90 to 238 wide
    // at row 209. It overlaps the shaft, which starts at row 200, so no gap opens between them.
    for (int row = 0; row < 120; ++row) img.FillRect(256 - row, 90 + row, 256 + row, 91 + row, cream);
    img.FillCircle(110, 110, 30, Rgb(40, 90, 170));
    return img;
}

// A mirror ball on a dark blue rounded square: a sky-and-floor reflection and a highlight at the top left.
// Drawn at each size of the icon set (48, 32, 16) rather than scaled, so that the small ones stay sharp;
// `k` scales the 48-pixel design.
Image Icon(int size) {
    const double k = size / 48.0;
    const double last = size - 1.0;
    // The corners keep enough rounding that their outermost pixel stays clear at 16 pixels.
    const double corner = std::max(8 * k, 3.5);
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double cx = std::clamp(x + 0.5, corner, size - corner);
            const double cy = std::clamp(y + 0.5, corner, size - corner);
            const double outside = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - corner;
            Colour c = Mix(Rgb(30, 60, 150), Rgb(10, 20, 70), y / last);
            c.a = std::clamp(0.5 - outside, 0.0, 1.0);
            img.Set(x, y, c);
        }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5 - 24 * k) / (17 * k), dy = (y + 0.5 - 25 * k) / (17 * k);
            const double r = std::hypot(dx, dy);
            if (r > 1.06) continue;
            // The reflection bends towards the rim, as a sphere's does.
            const double bend = dy / std::sqrt(std::max(1e-3, 1.0 - std::min(r * r, 0.99)));
            Colour c = bend < 0.05 ? Mix(Rgb(150, 200, 255), Rgb(60, 120, 220), std::clamp(-bend, 0.0, 1.0))
                                   : Mix(Rgb(200, 140, 70), Rgb(90, 50, 20), std::clamp(bend, 0.0, 1.0));
            c = Scale(c, 1.0 - 0.35 * r * r);
            c.a = 1;
            img.Blend(x, y, c, (1.0 - r) * 17 * k + 0.5);
        }
    // The highlight keeps at least a pixel and a half of radius, or it vanishes at 16 pixels.
    img.FillCircle(17 * k, 17.5 * k, std::max(4.5 * k, 1.5), Rgb(255, 255, 255));
    return img;
}

}  // namespace

std::vector<NamedImage> BuildImages() {
    std::vector<NamedImage> images = {
        {"floor.png", Floor(), true},     {"ceiling.png", Ceiling(), true}, {"bricks.png", Bricks(), true},
        {"stripes.png", Stripes(), true}, {"stone.png", Stone(), true},     {"diamonds.png", Diamonds(), true},
        {"window.png", Window(), true},   {"door.png", Door(), true},       {"picture.png", Picture(), true},
        {"clock.png", Clock(), true},     {"signs.png", Signs(), true},     {"wood.png", Wood(), true},
        {"crate.png", Crate(), true},     {"lamp.png", Lamp(), true},       {"rug.png", Rug(), true},
        {"icon.png", Icon(48), false},    {"icon-32.png", Icon(32), false}, {"icon-16.png", Icon(16), false},
    };
    // Drawn at up to 512 pixels, kept at up to 256: the room never shows a texel of them larger than a
    // pixel at that size, and the rasteriser reads a quarter of the texels.
    for (NamedImage& named : images)
        while (named.image.Width() > kLargestSide || named.image.Height() > kLargestSide)
            named.image = named.image.Halved();
    return images;
}

}  // namespace assets
