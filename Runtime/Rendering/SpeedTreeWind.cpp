/*
 * Feeds wind from the scene's zones to registered tree models. Models sit in a list of trees that
 * take the global wind, a list of local winds that add the zones around a position, or both.
 * Update computes the global wind, then visits the trees and after them the local winds. New and
 * marked entries are dirty, and only those receive new wind; the visit clears the flag, so an
 * entry must be marked again before its next change. Models are held by address and not owned, so
 * they must be removed before they are destroyed.
 */
#include "Runtime/Rendering/SpeedTreeWind.h"

#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Containers/FixedBlockPool.h"

#include <algorithm>
#include <cmath>
#include <new>

// The order is part of the contract: the index constants and the loops over this table pick
// properties by position.
const char* const kSpeedTreeWindPropertyNames[17] = {
    "_ST_WindVector",         "_ST_WindGlobal",      "_ST_WindBranch",       "_ST_WindBranchTwitch",
    "_ST_WindBranchWhip",     "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences",
    "_ST_WindLeaf1Ripple",    "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch",  "_ST_WindLeaf2Ripple",
    "_ST_WindLeaf2Tumble",    "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple",  "_ST_WindAnimation",
    "_WindEnabled"};

namespace speedtree_wind
{
constexpr int32_t kWindAnimation = 15;
constexpr int32_t kWindEnabled = 16;
// While this is null, ComputeWindAt returns zero wind, and dirty models fall back to their own
// defaults.
WindZoneSource gWindZoneSource = nullptr;

float Length(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

FastPropertyName Name(int32_t index)
{
    return FastPropertyName::GetID(kSpeedTreeWindPropertyNames[index]);
}

// "_WindEnabled" 0 and the listed vectors zero: the property set of wind switched off.
uint32_t WindOffHash(bool reduced)
{
    // Hashes a temporary sheet. The full set zeroes entries 0 to 14, leaving out
    // "_ST_WindAnimation"; the reduced set zeroes only the wind vector, global and branch
    // adherence entries.
    ShaderPropertySheet sheet(kMemTerrain);
    sheet.SetFloat(Name(kWindEnabled), kShaderPropertyFlagNone, 0.0f);
    const Vector4f zero{0.0f, 0.0f, 0.0f, 0.0f};
    if (reduced)
        for (int32_t index : {0, 1, 6})
            sheet.SetVector(Name(index), zero, kShaderPropertyFlagNone);
    else
        for (int32_t index = 0; index < 15; ++index)
            if (index != kWindAnimation)
                sheet.SetVector(Name(index), zero, kShaderPropertyFlagNone);
    return sheet.ComputeHash();
}
} // namespace speedtree_wind

void SetWindZoneSource(WindZoneSource source)
{
    speedtree_wind::gWindZoneSource = source;
}

// Sums the zones whose mode matches. Mode 0 blows along the zone's forward axis and ignores the
// record, which is why Update can pass an empty one for the global wind. Other modes push outwards
// from the zone's position.
Vector3f ComputeWindAt(const WindPositionRecord& record, int32_t zoneMode)
{
    using namespace speedtree_wind;
    Vector3f wind{0.0f, 0.0f, 0.0f};
    if (gWindZoneSource == nullptr)
        return wind;
    std::vector<WindZoneRecord> zones;
    gWindZoneSource(zones);
    for (const WindZoneRecord& zone : zones)
    {
        if (zone.mode != zoneMode)
            continue;
        if (zone.mode == 0)
        {
            const float length = Length(zone.forward);
            if (length > 0.0f)
                wind = wind + zone.forward * (zone.mainStrength / length);
            continue;
        }
        // Distance is measured from a point halfHeight above the record's position.
        const Vector3f raised{record.position.x, record.position.y + record.halfHeight, record.position.z};
        const Vector3f offset = raised - zone.position;
        const float distanceSq = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        // Drops points on or beyond the radius. Inside it the strength does not fall off: radius
        // 10, strength 2 and offset (6, 0, 0) leave 0.64, so the full (2, 0, 0) is added.
        if (zone.radius <= 0.0f || 1.0f - distanceSq / (zone.radius * zone.radius) <= 0.0f)
            continue;
        const float length = Length(offset);
        // A point exactly at the zone's centre has no outward direction and gets nothing from it.
        if (length > 0.0f)
            wind = wind + offset * (zone.mainStrength / length);
    }
    return wind;
}

// ---- The manager -------------------------------------------------------------------------------

SpeedTreeWindManager::SpeedTreeWindManager()
    : m_Trees(kMemTerrain),
      m_LocalWindPool(NewWithLabel<FixedBlockPool>(kMemTerrain, 0, "SpeedTreeLocalWind", int32_t(sizeof(LocalWind)),
                                                   int32_t(sizeof(LocalWind)) * 32, kMemTerrain)),
      m_WindOffHash(speedtree_wind::WindOffHash(false)), m_ReducedWindOffHash(speedtree_wind::WindOffHash(true))
{
}

SpeedTreeWindManager::~SpeedTreeWindManager()
{
    // The objects were built with placement new, so each is destroyed by hand and its block
    // returned before the pool itself goes.
    for (LocalWind* local : m_LocalWinds)
    {
        local->~LocalWind();
        m_LocalWindPool->Deallocate(local);
    }
    DeleteWithLabel(m_LocalWindPool, kMemTerrain);
}

// Adding a model twice makes two entries; RemoveTree erases both.
void SpeedTreeWindManager::AddTree(SpeedTreeWindModel& model)
{
    m_Trees.push_back(TreeEntry{&model, true});
}

void SpeedTreeWindManager::RemoveTree(SpeedTreeWindModel& model)
{
    m_Trees.erase(std::remove_if(m_Trees.begin(), m_Trees.end(),
                                 [&](const TreeEntry& entry) { return entry.model == &model; }),
                  m_Trees.end());
}

void SpeedTreeWindManager::MarkDirty(SpeedTreeWindModel& model)
{
    for (TreeEntry& entry : m_Trees)
        if (entry.model == &model)
            entry.dirty = true;
    // A model can be in both lists, so the search does not stop at the trees.
    for (LocalWind* local : m_LocalWinds)
        if (local->model == &model)
            local->dirty = true;
}

void SpeedTreeWindManager::AddLocalWind(SpeedTreeWindModel& model, const WindPositionRecord& position)
{
    void* block = m_LocalWindPool->Allocate();
    // When the pool yields no block, the model simply gets no local wind.
    if (block == nullptr)
        return;
    m_LocalWinds.push_back(new (block) LocalWind{position, &model, true});
}

void SpeedTreeWindManager::RemoveLocalWind(SpeedTreeWindModel& model)
{
    for (auto it = m_LocalWinds.begin(); it != m_LocalWinds.end();)
    {
        if ((*it)->model != &model)
        {
            ++it;
            continue;
        }
        (*it)->~LocalWind();
        m_LocalWindPool->Deallocate(*it);
        // erase already returns the next element, so the iterator is advanced only when an entry
        // is kept.
        it = m_LocalWinds.erase(it);
    }
}

// A dirty tree takes the wind normalised with its length as strength, or its own
// default where nothing blows, and advances; a clean one only keeps the time.
void SpeedTreeWindManager::ApplyWind(SpeedTreeWindModel& model, bool& dirty, const Vector3f& wind, float time)
{
    if (!dirty)
    {
        model.SetTime(time);
        return;
    }
    const float strength = speedtree_wind::Length(wind);
    // Guards the division below against a near-zero length. Otherwise wind (3, 0, 4) becomes
    // direction (0.6, 0, 0.8) with strength 5.
    if (strength <= 1e-6f)
        model.SetWind(model.GetDefaultDirection(), model.GetDefaultStrength());
    else
        model.SetWind(wind * (1.0f / strength), strength);
    model.Advance(time);
    dirty = false;
}

void SpeedTreeWindManager::Update(float time)
{
    // The global wind once per update.
    if (m_GlobalWindTime != m_LastUpdateTime)
    {
        m_GlobalWind = ComputeWindAt(WindPositionRecord{}, 0);
        m_GlobalWindTime = m_LastUpdateTime;
    }
    for (TreeEntry& entry : m_Trees)
        ApplyWind(*entry.model, entry.dirty, m_GlobalWind, time);
    // Runs after the trees, so for a model dirty in both lists the combined global and local wind
    // is the one set last.
    for (LocalWind* local : m_LocalWinds)
        ApplyWind(*local->model, local->dirty, m_GlobalWind + ComputeWindAt(local->position, 1), time);
    // Stored last because the check at the top compares against the previous update's time. Once
    // the clock stands still, the two times become equal and the stored global wind is reused.
    m_LastUpdateTime = time;
}

SpeedTreeWindManager& GetSpeedTreeWindManager()
{
    // Built on the first call, not at program start, so the constructor's property name lookups
    // and pool allocation wait until then.
    static SpeedTreeWindManager manager;
    return manager;
}

void UpdateSpeedTreeWind()
{
    const TimeManager* time = GetTimeManager();
    GetSpeedTreeWindManager().Update(time != nullptr ? float(time->GetCurTime()) : 0.0f);
}
