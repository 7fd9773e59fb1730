/*
 * A plain pair of floats with component-wise arithmetic, a dot product and a length, all inline
 * and without shared state.
 */
#pragma once

#include <cmath>

#include <type_traits>

// Two floats x, y.
struct Vector2f
{
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const Vector2f&) const = default;

    Vector2f& operator+=(const Vector2f& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2f& operator-=(const Vector2f& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
};

inline Vector2f operator+(const Vector2f& a, const Vector2f& b)
{
    return Vector2f{a.x + b.x, a.y + b.y};
}
inline Vector2f operator-(const Vector2f& a, const Vector2f& b)
{
    return Vector2f{a.x - b.x, a.y - b.y};
}
inline Vector2f operator*(const Vector2f& v, float s)
{
    return Vector2f{v.x * s, v.y * s};
}
inline float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}

// The root of the summed squares: (3, 4) gives 5, and a zero vector gives 0.
inline float Magnitude(const Vector2f& v)
{
    return std::sqrt(Dot(v, v));
}

// Keeps the type two packed floats, so an added member stops the build.
static_assert(std::is_trivially_copyable_v<Vector2f> && sizeof(Vector2f) == 8);
