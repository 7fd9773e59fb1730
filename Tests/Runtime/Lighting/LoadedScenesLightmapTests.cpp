// Lightmaps and the realtime GI mapping across loaded scenes: appending an
// additively loaded scene, cutting an unloaded one out again and handing the
// merged state to a newly active scene.

#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Runtime/SceneManager/SceneTestSupport.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProcessOfItsOwn.h"

#include <climits>
#include <cstdio>
#include <tuple>
#include <vector>

namespace
{
// ---- Mapping fixtures --------------------------------------------------------------------

// A scene's own mapping: one renderer per system, one system per atlas.
EnlightenSceneMapping SceneMapping(int32_t systemCount, int32_t firstRendererID, uint64_t hashSeed)
{
    // Indices are local to the scene and count from zero, so any move made by a later append is
    // visible. SceneMapping(2, 200, 2), for example, gives renderers 200 and 201; renderer 201 has
    // systemId 1, and system 1 has rendererIndex 1, atlasIndex 1 and hash (2, 1).
    EnlightenSceneMapping mapping;
    for (int32_t i = 0; i < systemCount; ++i)
    {
        EnlightenRendererInformation renderer;
        renderer.renderer = PPtr<Object>(firstRendererID + i);
        renderer.systemId = i;
        mapping.m_Renderers.push_back(renderer);
        EnlightenSystemInformation system;
        system.rendererIndex = uint32_t(i);
        system.rendererSize = 1;
        system.atlasIndex = i;
        system.inputSystemHash = Hash128(hashSeed, uint64_t(i));
        mapping.m_Systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = i;
        mapping.m_SystemAtlases.push_back(atlas);
    }
    // The second hash part, 99, stays clear of the system hashes, whose second part is the loop
    // index, as long as a mapping has fewer than 100 systems.
    mapping.m_Probesets.push_back(Hash128(hashSeed, 99));
    // Built after the loop, when the renderer list is complete, because the tests look renderers
    // up by instance ID.
    mapping.BuildRendererLookup();
    return mapping;
}

// Collects the atlas index of each system in system order, so one comparison covers a whole merged
// mapping.
std::vector<int32_t> AtlasIndices(const EnlightenSceneMapping& mapping)
{
    std::vector<int32_t> indices;
    for (const EnlightenSystemInformation& system : mapping.m_Systems)
        indices.push_back(system.atlasIndex);
    return indices;
}
} // namespace

// ---- The mapping -------------------------------------------------------------------------

namespace
{
// In a fresh process the static start-up alone puts the three scene hooks in
// place: taking each out again shortens its list by one.
int SceneHooksArePlacedByTheStaticStartUp()
{
    // The counts are read between the static start-up and the unregistering. Only the difference
    // matters, so other entries in the same lists do not disturb the result: 4 before and 3 after
    // passes, 4 and 4 fails.
    ExecuteInitializations();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    const uint32_t awoken = callbacks.sceneObjectsAwoken.GetCount();
    const uint32_t unloaded = callbacks.sceneUnloaded.GetCount();
    const uint32_t activeChanged = callbacks.activeSceneChanged.GetCount();
    LightmapSettings::UnregisterSceneCallbacks();
    int failures = 0;
    for (const auto& [name, before, after] :
         {std::tuple{"sceneObjectsAwoken", awoken, callbacks.sceneObjectsAwoken.GetCount()},
          std::tuple{"sceneUnloaded", unloaded, callbacks.sceneUnloaded.GetCount()},
          std::tuple{"activeSceneChanged", activeChanged, callbacks.activeSceneChanged.GetCount()}})
    {
        if (before != after + 1)
        {
            std::fprintf(stderr, "%s: %u entries with the lightmap hook, %u without\n", name, before, after);
            ++failures;
        }
    }
    // The result is the number of hooks that were not in place, 0 to 3. The parent test expects
    // zero.
    return failures;
}
} // namespace

// Needs a process of its own because the fixture further down unregisters and registers the same
// hooks. In a shared process an earlier test could have placed them, and the check would say
// nothing about the static start-up.
TEST(LightmapSceneHooksDeathTest, AreInPlaceFromTheStaticStartUpWithoutTheClassStartUp)
{
    ExpectZeroFromProcessOfItsOwn(&SceneHooksArePlacedByTheStaticStartUp);
}

