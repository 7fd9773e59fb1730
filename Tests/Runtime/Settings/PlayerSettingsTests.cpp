// Player settings read back from serialized files written by the fixture writer:
// the current layout, an older one with renamed and missing fields, and the
// repairs and mappings applied after loading.

#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Player settings as an older build stored them: the identifier and statistics
// fields under their former names, the web screen size under its former names,
// the colour space, stack traces and most other fields not there yet.
class OldPlayerSettings : public GlobalGameManager
{
    // The ID serves to register this type. WriteAndLoad stores the object under
    // ClassID::PlayerSettings instead, so the loader takes the data for player settings.
    ROVED_DECLARE_OBJECT_CLASS(OldPlayerSettings, GlobalGameManager, 324)
    ROVED_DECLARE_TRANSFER()
public:
    OldPlayerSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    int32_t defaultScreenOrientation = 0;
    EngineString companyName;
    int32_t defaultWebScreenWidth = 0;
    int32_t defaultWebScreenHeight = 0;
    int32_t renderingPath = 0;
    int32_t macFullscreenMode = 0;
    EngineString iPhoneBundleIdentifier;
    EngineString iPhoneBundleVersion;
    bool enableHWStatistics = false;
};

// The strings are the stored field names, and the test for older data depends on them:
// PlayerSettings has to find its own fields under these names. The name can differ from the
// member, as with renderingPath, which is stored as "m_RenderingPath".
template <class TransferFunction> void OldPlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(defaultWebScreenWidth, "defaultWebScreenWidth");
    transfer.Transfer(defaultWebScreenHeight, "defaultWebScreenHeight");
    transfer.Transfer(renderingPath, "m_RenderingPath");
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    transfer.Transfer(iPhoneBundleVersion, "iPhoneBundleVersion");
    transfer.Transfer(enableHWStatistics, "enableHWStatistics");
    // The last field is a one-byte bool, so the data is padded before it ends.
    transfer.Align();
}

// One text field, as the settings store "companyName".
struct CompanyName
{
    EngineString text;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(text, "companyName");
    }
};

// Copies into a standard vector, so that the stack trace lists can be compared with literal ones
// and printed when they differ.
std::vector<int32_t> Values(const dynamic_array<int32_t>& values)
{
    return std::vector<int32_t>(values.begin(), values.end());
}

// A SerializedFile is given up through Release, not delete, so unique_ptr needs its own deleter.
struct FileReleaser
{
    void operator()(SerializedFile* file) const
    {
        if (file != nullptr)
            file->Release();
    }
};
using FilePtr = std::unique_ptr<SerializedFile, FileReleaser>;

// Owns the objects a test creates and shields later tests from two pieces of global state: the
// manager slot of the player settings and the stack trace type of each log type. Both outlive a
// single test, so SetUp saves the types, and TearDown restores them and empties the slot.
class PlayerSettingsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureSerializeTestSetup();
        // The class registry outlives the suite, and gtest runs this function again when tests are
        // repeated, so the class is registered only if its ID is still unknown.
        if (Object::GetRTTIByClassID(OldPlayerSettings::kClassID) == nullptr)
        {
            RegisterClassCallback(OldPlayerSettings::kClassID, &OldPlayerSettings::RegisterClass, nullptr, nullptr,
                                  nullptr);
            RunClassRegistrations();
        }
        PlayerSettings::InitializeClass();
    }

    void SetUp() override
    {
        // Awaking loaded settings overwrites these global values, so they are saved before the
        // test body runs.
        for (uint32_t type = 0; type < PlayerSettings::kStackTraceLogTypeCount; ++type)
            m_StackTraceTypes[type] = GetStackTraceTypeForLogType(type);
    }

    void TearDown() override
    {
        // The slot may hold one of the objects deleted below, so it is emptied first and is not
        // left pointing at a deleted manager.
        SetManagerBySlot(kPlayerSettingsSlot, nullptr);
        for (uint32_t type = 0; type < PlayerSettings::kStackTraceLogTypeCount; ++type)
            SetStackTraceTypeForLogType(type, m_StackTraceTypes[type]);
        for (Object* object : m_Objects)
            DeleteObject(object);
    }

    // Creates an object with its defaults set. TearDown deletes it, so a test must not delete it
    // itself. T has to offer kClassID and ResetToDefaults.
    template <class T> T* New()
    {
        T* object = CreateTestObject<T>(T::kClassID);
        object->ResetToDefaults();
        m_Objects.push_back(object);
        return object;
    }

    // Writes the object into a serialized file on disk (stored as player settings)
    // and loads it the way start-up does: read, repaired, awoken.
    PlayerSettings* WriteAndLoad(Object& stored, bool bigEndian = false)
    {
        SerializedFileWriteSettings settings;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        // The object gets local ID 1, the same ID ReadObject asks for below. The class ID is given
        // explicitly because the stored object may be an OldPlayerSettings.
        writer.AddObject(1, stored, ClassID::PlayerSettings);
        const std::string path = m_Folder / "globalgamemanagers";
        EXPECT_TRUE(writer.WriteFile(path));

        FilePtr file(SerializedFile::Create());
        // A failure here is recorded but does not stop the function: gtest's ASSERT macros need a
        // function returning void, and this one returns the loaded object.
        EXPECT_EQ(SerializedFile::kInitializeSucceeded,
                  file->InitializeRead(path, ResourceFileGroup(), SerializedFile::kDefaultCacheSize, 0));
        // Unlike New, this does not call ResetToDefaults, so a default seen in a loaded object
        // comes from creating, reading or repairing it.
        auto* loaded = CreateTestObject<PlayerSettings>(ClassID::PlayerSettings);
        m_Objects.push_back(loaded);
        const TypeTree* storedTree = nullptr;
        bool converted = false;
        file->ReadObject(1, 0, true, &storedTree, &converted, *loaded);
        // The repair has to come before the awake step, which hands the stack trace types on to
        // the global logging state. In the other order, a list that is too short or too long would
        // be applied before it is corrected.
        loaded->CheckConsistency();
        loaded->AwakeAfterLoad(kAwakeFromLoad);
        return loaded;
    }

    TemporaryFolder m_Folder;
    std::vector<Object*> m_Objects;
    // The global stack trace types as they were before the test, indexed by log type.
    int32_t m_StackTraceTypes[PlayerSettings::kStackTraceLogTypeCount] = {};
};

