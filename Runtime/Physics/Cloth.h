#pragma once

// Cloth on a skinned mesh: the renderer's mesh becomes a kit cloth in the cloth
// scene, fed each frame with the skinned positions as motion and separation
// constraints and with its collision spheres and capsules, and the simulated
// positions and normals are written back into the renderer's vertex buffers.
//
// This player registers neither a cloth component nor the sphere and capsule
// collider classes, so no cloth is made from scene data: the renderer (the
// skinned mesh renderer) and the colliders come in through the small interfaces
// below, which a component that carries a cloth fills.

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <vector>

class Cloth;
class Mesh;

// A world pose with its lossy scale, as a transform reports it.
struct ClothTransform
{
    Vector3f position{0, 0, 0};
    Quaternionf rotation{0, 0, 0, 1};
    Vector3f lossyScale{1, 1, 1};

    Vector3f TransformPoint(const Vector3f& point) const;
};

// What the skinned mesh renderer on the cloth's object offers it.
class ClothSkinnedRenderer
{
public:
    virtual ~ClothSkinnedRenderer() = default;
    virtual Mesh* GetSharedMesh() = 0;
    // The world pose of the renderer's root bone.
    virtual ClothTransform GetRootBone() = 0;
    // The renderer's link to the cloth that writes its vertices (null: none).
    virtual void SetCloth(Cloth* cloth) = 0;
};

// A sphere collider as the cloth sees it; a dead one (destroyed or switched off)
// adds nothing.
struct ClothSphereCollider
{
    int32_t instanceID = 0;
    bool live = true;
    ClothTransform transform;
    Vector3f center{0, 0, 0};
    float radius = 0.5f;
};

// A capsule collider: direction 0, 1 or 2 is its axis.
struct ClothCapsuleCollider
{
    bool live = true;
    ClothTransform transform;
    Vector3f center{0, 0, 0};
    float radius = 0.5f;
    float height = 2.0f;
    int32_t direction = 1;
};

// Two sphere colliders: each adds a sphere, two live different ones a capsule.
struct ClothSphereColliderPair
{
    const ClothSphereCollider* first = nullptr;
    const ClothSphereCollider* second = nullptr;
};

// Per particle: how far it may leave its skinned position, and how far behind the
// skinned surface its collision sphere sits.
struct ClothCoefficient
{
    float maxDistance = 3.4028235e38f;
    float collisionSphereDistance = 3.4028235e38f;
};

// The radius and the distance between the two sphere centres of a capsule
// collider under a lossy scale.
struct CapsuleExtent
{
    float radius = 0.0f;
    float length = 0.0f;
};
CapsuleExtent ComputeCapsuleExtent(float radius, float height, int32_t direction, const Vector3f& lossyScale);

class Cloth
{
public:
    // The instance ID names the cloth in its error messages.
    explicit Cloth(int32_t instanceID = 0) : m_InstanceID(instanceID) {}
    ~Cloth();
    Cloth(const Cloth&) = delete;
    Cloth& operator=(const Cloth&) = delete;

    // The renderer on the cloth's object, or null when it has none.
    void SetSkinnedRenderer(ClothSkinnedRenderer* renderer) { m_Renderer = renderer; }

    void Initialize();
    void Release();
    void ApplySettings();
    // Before the step: the renderer's skinned positions (and normals, or null) of
    // this frame, each vertex stride bytes after the last.
    void UpdateFromSkinning(Vector3f* positions, Vector3f* normals, int32_t stride);
    // After the step: the simulated positions (and normals) into those buffers.
    void WriteBack();

    // ---- Settings: stored, then pushed into a live cloth ------------------------
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetUseTethers(bool value);
    void SetUseGravity(bool value);
    void SetDamping(float value);
    void SetInertiaScale(float value);
    void SetFriction(float value);
    void SetCollisionMassScale(float value);
    void SetUseContinuousCollision(bool value);
    void SetUseVirtualParticles(bool value);
    void SetSolverFrequency(float value);
    void SetSleepThreshold(float value);

