// D3DXMATRIX members and the matrix functions: row vectors, left-handed; in A x B, A applies first.
#include "platform/d3dx10math.h"

#include <cmath>
#include <cstring>

// Reads sixteen floats row by row, _11 to _44, so the caller's array must hold at least that many.
D3DXMATRIX::D3DXMATRIX(const FLOAT* values) { std::memcpy(&_11, values, sizeof(FLOAT) * 16); }

D3DXMATRIX::D3DXMATRIX(FLOAT m11, FLOAT m12, FLOAT m13, FLOAT m14, FLOAT m21, FLOAT m22, FLOAT m23, FLOAT m24,
                       FLOAT m31, FLOAT m32, FLOAT m33, FLOAT m34, FLOAT m41, FLOAT m42, FLOAT m43, FLOAT m44)
    : _11(m11),
      _12(m12),
      _13(m13),
      _14(m14),
      _21(m21),
      _22(m22),
      _23(m23),
      _24(m24),
      _31(m31),
      _32(m32),
      _33(m33),
      _34(m34),
      _41(m41),
      _42(m42),
      _43(m43),
      _44(m44) {}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& o) const {
    D3DXMATRIX result;
    D3DXMatrixMultiply(&result, this, &o);
    return result;
}

// Passing this as both output and left operand works because D3DXMatrixMultiply finishes its
// result before storing it.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& o) {
    D3DXMatrixMultiply(this, this, &o);
    return *this;
}

// Compares exactly, with no tolerance: a matrix holding a NaN is unequal even to itself, while 0
// and -0 count as equal.
bool D3DXMATRIX::operator==(const D3DXMATRIX& o) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != o.m[r][c]) return false;
    return true;
}

namespace {

// The value is complete before out is written, so callers may pass an input matrix as out.
// Returning out lets calls be nested.
D3DXMATRIX* store(D3DXMATRIX* out, const D3DXMATRIX& value) {
    *out = value;
    return out;
}

}  // namespace

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    return store(out, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

// Works into a temporary so that out may alias a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    D3DXMATRIX result;
    // Order matters: scaling by 2 times translation by 5 gives _41 = 5, so x = 1 goes to 7; the
    // reverse order gives _41 = 10 and sends it to 12.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[r][c] =
                a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c] + a->m[r][3] * b->m[3][c];
    return store(out, result);
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    // Writing straight into out would break an in-place transpose, since m[0][1] would be
    // overwritten before it is read for m[1][0].
    D3DXMATRIX result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) result.m[r][c] = m->m[c][r];
    return store(out, result);
}

