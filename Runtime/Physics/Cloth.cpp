/*
 * Builds a simulated cloth from a skinned mesh and puts the simulated shape into the skinned
 * vertices. Initialize turns the mesh into particles and triangles, cooks a fabric and creates the
 * cloth; UpdateFromSkinning then feeds the skinned pose in as constraints, and WriteBack, run
 * after it on the same buffers, copies the particles back. m_Remap links the two sides: it gives
 * the particle of a mesh vertex, and several vertices can share one. The setters store their value
 * whether or not a cloth exists, and ApplySettings replays the stored values on a new one.
 */
#include "Runtime/Physics/Cloth.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/CollisionMesh.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/PhysicsTypes.h"

#include <algorithm>
#include <cmath>

namespace
{
// Stands for no limit and is compared exactly, so it must reach those comparisons unscaled.
constexpr float kClothUnlimited = 3.4028235e38f;
constexpr float kClothMinimumExtent = 1e-5f;

constexpr const char* kClothAtLeastZero = "value must be greater than or equal to 0";
constexpr const char* kClothAboveZero = "value must be greater than 0";
constexpr const char* kClothAtMostOne = "value must be smaller than or equal to 1";
constexpr const char* kClothAtLeastOne = "value must be greater than or equal to 1";

// Out-of-range values are logged (without object) and replaced by the bound.
float CheckedClothUnit(float value, bool zeroAllowed)
{
    // NaN fails this comparison too and comes back as 0; 1.5 passes it and is cut to 1 by the next
    // check.
    ROVED_CHECK(zeroAllowed ? value >= 0.0f : value > 0.0f, 0.0f, "%s",
                zeroAllowed ? kClothAtLeastZero : kClothAboveZero);
    ROVED_CHECK(value <= 1.0f, 1.0f, "%s", kClothAtMostOne);
    return value;
}

float CheckedClothAtLeast(float value, float bound, const char* message)
{
    ROVED_CHECK(value >= bound, bound, "%s", message);
    return value;
}

// A collision sphere cannot stretch unevenly, so its radius follows the largest axis whatever the
// sign: (1, -3, 2) gives 3.
float MaxAbsScale(const Vector3f& v)
{
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// The rotation that turns the capsule's x axis onto its direction.
Quaternionf CapsuleAxisRotation(int32_t direction)
{
    switch (direction)
    {
    // Both turns are quarter turns, written as the sine and cosine of 45 degrees. They lead x to
    // -y and -z; the sign makes no difference, since BuildCollisionSpheres puts an equal sphere at
    // both ends.
    case 1:
        return Quaternionf{0, 0, -0.70710677f, 0.70710677f};
    case 2:
        return Quaternionf{0, 0.70710677f, 0, 0.70710677f};
    default:
        return Quaternionf{0, 0, 0, 1};
    }
}

// The stride counts bytes, not vectors, so positions can sit between other vertex data: stride 32
// and index 3 give byte 96.
Vector3f& StridedVertex(Vector3f* base, int32_t stride, uint32_t index)
{
    return *reinterpret_cast<Vector3f*>(reinterpret_cast<uint8_t*>(base) + size_t(stride) * index);
}
} // namespace

Vector3f ClothTransform::TransformPoint(const Vector3f& point) const
{
    return position + RotateVectorByQuat(rotation, Scale(point, lossyScale));
}

// The length is the distance between the centres of the end spheres, not the full height. Radius
// 0.5, height 2, direction 1 and scale (1, 2, 3) give a radius of 0.5 * 3 = 1.5 and a length of 2
// * 2 - 3 = 1. If the caps use up the whole height, the length drops to the minimum and the
// capsule is almost a sphere.
CapsuleExtent ComputeCapsuleExtent(float radius, float height, int32_t direction, const Vector3f& lossyScale)
{
    const Vector3f scale = Abs(lossyScale);
    const int32_t axis = std::clamp(direction, 0, 2);
    const float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
    const float across = axis == 0   ? std::max(scale.y, scale.z)
                         : axis == 1 ? std::max(scale.x, scale.z)
                                     : std::max(scale.x, scale.y);
    CapsuleExtent extent;
    extent.radius = std::max(radius * across, kClothMinimumExtent);
    extent.length =
        std::max(std::max(std::fabs(height * along), kClothMinimumExtent) - 2.0f * extent.radius, kClothMinimumExtent);
    return extent;
}

Cloth::~Cloth()
{
    Release();
}

// ---- Building and releasing --------------------------------------------------------

void Cloth::Release()
{
    if (m_Cloth != nullptr)
    {
        // The fabric is reached only through the cloth, so it is fetched first and released after
        // the cloth that uses it.
        PhysicsKit::ClothFabric* fabric = m_Cloth->getFabric();
        m_Cloth->release();
        fabric->release();
        m_Cloth = nullptr;
    }
    m_ClothScene = nullptr;
    // Initialize registers with the renderer before the build can fail, so the link is undone even
    // when there is no cloth. m_Mesh and m_Coefficients are left as they are.
    if (m_Renderer != nullptr)
        m_Renderer->SetCloth(nullptr);
    m_ParticleCount = 0;
    m_VertexCount = 0;
}

bool Cloth::SkinnedMeshChanged() const
{
    Mesh* mesh = m_Renderer != nullptr ? m_Renderer->GetSharedMesh() : nullptr;
    return mesh != m_Mesh || (mesh != nullptr && mesh->GetVertexCount() != m_VertexCount);
}

void Cloth::ComputeVertexNormals()
{
    m_Normals.resize(m_Vertices.size());
    std::fill(m_Normals.begin(), m_Normals.end(), Vector3f{0, 0, 0});
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        // The cross product is left unnormalised: its length is twice the triangle's area, so
        // larger faces weigh more in the sum.
        const Vector3f face = Cross(m_Vertices[b] - m_Vertices[a], m_Vertices[c] - m_Vertices[a]);
        m_Normals[a] += face;
        m_Normals[b] += face;
        m_Normals[c] += face;
    }
    for (Vector3f& normal : m_Normals)
    {
        const float length = Magnitude(normal);
        // Unused vertices and faces that cancel out give a sum near zero, which becomes a zero
        // normal instead of a division by almost nothing.
        normal = length > kClothMinimumExtent ? normal / length : Vector3f{0, 0, 0};
    }
}

// An early return leaves m_Cloth null, which the setters, UpdateFromSkinning and WriteBack test
// before they touch the cloth. Order matters: degenerate triangles go before cooking, and fixed
// particles are found before ApplySettings, since SetUseTethers reads that result.
void Cloth::Initialize()
{
    Release();
    ROVED_CHECK_OBJECT_VOID(m_Renderer != nullptr, m_InstanceID,
                            "Cannot initialize Cloth: Missing SkinnedMeshRenderer component");
    m_Renderer->SetCloth(this);
    Mesh* mesh = m_Renderer->GetSharedMesh();
    if (mesh == nullptr)
        return;

    const ClothTransform root = m_Renderer->GetRootBone();
    m_RootPosition = root.position;
    if (m_Mesh != nullptr && (m_Mesh != mesh || (m_VertexCount != 0 && mesh->GetVertexCount() != m_VertexCount)))
        m_Coefficients.clear();
    m_Mesh = mesh;

    ROVED_CHECK_OBJECT_VOID(::ExtractCollisionMesh(*mesh, m_Vertices, m_Triangles, m_Remap), m_InstanceID,
                            "Cannot initialize Cloth: Unable to extract collision mesh");
    // A degenerate triangle is overwritten by the last one and the list shrinks.
    for (size_t t = 0; t + 2 < m_Triangles.size();)
    {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        if (a != b && b != c && a != c)
        {
            t += 3;
            continue;
        }
        // t stays put, so the triangle moved in is tested as well. With nine indices and a
        // degenerate first triangle, the third moves to the front and six indices remain.
        const size_t last = m_Triangles.size() - 3;
        std::copy(m_Triangles.begin() + last, m_Triangles.end(), m_Triangles.begin() + t);
        m_Triangles.resize_uninitialized(last);
    }
    ComputeVertexNormals();
    m_ClothScene = GetClothScene();
    ROVED_CHECK_OBJECT_VOID(m_ClothScene != nullptr, m_InstanceID, "Cannot initialize Cloth: no physics");
    const Vector3f gravity = FromKit(m_ClothScene->getGravity());

    m_ParticleCount = uint32_t(m_Vertices.size());
    m_VertexCount = mesh->GetVertexCount();
    m_Coefficients.resize(m_ParticleCount);
    for (Vector3f& vertex : m_Vertices)
        vertex = RotateVectorByQuat(root.rotation, Scale(vertex, root.lossyScale));

    std::vector<PhysicsKit::ClothParticle> particles(m_ParticleCount);
    m_HasFixedParticles = false;
    bool anyFree = false;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        // A maxDistance of 0 pins the particle: an inverse weight of 0 means infinite mass, so
        // forces do not move it.
        const bool free = m_Coefficients[i].maxDistance > 0.0f;
        particles[i] = PhysicsKit::ClothParticle{ToKit(m_Vertices[i]), free ? 1.0f : 0.0f};
        anyFree = anyFree || free;
        m_HasFixedParticles = m_HasFixedParticles || !free;
    }
    if (!anyFree)
    {
        LogString("All cloth particles are fixed so the Cloth component is not initialized", m_InstanceID);
        // m_VertexCount keeps the mesh's count, so SkinnedMeshChanged stays false and the next
        // frame does not try again with the same mesh.
        m_ParticleCount = 0;
        return;
    }

    PhysicsKit::ClothMeshDesc desc;
    desc.points = particles.data();
    desc.pointStride = sizeof(PhysicsKit::ClothParticle);
    desc.pointCount = m_ParticleCount;
    desc.inverseWeights = &particles[0].inverseWeight;
    desc.triangles = m_Triangles.data();
    desc.triangleCount = uint32_t(m_Triangles.size() / 3);
    PhysicsKit::ClothFabric* fabric =
        PhysicsKit::CookClothFabric(desc, ToKit(RotateVectorByQuat(Inverse(root.rotation), gravity)), true);
    if (fabric == nullptr)
    {
        ErrorString("Cannot initialize Cloth: Could not create PhysX PxClothFabric", m_InstanceID);
        m_ParticleCount = 0;
        return;
    }

    m_Cloth = GetPhysicsSDK()->createCloth(PhysicsKit::Pose{}, *fabric, particles.data(), 0);
    if (m_Cloth == nullptr)
    {
        // Release finds the fabric through m_Cloth, which is null here, so the fabric has to be
        // released on the spot.
        fabric->release();
        ErrorString("Cannot initialize Cloth: Could not create the cloth", m_InstanceID);
        m_ParticleCount = 0;
        return;
    }
    SetUpCollisionShapes();
    m_Cloth->userData = this;
    m_ClothScene->addActor(*m_Cloth);
    // WriteBack must not write to buffers from before the rebuild; it does nothing until
    // UpdateFromSkinning supplies new ones.
    m_SkinnedPositions = nullptr;
    m_SkinnedNormals = nullptr;
    StoreWorldBounds();
    ApplySettings();
}

void Cloth::StoreWorldBounds()
{
    const PhysicsKit::Bounds bounds = m_Cloth->getWorldBounds(1.0f);
    const Vector3f minimum = FromKit(bounds.minimum), maximum = FromKit(bounds.maximum);
    m_BoundsCenter = (minimum + maximum) * 0.5f;
    m_BoundsExtents = (maximum - minimum) * 0.5f;
}

// ---- Collision spheres and capsules ------------------------------------------------

void Cloth::BuildCollisionSpheres()
{
    m_UniqueSpheres.clear();
    m_CollisionSpheres.clear();
    m_CollisionCapsules.clear();
    const ClothTransform root = m_Renderer != nullptr ? m_Renderer->GetRootBone() : ClothTransform{};
    const Quaternionf toLocal = Inverse(root.rotation);
    auto local = [&](const Vector3f& world) { return RotateVectorByQuat(toLocal, world - root.position); };

    std::vector<const ClothSphereCollider*> spheres;
    // A sphere shared by pairs is listed once. Pairs (A, B), (B, C) and (C, null) give the spheres
    // A, B, C and the capsules (0, 1) and (1, 2). A live sphere without a partner is still listed.
    auto indexOf = [&](const ClothSphereCollider* collider) -> int32_t
    {
        if (collider == nullptr || !collider->live)
            return -1;
        for (size_t i = 0; i < spheres.size(); ++i)
            if (spheres[i] == collider)
                return int32_t(i);
        spheres.push_back(collider);
        return int32_t(spheres.size() - 1);
    };
    for (const ClothSphereColliderPair& pair : m_SphereColliders)
    {
        const int32_t first = indexOf(pair.first), second = indexOf(pair.second);
        if (first >= 0 && second >= 0 && first != second)
            m_CollisionCapsules.emplace_back(uint32_t(first), uint32_t(second));
    }
    for (const ClothSphereCollider* sphere : spheres)
    {
        // Keeps the order of the local list, since the capsules above already refer to spheres by
        // their position in it.
        m_UniqueSpheres.push_back(sphere->instanceID);
        const float radius = std::max(sphere->radius * MaxAbsScale(sphere->transform.lossyScale), kClothMinimumExtent);
        m_CollisionSpheres.push_back({ToKit(local(sphere->transform.TransformPoint(sphere->center))), radius});
    }
    for (const ClothCapsuleCollider* capsule : m_CapsuleColliders)
    {
        if (capsule == nullptr || !capsule->live)
            continue;
        const CapsuleExtent extent =
            ComputeCapsuleExtent(capsule->radius, capsule->height, capsule->direction, capsule->transform.lossyScale);
        const Vector3f centre = capsule->transform.TransformPoint(capsule->center);
        const Quaternionf axis = capsule->transform.rotation * CapsuleAxisRotation(capsule->direction);
        const Vector3f half = RotateVectorByQuat(axis, Vector3f{extent.length * 0.5f, 0, 0});
        // Capsule ends come after the pair spheres, so earlier indices still hold: with three
        // spheres in the list, the first capsule uses 3 and 4.
        const uint32_t first = uint32_t(m_CollisionSpheres.size());
        m_CollisionSpheres.push_back({ToKit(local(centre + half)), extent.radius});
        m_CollisionSpheres.push_back({ToKit(local(centre - half)), extent.radius});
        m_CollisionCapsules.emplace_back(first, first + 1);
    }
}

void Cloth::SetUpCollisionShapes()
{
    BuildCollisionSpheres();
    // Spheres go first because the capsules name them by index.
    m_Cloth->setCollisionSpheres(m_CollisionSpheres.data(), uint32_t(m_CollisionSpheres.size()));
    for (const auto& [first, second] : m_CollisionCapsules)
        m_Cloth->addCollisionCapsule(first, second);
}

// ---- Each frame ------------------------------------------------------------------

void Cloth::UpdateFromSkinning(Vector3f* positions, Vector3f* normals, int32_t stride)
{
    if (SkinnedMeshChanged())
        Initialize();
    if (m_Cloth == nullptr || positions == nullptr)
        return;
    const ClothTransform root = m_Renderer->GetRootBone();
    m_Cloth->setTargetPose(MakePose(root.position, root.rotation));

    // The request is cleared only once a cloth exists, so one made earlier waits for the first
    // update that has it.
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        // Copying the current particles keeps their inverse weights while the positions are
        // replaced. Both states get the same array, so no difference between them is left to act
        // as velocity.
        std::vector<PhysicsKit::ClothParticle> particles(m_Cloth->getParticles(),
                                                         m_Cloth->getParticles() + m_ParticleCount);
        for (uint32_t v = 0; v < m_VertexCount && v < m_Remap.size(); ++v)
            particles[m_Remap[v]].position = ToKit(StridedVertex(positions, stride, v));
        m_Cloth->setParticles(particles.data(), particles.data());
        m_Cloth->setGlobalPose(MakePose(root.position, root.rotation));
        m_Cloth->clearInterpolation();
    }

    const float scale = (root.lossyScale.x + root.lossyScale.y + root.lossyScale.z) / 3.0f;
    std::vector<PhysicsKit::ClothParticleMotionConstraint> motion(m_ParticleCount);
    bool anyFinite = false;
    for (uint32_t v = 0; v < m_VertexCount && v < m_Remap.size(); ++v)
    {
        const uint16_t p = m_Remap[v];
        const float maxDistance = m_Coefficients[p].maxDistance;
        motion[p].position = ToKit(StridedVertex(positions, stride, v));
        // Distances follow the mean axis scale: (1, 2, 3) gives 2, so 0.5 becomes a radius of 1.
        // The unlimited value is left alone, since a scale above 1 would overflow it to infinity.
        motion[p].radius = maxDistance == kClothUnlimited ? maxDistance : maxDistance * scale;
        anyFinite = anyFinite || maxDistance != kClothUnlimited;
    }
    // WriteBack blends with the positions held in these constraints, so a blend other than 1 needs
    // them even when no particle is limited.
    if (anyFinite || m_SkinningBlend != 1.0f)
        m_Cloth->setMotionConstraints(motion.data());
    else if (m_Cloth->getNbMotionConstraints() != 0)
        m_Cloth->setMotionConstraints(nullptr);

    if (normals != nullptr)
    {
        const float reach = Magnitude(m_Mesh->GetLocalAABB().m_Extent);
        std::vector<PhysicsKit::ClothParticleSeparationConstraint> separation(m_ParticleCount);
        bool anySeparation = false;
        for (uint32_t v = 0; v < m_VertexCount && v < m_Remap.size(); ++v)
        {
            const uint16_t p = m_Remap[v];
            // The constraint is a sphere behind the skinned vertex that the particle must stay out
            // of. With maxDistance 0.5, collisionSphereDistance 0.1, a reach of 5 and scale 1, e
            // is 1 and d is 1.1, so the sphere's surface lies 0.1 behind the vertex. The cap by
            // reach keeps e finite where maxDistance is unlimited.
            const float e = std::min(reach, 2.0f * m_Coefficients[p].maxDistance);
            const float d = m_Coefficients[p].collisionSphereDistance + e;
            separation[p].position = ToKit(StridedVertex(positions, stride, v) - StridedVertex(normals, stride, v) * d);
            separation[p].radius = scale * e;
            // An unlimited collisionSphereDistance swallows the far smaller e in float rounding,
            // so d equals the limit and the particle does not count.
            anySeparation = anySeparation || d < kClothUnlimited;
        }
        if (anySeparation)
            m_Cloth->setSeparationConstraints(separation.data());
    }
    else if (m_Cloth->getNbSeparationConstraints() != 0)
        m_Cloth->setSeparationConstraints(nullptr);

    // Kept as plain pointers for WriteBack, so the buffers must stay valid until it has run.
    m_SkinnedPositions = positions;
    m_SkinnedNormals = normals;
    m_SkinnedStride = stride;
    SetUpCollisionShapes();
}

void Cloth::WriteBack()
{
    if (m_SkinnedPositions == nullptr || m_Cloth == nullptr)
        return;
    const PhysicsKit::ClothParticle* particles = m_Cloth->getParticles();
    const PhysicsKit::ClothParticleMotionConstraint* motion = m_Cloth->getMotionConstraints();
    // m_SkinningBlend is the share of the simulated shape: at 0.25 a vertex gets a quarter of the
    // particle's position and three quarters of the skinned one.
    const bool blend = m_SkinningBlend != 1.0f && motion != nullptr;
    for (uint32_t v = 0; v < m_VertexCount && v < m_Remap.size(); ++v)
    {
        const uint16_t p = m_Remap[v];
        Vector3f position = FromKit(particles[p].position);
        if (blend)
            position = position * m_SkinningBlend + FromKit(motion[p].position) * (1.0f - m_SkinningBlend);
        // Stored per particle as well, because ComputeVertexNormals works on m_Vertices.
        m_Vertices[p] = position;
        StridedVertex(m_SkinnedPositions, m_SkinnedStride, v) = position;
    }
    if (m_SkinnedNormals != nullptr)
    {
        ComputeVertexNormals();
        for (uint32_t v = 0; v < m_VertexCount && v < m_Remap.size(); ++v)
            StridedVertex(m_SkinnedNormals, m_SkinnedStride, v) = m_Normals[m_Remap[v]];
    }
    StoreWorldBounds();
}

// ---- Settings --------------------------------------------------------------------

void Cloth::SetBendingStiffness(float value)
{
    m_BendingStiffness = CheckedClothUnit(value, true);
    if (m_Cloth == nullptr)
        return;
    // Read, changed and written back so that the other fields of the phase's config keep their
    // values.
    PhysicsKit::ClothStretchConfig config = m_Cloth->getStretchConfig(PhysicsKit::kClothPhaseBending);
    config.stiffness = m_BendingStiffness;
    m_Cloth->setStretchConfig(PhysicsKit::kClothPhaseBending, config);
}

