/*
 * Writes the parsed fields of effect state blocks into D3D10 description structs. ApplyStateField
 * picks a field function by the variable's kind; that function matches the field name without
 * regard to case and lets a Reader check and convert the value. D3D9 sampler fields take a
 * separate route: ApplyLegacySamplerField writes some of them directly but gathers the three
 * filter fields, which FinishLegacyFilters merges once the block is complete. ResetState has to
 * come before any field, because it overwrites all four descriptions. Errors travel back as text,
 * and an empty string means success.
 */
#include "platform/d3dx10/effect/compiler/state_blocks.h"

#include <cctype>
#include <cmath>

#include "platform/d3dx10/effect/compiler/names.h"
#include "platform/d3dx10/effect/compiler/state_tables.h"

namespace platform::effect {
namespace {

// Reading one value of a field; each answers an error text or "".
struct Reader {
    // Both members are references, so a Reader must not outlive the call whose arguments it wraps.
    const ConstantValue& value;
    const std::string& field;

    // Only a Name value is quoted in the message; numbers and other kinds appear as "this value".
    std::string Wrong(const char* expected) const {
        std::string shown = value.kind == ConstantValue::Kind::Name ? value.text : "this value";
        return "invalid value '" + shown + "' for " + field + " (expected " + expected + ")";
    }

    // Accepts the words TRUE and FALSE or exactly one number, where anything but zero counts as
    // TRUE, so 0.5 is TRUE as well. On an error the output keeps its earlier value, as it does in
    // the other readers.
    std::string Bool(BOOL& out) const {
        if (value.kind == ConstantValue::Kind::Name) {
            if (SameNameIgnoringCase(value.text, "TRUE")) {
                out = TRUE;
                return "";
            }
            if (SameNameIgnoringCase(value.text, "FALSE")) {
                out = FALSE;
                return "";
            }
            return Wrong("TRUE or FALSE");
        }
        if (value.kind != ConstantValue::Kind::Numbers || value.numbers.size() != 1) return Wrong("TRUE or FALSE");
        out = value.numbers[0] != 0 ? TRUE : FALSE;
        return "";
    }

    std::string Float(FLOAT& out) const {
        if (value.kind != ConstantValue::Kind::Numbers || value.numbers.size() != 1) return Wrong("a number");
        out = static_cast<FLOAT>(value.numbers[0]);
        return "";
    }

    // Takes whole numbers from 0 to max, both included. The range is tested before the cast
    // because converting an out-of-range double to an integer is undefined in C++. A NaN slips
    // past both comparisons but is caught by the last test, since it never equals its own floor.
    std::string Unsigned(UINT& out, double max) const {
        if (value.kind != ConstantValue::Kind::Numbers || value.numbers.size() != 1) return Wrong("a number");
        double v = value.numbers[0];
        if (v < 0 || v > max || v != std::floor(v)) return Wrong("a whole number in range");
        out = static_cast<UINT>(v);
        return "";
    }

    std::string Int(INT& out) const {
        if (value.kind != ConstantValue::Kind::Numbers || value.numbers.size() != 1) return Wrong("a number");
        double v = value.numbers[0];
        // Both limits are exact as doubles, so the full 32-bit range passes, including
        // -2147483648, and nothing beyond it reaches the cast.
        if (v < -2147483648.0 || v > 2147483647.0 || v != std::floor(v)) return Wrong("a whole number");
        out = static_cast<INT>(v);
        return "";
    }

    // Reads through a wider temporary so that 256 is reported as out of range instead of wrapping
    // to 0 in the 8-bit field.
    std::string Byte(UINT8& out) const {
        UINT v = 0;
        auto e = Unsigned(v, 255);
        if (e.empty()) out = static_cast<UINT8>(v);
        return e;
    }

