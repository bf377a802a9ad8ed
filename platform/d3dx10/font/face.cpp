/*
 * Opens a font file for a Win32-style request and renders its glyphs to 8-bit coverage. The
 * constructor does the choosing: Match asks fontconfig for a face, Open loads its file into
 * FreeType, and the rest works out synthesized styles, pixel size and metrics. Those settings stay
 * in ft_ and antialiased_, so Render needs just a glyph index. A Render result points into
 * coverage_, a buffer shared by all calls on the same Face.
 */
#include "platform/d3dx10/font/face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "platform/core/diagnostics.h"
#include "platform/core/file_read.h"
#include "platform/d3dx10core.h"

namespace platform::font {

// The destructor body releases the face before the library that owns it; file is destroyed after
// the body, so its bytes outlast the face that reads them.
struct Face::FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<std::uint8_t> file;  // the face reads from it for as long as it lives
    bool embolden = false;
    ~FreeType() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// The default size of a request with height 0: a 12-point face on a 96-dpi screen.
constexpr int kDefaultEmPixels = 16;
// The shear of a synthesized italic when fontconfig offers none.
constexpr double kObliqueShear = 0.2;

// A throw leaves the once flag unset, so the next font request tries again.
void InitFontconfig() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!FcInit()) throw std::runtime_error("fontconfig cannot load its configuration");
        // Its configuration and caches live until the process ends; no face keeps a pattern of its
        // own, so they can go then, and leak checkers see them returned.
        std::atexit([] { FcFini(); });
    });
}

// The generic family a Win32 family nibble asks for; null for FF_DONTCARE.
const char* GenericFamily(unsigned pitchAndFamily) {
    switch (pitchAndFamily & 0xF0) {
        case FF_ROMAN:
            return "serif";
        case FF_SWISS:
            return "sans-serif";
        case FF_MODERN:
            return "monospace";
        case FF_SCRIPT:
            return "cursive";
        case FF_DECORATIVE:
            return "fantasy";
        default:
            return nullptr;
    }
}

// The language a Win32 character set implies; null where the set names no script of its own.
const char* CharSetLanguage(unsigned charSet) {
    switch (charSet) {
        case SHIFTJIS_CHARSET:
            return "ja";
        case HANGUL_CHARSET:
        case JOHAB_CHARSET:
            return "ko";
        case GB2312_CHARSET:
            return "zh-cn";
        case CHINESEBIG5_CHARSET:
            return "zh-tw";
        case GREEK_CHARSET:
            return "el";
        case TURKISH_CHARSET:
            return "tr";
        case VIETNAMESE_CHARSET:
            return "vi";
        case HEBREW_CHARSET:
            return "he";
        case ARABIC_CHARSET:
            return "ar";
        case BALTIC_CHARSET:
            return "lt";
        case RUSSIAN_CHARSET:
            return "ru";
        case THAI_CHARSET:
            return "th";
        case EASTEUROPE_CHARSET:
            return "pl";
        case ANSI_CHARSET:
            return "en";
        default:
            return nullptr;  // DEFAULT, SYMBOL, MAC, OEM
    }
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// fontconfig prefers families added earlier, so the calls below run in order of choice: the forced
// generic, the requested name, then the generic of the family bits. With firstGeneric "monospace",
// useName false and FF_ROMAN the list is monospace, serif.
Pattern Match(const FaceRequest& request, bool useName, const char* firstGeneric) {
    Pattern pattern(FcPatternCreate());
    if (!pattern) throw std::runtime_error("out of memory");
    auto family = [&](const char* name) {
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    };
    if (firstGeneric) family(firstGeneric);
    if (useName && !request.name.empty()) family(request.name.c_str());
    if (const char* generic = GenericFamily(request.pitchAndFamily)) family(generic);
    if (request.name.empty() && !firstGeneric && !GenericFamily(request.pitchAndFamily)) family("sans-serif");

    // Win32 weights share the OpenType scale, while fontconfig has its own: 400 becomes 80 and 700
    // becomes 200.
    int weight = request.weight == FW_DONTCARE ? int(FW_NORMAL) : int(request.weight);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    switch (request.pitchAndFamily & 0x3) {
        case FIXED_PITCH:
            FcPatternAddInteger(pattern.get(), FC_SPACING, FC_MONO);
            break;
        case VARIABLE_PITCH:
            FcPatternAddInteger(pattern.get(), FC_SPACING, FC_PROPORTIONAL);
            break;
        default:
            break;
    }
    if (const char* language = CharSetLanguage(request.charSet)) {
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language));
    }
    // Glyphs are scaled to any size, so only outline faces will do; TT_ONLY asks for TrueType outlines.
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (request.outputPrecision == OUT_TT_ONLY_PRECIS) {
        FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    }

    // FcFontMatch expects both substitutions to have run on the pattern: the first applies the
    // configuration's rules and aliases, the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match) throw std::runtime_error("no font matches \"" + request.name + "\"");
    return match;
}

