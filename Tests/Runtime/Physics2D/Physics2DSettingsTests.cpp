/*
 * Checks how 2D physics settings survive storage, from clamping, former field names and short
 * matrices to byte order, and how loaded values reach Box2D. Two classes declared here write an
 * older layout; their data is stored under the class ID of the current class and read back by it,
 * so the current loading code does the conversion. The fixture registers the old settings class
 * and a field rename before each test and deletes the objects it made afterwards. Loading also
 * changes the live world and the library's tuning, which several tests then read directly.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Tests/Runtime/Physics2D/Physics2DTestSupport.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

#include <box2d/box2d.h>

#include <memory>

namespace
{
// The settings as older data stored them: version 1, the former names of the
// query switches and of the callback switch, and a matrix of any length.
class OldPhysics2DSettings : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(OldPhysics2DSettings, GlobalGameManager, 318)
    ROVED_DECLARE_TRANSFER()
public:
    OldPhysics2DSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    // These defaults all lie inside the accepted ranges, so a test sets only the fields it is
    // about. The gravity of -3 is looked for again in the live world after a load.
    Vector2f gravity{0, -3};
    int32_t velocityIterations = 8;
    int32_t positionIterations = 3;
    float velocityThreshold = 1.0f;
    float minPenetration = 0.01f;
    float maxRotationSpeed = 360.0f;
    bool raycastsHitTriggers = true;
    bool deleteStopsCallbacks = false;
    dynamic_array<uint32_t> matrix{kMemPhysics};
};

template <class TransferFunction> void OldPhysics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version marks the data as old; the current class reads it under that number.
    transfer.SetVersion(1);
    transfer.Transfer(gravity, "m_Gravity");
    transfer.Transfer(velocityIterations, "m_VelocityIterations");
    transfer.Transfer(positionIterations, "m_PositionIterations");
    transfer.Transfer(velocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
    transfer.Transfer(maxRotationSpeed, "m_MaxRotationSpeed");
    // The quoted names are what the loader matches, so they must stay as they are while the C++
    // members may be renamed freely. This switch comes back through GetQueriesHitTriggers and the
    // next one through GetChangeStopsCallbacks.
    transfer.Transfer(raycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(deleteStopsCallbacks, "m_DeleteStopsCallbacks");
    // Pads the stream after the two bools, so the matrix starts at an aligned offset.
    transfer.Align();
    transfer.Transfer(matrix, "m_LayerCollisionMatrix");
}
// A polygon collider as older data stored it: its paths under "m_Poly".
struct StoredPaths
{
    std::vector<std::vector<Vector2f>> paths;
};
// Exists only to be written. The two overrides are empty because the class makes no shapes of its
// own; it just carries the paths to the file.
class OldPolygonCollider2D : public Collider2D
{
    ROVED_DECLARE_OBJECT_CLASS(OldPolygonCollider2D, Collider2D, 319)
    ROVED_DECLARE_TRANSFER()
public:
    OldPolygonCollider2D(MemoryLabel label, ObjectCreationMode mode) : Collider2D(label, mode) {}
    void CreateShapes(const PhysicsBody2D*) override {}
    void SetPolygon(const Polygon2D&) override {}
    StoredPaths poly;
};
} // namespace

// The specialisation stands outside the unnamed namespace, as C++ asks for a template declared
// elsewhere, and ahead of the Transfer below, which would otherwise use the general template
// first. The type is written as Polygon2D with m_Paths inside it, so the nesting is m_Poly, then
// m_Paths.
template <> struct SerializeTraits<StoredPaths>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 4;
    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> static void Transfer(StoredPaths& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.paths, "m_Paths");
    }
};

template <class TransferFunction> void OldPolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(poly, "m_Poly");
}

ROVED_IMPLEMENT_OBJECT_CLASS(OldPolygonCollider2D, "OldPolygonCollider2D", false)
ROVED_IMPLEMENT_TRANSFER(OldPolygonCollider2D)
ROVED_IMPLEMENT_OBJECT_CLASS(OldPhysics2DSettings, "OldPhysics2DSettings", false)
ROVED_IMPLEMENT_TRANSFER(OldPhysics2DSettings)

class Physics2DSettingsTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        EnsureSerializeTestSetup();
        // A class stays registered after the test that added it, so the second and later tests
        // find it and skip this.
        if (Object::GetRTTIByClassID(OldPhysics2DSettings::kClassID) == nullptr)
        {
            RegisterClassCallback(OldPhysics2DSettings::kClassID, &OldPhysics2DSettings::RegisterClass, nullptr,
                                  nullptr, nullptr);
            RunClassRegistrations();
        }
        // Maps the stored name to the current one for this class. Without it the value of the old
        // switch would have no field to go to.
        RegisterFieldRename("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    }
    void TearDown() override
    {
        // Runs before the base class tears down, so the settings and colliders are deleted while
        // the physics world still exists.
        for (Object* object : m_Made)
            DeleteObject(object);
        Physics2DTest::TearDown();
    }

    // Written as the 2D settings and loaded the way the global managers load:
    // reset, read, checked, awoken.
    Physics2DSettings& WriteAndLoad(Object& stored, bool bigEndian = false)
    {
        auto* loaded = static_cast<Physics2DSettings*>(
            Object::CreateByClassID(ClassID::Physics2DSettings, 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(loaded);
        // The object is written under the settings' class ID, whatever its real class, so the same
        // path serves both old data and the current settings.
        WriteAndReadAs(stored, ClassID::Physics2DSettings, m_Folder / "globalgamemanagers", *loaded, bigEndian);
        // The check must come before the awake: the awake pushes values to the world and the
        // library, and they have to be within range by then.
        loaded->CheckConsistency();
        loaded->AwakeAfterLoad(0);
        return *loaded;
    }
    OldPhysics2DSettings& Old()
    {
        auto* old = static_cast<OldPhysics2DSettings*>(
            Object::CreateByClassID(OldPhysics2DSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(old);
        // All 32 bits in all 32 rows are set, so each layer collides with each other one until a
        // test clears a bit.
        old->matrix.resize(32, 0xFFFFFFFFu);
        return *old;
    }

    TemporaryFolder m_Folder;
    // Owns what the helpers create. The references they hand out stay valid until TearDown, so
    // tests never delete these objects themselves.
    std::vector<Object*> m_Made;
};

TEST_F(Physics2DSettingsTest, StoredValuesOutsideTheirRangesAreClampedOnLoad)
{
    struct Case
    {
        int32_t iterations;
        float threshold, penetration;
        int32_t readIterations;
        float readThreshold, readPenetration;
    };
    // The first case is too low for iterations and threshold and too high for penetration: 0
    // becomes 1, 0 becomes 0.0001, and 3 becomes 1. The second crosses the other ends, with 2e6
    // cut to 1e6 and a penetration of 0 raised to 0.0001. The third lies inside and passes
    // unchanged.
    for (const Case& c : {Case{0, 0.0f, 3.0f, 1, 0.0001f, 1.0f}, Case{-5, 2e6f, 0.0f, 1, 1e6f, 0.0001f},
                          Case{12, 0.5f, 0.02f, 12, 0.5f, 0.02f}})
    {
        OldPhysics2DSettings& old = Old();
        old.velocityIterations = old.positionIterations = c.iterations;
        old.velocityThreshold = c.threshold;
        old.minPenetration = c.penetration;
        const Physics2DSettings& read = WriteAndLoad(old);
        EXPECT_EQ(c.readIterations, read.GetVelocityIterations()) << c.iterations;
        EXPECT_EQ(c.readIterations, read.GetPositionIterations()) << c.iterations;
        EXPECT_EQ(c.readThreshold, read.GetVelocityThreshold()) << c.threshold;
        EXPECT_EQ(c.readPenetration, read.GetMinPenetrationForPenalty()) << c.penetration;
        // The slop is a value of the library shared by all worlds, so the most recent load decides
        // it.
        EXPECT_EQ(c.readPenetration, b2_linearSlop) << "pushed to the glue";
    }
}

// The step limits are the library's own tuning, so they show in how far one step
// moves a fast body: the settings allow 100 units and 360 degrees per step where
// the library alone stops at 2 units and 90 degrees.
TEST_F(Physics2DSettingsTest, TheStepLimitsOfTheSettingsReachTheLibrary)
{
    struct Case
    {
        float storedMaxRotation; // degrees; 0 keeps the defaults of a reset
        float turned;            // radians in one step at 200 rad/s
    };
    // At 200 rad/s a step of 0.02 s turns 4 radians, less than the 6.28 of a full turn, so the
    // defaults let it through. A stored limit of 90 degrees cuts it to half of pi. The case with
    // the defaults goes first, since a load changes the limits for the steps after it.
    for (const Case& c : {Case{0.0f, 4.0f}, Case{90.0f, 1.5707963f}})
    {
        if (c.storedMaxRotation != 0.0f)
        {
            OldPhysics2DSettings& old = Old();
            old.gravity = Vector2f{0, 0};
            old.maxRotationSpeed = c.storedMaxRotation;
            WriteAndLoad(old);
        }
        b2World& world = *GetPhysics2DWorld()->world;
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        // Without gravity the body's path comes from its velocity alone: 300 * 0.02 = 6 units
        // along x.
        definition.gravityScale = 0.0f;
        definition.linearVelocity.Set(300.0f, 0.0f);
        definition.angularVelocity = 200.0f;
        b2Body* body = world.CreateBody(&definition);
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        body->CreateFixture(&circle, 1.0f);
        world.Step(0.02f, 8, 3);
        EXPECT_NEAR(c.turned, body->GetAngle(), 1e-4f) << c.storedMaxRotation;
        EXPECT_NEAR(6.0f, body->GetPosition().x, 1e-4f) << "300 units/s stay under the limit of 100 per step";
        // The body is removed so that the next case steps a world without it at the same spot.
        world.DestroyBody(body);
    }
}

TEST_F(Physics2DSettingsTest, OlderDataReadsFormerNamesAndAShortMatrixIsPaddedTo32Rows)
{
    OldPhysics2DSettings& old = Old();
    old.raycastsHitTriggers = false;
    old.deleteStopsCallbacks = true;
    // Only rows 0 to 2 are stored now, and row 1 has every bit cleared, so layer 1 collides with
    // nothing.
    old.matrix.resize(3);
    old.matrix[1] = 0;
    const Physics2DSettings& read = WriteAndLoad(old);
    EXPECT_FALSE(read.GetQueriesHitTriggers());
    EXPECT_TRUE(read.GetChangeStopsCallbacks());
    ASSERT_EQ(32u, read.GetLayerCollisionMatrix().size());
    EXPECT_TRUE(read.GetIgnoreLayerCollision(1, 5));
    EXPECT_FALSE(read.GetIgnoreLayerCollision(31, 31)) << "padded rows collide with everything";
    EXPECT_EQ(-3.0f, GetPhysics2DWorld()->world->GetGravity().y) << "awake pushes gravity";
}

TEST_F(Physics2DSettingsTest, SettingsRoundTripInBothByteOrders)
{
    Settings().SetIgnoreLayerCollision(4, 9, true);
    // One query switch is stored false while the other stays true, so a reader that mixed them up
    // would fail below.
    Settings().SetQueriesStartInColliders(false);
    for (bool bigEndian : {false, true})
    {
        const Physics2DSettings& read = WriteAndLoad(Settings(), bigEndian);
        // The pair was set as (4, 9) and is read as (9, 4): the matrix is kept symmetric.
        EXPECT_TRUE(read.GetIgnoreLayerCollision(9, 4));
        EXPECT_FALSE(read.GetIgnoreLayerCollision(4, 4));
        EXPECT_FALSE(read.GetQueriesStartInColliders());
        EXPECT_TRUE(read.GetQueriesHitTriggers());
        // Read in the wrong byte order, the 8 would come out as 134217728.
        EXPECT_EQ(8, read.GetVelocityIterations());
    }
}

TEST_F(Physics2DSettingsTest, LayersOutsideTheMatrixAreReportedAndCollide)
{
    EXPECT_FALSE(Settings().GetIgnoreLayerCollision(31, 0));
    // One layer just past the end and one just before the start, each in a different argument, so
    // both arguments are checked at both ends between them.
    for (auto [a, b] : {std::pair{0, 32}, {-1, 0}})
    {
        // A new capture for each pair keeps the count at exactly one message per call.
        LogCapture log;
        EXPECT_FALSE(Settings().GetIgnoreLayerCollision(a, b));
        EXPECT_EQ(1u, log.CountContaining(
                          "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"))
            << a << " " << b;
    }
}

TEST_F(Physics2DSettingsTest, GravityWakesBodiesOnlyWhenItIsNotZero)
{
    GameObject& object = MakeObject("Body");
    PhysicsBody2D& body = AddBody(object);
    for (auto [gravity, awake] : {std::pair{Vector2f{0, 0}, false}, {Vector2f{0, -1}, true}})
    {
        // Sleep is forced anew in each round, so the result depends only on the gravity of that
        // round.
        body.SetSleeping(true);
        Settings().SetGravity(gravity);
        Settings().AwakeAfterLoad(0);
        EXPECT_EQ(awake, !body.IsSleeping()) << gravity.y;
        // The world takes the new gravity in both rounds, even in the one that leaves the body
        // asleep.
        EXPECT_EQ(gravity.y, GetPhysics2DWorld()->world->GetGravity().y);
    }
}

TEST_F(Physics2DSettingsTest, APolygonColliderStoredWithItsFormerFieldNameKeepsItsPaths)
{
    if (Object::GetRTTIByClassID(OldPolygonCollider2D::kClassID) == nullptr)
    {
        RegisterClassCallback(OldPolygonCollider2D::kClassID, &OldPolygonCollider2D::RegisterClass, nullptr, nullptr,
                              nullptr);
        RunClassRegistrations();
    }
    // SetUp registers only what the settings need, so the polygon collider's own class start-up
    // runs here, ahead of the load.
    PolygonCollider2D::InitializeClass();
    auto* old = static_cast<OldPolygonCollider2D*>(
        Object::CreateByClassID(OldPolygonCollider2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(old);
    // A single triangle. Its last point (0, 3) is the one checked below, which shows that the
    // whole path came through in order.
    old->poly.paths = {{{0, 0}, {2, 0}, {0, 3}}};
    auto* loaded = static_cast<PolygonCollider2D*>(
        Object::CreateByClassID(ClassID::PolygonCollider2D, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(loaded);
    WriteAndReadAs(*old, ClassID::PolygonCollider2D, m_Folder / "level0", *loaded);
    ASSERT_EQ(1u, loaded->GetPathData().GetPathCount());
    ASSERT_EQ(3u, loaded->GetPathData().GetPath(0).size());
    EXPECT_EQ(3.0f, loaded->GetPathData().GetPath(0)[2].y);
}
