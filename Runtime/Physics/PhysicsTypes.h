#pragma once

// Small shared pieces of the 3D physics module: the stored reference to a physics
// material (a class this player does not register, so it never resolves), the
// kit's and the engine's math types converted into each other.

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>

namespace ClassID
{
inline constexpr int32_t PhysicMaterial = 134;
}

struct PhysicMaterialReference
{
    int32_t instanceID = 0;
    // The material object, or null (always null while the class is absent).
    Object* Resolve() const;
};

template <> struct SerializeTraits<PhysicMaterialReference>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr uint64_t kMinimumSerializedSize = 12;
    static const char* GetTypeString() { return "PPtr<PhysicMaterial>"; }
    template <class TransferFunction> static void Transfer(PhysicMaterialReference& data, TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(data.instanceID);
    }
};

inline PhysicsKit::Vec3 ToKit(const Vector3f& v)
{
    return PhysicsKit::Vec3{v.x, v.y, v.z};
}
inline PhysicsKit::Quat ToKit(const Quaternionf& q)
{
    return PhysicsKit::Quat{q.x, q.y, q.z, q.w};
}
inline Vector3f FromKit(const PhysicsKit::Vec3& v)
{
    return Vector3f{v.x, v.y, v.z};
}
inline Quaternionf FromKit(const PhysicsKit::Quat& q)
{
    return Quaternionf{q.x, q.y, q.z, q.w};
}
inline PhysicsKit::Pose MakePose(const Vector3f& position, const Quaternionf& rotation)
{
    return PhysicsKit::Pose{ToKit(rotation), ToKit(position)};
}

// A quaternion passes when finite with a length within 0.01 of 1.
bool IsUnitQuaternion(const Quaternionf& q);