// Follows two scenes through one merged mapping: scene 7 with three systems, then scene 8 with
// two. Every index of scene 8 has to grow by three on the append and shrink by three once scene 7
// is cut out, while lookups by renderer ID keep giving the same hash.
TEST(EnlightenSceneMappingTest, AppendingAndRemovingScenesKeepsTheIndicesConsistent)
{
    EnlightenSceneMapping merged;
    const EnlightenSceneMapping first = SceneMapping(3, 100, 1);
    EnlightenSceneMapping second = SceneMapping(2, 200, 2);
    // This terrain starts at the second scene's local system 1, which becomes system 4 in the
    // merged mapping.
    second.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{1, 1, 1});

    merged.AppendScene(7, first);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), AtlasIndices(merged)) << "appended to nothing: indices unchanged";
    // The probe sets and a terrain are put in by hand for the first scene. The terrain starts at
    // system 2, inside the range 0 to 2 of scene 7, so it has to vanish with that scene later.
    merged.m_Probesets = first.m_Probesets;
    merged.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{2, 1, 1});
    merged.AppendScene(8, second);
    ASSERT_EQ(2u, merged.sceneSystemRanges.size());
    // The new range begins where the three systems of scene 7 end, and its count is the number of
    // systems appended.
    EXPECT_EQ(3, merged.sceneSystemRanges[1].firstIndex);
    EXPECT_EQ(2, merged.sceneSystemRanges[1].count);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4}), AtlasIndices(merged));
    // Renderer entry 4 is the second scene's local entry 1. Its systemId 1 and the system's
    // rendererIndex 1 both move by the three entries already there, so they still point at each
    // other.
    EXPECT_EQ(4, merged.m_Renderers[4].systemId);
    EXPECT_EQ(4u, merged.m_Systems[4].rendererIndex);
    EXPECT_EQ(4, merged.m_TerrainChunks[1].firstSystemId);
    EXPECT_EQ(201, merged.GetSystemRenderers(4)->renderer.GetInstanceID());
    EXPECT_EQ(Hash128(2, 1), merged.GetInputSystemHashForRenderer(201));

    // Removing the earlier scene moves the later one's atlases down by three.
    const PackedIndexShift shift = merged.RemoveScene(merged.FindSceneRange(7));
    // The packed shift carries the first index that moves and the signed amount. Applied to a
    // renderer's atlas index it turns 4 into 1, while 0xFFFF, which marks a renderer without a
    // lightmap, passes through although it is above 3.
    EXPECT_EQ(3u, IndexShiftFirst(shift));
    EXPECT_EQ(-3, IndexShiftAmount(shift));
    EXPECT_EQ(uint16_t(1), ApplyIndexShift(4, shift));
    EXPECT_EQ(uint16_t(0xFFFF), ApplyIndexShift(0xFFFF, shift));
    EXPECT_EQ((std::vector<int32_t>{0, 1}), AtlasIndices(merged));
    EXPECT_EQ(0, merged.m_Renderers[0].systemId);
    EXPECT_EQ(1u, merged.m_Systems[1].rendererIndex);
    EXPECT_EQ(0, merged.sceneSystemRanges[0].firstIndex);
    EXPECT_EQ(1, merged.m_SystemAtlases[1].firstSystemId);
    // Terrain is cut by the system it starts at: the one at system 2 goes, and the one at system 4
    // comes down to 1.
    ASSERT_EQ(1u, merged.m_TerrainChunks.size()) << "the first scene's terrain went with it";
    EXPECT_EQ(1, merged.m_TerrainChunks[0].firstSystemId);
    // The lookup by renderer ID must follow the cut as well: ID 100 has left with its scene, and
    // 201 still reaches its hash through its new position.
    EXPECT_EQ(nullptr, merged.FindRendererInformation(100));
    EXPECT_EQ(Hash128(2, 1), merged.GetInputSystemHashForRenderer(201));
    EXPECT_EQ(first.m_Probesets[0], merged.m_Probesets[0]) << "the probe sets stay those first in place";

    // The last scene moves nothing.
    EXPECT_EQ(kNoIndexShift, merged.RemoveScene(0));
    // No scene followed the removed one, so there was nothing to shift. After this the range list
    // is empty too, and a range index past its end is answered with the same "no shift" value.
    EXPECT_TRUE(merged.m_Systems.empty());
    EXPECT_TRUE(merged.m_Renderers.empty());
    EXPECT_EQ(kNoIndexShift, merged.RemoveScene(0)) << "no such range";
}

