// The math functions against values worked out by hand from their formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3dx10math.h"

namespace {

// As a float this is not exactly a quarter turn, so its cosine comes out a tiny amount off zero;
// results built from it are compared with a tolerance, not with ==.
constexpr float kHalfPi = D3DX_PI / 2;

// The tolerance is absolute and applies to each component separately. The checks are EXPECT, so
// one wrong vector reports all its bad components and the remaining cases of a table still run.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Indexes both matrices as (row, column) from zero, so a failure message at row 3 column 0 refers
// to the member called _41.
void ExpectNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance, const std::string& what) {
    for (UINT r = 0; r < 4; ++r)
        for (UINT c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << what << " at row " << r << " column " << c;
}

// Turns a builder that fills an out-parameter into a value, so that a table entry can be written
// as one expression. It also checks the convention that a builder returns the pointer it was
// given. That check has to be EXPECT_EQ, because the ASSERT macros need a function returning void.
D3DXMATRIX Make(const std::function<D3DXMATRIX*(D3DXMATRIX*)>& build) {
    D3DXMATRIX m;
    EXPECT_EQ(build(&m), &m);
    return m;
}

// One row of the table below: the point in is multiplied as a row vector with matrix, divided by
// the resulting w, and must land on expected.
struct PointCase {
    const char* what;
    D3DXMATRIX matrix;
    D3DXVECTOR3 in;
    D3DXVECTOR3 expected;
};

// Each case pushes one point through one matrix, so a transposed matrix, a flipped sign or a
// swapped order shows up as a wrong position. The projections can be checked by hand: the last
// off-centre box spans x -2 to 6, y -1 to 3 and z 2 to 4, so its middle (2, 1, 3) maps to x = 0, y
// = 0 and depth (3 - 2) / (4 - 2) = 0.5.
TEST(MathTransform, PointsLandWhereTheFormulasPutThem) {
    // The look-at builder takes its vectors by address, so they need names. The lambdas capture
    // them by reference, which holds because Make runs each lambda at once, while the table is
    // being filled.
    const D3DXVECTOR3 origin(0, 0, 0);
    const D3DXVECTOR3 up(0, 1, 0);
    const D3DXVECTOR3 eyeOnX(10, 0, 0);
    const D3DXVECTOR3 eyeBehind(0, 0, -50);
    const std::vector<PointCase> cases = {
        // Pitch 0.8 about X: (0, 50 sin, -50 cos) = (0, 35.868, -34.835); then yaw 0.5 about Y.
        {"camera start angles",
         Make([](D3DXMATRIX* m) { return D3DXMatrixRotationYawPitchRoll(m, 0.5f, 0.8f, 0); }),
         {0, 0, -50},
         {-16.701f, 35.868f, -30.571f}},
        {"X turns +Y to +Z", Make([](D3DXMATRIX* m) { return D3DXMatrixRotationX(m, kHalfPi); }), {0, 1, 0}, {0, 0, 1}},
        {"X turns +Z to -Y",
         Make([](D3DXMATRIX* m) { return D3DXMatrixRotationX(m, kHalfPi); }),
         {0, 0, 1},
         {0, -1, 0}},
        {"Y turns +Z to +X", Make([](D3DXMATRIX* m) { return D3DXMatrixRotationY(m, kHalfPi); }), {0, 0, 1}, {1, 0, 0}},
        {"Y turns +X to -Z",
         Make([](D3DXMATRIX* m) { return D3DXMatrixRotationY(m, kHalfPi); }),
         {1, 0, 0},
         {0, 0, -1}},
        {"Z turns +X to +Y", Make([](D3DXMATRIX* m) { return D3DXMatrixRotationZ(m, kHalfPi); }), {1, 0, 0}, {0, 1, 0}},
        {"small Y angle",
         Make([](D3DXMATRIX* m) { return D3DXMatrixRotationY(m, 0.3f); }),
         {2, 0, 0},
         {2 * 0.955336f, 0, -2 * 0.295520f}},
        // Roll first: +X rolls to +Y, which the pitch then turns to +Z (pitch first would leave +Y).
        {"roll before pitch",
         Make([](D3DXMATRIX* m) { return D3DXMatrixRotationYawPitchRoll(m, 0, kHalfPi, kHalfPi); }),
         {1, 0, 0},
         {0, 0, 1}},
        // Pitch before yaw: +Y pitches to +Z, which the yaw turns to +X (yaw first would give +Z).
        {"pitch before yaw",
         Make([](D3DXMATRIX* m) { return D3DXMatrixRotationYawPitchRoll(m, kHalfPi, kHalfPi, 0); }),
         {0, 1, 0},
         {1, 0, 0}},
        {"scaling", Make([](D3DXMATRIX* m) { return D3DXMatrixScaling(m, 2, 3, 4); }), {1, -1, 0.5f}, {2, -3, 2}},
        {"translation", Make([](D3DXMATRIX* m) { return D3DXMatrixTranslation(m, 5, -6, 7); }), {1, 2, 3}, {6, -4, 10}},
        {"identity", Make([](D3DXMATRIX* m) { return D3DXMatrixIdentity(m); }), {1, 2, 3}, {1, 2, 3}},
        // Translate first, then rotate: (1,0,0) turns to (0,1,0).
        {"A x B applies A first",
         Make([](D3DXMATRIX* m) {
             // Both factors need storage that lasts until the multiply has read them; the nested
             // builder calls return the addresses of these two locals.
             D3DXMATRIX t, r;
             return D3DXMatrixMultiply(m, D3DXMatrixTranslation(&t, 1, 0, 0), D3DXMatrixRotationZ(&r, kHalfPi));
         }),
         {0, 0, 0},
         {0, 1, 0}},
        {"looking at the origin from -Z",
         Make([&](D3DXMATRIX* m) { return D3DXMatrixLookAtLH(m, &eyeBehind, &origin, &up); }),
         {3, 4, 0},
         {3, 4, 50}},
        // From +X looking at the origin, world +Z is on the right and the eye is 10 away.
        {"eye on +X sees +Z on the right",
         Make([&](D3DXMATRIX* m) { return D3DXMatrixLookAtLH(m, &eyeOnX, &origin, &up); }),
         {0, 0, 1},
         {1, 0, 10}},
        {"eye on +X sees +X nearer",
         Make([&](D3DXMATRIX* m) { return D3DXMatrixLookAtLH(m, &eyeOnX, &origin, &up); }),
         {5, 2, 0},
         {0, 2, 5}},
        // cot(0.785) = 1.000796; x and y divide by w = z; depth = zf/(zf-zn) * (1 - zn/z).
        {"perspective near plane",
         Make([](D3DXMATRIX* m) { return D3DXMatrixPerspectiveFovLH(m, 1.57f, 1, 1, 10000); }),
         {0, 0, 1},
         {0, 0, 0}},
        {"perspective depth at 2",
         Make([](D3DXMATRIX* m) { return D3DXMatrixPerspectiveFovLH(m, 1.57f, 1, 1, 10000); }),
         {1, -1, 2},
         {0.500398f, -0.500398f, 0.500050f}},
        {"perspective far plane",
         Make([](D3DXMATRIX* m) { return D3DXMatrixPerspectiveFovLH(m, 1.57f, 1, 1, 10000); }),
         {0, 0, 10000},
         {0, 0, 1}},
        {"perspective aspect",
         Make([](D3DXMATRIX* m) { return D3DXMatrixPerspectiveFovLH(m, kHalfPi, 2, 1, 100); }),
         {2, 1, 2},
         {0.5f, 0.5f, 0.505051f}},
        {"ortho corner",
         Make([](D3DXMATRIX* m) { return D3DXMatrixOrthoLH(m, 200, 100, 1, 11); }),
         {100, -50, 11},
         {1, -1, 1}},
        {"ortho centre",
         Make([](D3DXMATRIX* m) { return D3DXMatrixOrthoLH(m, 200, 100, 1, 11); }),
         {0, 0, 6},
         {0, 0, 0.5f}},
        // Screen-style: top-left pixel to (-1, 1), bottom-right to (1, -1).
        {"off-centre top-left",
         Make([](D3DXMATRIX* m) { return D3DXMatrixOrthoOffCenterLH(m, 0, 640, 480, 0, 0, 1); }),
         {0, 0, 0},
         {-1, 1, 0}},
        {"off-centre bottom-right",
         Make([](D3DXMATRIX* m) { return D3DXMatrixOrthoOffCenterLH(m, 0, 640, 480, 0, 0, 1); }),
         {640, 480, 0.25f},
         {1, -1, 0.25f}},
        {"off-centre middle",
         Make([](D3DXMATRIX* m) { return D3DXMatrixOrthoOffCenterLH(m, -2, 6, -1, 3, 2, 4); }),
         {2, 1, 3},
         {0, 0, 0.5f}},
    };
    for (const auto& c : cases) {
        D3DXVECTOR3 out;
        EXPECT_EQ(D3DXVec3TransformCoord(&out, &c.in, &c.matrix), &out);
        // The tolerance is wide because some expected values are rounded to three decimals, such
        // as -16.701 for a point 50 units from the origin.
        ExpectNear(out, c.expected, 2e-3f, c.what);
    }
}

// Compares whole matrices entry by entry, which pins down elements that a single transformed point
// could miss. The orthographic case shows the arithmetic: width 4 and height 8 give 2/4 = 0.5 and
// 2/8 = 0.25, and depth 2 to 6 gives 1/4 = 0.25 with offset -2/4 = -0.5.
TEST(MathMatrix, BuildersProduceTheDocumentedEntries) {
    const D3DXVECTOR3 eye(10, 0, 0), at(0, 0, 0), up(0, 1, 0);
    // Shared by the rotation cases, which all use the angle 0.3. The loop at the end declares its
    // own c, which hides this cosine there.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    // The depth scale zf / (zf - zn) for zn = 1 and zf = 10000. With zn = 1 the offset in the last
    // row is simply -q, so z = 1 gives (q - q) / 1 = 0 and z = 10000 gives 9999q / 10000 = 1.
    const float q = 10000.0f / 9999.0f;
    const struct {
        const char* what;
        D3DXMATRIX actual;
        D3DXMATRIX expected;
    } cases[] = {
        {"look-at from +X", Make([&](D3DXMATRIX* m) { return D3DXMatrixLookAtLH(m, &eye, &at, &up); }),
         D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 10, 1)},
        {"perspective", Make([](D3DXMATRIX* m) { return D3DXMatrixPerspectiveFovLH(m, kHalfPi, 2, 1, 10000); }),
         D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q, 0)},
        {"rotation X", Make([](D3DXMATRIX* m) { return D3DXMatrixRotationX(m, 0.3f); }),
         D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1)},
        {"rotation Y", Make([](D3DXMATRIX* m) { return D3DXMatrixRotationY(m, 0.3f); }),
         D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1)},
        {"rotation Z", Make([](D3DXMATRIX* m) { return D3DXMatrixRotationZ(m, 0.3f); }),
         D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
        {"yaw alone is rotation Y", Make([](D3DXMATRIX* m) { return D3DXMatrixRotationYawPitchRoll(m, 0.3f, 0, 0); }),
         D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1)},
        {"ortho", Make([](D3DXMATRIX* m) { return D3DXMatrixOrthoLH(m, 4, 8, 2, 6); }),
         D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, -0.5f, 1)},
        {"translation in row 4", Make([](D3DXMATRIX* m) { return D3DXMatrixTranslation(m, 1, 2, 3); }),
         D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1)},
        {"transpose", Make([](D3DXMATRIX* m) {
             // Sixteen different values, so any element that ends up in the wrong place is
             // noticed.
             const D3DXMATRIX source(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
             return D3DXMatrixTranspose(m, &source);
         }),
         D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16)},
        {"product of two general matrices", Make([](D3DXMATRIX* m) {
             // The factors do not commute, so swapped operands fail. Row 1 of a is (1, 2, 0, 0),
             // which gives row 1 of b plus twice row 2: (1 + 8, 2, 0, 0) = (9, 2, 0, 0). The
             // reverse product would start with (1, 2, 0, 0).
             const D3DXMATRIX a(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1);
             const D3DXMATRIX b(1, 0, 0, 0, 4, 1, 0, 0, 0, 0, 2, 0, 0, 5, 0, 1);
             return D3DXMatrixMultiply(m, &a, &b);
         }),
         D3DXMATRIX(9, 2, 0, 0, 4, 1, 0, 0, 0, 15, 2, 3, 0, 5, 0, 1)},
    };
    for (const auto& c : cases) ExpectNear(c.actual, c.expected, 1e-5f, c.what);
}