// The string belongs to the pattern, so it is returned as a copy that outlives it. A missing
// property gives an empty string.
std::string GetString(FcPattern* match, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(match, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

// Picks the face inside a collection file; it stays 0 when the pattern has no index.
int Index(FcPattern* match) {
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    return index;
}

}  // namespace

// ft_ exists before anything in the body can fail: if the body throws, ~Face does not run, but the
// member's own destructor still frees the library and the face.
Face::Face(const FaceRequest& request) : ft_(std::make_unique<FreeType>()) {
    if (std::abs(request.height) > kMaxFontPixels || request.width > unsigned(kMaxFontPixels)) {
        throw std::invalid_argument("font size out of range");
    }
    InitFontconfig();
    antialiased_ = request.quality != NONANTIALIASED_QUALITY;

    Pattern match = Match(request, true, nullptr);
    Open(GetString(match.get(), FC_FAMILY), GetString(match.get(), FC_FILE), Index(match.get()));
    // Pitch outweighs the face name when the platform maps a font: a fixed-pitch request that the named
    // face cannot meet gets a monospaced face instead. (The match echoes the requested spacing, so the
    // face itself is asked.)
    if ((request.pitchAndFamily & 0x3) == FIXED_PITCH && !FT_IS_FIXED_WIDTH(ft_->face)) {
        // match is replaced along with the face, because the weight, slant and matrix read below
        // have to describe the face that is open.
        match = Match(request, false, "monospace");
        Open(GetString(match.get(), FC_FAMILY), GetString(match.get(), FC_FILE), Index(match.get()));
    }
    resolved_.monospace = FT_IS_FIXED_WIDTH(ft_->face);

    FT_Face face = ft_->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) throw std::runtime_error(resolved_.file + " has no outlines");
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // Bold and italic the face lacks are synthesized, as fontconfig advises or as the request implies.
    FcBool embolden = FcFalse;
    FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden);
    int matchedWeight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &matchedWeight);
    // A request for 700 matched by a regular face (80, below demibold at 180) is emboldened;
    // matched by a bold one (200) it is not, unless fontconfig asks for it. Below semibold,
    // fontconfig's advice alone decides.
    ft_->embolden = embolden || (request.weight >= FW_SEMIBOLD && matchedWeight < FC_WEIGHT_DEMIBOLD);
    resolved_.synthesizedBold = ft_->embolden;

    FcMatrix* matrix = nullptr;
    int matchedSlant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match.get(), FC_SLANT, 0, &matchedSlant);
    double shear = 0;
    if (FcPatternGetMatrix(match.get(), FC_MATRIX, 0, &matrix) == FcResultMatch && matrix && matrix->xy != 0) {
        shear = matrix->xy;
    } else if (request.italic && matchedSlant == FC_SLANT_ROMAN) {
        shear = kObliqueShear;
    }
    if (shear != 0) {
        // In 16.16 fixed point a shear of 0.2 is stored as 13107, and a point moves right by a
        // fifth of its height above the baseline. The transform stays set on the face and
        // FT_Load_Glyph applies it.
        FT_Matrix oblique{0x10000, FT_Fixed(std::lround(shear * 0x10000)), 0, 0x10000};
        FT_Set_Transform(face, &oblique, nullptr);
        resolved_.synthesizedItalic = true;
    }

    // The cell of a Win32 font spans the face's Windows ascent and descent.
    double upem = face->units_per_EM;
    // FreeType gives the descender as a negative number below the baseline. These values stand
    // when the face has no OS/2 table or its Windows ascent and descent are both 0.
    double ascentUnits = face->ascender, descentUnits = -face->descender;
    double averageUnits = upem / 2;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascentUnits = os2->usWinAscent;
            descentUnits = os2->usWinDescent;
        }
        if (os2->xAvgCharWidth > 0) averageUnits = os2->xAvgCharWidth;
    }
    double cellUnits = std::max(1.0, ascentUnits + descentUnits);
    // With 1000 units per em, ascent 900 and descent 300, a height of 22 gives 22 * 1000 / 1200 =
    // 18.33, so 18 pixels per em; a height of -22 gives 22.
    double em = request.height > 0   ? request.height * upem / cellUnits
                : request.height < 0 ? -request.height
                                     : kDefaultEmPixels;
    // Outlines are hinted at whole pixels per em, as the platform's rasteriser does.
    int ppem = std::max(1, int(std::lround(em)));
    double naturalAverage = averageUnits * ppem / upem;
    // Width stretches the face horizontally alone. If the average is 500 of 1000 units, 18 pixels
    // per em give a natural width of 9, and a request for 6 gives 18 * 6 / 9 = 12 horizontal
    // pixels per em.
    int xppem = request.width == 0 ? ppem : std::max(1, int(std::lround(ppem * request.width / naturalAverage)));
    if (FT_Set_Pixel_Sizes(face, FT_UInt(xppem), FT_UInt(ppem))) throw std::runtime_error("cannot size the face");

    metrics_.emSize = ppem;
    metrics_.descent = int(std::lround(descentUnits * ppem / upem));
    // For a cell height, ascent takes what the descent leaves, so the two add up to the request.
    // At height 22 in the example above, descent is 5.4, rounded to 5, and ascent 17; rounding
    // 16.2 on its own would give 16 and a cell one pixel short.
    metrics_.ascent =
        request.height > 0 ? request.height - metrics_.descent : int(std::lround(ascentUnits * ppem / upem));
    metrics_.averageWidth = request.width ? int(request.width) : std::max(1, int(std::lround(naturalAverage)));
}