// Indices read from a damaged file sit at the ends of their range; moving them as
// scenes come and go wraps (the lookups refuse what they then point at).
TEST(EnlightenSceneMappingTest, DamagedIndicesAtTheEndsOfTheirRangeMoveByWrapping)
{
    // One healthy entry and one damaged entry in the same scene, so the test can show that the
    // damage stays confined to its own entry.
    EnlightenSceneMapping damaged = SceneMapping(2, 200, 2);
    damaged.m_Renderers[1].systemId = INT32_MAX;
    damaged.m_Systems[1].atlasIndex = INT32_MAX;
    damaged.m_SystemAtlases[1].firstSystemId = INT32_MAX;
    damaged.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{INT32_MAX, 1, 1});

    EnlightenSceneMapping merged;
    merged.AppendScene(7, SceneMapping(1, 100, 1));
    merged.AppendScene(8, damaged);
    // Scene 7 brings one system, so each index of the second scene grows by one, and INT32_MAX + 1
    // must come out as INT32_MIN. A plain signed addition would be undefined behaviour in C++
    // here.
    EXPECT_EQ(INT32_MIN, merged.m_Renderers[2].systemId);
    EXPECT_EQ(INT32_MIN, merged.m_Systems[2].atlasIndex);
    EXPECT_EQ(INT32_MIN, merged.m_SystemAtlases[2].firstSystemId);
    EXPECT_EQ(INT32_MIN, merged.m_TerrainChunks[0].firstSystemId);
    // The wrapped atlas index is negative, so the lookup has to answer null instead of indexing
    // the atlas array with it.
    EXPECT_EQ(nullptr, merged.GetSystemAtlas(&merged.m_Systems[2]));

    merged.RemoveScene(merged.FindSceneRange(7));
    // Removing scene 7 subtracts the same one, and INT32_MIN - 1 wraps back to INT32_MAX. Append
    // and removal therefore cancel out even for damaged values.
    EXPECT_EQ(INT32_MAX, merged.m_Renderers[1].systemId);
    EXPECT_EQ(INT32_MAX, merged.m_SystemAtlases[1].firstSystemId);
    EXPECT_EQ(Hash128(2, 0), merged.GetInputSystemHashForRenderer(200)) << "the whole part still answers";
}

