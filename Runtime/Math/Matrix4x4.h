#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

struct Matrix3x3f;

// A 4x4 float matrix stored column-major: element (row r, column c) is m_Data[c * 4 + r]
// and the translation sits in elements 12, 13 and 14. Points are column vectors, so
// a × b applies b first. A default-constructed matrix is the identity.
//
// The setters overwrite the whole matrix; Scale, Translate and *= post-multiply.
// All of them return the matrix for chaining.
struct Matrix4x4f
{
    float m_Data[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    Matrix4x4f() = default;
    // The 3x3 matrix in the upper left, translation 0, last row (0, 0, 0, 1).
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    float Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }

    Vector3f GetAxisX() const { return Vector3f{m_Data[0], m_Data[1], m_Data[2]}; }
    Vector3f GetAxisY() const { return Vector3f{m_Data[4], m_Data[5], m_Data[6]}; }
    Vector3f GetAxisZ() const { return Vector3f{m_Data[8], m_Data[9], m_Data[10]}; }
    Vector3f GetPosition() const { return Vector3f{m_Data[12], m_Data[13], m_Data[14]}; }
    void SetPosition(const Vector3f& v)
    {
        m_Data[12] = v.x;
        m_Data[13] = v.y;
        m_Data[14] = v.z;
    }

    // The affine transform of a point: upper 3x4 × (v, 1).
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f{m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]};
    }
    // The upper 3x3 × v (no translation).
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f{m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z};
    }

    Matrix4x4f& SetIdentity();
    // diag(v.x, v.y, v.z, 1).
    Matrix4x4f& SetScale(const Vector3f& v);
    // this × scale: columns 0, 1 and 2 multiplied by v.x, v.y and v.z.
    Matrix4x4f& Scale(const Vector3f& v);
    // The identity with translation v.
    Matrix4x4f& SetTranslate(const Vector3f& v);
    // this × translation: column 3 becomes column0·v.x + column1·v.y + column2·v.z + column3.
    Matrix4x4f& Translate(const Vector3f& v);
    // Columns 0-2 = a, b, c; no translation.
    Matrix4x4f& SetBasis(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // Columns 0-2 = a, b, c; column 3 = origin.
    Matrix4x4f& SetBasisTransform(const Vector3f& origin, const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // Rows 0-2 = x, y, z (the inverse of an orthonormal basis); no translation.
    Matrix4x4f& SetRowsFromAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // this = this × m.
    Matrix4x4f& operator*=(const Matrix4x4f& m);
    Matrix4x4f& Transpose();
    // Evaluated in double precision.
    float GetDeterminant() const;

    // Right-handed projections onto the clip cube [-1, 1]³ (OpenGL convention).
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Note the order: top comes before bottom, unlike SetOrtho.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);
    // Moves the clip planes of a projection to newNear and newFar, keeping what it
    // sees at origNear (for a perspective) or its x and y mapping (for an orthographic one).
    Matrix4x4f& AdjustDepthRange(float origNear, float newNear, float newFar);
};

static_assert(std::is_trivially_copyable_v<Matrix4x4f> && sizeof(Matrix4x4f) == 64);

// The 16 floats of a matrix from source to destination (either may be unaligned,
// as in a packed constant buffer); nothing past them is touched.
inline void CopyMatrix4x4(const float* source, float* destination)
{
    std::memcpy(destination, source, sizeof(Matrix4x4f));
}

// out = a × b; out may be a or b.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// The product of the upper 3x4 parts as affine transforms; the last row of out is
// (0, 0, 0, 1) whatever a and b hold there. out may be a or b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// General inverse with partial pivoting. A singular matrix gives false and an
// all-zero out. in and out may be the same matrix.
bool InvertMatrixGaussJordan(const Matrix4x4f& in, Matrix4x4f& out);
// Inverse of an affine matrix (last row taken as 0, 0, 0, 1). A near-singular 3x3
// part (squared determinant below 1e-25) gives false and an all-zero out. in and
// out may be the same matrix.
bool InvertAffineMatrix(const Matrix4x4f& in, Matrix4x4f& out);
// True when no element of a differs from b's by more than epsilon.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

// NoScale, UniformScale or NonUniformScale from the squared lengths of the first
// three columns.
TransformType ClassifyMatrixScale(const Matrix4x4f& m, float epsilon);
// Length of column 0.
float GetAxisXLength(const Matrix4x4f& m);

// Rotate and scale vectors by the upper 3x3. The strided forms step through memory
// by the given byte strides; in and out may be the same buffer.
void TransformVectors3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
void TransformVectorsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                             size_t count);
// The full affine transform of points (w = 1).
void TransformPointsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                            size_t count);

// The rotation of a unit quaternion; translation 0, last row (0, 0, 0, 1).
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out);
// [R(q) | t].
Matrix4x4f MatrixFromRotationTranslation(const Quaternionf& q, const Vector3f& t);
// [R(q)·diag(s) | t]: scale first, then rotation, then translation.
Matrix4x4f MatrixFromTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s);
