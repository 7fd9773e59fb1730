/*
 * Checks lightmap settings along three lines: what they store and read back, how render loops
 * share their data, and what their queries answer. The storage tests write an object to bytes and
 * read it into fresh ones, with small structs standing in for the older layouts. The sharing tests
 * hold a reference to the counted render record while the settings change, and expect the held
 * record to stay as it was. Objects made through the fixture belong to it and live until its
 * teardown, so tests release only the records they acquire.
 */
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
using LightmapSettingsTest = LightingTest;

// Copies the bytes out because the offset need not suit an int32_t. There is no bounds check: four
// bytes must remain at the offset, and they are taken in the machine's own byte order.
int32_t ReadInt32(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// A mapping of two renderers in one system of one atlas, a probe set and a terrain.
void FillMapping(EnlightenSceneMapping& mapping)
{
    // Entries are appended and nothing is cleared, so the counts the tests expect (two renderers,
    // one of each other kind) hold only for a mapping that starts empty.
    EnlightenRendererInformation first;
    first.renderer = PPtr<Object>(0); // replaced below by an instance ID
    first.dynamicLightmapSTInSystem = Vector4f{0.5f, 0.25f, 0.125f, 1.0f};
    first.instanceHash = Hash128(7, 8);
    // The second renderer is a full copy, so it carries the hash (7, 8) too; the read test looks
    // for that hash on entry 1 and for the vector on entry 0.
    EnlightenRendererInformation second = first;
    mapping.m_Renderers.push_back(first);
    mapping.m_Renderers.push_back(second);
    EnlightenSystemInformation system;
    system.rendererSize = 2;
    system.atlasOffsetX = 16;
    system.inputSystemHash = Hash128(1, 2);
    system.radiositySystemHash = Hash128(3, 4);
    mapping.m_Systems.push_back(system);
    mapping.m_Probesets.push_back(Hash128(5, 6));
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = 256;
    mapping.m_SystemAtlases.push_back(atlas);
    mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 2, 3});
}
} // namespace

// ---- Serialization -----------------------------------------------------------------------

