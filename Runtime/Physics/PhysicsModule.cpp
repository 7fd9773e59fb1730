// The physics module as code outside physics reaches it: a thin façade over the
// components, the collision builder and the kit's meshes.

#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMesh.h"
#include "Runtime/Physics/PhysicsBindings.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"

using namespace PhysicsKit;

namespace
{
// Tested as a bit in the options word: 4 or 5 flips the normals, 1 or 2 does not. Any non-zero
// word also makes CookMeshToKitMesh apply its transform.
constexpr uint32_t kFlipNormalsOption = 4;

// The two packed layouts of physics geometry: position, normal, colour and uv,
// without and with tangents.
struct PhysicsVertexFormatRequests
{
    static constexpr uint32_t kChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                          (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    VertexFormatRequest withoutTangents;
    VertexFormatRequest withTangents;
    PhysicsVertexFormatRequests()
    {
        // Both requests are filed from the constructor of a global, so this runs during static
        // initialisation and must not rely on the module or the kit being up.
        VertexFormatRequest::Register(withoutTangents, kChannels);
        VertexFormatRequest::Register(withTangents, kChannels | (1u << kShaderChannelTangent));
    }
} gPhysicsVertexFormats;
constexpr uint16_t kConvexVertexLimit = 256;

// The cast is unchecked: the three rigidbody methods of the module rely on their caller to pass an
// object that really is a Rigidbody.
Rigidbody& BodyOf(Object& object)
{
    return static_cast<Rigidbody&>(object);
}

// Cooks the positions (and triangles) into the stream; false when cooking fails.
bool Cook(MemoryStream& stream, bool convex, const dynamic_array<Vector3f>& vertices,
          const dynamic_array<uint16_t>& triangles, uint32_t options)
{
    Cooking* cooking = GetCooking();
    if (cooking == nullptr)
        return false;
    // A hull is computed from the points alone, so the triangle list and the flip option have no
    // effect on this path.
    if (convex)
    {
        ConvexMeshDesc desc;
        desc.points = BoundedData{vertices.data(), sizeof(Vector3f), uint32_t(vertices.size())};
        desc.flags = kConvexComputeHull;
        desc.vertexLimit = kConvexVertexLimit;
        return cooking->cookConvexMesh(desc, stream);
    }
    TriangleMeshDesc desc;
    desc.points = BoundedData{vertices.data(), sizeof(Vector3f), uint32_t(vertices.size())};
    // A triangle is three 16-bit indices, hence the stride of 6 bytes; 36 indices give 12
    // triangles. The integer division drops an incomplete last triangle.
    desc.triangles = BoundedData{triangles.data(), 6, uint32_t(triangles.size() / 3)};
    // The 16-bit flag has to agree with the uint16_t index list, otherwise the kit would read the
    // indices at the wrong width.
    desc.flags = kMesh16BitIndices | ((options & kFlipNormalsOption) ? kMeshFlipNormals : 0u);
    return cooking->cookTriangleMesh(desc, stream);
}

// Kit objects leave the module as their shared base, so that whoever hands one back,
// knowing its kind or not, gets it released as what it is.
void* Opaque(KitObject* object)
{
    return object;
}

// The pointer goes back through KitObject, the type Opaque turned into void*, because a base part
// need not share its object's address. T itself is not checked, so the caller must name the right
// kind.
template <class T> T* FromOpaque(void* object)
{
    return static_cast<T*>(static_cast<KitObject*>(object));
}

// Shared by freshly cooked and ready-made bytes. The convex flag must match the way the bytes were
// cooked, since the two create calls expect different data. The caller owns the result and hands
// it back through one of the release methods.
void* MeshFromStream(bool convex, MemoryStream& stream)
{
    Physics* physics = GetPhysicsSDK();
    if (physics == nullptr)
        return nullptr;
    if (convex)
        return Opaque(physics->createConvexMesh(stream));
    return Opaque(physics->createTriangleMesh(stream));
}

// The mesh's collision mesh (moved by the matrix when options are given) cooked
// and made into a kit mesh; null when extraction or cooking fails.
void* CookMeshToKitMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t options)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> triangles(kMemTempAlloc), remap(kMemTempAlloc);
    if (!::ExtractCollisionMesh(mesh, vertices, triangles, remap))
        return nullptr;
    // With options at 0 the transform is ignored and the vertices stay in the mesh's own space.
    // The change is made to the extracted copy.
    if (options != 0)
    {
        for (Vector3f& v : vertices)
            v = transform.MultiplyPoint3(v);
    }
    MemoryStream stream(nullptr, 0);
    if (!Cook(stream, convex, vertices, triangles, options))
        return nullptr;
    return MeshFromStream(convex, stream);
}

