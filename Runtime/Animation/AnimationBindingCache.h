#pragma once

// Turns the description of an animated value (path, class, attribute, script,
// float or reference) into a key of 32-bit identifiers, and resolves a key against
// a live hierarchy into a writable target: a field inside an engine object or a
// script instance, a game object's active state, or a registered property binding.
// One cache per process, created by the static initialisers.

#include "Runtime/Core/Callbacks/IAnimationBinding.h"

#include <cstdint>
#include <vector>

class Transform;
class Object;

// Target kinds written by the resolution and by the legacy binder.
enum CurveTargetKind : int32_t
{
    kBindNone = 0,
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindTransformEuler = 4,
    kBindFloat = 5,
    kBindBool = 6,
    kBindGameObjectActive = 7,
    kBindMaterialReference = 8,
    kBindObjectReference = 9,
    kBindMaterialFloat = 10,
    kBindMaterialVector = 11,
    kBindMaterialScaleOffset = 12,
    kBindFirstCustom = 21,
};

// Registry indices of the bindings the engine's modules register.
inline constexpr int32_t kAnimationBindingSlotCount = 29;
inline constexpr int32_t kHumanoidBindingIndex = 8;
inline constexpr int32_t kGenericRendererBindingIndex = 26;

// The animatable fields of one class (or script class), sorted by field path ID.
struct PropertyOffsetEntry
{
    uint32_t fieldPathID;
    uint32_t offset;
    uint32_t kind;
    int32_t referencedClassID;
};
struct PropertyOffsetTable
{
    const void* scriptingClass = nullptr;
    int32_t classID = -1;
    std::vector<PropertyOffsetEntry> entries;
};

class AnimationBindingCache
{
public:
    AnimationBindingCache();
    ~AnimationBindingCache();
    AnimationBindingCache(const AnimationBindingCache&) = delete;
    AnimationBindingCache& operator=(const AnimationBindingCache&) = delete;

    void RegisterBinding(int32_t classID, int32_t registryIndex, IAnimationBinding* binding);
    IAnimationBinding* GetBinding(int32_t registryIndex) const;

    CurveBindingKey CreateBindingKey(const char* path, int32_t classID, int32_t scriptInstanceID,
                                     const char* attribute, bool isObjectReference) const;
    int32_t BindFloatCurve(const CurveBindingKey& key, Transform& transform, CurveTarget& target);
    int32_t BindReferenceCurve(const CurveBindingKey& key, Transform& transform, CurveTarget& target);

    // Frees the tables of script classes (the scripts may have been reloaded).
    void ClearScriptTables();

private:
    int32_t BindCustom(const CurveBindingKey& key, Transform& transform, CurveTarget& target) const;
    int32_t BindScript(const CurveBindingKey& key, Transform& transform, CurveTarget& target);
    int32_t BindEngineClass(const CurveBindingKey& key, Transform& transform, CurveTarget& target);

    struct Registration
    {
        int32_t classID;
        int32_t registryIndex;
    };
    std::vector<Registration> m_Registrations;
    IAnimationBinding* m_Bindings[kAnimationBindingSlotCount] = {};
    std::vector<PropertyOffsetTable*> m_ClassTables;
    std::vector<PropertyOffsetTable*> m_ScriptTables;
    uint32_t m_ActiveAttributeID;
};

// Null before the static initialisers created it.
AnimationBindingCache* GetAnimationBindingCache();

// ---- Value access ----

float GetTargetFloat(const CurveTarget& target);
// True when the stored value changed (kinds 5 and 6 only).
bool SetTargetFloat(const CurveTarget& target, float value);
int32_t GetTargetReference(const CurveTarget& target);
bool SetTargetReference(const CurveTarget& target, int32_t instanceID);

// Writes a run of targets in order; each run of changed values of one object ends
// with one AwakeAfterLoad(16) of that object.
void WriteFloatTargets(const CurveTarget* targets, int32_t count, const float* values);
void WriteReferenceTargets(const CurveTarget* targets, int32_t count, const int32_t* instanceIDs);

// The bool rule of animated values: anything beyond ±0.001 is true.
inline bool AnimatedValueIsTrue(float value)
{
    return value > 0.001f || value < -0.001f;
}

// CRC-32 of a text, as every animation identifier uses it.
uint32_t AnimationNameHash(const char* text);
