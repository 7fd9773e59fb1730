/*
 * Tests how BuildSettings derives level names and scene indexes, finds type hashes, stores its
 * fields and answers engine-wide queries. The fixture makes a new object for each test; a test
 * fills its fields and, where level names or VR devices depend on them, calls AwakeAfterLoad to
 * bring those up to date. The serialization tests write the object or an older struct to bytes and
 * read them into a BuildSettings. Enabled VR names and manager slots live outside the object, so
 * the tests that change them reset them at the end.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/CoreBindings/DebugBuildQuery.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/Rendering/DynamicBatchingSetting.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
class BuildSettingsTest : public SerializeTest
{
protected:
    void SetUp() override
    {
        SerializeTest::SetUp();
        if (Object::GetRTTIByClassID(ClassID::BuildSettings) == nullptr)
        {
            RegisterRuntimePlayerClasses();
            RunClassRegistrations();
        }
        m_Settings = New<BuildSettings>(ClassID::BuildSettings);
    }

    BuildSettings* m_Settings = nullptr;
};

// An older layout of the build settings: no graphics APIs, no mouse-event flag.
struct OldBuildSettings
{
    std::vector<std::string> scenes{"Assets/Old.roved"};
    bool isDebugBuild = false;
    std::string m_Version = "1.2.0";

    // The field names matter as well as the order: ConvertStructBytes matches them against the
    // current layout, and a field with no stored counterpart is left alone.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scenes, "scenes");
        transfer.Transfer(isDebugBuild, "isDebugBuild");
        // One bool byte is followed by three of padding, so the version string's length starts on
        // a four-byte boundary.
        transfer.Align();
        transfer.Transfer(m_Version, "m_Version");
    }
};
} // namespace

TEST_F(BuildSettingsTest, LevelNamesAreRebuiltOnAwakeOnePerScene)
{
    m_Settings->scenes = {"Assets/A.roved", "Assets/B.roved", "Assets/C.roved"};
    EXPECT_EQ("", m_Settings->GetLevelPathName(0)); // not awoken yet
    m_Settings->AwakeAfterLoad(kAwakeDefault);
    EXPECT_EQ("level0", m_Settings->GetLevelPathName(0));
    EXPECT_EQ("level2", m_Settings->GetLevelPathName(2));
    EXPECT_EQ("", m_Settings->GetLevelPathName(3));
    EXPECT_EQ("", m_Settings->GetLevelPathName(-1));

    // A second awake has to replace the names, not add to them: with two scenes left, only level0
    // and level1 remain.
    m_Settings->scenes.pop_back();
    m_Settings->AwakeAfterLoad(kAwakeDefault);
    EXPECT_EQ("", m_Settings->GetLevelPathName(2));
}

// A plug-in's VR device is taken only under a name the loaded build settings enable.
TEST_F(BuildSettingsTest, VRDevicesThePluginsRegisterAreTheOnesTheBuildEnables)
{
    auto* vr = static_cast<PluginVRInterface*>(GetPluginInterfaceRegistry()->GetInterface(kPluginVRInterfaceGUID));
    ASSERT_NE(vr, nullptr);
    // Devices registered earlier in the process may be present, so the checks compare against this
    // count and not against zero.
    const size_t before = GetRegisteredVRDevices().size();
    uint8_t description[kVRDeviceDescriptionSize] = {};
    std::strcpy(reinterpret_cast<char*>(description), "settings headset");
    vr->RegisterVRDevice(description);
    EXPECT_EQ(GetRegisteredVRDevices().size(), before) << "enabled before any build settings were loaded";

    // The case differs from the description's "settings headset", so this also checks that names
    // match regardless of case.
    m_Settings->enabledVRDevices = {"Settings Headset"};
    m_Settings->AwakeAfterLoad(kAwakeDefault);
    vr->RegisterVRDevice(description);
    EXPECT_EQ(GetRegisteredVRDevices().size(), before + 1);
    // The enabled names are kept apart from m_Settings and would outlast it, letting the same
    // device register in a later test.
    SetEnabledVRDevices({});
}

TEST_F(BuildSettingsTest, SceneIndexMatchesShortNamesThenLongNamesCaseInsensitively)
{
    m_Settings->scenes = {"Assets/Scenes/Main.roved", "Assets/Other/Main.roved", "Assets/Title.roved",
                          "Assets/Menus/Options.v2.roved"};
    // A short name is the file name and a long name the path below Assets/, both without the last
    // extension. "Main" fits scenes 0 and 1, and the lower index wins; "Other/Main" fits only
    // scene 1.
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {
        {"Main", 0},
        {"main", 0},
        {"MAIN", 0}, // short name, first of equal ones
        {"scenes/main", 0},
        {"Other/Main", 1},
        {"title", 2}, // long names
        {"Options.v2", 3},
        {"menus/options.v2", 3}, // only the last extension goes
        {"Assets/Scenes/Main", -1},
        {"Main.roved", -1},
        {"Scenes", -1}, // full paths and folders do not match
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.index, m_Settings->GetSceneIndex(test.name)) << test.name;
}

TEST_F(BuildSettingsTest, TypeHashesAreFoundByTheirKeysOnly)
{
    m_Settings->runtimeClassHashes[141] = Hash128(1, 2);
    m_Settings->runtimeClassHashes[4] = Hash128(3, 4);
    // Ordered by the first word, then the second, whatever their byte order.
    const Hash128 low(0x100, 7), high(0x1, 0x200);
    m_Settings->scriptHashes[low] = Hash128(5, 6);
    m_Settings->scriptHashes[high] = Hash128(7, 8);
    // The first words decide: 0x1 is less than 0x100, so the key called high comes first.
    // Comparing little-endian bytes would start with 01 against 00 and give the opposite order.
    EXPECT_EQ(high, m_Settings->scriptHashes.begin()->first);

    Hash128 found(9, 9);
    EXPECT_TRUE(m_Settings->FindRuntimeClassHash(4, found));
    EXPECT_EQ(Hash128(3, 4), found);
    // A miss must clear the output, not leave the last hit in it: found still holds (3, 4) when
    // key 5 is looked up.
    EXPECT_FALSE(m_Settings->FindRuntimeClassHash(5, found));
    EXPECT_EQ(Hash128(), found);
    EXPECT_TRUE(m_Settings->FindScriptHash(low, found));
    EXPECT_EQ(Hash128(5, 6), found);
    EXPECT_FALSE(m_Settings->FindScriptHash(Hash128(0x100, 8), found));
    EXPECT_EQ(Hash128(), found);
}

TEST_F(BuildSettingsTest, StoredFieldsRoundTripInTheirLayout)
{
    m_Settings->scenes = {"Assets/Main.roved"};
    m_Settings->preloadedPlugins = {"Picker"};
    m_Settings->enableDynamicBatching = false;
    m_Settings->usesOnMouseEvents = false;
    m_Settings->m_Version = "5.4.1f1";
    m_Settings->m_AuthToken = "token";
    m_Settings->runtimeClassHashes[1] = Hash128(11, 12);
    m_Settings->scriptHashes[Hash128(1, 2)] = Hash128(13, 14);
    m_Settings->m_GraphicsAPIs = {16, 11};

    const std::vector<uint8_t> bytes = WriteStructBytes(*m_Settings);
    // The four bools share one aligned word; strings pad to four bytes.
    const size_t boolsAt = 3 * 4 + (4 + 20) + (4 + 8);
    // The offset is 12 + 24 + 12 = 48: three list counts of four bytes, plus a length and padded
    // text for each string, where 17 characters take 20 bytes and 6 take 8.
    ASSERT_GT(bytes.size(), boolsAt + 4);
    // The single 1 is isDebugBuild, left at its default of true; the two flags set to false above
    // are zeros.
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 0, 0}),
              std::vector<uint8_t>(bytes.begin() + boolsAt, bytes.begin() + boolsAt + 4));

    BuildSettings* read = New<BuildSettings>(ClassID::BuildSettings);
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, *read));
    EXPECT_EQ(m_Settings->scenes, read->scenes);
    EXPECT_EQ(m_Settings->preloadedPlugins, read->preloadedPlugins);
    EXPECT_FALSE(read->enableDynamicBatching);
    EXPECT_TRUE(read->isDebugBuild);
    EXPECT_FALSE(read->usesOnMouseEvents);
    EXPECT_EQ("5.4.1f1", read->m_Version);
    EXPECT_EQ("token", read->m_AuthToken);
    EXPECT_EQ(m_Settings->runtimeClassHashes, read->runtimeClassHashes);
    EXPECT_EQ(m_Settings->scriptHashes, read->scriptHashes);
    EXPECT_EQ((std::vector<int32_t>{16, 11}),
              std::vector<int32_t>(read->m_GraphicsAPIs.begin(), read->m_GraphicsAPIs.end()));

    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_EQ(2, root.GetNode().m_Version);
    // A map is described as an array of pairs, so the path to a value's type runs through Array,
    // data and second.
    TypeTreeIterator hashes = FindTypeTreeNodeByPath(root, "runtimeClassHashes");
    ASSERT_FALSE(hashes.IsNull());
    EXPECT_STREQ("map", hashes.GetType());
    EXPECT_STREQ("pair", FindTypeTreeNodeByPath(hashes, "Array.data").GetType());
    EXPECT_STREQ("Hash128", FindTypeTreeNodeByPath(hashes, "Array.data.second").GetType());
    EXPECT_STREQ("vector", FindTypeTreeNodeByPath(root, "m_GraphicsAPIs").GetType());
    EXPECT_STREQ("int", FindTypeTreeNodeByPath(root, "m_GraphicsAPIs.Array.data").GetType());
}

TEST_F(BuildSettingsTest, AnOlderLayoutKeepsTheDefaultsOfFieldsItLacks)
{
    OldBuildSettings old;
    const std::vector<uint8_t> bytes = WriteStructBytes(old);
    const TypeTree stored = StructTypeTree(old, "BuildSettings");

    // Set by hand so that the value found afterwards shows the conversion kept what the object
    // held; the old data has no such field.
    m_Settings->m_GraphicsAPIs = {8};
    ConvertStructBytes(bytes, stored, *m_Settings, "BuildSettings");
    EXPECT_EQ(old.scenes, m_Settings->scenes);
    EXPECT_FALSE(m_Settings->isDebugBuild);
    EXPECT_EQ("1.2.0", m_Settings->m_Version);
    EXPECT_TRUE(m_Settings->usesOnMouseEvents);
    ASSERT_EQ(1u, m_Settings->m_GraphicsAPIs.size());
    EXPECT_EQ(8, m_Settings->m_GraphicsAPIs[0]);
}

TEST_F(BuildSettingsTest, TheDebugBuildAndDynamicBatchingQueriesReadTheCurrentSettings)
{
    InitializeBuildSettingsClass();
    GameManager* saved = GetManagerPtrBySlot(kBuildSettingsSlot);

    // Without build settings the player is not a debug build and batches dynamically.
    SetManagerBySlot(kBuildSettingsSlot, nullptr);
    EXPECT_FALSE(IsDebugBuild());
    EXPECT_TRUE(IsDynamicBatchingEnabledByBuild());
    SetManagerBySlot(kBuildSettingsSlot, m_Settings);
    m_Settings->isDebugBuild = true;
    EXPECT_TRUE(IsDebugBuild());
    m_Settings->isDebugBuild = false;
    EXPECT_FALSE(IsDebugBuild());
    m_Settings->enableDynamicBatching = false;
    EXPECT_FALSE(IsDynamicBatchingEnabledByBuild());
    m_Settings->enableDynamicBatching = true;
    EXPECT_TRUE(IsDynamicBatchingEnabledByBuild());

    m_Settings->isDebugBuild = true;
    m_Settings->enableDynamicBatching = false;
    // Cleanup disconnects the queries from the settings. The object still sits in the slot with
    // debug on and batching off, yet both answers return to those given without settings.
    CleanupBuildSettingsClass();
    EXPECT_FALSE(IsDebugBuild());
    EXPECT_TRUE(IsDynamicBatchingEnabledByBuild()) << "nothing installed: the setting's default";
    SetManagerBySlot(kBuildSettingsSlot, saved);
}