ROVED_IMPLEMENT_OBJECT_CLASS(OldPlayerSettings, "OldPlayerSettings", false)
ROVED_IMPLEMENT_TRANSFER(OldPlayerSettings)
} // namespace

TEST_F(PlayerSettingsTest, TheCurrentLayoutRoundTripsInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "native");
        auto* written = New<PlayerSettings>();
        // The two low bytes differ from each other and from the zero bytes above, so a missed byte
        // swap in the big-endian pass changes the value.
        written->m_ProductGUID.data[2] = 0xABCD;
        written->m_DefaultScreenOrientation = 2;
        written->m_CompanyName = "Zurad";
        written->m_ProductName = "Novel";
        written->m_CursorHotspot = Vector2f{3.0f, 4.0f};
        written->m_MobileRenderingPath = 0;
        written->m_ActiveColorSpace = 1;
        // Six entries, one per log type, so the repair has nothing to add or cut and the list must
        // come back as written.
        written->m_StackTraceTypes = {0, 2, 0, 1, 2, 0};
        written->m_AllowedAutorotateToLandscapeLeft = false;
        written->m_SupportedAspectRatios.ratios[AspectRatios::k5by4] = false;
        written->m_BundleIdentifier = "com.zurad.novel";
        written->m_CloudProjectId = "project";
        written->m_CloudEnabled = true;

        PlayerSettings* read = WriteAndLoad(*written, bigEndian);
        EXPECT_EQ(0xABCDu, read->m_ProductGUID.data[2]);
        EXPECT_EQ(2, read->m_DefaultScreenOrientation);
        EXPECT_EQ("Zurad", read->m_CompanyName);
        EXPECT_EQ("Novel", read->m_ProductName);
        EXPECT_EQ(4.0f, read->m_CursorHotspot.y);
        // The runtime path follows m_MobileRenderingPath, which was written as 0. Settings with
        // the default report 1, as the test for older data shows.
        EXPECT_EQ(0, read->GetRuntimeRenderingPath());
        EXPECT_EQ(1, read->m_ActiveColorSpace);
        // Orientation 3 is governed by m_AllowedAutorotateToLandscapeLeft, the flag cleared above.
        // Orientation 2 was left alone and stays allowed.
        EXPECT_FALSE(read->GetAutorotationAllowed(3));
        EXPECT_TRUE(read->GetAutorotationAllowed(2));
        EXPECT_FALSE(read->m_SupportedAspectRatios.ratios[AspectRatios::k5by4]);
        EXPECT_TRUE(read->m_SupportedAspectRatios.ratios[AspectRatios::kOthers]);
        EXPECT_EQ("com.zurad.novel", read->m_BundleIdentifier);
        EXPECT_EQ("project", read->m_CloudProjectId);
        EXPECT_TRUE(read->m_CloudEnabled);
        // Applied on awake: the stored policy of every log type.
        for (uint32_t type = 0; type < 6; ++type)
            EXPECT_EQ(written->m_StackTraceTypes[type], GetStackTraceTypeForLogType(type)) << "log type " << type;
    }
}

