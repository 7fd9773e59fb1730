/*
 * Gives tests a complete physics interface with no physics behind it. Calls without a result do
 * nothing, and those with one return an empty vector, zero or null. A derived class overrides just
 * the calls it wants to observe.
 */
#pragma once

#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Math/Vector3.h"

// A physics module that answers every call with nothing: tests override the calls
// whose traffic they watch.
class PhysicsStandIn : public IPhysics
{
public:
    void SetRigidbodyState(Object&, const RigidbodyState&) override {}
    // The caller's state is left as it was, so fields it did not set beforehand are not filled in
    // here.
    void GetRigidbodyState(Object&, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(Object&) override { return {}; }
    Vector3f GetGravity() override { return {}; }
    void SetCapsuleHeight(Object&, int32_t, float) override {}
    ri2var::Object* CreateScriptCollision(ContactReport&) override { return nullptr; }
    int32_t GetColliderMaterialID(Object&) override { return 0; }
    int32_t GetMeshColliderMeshID(Object&) override { return 0; }
    void* ExtractCollisionMesh(Mesh&, bool, const Matrix4x4f&, uint32_t) override { return nullptr; }
    void ExtractCollisionMeshScaled(Mesh&, bool, int32_t, dynamic_array<uint8_t>&) override {}
    void UpdateClothFromSkinning(Cloth&, Vector3f*, Vector3f*, int32_t, bool) override {}
    // The release calls ignore their pointer; an override that creates real objects must also
    // override the matching release.
    void ReleasePhysXObject(void*) override {}
    void* CreateHeightField(uint32_t, uint32_t) override { return nullptr; }
    void ReleaseConvexMesh(void*) override {}
    void ReleaseTriangleMesh(void*) override {}
    void* CreateMeshFromCookedData(bool, const uint8_t*, uint32_t) override { return nullptr; }
    void FreeCookedData(void*) override {}
};
