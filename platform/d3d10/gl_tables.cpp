/*
 * Translates Direct3D 10 enumeration values into the GL constants with the same meaning, one
 * switch per enumeration and no state. The translating switches have no default label, so a
 * compiler that checks switches can point out an enumerator left without a case. A value outside
 * the enumeration, such as an integer cast by the application, falls past the switch to
 * kInvalidEnum. Callers have to compare with that constant rather than test for zero, since
 * GL_ZERO and GL_POINTS are both 0 and both valid results.
 */
#include "platform/d3d10/gl_tables.h"

namespace platform::d3d10 {

// The enumerators start at 1, so a field left zero in a description gives kInvalidEnum and not
// GL_ZERO.
GLenum BlendFactor(D3D10_BLEND blend) {
    switch (blend) {
        case D3D10_BLEND_ZERO:
            return GL_ZERO;
        case D3D10_BLEND_ONE:
            return GL_ONE;
        case D3D10_BLEND_SRC_COLOR:
            return GL_SRC_COLOR;
        case D3D10_BLEND_INV_SRC_COLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case D3D10_BLEND_SRC_ALPHA:
            return GL_SRC_ALPHA;
        case D3D10_BLEND_INV_SRC_ALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case D3D10_BLEND_DEST_ALPHA:
            return GL_DST_ALPHA;
        case D3D10_BLEND_INV_DEST_ALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case D3D10_BLEND_DEST_COLOR:
            return GL_DST_COLOR;
        case D3D10_BLEND_INV_DEST_COLOR:
            return GL_ONE_MINUS_DST_COLOR;
        // Scales colour by min(source alpha, 1 - destination alpha) and alpha by 1 in both APIs,
        // so it is usable for alpha too.
        case D3D10_BLEND_SRC_ALPHA_SAT:
            return GL_SRC_ALPHA_SATURATE;
        // One blend factor serves colour and alpha in both APIs; GL calls it the constant colour.
        case D3D10_BLEND_BLEND_FACTOR:
            return GL_CONSTANT_COLOR;
        case D3D10_BLEND_INV_BLEND_FACTOR:
            return GL_ONE_MINUS_CONSTANT_COLOR;
        // The SRC1 factors read the pixel shader's second colour output, which GL calls
        // dual-source blending.
        case D3D10_BLEND_SRC1_COLOR:
            return GL_SRC1_COLOR;
        case D3D10_BLEND_INV_SRC1_COLOR:
            return GL_ONE_MINUS_SRC1_COLOR;
        case D3D10_BLEND_SRC1_ALPHA:
            return GL_SRC1_ALPHA;
        case D3D10_BLEND_INV_SRC1_ALPHA:
            return GL_ONE_MINUS_SRC1_ALPHA;
    }
    return kInvalidEnum;
}

// False does not mean the factor is valid: a value outside the enumeration also takes the default
// branch, so validity has to be tested through BlendFactor.
bool IsColorOnlyBlendFactor(D3D10_BLEND blend) {
    switch (blend) {
        case D3D10_BLEND_SRC_COLOR:
        case D3D10_BLEND_INV_SRC_COLOR:
        case D3D10_BLEND_DEST_COLOR:
        case D3D10_BLEND_INV_DEST_COLOR:
        case D3D10_BLEND_SRC1_COLOR:
        case D3D10_BLEND_INV_SRC1_COLOR:
            return true;
        default:
            return false;
    }
}

GLenum BlendEquation(D3D10_BLEND_OP op) {
    switch (op) {
        case D3D10_BLEND_OP_ADD:
            return GL_FUNC_ADD;
        // Source minus destination: 0.75 and 0.25 after the factors give 0.5. The reversed form
        // below gives -0.5, which a UNORM target stores as 0.
        case D3D10_BLEND_OP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case D3D10_BLEND_OP_REV_SUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        // Minimum and maximum ignore the blend factors and compare the unscaled colours.
        case D3D10_BLEND_OP_MIN:
            return GL_MIN;
        case D3D10_BLEND_OP_MAX:
            return GL_MAX;
    }
    return kInvalidEnum;
}

// The operands stand in the same order in both APIs, incoming value on the left, so no comparison
// is mirrored: LESS passes when the new depth is below the stored one.
GLenum ComparisonFunc(D3D10_COMPARISON_FUNC func) {
    switch (func) {
        case D3D10_COMPARISON_NEVER:
            return GL_NEVER;
        case D3D10_COMPARISON_LESS:
            return GL_LESS;
        case D3D10_COMPARISON_EQUAL:
            return GL_EQUAL;
        case D3D10_COMPARISON_LESS_EQUAL:
            return GL_LEQUAL;
        case D3D10_COMPARISON_GREATER:
            return GL_GREATER;
        case D3D10_COMPARISON_NOT_EQUAL:
            return GL_NOTEQUAL;
        case D3D10_COMPARISON_GREATER_EQUAL:
            return GL_GEQUAL;
        case D3D10_COMPARISON_ALWAYS:
            return GL_ALWAYS;
    }
    return kInvalidEnum;
}

GLenum StencilOp(D3D10_STENCIL_OP op) {
    switch (op) {
        case D3D10_STENCIL_OP_KEEP:
            return GL_KEEP;
        case D3D10_STENCIL_OP_ZERO:
            return GL_ZERO;
        case D3D10_STENCIL_OP_REPLACE:
            return GL_REPLACE;
        // Direct3D's saturating forms are GL's plain ones; its wrapping forms are GL's _WRAP.
        case D3D10_STENCIL_OP_INCR_SAT:
            return GL_INCR;
        case D3D10_STENCIL_OP_DECR_SAT:
            return GL_DECR;
        case D3D10_STENCIL_OP_INVERT:
            return GL_INVERT;
        case D3D10_STENCIL_OP_INCR:
            return GL_INCR_WRAP;
        case D3D10_STENCIL_OP_DECR:
            return GL_DECR_WRAP;
    }
    return kInvalidEnum;
}

GLenum AddressMode(D3D10_TEXTURE_ADDRESS_MODE mode) {
    switch (mode) {
        case D3D10_TEXTURE_ADDRESS_WRAP:
            return GL_REPEAT;
        case D3D10_TEXTURE_ADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case D3D10_TEXTURE_ADDRESS_CLAMP:
            return GL_CLAMP_TO_EDGE;
        case D3D10_TEXTURE_ADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        // Mirrors once around zero and then clamps: -0.25 reads the texel at 0.25, and -3 reads
        // the one at 1.
        case D3D10_TEXTURE_ADDRESS_MIRROR_ONCE:
            return GL_MIRROR_CLAMP_TO_EDGE;
    }
    return kInvalidEnum;
}

// GL_POINTS is 0, so a point list gives a zero result that is still a valid mode.
GLenum Topology(D3D10_PRIMITIVE_TOPOLOGY topology) {
    switch (topology) {
        case D3D10_PRIMITIVE_TOPOLOGY_POINTLIST:
            return GL_POINTS;
        case D3D10_PRIMITIVE_TOPOLOGY_LINELIST:
            return GL_LINES;
        case D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP:
            return GL_LINE_STRIP;
        case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST:
            return GL_TRIANGLES;
        case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        // The adjacency forms carry neighbouring vertices for a geometry shader: four vertices per
        // line and six per triangle in the list forms.
        case D3D10_PRIMITIVE_TOPOLOGY_LINELIST_ADJ:
            return GL_LINES_ADJACENCY;
        case D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ:
            return GL_LINE_STRIP_ADJACENCY;
        case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ:
            return GL_TRIANGLES_ADJACENCY;
        case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ:
            return GL_TRIANGLE_STRIP_ADJACENCY;
        // A named enumerator, but nothing can be drawn with it, so it gives the same result as an
        // unknown value.
        case D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED:
            return kInvalidEnum;
    }
    return kInvalidEnum;
}

GLenum FillMode(D3D10_FILL_MODE mode) {
    switch (mode) {
        case D3D10_FILL_WIREFRAME:
            return GL_LINE;
        case D3D10_FILL_SOLID:
            return GL_FILL;
    }
    return kInvalidEnum;
}

}  // namespace platform::d3d10