// Checks an inverse by multiplying it back to the identity instead of listing its entries, and
// does so from both sides.
TEST(MathMatrix, InverseUndoesTheMatrixAndReportsTheDeterminant) {
    D3DXMATRIX scale, rotation, translation, perspective;
    D3DXMatrixScaling(&scale, 2, 3, 4);
    D3DXMatrixRotationYawPitchRoll(&rotation, 0.5f, 0.8f, 0.2f);
    D3DXMatrixTranslation(&translation, 5, -6, 7);
    D3DXMatrixPerspectiveFovLH(&perspective, 1.2f, 1.5f, 1, 100);
    // The determinants follow from the factors: scaling gives 2 * 3 * 4 = 24, rotation and
    // translation give 1 each, and the determinant of a product is the product of the
    // determinants, so the combined matrix has 24 again.
    const struct {
        const char* what;
        D3DXMATRIX m;
        float determinant;
    } cases[] = {
        {"scaling", scale, 24},
        {"rotation", rotation, 1},
        {"translation", translation, 1},
        {"scale, rotate, translate", scale * rotation * translation, 24},
    };
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (const auto& c : cases) {
        D3DXMATRIX inverse;
        FLOAT determinant = 0;
        // ASSERT ends the test here, because after a null return the products below would be
        // computed from a matrix that was never filled in.
        ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &c.m), &inverse) << c.what;
        EXPECT_NEAR(determinant, c.determinant, 1e-4f) << c.what;
        ExpectNear(c.m * inverse, identity, 1e-5f, c.what);
        ExpectNear(inverse * c.m, identity, 1e-5f, c.what);
    }
    D3DXMATRIX inverse;
    // The determinant pointer is optional; null means that the caller does not want the value.
    D3DXMatrixInverse(&inverse, nullptr, &translation);
    ExpectNear(inverse, Make([](D3DXMATRIX* m) { return D3DXMatrixTranslation(m, -5, 6, -7); }), 1e-6f,
               "inverse translation");
    // A perspective matrix does not have (0, 0, 0, 1) as its last column, so this case fails for
    // an inverse that handles only rotation, scale and translation.
    D3DXMatrixInverse(&inverse, nullptr, &perspective);
    ExpectNear(perspective * inverse, identity, 1e-5f, "perspective");
}