// Puts one bad index into each kind of link, from renderer to system, system to renderer, system
// to atlas and terrain to system, and expects an empty hash, null, zero or -1 from the lookups.
TEST(EnlightenSceneMappingTest, IndicesOutsideTheArraysAnswerNothing)
{
    EnlightenSceneMapping mapping = SceneMapping(2, 100, 1);
    mapping.m_Renderers[1].systemId = 9;
    mapping.m_Systems[1].rendererIndex = 50;
    mapping.m_Systems[0].atlasIndex = -4;
    // System 0 keeps rendererIndex 0 but claims 1000 renderers. With two in the array the count is
    // cut to 2.
    mapping.m_Systems[0].rendererSize = 1000;
    mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{70, 2, 2});
    mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 2, 1});

    EXPECT_EQ(Hash128(), mapping.GetInputSystemHashForRenderer(101)) << "systemId past the systems";
    EXPECT_EQ(Hash128(), mapping.GetInputSystemHashForRenderer(555)) << "not in the mapping";
    EXPECT_EQ(nullptr, mapping.GetSystemRenderers(-1));
    EXPECT_EQ(nullptr, mapping.GetSystemRenderers(2));
    EXPECT_EQ(nullptr, mapping.GetSystemRenderers(1)) << "rendererIndex past the renderers";
    EXPECT_EQ(0, mapping.GetSystemRendererCount(2));
    EXPECT_EQ(2, mapping.GetSystemRendererCount(0)) << "a size past the renderers is cut";
    // The hash does name system 0, but its atlas index of -4 leads nowhere. System 1 is damaged
    // only in its rendererIndex, so its atlas is still found on the next line.
    EXPECT_EQ(nullptr, mapping.FindSystemAtlas(Hash128(1, 0)));
    EXPECT_EQ(&mapping.m_SystemAtlases[1], mapping.GetSystemAtlas(&mapping.m_Systems[1]));
    EXPECT_EQ(-1, mapping.FindSystemIndex(Hash128(5, 5)));

    // The terrain at system 70 is skipped; the next one (2 x 1 chunks from system 0) answers.
    int32_t firstSystem = -1, nx = 0, ny = 0;
    EXPECT_TRUE(mapping.FindTerrainChunks(100, firstSystem, &nx, &ny));
    EXPECT_EQ(0, firstSystem);
    EXPECT_EQ(2, nx);
    float scaleOffset[4] = {};
    // Hash (1, 1) is system 1, the second of two chunks along x. Each chunk covers half the width,
    // hence scale 0.5 and offset 0.5 in x; the single row gives scale 1 and offset 0 in y.
    ASSERT_TRUE(mapping.GetTerrainChunkScaleOffset(100, Hash128(1, 1), scaleOffset));
    EXPECT_FLOAT_EQ(0.5f, scaleOffset[0]);
    EXPECT_FLOAT_EQ(1.0f, scaleOffset[1]);
    EXPECT_FLOAT_EQ(0.5f, scaleOffset[2]);
    EXPECT_FLOAT_EQ(0.0f, scaleOffset[3]);
    EXPECT_FALSE(mapping.GetTerrainChunkScaleOffset(100, Hash128(7, 7), scaleOffset));

    // Cutting a scene whose blocks point outside the arrays stays inside them.
    mapping.ResetSceneRanges(3);
    // The range claims 40 systems where two exist. The removal has to stop at the end of the
    // array, and it leaves no systems behind.
    mapping.sceneSystemRanges[0].count = 40;
    EXPECT_EQ(kNoIndexShift, mapping.RemoveScene(0));
    EXPECT_TRUE(mapping.m_Systems.empty());
}

// ---- Loaded scenes -----------------------------------------------------------------------

