#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/GI/GITestSupport.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace
{
int gProbeUpdates = 0;

// Two glowing quads in two systems that share one atlas.
constexpr char kTwoSystems[] = "density 2\nrays 16\n"
                               "quad origin 0 0 0 u 1 0 0 v 0 1 0 albedo 0.5 0.5 0.5 emission 1 1 1 system 0 atlas 0\n"
                               "quad origin 0 0 1 u 0 1 0 v 1 0 0 albedo 0.5 0.5 0.5 emission 1 1 1 system 1 atlas 0\n";

class GIRuntimeTest : public LightingTest
{
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        EnsureGIFileSystem();
        InstallRenderSettings();
        m_Settings = &NewObject<LightmapSettings>(ClassID::LightmapSettings);
        SetManagerBySlot(kLightmapSettingsSlot, m_Settings);
        ASSERT_TRUE(BakeSceneText(kTwoSystems, m_Baked));
        m_Manager = new EnlightenRuntimeManager();
        m_Manager->SetCPUCount(4);
    }
    void TearDown() override
    {
        delete m_Manager;
        SetManagerBySlot(kLightmapSettingsSlot, nullptr);
        LightingTest::TearDown();
    }
    // The scene mapping of the bake: every system at its place in one square atlas.
    void MapSystems(size_t count, int32_t atlasSize = 0)
    {
        EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
        mapping.m_Systems.clear();
        mapping.m_SystemAtlases.clear();
        const GIBake::BakedAtlas& atlas = m_Baked.result.atlases[0];
        EnlightenSystemAtlasInformation info;
        info.atlasSize = atlasSize != 0 ? atlasSize : std::max(atlas.width, atlas.height);
        info.atlasHash = Hash128(42, 42);
        info.firstSystemId = 0;
        mapping.m_SystemAtlases.push_back(info);
        for (size_t i = 0; i < count; ++i)
        {
            const GIBake::BakedSystem& baked = m_Baked.result.systems[i];
            EnlightenSystemInformation system;
            system.atlasIndex = 0;
            system.atlasOffsetX = baked.atlasOffsetX;
            system.atlasOffsetY = baked.atlasOffsetY;
            system.inputSystemHash = baked.hash;
            system.radiositySystemHash = baked.hash;
            mapping.m_Systems.push_back(system);
        }
    }
    AtlasTextures* Atlas() { return m_Manager->FindAtlasTextures(Hash128(42, 42)); }

    LightmapSettings* m_Settings = nullptr;
    BakedScene m_Baked;
    EnlightenRuntimeManager* m_Manager = nullptr;
    LogCapture m_Log;
};
} // namespace

TEST_F(GIRuntimeTest, SystemsShareTheirAtlasAndAreRemovedWithTheirScene)
{
    MapSystems(2);
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 1) << "25% of 4";
    ASSERT_NE(m_Manager->GetUpdateManager(), nullptr);
    EXPECT_EQ(m_Manager->GetAddedSystemCount(), 2u);
    ASSERT_NE(Atlas(), nullptr);
    EXPECT_EQ(Atlas()->m_SystemReferences.load(), 4) << "two systems, two outputs each";
    EXPECT_EQ(m_Manager->GetPublishCount(), 1);
    EXPECT_EQ(m_Log.Count(), 0u);

    // A repeat changes nothing.
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    EXPECT_EQ(m_Manager->GetAddedSystemCount(), 2u);
    EXPECT_EQ(Atlas()->m_SystemReferences.load(), 4);

    // Frames solve and upload: a realtime sun lights the first quad's texels.
    Light& sun = MakeLight("Sun", kLightDirectional);
    sun.GetWritableLightData().m_Lightmapping = 4;
    T(*sun.GetGameObjectPtr()).SetRotation(QuaternionFromEulerRad(Vector3f{0.0f, 3.14159265f, 0.0f}, kRotationOrderXYZ));
    sun.OnTransformChanged();
    for (int frame = 0; frame < 3; ++frame)
        m_Manager->Update();
    EXPECT_GT(m_Manager->GetOutputTextureUpdateCount(), 0);
    Texture2D* irradiance = m_Manager->GetAtlasOutputTexture(m_Baked.result.systems[0].hash, 0);
    ASSERT_NE(irradiance, nullptr);
    const uint8_t* pixels = irradiance->GetTextureData()->GetPixels();
    const size_t texel = (size_t(1) * size_t(irradiance->GetDataWidth()) + 1) * 4;
    EXPECT_NE(pixels[texel + 3], 0) << "a texel of the first quad holds solved light";

    // The scene of the second system goes: its references go, the textures stay.
    MapSystems(1);
    m_Manager->AddSystemData("");
    EXPECT_EQ(m_Manager->GetAddedSystemCount(), 1u);
    EXPECT_EQ(Atlas()->m_SystemReferences.load(), 2);
    EXPECT_NE(m_Manager->GetAtlasOutputTexture(m_Baked.result.systems[0].hash, 0), nullptr);
    EXPECT_EQ(m_Manager->GetDataStore().FindRadiosityData(m_Baked.result.systems[1].hash), nullptr) << "unloaded";

    // A record still in use is not released.
    Atlas()->Release();
    EXPECT_TRUE(m_Log.Contains("Attempting to release atlas texture that is in use. Cannot release texture."));

    // The last one goes: the record is freed by the next update.
    MapSystems(0);
    m_Manager->AddSystemData("");
    EXPECT_EQ(m_Manager->GetAddedSystemCount(), 0u);
    EXPECT_NE(Atlas(), nullptr);
    m_Manager->Update();
    EXPECT_EQ(Atlas(), nullptr);
}

