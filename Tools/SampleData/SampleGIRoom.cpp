// The realtime GI variant of the lit sample: a room around the quad baked for the
// GI solver (white floor and back wall, a red wall on the left, a blue one on the
// right, an opening in the ceiling and the open front to the sky), its systems in
// one atlas, and light probes the quad takes its ambient light from. The room
// itself is never drawn: only what it bounces reaches the picture, through the
// probes.

#include "Tools/SampleData/SampleBundle.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tools/GIBake/GIBaker.h"
#include "Tools/Lighting/ProbeTetrahedralization.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sample_gi_room
{
constexpr int64_t kLightmapSettingsID = 60;
constexpr int64_t kLightProbesID = 61;
constexpr int64_t kLampScriptID = 62;

bool gGI = false;
GIBake::BakeResult gBaked;

// The statements roved-gi-bake reads (see its --help). The quad stands at the
// origin facing the camera (-z), with its back to the room's far wall; the room
// is open towards the camera.
const char kRoomScene[] = R"(# The sample's GI room
density 2
rays 256
sky on
# floor, facing up, and the wall just behind the quad, facing the camera
quad origin -3 -2 0.5 u 6 0 0 v 0 0 -4.5 albedo 0.5 0.5 0.5 system 0 atlas 0
quad origin -3 -2 0.5 u 0 4 0 v 6 0 0 albedo 0.5 0.5 0.5 system 0 atlas 0
# the red wall on the left and the blue one on the right, facing in
quad origin -3 -2 -4 u 0 4 0 v 0 0 4.5 albedo 0.9 0.08 0.05 system 1 atlas 0
quad origin 3 -2 -4 u 0 0 4.5 v 0 4 0 albedo 0.05 0.1 0.9 system 1 atlas 0
# the ceiling, facing down, open between x = -1 and 1
quad origin -3 2 -4 u 2 0 0 v 0 0 4.5 albedo 0.5 0.5 0.5 system 0 atlas 0
quad origin 1 2 -4 u 2 0 0 v 0 0 4.5 albedo 0.5 0.5 0.5 system 0 atlas 0
probes min -2.5 -1.5 -3.5 max 2.5 1.5 0.2 count 3 3 3
)";
// The cells over the baked probes. Built where they are stored rather than kept
// in a global: engine memory a global still holds at exit outlives the engine's
// allocators.
bool BuildRoomCells(ProbeSetTetrahedralization& cells, std::string& error)
{
    std::vector<Vector3f> positions;
    for (const GIBake::Vec3& p : gBaked.probes)
        positions.push_back(Vector3f{p.x, p.y, p.z});
    return BuildProbeTetrahedralization(positions, cells, error);
}
} // namespace sample_gi_room

void SetSampleGI(bool gi)
{
    sample_gi_room::gGI = gi;
}

bool IsSampleGI()
{
    return sample_gi_room::gGI;
}

bool WriteSampleGIData(const std::string& dataFolder, std::string& error)
{
    using namespace sample_gi_room;
    GIBake::Scene scene;
    if (!GIBake::ParseScene(kRoomScene, scene, error))
        return false;
    scene.name = "Sample";
    gBaked = GIBake::BakeResult{};
    if (!GIBake::Bake(scene, dataFolder + "/" + kSampleGIFolder, gBaked, error))
        return false;
    ProbeSetTetrahedralization cells;
    return BuildRoomCells(cells, error);
}

void AddSampleGIRoom(FixtureFileBuilder& level)
{
    using namespace sample_gi_room;
    auto* probes = level.Add<LightProbes>(kLightProbesID);
    LightProbeData& data = probes->m_Data;
    for (const GIBake::Vec3& p : gBaked.probes)
        data.m_Positions.push_back(Vector3f{p.x, p.y, p.z});
    std::string error;
    BuildRoomCells(data.m_Tetrahedralization, error); // succeeded when the data was written
    ProbeSetIndex set;
    set.m_Hash = gBaked.probeSetHash;
    set.m_Offset = 0;
    set.m_Size = int32_t(data.m_Positions.size());
    data.m_ProbeSets.push_back(set);
    // No baked light: all the probes give is what the GI runtime solves.
    probes->m_BakedCoefficients.resize(data.m_Positions.size());
    probes->m_BakedLightOcclusion.resize(data.m_Positions.size());

    auto* settings = level.Add<LightmapSettings>(kLightmapSettingsID);
    settings->m_LightProbes = PPtr<LightProbes>(probes);
    settings->m_GISettings.m_EnableRealtimeLightmaps = true;
    settings->m_GISettings.m_EnableBakedLightmaps = false;
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    if (gBaked.probeSetHash.IsValid())
        mapping.m_Probesets.push_back(gBaked.probeSetHash);
    for (const GIBake::BakedAtlas& atlas : gBaked.atlases)
    {
        EnlightenSystemAtlasInformation info;
        info.atlasSize = std::max(atlas.width, atlas.height);
        // The runtime keys the atlas's texture record by this: one per atlas.
        info.atlasHash = Hash128(0x5A3D1E00ull + uint64_t(atlas.index), 0x6A11A5ull);
        info.firstSystemId = -1;
        for (size_t i = 0; i < gBaked.systems.size(); ++i)
            if (gBaked.systems[i].atlas == atlas.index && info.firstSystemId < 0)
                info.firstSystemId = int32_t(i);
        mapping.m_SystemAtlases.push_back(info);
    }
    for (const GIBake::BakedSystem& baked : gBaked.systems)
    {
        EnlightenSystemInformation system;
        for (size_t a = 0; a < gBaked.atlases.size(); ++a)
            if (gBaked.atlases[a].index == baked.atlas)
                system.atlasIndex = int32_t(a);
        system.atlasOffsetX = baked.atlasOffsetX;
        system.atlasOffsetY = baked.atlasOffsetY;
        system.inputSystemHash = baked.hash;
        system.radiositySystemHash = baked.hash;
        mapping.m_Systems.push_back(system);
    }
}

void AddSampleGILamp(FixtureFileBuilder& level, MonoScript& lampScript)
{
    GameObject* lamp = SampleLampObject();
    if (lamp == nullptr)
        return;
    auto* behaviour = level.Add<MonoBehaviour>(sample_gi_room::kLampScriptID);
    behaviour->SetScript(PPtr<MonoScript>(&lampScript));
    lamp->AttachComponentNoAwake(behaviour);
}
