#pragma once

// The playback record of one clip inside a legacy Animation component: time and
// wrapped time, speed, weight and fades, wrap mode, layer, blend mode, the
// transforms it is restricted to and the cursor of the clip's events. Main thread
// only.

#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AnimationClip;
class Animation;
class Transform;

enum AnimationWrapMode : int32_t
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

struct ClipRange
{
    float start;
    float end;
};

class AnimationState
{
public:
    enum Flags : uint16_t
    {
        kFading = 1 << 0,
        kEnabled = 1 << 1,
        kStopWhenFaded = 1 << 2,
        kDeleteWhenStopped = 1 << 3,
        kOwnsCurveTargets = 1 << 4,
        kAutoFadeBegun = 1 << 5,
        kMarkedForDeletion = 1 << 6,
        kClipHasEvents = 1 << 7,
        kIsClone = 1 << 8,
        kEventsResync = 1 << 9,
        kEventsNothingAhead = 1 << 10,
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Setup(const char* name, AnimationClip* clip, int32_t wrapMode, bool isClone, double globalTime);
    void SetTime(double time);
    void SetWrapMode(int32_t mode);
    void SetEnabled(bool enabled);
    void SetWeight(float weight, bool stopWhenFaded = false);
    void FadeWeightTo(bool stopWhenFaded, float target, float length);
    void SetAutoFadeLength(float length) { m_FadeOutLength = length; }
    void SetSpeed(float speed);
    void SetLayer(int32_t layer) { m_Layer = layer; }
    void SetBlendMode(int32_t mode) { m_BlendMode = mode; }
    void Stop();

    // True when the state stopped in this update because a stopping fade ended.
    bool AdvanceTime(Animation* component, double globalTime);

    void BeginStopSample();
    void EndStopSample();

    // Restricts the state to the transform (and, recursively, its descendants).
    void AddMixingTransform(Transform& transform, bool recursive);
    bool IsTransformMixed(Transform& transform) const;

    // One slot per legacy binder key index: the clip curve that drives it, or null.
    void AllocateCurveTargets(int32_t count);
    void ShareCurveTargets(const AnimationState& other);
    void ReleaseCurveTargets();
    const void** GetCurveTargets() const { return m_CurveTargets; }

    // Clip-change notification (the clip changed, or is being destroyed: clip null).
    void OnClipChanged(AnimationClip* clip);

    // ---- Fields ----
    const std::string& GetName() const { return m_Name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    float GetWeight() const { return m_Weight; }
    void SetWeightDirectly(float weight) { m_Weight = weight; }
    float GetWrappedTime() const { return m_WrappedTime; }
    double GetTime() const { return m_Time; }
    int32_t GetLayer() const { return m_Layer; }
    float GetSpeed() const { return m_Speed; }
    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }
    void SetEffectiveSpeed(float speed) { m_EffectiveSpeed = speed; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    int32_t GetBlendMode() const { return m_BlendMode; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    ClipRange GetRange() const { return {m_RangeStart, m_RangeEnd}; }
    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    uint16_t GetFlags() const { return m_Flags; }
    void SetFlag(uint16_t flag, bool on) { m_Flags = on ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag); }
    int32_t TakeDirtyMask()
    {
        const int32_t mask = m_DirtyMask;
        m_DirtyMask = 0;
        return mask;
    }

    // The event cursor (fired by the animation events).
    int32_t& EventIndex() { return m_EventIndex; }
    void SetWrappedTimeDirectly(float time) { m_WrappedTime = time; }
    void SetTimeDirectly(double time) { m_Time = time; }

    // The managed "AnimationState" wrapper (created on demand; its handle is kept).
    ScriptingObjectPtr GetOrCreateWrapper();

private:
    bool StepFade(float amount, bool jump);
    void FireEvents(Animation* component, double newTime, float oldWrapped, float delta);

    ScriptingGCHandle m_WrapperHandle = 0;
    const void** m_CurveTargets = nullptr;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    int32_t m_Layer = 0;
    float m_Speed = 1.0f;
    float m_EffectiveSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_FadeTarget = 0.0f;
    uint16_t m_Flags = 0;
    int32_t m_EventIndex = -1;
    int32_t m_DirtyMask = 0;
    int32_t m_WrapMode = 0;
    int32_t m_BlendMode = 0;
    float m_FadeSpeed = 0.0f;
    float m_StopSampleTime = 0.0f;
    float m_SavedWeight = 0.0f;
    float m_RangeStart = 0.0f;
    float m_RangeEnd = 0.0f;
    AnimationClip* m_Clip = nullptr;
    std::string m_Name;
    std::string m_ParentName;
    std::map<int32_t, bool> m_MixingTransforms;
};

float WrapTime(ClipRange range, int32_t wrapMode, float time);
ClipRange GetClipRange(AnimationClip& clip);
float GetClipDuration(AnimationClip& clip);

// Installs (and removes) the clip-change notification of the states.
void InstallClipChangeNotification();
void RemoveClipChangeNotification();

// ---- Update lists ----

// The legacy components advanced once per frame and those advanced in every fixed step.
class AnimationUpdateLists
{
public:
    void Add(Animation& animation, bool fixedStep);
    void Remove(Animation& animation);
    bool Contains(const Animation& animation) const;
    // Runs the list the time manager's step chooses.
    void Update();

private:
    std::vector<Animation*> m_Lists[2];
    std::vector<Animation*> m_Pending; // of the pass that runs
};
AnimationUpdateLists* GetAnimationUpdateLists();
void CreateAnimationUpdateLists();
void DestroyAnimationUpdateLists();
// The player loop's per-frame and fixed-step hook of legacy animation.
void UpdateLegacyAnimations();