TEST_F(GIRuntimeTest, MissingFilesAndSystemsThatDoNotFitTheirAtlas)
{
    MapSystems(2);
    std::filesystem::remove(m_Baked.Path() + "/" + GetGIFileRelativePath(m_Baked.result.systems[1].hash, GetGIPlatformExtension("rsc")));
    // The first system's rectangle lies partly outside the atlas.
    EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
    mapping.m_Systems[0].atlasOffsetX = mapping.m_SystemAtlases[0].atlasSize - 1;
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    EXPECT_EQ(m_Log.CountContaining("Failed loading Enlighten system data for hash: 0x" +
                                    Hash128ToString(m_Baked.result.systems[1].hash)),
              1u);
    EXPECT_EQ(m_Log.CountContaining("Failed opening GI file:"), 1u);
    EXPECT_EQ(m_Log.CountContaining("Error adding Enlighten system data: " +
                                    Hash128ToString(m_Baked.result.systems[1].hash) + ". RadiosityData is missing."),
              1u)
        << "its core is missing: one warning when the system is added";
    EXPECT_EQ(m_Manager->GetAddedSystemCount(), 1u) << "the other system works";
    EXPECT_EQ(m_Log.CountContaining("does not fit its atlas"), 1u) << "one error for the system";
    EXPECT_EQ(m_Manager->GetAtlasOutputTexture(m_Baked.result.systems[0].hash, 0), nullptr);
    m_Manager->Update(); // the system without output solves without writing anywhere
}

TEST_F(GIRuntimeTest, ASecondSystemOfAnAddedGUIDIsRefusedAndTheFirstKeepsWorking)
{
    // The second system's files are copies of the first's: two hashes, one GUID.
    // The copy's core names the first system, so the copy is refused as it loads.
    const Hash128 first = m_Baked.result.systems[0].hash, second = m_Baked.result.systems[1].hash;
    const std::string firstName = Hash128ToString(first);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Baked.Path()))
    {
        const std::filesystem::path& path = entry.path();
        const std::string name = path.filename().string();
        if (!entry.is_regular_file() || name.rfind(firstName + ".", 0) != 0)
            continue;
        const std::string target =
            m_Baked.Path() + "/" + GetGIFileRelativePath(second, name.substr(firstName.size() + 1));
        std::filesystem::copy_file(path, target, std::filesystem::copy_options::overwrite_existing);
    }
    MapSystems(2);
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    const std::string refused = "The GI file '" + GetGIFileRelativePath(second, GetGIPlatformExtension("rsc")) +
                                "' belongs to " + firstName + ", not to the " + Hash128ToString(second) +
                                " its name gives.";
    EXPECT_EQ(m_Log.CountContaining(refused), 1u);
    EXPECT_EQ(m_Manager->GetAddedSystemCount(), 1u);
    ASSERT_NE(Atlas(), nullptr);
    EXPECT_EQ(Atlas()->m_SystemReferences.load(), 2) << "the first system's two outputs only";
    // Frames do not try it again.
    const size_t logged = m_Log.CountContaining(refused);
    m_Manager->Update();
    m_Manager->Update();
    EXPECT_EQ(m_Log.CountContaining(refused), logged);
    EXPECT_EQ(m_Manager->GetAddedSystemCount(), 1u);
}

TEST_F(GIRuntimeTest, WorkerCountSolverSettingsAndDisabledRealtimeLightmaps)
{
    MapSystems(2);
    m_Manager->SetCPUCount(8);
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 2) << "25% of 8";
    const Enlighten::SolverSettings settings = m_Manager->GetSolverSettings();
    EXPECT_EQ(settings.mode, 2);
    EXPECT_FLOAT_EQ(settings.reserved16, 0.2f);
    EXPECT_EQ(sizeof(settings), 34u);

    // A usage change recreates the update manager on the next frame and re-sends
    // systems, lights and the environment; the output textures keep their pixels.
    Light& lamp = MakeLight("Lamp", kLightPoint);
    lamp.GetWritableLightData().m_Lightmapping = 4;
    lamp.RefreshRenderData();
    m_Manager->Update();
    Texture2D* before = m_Manager->GetAtlasOutputTexture(m_Baked.result.systems[0].hash, 0);
    ASSERT_NE(before, nullptr);
    const std::vector<uint8_t> pixels(before->GetTextureData()->GetPixels(),
                                      before->GetTextureData()->GetPixels() + before->GetDataWidth() * 4);
    m_Settings->m_RuntimeCPUUsage = 100;
    // The new manager starts from the pixels the old one left.
    m_Manager->RecreateUpdateManager();
    EXPECT_EQ(m_Manager->GetAtlasOutputTexture(m_Baked.result.systems[0].hash, 0), before);
    EXPECT_EQ(std::memcmp(pixels.data(), before->GetTextureData()->GetPixels(), pixels.size()), 0);
    const int32_t uploadsBefore = m_Manager->GetOutputTextureUpdateCount();
    m_Manager->Update();
    const HLRTManager* second = m_Manager->GetUpdateManager();
    EXPECT_GT(m_Manager->GetOutputTextureUpdateCount(), uploadsBefore) << "solved again by the new manager";
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 8);
    EXPECT_EQ(m_Manager->GetAddedSystemCount(), 2u);
    EXPECT_EQ(second->GetCallCount(Enlighten::KitCall::AddSystem), 2);
    EXPECT_EQ(second->GetCallCount(Enlighten::KitCall::SetEnvironment), 1);
    EXPECT_EQ(second->GetCallCount(Enlighten::KitCall::SetSolverSettings), 1);
    EXPECT_EQ(second->GetLightCount(), 1u);
    EXPECT_EQ(m_Manager->GetAtlasOutputTexture(m_Baked.result.systems[0].hash, 0), before);
    // A frame notices the change by itself.
    m_Settings->m_RuntimeCPUUsage = 25;
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 2);
    EXPECT_EQ(m_Manager->GetUpdateManager()->GetCallCount(Enlighten::KitCall::AddSystem), 2);

    // Realtime lightmaps off: nothing happens, requests wait.
    m_Manager->RefreshAllSystems();
    m_Settings->m_GISettings.m_EnableRealtimeLightmaps = false;
    const int32_t uploads = m_Manager->GetOutputTextureUpdateCount();
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetOutputTextureUpdateCount(), uploads);
    EXPECT_EQ(m_Manager->GetPendingMaterialRefresh().Items().size(), 2u);

    // Only the three solver values resend the settings.
    m_Settings->m_GISettings.m_EnableRealtimeLightmaps = true;
    m_Manager->Update();
    const auto resends = [&] { return m_Manager->GetUpdateManager()->GetCallCount(Enlighten::KitCall::SetSolverSettings); };
    const int sent = resends();
    m_Settings->m_GISettings.m_AlbedoBoost = 3.0f;
    m_Settings->m_GISettings.m_EnvironmentLightingMode = 1;
    m_Manager->Update();
    EXPECT_EQ(resends(), sent) << "albedo boost and environment mode are not solver settings";
    struct Change
    {
        float GISettings::*field;
        float value;
    };
    const Change changes[] = {{&GISettings::m_BounceScale, 2.0f},
                              {&GISettings::m_IndirectOutputScale, 1.5f},
                              {&GISettings::m_TemporalCoherenceThreshold, 0.5f}};
    for (size_t i = 0; i < std::size(changes); ++i)
    {
        m_Settings->m_GISettings.*changes[i].field = changes[i].value;
        m_Manager->Update();
        EXPECT_EQ(resends(), sent + int(i) + 1) << i;
        EXPECT_EQ(m_Manager->GetSolverSettings().mode, 2);
        EXPECT_FLOAT_EQ(m_Manager->GetSolverSettings().reserved16, 0.2f);
    }
    EXPECT_FLOAT_EQ(m_Manager->GetSolverSettings().bounceScale, 2.0f);
    EXPECT_FLOAT_EQ(m_Manager->GetSolverSettings().outputScale, 1.5f);
    EXPECT_FLOAT_EQ(m_Manager->GetSolverSettings().temporalThreshold, 0.5f);
}

