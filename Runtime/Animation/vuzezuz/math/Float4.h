#pragma once

#include <cmath>

// The animation runtime's four-float vector (x, y, z, w), 16-byte aligned: points
// and directions (w carried along), quaternions (x, y, z, w with w the scalar
// part) and per-axis scales.
namespace vuzezuz
{
struct alignas(16) float4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};

inline float4 operator+(const float4& a, const float4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline float4 operator-(const float4& a, const float4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline float4 operator-(const float4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
inline float4 operator*(const float4& a, const float4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
inline float4 operator*(const float4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float4 operator*(float s, const float4& a) { return a * s; }
inline float4 operator/(const float4& a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
inline float4& operator+=(float4& a, const float4& b) { return a = a + b; }
inline float4& operator-=(float4& a, const float4& b) { return a = a - b; }

inline float Dot4(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length3(const float4& a) { return std::sqrt(Dot3(a, a)); }
inline float4 Cross3(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// v / |v| over x, y, z; zero for a zero vector.
inline float4 Normalize3(const float4& v)
{
    const float length = Length3(v);
    return length > 0.0f ? v / length : float4{};
}
inline float4 Lerp(const float4& a, const float4& b, float t) { return a + (b - a) * t; }
inline float4 Max(const float4& a, const float4& b)
{
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z), std::fmax(a.w, b.w)};
}
} // namespace vuzezuz