namespace
{
// Stand-alone handles: the callbacks receive only the number, so no scene object has to exist for
// them.
constexpr int32_t kSceneA = 11;
constexpr int32_t kSceneB = 12;
constexpr int32_t kSceneC = 13;

// Drives the lightmap hooks by invoking the global callbacks directly, with no scene file
// involved. Load plays a finished scene load and Unload a scene going away; between them the tests
// look at the settings in the manager slot and at the renderers' indices.
class LoadedScenesLightmapTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        EnsureSerializeTestSetup();
        // Class registrations outlast a single test, so the test renderer is registered only when
        // the registry does not know it yet.
        if (Object::GetRTTIByClassID(TestRenderer::kClassID) == nullptr)
        {
            RegisterClassCallback(TestRenderer::kClassID, &TestRenderer::RegisterClass, nullptr, nullptr, nullptr);
            RunClassRegistrations();
        }
        // Taken out first and then put in, so each test starts from the same state whether or not
        // the hooks were already there.
        LightmapSettings::UnregisterSceneCallbacks();
        LightmapSettings::RegisterSceneCallbacks();
    }
    void TearDown() override
    {
        LightmapSettings::UnregisterSceneCallbacks();
        // The slot is emptied before the loop below deletes the settings; otherwise the manager
        // context would keep a pointer to a destroyed object.
        SetManagerBySlot(kLightmapSettingsSlot, nullptr);
        SceneTest::TearDown();
        for (Object* object : m_Owned)
            DeleteObject(object);
    }

    // Renderer IDs start at 1000 times the seed, so mappings with different seeds do not collide:
    // seed 2 with two systems gives renderers 2000 and 2001.
    LightmapSettings& Settings(int32_t lightmapCount, int32_t systemCount = 0, uint64_t hashSeed = 0)
    {
        auto* settings = CreateTestObject<LightmapSettings>(ClassID::LightmapSettings);
        settings->ResetToDefaults();
        settings->m_Lightmaps.resize(size_t(lightmapCount));
        settings->m_EnlightenSceneMapping = SceneMapping(systemCount, 1000 * int32_t(hashSeed), hashSeed);
        m_Owned.push_back(settings);
        return *settings;
    }
    // 0xFFFF as the default dynamic index means the renderer uses no realtime lightmap.
    TestRenderer& Renderer(uint16_t lightmapIndex, uint16_t dynamicIndex = 0xFFFF)
    {
        TestRenderer& renderer = AddComponent<TestRenderer>(MakeObject("Renderer"));
        renderer.SetLightmapIndex(lightmapIndex);
        renderer.SetDynamicLightmapIndex(dynamicIndex);
        return renderer;
    }
    // The load hooks as a finished scene load runs them.
    static void Load(int32_t scene, int32_t mode, LightmapSettings& settings, std::vector<TestRenderer*> renderers)
    {
        AwakeOrderQueue loaded(kMemTempAlloc);
        loaded.Add(settings);
        for (TestRenderer* renderer : renderers)
            loaded.Add(*renderer);
        // Modes 1 and 5 are the additive loads: the settings already in the slot stay current and
        // the new scene is merged into them. For other modes the scene's own settings go into the
        // slot before the hook runs, so that it finds them there.
        if (mode != 1 && mode != 5)
            SetManagerBySlot(kLightmapSettingsSlot, &settings);
        GetGlobalCallbacks().sceneObjectsAwoken.Invoke(scene, loaded, mode);
    }
    static void Unload(int32_t scene) { GetGlobalCallbacks().sceneUnloaded.Invoke(scene); }

    // Objects deleted in TearDown. A test that hands one over to a scene must take it off this
    // list.
    std::vector<Object*> m_Owned;
};
} // namespace

TEST_F(LoadedScenesLightmapTest, AnAddedSceneIsAppendedAndCutOutAgain)
{
    LightmapSettings& a = Settings(3);
    TestRenderer& inA = Renderer(2);
    Load(kSceneA, 0, a, {&inA});
    ASSERT_EQ(1u, a.sceneLightmapRanges.size());
    EXPECT_EQ(3, a.sceneLightmapRanges[0].count);

    LightmapSettings& b = Settings(2);
    // An ID that marks the second scene's lightmap 1, so the entry can be recognised after it has
    // been moved to 4 and back to 1.
    b.m_Lightmaps[1].m_Lightmap = PPtr<Texture2D>(4242);
    TestRenderer& b0 = Renderer(0);
    TestRenderer& b1 = Renderer(1);
    TestRenderer& bNone = Renderer(0xFFFF);
    TestRenderer& bReserved = Renderer(0xFFFE);
    Load(kSceneB, 1, b, {&b0, &b1, &bNone, &bReserved});
    EXPECT_EQ(5u, a.m_Lightmaps.size());
    EXPECT_EQ(5u, a.GetSharedData().lightmapTextureIDs.size());
    // Indices 0 and 1 move up by the three lightmaps of the first scene. 0xFFFF and 0xFFFE are not
    // real indices and must not be shifted.
    EXPECT_EQ((std::vector<uint16_t>{3, 4, 0xFFFF, 0xFFFE}),
              (std::vector<uint16_t>{b0.GetLightmapIndex(), b1.GetLightmapIndex(), bNone.GetLightmapIndex(),
                                     bReserved.GetLightmapIndex()}));
    EXPECT_EQ(2, inA.GetLightmapIndex()) << "the active scene's renderers stay";

    // Unloading the first scene moves the second one's renderers back.
    Unload(kSceneA);
    ASSERT_EQ(1u, a.sceneLightmapRanges.size());
    EXPECT_EQ(kSceneB, a.sceneLightmapRanges[0].sceneHandle);
    EXPECT_EQ(0, a.sceneLightmapRanges[0].firstIndex);
    EXPECT_EQ(4242, a.m_Lightmaps[1].m_Lightmap.GetInstanceID());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 0xFFFF, 0xFFFE}),
              (std::vector<uint16_t>{b0.GetLightmapIndex(), b1.GetLightmapIndex(), bNone.GetLightmapIndex(),
                                     bReserved.GetLightmapIndex()}));

    // The last scene moves nobody.
    Unload(kSceneB);
    // The list is empty now, yet b0 keeps index 0: removing the last scene produces no shift, so
    // no renderer is touched.
    EXPECT_TRUE(a.m_Lightmaps.empty());
    EXPECT_EQ(0, b0.GetLightmapIndex());
}