namespace
{
// Holds the kit's worker thread until released, so that the frames queue up ticks.
class HoldWorker : public Enlighten::Command
{
public:
    explicit HoldWorker(std::atomic<bool>* release) : m_Release(release) {}
    void Execute(Enlighten::MultithreadCpuWorker*) const override
    {
        while (!m_Release->load())
            std::this_thread::yield();
    }

private:
    std::atomic<bool>* m_Release;
};
} // namespace

TEST_F(GIRuntimeTest, ASaturatedFrameChangesNothing)
{
    MapSystems(2);
    m_Manager->SetUseWorkerThread(true);
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    ASSERT_TRUE(m_Manager->GetUpdateManager()->HasWorkerThread());
    m_Manager->Update(); // the first frame renders the new systems' materials
    m_Manager->GetUpdateManager()->FlushAndWait();
    std::atomic<bool> release{false};
    m_Manager->GetUpdateManager()->SendCopy(HoldWorker(&release));
    // Two frames queue the most ticks the worker may hold.
    for (int frame = 0; frame < Enlighten::MultithreadCpuWorker::kMaxQueuedTicks; ++frame)
        m_Manager->Update();
    ASSERT_TRUE(m_Manager->GetUpdateManager()->IsSaturated());
    m_Manager->RefreshAllSystems();
    Light& lamp = MakeLight("Lamp", kLightPoint);
    lamp.GetWritableLightData().m_Lightmapping = 4;
    lamp.RefreshRenderData();
    const size_t lights = m_Manager->GetLightCount();
    const int32_t uploads = m_Manager->GetOutputTextureUpdateCount();
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetPendingMaterialRefresh().Items().size(), 2u) << "the requests wait";
    EXPECT_EQ(m_Manager->GetLightCount(), lights);
    EXPECT_EQ(m_Manager->GetOutputTextureUpdateCount(), uploads);
    release = true;
    m_Manager->GetUpdateManager()->FlushAndWait();
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->GetPendingMaterialRefresh().Items().empty());
    EXPECT_EQ(m_Manager->GetLightCount(), lights + 1);
}

TEST_F(GIRuntimeTest, RefreshesOfOneSystemRenderItOnce)
{
    MapSystems(2);
    EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
    for (int32_t id : {9001, 9002})
    {
        EnlightenRendererInformation renderer;
        renderer.renderer = PPtr<Object>(id);
        renderer.systemId = 1;
        mapping.m_Renderers.push_back(renderer);
    }
    mapping.m_Systems[1].rendererIndex = 0;
    mapping.m_Systems[1].rendererSize = 2;
    mapping.BuildRendererLookup();
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    m_Manager->Update();
    ASSERT_TRUE(m_Manager->GetPendingMaterialRefresh().Items().empty());
    EXPECT_TRUE(m_Manager->RefreshSystem(9001));
    EXPECT_TRUE(m_Manager->RefreshSystem(9002));
    EXPECT_FALSE(m_Manager->RefreshSystem(9003)) << "not in the mapping";
    ASSERT_EQ(m_Manager->GetPendingMaterialRefresh().Items().size(), 1u);
    EXPECT_EQ(m_Manager->GetPendingMaterialRefresh().Items()[0], m_Baked.result.systems[1].hash);
}

