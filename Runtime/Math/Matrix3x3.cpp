/*
 * Implements 3x3 matrix arithmetic and the conversions between rotation matrices, direction
 * vectors and quaternions. The member operations work in place and, apart from the inversions,
 * return the matrix for chaining. Inversion goes through the 4x4 Gauss-Jordan routine, and the
 * normal matrix builds on that inverse. The rotation builders handle degenerate directions before
 * they divide by a length or a squared sine.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <utility>

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = Matrix3x3f();
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& v)
{
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) *= v.x;
        Get(row, 1) *= v.y;
        Get(row, 2) *= v.z;
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& m)
{
    // The product is collected apart because later elements still need the old values of this row.
    Matrix3x3f result;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.Get(row, column) =
                Get(row, 0) * m.Get(0, column) + Get(row, 1) * m.Get(1, column) + Get(row, 2) * m.Get(2, column);
    *this = result;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    // The added row and column are those of the identity, so the 4x4 matrix is singular exactly
    // when the 3x3 one is, and its inverse holds the 3x3 inverse in the upper left.
    Matrix4x4f extended(*this);
    bool invertible = InvertMatrixGaussJordan(extended, extended);
    *this = Matrix3x3f(extended);
    return invertible;
}

bool Matrix3x3f::InvertTranspose()
{
    bool invertible = Invert();
    Transpose();
    return invertible;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float e = Dot(from, to);
    // For nearly parallel vectors the cross product approaches zero, and the division by Dot(v, v)
    // below would break down.
    if (e > 0.999999f)
        return SetIdentity();

    if (e < -0.999999f)
    {
        // Opposite vectors: half a turn about any axis perpendicular to from.
        Vector3f axis{0.0f, from.z, -from.y};
        // That axis vanishes when from lies along x, so a perpendicular in the xz plane replaces
        // it.
        if (from.y * from.y + from.z * from.z < 0.000001f)
            axis = Vector3f{-from.z, 0.0f, from.x};
        axis = Normalize(axis);
        // A half turn about unit axis a is 2·a·aᵀ - I. From (1, 0, 0) to (-1, 0, 0) the axis is
        // (0, 0, 1) and the result diag(-1, -1, 1).
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                Get(row, column) = 2.0f * axis[row] * axis[column] - (row == column ? 1.0f : 0.0f);
        return *this;
    }

    // e·I + h·v·vᵀ + [v]× with v = from × to and h = (1 - e) / (v · v).
    Vector3f v = Cross(from, to);
    // For unit inputs v · v is 1 - e², so h equals 1 / (1 + e). Inputs of other lengths do not
    // give a pure rotation.
    float h = (1.0f - e) / Dot(v, v);
    float hvx = h * v.x;
    float hvz = h * v.z;
    float hvxy = hvx * v.y;
    float hvxz = hvx * v.z;
    float hvyz = hvz * v.y;
    Get(0, 0) = e + hvx * v.x;
    Get(0, 1) = hvxy - v.z;
    Get(0, 2) = hvxz + v.y;
    Get(1, 0) = hvxy + v.z;
    Get(1, 1) = e + h * v.y * v.y;
    Get(1, 2) = hvyz - v.x;
    Get(2, 0) = hvxz - v.y;
    Get(2, 1) = hvyz + v.x;
    Get(2, 2) = e + hvz * v.z;
    return *this;
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out)
{
    float forwardLength = Magnitude(forward);
    if (forwardLength < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    Vector3f f = forward / forwardLength;
    Vector3f right = Cross(up, f);
    float rightLength = Magnitude(right);
    // The length is that of up times the sine of its angle to f, so this catches both a tiny up
    // and one parallel to forward.
    if (rightLength < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    right = right / rightLength;
    Vector3f u = Cross(f, right);
    // Since f and right have unit length, their cross product has unit length only if they are
    // perpendicular.
    if (std::fabs(SqrMagnitude(u) - 1.0f) > 0.000001f)
        return false;

    const Vector3f* columns[3] = {&right, &u, &f};
    for (int column = 0; column < 3; ++column)
    {
        out.Get(0, column) = columns[column]->x;
        out.Get(1, column) = columns[column]->y;
        out.Get(2, column) = columns[column]->z;
    }
    return true;
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        // For a rotation, trace + 1 is 4w², so s is 2w and the later 0.5 / s is 1 / (4w). The
        // identity has trace 3, giving s = 2 and w = 1.
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // Build from the largest diagonal element to keep the square root well away from 0.
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        // i, j and k stay in cyclic order, which fixes the signs of the differences below; i = 1
        // gives j = 2 and k = 0.
        int j = kNext[i];
        int k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    // Normalising absorbs small rounding drift in the matrix.
    return Normalize(q);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out)
{
    // The factor 2 is folded into one operand of each product, so xx stands for 2·x² and wz for
    // 2·w·z. The quaternion is not normalised here; another length would distort the matrix.
    float x2 = q.x * 2.0f;
    float y2 = q.y * 2.0f;
    float z2 = q.z * 2.0f;
    float xx = q.x * x2;
    float yy = q.y * y2;
    float zz = q.z * z2;
    float xy = q.x * y2;
    float xz = q.x * z2;
    float yz = q.y * z2;
    float wx = q.w * x2;
    float wy = q.w * y2;
    float wz = q.w * z2;

    out.Get(0, 0) = 1.0f - (yy + zz);
    out.Get(1, 0) = xy + wz;
    out.Get(2, 0) = xz - wy;
    out.Get(0, 1) = xy - wz;
    out.Get(1, 1) = 1.0f - (xx + zz);
    out.Get(2, 1) = yz + wx;
    out.Get(0, 2) = xz + wy;
    out.Get(1, 2) = yz - wx;
    out.Get(2, 2) = 1.0f - (xx + yy);
}