TEST_F(LightmapSettingsTest, TheStoredLayoutAndEveryReadKind)
{
    // The names and their order are the stored format: renaming or moving a field fails here even
    // if writing and reading still agree with each other. The same tree, made while the object is
    // empty, later drives the byte swap and the conversion of the filled one.
    LightmapSettings& written = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(7, root.GetNode().m_Version);
    EXPECT_EQ("m_EnlightenSceneMapping m_LightProbes m_Lightmaps m_LightmapsMode m_GISettings m_RuntimeCPUUsage",
              TypeTreeChildNames(root));
    EXPECT_EQ("m_Renderers m_Systems m_Probesets m_SystemAtlases m_TerrainChunks",
              TypeTreeChildNames(FindTypeTreeNodeByPath(root, "m_EnlightenSceneMapping")));
    EXPECT_STREQ("PPtr<LightProbes>", FindTypeTreeNodeByPath(root, "m_LightProbes").GetType());
    EXPECT_STREQ("PPtr<Texture2D>", FindTypeTreeNodeByPath(root, "m_Lightmaps.Array.data.m_Lightmap").GetType());
    const TypeTreeIterator gi = FindTypeTreeNodeByPath(root, "m_GISettings");
    EXPECT_EQ(2, gi.GetNode().m_Version);
    EXPECT_EQ("m_BounceScale m_IndirectOutputScale m_AlbedoBoost m_TemporalCoherenceThreshold "
              "m_EnvironmentLightingMode m_EnableBakedLightmaps m_EnableRealtimeLightmaps",
              TypeTreeChildNames(gi));
    const TypeTreeIterator st =
        FindTypeTreeNodeByPath(root, "m_EnlightenSceneMapping.m_Renderers.Array.data.dynamicLightmapSTInSystem");
    EXPECT_NE(0u, st.GetNode().m_MetaFlag & 0x200000u);
    EXPECT_EQ("bytes[0] bytes[1] bytes[2] bytes[3] bytes[4] bytes[5] bytes[6] bytes[7] bytes[8] bytes[9] bytes[10] "
              "bytes[11] bytes[12] bytes[13] bytes[14] bytes[15]",
              TypeTreeChildNames(FindTypeTreeNodeByPath(root, "m_EnlightenSceneMapping.m_Probesets.Array.data")));

    // An empty mapping is five zero counts before the probe reference.
    const std::vector<uint8_t> empty = WriteStructBytes(written);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(0, ReadInt32(empty, 4 * i));
    // Adds up to 68 bytes: five counts (20), the probe reference (12), the lightmap count (4), the
    // mode (4), four GI floats (16), the environment mode (4), two bools padded together to 4, and
    // the CPU usage (4).
    EXPECT_EQ(20u + 12u + 4u + 4u + 16u + 4u + 4u + 4u, empty.size());

    Texture2D& lightmap = NewObject<Texture2D>(ClassID::Texture2D);
    FillMapping(written.m_EnlightenSceneMapping);
    // The lookup goes by instance ID, so entry 0 needs the ID of a real object; the texture
    // serves, as the field takes any Object. Entry 1 keeps the null reference.
    written.m_EnlightenSceneMapping.m_Renderers[0].renderer = PPtr<Object>(lightmap.GetInstanceID());
    written.m_EnlightenSceneMapping.m_Renderers[1].systemId = 0;
    written.m_Lightmaps.push_back(LightmapData{PPtr<Texture2D>(&lightmap), PPtr<Texture2D>()});
    written.GetSharedData().lightmapsMode = 2;
    // These values differ from the defaults (the CPU usage, for one, resets to 25), so a field
    // that the read skipped would show up as a mismatch.
    written.m_GISettings.m_AlbedoBoost = 2.5f;
    written.m_GISettings.m_EnableRealtimeLightmaps = false;
    written.m_RuntimeCPUUsage = 75;
    const std::vector<uint8_t> bytes = WriteStructBytes(written);
    LightmapSettings& native = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    LightmapSettings& swapped = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    LightmapSettings& converted = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    // One set of bytes feeds three fresh objects: read directly, read after a byte swap, and
    // converted by way of the type tree. The loop below then holds all three to the same values.
    ReadThroughEveryKind(bytes, tree, native, swapped, converted, "LightmapSettings");
    for (LightmapSettings* read : {&native, &swapped, &converted})
    {
        const EnlightenSceneMapping& mapping = read->GetEnlightenSceneMapping();
        ASSERT_EQ(2u, mapping.m_Renderers.size());
        EXPECT_EQ(0.125f, mapping.m_Renderers[0].dynamicLightmapSTInSystem.z);
        EXPECT_EQ(Hash128(7, 8), mapping.m_Renderers[1].instanceHash);
        EXPECT_EQ(16, mapping.m_Systems[0].atlasOffsetX);
        EXPECT_EQ(Hash128(3, 4), mapping.m_Systems[0].radiositySystemHash);
        EXPECT_EQ(Hash128(5, 6), mapping.m_Probesets[0]);
        EXPECT_EQ(256, mapping.m_SystemAtlases[0].atlasSize);
        EXPECT_EQ(3, mapping.m_TerrainChunks[0].numChunksInY);
        // The lookup is rebuilt by the read.
        EXPECT_EQ(&mapping.m_Renderers[0], mapping.FindRendererInformation(lightmap.GetInstanceID()));
        // An ID next to the known one must give null, so the lookup can't pass by returning the
        // first or nearest entry.
        EXPECT_EQ(nullptr, mapping.FindRendererInformation(lightmap.GetInstanceID() + 1));
        ASSERT_EQ(1u, read->m_Lightmaps.size());
        EXPECT_EQ(lightmap.GetInstanceID(), read->m_Lightmaps[0].m_Lightmap.GetInstanceID());
        EXPECT_EQ(2, read->GetSharedData().lightmapsMode);
        EXPECT_EQ(2.5f, read->m_GISettings.m_AlbedoBoost);
        EXPECT_FALSE(read->m_GISettings.m_EnableRealtimeLightmaps);
        EXPECT_EQ(75, read->m_RuntimeCPUUsage);
    }
}