    // One reader serves every enumeration field: the lookup function turns the name into the enum
    // value, and an empty optional becomes the error. Numbers are refused even if they equal a
    // valid enum code.
    template <class T>
    std::string Enum(T& out, std::optional<T> (*lookup)(const std::string&), const char* expected) const {
        if (value.kind != ConstantValue::Kind::Name) return Wrong(expected);
        auto v = lookup(value.text);
        if (!v) return Wrong(expected);
        out = *v;
        return "";
    }
};

// Callers ask only when an index is present, so there the result is always an error text.
std::string NoIndex(const std::optional<std::uint32_t>& index, const std::string& field) {
    return index ? field + " takes no index" : "";
}

std::string SamplerField(D3D10_SAMPLER_DESC& d, const std::string& f, std::optional<std::uint32_t> index,
                         const ConstantValue& value) {
    Reader r{value, f};
    // Handled apart from the others because it needs four numbers, one per channel, while each
    // Reader method takes a single value.
    if (SameNameIgnoringCase(f, "BorderColor")) {
        if (index) return NoIndex(index, f);
        if (value.kind != ConstantValue::Kind::Numbers || value.numbers.size() != 4) return r.Wrong("four numbers");
        for (int i = 0; i < 4; ++i) d.BorderColor[i] = static_cast<FLOAT>(value.numbers[static_cast<std::size_t>(i)]);
        return "";
    }
    if (index) return NoIndex(index, f);
    if (SameNameIgnoringCase(f, "Filter")) return r.Enum(d.Filter, FilterByName, "a filter such as MIN_MAG_MIP_LINEAR");
    if (SameNameIgnoringCase(f, "AddressU"))
        return r.Enum(d.AddressU, AddressModeByName, "Wrap, Mirror, Clamp, Border or Mirror_Once");
    if (SameNameIgnoringCase(f, "AddressV"))
        return r.Enum(d.AddressV, AddressModeByName, "Wrap, Mirror, Clamp, Border or Mirror_Once");
    if (SameNameIgnoringCase(f, "AddressW"))
        return r.Enum(d.AddressW, AddressModeByName, "Wrap, Mirror, Clamp, Border or Mirror_Once");
    if (SameNameIgnoringCase(f, "MipLODBias")) return r.Float(d.MipLODBias);
    if (SameNameIgnoringCase(f, "MaxAnisotropy")) return r.Unsigned(d.MaxAnisotropy, 16);
    if (SameNameIgnoringCase(f, "ComparisonFunc"))
        return r.Enum(d.ComparisonFunc, ComparisonByName, "a comparison such as LESS");
    if (SameNameIgnoringCase(f, "MinLOD")) return r.Float(d.MinLOD);
    if (SameNameIgnoringCase(f, "MaxLOD")) return r.Float(d.MaxLOD);
    // Named explicitly so that the message explains where the texture belongs, rather than calling
    // the field unknown.
    if (SameNameIgnoringCase(f, "Texture"))
        return "'Texture' in a sampler block is legacy syntax; bind textures in the shader";
    return "unknown SamplerState field '" + f + "'";
}

std::string BlendField(D3D10_BLEND_DESC& d, const std::string& f, std::optional<std::uint32_t> index,
                       const ConstantValue& value) {
    Reader r{value, f};
    // These two fields are arrays with one entry per render target, so they alone may carry an
    // index and must be dealt with before the index check below.
    bool perTarget = SameNameIgnoringCase(f, "BlendEnable") || SameNameIgnoringCase(f, "RenderTargetWriteMask");
    if (perTarget) {
        // A missing index means target 0 only: "BlendEnable = TRUE" leaves targets 1 to 7 as they
        // were.
        std::uint32_t i = index.value_or(0);
        if (i >= 8) return f + " index " + std::to_string(i) + " is out of range 0..7";
        return SameNameIgnoringCase(f, "BlendEnable") ? r.Bool(d.BlendEnable[i]) : r.Byte(d.RenderTargetWriteMask[i]);
    }
    if (index) return NoIndex(index, f);
    const char* blends = "a blend such as SRC_ALPHA";
    const char* ops = "ADD, SUBTRACT, REV_SUBTRACT, MIN or MAX";
    if (SameNameIgnoringCase(f, "AlphaToCoverageEnable")) return r.Bool(d.AlphaToCoverageEnable);
    if (SameNameIgnoringCase(f, "SrcBlend")) return r.Enum(d.SrcBlend, BlendByName, blends);
    if (SameNameIgnoringCase(f, "DestBlend")) return r.Enum(d.DestBlend, BlendByName, blends);
    if (SameNameIgnoringCase(f, "BlendOp")) return r.Enum(d.BlendOp, BlendOpByName, ops);
    if (SameNameIgnoringCase(f, "SrcBlendAlpha")) return r.Enum(d.SrcBlendAlpha, BlendByName, blends);
    if (SameNameIgnoringCase(f, "DestBlendAlpha")) return r.Enum(d.DestBlendAlpha, BlendByName, blends);
    if (SameNameIgnoringCase(f, "BlendOpAlpha")) return r.Enum(d.BlendOpAlpha, BlendOpByName, ops);
    return "unknown BlendState field '" + f + "'";
}

// Shared by the front and back faces: the caller strips the prefix and passes the matching struct.
// The Reader still holds the full field name, so errors show what the effect wrote.
std::string StencilFaceField(D3D10_DEPTH_STENCILOP_DESC& face, const std::string& suffix, const Reader& r) {
    const char* opsText = "a stencil operation such as KEEP";
    if (SameNameIgnoringCase(suffix, "StencilFail")) return r.Enum(face.StencilFailOp, StencilOpByName, opsText);
    if (SameNameIgnoringCase(suffix, "StencilDepthFail"))
        return r.Enum(face.StencilDepthFailOp, StencilOpByName, opsText);
    if (SameNameIgnoringCase(suffix, "StencilPass")) return r.Enum(face.StencilPassOp, StencilOpByName, opsText);
    if (SameNameIgnoringCase(suffix, "StencilFunc"))
        return r.Enum(face.StencilFunc, ComparisonByName, "a comparison such as ALWAYS");
    return "unknown DepthStencilState field '" + r.field + "'";
}

std::string DepthStencilField(D3D10_DEPTH_STENCIL_DESC& d, const std::string& f, std::optional<std::uint32_t> index,
                              const ConstantValue& value) {
    Reader r{value, f};
    if (index) return NoIndex(index, f);
    if (SameNameIgnoringCase(f, "DepthEnable")) return r.Bool(d.DepthEnable);
    if (SameNameIgnoringCase(f, "DepthWriteMask")) return r.Enum(d.DepthWriteMask, DepthWriteMaskByName, "ZERO or ALL");
    if (SameNameIgnoringCase(f, "DepthFunc")) return r.Enum(d.DepthFunc, ComparisonByName, "a comparison such as LESS");
    if (SameNameIgnoringCase(f, "StencilEnable")) return r.Bool(d.StencilEnable);
    if (SameNameIgnoringCase(f, "StencilReadMask")) return r.Byte(d.StencilReadMask);
    if (SameNameIgnoringCase(f, "StencilWriteMask")) return r.Byte(d.StencilWriteMask);
    // "FrontFaceStencilPass" loses its first 9 characters and goes on as "StencilPass". The size
    // test makes a bare "FrontFace" fall through to the unknown-field message.
    if (f.size() > 9 && SameNameIgnoringCase(f.substr(0, 9), "FrontFace"))
        return StencilFaceField(d.FrontFace, f.substr(9), r);
    if (f.size() > 8 && SameNameIgnoringCase(f.substr(0, 8), "BackFace"))
        return StencilFaceField(d.BackFace, f.substr(8), r);
    return "unknown DepthStencilState field '" + f + "'";
}

std::string RasterizerField(D3D10_RASTERIZER_DESC& d, const std::string& f, std::optional<std::uint32_t> index,
                            const ConstantValue& value) {
    Reader r{value, f};
    if (index) return NoIndex(index, f);
    if (SameNameIgnoringCase(f, "FillMode")) return r.Enum(d.FillMode, FillModeByName, "Solid or Wireframe");
    if (SameNameIgnoringCase(f, "CullMode")) return r.Enum(d.CullMode, CullModeByName, "None, Front or Back");
    if (SameNameIgnoringCase(f, "FrontCounterClockwise")) return r.Bool(d.FrontCounterClockwise);
    if (SameNameIgnoringCase(f, "DepthBias")) return r.Int(d.DepthBias);
    if (SameNameIgnoringCase(f, "DepthBiasClamp")) return r.Float(d.DepthBiasClamp);
    if (SameNameIgnoringCase(f, "SlopeScaledDepthBias")) return r.Float(d.SlopeScaledDepthBias);
    if (SameNameIgnoringCase(f, "DepthClipEnable")) return r.Bool(d.DepthClipEnable);
    if (SameNameIgnoringCase(f, "ScissorEnable")) return r.Bool(d.ScissorEnable);
    if (SameNameIgnoringCase(f, "MultisampleEnable")) return r.Bool(d.MultisampleEnable);
    if (SameNameIgnoringCase(f, "AntialiasedLineEnable")) return r.Bool(d.AntialiasedLineEnable);
    return "unknown RasterizerState field '" + f + "'";
}

}  // namespace

std::string ApplyLegacySamplerField(D3D10_SAMPLER_DESC& d, LegacyFilters& filters, const std::string& f,
                                    const ConstantValue& value, bool& handled) {
    Reader r{value, f};
    // Set before any check, so a legacy field with a bad value returns its error as handled. Only
    // the end of the function clears it.
    handled = true;
    // Points at the slot the field names, or is null when the field is not a filter. The address
    // also tells the mip slot apart below, where None is accepted for mips alone.
    LegacyFilters::Mode* mode = SameNameIgnoringCase(f, "MinFilter")   ? &filters.min
                                : SameNameIgnoringCase(f, "MagFilter") ? &filters.mag
                                : SameNameIgnoringCase(f, "MipFilter") ? &filters.mip
                                                                       : nullptr;
    if (mode) {
        const char* expected = "None, Point, Linear or Anisotropic";
        if (value.kind != ConstantValue::Kind::Name) return r.Wrong(expected);
        if (SameNameIgnoringCase(value.text, "Point")) {
            *mode = LegacyFilters::Point;
        } else if (SameNameIgnoringCase(value.text, "Linear")) {
            *mode = LegacyFilters::Linear;
        } else if (SameNameIgnoringCase(value.text, "Anisotropic")) {
            *mode = LegacyFilters::Anisotropic;
        } else if (SameNameIgnoringCase(value.text, "None") && mode == &filters.mip) {
            *mode = LegacyFilters::None;
        } else {
            return r.Wrong(expected);
        }
        return "";
    }
    if (SameNameIgnoringCase(f, "MaxMipLevel")) {
        // The most detailed level that may be sampled: D3D10's MinLOD.
        UINT level = 0;
        auto e = r.Unsigned(level, 15);
        // MaxMipLevel = 2 gives MinLOD 2.0, which keeps levels 0 and 1 from being sampled.
        if (e.empty()) d.MinLOD = static_cast<FLOAT>(level);
        return e;
    }
    if (SameNameIgnoringCase(f, "MipMapLodBias")) return r.Float(d.MipLODBias);
    if (SameNameIgnoringCase(f, "SRGBTexture")) {
        // The value is read only to report a malformed one, then dropped.
        BOOL ignored = FALSE;  // the view's format says whether a texture is sRGB in D3D10
        return r.Bool(ignored);
    }
    // Only the single-number form is taken here. A BorderColor with four numbers leaves this
    // function unhandled, and SamplerField accepts that form.
    if (SameNameIgnoringCase(f, "BorderColor") && value.kind == ConstantValue::Kind::Numbers &&
        value.numbers.size() == 1) {
        UINT argb = 0;
        // The limit is 0xFFFFFFFF, which a double holds exactly, so every 32-bit colour arrives
        // without rounding.
        auto e = r.Unsigned(argb, 4294967295.0);
        if (!e.empty()) return e;
        const int shifts[4] = {16, 8, 0, 24};  // red, green, blue, alpha out of 0xAARRGGBB
        // For 0x80FF0000 the shift by 16 yields 0xFF, so red is 1.0; green and blue are 0, and the
        // shift by 24 yields 128, so alpha is about 0.502.
        for (int i = 0; i < 4; ++i) d.BorderColor[i] = static_cast<FLOAT>((argb >> shifts[i]) & 0xFF) / 255.0f;
        return "";
    }
    // Covers just the spelling without an underscore; other address modes stay unhandled.
    if ((SameNameIgnoringCase(f, "AddressU") || SameNameIgnoringCase(f, "AddressV") ||
         SameNameIgnoringCase(f, "AddressW")) &&
        value.kind == ConstantValue::Kind::Name && SameNameIgnoringCase(value.text, "MirrorOnce")) {
        D3D10_TEXTURE_ADDRESS_MODE& m = SameNameIgnoringCase(f, "AddressU")   ? d.AddressU
                                        : SameNameIgnoringCase(f, "AddressV") ? d.AddressV
                                                                              : d.AddressW;
        m = D3D10_TEXTURE_ADDRESS_MIRROR_ONCE;
        return "";
    }
    // An empty text with handled false means the field was not recognised here, so a caller has to
    // look at the flag as well as the text.
    handled = false;
    return "";
}

void FinishLegacyFilters(D3D10_SAMPLER_DESC& d, const LegacyFilters& f) {
    // With no legacy filter named, a filter already in the description stays untouched.
    if (f.min == LegacyFilters::Unset && f.mag == LegacyFilters::Unset && f.mip == LegacyFilters::Unset) return;
    if (f.min == LegacyFilters::Anisotropic || f.mag == LegacyFilters::Anisotropic ||
        f.mip == LegacyFilters::Anisotropic) {
        d.Filter = D3D10_FILTER_ANISOTROPIC;
        return;
    }
    // D3D10's filter codes: bit 4 a linear minification, bit 2 a linear magnification, bit 0 linear mips.
    auto bits = static_cast<unsigned>(d.Filter) & 0x15u;
    // Unset and Anisotropic change no bit, though Anisotropic has already returned above. With min
    // and mag Linear and mip Point, the bits become 0x10 + 0x4 = 0x14, linear within a level and
    // point between levels.
    auto pick = [&](LegacyFilters::Mode m, unsigned bit) {
        if (m == LegacyFilters::Linear) bits |= bit;
        if (m == LegacyFilters::Point || m == LegacyFilters::None) bits &= ~bit;
    };
    pick(f.min, 0x10);
    pick(f.mag, 0x4);
    pick(f.mip, 0x1);
    d.Filter = static_cast<D3D10_FILTER>(bits);
    // Reads MinLOD at the end of the block, so MaxMipLevel counts wherever it stood: with
    // MaxMipLevel = 2 both limits are 2 and that one level is used.
    if (f.mip == LegacyFilters::None) d.MaxLOD = d.MinLOD;
}

// Resets all four descriptions without looking at the kind; ApplyStateField later changes only the
// one that matches.
void ResetState(Variable& v) {
    v.sampler = DefaultSamplerDesc();
    v.blend = DefaultBlendDesc();
    v.depthStencil = DefaultDepthStencilDesc();
    v.rasterizer = DefaultRasterizerDesc();
}

std::string ApplyStateField(Variable& v, const std::string& field, std::optional<std::uint32_t> index,
                            const ConstantValue& value) {
    switch (v.kind) {
        case VariableKind::Sampler:
            return SamplerField(v.sampler, field, index, value);
        case VariableKind::BlendState:
            return BlendField(v.blend, field, index, value);
        case VariableKind::DepthStencilState:
            return DepthStencilField(v.depthStencil, field, index, value);
        case VariableKind::RasterizerState:
            return RasterizerField(v.rasterizer, field, index, value);
        // Any other kind is refused by name, and no description is changed.
        default:
            return "'" + v.name + "' is not a state object";
    }
}

}  // namespace platform::effect
