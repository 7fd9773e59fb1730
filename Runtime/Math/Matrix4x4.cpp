/*
 * Builds, combines, inverts and classifies 4x4 transforms, and applies them to arrays of vectors.
 * Setters replace the whole matrix, so they come first in a chain, followed by the calls that
 * post-multiply. Products and inverses read their inputs completely before writing the output,
 * which lets a matrix be its own result. Two inverses are offered: a general one with pivoting and
 * a closed form for affine matrices. Rotations come from the 3x3 code and are then widened,
 * positioned and scaled.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

// ---- Building ----

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
        Get(3, column) = 0.0f;
    }
    m_Data[12] = m_Data[13] = m_Data[14] = 0.0f;
    m_Data[15] = 1.0f;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = Matrix4x4f();
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& v)
{
    SetIdentity();
    m_Data[0] = v.x;
    m_Data[5] = v.y;
    m_Data[10] = v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& v)
{
    // Row 3 is scaled too, which makes this a true matrix product even for a projection, whose
    // last row is not (0, 0, 0, 1).
    for (int row = 0; row < 4; ++row)
    {
        m_Data[row] *= v.x;
        m_Data[4 + row] *= v.y;
        m_Data[8 + row] *= v.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& v)
{
    SetIdentity();
    SetPosition(v);
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v)
{
    // Only column 3 changes, and each of its elements depends on its own old value and columns
    // 0-2, so no temporary is needed.
    for (int row = 0; row < 4; ++row)
        m_Data[12 + row] = m_Data[row] * v.x + m_Data[4 + row] * v.y + m_Data[8 + row] * v.z + m_Data[12 + row];
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return SetBasisTransform(Vector3f{}, a, b, c);
}

Matrix4x4f& Matrix4x4f::SetBasisTransform(const Vector3f& origin, const Vector3f& a, const Vector3f& b,
                                          const Vector3f& c)
{
    const Vector3f* columns[4] = {&a, &b, &c, &origin};
    for (int column = 0; column < 4; ++column)
    {
        Get(0, column) = columns[column]->x;
        Get(1, column) = columns[column]->y;
        Get(2, column) = columns[column]->z;
        Get(3, column) = 0.0f;
    }
    // This must follow the loop, which has just written 0 to this element as row 3 of column 3.
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetRowsFromAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    // The axes go in as columns and the transpose turns them into rows. SetBasis leaves no
    // translation, so nothing ends up in the last row.
    SetBasis(x, y, z);
    return Transpose();
}

// ---- Product, transpose and determinant ----

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& m)
{
    MultiplyMatrices4x4(*this, m, *this);
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starting above the diagonal visits each pair once; visiting it twice would swap the elements
    // back.
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
            std::swap(Get(row, column), Get(column, row));
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    auto a = [this](int row, int column) { return double(Get(row, column)); };
    // Expansion by the 2x2 minors of the first two rows and their complements.
    double s0 = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    double s1 = a(0, 0) * a(1, 2) - a(0, 2) * a(1, 0);
    double s2 = a(0, 0) * a(1, 3) - a(0, 3) * a(1, 0);
    double s3 = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
    double s4 = a(0, 1) * a(1, 3) - a(0, 3) * a(1, 1);
    double s5 = a(0, 2) * a(1, 3) - a(0, 3) * a(1, 2);
    double c5 = a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2);
    double c4 = a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1);
    double c3 = a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1);
    double c2 = a(2, 0) * a(3, 3) - a(2, 3) * a(3, 0);
    double c1 = a(2, 0) * a(3, 2) - a(2, 2) * a(3, 0);
    double c0 = a(2, 0) * a(3, 1) - a(2, 1) * a(3, 0);
    // Each minor of rows 0 and 1 meets the minor of rows 2 and 3 from the other two columns, so s
    // and c indices sum to 5. For the identity only s0 · c5 = 1 remains.
    return float(s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
}

// ---- Projections ----

namespace
{
// The terms a perspective projection shares whatever its x and y scale.
void SetPerspectiveDepth(Matrix4x4f& m, float zNear, float zFar)
{
    std::fill(std::begin(m.m_Data), std::end(m.m_Data), 0.0f);
    m.Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    m.Get(2, 3) = 2.0f * zNear * zFar / (zNear - zFar);
    m.Get(3, 2) = -1.0f;
}
} // namespace

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    // The angle spans the full height, hence the half. At 90 degrees the cotangent is 1, and an
    // aspect of 2 gives an x scale of 0.5.
    float cotangent = 1.0f / std::tan(fovYDegrees * kDeg2Rad / 2.0f);
    SetPerspectiveDepth(*this, zNear, zFar);
    Get(0, 0) = cotangent / aspect;
    Get(1, 1) = cotangent;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    // One cotangent serves both axes, which amounts to an aspect of 1.
    SetPerspectiveDepth(*this, zNear, zFar);
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::fill(std::begin(m_Data), std::end(m_Data), 0.0f);
    // Each axis is a scale plus an offset: left 0 and right 4 give 0.5 and -1, so x = 4 lands on
    // 1. Opposite edges must differ, as must the two planes.
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    std::fill(std::begin(m_Data), std::end(m_Data), 0.0f);
    Get(0, 0) = 2.0f * zNear / (right - left);
    // The off-centre terms sit in column 2 because they are multiplied by z and later divided by w
    // = -z. They vanish when the edges are symmetric.
    Get(0, 2) = (left + right) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
    Get(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::AdjustDepthRange(float origNear, float newNear, float newFar)
{
    // The exact comparison works because SetOrtho writes precisely these constants, while the
    // perspective setters put -1 in the last row.
    bool orthographic = Get(3, 0) == 0.0f && Get(3, 1) == 0.0f && Get(3, 2) == 0.0f && Get(3, 3) == 1.0f;
    if (orthographic)
    {
        // Only the depth scale and offset are replaced, and origNear plays no part.
        Get(2, 2) = -2.0f / (newFar - newNear);
        Get(2, 3) = -(newNear + newFar) / (newFar - newNear);
        return *this;
    }
    // Recover the frustum's edges at the original near plane, then move them to the new one.
    double width = 2.0 * origNear / Get(0, 0);
    // (Get(0, 2) + 1) / 2 is right / (right - left). With left -1, right 3 and origNear 1, Get(0,
    // 0) and Get(0, 2) are both 0.5, so width is 4, right 4 · 0.75 = 3 and left 4 · -0.25 = -1.
    double right = width * (Get(0, 2) + 1.0) / 2.0;
    double left = width * ((Get(0, 2) + 1.0) / 2.0 - 1.0);
    double height = 2.0 * origNear / Get(1, 1);
    double top = height * (Get(1, 2) + 1.0) / 2.0;
    double bottom = height * ((Get(1, 2) + 1.0) / 2.0 - 1.0);
    // Edges grow in proportion to the near distance, which keeps the viewing angles. The whole
    // matrix is rebuilt, so entries that SetFrustum does not set, such as a skew, are lost.
    double scale = double(newNear) / origNear;
    return SetFrustum(float(left * scale), float(right * scale), float(top * scale), float(bottom * scale), newNear,
                      newFar);
}

// ---- Multiplication ----

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Writing straight to out would destroy elements of a or b that later sums still read.
    Matrix4x4f result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) +
                                      a.Get(row, 2) * b.Get(2, column) + a.Get(row, 3) * b.Get(3, column);
    out = result;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Matrix4x4f result;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            result.Get(row, column) =
                a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) + a.Get(row, 2) * b.Get(2, column);
        // The added a.Get(row, 3) is the translation of a, multiplied by the 1 assumed at the
        // bottom of b's last column.
        result.Get(row, 3) =
            a.Get(row, 0) * b.Get(0, 3) + a.Get(row, 1) * b.Get(1, 3) + a.Get(row, 2) * b.Get(2, 3) + a.Get(row, 3);
    }
    out = result; // the default construction already holds the row (0, 0, 0, 1)
}

// ---- Inversion ----

bool InvertMatrixGaussJordan(const Matrix4x4f& in, Matrix4x4f& out)
{
    // [in | I], one row per array; pivoting swaps the row pointers, never the data.
    float storage[4][8];
    float* rows[4];
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            storage[i][j] = in.Get(i, j);
            storage[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
        rows[i] = storage[i];
    }

    for (int column = 0; column < 4; ++column)
    {
        // The largest remaining entry in the column becomes the pivot. This handles a zero on the
        // diagonal and limits the growth of rounding errors.
        int pivot = column;
        for (int i = column + 1; i < 4; ++i)
            if (std::fabs(rows[i][column]) > std::fabs(rows[pivot][column]))
                pivot = i;
        std::swap(rows[column], rows[pivot]);

        float* pivotRow = rows[column];
        float pivotValue = pivotRow[column];
        // Only an exact zero counts as singular, so a nearly singular matrix still succeeds, with
        // very large elements.
        if (pivotValue == 0.0f)
        {
            std::fill(std::begin(out.m_Data), std::end(out.m_Data), 0.0f);
            return false;
        }
        // Entries left of column are already zero in this row. The divisor is a copy because the
        // first step turns pivotRow[column] itself into 1.
        for (int k = column; k < 8; ++k)
            pivotRow[k] /= pivotValue;

        for (int i = 0; i < 4; ++i)
        {
            if (i == column)
                continue;
            // Also copied, since the first subtraction clears this very element. Rows above the
            // pivot are reduced as well, so no back substitution is needed.
            float multiplier = rows[i][column];
            if (multiplier == 0.0f)
                continue;
            for (int k = column; k < 8; ++k)
                rows[i][k] -= multiplier * pivotRow[k];
        }
    }

    // The left half is now the identity and the right half the inverse. It is read through rows
    // because swaps may have left storage in another order.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.Get(i, j) = rows[i][4 + j];
    return true;
}

bool InvertAffineMatrix(const Matrix4x4f& in, Matrix4x4f& out)
{
    const float m00 = in.Get(0, 0), m01 = in.Get(0, 1), m02 = in.Get(0, 2);
    const float m10 = in.Get(1, 0), m11 = in.Get(1, 1), m12 = in.Get(1, 2);
    const float m20 = in.Get(2, 0), m21 = in.Get(2, 1), m22 = in.Get(2, 2);
    const Vector3f translation = in.GetPosition();

    // Summing the positive and the negative products apart keeps the cancellation to one
    // final subtraction.
    float positive = 0.0f;
    float negative = 0.0f;
    for (float term :
         {m00 * m11 * m22, m01 * m12 * m20, m02 * m10 * m21, -m02 * m11 * m20, -m01 * m10 * m22, -m00 * m12 * m21})
    {
        if (term >= 0.0f)
            positive += term;
        else
            negative += term;
    }
    float determinant = positive + negative;
    // The limit corresponds to a determinant of about 3.2e-13. A uniform scale of 1e-4 has
    // determinant 1e-12 and passes, while 5e-5 gives 1.25e-13 and is rejected.
    if (determinant * determinant < 1e-25f)
    {
        std::fill(std::begin(out.m_Data), std::end(out.m_Data), 0.0f);
        return false;
    }

    Matrix4x4f result;
    // These are the cofactors, already transposed, over the determinant.
    result.Get(0, 0) = (m11 * m22 - m12 * m21) / determinant;
    result.Get(0, 1) = (m02 * m21 - m01 * m22) / determinant;
    result.Get(0, 2) = (m01 * m12 - m02 * m11) / determinant;
    result.Get(1, 0) = (m12 * m20 - m10 * m22) / determinant;
    result.Get(1, 1) = (m00 * m22 - m02 * m20) / determinant;
    result.Get(1, 2) = (m02 * m10 - m00 * m12) / determinant;
    result.Get(2, 0) = (m10 * m21 - m11 * m20) / determinant;
    result.Get(2, 1) = (m01 * m20 - m00 * m21) / determinant;
    result.Get(2, 2) = (m00 * m11 - m01 * m10) / determinant;
    // Needs the finished 3x3 part, since the inverse translation is -(inverse 3x3 · translation).
    // A scale of 2 with translation (4, 0, 0) gives a scale of 0.5 and (-2, 0, 0).
    result.SetPosition(-result.MultiplyVector3(translation));
    out = result;
    return true;
}

// ---- Comparison and classification ----

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // The negated test makes a NaN difference count as unequal, which includes two infinities of
    // the same sign.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= epsilon))
            return false;
    return true;
}

TransformType ClassifyMatrixScale(const Matrix4x4f& m, float epsilon)
{
    // Squared lengths drop the sign, so a mirrored axis such as (-1, 0, 0) still counts as
    // unscaled. Angles between the axes are not examined.
    float x = SqrMagnitude(m.GetAxisX());
    float y = SqrMagnitude(m.GetAxisY());
    float z = SqrMagnitude(m.GetAxisZ());
    float lo = std::min(std::min(x, y), z);
    float hi = std::max(std::max(x, y), z);
    // Here epsilon bounds squared lengths, whereas the uniform test applies it to a ratio of
    // lengths. With 0.01, a scale of 1.004 squares to about 1.008 and is NoScale, but 1.006
    // squares to about 1.012 and is UniformScale.
    if (lo >= 1.0f - epsilon && hi <= 1.0f + epsilon)
        return NoScale;
    // The zero test guards the division, so a matrix with a zero-length axis ends up as
    // NonUniformScale, even if all three are zero.
    if (lo != 0.0f && std::sqrt(hi) / std::sqrt(lo) < 1.0f + epsilon)
        return UniformScale;
    return NonUniformScale;
}

float GetAxisXLength(const Matrix4x4f& m)
{
    return Magnitude(m.GetAxisX());
}

// ---- Transforming vectors ----

void TransformVectors3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformVectorsStrided(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

namespace
{
// Strides are in bytes and count from the start of one element to the start of the next. Vectors
// are copied through a local with memcpy, so neither buffer needs float alignment, and each is
// read whole before its result is written. With equal strides that allows work in place.
template <typename Transform>
void TransformStrided(const void* in, size_t inStride, void* out, size_t outStride, size_t count, Transform transform)
{
    const unsigned char* source = static_cast<const unsigned char*>(in);
    unsigned char* destination = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i)
    {
        Vector3f v;
        std::memcpy(&v, source + i * inStride, sizeof(v));
        v = transform(v);
        std::memcpy(destination + i * outStride, &v, sizeof(v));
    }
}
} // namespace

void TransformVectorsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                             size_t count)
{
    TransformStrided(in, inStride, out, outStride, count, [&m](const Vector3f& v) { return m.MultiplyVector3(v); });
}

void TransformPointsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                            size_t count)
{
    TransformStrided(in, inStride, out, outStride, count, [&m](const Vector3f& v) { return m.MultiplyPoint3(v); });
}

// ---- From rotations ----

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out)
{
    Matrix3x3f rotation;
    // The type of the output argument selects the 3x3 overload.
    QuaternionToMatrix(q, rotation);
    out = Matrix4x4f(rotation);
}

Matrix4x4f MatrixFromRotationTranslation(const Quaternionf& q, const Vector3f& t)
{
    Matrix4x4f m;
    QuaternionToMatrix(q, m);
    // The position is set last because QuaternionToMatrix replaces the whole matrix, translation
    // included.
    m.SetPosition(t);
    return m;
}

Matrix4x4f MatrixFromTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    Matrix4x4f m = MatrixFromRotationTranslation(q, t);
    // Scaling the columns of the rotation applies the scale before it and leaves the translation
    // alone. With no rotation, s = (2, 1, 1) and t = (5, 0, 0), the point (1, 0, 0) goes to (7, 0,
    // 0). Row 3 is skipped because it holds zeros in these columns.
    for (int row = 0; row < 3; ++row)
    {
        m.Get(row, 0) *= s.x;
        m.Get(row, 1) *= s.y;
        m.Get(row, 2) *= s.z;
    }
    return m;
}
