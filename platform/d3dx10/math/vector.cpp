// Vector functions: a vector is a row, multiplied on the left of the matrix.
#include "platform/d3dx10math.h"

#include <cmath>

namespace {

// Returns a new vector, so the callers finish reading v before they write out, and the two may be
// the same object.
D3DXVECTOR4 transformRow(FLOAT x, FLOAT y, FLOAT z, FLOAT w, const D3DXMATRIX& m) {
    return {x * m._11 + y * m._21 + z * m._31 + w * m._41, x * m._12 + y * m._22 + z * m._32 + w * m._42,
            x * m._13 + y * m._23 + z * m._33 + w * m._43, x * m._14 + y * m._24 + z * m._34 + w * m._44};
}

}  // namespace

// Takes the vector as a point with w = 1 and divides by the resulting w, which must not be zero.
// Affine matrices leave w at 1, so the divide matters only for projections.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const D3DXVECTOR4 r = transformRow(v->x, v->y, v->z, 1, *m);
    *out = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return out;
}

// With w = 0 the translation row drops out. The result is not normalized again, so a scaling
// matrix changes its length.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const D3DXVECTOR4 r = transformRow(v->x, v->y, v->z, 0, *m);
    *out = D3DXVECTOR3(r.x, r.y, r.z);
    return out;
}

// Keeps w undivided, as clip-space positions need.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    *out = transformRow(v->x, v->y, v->z, 1, *m);
    return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    *out = transformRow(v->x, v->y, v->z, v->w, *m);
    return out;
}

// A zero vector stays zero rather than turning into NaNs.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    const FLOAT length = D3DXVec3Length(v);
    *out = length > 0 ? D3DXVECTOR3(v->x / length, v->y / length, v->z / length) : D3DXVECTOR3(0, 0, 0);
    return out;
}

// The whole product is built before the assignment, so out may be a or b.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}

FLOAT D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

FLOAT D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3Dot(v, v)); }
