/*
 * Turns the state-value names of an effect file into D3D10 enum values. The work is table driven:
 * one constant array of rows per enum, a shared case-insensitive comparison, and one search
 * template that the public lookups at the end call with their own table. The tables stay separate
 * because a name such as ZERO stands for a different constant as a blend factor, a depth write
 * mask and a stencil operation. Supporting another name of a covered enum takes one more row.
 */
#include "platform/d3dx10/effect/compiler/state_tables.h"

#include <cctype>

namespace platform::effect {
namespace {

// The value keeps the enum's own type, so a row holding a constant of another enum does not
// compile. The name points at a string literal, so nothing has to be freed.
template <class T>
struct Row {
    const char* name;
    T value;
};

// Names are equal only when both run out at the same index. For the table name LESS_EQUAL and the
// input "less", the loop stops at i = 4 because the input ends, but a[4] is '_', so the answer is
// false. Without that last test, a name would also match longer ones that start with it, as INCR
// does INCR_SAT.
bool SameName(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        // The casts are needed because toupper is undefined for negative values, which a signed
        // char holds for bytes above 127.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return a[i] == '\0' && i == b.size();
}

// N is deduced from the array, so a table can grow without a count to update, but it must be
// passed as an array and not as a pointer. The first match wins, so names must stay unique within
// a table. The optional keeps a miss apart from a constant whose value is zero, such as
// D3D10_FILTER_MIN_MAG_MIP_POINT.
template <class T, std::size_t N>
std::optional<T> Find(const Row<T> (&table)[N], const std::string& name) {
    for (const auto& row : table) {
        if (SameName(row.name, name)) return row.value;
    }
    return std::nullopt;
}

// The second half repeats the first with COMPARISON_ in front, so a new filter may need a row in
// both.
const Row<D3D10_FILTER> kFilters[] = {
    {"MIN_MAG_MIP_POINT", D3D10_FILTER_MIN_MAG_MIP_POINT},
    {"MIN_MAG_POINT_MIP_LINEAR", D3D10_FILTER_MIN_MAG_POINT_MIP_LINEAR},
    {"MIN_POINT_MAG_LINEAR_MIP_POINT", D3D10_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT},
    {"MIN_POINT_MAG_MIP_LINEAR", D3D10_FILTER_MIN_POINT_MAG_MIP_LINEAR},
    {"MIN_LINEAR_MAG_MIP_POINT", D3D10_FILTER_MIN_LINEAR_MAG_MIP_POINT},
    {"MIN_LINEAR_MAG_POINT_MIP_LINEAR", D3D10_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR},
    {"MIN_MAG_LINEAR_MIP_POINT", D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT},
    {"MIN_MAG_MIP_LINEAR", D3D10_FILTER_MIN_MAG_MIP_LINEAR},
    {"ANISOTROPIC", D3D10_FILTER_ANISOTROPIC},
    {"COMPARISON_MIN_MAG_MIP_POINT", D3D10_FILTER_COMPARISON_MIN_MAG_MIP_POINT},
    {"COMPARISON_MIN_MAG_POINT_MIP_LINEAR", D3D10_FILTER_COMPARISON_MIN_MAG_POINT_MIP_LINEAR},
    {"COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT", D3D10_FILTER_COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT},
    {"COMPARISON_MIN_POINT_MAG_MIP_LINEAR", D3D10_FILTER_COMPARISON_MIN_POINT_MAG_MIP_LINEAR},
    {"COMPARISON_MIN_LINEAR_MAG_MIP_POINT", D3D10_FILTER_COMPARISON_MIN_LINEAR_MAG_MIP_POINT},
    {"COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR", D3D10_FILTER_COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR},
    {"COMPARISON_MIN_MAG_LINEAR_MIP_POINT", D3D10_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT},
    {"COMPARISON_MIN_MAG_MIP_LINEAR", D3D10_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR},
    {"COMPARISON_ANISOTROPIC", D3D10_FILTER_COMPARISON_ANISOTROPIC},
};

const Row<D3D10_TEXTURE_ADDRESS_MODE> kAddressModes[] = {
    {"WRAP", D3D10_TEXTURE_ADDRESS_WRAP},
    {"MIRROR", D3D10_TEXTURE_ADDRESS_MIRROR},
    {"CLAMP", D3D10_TEXTURE_ADDRESS_CLAMP},
    {"BORDER", D3D10_TEXTURE_ADDRESS_BORDER},
    {"MIRROR_ONCE", D3D10_TEXTURE_ADDRESS_MIRROR_ONCE},
};

const Row<D3D10_COMPARISON_FUNC> kComparisons[] = {
    {"NEVER", D3D10_COMPARISON_NEVER},
    {"LESS", D3D10_COMPARISON_LESS},
    {"EQUAL", D3D10_COMPARISON_EQUAL},
    {"LESS_EQUAL", D3D10_COMPARISON_LESS_EQUAL},
    {"GREATER", D3D10_COMPARISON_GREATER},
    {"NOT_EQUAL", D3D10_COMPARISON_NOT_EQUAL},
    {"GREATER_EQUAL", D3D10_COMPARISON_GREATER_EQUAL},
    {"ALWAYS", D3D10_COMPARISON_ALWAYS},
};

const Row<D3D10_BLEND> kBlends[] = {
    {"ZERO", D3D10_BLEND_ZERO},
    {"ONE", D3D10_BLEND_ONE},
    {"SRC_COLOR", D3D10_BLEND_SRC_COLOR},
    {"INV_SRC_COLOR", D3D10_BLEND_INV_SRC_COLOR},
    {"SRC_ALPHA", D3D10_BLEND_SRC_ALPHA},
    {"INV_SRC_ALPHA", D3D10_BLEND_INV_SRC_ALPHA},
    {"DEST_ALPHA", D3D10_BLEND_DEST_ALPHA},
    {"INV_DEST_ALPHA", D3D10_BLEND_INV_DEST_ALPHA},
    {"DEST_COLOR", D3D10_BLEND_DEST_COLOR},
    {"INV_DEST_COLOR", D3D10_BLEND_INV_DEST_COLOR},
    {"SRC_ALPHA_SAT", D3D10_BLEND_SRC_ALPHA_SAT},
    {"BLEND_FACTOR", D3D10_BLEND_BLEND_FACTOR},
    {"INV_BLEND_FACTOR", D3D10_BLEND_INV_BLEND_FACTOR},
    {"SRC1_COLOR", D3D10_BLEND_SRC1_COLOR},
    {"INV_SRC1_COLOR", D3D10_BLEND_INV_SRC1_COLOR},
    {"SRC1_ALPHA", D3D10_BLEND_SRC1_ALPHA},
    {"INV_SRC1_ALPHA", D3D10_BLEND_INV_SRC1_ALPHA},
};

const Row<D3D10_BLEND_OP> kBlendOps[] = {
    {"ADD", D3D10_BLEND_OP_ADD}, {"SUBTRACT", D3D10_BLEND_OP_SUBTRACT}, {"REV_SUBTRACT", D3D10_BLEND_OP_REV_SUBTRACT},
    {"MIN", D3D10_BLEND_OP_MIN}, {"MAX", D3D10_BLEND_OP_MAX},
};

const Row<D3D10_DEPTH_WRITE_MASK> kDepthWriteMasks[] = {
    {"ZERO", D3D10_DEPTH_WRITE_MASK_ZERO},
    {"ALL", D3D10_DEPTH_WRITE_MASK_ALL},
};

const Row<D3D10_STENCIL_OP> kStencilOps[] = {
    {"KEEP", D3D10_STENCIL_OP_KEEP},         {"ZERO", D3D10_STENCIL_OP_ZERO},
    {"REPLACE", D3D10_STENCIL_OP_REPLACE},   {"INCR_SAT", D3D10_STENCIL_OP_INCR_SAT},
    {"DECR_SAT", D3D10_STENCIL_OP_DECR_SAT}, {"INVERT", D3D10_STENCIL_OP_INVERT},
    {"INCR", D3D10_STENCIL_OP_INCR},         {"DECR", D3D10_STENCIL_OP_DECR},
};

const Row<D3D10_FILL_MODE> kFillModes[] = {
    {"WIREFRAME", D3D10_FILL_WIREFRAME},
    {"SOLID", D3D10_FILL_SOLID},
};

const Row<D3D10_CULL_MODE> kCullModes[] = {
    {"NONE", D3D10_CULL_NONE},
    {"FRONT", D3D10_CULL_FRONT},
    {"BACK", D3D10_CULL_BACK},
};

}  // namespace

// The name is matched as passed: surrounding spaces, a number or a full constant name such as
// D3D10_FILTER_ANISOTROPIC find nothing.
std::optional<D3D10_FILTER> FilterByName(const std::string& n) { return Find(kFilters, n); }
std::optional<D3D10_TEXTURE_ADDRESS_MODE> AddressModeByName(const std::string& n) { return Find(kAddressModes, n); }
std::optional<D3D10_COMPARISON_FUNC> ComparisonByName(const std::string& n) { return Find(kComparisons, n); }
std::optional<D3D10_BLEND> BlendByName(const std::string& n) { return Find(kBlends, n); }
std::optional<D3D10_BLEND_OP> BlendOpByName(const std::string& n) { return Find(kBlendOps, n); }
std::optional<D3D10_DEPTH_WRITE_MASK> DepthWriteMaskByName(const std::string& n) { return Find(kDepthWriteMasks, n); }
std::optional<D3D10_STENCIL_OP> StencilOpByName(const std::string& n) { return Find(kStencilOps, n); }
std::optional<D3D10_FILL_MODE> FillModeByName(const std::string& n) { return Find(kFillModes, n); }
std::optional<D3D10_CULL_MODE> CullModeByName(const std::string& n) { return Find(kCullModes, n); }

}  // namespace platform::effect