// 600 + 65000 is 65600, above the limit of 65533. The append is refused as a whole, not filled up
// to the limit.
TEST_F(LoadedScenesLightmapTest, ASceneBeyondTheLightmapLimitIsRefusedAndItsRenderersGetNone)
{
    LightmapSettings& a = Settings(600);
    Load(kSceneA, 0, a, {});
    LightmapSettings& b = Settings(65000);
    TestRenderer& inB = Renderer(5);
    TestRenderer& noneInB = Renderer(0xFFFF);
    LogCapture log;
    Load(kSceneB, 1, b, {&inB, &noneInB});
    EXPECT_EQ(1u, log.CountContaining("Can't append 65000 lightmaps, since that would exceed the 65533 lightmaps "
                                      "limit. "));
    EXPECT_EQ(600u, a.m_Lightmaps.size());
    EXPECT_EQ(1u, a.sceneLightmapRanges.size()) << "no range for the refused scene";
    // Left alone, index 5 would show one of the first scene's lightmaps; moved by 600 it would be
    // 605, past the end of the list. So it is set to none.
    EXPECT_EQ(0xFFFF, inB.GetLightmapIndex()) << "never an index past the end";
    EXPECT_EQ(0xFFFF, noneInB.GetLightmapIndex());
    // The refused scene has no range, so its unload must find nothing to cut.
    Unload(kSceneB);
    EXPECT_EQ(600u, a.m_Lightmaps.size());
}

TEST_F(LoadedScenesLightmapTest, RealtimeAtlasIndicesFollowTheMergedMapping)
{
    LightmapSettings& a = Settings(0);
    Load(kSceneA, 0, a, {});
    EXPECT_TRUE(a.m_EnlightenSceneMapping.sceneSystemRanges.empty()) << "a scene without systems has no range";

    LightmapSettings& b = Settings(0, 3, 1);
    TestRenderer& inB = Renderer(0xFFFF, 2);
    Load(kSceneB, 1, b, {&inB});
    LightmapSettings& c = Settings(0, 2, 2);
    // The default mode is 1 here, so 0 provokes the mismatch. The current mode wins and the
    // difference is only logged.
    c.GetSharedData().lightmapsMode = 0;
    TestRenderer& inC = Renderer(0xFFFF, 1);
    {
        LogCapture log;
        Load(kSceneC, 5, c, {&inC});
        EXPECT_EQ(1u, log.CountContaining("The loaded level has a different lightmaps mode than the current one. "
                                          "Current: 1. Loaded: 0. Will use: 1."));
    }
    EXPECT_EQ(1, a.GetSharedData().lightmapsMode);
    EXPECT_EQ(5u, a.m_EnlightenSceneMapping.m_Systems.size());
    // Scene B was appended to an empty mapping, so index 2 stays. Scene C came after three
    // atlases, so its index 1 became 4; unloading B takes it back to 1.
    EXPECT_EQ(2, inB.GetDynamicLightmapIndex());
    EXPECT_EQ(4, inC.GetDynamicLightmapIndex());
    EXPECT_EQ(Hash128(2, 1), a.m_EnlightenSceneMapping.GetInputSystemHashForRenderer(2001));

    Unload(kSceneB);
    EXPECT_EQ(1, inC.GetDynamicLightmapIndex());
    EXPECT_EQ((std::vector<int32_t>{0, 1}), AtlasIndices(a.m_EnlightenSceneMapping));
}