TEST_F(PlayerSettingsTest, OlderDataFillsRenamedFieldsAndKeepsDefaultsForMissingOnes)
{
    // The values are chosen to differ from the defaults where the test can tell them apart. For
    // example, the orientation is 1 and the web size 640 by 480.
    auto* old = New<OldPlayerSettings>();
    old->defaultScreenOrientation = 1;
    old->companyName = "Old Company";
    old->defaultWebScreenWidth = 640;
    old->defaultWebScreenHeight = 480;
    old->renderingPath = 7;
    old->macFullscreenMode = 0;
    old->iPhoneBundleIdentifier = "com.old.identifier";
    old->iPhoneBundleVersion = "0.9";
    old->enableHWStatistics = false;

    PlayerSettings* read = WriteAndLoad(*old);
    EXPECT_EQ(1, read->m_DefaultScreenOrientation);
    EXPECT_EQ("Old Company", read->m_CompanyName);
    EXPECT_EQ(640, read->m_DefaultScreenWidthWeb);
    EXPECT_EQ(480, read->m_DefaultScreenHeightWeb);
    EXPECT_EQ("com.old.identifier", read->m_BundleIdentifier);
    EXPECT_EQ("0.9", read->m_BundleVersion);
    // The stored enableHWStatistics value of false arrives as the analytics setting.
    EXPECT_FALSE(read->GetSubmitAnalytics());
    EXPECT_EQ(3, read->m_RenderingPath) << "clamped after loading";
    EXPECT_EQ(1, read->m_MacFullscreenMode) << "a stored 0 reads as 1";

    // Not stored: the defaults.
    EXPECT_EQ(60, read->m_AccelerometerFrequency);
    EXPECT_EQ(1024, read->m_DefaultScreenWidth);
    // The stored rendering path of 7 affects m_RenderingPath only. The runtime path still reports
    // its own default of 1.
    EXPECT_EQ(1, read->GetRuntimeRenderingPath());
    EXPECT_EQ(0, read->m_ActiveColorSpace);
    EXPECT_EQ(-1, read->m_IOSShowActivityIndicatorOnLoading);
    EXPECT_TRUE(read->GetAutorotationAllowed(0));
    // The old layout has no stack trace list at all, and loading still yields six entries of 1.
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 1, 1, 1}), Values(read->m_StackTraceTypes));
    for (bool ratio : read->m_SupportedAspectRatios.ratios)
        EXPECT_TRUE(ratio);
}

TEST_F(PlayerSettingsTest, LoadedValuesOutsideTheirRangeAreRepaired)
{
    // One set of stored values with the values expected after loading. The list of stack traces
    // may have any length, since its repair is part of the test.
    struct Case
    {
        int32_t renderingPath;
        int32_t colorSpace;
        std::vector<int32_t> stackTraces;
        int32_t expectedPath;
        int32_t expectedColorSpace;
        std::vector<int32_t> expectedStackTraces;
    };
    // Row one: path 7 is clamped to 3, colour space 5 to 1, and the three stack traces are kept
    // and filled up with 1 to six. Row two: -2 and -1 both rise to 0, and eight stack traces are
    // cut to the first six. Row three: path 2 and colour space 1 are in range and stay, while the
    // empty list becomes six entries of 1.
    const Case cases[] = {
        {7, 5, {0, 2, 0}, 3, 1, {0, 2, 0, 1, 1, 1}},
        {-2, -1, {2, 2, 2, 2, 2, 2, 0, 0}, 0, 0, {2, 2, 2, 2, 2, 2}},
        {2, 1, {}, 2, 1, {1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        auto* written = New<PlayerSettings>();
        written->m_RenderingPath = c.renderingPath;
        written->m_ActiveColorSpace = c.colorSpace;
        // The list is a dynamic_array, so it is filled from the vector's range.
        written->m_StackTraceTypes.assign(c.stackTraces.begin(), c.stackTraces.end());
        PlayerSettings* read = WriteAndLoad(*written);
        EXPECT_EQ(c.expectedPath, read->m_RenderingPath);
        EXPECT_EQ(c.expectedColorSpace, read->m_ActiveColorSpace);
        EXPECT_EQ(c.expectedStackTraces, Values(read->m_StackTraceTypes));
    }
}

TEST_F(PlayerSettingsTest, WritingKeepsAStoredZeroFullscreenModeButLeavesOneInMemory)
{
    auto* settings = New<PlayerSettings>();
    settings->m_MacFullscreenMode = 0;
    // Writing is not free of side effects here: the object passed in has its fullscreen mode
    // changed from 0 to 1.
    const std::vector<uint8_t> bytes = WriteObjectBytes(*settings, 0);
    EXPECT_EQ(1, settings->m_MacFullscreenMode);

    // The stored value is still 0: a plain read gives it back as 1.
    auto* read = New<PlayerSettings>();
    // Neither 0 nor 1, so the 1 expected below must come from the read. CheckConsistency is not
    // called either, which rules out the repair step as its source.
    read->m_MacFullscreenMode = 5;
    MemoryCacheReader source(bytes.data(), bytes.size());
    BinaryReadTransfer transfer;
    transfer.GetCursor().Init(source, 0, bytes.size());
    read->TransferRead(transfer);
    // The read has to use up exactly the bytes that were written, or the two directions disagree
    // about the layout.
    EXPECT_EQ(bytes.size(), transfer.GetCursor().End());
    EXPECT_EQ(1, read->m_MacFullscreenMode);
}

TEST_F(PlayerSettingsTest, StoredLayoutOfAspectRatiosAndEmptyTexts)
{
    AspectRatios ratios;
    // Five flags of one byte each, followed by three bytes of padding up to a multiple of four.
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 1, 1, 0, 0, 0}), WriteStructBytes(ratios));
    ratios.ratios[AspectRatios::kOthers] = false;
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 0, 0}), WriteStructBytes(ratios)) << "Others is stored fifth";

    CompanyName empty;
    // An empty text is stored as its four-byte length of zero, with no characters after it.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), WriteStructBytes(empty));
}

