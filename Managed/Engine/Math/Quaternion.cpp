#include "Managed/Engine/Math/Quaternion.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;
// 0.0001 radians in degrees: an angle this close below 0 stays negative rather
// than reading as almost 360.
constexpr float kNegativeAngleSlack = -0.005729578f;
constexpr float kFullTurnSlack = 359.99426f;

float NormalizeEulerAngle(float angle)
{
    if (angle < kNegativeAngleSlack)
        return angle + 360.0f;
    if (angle > kFullTurnSlack)
        return angle + -360.0f;
    return angle;
}
} // namespace

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    Quaternion result{};
    QuaternionCalls::INTERNAL_CALL_Inverse(&rotation, &result);
    return result;
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 result{};
    QuaternionCalls::INTERNAL_CALL_Internal_ToEulerRad(&rotation, &result);
    return result;
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion result{};
    QuaternionCalls::INTERNAL_CALL_Internal_FromEulerRad(&euler, &result);
    return result;
}

Vector3 Quaternion::Internal_NormalizeAngles(Vector3 angles)
{
    return Vector3{NormalizeEulerAngle(angles.x), NormalizeEulerAngle(angles.y), NormalizeEulerAngle(angles.z)};
}

Vector3 Quaternion::get_eulerAngles()
{
    return Internal_NormalizeAngles(Vector3::op_Multiply(Internal_ToEulerRad(*this), kDegreesPerRadian));
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    return Internal_FromEulerRad(Vector3::op_Multiply(Vector3{x, y, z}, kRadiansPerDegree));
}

Quaternion Quaternion::Euler(Vector3 euler)
{
    return Internal_FromEulerRad(Vector3::op_Multiply(euler, kRadiansPerDegree));
}

bool Quaternion::Equals(System::Object* other)
{
    if (other == nullptr || ObjectGetClass(other) != ClassOf<Quaternion>())
        return false;
    const Quaternion q = Unbox<Quaternion>(other);
    return AsVector4().EqualsExactly(q.AsVector4());
}

System::String* Quaternion::ToString()
{
    return AsVector4().ToString();
}

void Quaternion::Describe(ClassBuilder<Quaternion>& c)
{
    using Self = Quaternion;
    c.Name("RovedEngine", "Quaternion")
        .Serializable()
        .RI2VAR_FIELD(x)
        .RI2VAR_FIELD(y)
        .RI2VAR_FIELD(z)
        .RI2VAR_FIELD(w)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_identity)
        .RI2VAR_METHOD(Dot)
        .RI2VAR_METHOD(Inverse)
        .RI2VAR_METHOD(get_eulerAngles)
        .RI2VAR_OVERLOAD(Euler, Quaternion(float, float, float))
        .RI2VAR_OVERLOAD(Euler, Quaternion(Vector3))
        .RI2VAR_METHOD(Internal_ToEulerRad, kMethodPrivate)
        .RI2VAR_METHOD(Internal_FromEulerRad, kMethodPrivate)
        .RI2VAR_METHOD(Internal_NormalizeAngles, kMethodPrivate)
        .RI2VAR_OVERLOAD(op_Multiply, Quaternion(Quaternion, Quaternion))
        .RI2VAR_OVERLOAD(op_Multiply, Vector3(Quaternion, Vector3))
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine
