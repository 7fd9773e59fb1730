/*
 * Drives a cloth through a fake skinned renderer and a hand-turned clock, then checks the kit
 * cloth, its scene and the vertex buffers that come out. MakeSheet builds the mesh, MakeCloth ties
 * it to the fixture's one renderer and gives the coefficients, and Initialize creates the kit
 * cloth from them. A frame is then UpdateFromSkinning, which hands over the skinned buffers,
 * followed by AdvanceFrame, which moves the clock and runs the cloth hook; after both, the buffers
 * hold the cloth's result. The two tests at the end need no scene and cover capsule extents and
 * the setters' ranges.
 */
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Tests/Runtime/Physics/PhysicsTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The largest finite float. Fresh coefficients are expected to hold exactly this as their
// maxDistance, so it is compared without a tolerance.
constexpr float kUnlimited = 3.4028235e38f;

// Tests set the mesh and root bone by plain assignment, and read from linked which cloth has tied
// itself to the renderer: the cloth after Initialize, null after Release. It owns neither the mesh
// nor the cloth.
class TestSkinnedRenderer final : public ClothSkinnedRenderer
{
public:
    Mesh* GetSharedMesh() override { return mesh; }
    ClothTransform GetRootBone() override { return root; }
    void SetCloth(Cloth* cloth) override { linked = cloth; }

    Mesh* mesh = nullptr;
    ClothTransform root;
    Cloth* linked = nullptr;
};

// What a skinned renderer hands its cloth: position and normal interleaved.
struct SkinnedVertex
{
    Vector3f position;
    Vector3f normal;
};

// Seconds that the test clock reports. It is a global because the lambda given to
// SetMonotonicClock captures nothing and so cannot reach a fixture member; SetUp must therefore
// reset it for each test.
double gNow = 0.0;

// A level sheet of two rows, three vertices each: the held row at z 0, the free
// row at z 1, so gravity swings the free row down. Its triangles face down.
class ClothTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        gNow = 0.0;
        // The clock is replaced before the first Update, so that this Update already reads gNow
        // and not the real time.
        m_Time->SetMonotonicClock([] { return gNow; });
        m_Time->Update();
    }
    void TearDown() override
    {
        // Cloths go first, while the meshes and the scene they were built with still exist. The
        // scene follows once it holds none of them, and the base fixture comes last.
        m_Cloths.clear();
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
        ReleaseClothScene();
        PhysicsTest::TearDown();
    }

    // Builds a mesh with a single triangle submesh, which the fixture owns until TearDown. The
    // indices go in as given, so a test can pass a triangle that repeats an index.
    Mesh& MakeMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& triangles)
    {
        auto* mesh =
            static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->ResetToDefaults();
        mesh->SetName("Sheet");
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetSubMeshCount(1, false);
        mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kMeshTopologyTriangles, 0);
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    // Index i lies at x = i % 3 and z = i / 3, so index 4 is (1, 0, 1). The tests count on 0 to 2
    // being the held row.
    static std::vector<Vector3f> SheetPositions()
    {
        return {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}};
    }
    // The winding decides the normal: triangle 0, 1, 3 has the edges (1, 0, 0) and (0, 0, 1),
    // whose cross product is (0, -1, 0), the same normal that SkinnedSheet hands over. Extra
    // triangles are appended after the four regular ones.
    Mesh& MakeSheet(std::vector<uint32_t> extraTriangles = {})
    {
        std::vector<uint32_t> triangles = {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4};
        triangles.insert(triangles.end(), extraTriangles.begin(), extraTriangles.end());
        return MakeMesh(SheetPositions(), triangles);
    }
    // The held row fixed, the free row within the distance of its skinned place.
    Cloth& MakeCloth(Mesh& mesh, float bottomDistance = 0.5f)
    {
        // The cloths of a test share this one renderer, so each call points it at the newest mesh.
        // A test with several cloths has to finish with one before it makes the next.
        m_Renderer.mesh = &mesh;
        m_Cloths.push_back(std::make_unique<Cloth>(77));
        Cloth& cloth = *m_Cloths.back();
        cloth.SetSkinnedRenderer(&m_Renderer);
        std::vector<ClothCoefficient> coefficients(6);
        for (int i = 0; i < 3; ++i)
        {
            // A maxDistance of 0 is what makes a particle fixed. With a bottomDistance of 0 as
            // well, all six are fixed, which is how one of the failure cases gets its cloth.
            coefficients[i].maxDistance = 0.0f;
            coefficients[i + 3].maxDistance = bottomDistance;
        }
        cloth.SetCoefficients(coefficients);
        return cloth;
    }
    std::vector<SkinnedVertex> SkinnedSheet() const
    {
        std::vector<SkinnedVertex> vertices;
        for (const Vector3f& p : SheetPositions())
            vertices.push_back({p, Vector3f{0, -1, 0}});
        return vertices;
    }
    void AdvanceFrame(double seconds = 0.02)
    {
        // Time moves before Update, and the hook runs after it, so that the cloth step sees the
        // new frame's delta. At the default 0.02, thirty calls make 0.6 seconds.
        gNow += seconds;
        m_Time->Update();
        PhysicsClothHook();
    }

    TestSkinnedRenderer m_Renderer;
    std::vector<Mesh*> m_Meshes;
    // Held by pointer so that the references MakeCloth returns stay valid when the vector grows.
    std::vector<std::unique_ptr<Cloth>> m_Cloths;
};
} // namespace

// Covers three ways for Initialize to give up, each with one message. Cloths of earlier cases stay
// alive in m_Cloths, so the scene count of 0 speaks for them too.
TEST_F(ClothTest, FailedInitializationsLeaveNoClothAndSayWhy)
{
    struct Case
    {
        const char* name;
        bool withRenderer;
        float bottomDistance;
        // Empty picks the regular sheet. The triangle 0, 0, 1 replaces all of the sheet's
        // triangles with one that repeats an index, so the fabric has nothing to be made from.
        std::vector<uint32_t> triangles;
        const char* message;
    };
    const Case cases[] = {
        {"no renderer", false, 0.5f, {}, "Cannot initialize Cloth: Missing SkinnedMeshRenderer component"},
        {"every particle fixed",
         true,
         0.0f,
         {},
         "All cloth particles are fixed so the Cloth component is not initialized"},
        {"nothing left to cook",
         true,
         0.5f,
         {0, 0, 1},
         "Cannot initialize Cloth: Could not create PhysX PxClothFabric"},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = c.triangles.empty() ? MakeSheet() : MakeMesh(SheetPositions(), c.triangles);
        Cloth& cloth = MakeCloth(mesh, c.bottomDistance);
        // MakeCloth has already tied the fixture's renderer to the cloth, so this case must undo
        // that before Initialize.
        if (!c.withRenderer)
            cloth.SetSkinnedRenderer(nullptr);
        LogCapture log;
        cloth.Initialize();
        EXPECT_EQ(nullptr, cloth.GetKitCloth()) << c.name;
        EXPECT_EQ(0u, cloth.GetParticleCount()) << c.name;
        EXPECT_EQ(1u, log.CountContaining(c.message)) << c.name;
        // A failed Initialize may leave an empty scene or none at all; both pass, as long as no
        // cloth stays in it.
        PhysicsKit::Scene* scene = GetExistingClothScene();
        EXPECT_TRUE(scene == nullptr || scene->getNbCloths() == 0) << c.name;
    }
}

TEST_F(ClothTest, InitializationBuildsTheClothInTheClothSceneWithEverySetting)
{
    // The fourth triangle repeats an index and is dropped.
    Mesh& mesh = MakeSheet({3, 3, 4});
    Cloth& cloth = MakeCloth(mesh);
    // These are set while no kit cloth exists, so the checks below hold only if Initialize carries
    // the stored settings over.
    cloth.SetUseVirtualParticles(true);
    cloth.SetSolverFrequency(120.0f);
    cloth.SetUseGravity(false);
    cloth.SetUseContinuousCollision(false);
    cloth.Initialize();

    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(nullptr, kit);
    EXPECT_EQ(&cloth, m_Renderer.linked);
    EXPECT_EQ(&cloth, kit->userData);
    ASSERT_NE(nullptr, GetExistingClothScene());
    EXPECT_EQ(1u, GetExistingClothScene()->getNbCloths());
    EXPECT_EQ(6u, kit->getNbParticles());
    EXPECT_TRUE(cloth.HasFixedParticles());
    // An inverse weight of 0 means infinite mass, which no force can move. The held row gets it
    // from its maxDistance of 0.
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(i < 3 ? 0.0f : 1.0f, kit->getParticles()[i].inverseWeight) << i;
    // Matches the sheet's four regular triangles; the one with the repeated index adds nothing.
    EXPECT_EQ(4u, kit->getNbVirtualParticles());
    // Matches the number of free particles.
    EXPECT_EQ(3u, kit->getFabric()->getNbTethers());
    EXPECT_EQ(1.0f, kit->getTetherConfig().stiffness);
    EXPECT_EQ(120.0f, kit->getSolverFrequency());
    EXPECT_EQ(uint32_t(PhysicsKit::kDisableGravity), kit->getActorFlags() & PhysicsKit::kDisableGravity);
    EXPECT_EQ(0u, kit->getClothFlags() & PhysicsKit::kClothSweptContact);
    EXPECT_EQ(0.5f, kit->getFrictionCoefficient());
    // Extents are half sizes: the sheet spans 0 to 2 in x and 0 to 1 in z, and is flat in y.
    EXPECT_EQ(1.0f, cloth.GetBoundsExtents().x);
    EXPECT_EQ(0.0f, cloth.GetBoundsExtents().y);
    EXPECT_EQ(0.5f, cloth.GetBoundsExtents().z);

    // Setters reach the live cloth; the bending phase keeps the rest of its configuration.
    PhysicsKit::ClothStretchConfig bending = kit->getStretchConfig(PhysicsKit::kClothPhaseBending);
    // The 0.25 is a marker written straight to the kit cloth. A stiffness setter that sent a whole
    // new configuration, and not the current one with one field changed, would wipe it.
    bending.stretchLimit = 0.25f;
    kit->setStretchConfig(PhysicsKit::kClothPhaseBending, bending);
    cloth.SetBendingStiffness(0.3f);
    cloth.SetStretchingStiffness(0.75f);
    cloth.SetUseTethers(false);
    EXPECT_EQ(0.3f, kit->getStretchConfig(PhysicsKit::kClothPhaseBending).stiffness);
    EXPECT_EQ(0.25f, kit->getStretchConfig(PhysicsKit::kClothPhaseBending).stretchLimit);
    // One stretching stiffness feeds both the vertical and the horizontal phase.
    EXPECT_EQ(0.75f, kit->getStretchConfig(PhysicsKit::kClothPhaseVertical).stiffness);
    EXPECT_EQ(0.75f, kit->getStretchConfig(PhysicsKit::kClothPhaseHorizontal).stiffness);
    // Tethers show as on or off through their stiffness: 1 before the switch, 0 after it.
    EXPECT_EQ(0.0f, kit->getTetherConfig().stiffness);

    // Once the cloth is gone, the next frame lets its scene go too.
    cloth.Release();
    EXPECT_EQ(nullptr, m_Renderer.linked);
    // Release takes out the cloth but leaves the scene standing, so it can still be asked for its
    // count here.
    EXPECT_EQ(0u, GetExistingClothScene()->getNbCloths());
    AdvanceFrame();
    EXPECT_EQ(nullptr, GetExistingClothScene());
}

// Runs 0.6 seconds, in which a free fall at 9.81 would cover about 1.8 units. That is far past the
// 0.5 allowed, so the lower bound checked below really tests the motion constraint.
TEST_F(ClothTest, TheFrameStepsTheClothAndWritesItIntoTheRenderersBuffers)
{
    Cloth& cloth = MakeCloth(MakeSheet());
    // Each collision sphere sits behind the skinned surface (above the sheet).
    std::vector<ClothCoefficient> coefficients = cloth.GetCoefficients();
    // Giving each coefficient a distance of 0 asks for a separation constraint per particle; the
    // count of 6 is checked at the end.
    for (ClothCoefficient& coefficient : coefficients)
        coefficient.collisionSphereDistance = 0.0f;
    // The vector edited above is a copy, so the change takes effect only when it is handed back.
    cloth.SetCoefficients(coefficients);
    cloth.Initialize();
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    // Each frame skins the sheet anew at rest; the cloth's result replaces it.
    std::vector<SkinnedVertex> skinned;
    for (int frame = 0; frame < 30; ++frame)
    {
        skinned = SkinnedSheet();
        // Assigning a new vector can move its storage, so the pointers are taken afresh each
        // frame, and the vector is left alone until AdvanceFrame returns. The stride is the whole
        // vertex because positions and normals share one array.
        cloth.UpdateFromSkinning(&skinned[0].position, &skinned[0].normal, sizeof(SkinnedVertex));
        AdvanceFrame();
    }
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(SheetPositions()[i].x, skinned[i].position.x) << "fixed " << i;
        EXPECT_EQ(0.0f, skinned[i].position.y) << "fixed " << i;
        EXPECT_EQ(0.0f, skinned[i].position.z) << "fixed " << i;
    }
    for (int i = 3; i < 6; ++i)
    {
        // Gravity pulls the free row down, but only as far as its motion constraint.
        EXPECT_LT(skinned[i].position.y, -0.1f) << i;
        // The slack of 1e-4 leaves room for the solver's rounding at the 0.5 limit.
        EXPECT_GE(skinned[i].position.y, -0.5f - 1e-4f) << i;
        EXPECT_NEAR(1.0f, Magnitude(skinned[i].normal), 1e-4f) << i;
        EXPECT_LT(skinned[i].normal.y, -0.5f) << i;
    }
    EXPECT_EQ(6u, cloth.GetKitCloth()->getNbMotionConstraints());
    EXPECT_EQ(6u, cloth.GetKitCloth()->getNbSeparationConstraints());
    // The flat sheet started at 0. The free row is now more than 0.1 below the held one, so half
    // the height must exceed 0.05.
    EXPECT_GT(cloth.GetBoundsExtents().y, 0.05f);
}

TEST_F(ClothTest, SkinningBlendAndResetFollowTheSkinnedPositions)
{
    Cloth& cloth = MakeCloth(MakeSheet(), kUnlimited);
    cloth.Initialize();
    std::vector<SkinnedVertex> skinned = SkinnedSheet();

    // Blend 0 shows the skinned result exactly, wherever the particles went.
    cloth.SetSkinningBlend(0.0f);
    for (int frame = 0; frame < 10; ++frame)
    {
        std::vector<SkinnedVertex> input = SkinnedSheet();
        // The normal pointer may be null; the cloth then works with positions alone.
        cloth.UpdateFromSkinning(&input[0].position, nullptr, sizeof(SkinnedVertex));
        AdvanceFrame();
        // Copied after AdvanceFrame, so that it holds what the cloth left in the buffer and not
        // what was put in.
        skinned = input;
    }
    // The held row's limit of 0 is enough to bring constraints for all six particles, although the
    // free row is unlimited.
    EXPECT_EQ(6u, cloth.GetKitCloth()->getNbMotionConstraints());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(SheetPositions()[i].y, skinned[i].position.y) << i;
    // The particles have fallen all the same, so the blend changes what is shown and not what is
    // simulated.
    EXPECT_LT(cloth.GetKitCloth()->getParticles()[4].position.y, -0.1f);

    // A reset puts the particles back on this frame's skinned positions.
    std::vector<SkinnedVertex> moved = SkinnedSheet();
    for (SkinnedVertex& v : moved)
        v.position.z = 2.0f;
    cloth.RequestReset();
    // The reset takes effect inside this call: the particles are read with no AdvanceFrame in
    // between, and the held ones must have moved to z 2 as well.
    cloth.UpdateFromSkinning(&moved[0].position, nullptr, sizeof(SkinnedVertex));
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(2.0f, cloth.GetKitCloth()->getParticles()[i].position.z) << i;
}

TEST_F(ClothTest, AnotherMeshOnTheRendererRebuildsTheClothWithFreshCoefficients)
{
    Cloth& cloth = MakeCloth(MakeSheet());
    cloth.Initialize();
    PhysicsKit::Cloth* first = cloth.GetKitCloth();
    ASSERT_NE(nullptr, first);
    // Only the renderer's pointer changes; the old mesh stays alive in m_Meshes. The next
    // UpdateFromSkinning has to notice the new mesh, and six old coefficients cannot serve its
    // four vertices, so defaults replace them.
    m_Renderer.mesh = &MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 2, 1, 1, 2, 3});
    std::vector<SkinnedVertex> skinned(4);
    cloth.UpdateFromSkinning(&skinned[0].position, nullptr, sizeof(SkinnedVertex));
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(4u, cloth.GetParticleCount());
    ASSERT_EQ(4u, cloth.GetCoefficients().size());
    EXPECT_EQ(kUnlimited, cloth.GetCoefficients()[0].maxDistance);
    EXPECT_FALSE(cloth.HasFixedParticles());
    // Free of any distance limit and fully simulated: no motion constraints at all.
    EXPECT_EQ(0u, cloth.GetKitCloth()->getNbMotionConstraints());
    // The old kit cloth has left the scene and does not linger beside the new one.
    EXPECT_EQ(1u, GetExistingClothScene()->getNbCloths());
}

TEST_F(ClothTest, CollidersBecomeSpheresAndCapsulesInTheRootsFrame)
{
    Cloth& cloth = MakeCloth(MakeSheet());
    // Collider positions are expected relative to this root, so a at (1, 10, 0) comes out at (1,
    // 0, 0).
    m_Renderer.root.position = Vector3f{0, 10, 0};
    ClothSphereCollider a, b, c, dead;
    a.instanceID = 1;
    a.transform.position = Vector3f{1, 10, 0};
    // The radius grows with the largest scale by absolute value: 0.5 x 3 = 1.5, with the minus
    // sign ignored.
    a.transform.lossyScale = Vector3f{1, -3, 2};
    b.instanceID = 2;
    c.instanceID = 3;
    dead.instanceID = 4;
    dead.live = false;
    ClothCapsuleCollider capsule;
    capsule.transform.position = Vector3f{0, 10, 0};
    capsule.transform.lossyScale = Vector3f{2, 1, 1};
    capsule.radius = 0.5f;
    capsule.height = 4.0f;
    capsule.direction = 1;
    ClothCapsuleCollider deadCapsule;
    deadCapsule.live = false;
    // A pair of one collider twice adds no capsule; a dead collider adds nothing.
    cloth.SetSphereColliders({{&a, &b}, {&a, &c}, {&b, &dead}, {&c, &c}, {&dead, nullptr}});
    cloth.SetCapsuleColliders({&capsule, &deadCapsule});
    cloth.Initialize();

    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(nullptr, kit);
    // Each live sphere is kept once, in order of first appearance, however many pairs name it.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), cloth.GetUniqueSpheres());
    // Three single spheres plus the two ends of the capsule collider, which come after them at 3
    // and 4. The three capsules are the pairs a-b and a-c and the capsule collider itself.
    ASSERT_EQ(5u, kit->getNbCollisionSpheres());
    EXPECT_EQ(3u, kit->getNbCollisionCapsules());
    const PhysicsKit::ClothCollisionSphere* spheres = kit->getCollisionSpheres();
    EXPECT_EQ(1.0f, spheres[0].position.x);
    EXPECT_EQ(0.0f, spheres[0].position.y);
    EXPECT_EQ(1.5f, spheres[0].radius);
    EXPECT_EQ(0.5f, spheres[1].radius);
    // The capsule along y: radius 0.5 x 2, ends 2 apart around its centre.
    EXPECT_EQ(1.0f, spheres[3].radius);
    EXPECT_NEAR(-1.0f, spheres[3].position.y, 1e-5f);
    EXPECT_NEAR(1.0f, spheres[4].position.y, 1e-5f);
    EXPECT_NEAR(0.0f, spheres[3].position.x, 1e-5f);
}