    float GetBendingStiffness() const { return m_BendingStiffness; }
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    float GetDamping() const { return m_Damping; }
    float GetFriction() const { return m_Friction; }
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    float GetSolverFrequency() const { return m_SolverFrequency; }
    float GetSleepThreshold() const { return m_SleepThreshold; }

    // ---- Constraints and colliders ------------------------------------------------
    void SetCoefficients(const std::vector<ClothCoefficient>& coefficients) { m_Coefficients = coefficients; }
    const std::vector<ClothCoefficient>& GetCoefficients() const { return m_Coefficients; }
    void SetCapsuleColliders(const std::vector<const ClothCapsuleCollider*>& colliders)
    {
        m_CapsuleColliders = colliders;
    }
    void SetSphereColliders(const std::vector<ClothSphereColliderPair>& pairs) { m_SphereColliders = pairs; }
    // 1: the simulated positions as they are; below, blended toward the skinned ones.
    void SetSkinningBlend(float blend) { m_SkinningBlend = blend; }
    // The next update puts every particle back on its skinned position.
    void RequestReset() { m_ResetRequested = true; }

    PhysicsKit::Cloth* GetKitCloth() const { return m_Cloth; }
    bool HasFixedParticles() const { return m_HasFixedParticles; }
    uint32_t GetParticleCount() const { return m_ParticleCount; }
    Vector3f GetBoundsCenter() const { return m_BoundsCenter; }
    Vector3f GetBoundsExtents() const { return m_BoundsExtents; }
    // The instance IDs of the sphere colliders the last collision set used.
    const std::vector<int32_t>& GetUniqueSpheres() const { return m_UniqueSpheres; }

private:
    void SetUpCollisionShapes();
    void BuildCollisionSpheres();
    void StoreWorldBounds();
    void ComputeVertexNormals();
    bool SkinnedMeshChanged() const;

    int32_t m_InstanceID = 0;
    ClothSkinnedRenderer* m_Renderer = nullptr;

    float m_BendingStiffness = 0.0f;
    float m_StretchingStiffness = 1.0f;
    bool m_UseTethers = true;
    bool m_UseGravity = true;
    float m_Damping = 0.0f;
    float m_InertiaScale = 1.0f;
    float m_Friction = 0.5f;
    float m_CollisionMassScale = 0.0f;
    bool m_UseContinuousCollision = true;
    bool m_UseVirtualParticles = false;
    float m_SolverFrequency = 300.0f;
    float m_SleepThreshold = 0.1f;

    std::vector<ClothCoefficient> m_Coefficients;
    std::vector<const ClothCapsuleCollider*> m_CapsuleColliders;
    std::vector<ClothSphereColliderPair> m_SphereColliders;
    std::vector<int32_t> m_UniqueSpheres;
    std::vector<PhysicsKit::ClothCollisionSphere> m_CollisionSpheres;
    std::vector<std::pair<uint32_t, uint32_t>> m_CollisionCapsules;

    PhysicsKit::Cloth* m_Cloth = nullptr;
    PhysicsKit::Scene* m_ClothScene = nullptr;
    Mesh* m_Mesh = nullptr;
    uint32_t m_ParticleCount = 0;
    uint32_t m_VertexCount = 0;
    dynamic_array<uint16_t> m_Remap{kMemPhysics};
    dynamic_array<uint16_t> m_Triangles{kMemPhysics};
    dynamic_array<Vector3f> m_Vertices{kMemPhysics};
    dynamic_array<Vector3f> m_Normals{kMemPhysics};

    Vector3f* m_SkinnedPositions = nullptr;
    Vector3f* m_SkinnedNormals = nullptr;
    int32_t m_SkinnedStride = 0;
    float m_SkinningBlend = 1.0f;
    bool m_ResetRequested = false;
    bool m_HasFixedParticles = false;
    Vector3f m_RootPosition{0, 0, 0};
    Vector3f m_BoundsCenter{0, 0, 0};
    Vector3f m_BoundsExtents{0, 0, 0};
};
