// One face opened for a Win32-style font request: the name resolved through fontconfig, the size
// chosen as the platform's font mapper chooses it, glyphs rasterised by FreeType.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::font {

struct FaceRequest {
    int height = 0;       // > 0 cell height (ascent + descent), < 0 em size, 0 the default size
    unsigned width = 0;   // average character width; 0 keeps the face's own aspect
    unsigned weight = 0;  // 0 (don't care) or 1..1000
    bool italic = false;
    unsigned charSet = 1;
    unsigned outputPrecision = 0;
    unsigned quality = 0;
    unsigned pitchAndFamily = 0;
    std::string name;  // empty: the default face of the family
};

struct FaceMetrics {
    int ascent = 0;
    int descent = 0;
    int averageWidth = 0;
    int emSize = 0;  // pixels per em, vertically
};

// A rendered glyph: coverage rows (0..255, `width` bytes each, top row first), the bitmap's position
// relative to the pen on the baseline (left to the right, top upward), and the pen's advance.
struct GlyphImage {
    unsigned width = 0;
    unsigned rows = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    const unsigned char* coverage = nullptr;
};

// What fontconfig resolved, for diagnostics and tests.
struct ResolvedFace {
    std::string family;
    std::string file;
    bool monospace = false;
    bool synthesizedBold = false;
    bool synthesizedItalic = false;
};

class Face {
public:
    // Throws std::runtime_error when no face can be opened for the request.
    explicit Face(const FaceRequest& request);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    const FaceMetrics& Metrics() const { return metrics_; }
    const ResolvedFace& Resolved() const { return resolved_; }
    // 0 (the face's missing-glyph shape) when the face has no glyph for the character.
    unsigned GlyphIndex(char32_t character) const;
    // Renders a glyph; the coverage stays valid until the next call. Throws on a FreeType failure.
    GlyphImage Render(unsigned glyphIndex);

private:
    struct FreeType;
    void Open(const std::string& family, const std::string& file, int index);
    std::unique_ptr<FreeType> ft_;
    FaceMetrics metrics_;
    ResolvedFace resolved_;
    bool antialiased_ = true;
    std::vector<unsigned char> coverage_;
};

// Largest height or width a request may ask for, in pixels: a glyph must fit the atlas.
constexpr int kMaxFontPixels = 1024;

}  // namespace platform::font