void Cloth::SetStretchingStiffness(float value)
{
    m_StretchingStiffness = CheckedClothUnit(value, false);
    if (m_Cloth == nullptr)
        return;
    for (PhysicsKit::ClothFabricPhaseType type : {PhysicsKit::kClothPhaseVertical, PhysicsKit::kClothPhaseHorizontal})
    {
        PhysicsKit::ClothStretchConfig config = m_Cloth->getStretchConfig(type);
        config.stiffness = m_StretchingStiffness;
        m_Cloth->setStretchConfig(type, config);
    }
}

void Cloth::SetUseTethers(bool value)
{
    m_UseTethers = value;
    // Tethers hold particles to fixed ones, so with none fixed the first value is 0. m_UseTethers
    // still keeps the setting for the next rebuild.
    if (m_Cloth != nullptr)
        m_Cloth->setTetherConfig(PhysicsKit::ClothTetherConfig{value && m_HasFixedParticles ? 1.0f : 0.0f, 1.0f});
}

void Cloth::SetUseGravity(bool value)
{
    m_UseGravity = value;
    if (m_Cloth != nullptr)
        m_Cloth->setActorFlag(PhysicsKit::kDisableGravity, !value);
}

void Cloth::SetDamping(float value)
{
    m_Damping = CheckedClothUnit(value, true);
    if (m_Cloth != nullptr)
        m_Cloth->setDampingCoefficient(PhysicsKit::Vec3{m_Damping, m_Damping, m_Damping});
}

void Cloth::SetInertiaScale(float value)
{
    m_InertiaScale = value;
    if (m_Cloth == nullptr)
        return;
    m_Cloth->setLinearInertiaScale(PhysicsKit::Vec3{value, value, value});
    m_Cloth->setAngularInertiaScale(PhysicsKit::Vec3{value, value, value});
}

void Cloth::SetFriction(float value)
{
    m_Friction = CheckedClothUnit(value, true);
    if (m_Cloth != nullptr)
        m_Cloth->setFrictionCoefficient(m_Friction);
}

void Cloth::SetCollisionMassScale(float value)
{
    m_CollisionMassScale = CheckedClothAtLeast(value, 0.0f, kClothAtLeastZero);
    if (m_Cloth != nullptr)
        m_Cloth->setCollisionMassScale(m_CollisionMassScale);
}

void Cloth::SetUseContinuousCollision(bool value)
{
    m_UseContinuousCollision = value;
    if (m_Cloth != nullptr)
        m_Cloth->setClothFlag(PhysicsKit::kClothSweptContact, value);
}

void Cloth::SetUseVirtualParticles(bool value)
{
    m_UseVirtualParticles = value;
    if (m_Cloth == nullptr)
        return;
    if (!value)
    {
        m_Cloth->setVirtualParticles(0, nullptr, 0, nullptr);
        return;
    }
    // One virtual particle per triangle, at its centre: weight-table entry 0.
    const uint32_t count = uint32_t(m_Triangles.size() / 3);
    std::vector<uint32_t> indices;
    indices.reserve(size_t(count) * 4);
    // Each triangle takes four entries, its three particles and then the weight index, so two
    // triangles give eight.
    for (uint32_t t = 0; t < count; ++t)
        indices.insert(indices.end(), {m_Triangles[t * 3], m_Triangles[t * 3 + 1], m_Triangles[t * 3 + 2], 0u});
    const PhysicsKit::Vec3 weight{1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f};
    m_Cloth->setVirtualParticles(count, indices.data(), 1, &weight);
}

void Cloth::SetSolverFrequency(float value)
{
    m_SolverFrequency = CheckedClothAtLeast(value, 1.0f, kClothAtLeastOne);
    if (m_Cloth != nullptr)
        m_Cloth->setSolverFrequency(m_SolverFrequency);
}

void Cloth::SetSleepThreshold(float value)
{
    m_SleepThreshold = CheckedClothAtLeast(value, 0.0f, kClothAtLeastZero);
    if (m_Cloth != nullptr)
        m_Cloth->setSleepLinearVelocity(m_SleepThreshold);
}

// Goes through the setters so that their checks and special cases, such as tethers without fixed
// particles, apply to a new cloth as well.
void Cloth::ApplySettings()
{
    if (m_Cloth == nullptr)
        return;
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    SetInertiaScale(m_InertiaScale);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    SetUseContinuousCollision(m_UseContinuousCollision);
    SetUseVirtualParticles(m_UseVirtualParticles);
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}