TEST_F(GIRuntimeTest, LightsAndTheEnvironmentFollowTheScene)
{
    MapSystems(2);
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    Light& lamp = MakeLight("Lamp", kLightPoint);
    lamp.GetWritableLightData().m_Lightmapping = 4;
    lamp.RefreshRenderData();
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetLightCount(), 1u);
    EXPECT_EQ(m_Manager->GetUpdateManager()->GetLightCount(), 1u);
    EXPECT_TRUE(m_Manager->GetEnvironmentHash().IsValid());

    // A frame without changes sends nothing; moving the light replaces its kit
    // light; destroying it removes it next frame.
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetUpdateManager()->GetCallCount(Enlighten::KitCall::RemoveLight), 0);
    T(*lamp.GetGameObjectPtr()).SetPosition(Vector3f{0.5f, 0.5f, 2.0f});
    lamp.OnTransformChanged();
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetUpdateManager()->GetCallCount(Enlighten::KitCall::RemoveLight), 1);
    EXPECT_EQ(m_Manager->GetLightCount(), 1u);
    EXPECT_EQ(m_Manager->GetUpdateManager()->GetLightCount(), 1u);
    lamp.GetGameObjectPtr()->Deactivate(1);
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetLightCount(), 0u);
    EXPECT_EQ(m_Manager->GetUpdateManager()->GetLightCount(), 0u);

    // Ambient intensity 0 takes the environment away.
    GetRenderSettings()->m_AmbientIntensity = 0.0f;
    m_Manager->Update();
    EXPECT_FALSE(m_Manager->GetEnvironmentHash().IsValid());
}

TEST_F(GIRuntimeTest, MaterialRefreshesRenderTheMetaPassAndSendTheAlbedo)
{
    MapSystems(2);
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    EXPECT_EQ(m_Manager->GetPendingMaterialRefresh().Items().size(), 2u) << "every new system";
    // The recording device reads nothing back: the re-render fails, the refresh is
    // dropped without a message and the systems keep their baked albedo.
    m_Device.SetRenderer(kGfxRendererOpenGLES3x);
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->GetPendingMaterialRefresh().Items().empty());
    EXPECT_EQ(m_Manager->GetAlbedoUpdateCount(), 0);
    EXPECT_FALSE(m_Log.Contains("Failed to issue albedo update."));
    EXPECT_FALSE(m_Log.Contains("requires a graphics device"));

    // The albedo update itself sends the material buffers of a system to the kit.
    const Geo::GeoGuid first = [&] {
        Geo::GeoGuid guid;
        std::memcpy(static_cast<void*>(&guid), &m_Baked.result.systems[0].hash, 16);
        return guid;
    }();
    EXPECT_TRUE(m_Manager->IssueAlbedoUpdate(first));
    RadiosityData* data = m_Manager->GetDataStore().FindRadiosityData(m_Baked.result.systems[0].hash);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->albedoBuffer, nullptr);

    // A system without material data never updates its albedo.
    EXPECT_FALSE(m_Manager->UpdateSystemAlbedo(Geo::GeoGuid{1, 2}, true, false));
    EXPECT_FALSE(m_Manager->IssueAlbedoUpdate(Geo::GeoGuid{1, 2}));
}

namespace
{
constexpr char kRoomWithProbes[] = "density 2\nrays 64\nsky off\n"
                                   "box min -1 -1 -1 max 1 1 1 inside albedo 0.5 0.5 0.5 emission 1 1 1\n"
                                   "probes min -0.5 0 0 max 0.5 0 0 count 2 1 1\n";

void CountProbeUpdates()
{
    ++gProbeUpdates;
}
} // namespace

TEST_F(GIRuntimeTest, ProbeSetsWriteTheSceneProbesAndFollowTheIndexMap)
{
    BakedScene room;
    ASSERT_TRUE(BakeSceneText(kRoomWithProbes, room));
    m_Baked.result = room.result;
    MapSystems(1);
    EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
    mapping.m_Probesets.push_back(room.result.probeSetHash);
    auto& probes = NewObject<LightProbes>(ClassID::LightProbes);
    for (int i = 0; i < 3; ++i)
        probes.m_Data.m_Positions.push_back(Vector3f{float(i), 0.0f, 0.0f});
    // The scene has three probes; the baked set's two start at offset 1.
    ProbeSetIndex index;
    index.m_Hash = room.result.probeSetHash;
    index.m_Offset = 1;
    index.m_Size = 2;
    probes.m_Data.m_ProbeSets.push_back(index);
    m_Settings->m_LightProbes = &probes;
    GetGlobalCallbacks().lightProbesUpdated.Register(&CountProbeUpdates);

    m_Manager->AddSystemData(room.Path().c_str());
    EXPECT_EQ(m_Manager->GetAddedProbeSetCount(), 1u);
    ASSERT_EQ(m_Manager->GetProbeOutput().size(), 3u);
    EXPECT_EQ(probes.GetRealtimeCoefficients(), &m_Manager->GetProbeOutput());
    gProbeUpdates = 0;
    for (int frame = 0; frame < 30; ++frame)
        m_Manager->Update();
    EXPECT_GT(gProbeUpdates, 0) << "new probe output is announced";
    const float up[3] = {0, 1, 0};
    EXPECT_EQ(m_Manager->GetProbeOutput()[0].sh[0], 0.0f) << "probe 0 belongs to no set";
    EXPECT_NEAR(Enlighten::EvaluateSH(m_Manager->GetProbeOutput()[1].sh, up), 2.0f, 0.05f) << "the furnace sees 2";

    // The scene gains a probe: the output takes the new count, all zero, and the
    // set that stays writes into the new array at its offset again.
    probes.m_Data.m_Positions.push_back(Vector3f{3.0f, 0.0f, 0.0f});
    m_Manager->AddSystemData("");
    ASSERT_EQ(m_Manager->GetProbeOutput().size(), 4u);
    for (const SphericalHarmonicsL2& sh : m_Manager->GetProbeOutput())
        for (float c : sh.sh)
            ASSERT_EQ(c, 0.0f);
    EXPECT_EQ(m_Manager->GetAddedProbeSetCount(), 1u);
    for (int frame = 0; frame < 30; ++frame)
        m_Manager->Update();
    EXPECT_NEAR(Enlighten::EvaluateSH(m_Manager->GetProbeOutput()[1].sh, up), 2.0f, 0.05f);
    EXPECT_EQ(m_Manager->GetProbeOutput()[3].sh[0], 0.0f);

    // A probe set the index map does not know is skipped, without a message.
    delete m_Manager;
    m_Manager = new EnlightenRuntimeManager();
    probes.m_Data.m_ProbeSets.clear();
    m_Log.Clear();
    m_Manager->AddSystemData(room.Path().c_str());
    EXPECT_EQ(m_Manager->GetAddedSystemCount(), 1u);
    EXPECT_EQ(m_Manager->GetAddedProbeSetCount(), 0u);
    EXPECT_FALSE(m_Log.Contains("probe"));
    GetGlobalCallbacks().lightProbesUpdated.Unregister(&CountProbeUpdates);
    probes.SetRealtimeCoefficients(nullptr);
    m_Settings->m_LightProbes = PPtr<LightProbes>();
}

