/*
 * Routes each input by its first byte, either to the cooked-mesh reader of the physics kit or to
 * the stored-object reader. Startup must have registered the physics classes and created the
 * physics SDK by then, because ReadCooked uses the SDK and its scene without checking for null.
 * Kit objects made for an input are released before it ends, so the shared scene is handed on
 * without its actor.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Physics/CollisionMesh.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/RegisterPhysicsClasses.h"
#include "Tools/Fuzz/StoredObjects.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstddef>
#include <cstdint>

// libFuzzer target over the 3D physics data the player reads: the kit's cooked
// meshes (triangle and convex, then queried), and the physics manager's settings
// and the collider and rigid-body components in serialized files (every read kind
// the file calls for), checked as loading checks them. The first byte chooses.

namespace
{
bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

void ReadCooked(const uint8_t* data, size_t size, bool convex)
{
    MemoryStream stream(data, uint32_t(size));
    if (convex)
    {
        // A null mesh means the data was refused, which leaves nothing to release. A convex mesh
        // is only asked for its bounds and needs no actor.
        if (PhysicsKit::ConvexMesh* mesh = GetPhysicsSDK()->createConvexMesh(stream))
        {
            PhysicsKit::Geometry geometry;
            geometry.type = PhysicsKit::GeometryType::kConvexMesh;
            geometry.convexMesh = mesh;
            (void)PhysicsKit::GetGeometryBounds(geometry, PhysicsKit::Pose());
            mesh->release();
        }
        return;
    }
    if (PhysicsKit::TriangleMesh* mesh = GetPhysicsSDK()->createTriangleMesh(stream))
    {
        PhysicsKit::Geometry geometry;
        geometry.type = PhysicsKit::GeometryType::kTriangleMesh;
        geometry.triangleMesh = mesh;
        PhysicsKit::RigidActor* actor = GetPhysicsSDK()->createRigidStatic(PhysicsKit::Pose());
        // The shape carries the scene-query flag because a raycast is the only use made of it.
        actor->createShape(geometry, *GetPhysicsSDK()->getMaterial(0), PhysicsKit::kSceneQueryShape);
        GetPhysicsScene()->addActor(*actor);
        PhysicsKit::HitCallback hits(nullptr, 0);
        // The ray starts at y = 10 and points straight down for 100 units, so it ends at y = -90.
        GetPhysicsScene()->raycast(PhysicsKit::Vec3{0, 10, 0}, PhysicsKit::Vec3{0, -1, 0}, 100.0f, hits);
        // The actor goes before the mesh, since its shape still uses that mesh.
        actor->release();
        mesh->release();
    }
}

void ReadObjects(const uint8_t* data, size_t size)
{
    // Box colliders and rigid bodies need no more than being read; the callback does further work
    // for the manager alone.
    ReadStoredObjects(data, size, {ClassID::PhysicsManager, ClassID::BoxCollider, ClassID::Rigidbody}, false,
                      [](int32_t classID, Object& object)
                      {
                          if (classID != ClassID::PhysicsManager)
                              return;
                          const auto& manager = static_cast<PhysicsManager&>(object);
                          // Looks up one partner per layer, not the whole table, and the remainder
                          // keeps the partner in range. With 32 layers, layer 5 would be paired
                          // with 35 % 32 = 3.
                          for (int32_t a = 0; a < PhysicsManager::kLayerCount; ++a)
                              (void)manager.GetIgnoreLayerCollision(a, (a * 7) % PhysicsManager::kLayerCount);
                      });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartSerializedFileTool("PhysicsDataFuzzer", true);
    // Registration is skipped when the class is already known, and must come before any input asks
    // for these classes by ID.
    if (Object::GetRTTIByClassID(ClassID::PhysicsManager) == nullptr)
    {
        RegisterRuntimePhysicsClasses();
        RunClassRegistrations();
    }
    if (GetPhysicsSDK() == nullptr)
        InitializePhysics();
    SetConsoleOutputHook(&SwallowConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3)
    {
    case 0:
        ReadCooked(data + 1, size - 1, false);
        break;
    case 1:
        ReadCooked(data + 1, size - 1, true);
        break;
    default:
        ReadObjects(data + 1, size - 1);
        break;
    }
    return 0;
}
