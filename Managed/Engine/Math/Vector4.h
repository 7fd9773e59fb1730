/*
 * Four-component counterpart of Vector3, reduced to the operations listed here. Squared length and
 * tolerant equality both go through Dot, and the free operators forward to the static members.
 */
#pragma once

// RovedEngine.Vector4: four floats (tangents, colours as vectors, matrix
// columns). Its tolerant equality has no inequality partner.

#include "Managed/Engine/Math/Vector3.h"

namespace RovedEngine
{
struct Vector4
{
    // get_Item and set_Item step from x through w by address, so the order of these fields is part
    // of their contract.
    float x;
    float y;
    float z;
    float w;

    void Ctor(float newX, float newY, float newZ, float newW)
    {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    float get_Item(int32_t index);
    void set_Item(int32_t index, float value);

    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float SqrMagnitude(Vector4 value) { return Dot(value, value); }
    float get_sqrMagnitude() { return SqrMagnitude(*this); }
    static Vector4 get_zero() { return Vector4{0.0f, 0.0f, 0.0f, 0.0f}; }
    static Vector4 op_Subtraction(Vector4 a, Vector4 b) { return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    static Vector4 op_Division(Vector4 a, float d) { return Vector4{a.x / d, a.y / d, a.z / d, a.w / d}; }
    static bool op_Equality(Vector4 a, Vector4 b)
    {
        // Shares the Vector3 tolerance, but w adds to the squared distance as well: vectors that
        // differ only in w by 0.00002 are unequal.
        return SqrMagnitude(op_Subtraction(a, b)) < kVectorEqualityTolerance;
    }

    int32_t GetHashCode()
    {
        // Each component is shifted differently so that swapping two of them normally changes the
        // hash.
        return SingleHash(x) ^ (SingleHash(y) << 2) ^ (SingleHash(z) >> 2) ^ (SingleHash(w) >> 1);
    }
    bool Equals(System::Object* other);
    bool EqualsExactly(Vector4 other) const
    {
        // Compares component by component without tolerance, stopping at the first mismatch.
        return SingleEquals(x, other.x) && SingleEquals(y, other.y) && SingleEquals(z, other.z) &&
               SingleEquals(w, other.w);
    }
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<Vector4>& c);
};

inline Vector4 operator-(Vector4 a, Vector4 b)
{
    return Vector4::op_Subtraction(a, b);
}
inline bool operator==(Vector4 a, Vector4 b)
{
    return Vector4::op_Equality(a, b);
}
} // namespace RovedEngine