// Scaling Y by 0 flattens space onto a plane, which makes the determinant 0. The contract for that
// case is a null return, a determinant reported as 0 and an untouched output matrix.
TEST(MathMatrix, SingularMatrixHasNoInverse) {
    D3DXMATRIX flat, out;
    D3DXMatrixScaling(&flat, 1, 0, 1);
    // Filled with recognisable values so that a partial write to the output shows in the
    // comparison with before.
    out = D3DXMATRIX(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const D3DXMATRIX before = out;
    // Starts at a value other than 0, so the check passes only if the call really stores the
    // determinant.
    FLOAT determinant = 7;
    EXPECT_EQ(D3DXMatrixInverse(&out, &determinant, &flat), nullptr);
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_EQ(out, before);
}

// The output may be the same object as either operand. An implementation that stored elements
// straight into the output would read its own results while computing later ones. Exact equality
// is used because the same inputs should give the same bits wherever the result is stored.
TEST(MathMatrix, MultiplyMayWriteOverAnInput) {
    D3DXMATRIX a, b, expected;
    D3DXMatrixRotationX(&a, 0.4f);
    D3DXMatrixTranslation(&b, 1, 2, 3);
    D3DXMatrixMultiply(&expected, &a, &b);
    D3DXMATRIX left = a, right = b;
    // Aliases the first operand; the next call aliases the second, which would be damaged at a
    // different point of the computation.
    D3DXMatrixMultiply(&left, &left, &b);
    D3DXMatrixMultiply(&right, &a, &right);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(right, expected);
    D3DXMATRIX product = a;
    product *= b;
    EXPECT_EQ(product, expected);
    EXPECT_EQ(a * b, expected);
    // Order matters: a * b rotates and then translates, so its last row keeps (1, 2, 3), while b *
    // a also rotates that offset.
    EXPECT_FALSE(b * a == expected);
    D3DXMATRIX transposed = expected;
    // Transposing in place must swap pairs and not copy one half over the other. Here expected(3,
    // 0) is 1 and expected(0, 3) is 0, so the two checks below catch a lost element.
    D3DXMatrixTranspose(&transposed, &transposed);
    EXPECT_EQ(transposed(3, 0), expected(0, 3));
    EXPECT_EQ(transposed(0, 3), expected(3, 0));
}

// Element (r, c), counted from zero, sits at index 4r + c and holds 4r + c + 1 here. So (3, 2) is
// index 14 with value 15, and m[1][3] is index 7 with value 8. The named members count from one,
// which makes _21 the same element as (1, 0).
TEST(MathMatrix, ConstructorsAndAccessorsAreRowMajor) {
    float values[16];
    for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(i + 1);
    const D3DXMATRIX fromArray(values);
    const D3DXMATRIX fromScalars(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(fromArray, fromScalars);
    EXPECT_EQ(fromArray._12, 2.0f);
    EXPECT_EQ(fromArray._21, 5.0f);
    EXPECT_EQ(fromArray(3, 2), 15.0f);
    EXPECT_EQ(fromArray.m[1][3], 8.0f);
    // Uses the implicit conversion to a pointer to the first element; index 4 is the start of the
    // second row.
    const FLOAT* flat = fromArray;
    EXPECT_EQ(flat[4], 5.0f);
    D3DXMATRIX changed = fromArray;
    // The writable accessor must reach the matrix itself, not a temporary, and (2, 1) is the same
    // storage as _32. The comparison after it also shows that the copy is independent of its
    // source.
    changed(2, 1) = -1;
    EXPECT_EQ(changed._32, -1.0f);
    EXPECT_FALSE(changed == fromArray);
}

// The transforms differ in the w they assume and in what they do with the resulting w. A
// translation shows whether w was taken as 0 or 1, and a perspective matrix shows whether the
// result was divided.
TEST(MathVector, TransformsTreatWAsTheyShould) {
    D3DXMATRIX translation, perspective;
    D3DXMatrixTranslation(&translation, 5, 6, 7);
    D3DXMatrixPerspectiveFovLH(&perspective, kHalfPi, 1, 1, 101);
    const D3DXVECTOR3 v(1, 2, 4);

    D3DXVECTOR3 normal;
    // A normal is transformed with w = 0, so the translation row contributes nothing and the
    // vector comes back unchanged.
    EXPECT_EQ(D3DXVec3TransformNormal(&normal, &v, &translation), &normal);
    EXPECT_EQ(normal, D3DXVECTOR3(1, 2, 4));

    D3DXVECTOR4 point;
    EXPECT_EQ(D3DXVec3Transform(&point, &v, &translation), &point);
    EXPECT_EQ(point, D3DXVECTOR4(6, 8, 11, 1));

    // Undivided: w carries the view depth, z = (z - zn) * zf / (zf - zn).
    D3DXVec3Transform(&point, &v, &perspective);
    EXPECT_NEAR(point.x, 1, 1e-5f);
    EXPECT_NEAR(point.y, 2, 1e-5f);
    // With zn = 1 and zf = 101 the depth scale is 101 / 100 = 1.01, and v.z = 4 gives (4 - 1) *
    // 1.01 = 3.03.
    EXPECT_NEAR(point.z, 3 * 1.01f, 1e-5f);
    EXPECT_NEAR(point.w, 4, 1e-6f);

    D3DXVECTOR3 divided;
    D3DXVec3TransformCoord(&divided, &v, &perspective);
    // The same point after division by w = 4: 1/4, 2/4 and 3.03/4 = 0.7575.
    ExpectNear(divided, {0.25f, 0.5f, 0.7575f}, 1e-5f, "divided by w");

    // Here the caller supplies w, which scales the translation: 0 ignores it, and 2 adds it twice,
    // so x becomes 1 + 2 * 5 = 11. The output keeps that w and is not divided.
    const D3DXVECTOR4 direction(1, 2, 3, 0), position(1, 2, 3, 2);
    D3DXVECTOR4 out;
    EXPECT_EQ(D3DXVec4Transform(&out, &direction, &translation), &out);
    EXPECT_EQ(out, D3DXVECTOR4(1, 2, 3, 0));
    D3DXVec4Transform(&out, &position, &translation);
    EXPECT_EQ(out, D3DXVECTOR4(11, 14, 17, 2));
}

TEST(MathVector, LengthDotCrossNormalize) {
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1), a(3, 0, 4), b(1, 2, 3);
    // The axis rows fix the sign convention: cyclic order gives the positive axis, and swapping
    // the operands negates it. The last row mixes all components, for example x = 2 * 4 - 3 * 0 =
    // 8.
    const struct {
        D3DXVECTOR3 a, b, cross;
    } crosses[] = {
        {x, y, z}, {y, z, x}, {z, x, y}, {y, x, -z}, {b, a, {8, 5, -6}},
    };
    for (const auto& c : crosses) {
        D3DXVECTOR3 out;
        EXPECT_EQ(D3DXVec3Cross(&out, &c.a, &c.b), &out);
        EXPECT_EQ(out, c.cross);
    }
    EXPECT_EQ(D3DXVec3Dot(&a, &b), 15.0f);
    EXPECT_EQ(D3DXVec3Dot(&x, &y), 0.0f);
    // A 3-4-5 triangle, so the square root is exact and the lengths can be compared with ==.
    EXPECT_EQ(D3DXVec3Length(&a), 5.0f);

    D3DXVECTOR3 unit;
    EXPECT_EQ(D3DXVec3Normalize(&unit, &a), &unit);
    ExpectNear(unit, {0.6f, 0, 0.8f}, 1e-6f, "normalized");
    D3DXVECTOR3 inPlace = b;
    // Input and output are the same vector, so the length must be taken before any component is
    // overwritten. The ratio z / x = 3 then confirms that the direction survived.
    D3DXVec3Normalize(&inPlace, &inPlace);
    EXPECT_NEAR(D3DXVec3Length(&inPlace), 1, 1e-6f);
    EXPECT_NEAR(inPlace.z / inPlace.x, 3, 1e-5f);

    const D3DXVECTOR3 zero(0, 0, 0);
    // A zero vector has no direction; the result must be zero and not the NaN that dividing by its
    // length would give. Since unit still holds (0.6, 0, 0.8), the check also proves that the
    // output is written.
    D3DXVec3Normalize(&unit, &zero);
    EXPECT_EQ(unit, zero);
}

// The y components have opposite signs, so mixing up addition and subtraction, or negating only
// some components, changes the result. The values are small integers, which floats hold exactly,
// so == is enough.
TEST(MathVector, OperatorsWorkPerComponent) {
    const D3DXVECTOR3 a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, D3DXVECTOR3(5, -3, 9));
    EXPECT_EQ(a - b, D3DXVECTOR3(-3, 7, -3));
    EXPECT_EQ(a * 2, D3DXVECTOR3(2, 4, 6));
    EXPECT_EQ(-b, D3DXVECTOR3(-4, 5, -6));
    const FLOAT* flat = b;
    EXPECT_EQ(flat[1], -5.0f);
}

}  // namespace
