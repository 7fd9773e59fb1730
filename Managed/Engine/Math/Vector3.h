/*
 * Vector arithmetic written as inline static functions on copies, with the instance getters and
 * the free operators forwarding to them. Magnitude, SqrMagnitude and Angle are built on Dot, and
 * Distance and the tolerant comparisons reach it through those, so a change to Dot affects them
 * all. Operations return a new vector; only Ctor, set_Item and the in-place Normalize write to the
 * object they are called on.
 */
#pragma once

// RovedEngine.Vector3: three floats, the layout the engine reads and writes in
// place. Sums run left to right in component order; the equality operators are
// tolerant (squared distance below kVectorEqualityTolerance), Equals is exact.

#include "Managed/Engine/Math/Mathf.h"

namespace RovedEngine
{
// 1e-5 squared as a float: differences below it are rounding noise.
inline constexpr float kVectorEqualityTolerance = 9.99999944e-11f;

// Has no C++ constructor and so stays an aggregate: Vector3{a, b, c} fills the fields in
// declaration order. Ctor is an ordinary method, registered as the managed constructor, that fills
// storage which already exists.
struct Vector3
{
    // The indexers count from the address of x, so these three must stay adjacent and in this
    // order.
    float x;
    float y;
    float z;

    void Ctor(float newX, float newY, float newZ)
    {
        x = newX;
        y = newY;
        z = newZ;
    }
    void Ctor(float newX, float newY) { Ctor(newX, newY, 0.0f); }

    float get_Item(int32_t index);
    void set_Item(int32_t index, float value);