// Cofactor expansion in double precision; the adjugate over the determinant.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m) {
    double a[16];
    // Flattens row by row, so a[6] is m[1][2], which is _23.
    for (int i = 0; i < 16; ++i) a[i] = m->m[i / 4][i % 4];
    double inv[16];
    // Each inv entry is the cofactor of the mirrored element, so the transpose of the adjugate is
    // already built in. For example inv[4], at row 1 column 0, is the cofactor of a[1], at row 0
    // column 1.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // Expands along the top row, whose cofactors are in the first column of inv. For a scaling by
    // 2, 4 and 5, inv[0] is 4 * 5 * 1 = 20 and det is 2 * 20 = 40, so the first entry becomes 20 /
    // 40 = 0.5.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Written even when the inverse then fails. The narrowing to FLOAT can give 0 although the
    // double is not: a scaling by 1e-16 on three axes has a determinant near 1e-48, yet it is
    // still inverted.
    if (determinant) *determinant = static_cast<FLOAT>(det);
    // On failure out is left untouched, so callers must test the returned pointer. Only an exact
    // zero counts as singular; nearly singular matrices are inverted.
    if (det == 0.0 || !std::isfinite(det)) return nullptr;
    D3DXMATRIX result;
    for (int i = 0; i < 16; ++i) result.m[i / 4][i % 4] = static_cast<FLOAT>(inv[i] / det);
    return store(out, result);
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovY, FLOAT aspect, FLOAT zNear, FLOAT zFar) {
    // fovY is the full vertical angle in radians. At 90 degrees yScale is 1, and an aspect of 2
    // then makes xScale 0.5.
    const FLOAT yScale = 1.0f / std::tan(fovY / 2);
    const FLOAT xScale = yScale / aspect;
    // Maps zNear to 0 and zFar to 1 after the divide by w, which the 1 in _34 sets to the
    // view-space z. With planes 1 and 101, depth is 1.01: z = 1 gives 0, and z = 101 gives (102.01
    // - 1.01) / 101 = 1. The planes must differ.
    const FLOAT depth = zFar / (zFar - zNear);
    return store(out, D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -zNear * depth, 0));
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, FLOAT width, FLOAT height, FLOAT zNear, FLOAT zFar) {
    // Depth is linear here because w stays 1: planes 1 and 5 give 0.25, so z = 5 maps to 1.25 -
    // 0.25 = 1.
    const FLOAT depth = 1.0f / (zFar - zNear);
    return store(out, D3DXMATRIX(2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, depth, 0, 0, 0, -zNear * depth, 1));
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, FLOAT left, FLOAT right, FLOAT bottom, FLOAT top, FLOAT zNear,
                                       FLOAT zFar) {
    const FLOAT depth = 1.0f / (zFar - zNear);
    // The last row shifts the box's centre to the origin. Left 0 and right 800 give a scale of
    // 0.0025 and an offset of -1, so x runs from -1 to 1. Passing bottom 600 and top 0 flips y, so
    // that y = 0 lands at the top.
    return store(out, D3DXMATRIX(2 / (right - left), 0, 0, 0, 0, 2 / (top - bottom), 0, 0, 0, 0, depth, 0,
                                 (left + right) / (left - right), (top + bottom) / (bottom - top), -zNear * depth, 1));
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
    D3DXVECTOR3 zAxis = *at - *eye;
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVECTOR3 xAxis;
    // When up is parallel to the view direction the cross product is zero, and D3DXVec3Normalize
    // keeps it zero, so the x and y axes vanish instead of becoming NaNs.
    D3DXVec3Cross(&xAxis, up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVECTOR3 yAxis;
    // Needs no normalizing, since zAxis and xAxis are already unit length and perpendicular.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    // The axes go in as columns because the inverse of a rotation is its transpose, and the last
    // row brings the eye to the origin. An eye at (0, 0, -5) looking at the origin with y up gives
    // no rotation and a last row of (0, 0, 5).
    return store(out,
                 D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0, xAxis.y, yAxis.y, zAxis.y, 0, xAxis.z, yAxis.z, zAxis.z, 0,
                            -D3DXVec3Dot(&xAxis, eye), -D3DXVec3Dot(&yAxis, eye), -D3DXVec3Dot(&zAxis, eye), 1));
}

// Roll about Z first, then pitch about X, then yaw about Y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch, FLOAT roll) {
    D3DXMATRIX rollMatrix, pitchMatrix, yawMatrix;
    D3DXMatrixRotationZ(&rollMatrix, roll);
    D3DXMatrixRotationX(&pitchMatrix, pitch);
    D3DXMatrixRotationY(&yawMatrix, yaw);
    return store(out, rollMatrix * pitchMatrix * yawMatrix);
}

// A positive angle turns +Y towards +Z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT angle) {
    const FLOAT c = std::cos(angle), s = std::sin(angle);
    return store(out, D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1));
}

// A positive angle turns +Z towards +X, which is why the minus sign sits in the first row here.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT angle) {
    const FLOAT c = std::cos(angle), s = std::sin(angle);
    return store(out, D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1));
}

// A positive angle turns +X towards +Y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT angle) {
    const FLOAT c = std::cos(angle), s = std::sin(angle);
    return store(out, D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz) {
    return store(out, D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1));
}

// The offsets sit in the last row, so they reach only vectors whose w is not zero.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z) {
    return store(out, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1));
}