// The cooked bytes for another target platform (empty when cooking fails); the
// cooking parameters are restored afterwards.
void CookMeshToBytes(Mesh& mesh, bool convex, int32_t targetPlatform, dynamic_array<uint8_t>& bytes)
{
    // Cleared before anything can fail, so the early return and a failed cook both leave an empty
    // list and not the bytes of an earlier call.
    bytes.clear();
    Cooking* cooking = GetCooking();
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> triangles(kMemTempAlloc), remap(kMemTempAlloc);
    if (cooking == nullptr || !::ExtractCollisionMesh(mesh, vertices, triangles, remap))
        return;
    // The parameters belong to the one shared cooking object, so a target platform left behind
    // would leak into later cooks. The early return comes before the change, and the restore runs
    // whether Cook succeeds or not.
    const CookingParams saved = cooking->getParams();
    CookingParams params = saved;
    params.targetPlatform = targetPlatform;
    cooking->setParams(params);
    MemoryStream stream(nullptr, 0);
    if (Cook(stream, convex, vertices, triangles, 0))
        bytes.assign(stream.GetData(), stream.GetData() + stream.GetLength());
    cooking->setParams(saved);
}

// Keeps no state of its own: rigidbody calls go to the component, mesh calls to the helpers above,
// and kit objects cross the interface as void pointers.
class PhysicsModule final : public IPhysics
{
public:
    // The rotation is laid out x, y, z, w, and GetRigidbodyState writes the same order, so a state
    // read from one body can be applied to another as it is.
    void SetRigidbodyState(Object& object, const RigidbodyState& state) override
    {
        Rigidbody& body = BodyOf(object);
        body.SetPosition(Vector3f{state.position[0], state.position[1], state.position[2]});
        body.SetRotation(Quaternionf{state.rotation[0], state.rotation[1], state.rotation[2], state.rotation[3]});
        body.SetVelocity(Vector3f{state.velocity[0], state.velocity[1], state.velocity[2]});
        body.SetAngularVelocity(
            Vector3f{state.angularVelocity[0], state.angularVelocity[1], state.angularVelocity[2]});
    }
    void GetRigidbodyState(Object& object, RigidbodyState& state) override
    {
        const Rigidbody& body = BodyOf(object);
        const Vector3f position = body.GetPosition(), velocity = body.GetVelocity(),
                       angular = body.GetAngularVelocity();
        const Quaternionf rotation = body.GetRotation();
        state = RigidbodyState{{position.x, position.y, position.z},
                               {rotation.x, rotation.y, rotation.z, rotation.w},
                               {velocity.x, velocity.y, velocity.z},
                               {angular.x, angular.y, angular.z}};
    }
    Vector3f GetRigidbodyVelocity(Object& object) override { return BodyOf(object).GetVelocity(); }
    Vector3f GetGravity() override
    {
        // Without a manager the answer is the same vector CreatePhysicsScene gives a new scene.
        PhysicsManager* manager = GetPhysicsManagerIfExists();
        return manager != nullptr ? manager->GetGravity() : Vector3f{0.0f, -9.81f, 0.0f};
    }
    // No capsule collider class is registered in this player: nothing carries a
    // capsule shape to resize.
    void SetCapsuleHeight(Object&, int32_t, float) override {}
    ri2var::Object* CreateScriptCollision(ContactReport& report) override
    {
        // The leading :: selects the free function; without it the name would resolve to this
        // method.
        return reinterpret_cast<ri2var::Object*>(::CreateScriptCollision(report));
    }
    int32_t GetColliderMaterialID(Object& collider) override
    {
        return static_cast<Collider&>(collider).GetMaterialReference();
    }
    // No mesh collider class is registered in this player.
    int32_t GetMeshColliderMeshID(Object&) override { return 0; }
    void* ExtractCollisionMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t options) override
    {
        return CookMeshToKitMesh(mesh, convex, transform, options);
    }
    void ExtractCollisionMeshScaled(Mesh& mesh, bool convex, int32_t targetPlatform,
                                    dynamic_array<uint8_t>& bytes) override
    {
        CookMeshToBytes(mesh, convex, targetPlatform, bytes);
    }
    // ::Cloth is the engine's component; the using directive also brings in PhysicsKit::Cloth, so
    // the plain name would be ambiguous. One stride serves both positions and normals.
    void UpdateClothFromSkinning(::Cloth& cloth, Vector3f* positions, Vector3f* normals, int32_t stride,
                                 bool writeBack) override
    {
        cloth.UpdateFromSkinning(positions, normals, stride);
        if (writeBack)
            cloth.WriteBack();
    }
    void ReleasePhysXObject(void* kitObject) override
    {
        if (kitObject != nullptr)
            FromOpaque<KitObject>(kitObject)->release();
    }
    void* CreateHeightField(uint32_t rows, uint32_t columns) override
    {
        Physics* physics = GetPhysicsSDK();
        HeightFieldDesc desc;
        desc.rows = rows;
        desc.columns = columns;
        // The description carries the grid size but no samples. Null is returned when the kit is
        // not running.
        return physics != nullptr ? Opaque(physics->createHeightField(desc)) : nullptr;
    }
    void ReleaseConvexMesh(void* kitMesh) override
    {
        if (kitMesh != nullptr)
            FromOpaque<ConvexMesh>(kitMesh)->release();
    }
    void ReleaseTriangleMesh(void* kitMesh) override
    {
        if (kitMesh != nullptr)
            FromOpaque<TriangleMesh>(kitMesh)->release();
    }
    void* CreateMeshFromCookedData(bool convex, const uint8_t* bytes, uint32_t size) override
    {
        if (bytes == nullptr || size == 0)
            return nullptr;
        MemoryStream stream(bytes, size);
        return MeshFromStream(convex, stream);
    }
    void FreeCookedData(void* data) override
    {
        // The block must have been allocated under kMemNewDelete, as memory is freed under the
        // label it was allocated with.
        if (data != nullptr)
            FreeWithLabel(data, kMemNewDelete);
    }
};

// Owned by this file from CreatePhysicsModule to DestroyPhysicsModule and lent to the engine
// through SetIPhysics.
PhysicsModule* gModule = nullptr;

void CreatePhysicsModule()
{
    gModule = NewWithLabel<PhysicsModule>(kMemPhysics);
    SetIPhysics(gModule);
}

void DestroyPhysicsModule()
{
    // The interface is withdrawn before the object is deleted, so that nobody can fetch a pointer
    // to freed memory.
    SetIPhysics(nullptr);
    DeleteWithLabel(gModule, kMemPhysics);
    gModule = nullptr;
}

void RegisterPhysicsCallbacks(EngineModuleCallbacks& block)
{
    block.moduleCreate.Register(&CreatePhysicsModule);
    block.moduleShutdown.Register(&DestroyPhysicsModule);
}
} // namespace

// Creates nothing yet: it hands over the function that registers the two callbacks, and the module
// exists once the creation callback has run.
void RegisterPhysicsModule()
{
    SetEngineModuleRegistration(EngineModule::Physics, &RegisterPhysicsCallbacks);
}
