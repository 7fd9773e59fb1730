#pragma once

// The legacy animation component: one state per listed clip, cross-fades between
// them, queues states to start when others end, and every frame (or fixed step)
// advances its states, samples their clips and writes the blended result into the
// transforms and properties below its game object. Main thread only.

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/LegacyCurveBinder.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>
#include <vector>

class AnimationClip;
class Renderer;

class Animation : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(Animation, Behaviour, ClassID::Animation)
    ROVED_DECLARE_TRANSFER()
public:
    enum CullingType : int32_t
    {
        kCullingAlwaysAnimate = 0,
        kCullingBasedOnRenderers = 1,
    };
    enum PlayMode : int32_t
    {
        kStopSameLayer = 0,
        kPlayQueued = 1,
        kStopAll = 4,
    };
    static constexpr int32_t kMaxBlendStates = 32;

    Animation(MemoryLabel label, ObjectCreationMode mode);
    ~Animation() override;

    // ---- Object and behaviour ----
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CleanupBeforeDelete() override;
    void OnGameObjectDeactivated(int32_t deactivationMode) override;
    void AddToManagers() override;
    void RemoveFromManagers() override;

    // ---- Settings ----
    void SetClip(AnimationClip* clip) { m_Animation = clip; }
    AnimationClip* GetClip() const { return m_Animation; }
    // Replaces the clip list; the states are rebuilt on next access.
    void SetClips(const std::vector<PPtr<AnimationClip>>& clips);
    const std::vector<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    void SetAnimatePhysics(bool physics);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetCullingType(int32_t type);
    int32_t GetCullingType() const { return m_CullingType; }
    bool IsVisible() const { return m_Visible; }

    // ---- States ----
    int32_t GetStateCount();
    AnimationState* GetStateAtIndex(int32_t index);
    AnimationState* GetState(const char* name);
    AnimationState* FindStateByClip(AnimationClip* clip);

    // ---- Playback ----
    void CrossFade(const char* name, float fadeLength, int32_t playMode);
    void CrossFadeState(AnimationState& target, int32_t playMode, bool clearQueue, float fadeLength);
    void Play(AnimationState& state, int32_t playMode);
    bool PlayDefault(int32_t playMode);
    AnimationState* Queue(AnimationState& state, bool atOnce, int32_t playMode, float fadeLength);
    int32_t GetQueueLength() const { return int32_t(m_Queue.size()); }

    // Advances, then samples when anything must be shown.
    void UpdateAnimation(double time);
    void Sample();

    const std::vector<Transform*>& GetAnimatedRoots() const { return m_AnimatedRoots; }
    int32_t GetChannelMask() const { return m_ChannelMask; }
    const std::vector<LegacyCurveTarget>& GetTargets() const { return m_Targets; }

    // Lists the update and the sampling refill every frame; kept so that a steady
    // frame allocates nothing.
    struct BlendScratch
    {
        std::vector<AnimationState*> ended;
        std::vector<AnimationState*> blend;
        std::vector<AnimationState*> members;
        std::vector<AnimationState*> additive;
        std::vector<float> weights;
        std::vector<float> groupSums;
        std::vector<float> factors;
        std::vector<int32_t> groupOfMember;
    };

private:
    struct QueuedAnimation
    {
        int32_t playMode;
        float fadeLength;
        AnimationState* state;
    };

    void BuildStatesIfNeeded();
    void DeleteStates();
    bool OwnsState(const AnimationState& state) const;
    bool ProcessQueue();
    void ClearQueuedOfLayer(int32_t layer, bool allLayers);
    void StopAllStates();

    void RebuildBindings();
    void SortStates();
    bool TargetsStillAlive() const;
    void CollectBlendStates(std::vector<AnimationState*>& blend, bool& general);
    void SampleBlend(const std::vector<AnimationState*>& blend, bool general);
    void SampleAdditive();

    // ---- Culling ----
    void StartWatchingRenderers();
    void StopWatchingRenderers();
    void RecomputeVisibility();
    void SetVisible(bool visible);
    static void OnRendererEvent(void* userData, Object* sender, int32_t eventCode);

    // Serialized.
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = kCullingAlwaysAnimate;

    // Runtime.
    bool m_Visible = false;
    std::vector<Transform*> m_AnimatedRoots;
    int32_t m_ChannelMask = 0;
    std::vector<Renderer*> m_Renderers;
    std::vector<LegacyCurveTarget> m_Targets;
    std::vector<AnimationState*> m_States;
    AnimationState* m_ActiveStates[kMaxBlendStates] = {};
    int32_t m_ActiveStateCount = 0;
    int32_t m_DirtyFlags = 0;
    std::vector<QueuedAnimation> m_Queue;
    // Per target: which of the active blend states drive it.
    std::vector<uint32_t> m_TargetMasks;
    BlendScratch m_Scratch;
};

// Class initialisation and clean-up: the clip notification, the update lists, the
// network-state provider and the renames of old field names.
void InitializeAnimationClass();
void CleanupAnimationClass();
