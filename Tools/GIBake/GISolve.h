#pragma once

#include "External/GIKit/EnlightenUpdate.h"
#include "Tools/GIBake/GIBaker.h"

#include <cstdint>
#include <string>
#include <vector>

class HLRTManager;
class HLRTThreadGroup;
struct RadiosityData;
class RadiosityDataManager;

// A baked folder loaded through the engine's loaders and solved by the engine's
// update manager on its thread group, as the runtime does, without a scene: the
// output atlases are plain memory here.
namespace GIBake
{
struct SolveOptions
{
    int threads = 1;
    std::vector<Enlighten::InputLight> lights;
    float sky[3] = {0, 0, 0}; // uniform sky radiance
    float bounceScale = 1.0f;
};

class Solver
{
public:
    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    bool Load(const std::string& folder, const SolveOptions& options, std::string& error);
    // One update tick, flushed and committed; answers the tick's largest change.
    float Step();
    void MeanRadiosity(float rgb[3]) const;
    bool IsPending() const;
    int MarkedCount() const;
    void SetLights(const std::vector<Enlighten::InputLight>& lights);

    // Atlas i as RGBM texels (4 bytes each, rows of width × 4).
    const std::vector<BakedAtlas>& Atlases() const { return m_Mapping.atlases; }
    const std::vector<uint8_t>& AtlasTexels(size_t index) const { return m_AtlasTexels[index]; }
    // 27 floats per probe: real SH of radiance, red, green, blue.
    const std::vector<float>& ProbeSH() const { return m_ProbeSH; }
    const BakeResult& Mapping() const { return m_Mapping; }
    Enlighten::MultithreadCpuUpdateManager& Manager();

private:
    void Unload();

    BakeResult m_Mapping;
    RadiosityDataManager* m_Data = nullptr;
    HLRTThreadGroup* m_Group = nullptr;
    HLRTManager* m_Manager = nullptr;
    std::vector<std::vector<uint8_t>> m_AtlasTexels;
    std::vector<float> m_ProbeSH;
};

// The atlas as an 8-bit image: RGBM decoded, clamped to 1 and gamma encoded.
std::vector<uint8_t> AtlasToDisplayPixels(const std::vector<uint8_t>& rgbm);
} // namespace GIBake
