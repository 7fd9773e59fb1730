#pragma once

// Gathers the curves of every clip a legacy Animation component plays, gives each
// distinct curve one dense index, and binds every index once to a target below
// the component's game object: a transform channel, a material property, the
// active state, a serialized field, or a binding of the animation binding cache.

#include "Runtime/Core/Callbacks/IAnimationBinding.h"

#include <cstdint>
#include <map>
#include <vector>

class Transform;
class MonoScript;
class TypeTree;
struct CurveDestination;

struct LegacyCurveKey
{
    const char* path = "";
    int32_t classID = -1;
    const char* attribute = "";
    MonoScript* script = nullptr;
    uint32_t hash = 0;
};

// A bound target and its object's instance ID (to detect a destroyed target).
struct LegacyCurveTarget
{
    CurveTarget target;
    int32_t instanceID = 0;
};

// Material targets pack their kind, property and component into the kind word.
inline int32_t PackMaterialKind(int32_t kind, int32_t propertyID, int32_t component)
{
    return (kind & 0xF) | ((propertyID & 0xFFFFFF) << 4) | ((component & 3) << 28);
}

// The ELF-hash key of a curve: ELF(path) ^ 4 ^ ELF(attribute), at least 2.
uint32_t LegacyCurveKeyHash(const char* path, const char* attribute);

class LegacyCurveBinder
{
public:
    LegacyCurveBinder();

    // The key's index, new keys numbered in insertion order. The curve keeps its hash.
    int32_t AddCurveKey(const CurveDestination& curve, int32_t classID, const char* attribute);
    int32_t AddCurveKey(const LegacyCurveKey& key);
    int32_t GetKeyCount() const { return m_Count; }

    // Binds every key below the root; fills the animated roots (topmost animated
    // transforms) and the channel mask (1 position, 2 rotation, 8 scale).
    void BindLegacyCurves(Transform& root, std::vector<LegacyCurveTarget>& targets, std::vector<Transform*>& animatedRoots,
              int32_t& channelMask);

private:
    struct Bucket
    {
        LegacyCurveKey key;
        int32_t index = -1;
    };
    void Grow();
    Bucket* Find(const LegacyCurveKey& key);

    std::vector<Bucket> m_Buckets;
    int32_t m_Count = 0;
};

// Writes one sampled value into a non-transform target; true after a write.
bool SetLegacyTargetFloat(const LegacyCurveTarget& target, float value);

// The trees of the classes whose fields legacy curves reached (one per class).
std::map<int32_t, TypeTree*>& GetLegacyTypeTreeMap();
void FreeLegacyTypeTreeMap();
