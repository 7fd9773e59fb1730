#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Tests/Runtime/Physics/PhysicsTestSupport.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

#include <memory>

namespace
{
// The manager's layout of older data: version 1, the misspelt bounce field and
// the former name of the trigger switch.
class OldPhysicsManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(OldPhysicsManager, GlobalGameManager, 317)
    ROVED_DECLARE_TRANSFER()
public:
    OldPhysicsManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    // Differs from the -9.81 that a manager has after its reset, so a field that was not read
    // would show up.
    Vector3f gravity{0, -5, 0};
    float bounce = 7.0f;
    int32_t positionIterations = 6;
    float contactOffset = 0.01f;
    bool raycastsHitTriggers = false;
    dynamic_array<uint32_t> matrix{kMemPhysics};
};

// The calls define the stored layout through their order and field names, so changing either
// changes what the tests feed to the loader.
template <class TransferFunction> void OldPhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(gravity, "m_Gravity");
    transfer.Transfer(bounce, "m_BounceTreshold");
    transfer.Transfer(positionIterations, "m_SolverIterationCount");
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    transfer.Transfer(raycastsHitTriggers, "m_RaycastsHitTriggers");
    // Pads after the one-byte bool, so the array that follows starts on an aligned position.
    transfer.Align();
    transfer.Transfer(matrix, "m_LayerCollisionMatrix");
}
} // namespace

ROVED_IMPLEMENT_OBJECT_CLASS(OldPhysicsManager, "OldPhysicsManager", false)
ROVED_IMPLEMENT_TRANSFER(OldPhysicsManager)

class PhysicsSettingsTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        EnsureSerializeTestSetup();
        if (Object::GetRTTIByClassID(OldPhysicsManager::kClassID) == nullptr)
        {
            RegisterClassCallback(OldPhysicsManager::kClassID, &OldPhysicsManager::RegisterClass, nullptr, nullptr,
                                  nullptr);
            RunClassRegistrations();
        }
        // Maps the misspelt stored name to the field's present one; the older-data test reads its
        // bounce value of 7 through this.
        RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    }
    void TearDown() override
    {
        for (Object* object : m_Made)
            DeleteObject(object);
        PhysicsTest::TearDown();
    }

    // Written into a serialized file (big-endian when asked) as the physics manager
    // and read back the way loading reads it.
    PhysicsManager& WriteAndLoad(Object& stored, bool bigEndian = false)
    {
        auto* loaded = static_cast<PhysicsManager*>(
            Object::CreateByClassID(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        // Recorded before the read, so the object is already owned by the fixture. The returned
        // reference is valid until teardown.
        m_Made.push_back(loaded);
        WriteAndReadAs(stored, ClassID::PhysicsManager, m_Folder / "globalgamemanagers", *loaded, bigEndian);
        return *loaded;
    }
    OldPhysicsManager& Old()
    {
        auto* old = static_cast<OldPhysicsManager*>(
            Object::CreateByClassID(OldPhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(old);
        old->matrix.resize(32, 0xFFFFFFFFu);
        return *old;
    }

    TemporaryFolder m_Folder;
    std::vector<Object*> m_Made;
};

TEST_F(PhysicsSettingsTest, SettingsRoundTripInBothByteOrders)
{
    // Row 8 with bit 8 cleared: 0xFFFFFFFF minus 0x100 is 0xFFFFFEFF, so layer 8 ignores itself.
    // The entry lies on the diagonal, so no second row has to mirror it.
    PhysicsManagerAccess::Matrix(Manager())[8] = 0xFFFFFEFFu;
    PhysicsManagerAccess::SetQueriesHitTriggers(Manager(), false);
    for (bool bigEndian : {false, true})
    {
        PhysicsManager& read = WriteAndLoad(Manager(), bigEndian);
        EXPECT_EQ(-9.81f, read.GetGravity().y);
        EXPECT_FALSE(read.GetQueriesHitTriggers());
        EXPECT_EQ(0xFFFFFEFFu, read.GetLayerCollisionMatrix()[8]);
        EXPECT_EQ(32u, read.GetLayerCollisionMatrix().size());
        EXPECT_TRUE(read.GetIgnoreLayerCollision(8, 8));
        EXPECT_FALSE(read.GetIgnoreLayerCollision(8, 9));
    }
}

TEST_F(PhysicsSettingsTest, OlderDataFillsRenamedFieldsAndPadsAShortMatrix)
{
    OldPhysicsManager& old = Old();
    // Stores three rows of 32. Row 1 must come back as the stored 0, while the absent rows 3 to 31
    // are filled with all ones, meaning that they collide with everything.
    old.matrix.resize(3);
    old.matrix[1] = 0;
    PhysicsManager& read = WriteAndLoad(old);
    EXPECT_EQ(7.0f, read.GetBounceThreshold()) << "from m_BounceTreshold";
    EXPECT_FALSE(read.GetQueriesHitTriggers()) << "from m_RaycastsHitTriggers";
    EXPECT_EQ(-5.0f, read.GetGravity().y);
    ASSERT_EQ(32u, read.GetLayerCollisionMatrix().size());
    EXPECT_EQ(0u, read.GetLayerCollisionMatrix()[1]);
    EXPECT_EQ(0xFFFFFFFFu, read.GetLayerCollisionMatrix()[31]);
}

TEST_F(PhysicsSettingsTest, StoredIterationCountsAndContactOffsetsAreKeptInRange)
{
    struct Case
    {
        int32_t stored, read;
    };
    // Counts are held within 1 to 255: 0 and -5 become 1, 300 becomes 255, and 255 and 12 pass
    // unchanged.
    for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{300, 255}, Case{255, 255}, Case{12, 12}})
    {
        OldPhysicsManager& old = Old();
        old.positionIterations = c.stored;
        EXPECT_EQ(c.read, WriteAndLoad(old).GetSolverIterationCount()) << c.stored;
    }
    OldPhysicsManager& old = Old();
    old.contactOffset = 0.0f;
    // Starts before the load, because the message about the zero offset is logged while reading,
    // when the value falls back to 0.01.
    LogCapture log;
    EXPECT_EQ(0.01f, WriteAndLoad(old).GetDefaultContactOffset());
    EXPECT_EQ(1u, log.CountContaining("The default contact offset must be greater than zero"));
}

TEST_F(PhysicsSettingsTest, LayersOutsideTheMatrixAreReportedAndCollide)
{
    // One pair is bad in its second layer and one in its first, so both arguments are checked. The
    // answer is "not ignored", with one message per call.
    for (auto [a, b] : {std::pair{3, 32}, {-1, 0}})
    {
        LogCapture log;
        EXPECT_FALSE(Manager().GetIgnoreLayerCollision(a, b));
        EXPECT_EQ(1u, log.CountContaining("layer numbers must be between 0 and 31")) << a << " " << b;
    }
}