// Environment mode 1 survives storage only while baked lightmaps are on. With them off the reader
// gets 0, yet the written object keeps its 1, so saving must not alter the live settings.
TEST_F(LightmapSettingsTest, BakedSkyLightingIsNotStoredWithoutBakedLightmaps)
{
    LightmapSettings& written = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    written.m_GISettings.m_EnableBakedLightmaps = false;
    written.m_GISettings.m_EnvironmentLightingMode = 1;
    LightmapSettings& read = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(WriteStructBytes(written), read));
    EXPECT_EQ(0u, read.m_GISettings.m_EnvironmentLightingMode);
    EXPECT_EQ(1u, written.m_GISettings.m_EnvironmentLightingMode);

    // The same reader is used again and held 0 until now, so the 1 must come from the new bytes.
    written.m_GISettings.m_EnableBakedLightmaps = true;
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(WriteStructBytes(written), read));
    EXPECT_EQ(1u, read.m_GISettings.m_EnvironmentLightingMode);
}

namespace
{
// The fields older versions stored; version 1 GI settings kept "m_DynamicEnv".
struct OldGISettings
{
    int16_t version = 1;
    bool hasDynamicEnvironment = true;
    bool dynamicEnvironment = false;
    bool realtime = true;

    static const char* GetTypeString() { return "GISettings"; }
    template <class T> void Transfer(T& transfer)
    {
        // The version travels with the layout, and the reader picks its upgrade steps by it.
        transfer.SetVersion(version);
        if (hasDynamicEnvironment)
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        transfer.Transfer(realtime, "m_EnableRealtimeLightmaps");
        transfer.Align();
    }
};

// The old outer record. It has no mapping, probes, lightmaps or CPU usage, so a read of it must
// cope with those fields being absent.
struct OldLightmapSettings
{
    int16_t version = 3;
    int32_t mode = 2;
    OldGISettings gi;

    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(mode, "m_LightmapsMode");
        transfer.Transfer(gi, "m_GISettings");
    }
};
} // namespace

TEST_F(LightmapSettingsTest, OlderLayoutsAreUpgradedOnRead)
{
    // The returned reference outlives the lambda because the fixture owns the object and deletes
    // it only in TearDown.
    const auto read = [&](OldLightmapSettings old) -> LightmapSettings&
    {
        LightmapSettings& settings = NewObject<LightmapSettings>(ClassID::LightmapSettings);
        ConvertStructBytes(WriteStructBytes(old), StructTypeTree(old, "LightmapSettings"), settings,
                           "LightmapSettings");
        return settings;
    };
    // The version and the two environment flags are inputs; the fields from mode onward are the
    // expected results.
    struct Case
    {
        const char* what;
        int16_t version;
        bool hasDynamicEnvironment;
        bool dynamicEnvironment;
        int32_t mode;
        uint32_t environmentMode;
        bool baked;
        bool realtime;
    };
    // Each case stores mode 2 and realtime on, and the version is that of the outer record; the GI
    // block stays at version 1 throughout. Take the third row: outer version 1 turns mode 2 into 1
    // and realtime off, and a stored m_DynamicEnv of false becomes environment mode 1. The fourth
    // row doesn't store the flag, so the environment mode stays 0. Baked lightmaps are not in the
    // old data and come out on.
    const Case cases[] = {
        {"version 3 mode 2 reads as 1", 3, true, true, 1, 0, true, true},
        {"version 4 keeps mode 2", 4, true, true, 2, 0, true, true},
        {"version 1: realtime off, baked sky from m_DynamicEnv", 1, true, false, 1, 1, true, false},
        {"version 1 without m_DynamicEnv: realtime sky", 1, false, false, 1, 0, true, false},
    };
    for (const Case& c : cases)
    {
        OldLightmapSettings old;
        old.version = c.version;
        old.gi.hasDynamicEnvironment = c.hasDynamicEnvironment;
        old.gi.dynamicEnvironment = c.dynamicEnvironment;
        LightmapSettings& settings = read(old);
        EXPECT_EQ(c.mode, settings.GetSharedData().lightmapsMode) << c.what;
        EXPECT_EQ(c.environmentMode, settings.m_GISettings.m_EnvironmentLightingMode) << c.what;
        EXPECT_EQ(c.baked, settings.m_GISettings.m_EnableBakedLightmaps) << c.what;
        EXPECT_EQ(c.realtime, settings.m_GISettings.m_EnableRealtimeLightmaps) << c.what;
    }
}

