#pragma once

// RovedEngine.Vector2: two floats (positions on screen and in layouts, texture
// coordinates). The equality rules are Vector3's.

#include "Managed/Engine/Math/Vector3.h"

namespace RovedEngine
{
struct Vector2
{
    float x;
    float y;

    void Ctor(float newX, float newY)
    {
        x = newX;
        y = newY;
    }
    void Set(float newX, float newY) { Ctor(newX, newY); }

    float get_Item(int32_t index);
    void set_Item(int32_t index, float value);

    static Vector2 Scale(Vector2 a, Vector2 b) { return Vector2{a.x * b.x, a.y * b.y}; }
    static Vector2 Min(Vector2 a, Vector2 b) { return Vector2{Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static Vector2 Max(Vector2 a, Vector2 b) { return Vector2{Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float SqrMagnitude(Vector2 value) { return Dot(value, value); }
    float get_sqrMagnitude() { return SqrMagnitude(*this); }

    static Vector2 get_zero() { return Vector2{0.0f, 0.0f}; }
    static Vector2 get_one() { return Vector2{1.0f, 1.0f}; }
    static Vector2 get_up() { return Vector2{0.0f, 1.0f}; }
    static Vector2 get_right() { return Vector2{1.0f, 0.0f}; }

    static Vector2 op_Addition(Vector2 a, Vector2 b) { return Vector2{a.x + b.x, a.y + b.y}; }
    static Vector2 op_Subtraction(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}; }
    static Vector2 op_Multiply(Vector2 a, float d) { return Vector2{a.x * d, a.y * d}; }
    static Vector2 op_Division(Vector2 a, float d) { return Vector2{a.x / d, a.y / d}; }
    static bool op_Equality(Vector2 a, Vector2 b)
    {
        return SqrMagnitude(op_Subtraction(a, b)) < kVectorEqualityTolerance;
    }
    static bool op_Inequality(Vector2 a, Vector2 b)
    {
        return SqrMagnitude(op_Subtraction(a, b)) >= kVectorEqualityTolerance;
    }
    static Vector2 op_ImplicitFromVector3(Vector3 v) { return Vector2{v.x, v.y}; }
    static Vector3 op_ImplicitToVector3(Vector2 v) { return Vector3{v.x, v.y, 0.0f}; }

    int32_t GetHashCode() { return SingleHash(x) ^ (SingleHash(y) << 2); }
    bool Equals(System::Object* other);
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<Vector2>& c);
};

// The C# operator spellings of the members above.
inline Vector2 operator+(Vector2 a, Vector2 b)
{
    return Vector2::op_Addition(a, b);
}
inline Vector2 operator-(Vector2 a, Vector2 b)
{
    return Vector2::op_Subtraction(a, b);
}
inline Vector2 operator*(Vector2 a, float d)
{
    return Vector2::op_Multiply(a, d);
}
inline Vector2 operator/(Vector2 a, float d)
{
    return Vector2::op_Division(a, d);
}
inline bool operator==(Vector2 a, Vector2 b)
{
    return Vector2::op_Equality(a, b);
}
inline bool operator!=(Vector2 a, Vector2 b)
{
    return Vector2::op_Inequality(a, b);
}
} // namespace RovedEngine