// The radius scales with the larger absolute scale across the axis, the height with the one along
// it, and the length is the height less two radii. For direction 0 and scale (2, 1, -3), the
// radius is 0.5 x 3 = 1.5 and the length 4 x 2 - 3 = 5. Results that would be 0 are raised to
// 1e-5.
TEST(ClothCapsuleTest, ExtentsFollowTheScaleAndNeverReachZero)
{
    struct Case
    {
        float radius, height;
        int32_t direction;
        Vector3f scale;
        float expectedRadius, expectedLength;
    };
    const Case cases[] = {
        {0.5f, 4.0f, 1, {2, 1, 1}, 1.0f, 2.0f},
        {0.5f, 4.0f, 0, {2, 1, -3}, 1.5f, 5.0f},
        {0.5f, 1.0f, 2, {1, 1, 1}, 0.5f, 1e-5f},
        {0.0f, 0.0f, 1, {1, 1, 1}, 1e-5f, 1e-5f},
    };
    for (const Case& c : cases)
    {
        const CapsuleExtent extent = ComputeCapsuleExtent(c.radius, c.height, c.direction, c.scale);
        EXPECT_FLOAT_EQ(c.expectedRadius, extent.radius) << c.radius << " " << c.height;
        EXPECT_FLOAT_EQ(c.expectedLength, extent.length) << c.radius << " " << c.height;
    }
}

TEST(ClothSettingsTest, OutOfRangeValuesAreLoggedAndReplacedByTheirBound)
{
    struct Case
    {
        void (Cloth::*set)(float);
        float (Cloth::*get)() const;
        float given, stored;
        // Null marks a value within range, which must be stored as given and log nothing at all.
        const char* message;
    };
    const Case cases[] = {
        {&Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 0.0f, 0.0f, "value must be greater than 0"},
        {&Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 1.5f, 1.0f,
         "value must be smaller than or equal to 1"},
        {&Cloth::SetBendingStiffness, &Cloth::GetBendingStiffness, -1.0f, 0.0f,
         "value must be greater than or equal to 0"},
        {&Cloth::SetSolverFrequency, &Cloth::GetSolverFrequency, 0.5f, 1.0f,
         "value must be greater than or equal to 1"},
        {&Cloth::SetSleepThreshold, &Cloth::GetSleepThreshold, -0.5f, 0.0f, "value must be greater than or equal to 0"},
        {&Cloth::SetCollisionMassScale, &Cloth::GetCollisionMassScale, -2.0f, 0.0f,
         "value must be greater than or equal to 0"},
        {&Cloth::SetFriction, &Cloth::GetFriction, 2.0f, 1.0f, "value must be smaller than or equal to 1"},
        {&Cloth::SetDamping, &Cloth::GetDamping, 0.5f, 0.5f, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new cloth for each case keeps earlier values out. It is never initialized, so the
        // setters must also work with no kit cloth behind them.
        Cloth cloth;
        LogCapture log;
        (cloth.*c.set)(c.given);
        EXPECT_EQ(c.stored, (cloth.*c.get)()) << c.given;
        if (c.message != nullptr)
            EXPECT_EQ(1u, log.CountContaining(c.message)) << c.message;
        else
            EXPECT_EQ(0u, log.Count());
    }
}
