#pragma once

// RovedEngine.Matrix4x4: sixteen floats in column-major order (m00, m10, m20, m30,
// m01, ...), the layout in which matrices cross to the engine by reference: the
// element in row r and column c is element r + 4 × c.

#include "Managed/Engine/Math/Vector4.h"

namespace RovedEngine
{
struct Matrix4x4
{
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    // Row and column are each checked: a row past 3 would otherwise alias an
    // element of the next column.
    float get_Item(int32_t row, int32_t column);
    float get_Item(int32_t index);
    void set_Item(int32_t index, float value);
    Vector4 GetColumn(int32_t index);

    Vector3 MultiplyPoint(Vector3 v);
    Vector3 MultiplyPoint3x4(Vector3 v);
    static Matrix4x4 op_Multiply(Matrix4x4 a, Matrix4x4 b);
    static Matrix4x4 get_identity();

    int32_t GetHashCode();
    bool Equals(System::Object* other);
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<Matrix4x4>& c);

    float Element(int32_t row, int32_t column) const { return (&m00)[row + 4 * column]; }
    float& Element(int32_t row, int32_t column) { return (&m00)[row + 4 * column]; }
    Vector4 Column(int32_t column) const
    {
        const float* start = &m00 + 4 * column;
        return Vector4{start[0], start[1], start[2], start[3]};
    }
};

inline Matrix4x4 operator*(Matrix4x4 a, Matrix4x4 b)
{
    return Matrix4x4::op_Multiply(a, b);
}
} // namespace RovedEngine
