/*
 * Checks the 4x4 and 3x3 matrices against results written out by hand. Most tables give a pose as
 * translation, rotation and scale, build its matrix in more than one way and compare each result
 * with the same expected rows. FromRows() turns the written rows into the stored column order, and
 * ExpectMatrixNear() compares element by element. The later tests cover products, inverses,
 * classification, point transforms and projections, including calls whose output is also their
 * input. The tests share no changing state and can run in any order.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <cmath>

// ---- Poses ----

namespace
{
// Sine and cosine of 45 degrees. A quaternion holds those of half the angle, so this value in one
// axis and in w is a quarter turn.
const float kHalfSqrt2 = std::sqrt(0.5f);

// Rows as written on paper, stored column-major.
Matrix4x4f FromRows(const float (&rows)[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return m;
}

// A tolerance of 0 asks for equal values. The element number in a failure counts down the columns:
// element 13 is row 1, column 3.
void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance, const char* label)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m_Data[i], actual.m_Data[i], tolerance) << label << " element " << i;
}

// The defaults are the identity pose, so a table row may stop after the translation and still has
// a scale of 1, not 0.
struct Pose
{
    Vector3f t{};
    Quaternionf q{};
    Vector3f s{1.0f, 1.0f, 1.0f};
};
} // namespace

// ---- Layout and composition ----

TEST(Matrix4x4Test, ColumnMajorLayoutWithTranslationInElementsTwelveToFourteen)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f{1.0f, 2.0f, 3.0f});
    EXPECT_EQ(1.0f, m.m_Data[12]);
    EXPECT_EQ(2.0f, m.m_Data[13]);
    EXPECT_EQ(3.0f, m.m_Data[14]);
    // Column 2 starts at element 8, so this is element 9. For the point (0, 0, 1) it adds 7 to the
    // translation's 2, which gives y = 9, and z is 3 + 1 = 4.
    m.Get(1, 2) = 7.0f; // row 1, column 2
    EXPECT_EQ(7.0f, m.m_Data[2 * 4 + 1]);
    EXPECT_EQ((Vector3f{1.0f, 9.0f, 4.0f}), m.MultiplyPoint3(Vector3f{0.0f, 0.0f, 1.0f}));
}

TEST(Matrix4x4Test, CopyingAMatrixWritesItsSixteenFloatsAndNothingAround)
{
    // Into a packed buffer at an offset of one float, with sentinels on both sides.
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = float(i + 1);
    // One float before and one after the sixteen. Starting at buffer + 1, the target is sure of no
    // alignment beyond that of a float.
    float buffer[18];
    std::fill(std::begin(buffer), std::end(buffer), -1.0f);
    CopyMatrix4x4(m.m_Data, buffer + 1);
    EXPECT_EQ(-1.0f, buffer[0]);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m_Data[i], buffer[1 + i]) << i;
    EXPECT_EQ(-1.0f, buffer[17]);
}

// Poses written as translation, rotation, scale against the matrices they must give.
// The quaternions chosen here have exact rotation matrices (a half turn, a turn that
// cycles the axes) or nearly exact ones (a quarter turn).
TEST(Matrix4x4Test, PosesGiveTheirMatrices)
{
    struct Case
    {
        const char* label;
        Pose pose;
        float rows[4][4];
    };
    // Each column shows where an axis ends up. In the quarter turn about z, column 0 is (0, 1, 0),
    // since x turns to y. In the last row the half turn and the scale of -2 cancel in sign, which
    // leaves +2 on x, while y becomes -1.
    const Case cases[] = {
        {"identity", {}, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"translation", {{1, 2, 3}}, {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}}},
        {"non-uniform scale", {{}, {}, {2, 3, 4}}, {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}},
        {"mirror in x", {{}, {}, {-1, 1, 1}}, {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"half turn about z", {{}, {0, 0, 1, 0}}, {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"quarter turn about z",
         {{}, {0, 0, kHalfSqrt2, kHalfSqrt2}},
         {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"quarter turn about x",
         {{}, {kHalfSqrt2, 0, 0, kHalfSqrt2}},
         {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}},
        // x -> y -> z -> x: scale applies before the rotation, so column c is scale c
        // times the rotated axis c.
        {"axis cycle with scale and translation",
         {{5, 6, 7}, {0.5f, 0.5f, 0.5f, 0.5f}, {2, 3, 4}},
         {{0, 0, 4, 5}, {2, 0, 0, 6}, {0, 3, 0, 7}, {0, 0, 0, 1}}},
        {"half turn with negative scale",
         {{0, 0, 1}, {0, 0, 1, 0}, {-2, 1, 1}},
         {{2, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f expected = FromRows(c.rows);
        ExpectMatrixNear(expected, MatrixFromTRS(c.pose.t, c.pose.q, c.pose.s), 1e-6f, c.label);
        // The same pose built step by step: T × R × S.
        Matrix4x4f stepwise;
        stepwise.SetTranslate(c.pose.t);
        Matrix4x4f rotation;
        QuaternionToMatrix(c.pose.q, rotation);
        // The right-hand factor acts first on a point. Multiplying in the order T, R, S therefore
        // scales the point, then turns it, then moves it.
        stepwise *= rotation;
        stepwise.Scale(c.pose.s);
        ExpectMatrixNear(expected, stepwise, 1e-6f, c.label);
    }
}

// A child's world matrix is parent × child; the transform hierarchy walks the same
// composition level by level (t = p + R(q)(s ⊙ t), M3 = R(q)·diag(s)·M3).
TEST(Matrix4x4Test, ParentChildCompositionTable)
{
    struct Case
    {
        const char* label;
        Pose parent;
        Pose child;
        float rows[4][4];
    };
    // In the first row the child's offset doubles to 2 and its scale becomes 2 × 0.5 = 1. In the
    // second the offset (1, 0, 0) turns to (0, 1, 0) before the parent's 10 is added, which gives
    // (10, 1, 0). In the last, the parent's scale of 2 on y lands on the child's x axis, because
    // the child's turn has laid that axis along y.
    const Case cases[] = {
        {"parent scaled (2, 2, 2)",
         {{0, 0, 0}, {}, {2, 2, 2}},
         {{1, 0, 0}, {}, {0.5f, 0.5f, 0.5f}},
         {{1, 0, 0, 2}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"parent turned a quarter about z, child offset on x",
         {{10, 0, 0}, {0, 0, kHalfSqrt2, kHalfSqrt2}},
         {{1, 0, 0}},
         {{0, -1, 0, 10}, {1, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"parent mirrored in x, child turned a quarter about y",
         {{}, {}, {-1, 1, 1}},
         {{1, 2, 3}, {0, kHalfSqrt2, 0, kHalfSqrt2}},
         {{0, 0, -1, -1}, {0, 1, 0, 2}, {-1, 0, 0, 3}, {0, 0, 0, 1}}},
        {"non-uniform parent scale shears a rotated child",
         {{}, {}, {1, 2, 1}},
         {{}, {0, 0, kHalfSqrt2, kHalfSqrt2}},
         {{0, -1, 0, 0}, {2, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f parent = MatrixFromTRS(c.parent.t, c.parent.q, c.parent.s);
        Matrix4x4f child = MatrixFromTRS(c.child.t, c.child.q, c.child.s);
        Matrix4x4f expected = FromRows(c.rows);

        Matrix4x4f affine;
        // Both matrices end in the row (0, 0, 0, 1), so the affine product and the general one
        // must agree.
        MultiplyMatrices3x4(parent, child, affine);
        ExpectMatrixNear(expected, affine, 1e-6f, c.label);
        Matrix4x4f general = parent;
        general *= child;
        ExpectMatrixNear(expected, general, 1e-6f, c.label);

        // The level-by-level walk gives the same matrix.
        Matrix3x3f m3;
        QuaternionToMatrix(c.child.q, m3);
        m3.Scale(c.child.s);
        Matrix3x3f parentRotationScale;
        QuaternionToMatrix(c.parent.q, parentRotationScale);
        parentRotationScale.Scale(c.parent.s);
        // From here this matrix includes the child's rotation and scale and no longer describes
        // the parent alone.
        parentRotationScale *= m3;
        Matrix4x4f walked(parentRotationScale);
        // The parent's own rotation is built again for the position: the offset is scaled
        // component by component, then turned, then moved. In the mirrored row (1, 2, 3) becomes
        // (-1, 2, 3).
        Matrix3x3f parentRotation;
        QuaternionToMatrix(c.parent.q, parentRotation);
        walked.SetPosition(c.parent.t + parentRotation.MultiplyVector3(Scale(c.parent.s, c.child.t)));
        ExpectMatrixNear(expected, walked, 1e-6f, c.label);
    }
}

TEST(Matrix4x4Test, ScaleAndTranslatePostMultiply)
{
    // A quaternion of four halves gives a rotation of zeros and ones, and the other numbers are
    // small integers or halves. Nothing is rounded, so the comparisons below can use a tolerance
    // of 0.
    const Matrix4x4f pose = MatrixFromTRS(Vector3f{1, 2, 3}, Quaternionf{0.5f, 0.5f, 0.5f, 0.5f}, Vector3f{2, 3, 4});
    Matrix4x4f translated = pose;
    translated.Translate(Vector3f{1, -1, 2});
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f{1, -1, 2});
    Matrix4x4f expected = pose;
    expected *= translation;
    ExpectMatrixNear(expected, translated, 0.0f, "translate");
    // The offset moves along the pose's own axes: x by 2 along y, y by 3 along z, z by 4 along x.
    EXPECT_EQ((Vector3f{1 + 8, 2 + 2, 3 - 3}), translated.GetPosition());

    // Scaling from the right multiplies the pose's columns and leaves its position where it was.
    Matrix4x4f scaled = pose;
    scaled.Scale(Vector3f{0.5f, 2, -1});
    Matrix4x4f scale;
    scale.SetScale(Vector3f{0.5f, 2, -1});
    expected = pose;
    expected *= scale;
    ExpectMatrixNear(expected, scaled, 0.0f, "scale");
}

// ---- Products ----

TEST(Matrix4x4Test, ProductsAcceptTheirOwnOperandAsOutput)
{
    Matrix4x4f a = MatrixFromTRS(Vector3f{1, 2, 3}, Quaternionf{0.5f, 0.5f, 0.5f, 0.5f}, Vector3f{2, 3, 4});
    Matrix4x4f b = MatrixFromTRS(Vector3f{-1, 0, 2}, Quaternionf{0, 0, 1, 0}, Vector3f{1, 1, 2});
    Matrix4x4f expected;
    MultiplyMatrices4x4(a, b, expected);

    // The output is the left operand here and the right one below. A product that stored elements
    // before it had read all it needs from them would mix results into its input.
    Matrix4x4f intoA = a;
    MultiplyMatrices4x4(intoA, b, intoA);
    ExpectMatrixNear(expected, intoA, 0.0f, "4x4 into a");
    Matrix4x4f intoB = b;
    // The affine product may be held against the 4x4 result because both poses end in (0, 0, 0,
    // 1).
    MultiplyMatrices3x4(a, intoB, intoB);
    ExpectMatrixNear(expected, intoB, 0.0f, "3x4 into b");
}

TEST(Matrix4x4Test, AffineProductIgnoresTheLastRows)
{
    // If the last rows took part, the first element would be 1 × 2 + 1 × 5 = 7 instead of 2. The
    // result gets a last row of (0, 0, 0, 1) whatever the inputs hold there.
    Matrix4x4f a = FromRows({{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}, {9, 9, 9, 9}});
    Matrix4x4f b = FromRows({{2, 0, 0, 0}, {0, 2, 0, 3}, {0, 0, 2, 0}, {5, 5, 5, 5}});
    Matrix4x4f out;
    MultiplyMatrices3x4(a, b, out);
    ExpectMatrixNear(FromRows({{2, 0, 0, 1}, {0, 2, 0, 3}, {0, 0, 2, 0}, {0, 0, 0, 1}}), out, 0.0f, "affine");
}

// ---- Basis, transpose and determinant ----

TEST(Matrix4x4Test, BasisSettersAndTranspose)
{
    Vector3f x{1, 2, 3}, y{4, 5, 6}, z{7, 8, 9}, origin{10, 11, 12};
    Matrix4x4f basis;
    // The origin comes first in the arguments, though it ends up in the last column; the axes fill
    // the columns before it.
    basis.SetBasisTransform(origin, x, y, z);
    ExpectMatrixNear(FromRows({{1, 4, 7, 10}, {2, 5, 8, 11}, {3, 6, 9, 12}, {0, 0, 0, 1}}), basis, 0.0f, "basis");

    Matrix4x4f rows;
    rows.m_Data[12] = 99.0f; // overwritten: no translation
    // Here the axes become rows, the transpose of the basis above without its origin.
    rows.SetRowsFromAxes(x, y, z);
    ExpectMatrixNear(FromRows({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {0, 0, 0, 1}}), rows, 0.0f, "rows");

    // A full 4x4 transpose, so the origin moves from the last column to the last row and the
    // matrix is no longer affine.
    basis.Transpose();
    ExpectMatrixNear(FromRows({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 1}}), basis, 0.0f, "transposed");
}

TEST(Matrix4x4Test, DeterminantIsEvaluatedInDoublePrecision)
{
    // The products reach 1e40, beyond float range; in double they cancel to 1.
    Matrix4x4f m;
    m.SetScale(Vector3f{1e20f, 1e20f, 1e-20f});
    m.Get(3, 3) = 1e-20f;
    EXPECT_FLOAT_EQ(1.0f, m.GetDeterminant());

    // The determinant is the product of the scales, 2 × -3 × 4 = -24. Cycling three axes keeps the
    // orientation and adds no sign, and the translation has no part in it.
    Matrix4x4f trs = MatrixFromTRS(Vector3f{4, 5, 6}, Quaternionf{0.5f, 0.5f, 0.5f, 0.5f}, Vector3f{2, -3, 4});
    EXPECT_FLOAT_EQ(-24.0f, trs.GetDeterminant());
}

// ---- Inverses ----

TEST(Matrix4x4Test, GaussJordanInverse)
{
    // A zero at m00 needs a row exchange.
    Matrix4x4f needsPivot = FromRows({{0, 2, 0, 0}, {1, 0, 0, 3}, {0, 0, 4, 0}, {0, 0, 0, 1}});
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrixGaussJordan(needsPivot, inverse));
    // Solved by hand: the matrix gives x' = 2y and y' = x + 3, so x = y' - 3 and y = 0.5 x'.
    ExpectMatrixNear(FromRows({{0, 1, 0, -3}, {0.5f, 0, 0, 0}, {0, 0, 0.25f, 0}, {0, 0, 0, 1}}), inverse, 1e-7f,
                     "pivot");

    // A general projective matrix, inverted in place.
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    // A copy of the input is needed for the check, since the inversion below overwrites its own.
    Matrix4x4f product = projection;
    Matrix4x4f inPlace = projection;
    ASSERT_TRUE(InvertMatrixGaussJordan(inPlace, inPlace));
    product *= inPlace;
    // A default-constructed matrix is the identity.
    ExpectMatrixNear(Matrix4x4f(), product, 1e-5f, "projection × inverse");

    // The second row is twice the first, so elimination leaves a row without a pivot. The call
    // then returns false and sets the output to zeros, so no half-finished inverse is left behind.
    Matrix4x4f singular = FromRows({{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    Matrix4x4f out;
    EXPECT_FALSE(InvertMatrixGaussJordan(singular, out));
    for (float element : out.m_Data)
        EXPECT_EQ(0.0f, element);
}

TEST(Matrix4x4Test, AffineInverse)
{
    Matrix4x4f trs =
        MatrixFromTRS(Vector3f{4, -5, 6}, Normalize(Quaternionf{0.1f, 0.7f, -0.2f, 0.6f}), Vector3f{2, 0.5f, -3});
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertAffineMatrix(trs, inverse));
    // The general inverse serves as reference. The two methods round differently, hence the
    // tolerance, but the last row of the affine inverse must be exact.
    Matrix4x4f general;
    ASSERT_TRUE(InvertMatrixGaussJordan(trs, general));
    ExpectMatrixNear(general, inverse, 1e-5f, "affine against general inverse");
    EXPECT_EQ(0.0f, inverse.Get(3, 0));
    EXPECT_EQ(1.0f, inverse.Get(3, 3));

    Matrix4x4f tiny;
    // The determinant is about 1e-27, not zero, yet it is small enough to count as singular. As
    // input and output are the same matrix, the failure also wipes the position set here.
    tiny.SetScale(Vector3f{1e-9f, 1e-9f, 1e-9f});
    tiny.SetPosition(Vector3f{1, 2, 3});
    EXPECT_FALSE(InvertAffineMatrix(tiny, tiny));
    for (float element : tiny.m_Data)
        EXPECT_EQ(0.0f, element);
}

// ---- Comparison and classification ----

TEST(Matrix4x4Test, CompareApproximatelyIsInclusive)
{
    Matrix4x4f a;
    Matrix4x4f b;
    // Both matrices start as the identity, so this one element differs by exactly 0.5: a limit of
    // 0.5 still passes and 0.49 does not.
    b.m_Data[7] = 0.5f;
    EXPECT_TRUE(CompareApproximately(a, b, 0.5f));
    EXPECT_FALSE(CompareApproximately(a, b, 0.49f));
}

TEST(Matrix4x4Test, ClassifyMatrixScale)
{
    struct Case
    {
        const char* label;
        Matrix4x4f m;
        TransformType expected;
    };
    // The classes follow from the lengths of the axes, which carry no sign: -2 on all three gives
    // squared lengths of 4 and counts as uniform. The flattened case has lengths 1, 0 and 1, which
    // differ.
    const Case cases[] = {
        {"rotation", MatrixFromTRS({}, Normalize(Quaternionf{0.3f, -0.2f, 0.5f, 0.8f}), {1, 1, 1}), NoScale},
        {"translation only", MatrixFromTRS({100, 200, 300}, {}, {1, 1, 1}), NoScale},
        {"uniform 2", MatrixFromTRS({}, {0, 0, 1, 0}, {2, 2, 2}), UniformScale},
        {"uniform -2", MatrixFromTRS({}, {}, {-2, -2, -2}), UniformScale},
        {"(1, 2, 1)", MatrixFromTRS({}, {}, {1, 2, 1}), NonUniformScale},
        {"flattened", MatrixFromTRS({}, {}, {1, 0, 1}), NonUniformScale},
        // Squared lengths are held against 1 ± epsilon: 1.000004 (squared 1.000008) is no
        // scale, 1.000008 (squared 1.000016) is not, though its lengths are close enough
        // to count as uniform.
        {"squared length within epsilon", MatrixFromTRS({}, {}, {1.000004f, 1, 1}), NoScale},
        {"squared length beyond epsilon", MatrixFromTRS({}, {}, {1.000008f, 1, 1}), UniformScale},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ClassifyMatrixScale(c.m, 0.00001f)) << c.label;
    // Refers to the "uniform 2" row by its position, so a row added before it changes what is
    // measured.
    EXPECT_FLOAT_EQ(2.0f, GetAxisXLength(cases[2].m));
}

// ---- Transforming and projecting ----

TEST(Matrix4x4Test, StridedTransformsLeaveTheBytesBetweenAlone)
{
    struct Vertex
    {
        Vector3f position;
        int tag;
    };
    Vertex vertices[2] = {{{1, 0, 0}, 11}, {{0, 1, 0}, 22}};
    Matrix4x4f m = MatrixFromTRS(Vector3f{10, 0, 0}, {}, Vector3f{2, 3, 4});
    // The strides are in bytes, from one position to the next, and the transform runs in place.
    // The first point becomes 2 × 1 + 10 = 12 on x.
    TransformPointsStrided(m, vertices, sizeof(Vertex), vertices, sizeof(Vertex), 2);
    EXPECT_EQ((Vector3f{12, 0, 0}), vertices[0].position);
    EXPECT_EQ((Vector3f{10, 3, 0}), vertices[1].position);
    EXPECT_EQ(11, vertices[0].tag);
    EXPECT_EQ(22, vertices[1].tag);

    Vector3f packed[2] = {{1, 1, 1}, {0, 0, -1}};
    Vector3f out[2];
    // Vectors take the 3x3 part only, so the translation of 10 does not show in the results.
    TransformVectors3x3(m, packed, out, 2);
    EXPECT_EQ((Vector3f{2, 3, 4}), out[0]);
    EXPECT_EQ((Vector3f{0, 0, -4}), out[1]);
}

TEST(Matrix4x4Test, ProjectionsMapTheirVolumeOntoTheClipCube)
{
    // MultiplyPoint3() does not divide by w, so w is worked out here from the last row. For a
    // perspective matrix that is -z: 1 on the near plane at z = -1 and 101 on the far plane at z =
    // -101.
    auto project = [](const Matrix4x4f& m, const Vector3f& p)
    {
        float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
        return m.MultiplyPoint3(p) / w;
    };
    const float tolerance = 1e-5f;

    Matrix4x4f perspective;
    // The angle is the vertical one: the cotangent of 45 degrees gives 1 for y, and the aspect of
    // 2 halves that for x. One unit ahead the view thus reaches 2 to the side and 1 up, the corner
    // tested below.
    perspective.SetPerspective(90.0f, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(0.5f, perspective.Get(0, 0), tolerance);
    EXPECT_NEAR(1.0f, perspective.Get(1, 1), tolerance);
    EXPECT_EQ(-1.0f, perspective.Get(3, 2));
    EXPECT_EQ(0.0f, perspective.Get(3, 3));
    Vector3f nearCorner = project(perspective, Vector3f{2, 1, -1});
    EXPECT_NEAR(1.0f, nearCorner.x, tolerance);
    EXPECT_NEAR(1.0f, nearCorner.y, tolerance);
    EXPECT_NEAR(-1.0f, nearCorner.z, tolerance);
    EXPECT_NEAR(1.0f, project(perspective, Vector3f{0, 0, -101}).z, tolerance);

    Matrix4x4f cotan;
    // The cotangent goes straight into both x and y, without an aspect. With the same clip planes,
    // the two depth entries must equal those of the perspective matrix.
    cotan.SetPerspectiveCotan(3.0f, 1.0f, 101.0f);
    EXPECT_EQ(3.0f, cotan.Get(0, 0));
    EXPECT_EQ(3.0f, cotan.Get(1, 1));
    EXPECT_EQ(perspective.Get(2, 2), cotan.Get(2, 2));
    EXPECT_EQ(perspective.Get(2, 3), cotan.Get(2, 3));

    Matrix4x4f ortho;
    ortho.SetOrtho(-4, 2, -1, 3, 1, 11);
    Vector3f low = project(ortho, Vector3f{-4, -1, -1});
    Vector3f high = project(ortho, Vector3f{2, 3, -11});
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(-1.0f, low[axis], tolerance);
        EXPECT_NEAR(1.0f, high[axis], tolerance);
    }

    // An off-centre frustum; its parameters come as left, right, top, bottom.
    Matrix4x4f frustum;
    frustum.SetFrustum(-1, 3, 2, -1, 1, 10);
    Vector3f bottomLeftNear = project(frustum, Vector3f{-1, -1, -1});
    // The far plane is ten times as far away as the near one, so the right and top edges grow from
    // 3 and 2 to 30 and 20.
    Vector3f topRightFar = project(frustum, Vector3f{30, 20, -10});
    EXPECT_NEAR(-1.0f, bottomLeftNear.x, tolerance);
    EXPECT_NEAR(-1.0f, bottomLeftNear.y, tolerance);
    EXPECT_NEAR(-1.0f, bottomLeftNear.z, tolerance);
    EXPECT_NEAR(1.0f, topRightFar.x, tolerance);
    EXPECT_NEAR(1.0f, topRightFar.y, tolerance);
    EXPECT_NEAR(1.0f, topRightFar.z, tolerance);
}

TEST(Matrix4x4Test, AdjustDepthRangeKeepsTheViewAndMovesTheClipPlanes)
{
    Matrix4x4f frustum;
    frustum.SetFrustum(-1, 3, 2, -1, 1, 10);
    // The arguments are the old near plane, then the new near and far planes. With the near plane
    // moved from 1 to 2, the same view has edges twice as far out, as the expected frustum shows.
    frustum.AdjustDepthRange(1, 2, 50);
    Matrix4x4f expected;
    expected.SetFrustum(-2, 6, 4, -2, 2, 50);
    ExpectMatrixNear(expected, frustum, 1e-6f, "perspective");

    Matrix4x4f ortho;
    ortho.SetOrtho(-4, 2, -1, 3, 1, 11);
    // Without perspective the edges do not depend on the near plane, so only the depth entries
    // change.
    ortho.AdjustDepthRange(1, 5, 7);
    Matrix4x4f expectedOrtho;
    expectedOrtho.SetOrtho(-4, 2, -1, 3, 5, 7);
    ExpectMatrixNear(expectedOrtho, ortho, 0.0f, "orthographic");
}

// ---- 3x3 matrices ----

TEST(Matrix3x3Test, ExtractExtendAndInvert)
{
    Matrix4x4f trs = MatrixFromTRS(Vector3f{7, 8, 9}, Quaternionf{0.5f, 0.5f, 0.5f, 0.5f}, Vector3f{2, 4, 8});
    // Takes the rotation and scale and drops the translation, so the 4x4 matrix made from it sits
    // at the origin.
    Matrix3x3f m(trs);
    Matrix4x4f extended(m);
    EXPECT_EQ(Vector3f{}, extended.GetPosition());
    EXPECT_EQ(trs.GetAxisY(), extended.GetAxisY());

    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product *= inverse;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(r == c ? 1.0f : 0.0f, product.Get(r, c), 1e-6f);

    // The normal matrix keeps normals perpendicular to a scaled surface.
    Matrix3x3f scale;
    scale.Scale(Vector3f{1, 4, 1});
    // The inverse transpose of the scale is (1, 0.25, 1). The tangent (1, 1, 0) becomes (1, 4, 0)
    // and the normal (1, -1, 0) becomes (1, -0.25, 0), whose dot product is 1 - 1 = 0. With the
    // plain scale the normal would be (1, -4, 0) and the product -15.
    Matrix3x3f normalMatrix = scale;
    ASSERT_TRUE(normalMatrix.InvertTranspose());
    Vector3f tangent = scale.MultiplyVector3(Vector3f{1, 1, 0});
    Vector3f normal = normalMatrix.MultiplyVector3(Vector3f{1, -1, 0});
    EXPECT_NEAR(0.0f, Dot(tangent, normal), 1e-6f);

    Matrix3x3f flat;
    flat.Scale(Vector3f{1, 0, 1});
    // A zero scale on y cannot be undone. The failed call clears the matrix, so even the 1 on x
    // reads 0 afterwards.
    EXPECT_FALSE(flat.Invert());
    EXPECT_EQ(0.0f, flat.Get(0, 0));
}
