/*
 * Turns a baked folder into a running radiosity solve. The mapping names the systems, atlases and
 * probe set, the data manager loads their files, and commands queued on the update manager tie
 * them to lights, sky and output memory. Load has to succeed before SetLights, Step,
 * MeanRadiosity, IsPending or MarkedCount, since these go through a manager that only Load
 * creates. The solved texels and probe coefficients land in buffers the solver itself owns, so the
 * manager is released before those buffers are rebuilt.
 */
#include "Tools/GIBake/GISolve.h"

#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"
#include "Runtime/GI/Enlighten/RovedGPUTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace GIBake
{
namespace
{
Geo::GeoGuid GuidOf(const Hash128& hash)
{
    // The 16 bytes are taken over unchanged, so a hash gives the same id each time; the add,
    // allocate and set-environment commands for one system find each other by it.
    Geo::GeoGuid guid;
    std::memcpy(static_cast<void*>(&guid), &hash, 16);
    return guid;
}

// The one environment of the solve: Load fills it with the sky, then points the systems and the
// probe set at this id.
const Geo::GeoGuid kSkyGuid{0x736b79, 1};
} // namespace

Solver::Solver() : m_Data(new RadiosityDataManager()) {}

Solver::~Solver()
{
    // Has to come before the delete, because Unload calls into m_Data to drop the systems and
    // probe set.
    Unload();
    delete m_Data;
}

Enlighten::MultithreadCpuUpdateManager& Solver::Manager()
{
    return *m_Manager;
}

void Solver::Unload()
{
    // The manager goes first: it was handed the thread group and pointers into the loaded system
    // data, so both must outlive it.
    if (m_Manager != nullptr)
    {
        m_Manager->Release();
        m_Manager = nullptr;
    }
    if (m_Group != nullptr)
    {
        m_Group->Release();
        m_Group = nullptr;
    }
    for (const BakedSystem& system : m_Mapping.systems)
        m_Data->UnloadSystem(system.hash);
    // An invalid hash means that the bake has no probe set.
    if (m_Mapping.probeSetHash.IsValid())
        m_Data->UnloadProbeSet(m_Mapping.probeSetHash);
}

bool Solver::Load(const std::string& folder, const SolveOptions& options, std::string& error)
{
    // Must precede ReadMapping: Unload finds what to drop by the hashes of the old mapping.
    Unload();
    if (!ReadMapping(folder, m_Mapping, error))
        return false;
    // A system needs all four files; the first one that fails ends the load, and the message names
    // the system.
    for (const BakedSystem& system : m_Mapping.systems)
        if (!m_Data->LoadInputWorkspace(folder, system.hash) || !m_Data->LoadVisibilityData(folder, system.hash) ||
            !m_Data->LoadSystemCore(folder, system.hash) || !m_Data->LoadMaterialData(folder, system.hash))
        {
            error = "cannot load system " + Hash128ToString(system.hash);
            return false;
        }
    if (m_Mapping.probeSetHash.IsValid() && !m_Data->LoadProbeSet(folder, m_Mapping.probeSetHash))
    {
        error = "cannot load probe set " + Hash128ToString(m_Mapping.probeSetHash);
        return false;
    }
    m_Data->CommitLoaded();

    // A count of zero or less still gets one worker.
    m_Group = HLRTThreadGroup::Create(std::max(options.threads, 1));
    Enlighten::UpdateManagerProperties properties;
    properties.m_ThreadGroup = m_Group;
    m_Manager = HLRTManager::Create(properties);
    m_Manager->EnqueueSetBounceScale(options.bounceScale);
    // Nine coefficients per channel put the constant terms at 0, 9 and 18. The others stay zero,
    // so the sky looks the same in all directions; a radiance of 2 is stored as about 7.09.
    float sky[Enlighten::kSHFloats] = {};
    // A uniform radiance L projects onto the constant basis function as L·√(4π).
    for (int c = 0; c < 3; ++c)
        sky[c * 9] = options.sky[c] * 3.5449077f;
    m_Manager->EnqueueSetEnvironment(kSkyGuid, sky);
    m_Manager->EnqueueSetLights(options.lights.data(), int32_t(options.lights.size()));

    // One buffer per atlas in mapping order, four bytes a texel: 64x32 takes 8192 bytes. The
    // textures below keep addresses inside these buffers, so they must not be resized while the
    // manager lives.
    m_AtlasTexels.clear();
    for (const BakedAtlas& atlas : m_Mapping.atlases)
        m_AtlasTexels.emplace_back(size_t(atlas.width) * size_t(atlas.height) * 4, 0);
    for (const BakedSystem& system : m_Mapping.systems)
    {
        RadiosityData* data = m_Data->FindRadiosityData(system.hash);
        Enlighten::SystemDescription description;
        description.id = GuidOf(system.hash);
        description.core = data->system;
        description.workspace = data->inputWorkspace;
        description.visibility = data->visibilityData;
        m_Manager->EnqueueAddSystem(description);
        // Matched on the index field and not on the position, so the mapping may list atlases in
        // any order or with gaps.
        size_t atlasIndex = 0;
        while (atlasIndex < m_Mapping.atlases.size() && m_Mapping.atlases[atlasIndex].index != system.atlas)
            ++atlasIndex;
        if (atlasIndex == m_Mapping.atlases.size())
        {
            error = "system " + Hash128ToString(system.hash) + " names a missing atlas";
            return false;
        }
        const BakedAtlas& atlas = m_Mapping.atlases[atlasIndex];
        // Keeps the system's rectangle inside the buffer. In an atlas 64 wide, offset 48 with
        // width 32 ends at 80 and is refused.
        if (system.atlasOffsetX < 0 || system.atlasOffsetY < 0 || system.atlasOffsetX + system.width > atlas.width ||
            system.atlasOffsetY + system.height > atlas.height)
        {
            error = "system " + Hash128ToString(system.hash) + " does not fit its atlas";
            return false;
        }
        // Offset (2, 3) in an atlas 64 wide: the pitch is 256 bytes and the system starts at byte
        // 3 * 256 + 2 * 4 = 776.
        const int32_t pitch = atlas.width * 4;
        uint8_t* place = m_AtlasTexels[atlasIndex].data() + size_t(system.atlasOffsetY) * size_t(pitch) +
                         size_t(system.atlasOffsetX) * 4;
        // Both outputs are written into the one atlas here: the directional output
        // of the kit carries the same irradiance.
        Enlighten::IGpuTexture* textures[2];
        for (int output = 0; output < 2; ++output)
            textures[output] = RovedGPUTexture::Create(
                RovedGPUTextureUpdater::Create(3, pitch, place, system.width, system.height, 0, 5, output));
        if (m_Manager->AllocateSystemSolutionSpace(description.id, data->system, textures) == nullptr)
        {
            error = "system " + Hash128ToString(system.hash) + " has no output to solve into";
            return false;
        }
        Enlighten::SendWorkerCommand(*m_Manager, Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>(
                                                     description.id, kSkyGuid, &Enlighten::BaseSystem::SetEnvironmentGuid));
    }
    if (ProbeSetData* probes = m_Data->FindProbeSetData(m_Mapping.probeSetHash))
    {
        // Sized before its address is handed to the manager; a later resize would leave the
        // manager with a stale pointer.
        m_ProbeSH.assign(m_Mapping.probes.size() * Enlighten::kSHFloats, 0.0f);
        const Geo::GeoGuid id = GuidOf(m_Mapping.probeSetHash);
        m_Manager->EnqueueAddProbeSet(id, probes->core, m_ProbeSH.data());
        Enlighten::SendWorkerCommand(*m_Manager, Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>(
                                                     id, kSkyGuid, &Enlighten::BaseProbeSet::SetEnvironmentGuid));
    }
    // Works off the queued set-up, so that the first Step starts with everything added.
    m_Manager->FlushAndWait();
    return true;
}

void Solver::SetLights(const std::vector<Enlighten::InputLight>& lights)
{
    // Only queued here; the flush in the next Step carries it through.
    m_Manager->EnqueueSetLights(lights.data(), int32_t(lights.size()));
}

float Solver::Step()
{
    // The wait has to sit between the update and the commit, so that the outputs and the largest
    // change belong to a finished tick.
    m_Manager->Update();
    m_Manager->FlushAndWait();
    m_Manager->CommitOutputs();
    return m_Manager->GetLastLargestChange();
}

void Solver::MeanRadiosity(float rgb[3]) const
{
    m_Manager->GetMeanRadiosity(rgb);
}

bool Solver::IsPending() const
{
    return m_Manager->IsPending();
}

int Solver::MarkedCount() const
{
    return m_Manager->GetMarkedCount();
}

std::vector<uint8_t> AtlasToDisplayPixels(const std::vector<uint8_t>& rgbm)
{
    std::vector<uint8_t> pixels(rgbm.size());
    // Stops before an incomplete last texel. Clamping comes before the power, which keeps the
    // result within a byte: 0.5 becomes 0.73 and is stored as 186.
    for (size_t i = 0; i + 3 < rgbm.size(); i += 4)
    {
        float colour[3];
        Enlighten::DecodeRGBM(&rgbm[i], colour);
        for (int c = 0; c < 3; ++c)
            pixels[i + size_t(c)] =
                uint8_t(std::lround(std::pow(std::clamp(colour[c], 0.0f, 1.0f), 1.0f / 2.2f) * 255.0f));
        // The fourth byte held the RGBM multiplier, not opacity, so the image is made opaque.
        pixels[i + 3] = 255;
    }
    return pixels;
}
} // namespace GIBake