TEST_F(GIRuntimeTest, ASecondProbeSetOfAnAddedGUIDIsRefused)
{
    BakedScene room;
    ASSERT_TRUE(BakeSceneText(kRoomWithProbes, room));
    m_Baked.result = room.result;
    MapSystems(1);
    // A copy of the baked set's files under a second hash: two sets, one GUID.
    // The copy's core names the baked set, so the copy is refused as it loads.
    const Hash128 copied(7, 7);
    const std::string original = Hash128ToString(room.result.probeSetHash);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(room.Path()))
        if (entry.is_regular_file() && entry.path().filename().string().rfind(original + ".", 0) == 0)
            files.push_back(entry.path());
    for (const std::filesystem::path& file : files)
    {
        const std::filesystem::path target =
            room.Path() + "/" + GetGIFileRelativePath(copied, file.filename().string().substr(original.size() + 1));
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing);
    }
    EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
    mapping.m_Probesets.push_back(room.result.probeSetHash);
    mapping.m_Probesets.push_back(copied);
    auto& probes = NewObject<LightProbes>(ClassID::LightProbes);
    for (int i = 0; i < 4; ++i)
        probes.m_Data.m_Positions.push_back(Vector3f{float(i), 0.0f, 0.0f});
    for (const auto& [hash, offset] : {std::pair{room.result.probeSetHash, 0}, std::pair{copied, 2}})
    {
        ProbeSetIndex index;
        index.m_Hash = hash;
        index.m_Offset = offset;
        index.m_Size = 2;
        probes.m_Data.m_ProbeSets.push_back(index);
    }
    m_Settings->m_LightProbes = &probes;

    m_Manager->AddSystemData(room.Path().c_str());
    EXPECT_EQ(m_Manager->GetAddedProbeSetCount(), 1u);
    EXPECT_TRUE(m_Log.Contains("The GI file '" + GetGIFileRelativePath(copied, GetGIPlatformExtension("rpc")) +
                               "' belongs to " + original + ", not to the " + Hash128ToString(copied) +
                               " its name gives."));
    probes.SetRealtimeCoefficients(nullptr);
    m_Settings->m_LightProbes = PPtr<LightProbes>();
}

TEST_F(GIRuntimeTest, DebugImagesOfASystem)
{
    BakedScene fine;
    ASSERT_TRUE(BakeSceneText("density 4\nrays 16\n"
                              "quad origin 0 0 0 u 1 0 0 v 0 1 0 albedo 0.5 0.5 0.5 emission 1 1 1 system 0 atlas 0\n",
                              fine));
    m_Baked.result = fine.result;
    MapSystems(1);
    m_Manager->AddSystemData(fine.Path().c_str());
    const Hash128& hash = m_Baked.result.systems[0].hash;
    Geo::GeoGuid guid;
    std::memcpy(static_cast<void*>(&guid), &hash, 16);
    RadiosityData* data = m_Manager->GetDataStore().FindRadiosityData(hash);
    ASSERT_NE(data, nullptr);

    // Ten input points make a 3 x 4 image whose last two pixels stay black.
    Enlighten::InputWorkspaceHeader header;
    std::memcpy(&header, data->inputWorkspace->m_Header, sizeof(header));
    ASSERT_GE(header.pointCount, 10);
    header.pointCount = 10;
    std::memcpy(data->inputWorkspace->m_Header, &header, sizeof(header));
    EXPECT_EQ(m_Manager->GetInputPointCount(guid), 10);
    // A sun from either side of the quad, so its points are lit whichever way it faces.
    for (float turn : {0.0f, 3.14159265f})
    {
        Light& sun = MakeLight("Sun", kLightDirectional);
        sun.GetWritableLightData().m_Lightmapping = 4;
        T(*sun.GetGameObjectPtr()).SetRotation(QuaternionFromEulerRad(Vector3f{0.0f, turn, 0.0f}, kRotationOrderXYZ));
        sun.OnTransformChanged();
    }
    m_Manager->Update();
    Texture2D* points = m_Manager->CreateDebugTexture(guid, 7);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->GetDataWidth(), 3);
    EXPECT_EQ(points->GetDataHeight(), 4);
    EXPECT_EQ(points->GetName(), std::string("Roved GI textype:7 (3x4)"));
    const uint8_t* texels = points->GetTextureData()->GetPixels();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(texels[i * 4 + 3], i < 10 ? 255 : 0) << i;

    // Each point carries its index under the top byte 1, its lit colour (the
    // image's pixel), its position and cluster from the workspace.
    dynamic_array<InputLightingPoint> lit(kMemTempAlloc);
    ASSERT_TRUE(m_Manager->GetInputLightingDebugPoints(guid, lit));
    ASSERT_EQ(lit.size(), 10u);
    bool anyLit = false;
    for (int i = 0; i < 10; ++i)
    {
        Enlighten::InputPoint point;
        ASSERT_TRUE(Enlighten::GetInputWorkspaceDebugPoint(data->inputWorkspace, i, point));
        EXPECT_EQ(lit[i].id, 0x01000000u + uint32_t(i));
        EXPECT_EQ(lit[i].position[0], point.position[0]);
        EXPECT_EQ(lit[i].position[2], point.position[2]);
        EXPECT_EQ(lit[i].cluster, point.cluster);
        EXPECT_EQ(lit[i].lit[3], 1.0f);
        const ColorRGBA8 pixel = ConvertColorToRGBA8(ColorRGBAf{lit[i].lit[0], lit[i].lit[1], lit[i].lit[2], 1.0f});
        EXPECT_EQ(pixel.r, texels[i * 4]) << i;
        anyLit = anyLit || lit[i].lit[0] > 0.0f;
    }
    EXPECT_TRUE(anyLit) << "the sun lights the quad's points";
    Enlighten::InputPoint past;
    EXPECT_FALSE(Enlighten::GetInputWorkspaceDebugPoint(data->inputWorkspace, 10, past));
    EXPECT_EQ(Enlighten::GetNumberOfPointsInInputWorkspace(nullptr), -1);

    // The irradiance image is the system's rectangle of the atlas; kind 0 and
    // unknown kinds give nothing; an unknown system gives nothing.
    Texture2D* irradiance = m_Manager->CreateDebugTexture(guid, 3);
    ASSERT_NE(irradiance, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(Enlighten::GetTextureSize(data->system, Enlighten::kTextureKindIrradiance, width, height));
    EXPECT_EQ(irradiance->GetDataWidth(), width);
    EXPECT_EQ(m_Manager->CreateDebugTexture(guid, 0), nullptr);
    EXPECT_EQ(m_Manager->CreateDebugTexture(guid, 5), nullptr);
    EXPECT_EQ(m_Manager->CreateDebugTexture(Geo::GeoGuid{1, 2}, 7), nullptr);

    // The hash follows the upload count for output kinds and not for albedo.
    const Hash128 output = m_Manager->GetDebugTextureHash(guid, 3), albedo = m_Manager->GetDebugTextureHash(guid, 1);
    EXPECT_NE(output, albedo);
    m_Manager->Update();
    EXPECT_NE(m_Manager->GetDebugTextureHash(guid, 3), output);
    EXPECT_EQ(m_Manager->GetDebugTextureHash(guid, 1), albedo);
    for (Texture2D* texture : {points, irradiance})
        DeleteObject(texture);
}