// ---- The shared render record ------------------------------------------------------------

TEST_F(LightmapSettingsTest, TextureIDsPairBlackForMissingTextures)
{
    LightmapSettings& settings = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    Texture2D& lightmap = NewObject<Texture2D>(ClassID::Texture2D);
    settings.m_Lightmaps.push_back(LightmapData{PPtr<Texture2D>(&lightmap), PPtr<Texture2D>()});
    // These IDs belong to no object the test made, so both references are set but lead to no
    // texture. They must end as black just like the null reference in the entry above.
    settings.m_Lightmaps.push_back(LightmapData{PPtr<Texture2D>(123456789), PPtr<Texture2D>(123456790)});
    settings.UpdateLightmapTextureIDs();
    // Fetched after the update, because a change to the settings can put a new record in place of
    // the old one.
    const auto& ids = settings.GetSharedData().lightmapTextureIDs;
    ASSERT_EQ(2u, ids.size());
    EXPECT_EQ(lightmap.GetTextureID(), ids[0].lightmap);
    EXPECT_EQ(GetBlackTextureID(), ids[0].indirect);
    EXPECT_EQ(GetBlackTextureID(), ids[1].lightmap);
    EXPECT_EQ(GetBlackTextureID(), ids[1].indirect);
}

// The record is copied on write: a change made while someone else holds it goes to a new record,
// and the holder's stays as it was when acquired.
TEST_F(LightmapSettingsTest, ARenderLoopKeepsItsSnapshotWhileTheMainThreadChangesTheData)
{
    LightmapSettings& settings = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    const SharedLightmapSettingsData::DynamicLightmap atlas{TextureID{1}, TextureID{2}, TextureID{3}};
    settings.SetRealtimeLightmapTextureIDs(&atlas, 1);
    SharedLightmapSettingsData* held = settings.AcquireSharedData();
    // One reference is the settings' own and the other is the test's.
    ASSERT_EQ(2, held->GetRefCount());

    settings.m_Lightmaps.push_back(LightmapData{});
    settings.UpdateLightmapTextureIDs();
    // A null pointer with a count of zero empties the realtime list. The held record must still
    // have its one atlas.
    settings.SetRealtimeLightmapTextureIDs(nullptr, 0);
    EXPECT_NE(held, &settings.GetSharedData());
    EXPECT_TRUE(held->lightmapTextureIDs.empty());
    ASSERT_EQ(1u, held->realtimeLightmapTextureIDs.size());
    EXPECT_EQ(TextureID{3}, held->realtimeLightmapTextureIDs[0].normal);
    EXPECT_EQ(1u, settings.GetSharedData().lightmapTextureIDs.size());
    EXPECT_TRUE(settings.GetSharedData().realtimeLightmapTextureIDs.empty());

    // A read while a loop holds the record leaves that loop's mode alone.
    SharedLightmapSettingsData* heldAgain = settings.AcquireSharedData();
    LightmapSettings& source = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    source.GetSharedData().lightmapsMode = 0;
    // Reading is a write to the record as well: the stored mode 0 must land in a fresh record,
    // while the held one keeps mode 1.
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(WriteStructBytes(source), settings));
    EXPECT_EQ(1, heldAgain->lightmapsMode);
    EXPECT_EQ(0, settings.GetSharedData().lightmapsMode);
    // The settings have moved on to another record, so the test holds the last reference. The
    // pointer must not be used after its release.
    EXPECT_EQ(1, heldAgain->GetRefCount());
    heldAgain->ReleaseSelfDeleting();
    EXPECT_EQ(1, held->GetRefCount());
    held->ReleaseSelfDeleting();
}

