/*
 * Supplies a plain value type of three floats and the inline arithmetic built on it. The compound
 * operators change their left side in place, while the free functions return new values. Lengths
 * and normalisation all go through Dot, so its order of additions decides their exact bits too.
 */
#pragma once

#include <cmath>
#include <type_traits>

// Three floats x, y, z. The helpers below evaluate left to right as written, so
// results are reproducible bit for bit (the build forbids fused multiply-add).
struct Vector3f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const Vector3f&) const = default;

    // i must be 0, 1 or 2 for x, y or z; it is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Divides each component rather than multiplying by 1 / s, which could round differently in
    // the last bit.
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

inline Vector3f operator+(const Vector3f& a, const Vector3f& b)
{
    return Vector3f{a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b)
{
    return Vector3f{a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3f operator-(const Vector3f& v)
{
    return Vector3f{-v.x, -v.y, -v.z};
}
inline Vector3f operator*(const Vector3f& v, float s)
{
    return Vector3f{v.x * s, v.y * s, v.z * s};
}
inline Vector3f operator*(float s, const Vector3f& v)
{
    return Vector3f{s * v.x, s * v.y, s * v.z};
}
inline Vector3f operator/(const Vector3f& v, float s)
{
    return Vector3f{v.x / s, v.y / s, v.z / s};
}

inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the operands matters: X cross Y gives +Z, and swapping them gives −Z. Parallel
// vectors give zero, up to rounding.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Saves the square root where lengths are only compared; limits must then be squared as well.
inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(Dot(v, v));
}
// Divides by the length; a zero vector gives NaNs, so callers test the length first.
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}
// Component-wise product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f{a.x * b.x, a.y * b.y, a.z * b.z};
}
inline Vector3f Abs(const Vector3f& v)
{
    return Vector3f{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
// Works per component, so the result may mix a and b: (1, 5, 0) and (2, 3, 0) give (1, 3, 0). A
// failed comparison picks b, so with a NaN on either side b's component is returned.
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f{a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f{a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}
// a + (b - a) * t.
inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t)
{
    // t is not clamped, so values outside 0 to 1 extrapolate. At t = 1 rounding may leave the
    // result slightly off b.
    return a + (b - a) * t;
}

static_assert(std::is_trivially_copyable_v<Vector3f> && sizeof(Vector3f) == 12);
