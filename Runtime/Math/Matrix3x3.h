#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <type_traits>

struct Matrix4x4f;

// A 3x3 float matrix stored column-major: element (row r, column c) is m_Data[c * 3 + r].
// A default-constructed matrix is the identity.
struct Matrix3x3f
{
    float m_Data[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    Matrix3x3f() = default;
    // The upper-left 3x3 of m.
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    float Get(int row, int column) const { return m_Data[column * 3 + row]; }
    Vector3f GetColumn(int column) const
    {
        return Vector3f{m_Data[column * 3], m_Data[column * 3 + 1], m_Data[column * 3 + 2]};
    }

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f{m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z};
    }

    Matrix3x3f& SetIdentity();
    // this × diag(v): columns multiplied by v.x, v.y, v.z.
    Matrix3x3f& Scale(const Vector3f& v);
    // this = this × m.
    Matrix3x3f& operator*=(const Matrix3x3f& m);
    Matrix3x3f& Transpose();
    // Inverts through the 4x4 Gauss-Jordan inverse; a singular matrix becomes all
    // zeros and gives false.
    bool Invert();
    // The normal matrix (inverse transposed); false, all zeros, when singular.
    bool InvertTranspose();
    // The rotation turning the unit vector from onto the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
};

static_assert(std::is_trivially_copyable_v<Matrix3x3f> && sizeof(Matrix3x3f) == 36);

// The rotation with columns (right, up, forward) for a forward axis and a hint for up.
// Forward or right shorter than 1e-5: identity and false. A basis that comes out not
// orthonormal (within 1e-6): false and out untouched.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out);
// The normalised quaternion of a rotation matrix.
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);
// The rotation matrix of a unit quaternion.
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out);