TEST_F(PlayerSettingsTest, AccessorsAnswerFromTheSettingsInSlotZero)
{
    // Holds only while no earlier test leaves settings in the slot, which is why TearDown empties
    // it.
    EXPECT_EQ(nullptr, GetPlayerSettings());
    // The value -1 lies outside the valid colour spaces 0 and 1, so callers can tell missing
    // settings from a real answer.
    EXPECT_EQ(-1, GetActiveColorSpace()) << "no settings loaded";

    auto* settings = New<PlayerSettings>();
    settings->m_ActiveColorSpace = 1;
    SetManagerBySlot(kPlayerSettingsSlot, settings);
    EXPECT_EQ(settings, GetPlayerSettings());

    // The capabilities are global, so the flag is saved here and put back once the colour space
    // checks are done.
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool hadSRGB = caps.hasSRGB;
    caps.hasSRGB = false;
    // The settings ask for colour space 1, but without sRGB support the effective one falls back
    // to 0. The stored field itself is not what is being reported.
    EXPECT_EQ(0, settings->GetEffectiveColorSpace());
    EXPECT_EQ(0, GetActiveColorSpace());
    caps.hasSRGB = true;
    EXPECT_EQ(1, settings->GetEffectiveColorSpace());
    EXPECT_EQ(1, GetActiveColorSpace());
    caps.hasSRGB = hadSRGB;

    LogCapture log;
    // The values 4 and -1 lie just outside the orientations 0 to 3. Such a call answers false and
    // logs a message, hence two messages for the two calls.
    EXPECT_FALSE(settings->GetAutorotationAllowed(4));
    EXPECT_FALSE(settings->GetAutorotationAllowed(-1));
    EXPECT_EQ(2u, log.CountContaining("orientation out of range"));
}

TEST_F(PlayerSettingsTest, ResetPutsBackTheDefaultsAndKeepsIdentityAndContent)
{
    auto* settings = New<PlayerSettings>();
    // Changes fields of both kinds, those a reset puts back and those it leaves, so that the
    // checks below can tell them apart.
    settings->m_DefaultScreenWidth = 320;
    settings->m_CursorHotspot = Vector2f{3.0f, 4.0f};
    settings->m_MacFullscreenMode = 0;
    settings->m_BundleIdentifier = "com.zurad.novel";
    settings->m_CompanyName = "Zurad";
    settings->m_SupportedAspectRatios.ratios[AspectRatios::k5by4] = false;
    settings->m_StackTraceTypes = {0, 2};

    settings->ResetToDefaults();
    EXPECT_EQ(1024, settings->m_DefaultScreenWidth);
    EXPECT_EQ(0.0f, settings->m_CursorHotspot.x);
    // The default is 2, which differs from the 1 that a stored 0 turns into on reading.
    EXPECT_EQ(2, settings->m_MacFullscreenMode);
    EXPECT_EQ("com.Company.ProductName", settings->m_BundleIdentifier);
    // The company name and the aspect ratios survive the reset, while the bundle identifier above
    // goes back to its default.
    EXPECT_EQ("Zurad", settings->m_CompanyName);
    EXPECT_FALSE(settings->m_SupportedAspectRatios.ratios[AspectRatios::k5by4]);
    // The two entries already present are kept, and only the missing four are filled with 1.
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1, 1, 1, 1}), Values(settings->m_StackTraceTypes));
}
