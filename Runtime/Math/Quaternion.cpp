#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>

Quaternionf QuaternionFromEulerRad(const Vector3f& euler, RotationOrder order)
{
    Quaternionf qx{std::sin(euler.x / 2.0f), 0.0f, 0.0f, std::cos(euler.x / 2.0f)};
    Quaternionf qy{0.0f, std::sin(euler.y / 2.0f), 0.0f, std::cos(euler.y / 2.0f)};
    Quaternionf qz{0.0f, 0.0f, std::sin(euler.z / 2.0f), std::cos(euler.z / 2.0f)};
    switch (order)
    {
    case kRotationOrderXYZ:
        return qz * qy * qx;
    case kRotationOrderXZY:
        return qy * qz * qx;
    case kRotationOrderYZX:
        return qx * qz * qy;
    case kRotationOrderYXZ:
        return qz * qx * qy;
    case kRotationOrderZXY:
        return qy * qx * qz;
    case kRotationOrderZYX:
        return qx * qy * qz;
    }
    return Quaternionf{};
}

namespace
{
struct EulerAxes
{
    int first;  // applied first (the rightmost factor)
    int middle; // the angle found with asin
    int last;   // applied last
};

// The axes of each order. For an even (cyclic) axis sequence R = R_last·R_middle·R_first
// has the layout of Rz·Ry·Rx; for an odd one every angle's sign flips.
constexpr EulerAxes kEulerAxes[6] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
constexpr float kParity[6] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
} // namespace

Vector3f QuaternionToEulerRad(const Quaternionf& q, RotationOrder order)
{
    if (order < kRotationOrderXYZ || order > kRotationOrderZYX)
        return Vector3f{};

    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Half of each off-diagonal term of q's rotation matrix, [row][column].
    float half[3][3] = {};
    half[1][0] = x * y + z * w;
    half[0][1] = x * y - z * w;
    half[2][0] = x * z - y * w;
    half[0][2] = x * z + y * w;
    half[2][1] = y * z + x * w;
    half[1][2] = y * z - x * w;
    float r[3][3];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            r[row][column] = 2.0f * half[row][column];
    r[0][0] = w * w + x * x - y * y - z * z;
    r[1][1] = w * w - x * x + y * y - z * z;
    r[2][2] = w * w - x * x - y * y + z * z;

    const EulerAxes axes = kEulerAxes[order];
    const int a = axes.first, b = axes.middle, c = axes.last;
    const float s = kParity[order];

    float angles[3];
    angles[b] = std::asin(std::clamp(r[c][a], -1.0f, 1.0f)) * -s;
    if (std::fabs(half[c][a]) >= 0.499999f)
    {
        // Gimbal lock: the first and the last rotation turn about the same axis, so the
        // last one carries the whole turn.
        angles[a] = 0.0f;
        angles[c] = std::atan2(-s * r[a][b], r[b][b]);
    }
    else
    {
        angles[a] = std::atan2(s * r[c][b], r[c][c]);
        angles[c] = std::atan2(s * r[b][a], r[a][a]);
    }
    return Vector3f{angles[0], angles[1], angles[2]};
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float d = Dot(a, b);
    Quaternionf target = b;
    if (d < 0.0f)
    {
        target = -b;
        d = -d;
    }
    if (d < 0.95f)
    {
        float theta = std::acos(d);
        float weightA = std::sin((1.0f - t) * theta);
        float weightB = std::sin(t * theta);
        float sinTheta = std::sin(theta);
        return Quaternionf{
            (a.x * weightA + target.x * weightB) / sinTheta, (a.y * weightA + target.y * weightB) / sinTheta,
            (a.z * weightA + target.z * weightB) / sinTheta, (a.w * weightA + target.w * weightB) / sinTheta};
    }
    return Normalize(a + (target - a) * t);
}

bool LookRotation(const Vector3f& forward, const Vector3f& up, Quaternionf& q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, m))
        return false;
    q = MatrixToQuaternion(m);
    return true;
}