// The job reads the held record with no lock, which is sound only if the main thread never writes
// to a record that others hold. The main thread keeps changing the settings meanwhile to put that
// to the test.
TEST_F(LightmapSettingsTest, AReadingJobSeesItsRecordUnchangedWhileScenesComeAndGo)
{
    LightmapSettings& settings = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    const SharedLightmapSettingsData::DynamicLightmap atlas{TextureID{1}, TextureID{2}, TextureID{3}};
    settings.SetRealtimeLightmapTextureIDs(&atlas, 1);
    SharedLightmapSettingsData* held = settings.AcquireSharedData();

    std::atomic<bool> stop{false};
    // The job only counts mismatches; the expectation is checked on the main thread once the job
    // has ended.
    std::atomic<int> changedReads{0};
    // The lambda captures locals by reference, so the thread has to be joined before this function
    // returns.
    std::thread job([&] {
        while (!stop.load())
            if (!held->lightmapTextureIDs.empty() || held->realtimeLightmapTextureIDs.size() != 1 ||
                held->realtimeLightmapTextureIDs[0].normal != TextureID{3})
                changedReads.fetch_add(1);
    });
    dynamic_array<LightmapData> scene(kMemTempAlloc);
    scene.resize(3);
    // Scene handles run from 1 to 100, and each round removes what it appended. Clearing the
    // realtime list in between would empty the held record too if it were still shared.
    for (int i = 0; i < 100; ++i)
    {
        settings.AppendLightmaps(i + 1, scene);
        settings.SetRealtimeLightmapTextureIDs(nullptr, 0);
        settings.RemoveSceneLightmaps(i + 1);
    }
    // Must come before the join, as the job loops until it sees the flag.
    stop = true;
    job.join();

    EXPECT_EQ(0, changedReads.load());
    EXPECT_EQ(1, held->GetRefCount());
    held->ReleaseSelfDeleting();
}

// ---- Defaults and queries ----------------------------------------------------------------

TEST_F(LightmapSettingsTest, ResettingKeepsTheLightmapsAndTheMapping)
{
    // NewObject has already reset the object once, so the values set here are real changes for the
    // second reset to undo. Tuning values return to their defaults, while the lightmaps and the
    // mapping, being the scene's data, stay.
    LightmapSettings& settings = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    settings.m_Lightmaps.push_back(LightmapData{});
    FillMapping(settings.m_EnlightenSceneMapping);
    settings.m_RuntimeCPUUsage = 90;
    settings.m_GISettings.m_BounceScale = 3.0f;
    settings.m_GISettings.m_EnableBakedLightmaps = false;
    settings.ResetToDefaults();
    EXPECT_EQ(25, settings.m_RuntimeCPUUsage);
    EXPECT_EQ(1.0f, settings.m_GISettings.m_BounceScale);
    EXPECT_TRUE(settings.m_GISettings.m_EnableBakedLightmaps);
    EXPECT_EQ(1u, settings.m_Lightmaps.size());
    EXPECT_EQ(2u, settings.m_EnlightenSceneMapping.m_Renderers.size());
}