TEST_F(LoadedScenesLightmapTest, TheSceneLoadedLastWithProbesProvidesThem)
{
    LightmapSettings& a = Settings(1);
    Load(kSceneA, 0, a, {});
    LightmapSettings& b = Settings(0);
    auto* probes = CreateTestObject<LightProbes>(ClassID::LightProbes);
    m_Owned.push_back(probes);
    b.m_LightProbes = PPtr<LightProbes>(probes->GetInstanceID());
    Load(kSceneB, 1, b, {});
    // The second scene has probes but no lightmaps, so the probes must be taken over even when
    // there is no lightmap to append.
    EXPECT_EQ(probes, a.GetLightProbes());
    EXPECT_EQ(1u, a.m_Lightmaps.size());
}

TEST_F(LoadedScenesLightmapTest, ANewActiveSceneTakesOverTheMergedState)
{
    ManagerContext& context = GetManagerContext();
    // The manager context is shared by the whole process, so the slot's class is remembered here
    // and restored at the end of the test.
    const int32_t slotClass = context.classIDs[kLightmapSettingsSlot];
    context.classIDs[kLightmapSettingsSlot] = ClassID::LightmapSettings;
    LightmapSettings& a = Settings(3, 1, 1);
    LightmapSettings& b = Settings(2, 1, 2);
    b.m_RuntimeCPUUsage = 50;
    RuntimeScene* sceneA = LoadedScene("Assets/A.roved");
    RuntimeScene* sceneB = LoadedScene("Assets/B.roved");
    for (auto [scene, settings] : {std::pair{sceneA, &a}, std::pair{sceneB, &b}})
    {
        AwakeOrderQueue loaded(kMemTempAlloc);
        loaded.Add(*settings);
        // Each scene gives up its own level managers and collects the prepared settings instead.
        // From then on the scene owns them, so they leave m_Owned; otherwise they would be deleted
        // twice.
        scene->DestroyLevelGameManagers();
        scene->CollectLevelGameManagers(&loaded);
        std::erase(m_Owned, settings); // the scene destroys its managers
    }
    sceneA->ActivateLevelGameManagers();
    Load(sceneA->GetHandle(), 0, a, {});
    // Lightmap 1 and realtime atlas 0 in scene B become 4 and 1 once the scene is merged behind
    // A's three lightmaps and one system.
    TestRenderer& inB = Renderer(1, 0);
    Load(sceneB->GetHandle(), 1, b, {&inB});
    const SharedLightmapSettingsData::DynamicLightmap triple{TextureID{1}, TextureID{2}, TextureID{3}};
    a.SetRealtimeLightmapTextureIDs(&triple, 1);

    // The change of active scene must move the merged lists, the ranges and the realtime textures
    // from a to b. Settings that belong to b alone, such as the CPU usage of 50, must not be
    // overwritten.
    ASSERT_TRUE(Scenes().MakeSceneActive(sceneB));
    EXPECT_EQ(&b, GetLightmapSettingsPtr());
    EXPECT_EQ(5u, b.m_Lightmaps.size());
    EXPECT_EQ(2u, b.sceneLightmapRanges.size());
    EXPECT_EQ(2u, b.m_EnlightenSceneMapping.sceneSystemRanges.size());
    EXPECT_EQ(5u, b.GetSharedData().lightmapTextureIDs.size());
    ASSERT_EQ(1u, b.GetSharedData().realtimeLightmapTextureIDs.size());
    EXPECT_EQ(50, b.m_RuntimeCPUUsage) << "its own settings stay";

    // Unloading the previously active scene still finds its part.
    Unload(sceneA->GetHandle());
    // The ranges came along with the lists, so b can cut A's part out: 5 - 3 leaves two lightmaps,
    // and the renderer goes from 4 back to 1 and from atlas 1 back to 0.
    EXPECT_EQ(2u, b.m_Lightmaps.size());
    EXPECT_EQ(1, inB.GetLightmapIndex());
    EXPECT_EQ(0, inB.GetDynamicLightmapIndex());
    context.classIDs[kLightmapSettingsSlot] = slotClass;
}