// The renderer's material (named by its instance hash in the system's material
// data) takes the animated colour, linear, without rendering: its clusters in the
// emissive buffer, and in the solver once the next frame's albedo update sent the
// buffers; the image is left as it was and the other surface's clusters too.
TEST_F(GIRuntimeTest, AnAnimatedEmissionColourChangesTheRenderersMaterialWithoutRendering)
{
    constexpr char kTwoQuadsOneSystem[] =
        "density 2\nrays 16\n"
        "quad origin 0 0 0 u 1 0 0 v 0 1 0 albedo 0.5 0.5 0.5 emission 0 0 0 system 0 atlas 0\n"
        "quad origin 0 0 1 u 0 1 0 v 1 0 0 albedo 0.5 0.5 0.5 emission 0 0 0 system 0 atlas 0\n";
    ASSERT_TRUE(BakeSceneText(kTwoQuadsOneSystem, m_Baked));
    MapSystems(1);
    EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
    Light& glow = MakeLight("Glow", kLightPoint); // any live object stands for a renderer
    Light& stranger = MakeLight("Stranger", kLightPoint);
    for (const auto& [holder, surface] : {std::pair<Light*, int>{&glow, 0}, {&stranger, 7}})
    {
        EnlightenRendererInformation renderer;
        renderer.renderer = PPtr<Object>(holder->GetInstanceID());
        renderer.systemId = 0;
        renderer.instanceHash = GIBake::SurfaceInstanceHash(surface);
        mapping.m_Renderers.push_back(renderer);
    }
    mapping.m_Systems[0].rendererIndex = 0;
    mapping.m_Systems[0].rendererSize = 2;
    mapping.BuildRendererLookup();
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    m_Manager->Update();
    const int32_t albedoUpdates = m_Manager->GetAlbedoUpdateCount();

    RadiosityData* data = m_Manager->GetDataStore().FindRadiosityData(m_Baked.result.systems[0].hash);
    ASSERT_NE(data, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(data->GetOutputTextureSize(width, height));
    const uint8_t* texels = data->GetEmissiveTextureData();
    ASSERT_NE(texels, nullptr);
    const std::vector<uint8_t> image(texels, texels + size_t(width * height) * 4);

    const float red[4] = {0.5f, 0.0f, 0.0f, 1.0f};
    EXPECT_FALSE(m_Manager->UpdateMaterials(nullptr, red));
    EXPECT_FALSE(m_Manager->UpdateMaterials(m_Settings, red)) << "not in the mapping";
    EXPECT_FALSE(m_Manager->UpdateMaterials(&stranger, red)) << "no material of the system is the renderer's";
    ASSERT_TRUE(m_Manager->UpdateMaterials(&glow, red));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), data->emissiveTextureData)) << "nothing painted";

    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetAlbedoUpdateCount(), albedoUpdates + 1) << "sent to the solver on the next frame";
    m_Manager->GetUpdateManager()->FlushAndWait();
    const int32_t clusters = *static_cast<const int32_t*>(data->GetEmissiveBuffer());
    const float* values = reinterpret_cast<const float*>(static_cast<const uint8_t*>(data->GetEmissiveBuffer()) + 16);
    Geo::GeoGuid guid;
    std::memcpy(static_cast<void*>(&guid), &m_Baked.result.systems[0].hash, 16);
    const Enlighten::BaseSystem* system = m_Manager->GetUpdateManager()->FindSystem(guid);
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->GetClusterCount(), clusters);
    int32_t lit = 0, dark = 0;
    for (int32_t i = 0; i < clusters; ++i)
    {
        if (values[i * 4] > 0.0f)
        {
            ++lit;
            EXPECT_FLOAT_EQ(values[i * 4], GammaToLinearSpace(0.5f)) << "cluster " << i;
            EXPECT_EQ(values[i * 4 + 1], 0.0f);
            EXPECT_FLOAT_EQ(system->m_Emission[size_t(i) * 4], GammaToLinearSpace(0.5f)) << "cluster " << i;
        }
        else
        {
            ++dark;
            EXPECT_EQ(system->m_Emission[size_t(i) * 4], 0.0f) << "cluster " << i;
        }
    }
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0) << "the other quad's clusters are not the renderer's";
}

