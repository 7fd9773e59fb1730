#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <vector>

class FixedBlockPool;
class ShaderPropertySheet;

// ---- Tree wind ------------------------------------------------------------------------------------
// Once per frame the wind manager gives every registered tree the wind of the
// scene's wind zones (directional zones everywhere, spherical ones near the
// tree) and advances its wind to the frame's time. Tree shaders read the result
// through the "_ST_Wind..." properties. No component of this program registers
// trees, local winds or wind zones, so the lists stay empty at run time.

// The names tree shaders receive wind through, registered at start-up.
extern const char* const kSpeedTreeWindPropertyNames[17];

// What the manager drives: a tree's wind state, its default when no zone blows.
class SpeedTreeWindModel
{
public:
    virtual ~SpeedTreeWindModel() = default;
    virtual Vector3f GetDefaultDirection() const = 0;
    virtual float GetDefaultStrength() const = 0;
    virtual void SetWind(const Vector3f& direction, float strength) = 0;
    // Advances the wind's oscillations to the time.
    virtual void Advance(float time) = 0;
    // Only stores the time (a tree whose wind did not change).
    virtual void SetTime(float time) = 0;
};

// One wind zone as the manager reads it.
struct WindZoneRecord
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f forward{0.0f, 0.0f, 1.0f};
    int32_t mode = 0; // 0 directional, 1 spherical
    float radius = 20.0f;
    float mainStrength = 1.0f;
};
// The scene's wind zones; installed by a module that has them (none in this program).
using WindZoneSource = void (*)(std::vector<WindZoneRecord>& out);
void SetWindZoneSource(WindZoneSource source);

// Where a wind is asked for: a position and half the tree's height.
struct WindPositionRecord
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    float halfHeight = 0.0f;
};

// The summed wind of the zones of one mode at the position.
Vector3f ComputeWindAt(const WindPositionRecord& record, int32_t zoneMode);

class SpeedTreeWindManager
{
public:
    SpeedTreeWindManager();
    ~SpeedTreeWindManager();
    SpeedTreeWindManager(const SpeedTreeWindManager&) = delete;
    SpeedTreeWindManager& operator=(const SpeedTreeWindManager&) = delete;

    // Trees are marked dirty when added; a tree stays registered until removed.
    void AddTree(SpeedTreeWindModel& model);
    void RemoveTree(SpeedTreeWindModel& model);
    void MarkDirty(SpeedTreeWindModel& model);
    // A tree with a wind of its own: the global wind plus the spherical zones near it.
    void AddLocalWind(SpeedTreeWindModel& model, const WindPositionRecord& position);
    void RemoveLocalWind(SpeedTreeWindModel& model);

    void Update(float time);
    const Vector3f& GetGlobalWind() const { return m_GlobalWind; }
    // The hashes of the two wind-off property sets (full and reduced).
    uint32_t GetWindOffHash(bool reduced) const { return reduced ? m_ReducedWindOffHash : m_WindOffHash; }

private:
    struct TreeEntry
    {
        SpeedTreeWindModel* model;
        bool dirty;
    };
    struct LocalWind
    {
        WindPositionRecord position;
        SpeedTreeWindModel* model;
        bool dirty;
    };
    void ApplyWind(SpeedTreeWindModel& model, bool& dirty, const Vector3f& wind, float time);

    dynamic_array<TreeEntry> m_Trees;
    std::vector<LocalWind*> m_LocalWinds;
    FixedBlockPool* m_LocalWindPool;
    float m_GlobalWindTime = -1.0f;
    Vector3f m_GlobalWind{0.0f, 0.0f, 0.0f};
    float m_LastUpdateTime = 0.0f;
    uint32_t m_WindOffHash = 0;
    uint32_t m_ReducedWindOffHash = 0;
};

SpeedTreeWindManager& GetSpeedTreeWindManager();
// The player loop's tree-wind step: the manager at the current game time.
void UpdateSpeedTreeWind();