Face::~Face() = default;

void Face::Open(const std::string& family, const std::string& file, int index) {
    resolved_.family = family;
    resolved_.file = file;
    if (file.empty()) throw std::runtime_error("the matched font has no file");
    if (!ft_->library && FT_Init_FreeType(&ft_->library)) throw std::runtime_error("FreeType cannot start");
    // On a second call the old face goes first: it still reads from ft_->file, which the read
    // below overwrites. The library is kept.
    if (ft_->face) {
        FT_Done_Face(ft_->face);
        ft_->face = nullptr;
    }
    // Through the layer's bounded read: fontconfig may name anything its configuration finds.
    std::string why;
    if (ReadWholeFile(resolved_.file, FileKind::Font, ft_->file, why) != FileReadStatus::Ok) {
        Diagnose("font: %s", why.c_str());
        throw std::runtime_error(why);
    }
    // FreeType does not copy the buffer, so ft_->file must stay unchanged while the face is open.
    if (FT_New_Memory_Face(ft_->library, ft_->file.data(), FT_Long(ft_->file.size()), index, &ft_->face)) {
        ft_->file = {};
        throw std::runtime_error("cannot open " + resolved_.file);
    }
}

unsigned Face::GlyphIndex(char32_t character) const { return FT_Get_Char_Index(ft_->face, character); }

GlyphImage Face::Render(unsigned glyphIndex) {
    FT_Face face = ft_->face;
    FT_Int32 flags = FT_LOAD_DEFAULT | (antialiased_ ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    if (FT_Load_Glyph(face, glyphIndex, flags)) throw std::runtime_error("cannot load a glyph");
    FT_GlyphSlot slot = face->glyph;
    // Emboldening works on the outline, so it comes before rendering; it also widens the advance
    // read further down.
    if (ft_->embolden) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, antialiased_ ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO)) {
        throw std::runtime_error("cannot render a glyph");
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    GlyphImage image;
    image.width = bitmap.width;
    image.rows = bitmap.rows;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    // Advances are in 1/64 pixel, and adding 32 rounds to the nearest: 620 becomes 652 >> 6 = 10.
    image.advance = int((slot->advance.x + 32) >> 6);
    coverage_.resize(std::size_t(image.width) * image.rows);
    for (unsigned y = 0; y < image.rows; ++y) {
        // pitch can be larger than the row's pixels need, or negative when rows are stored upward;
        // the signed cast keeps a negative offset negative.
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        unsigned char* out = coverage_.data() + std::size_t(y) * image.width;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Bits run from the high end: pixel 10 is bit 0x20 of byte 1.
            for (unsigned x = 0; x < image.width; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Scales to 0..255: with 256 grays a value is unchanged, with 5 a value of 2 becomes
            // 127. The lower bound of 2 keeps the divisor above zero.
            unsigned levels = std::max(2u, unsigned(bitmap.num_grays)) - 1;
            for (unsigned x = 0; x < image.width; ++x) out[x] = static_cast<unsigned char>(row[x] * 255u / levels);
        } else {
            throw std::runtime_error("unexpected glyph bitmap format");
        }
    }
    image.coverage = coverage_.data();
    return image;
}

}  // namespace platform::font
