#pragma once

#include "Runtime/Math/Vector3.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

// Four floats x, y, z, w; w is the real part. Rotations are unit quaternions.
struct Quaternionf
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    bool operator==(const Quaternionf&) const = default;

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
};

static_assert(std::is_trivially_copyable_v<Quaternionf> && sizeof(Quaternionf) == 16);

// The order in which Euler angles are applied; the name lists the axes in the order
// the rotations act on a vector (kRotationOrderXYZ turns about X first, Z last).
enum RotationOrder : int32_t
{
    kRotationOrderXYZ = 0,
    kRotationOrderXZY = 1,
    kRotationOrderYZX = 2,
    kRotationOrderYXZ = 3,
    kRotationOrderZXY = 4,
    kRotationOrderZYX = 5,
};

// The Hamilton product a ⊗ b: the rotation b followed by the rotation a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Quaternionf operator-(const Quaternionf& q)
{
    return Quaternionf{-q.x, -q.y, -q.z, -q.w};
}
inline Quaternionf operator*(const Quaternionf& q, float s)
{
    return Quaternionf{q.x * s, q.y * s, q.z * s, q.w * s};
}
inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline Quaternionf Normalize(const Quaternionf& q)
{
    float length = std::sqrt(Dot(q, q));
    return Quaternionf{q.x / length, q.y / length, q.z / length, q.w / length};
}
// The inverse of a unit quaternion (its conjugate).
inline Quaternionf Inverse(const Quaternionf& q)
{
    return Quaternionf{-q.x, -q.y, -q.z, q.w};
}

// The point p rotated by the unit quaternion q, through the rotation matrix's rows
// built from the doubled components (no normalisation of q).
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& p)
{
    const float x2 = q.x * 2.0f;
    const float y2 = q.y * 2.0f;
    const float z2 = q.z * 2.0f;
    const float xx = q.x * x2;
    const float yy = q.y * y2;
    const float zz = q.z * z2;
    const float xy = q.x * y2;
    const float xz = q.x * z2;
    const float yz = q.y * z2;
    const float wx = q.w * x2;
    const float wy = q.w * y2;
    const float wz = q.w * z2;
    return Vector3f{(1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                    (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
                    (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z};
}

// Builds the rotation from angles in radians: the product of the three axis
// rotations for the order, the first-applied one rightmost.
Quaternionf QuaternionFromEulerRad(const Vector3f& euler, RotationOrder order);
// The angles in radians that QuaternionFromEulerRad turns back into q. Near gimbal
// lock the first-applied angle is 0 and the last-applied one takes the whole turn.
Vector3f QuaternionToEulerRad(const Quaternionf& q, RotationOrder order);
// Spherical interpolation along the shorter arc; nearly parallel inputs are
// interpolated linearly and normalised.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
// The rotation whose forward (z) axis is forward and whose up axis lies as close to
// up as possible; false (q untouched) when forward is too short or parallel to up.
bool LookRotation(const Vector3f& forward, const Vector3f& up, Quaternionf& q);
