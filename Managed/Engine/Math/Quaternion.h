#pragma once

// RovedEngine.Quaternion: four floats x, y, z, w (w the real part), the layout
// rotations cross to the engine in. Products and point rotation are managed; the
// Euler conversions and the inverse are the engine's.

#include "Managed/Engine/Math/Vector4.h"

namespace RovedEngine
{
struct Quaternion;

namespace QuaternionCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Quaternion::INTERNAL_CALL_Inverse(RovedEngine.Quaternion&,"
                              "RovedEngine.Quaternion&)",
                              void(Quaternion*, Quaternion*)>
    INTERNAL_CALL_Inverse;
inline constexpr InternalCall<"RovedEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(RovedEngine.Quaternion&,"
                              "RovedEngine.Vector3&)",
                              void(Quaternion*, Vector3*)>
    INTERNAL_CALL_Internal_ToEulerRad;
inline constexpr InternalCall<"RovedEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(RovedEngine.Vector3&,"
                              "RovedEngine.Quaternion&)",
                              void(Vector3*, Quaternion*)>
    INTERNAL_CALL_Internal_FromEulerRad;
} // namespace QuaternionCalls

struct Quaternion
{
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

    static Quaternion get_identity() { return Quaternion{0.0f, 0.0f, 0.0f, 1.0f}; }
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static Quaternion Inverse(Quaternion rotation);

    Vector3 get_eulerAngles();
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Vector3 Internal_NormalizeAngles(Vector3 angles);

    static Quaternion op_Multiply(Quaternion l, Quaternion r)
    {
        return Quaternion{l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
                          l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z};
    }
    static Vector3 op_Multiply(Quaternion q, Vector3 p)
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
        return Vector3{(1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                       (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
                       (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z};
    }
    // Unequal unless the two are the same rotation with the same sign: q and -q differ.
    static bool op_Inequality(Quaternion a, Quaternion b) { return Dot(a, b) <= 0.999999f; }

    int32_t GetHashCode() { return AsVector4().GetHashCode(); }
    bool Equals(System::Object* other);
    // The four components in order: compared and written as a Vector4's.
    System::String* ToString();
    Vector4 AsVector4() const { return Vector4{x, y, z, w}; }

    static void Describe(ri2var::ClassBuilder<Quaternion>& c);
};

// The C# operator spellings of the members above.
inline Quaternion operator*(Quaternion l, Quaternion r)
{
    return Quaternion::op_Multiply(l, r);
}
inline Vector3 operator*(Quaternion q, Vector3 p)
{
    return Quaternion::op_Multiply(q, p);
}
inline bool operator!=(Quaternion a, Quaternion b)
{
    return Quaternion::op_Inequality(a, b);
}
} // namespace RovedEngine