// The player's threaded kit over many frames: lights move, the CPU usage changes
// (the manager and its four workers are replaced) and an additive scene's system
// comes and goes. Run under the thread sanitizer by Tools/run-stress.sh.
TEST_F(GIRuntimeTest, StressThreadedFramesWithMovingLightsUsageChangesAndAnAdditiveScene)
{
    const int64_t kitBlocks = Geo::GetLiveAllocationCount();
    {
        m_Manager->SetCPUCount(8);
        m_Settings->m_RuntimeCPUUsage = 50;
        m_Manager->SetUseWorkerThread(true);
        MapSystems(2);
        m_Manager->AddSystemData(m_Baked.Path().c_str());
        ASSERT_EQ(m_Manager->GetWorkerThreadCount(), 4);
        Light& lamp = MakeLight("Lamp", kLightPoint);
        lamp.GetWritableLightData().m_Lightmapping = 4;
        Light& sun = MakeLight("Sun", kLightDirectional);
        sun.GetWritableLightData().m_Lightmapping = 4;
        for (int frame = 0; frame < 300; ++frame)
        {
            T(*lamp.GetGameObjectPtr()).SetPosition(Vector3f{0.5f + 0.01f * float(frame % 50), 0.5f, 1.5f});
            lamp.OnTransformChanged();
            T(*sun.GetGameObjectPtr())
                .SetRotation(QuaternionFromEulerRad(Vector3f{0.0f, 0.02f * float(frame), 0.0f}, kRotationOrderXYZ));
            sun.OnTransformChanged();
            if (frame % 100 == 50)
                m_Settings->m_RuntimeCPUUsage = 25;
            else if (frame % 100 == 80)
                m_Settings->m_RuntimeCPUUsage = 50;
            if (frame % 40 == 20)
            {
                MapSystems(1);
                m_Manager->AddSystemData("");
            }
            else if (frame % 40 == 0)
            {
                MapSystems(2);
                m_Manager->AddSystemData(m_Baked.Path().c_str());
            }
            m_Manager->Update();
        }
        m_Manager->GetUpdateManager()->FlushAndWait();
        EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 4);
        EXPECT_EQ(m_Manager->GetLightCount(), 2u);
        EXPECT_GT(m_Manager->GetOutputTextureUpdateCount(), 0);
        EXPECT_FALSE(m_Log.Contains("Failed to issue albedo update."));
    }
    delete m_Manager;
    m_Manager = nullptr;
    EXPECT_EQ(Geo::GetLiveAllocationCount(), kitBlocks) << "every kit block is given back";
}

namespace
{
// The kit's memory, refusing the blocks of one description.
class RefusingAllocator final : public Geo::AnsiAllocator
{
public:
    explicit RefusingAllocator(const char* refused) : m_Refused(refused) {}
    void* Allocate(size_t size, size_t alignment, const char* description) override
    {
        return std::strcmp(description, m_Refused) == 0 ? nullptr
                                                         : Geo::AnsiAllocator::Allocate(size, alignment, description);
    }

private:
    const char* m_Refused;
};
} // namespace

// A system whose solution space cannot be had stays in the kit but is not the
// runtime's: no output of it is committed, no refresh queued for it.
TEST_F(GIRuntimeTest, ASystemWithoutSolutionSpaceIsReportedAndNotRecorded)
{
    MapSystems(2);
    RefusingAllocator allocator("CpuSystemSolutionSpace");
    Geo::SetMemoryAllocator(&allocator);
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    Geo::SetMemoryAllocator(nullptr);
    for (const GIBake::BakedSystem& system : m_Baked.result.systems)
        EXPECT_EQ(m_Log.CountContaining("Error adding Enlighten system " + Hash128ToString(system.hash) +
                                        ": Failed to allocate system solution space."),
                  1u);
    EXPECT_TRUE(m_Manager->GetPendingMaterialRefresh().Items().empty());
    m_Manager->Update();
    m_Manager->GetUpdateManager()->FlushAndWait();
    EXPECT_EQ(m_Manager->GetUpdateManager()->CommitOutputs(), 0);
}

TEST_F(GIRuntimeTest, MaterialBuffersTakeOnlyImagesOfTheSystemsSize)
{
    MapSystems(2);
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    RadiosityData* data = m_Manager->GetDataStore().FindRadiosityData(m_Baked.result.systems[0].hash);
    ASSERT_NE(data, nullptr);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(data->GetOutputTextureSize(w, h));
    void* workspace = data->GetDynamicMaterialWorkspace();
    ASSERT_NE(workspace, nullptr);
    const std::vector<uint8_t> white(size_t(w + 1) * size_t(h + 1) * 4, 255);

    const struct
    {
        int32_t width, height, rowBytes;
        bool taken;
    } cases[] = {
        {w, h, w * 4, true},
        {w + 1, h, (w + 1) * 4, false},
        {w, h + 1, w * 4, false},
        {w, h, w * 4 + 4, false},
    };
    for (const auto& c : cases)
    {
        Enlighten::TextureParameters texture;
        texture.data = white.data();
        texture.width = c.width;
        texture.height = c.height;
        texture.rowBytes = c.rowBytes;
        EXPECT_EQ(Enlighten::InitialiseAlbedoBufferFromTexture(workspace, data->materialData, texture, 1.0f,
                                                               data->GetAlbedoBuffer()),
                  c.taken)
            << c.width << "x" << c.height << " rows of " << c.rowBytes;
    }
    Enlighten::TextureParameters none;
    EXPECT_FALSE(Enlighten::InitialiseAlbedoBufferFromTexture(workspace, data->materialData, none, 1.0f,
                                                              data->GetAlbedoBuffer()));

    // Emission is held at the fixed-point maximum.
    Enlighten::TextureParameters texture;
    texture.data = white.data();
    texture.width = w;
    texture.height = h;
    texture.rowBytes = w * 4;
    ASSERT_TRUE(Enlighten::InitialiseEmissiveBufferFromTexture(workspace, data->materialData, texture, 200.0f,
                                                               data->GetEmissiveBuffer(), 97.0f));
    const int32_t clusters = *static_cast<const int32_t*>(data->GetEmissiveBuffer());
    const float* values = reinterpret_cast<const float*>(static_cast<const uint8_t*>(data->GetEmissiveBuffer()) + 16);
    float largest = 0.0f;
    for (int32_t i = 0; i < clusters * 4; ++i)
        if (i % 4 != 3)
            largest = std::max(largest, values[i]);
    EXPECT_EQ(largest, 97.0f);
}