TEST(GISettingsTest, EnvironmentIsRealtimeOnlyWithRealtimeLightmaps)
{
    // This test runs without the fixture and needs the process to have no current lightmap
    // settings; otherwise the next check would read those instead of the defaults.
    ASSERT_EQ(nullptr, GetLightmapSettingsPtr());
    EXPECT_TRUE(GetGISettings().IsEnvironmentRealtime()) << "the defaults stand in without settings";

    struct Case
    {
        bool realtime;
        bool baked;
        uint32_t mode;
        bool expected;
    };
    // Columns are realtime, baked, mode, expected. Realtime lightmaps are required, and mode 1
    // takes the environment out of realtime only when baked lightmaps are on: {true, true, 1}
    // gives false, but {true, false, 1} gives true because the mode is then ignored.
    const Case cases[] = {
        {false, true, 0, false}, {false, false, 1, false}, {true, true, 0, true},
        {true, true, 1, false},  {true, false, 1, true},
    };
    for (const Case& c : cases)
    {
        GISettings gi;
        gi.m_EnableRealtimeLightmaps = c.realtime;
        gi.m_EnableBakedLightmaps = c.baked;
        gi.m_EnvironmentLightingMode = c.mode;
        EXPECT_EQ(c.expected, gi.IsEnvironmentRealtime()) << c.realtime << c.baked << c.mode;
    }
}

TEST_F(LightmapSettingsTest, DecodeValues)
{
    LightmapSettings& settings = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    // With no lightmaps in the list there is no texture to ask, and the answer must equal the one
    // for format 0.
    const TextureDecodeValues none = settings.GetLightmapDecodeValues();
    const TextureDecodeValues expected = GetTextureDecodeValues(0, false);
    EXPECT_EQ(expected.x, none.x);
    EXPECT_EQ(expected.y, none.y);
    {
        // The inner braces end this override before the linear one starts, since ending an
        // override resets the sources to their defaults.
        ScopedColorSpace gamma(kGammaColorSpace);
        EXPECT_EQ(0.45454547f, LightmapSettings::GetDynamicLightmapDecodeValues().y);
    }
    ScopedColorSpace linear(kLinearColorSpace);
    const TextureDecodeValues dynamic = LightmapSettings::GetDynamicLightmapDecodeValues();
    EXPECT_EQ(5.0f, dynamic.x);
    EXPECT_EQ(1.0f, dynamic.y);
}

TEST_F(LightmapSettingsTest, ProbesCountOnlyWithPositionsAndCellsOnlyWithTetrahedra)
{
    LightmapSettings& settings = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    EXPECT_FALSE(settings.HasLightProbes());
    LightProbes& probes = NewObject<LightProbes>(ClassID::LightProbes);
    settings.m_LightProbes = PPtr<LightProbes>(&probes);
    settings.m_GISettings.m_IndirectOutputScale = 3.0f;
    LightProbeContext context;
    // Init drops a probe asset that has no positions but still takes over the output scale, so the
    // scale doesn't depend on having probes.
    context.Init(&settings, nullptr);
    EXPECT_FALSE(settings.HasLightProbes());
    EXPECT_EQ(nullptr, context.probes) << "an asset without probes is ignored";
    EXPECT_EQ(3.0f, context.indirectOutputScale);

    probes.m_Data.m_Positions.push_back(Vector3f{0, 0, 0});
    // The context keeps the pointer chosen at its last Init, so it has to be initialised again to
    // pick up the new position.
    context.Init(&settings, nullptr);
    EXPECT_TRUE(settings.HasLightProbes());
    EXPECT_FALSE(settings.HasLightProbeTetrahedra());
    EXPECT_EQ(&probes, context.probes);
    // A default tetrahedron is enough: the query depends on the list having an entry, not on what
    // the entry contains.
    probes.m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(Tetrahedron{});
    EXPECT_TRUE(settings.HasLightProbeTetrahedra());
}
