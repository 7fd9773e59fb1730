/*
 * Creates, keeps and frees a mesh's two physics meshes through the physics module, filling a slot
 * just when it is empty.
 */
#include "Runtime/Meshes/CollisionMeshCache.h"

#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Math/Matrix4x4.h"

void CollisionMeshCache::Release()
{
    IPhysics* physics = GetIPhysics();
    if (physics != nullptr && triangleMesh != nullptr)
        physics->ReleaseTriangleMesh(triangleMesh);
    if (physics != nullptr && convexMesh != nullptr)
        physics->ReleaseConvexMesh(convexMesh);
    // Nulling both makes a second Release harmless and lets BuildForUsage fill the slots again.
    triangleMesh = nullptr;
    convexMesh = nullptr;
}

void CollisionMeshCache::BuildForUsage(Mesh& mesh, int32_t usageFlags)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    // A filled slot is kept, so repeated calls create nothing twice. Flags of 6 ask for both
    // meshes.
    if ((usageFlags & 4) != 0 && triangleMesh == nullptr)
        triangleMesh = physics->ExtractCollisionMesh(mesh, false, identity, 0);
    if ((usageFlags & 2) != 0 && convexMesh == nullptr)
        convexMesh = physics->ExtractCollisionMesh(mesh, true, identity, 0);
}

void CollisionMeshCache::TakeCookedData(bool convex, const uint8_t* bytes, uint32_t size)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || size == 0)
        return;
    // A reference, so the assignment below lands in the chosen member.
    void*& slot = convex ? convexMesh : triangleMesh;
    if (slot != nullptr)
        return;
    slot = physics->CreateMeshFromCookedData(convex, bytes, size);
}