// A terrain cut into two chunk systems side by side: the image of its first
// system is the grid of both chunks' images, each in the tile its scale and
// offset name; the other chunk alone gives its own image.
TEST_F(GIRuntimeTest, TheFirstSystemOfATerrainsChunkGridShowsEveryChunkInItsTile)
{
    ASSERT_TRUE(BakeSceneText("density 4\nrays 16\n"
                              "quad origin 0 0 0 u 1 0 0 v 0 1 0 albedo 0.2 0.2 0.2 emission 0 0 0 system 0 atlas 0\n"
                              "quad origin 2 0 0 u 1 0 0 v 0 1 0 albedo 0.8 0.8 0.8 emission 0 0 0 system 1 atlas 0\n",
                              m_Baked));
    MapSystems(2);
    EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
    Light& terrain = MakeLight("Terrain", kLightPoint); // any live object stands for the terrain
    EnlightenRendererInformation renderer;
    renderer.renderer = PPtr<Object>(terrain.GetInstanceID());
    mapping.m_Renderers.push_back(renderer);
    mapping.m_Systems[0].rendererSize = 1;
    mapping.BuildRendererLookup();
    m_Manager->AddSystemData(m_Baked.Path().c_str());
    m_Manager->Update();
    // Each chunk's albedo image of its own bytes (no device renders albedo here),
    // so a tile in the wrong place shows.
    Geo::GeoGuid guids[2];
    for (int i = 0; i < 2; ++i)
    {
        const Hash128& hash = m_Baked.result.systems[size_t(i)].hash;
        std::memcpy(static_cast<void*>(&guids[i]), &hash, 16);
        RadiosityData* data = m_Manager->GetDataStore().FindRadiosityData(hash);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(data != nullptr && data->albedoTextureData != nullptr && data->GetOutputTextureSize(w, h));
        for (int32_t b = 0; b < w * h * 4; ++b)
            data->albedoTextureData[b] = uint8_t(i * 128 + b % 97);
    }

    Texture2D* alone[2] = {m_Manager->CreateDebugTexture(guids[0], 1), m_Manager->CreateDebugTexture(guids[1], 1)};
    ASSERT_NE(alone[0], nullptr);
    ASSERT_NE(alone[1], nullptr);
    const int32_t width = alone[0]->GetDataWidth(), height = alone[0]->GetDataHeight();
    ASSERT_EQ(alone[1]->GetDataWidth(), width);
    ASSERT_EQ(alone[1]->GetDataHeight(), height);

    EnlightenTerrainChunksInformation chunks;
    chunks.firstSystemId = 0;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 1;
    mapping.m_TerrainChunks.push_back(chunks);
    Texture2D* grid = m_Manager->CreateDebugTexture(guids[0], 1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetDataWidth(), 2 * width);
    EXPECT_EQ(grid->GetDataHeight(), height);
    EXPECT_EQ(grid->GetName(), "Roved GI textype:1 (" + std::to_string(2 * width) + "x" + std::to_string(height) + ")");
    const uint8_t* gridTexels = grid->GetTextureData()->GetPixels();
    for (int chunk = 0; chunk < 2; ++chunk)
    {
        const uint8_t* own = alone[chunk]->GetTextureData()->GetPixels();
        for (int32_t y = 0; y < height; ++y)
            EXPECT_EQ(std::memcmp(gridTexels + (size_t(y) * 2 * width + size_t(chunk) * width) * 4,
                                  own + size_t(y) * width * 4, size_t(width) * 4),
                      0)
                << "chunk " << chunk << " row " << y;
    }
    EXPECT_NE(std::memcmp(alone[0]->GetTextureData()->GetPixels(), alone[1]->GetTextureData()->GetPixels(),
                          size_t(width) * size_t(height) * 4),
              0)
        << "the chunks' images differ";
    Texture2D* second = m_Manager->CreateDebugTexture(guids[1], 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDataWidth(), width);

    // In the atlas the chunks share their edge texels: (w - 1) x 2 + 1 by h.
    int32_t atlasWidth = 0, atlasHeight = 0;
    ASSERT_TRUE(m_Manager->GetDebugTextureSize(guids[0], 3, atlasWidth, atlasHeight));
    Texture2D* irradiance = m_Manager->CreateDebugTexture(guids[0], 3);
    ASSERT_NE(irradiance, nullptr);
    EXPECT_EQ(irradiance->GetDataWidth(), (atlasWidth - 1) * 2 + 1);
    EXPECT_EQ(irradiance->GetDataHeight(), atlasHeight);

    // A grid that names a chunk system the mapping lacks gives no image.
    mapping.m_TerrainChunks[0].numChunksInX = 3;
    EXPECT_EQ(m_Manager->CreateDebugTexture(guids[0], 1), nullptr);
    for (Texture2D* texture : {alone[0], alone[1], grid, second, irradiance})
        DeleteObject(texture);
}