    static Vector3 Lerp(Vector3 a, Vector3 b, float t)
    {
        // Clamping keeps the result between the end points: t = 1.5 gives b, not a point beyond
        // it. With a.x = 2, b.x = 10 and t = 0.25 the result is 2 + 8 * 0.25 = 4.
        t = Mathf::Clamp01(t);
        return Vector3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return Vector3{a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Cross(Vector3 lhs, Vector3 rhs)
    {
        // Operand order matters, since swapping them negates the result. Right (1, 0, 0) crossed
        // with up (0, 1, 0) gives (0, 0, 1), which is forward.
        return Vector3{lhs.y * rhs.z - lhs.z * rhs.y, lhs.z * rhs.x - lhs.x * rhs.z, lhs.x * rhs.y - lhs.y * rhs.x};
    }
    static Vector3 Normalize(Vector3 value)
    {
        const float magnitude = Magnitude(value);
        // Very short vectors have no dependable direction and would divide by nearly zero, so they
        // become the zero vector. A NaN magnitude fails this comparison too and also ends as zero.
        // (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
        if (magnitude > 1e-5f)
            return op_Division(value, magnitude);
        return get_zero();
    }
    // Overwrites this vector, whereas get_normalized leaves it alone and returns a copy.
    void Normalize() { *this = Normalize(*this); }
    Vector3 get_normalized() { return Normalize(*this); }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static float Angle(Vector3 from, Vector3 to)
    {
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos
        // returns NaN, hence the clamp. The result is in degrees and unsigned. A zero-length input
        // normalizes to zero, so the dot product is 0 and the angle comes out as 90.
        return std::acos(Mathf::Clamp(Dot(Normalize(from), Normalize(to)), -1.0f, 1.0f)) * 57.29578f;
    }
    static float Distance(Vector3 a, Vector3 b) { return Magnitude(op_Subtraction(a, b)); }
    static float Magnitude(Vector3 value) { return std::sqrt(Dot(value, value)); }
    float get_magnitude() { return Magnitude(*this); }
    // Avoids the square root, which is enough for comparing lengths with each other or with a
    // squared limit.
    static float SqrMagnitude(Vector3 value) { return Dot(value, value); }
    float get_sqrMagnitude() { return SqrMagnitude(*this); }
    // Works per component, so the result may equal neither input: (1, 5, 0) and (3, 2, 0) give (1,
    // 2, 0).
    static Vector3 Min(Vector3 a, Vector3 b)
    {
        return Vector3{Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b)
    {
        return Vector3{Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }

    static Vector3 get_zero() { return Vector3{0.0f, 0.0f, 0.0f}; }
    static Vector3 get_one() { return Vector3{1.0f, 1.0f, 1.0f}; }
    static Vector3 get_forward() { return Vector3{0.0f, 0.0f, 1.0f}; }
    static Vector3 get_back() { return Vector3{0.0f, 0.0f, -1.0f}; }
    static Vector3 get_up() { return Vector3{0.0f, 1.0f, 0.0f}; }
    static Vector3 get_down() { return Vector3{0.0f, -1.0f, 0.0f}; }
    static Vector3 get_left() { return Vector3{-1.0f, 0.0f, 0.0f}; }
    static Vector3 get_right() { return Vector3{1.0f, 0.0f, 0.0f}; }

    static Vector3 op_Addition(Vector3 a, Vector3 b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
    static Vector3 op_Subtraction(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
    static Vector3 op_UnaryNegation(Vector3 a) { return Vector3{-a.x, -a.y, -a.z}; }
    static Vector3 op_Multiply(Vector3 a, float d) { return Vector3{a.x * d, a.y * d, a.z * d}; }
    static Vector3 op_Multiply(float d, Vector3 a) { return Vector3{a.x * d, a.y * d, a.z * d}; }
    // A zero divisor raises nothing; the components become infinity or NaN, which is why Normalize
    // tests the length before calling this.
    static Vector3 op_Division(Vector3 a, float d) { return Vector3{a.x / d, a.y / d, a.z / d}; }
    static bool op_Equality(Vector3 a, Vector3 b)
    {
        // A difference of 0.000005 on one axis squares to 2.5e-11 and counts as equal; 0.00002
        // squares to 4e-10 and does not. The relation is not transitive, as small differences can
        // add up along a chain of equal neighbours.
        return SqrMagnitude(op_Subtraction(a, b)) < kVectorEqualityTolerance;
    }
    static bool op_Inequality(Vector3 a, Vector3 b)
    {
        // Mirrors op_Equality with the opposite comparison instead of calling it, so a new
        // distance measure has to go into both.
        return SqrMagnitude(op_Subtraction(a, b)) >= kVectorEqualityTolerance;
    }

    // The shifts make component order count: a plain xor would give (1, 2, 0) and (2, 1, 0) the
    // same hash.
    int32_t GetHashCode() { return SingleHash(x) ^ (SingleHash(y) << 2) ^ (SingleHash(z) >> 2); }
    bool Equals(System::Object* other);
    bool EqualsExactly(Vector3 other) const
    {
        return SingleEquals(x, other.x) && SingleEquals(y, other.y) && SingleEquals(z, other.z);
    }
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<Vector3>& c);
};

// The C# operator spellings of the members above.
inline Vector3 operator+(Vector3 a, Vector3 b)
{
    return Vector3::op_Addition(a, b);
}
inline Vector3 operator-(Vector3 a, Vector3 b)
{
    return Vector3::op_Subtraction(a, b);
}
inline Vector3 operator-(Vector3 a)
{
    return Vector3::op_UnaryNegation(a);
}
inline Vector3 operator*(Vector3 a, float d)
{
    return Vector3::op_Multiply(a, d);
}
inline Vector3 operator*(float d, Vector3 a)
{
    return Vector3::op_Multiply(d, a);
}
inline Vector3 operator/(Vector3 a, float d)
{
    return Vector3::op_Division(a, d);
}
inline bool operator==(Vector3 a, Vector3 b)
{
    return Vector3::op_Equality(a, b);
}
inline bool operator!=(Vector3 a, Vector3 b)
{
    return Vector3::op_Inequality(a, b);
}
} // namespace RovedEngine
