#pragma once

#include "Runtime/Animation/Playables/AnimationPlayable.h"

struct FrameData;
namespace vuzezuz
{
struct StateMachineMemory;
struct ClipInput;
}

// The identity of the controller state a clip plays in, written by the state
// machine.
struct ClipStateIdentity
{
    uint32_t nameHash = 0;
    uint32_t pathHash = 0;
    uint32_t fullPathHash = 0;
    float normalizedTime = 0.0f;
    float duration = 0.0f;
    float stateSpeed = 0.0f;
    float speedModifier = 0.0f;
    uint32_t tagHash = 0;
    uint32_t loop = 0;
};

// The stretch of one clip's time a frame crossed, with the state the clip played
// in: the clip's animation events inside (previousTime, time] fire after the
// frame's evaluation. Times are clip-local seconds; a window over a loop boundary
// runs past the clip's end (or before its start when playing backwards).
struct EventWindow
{
    AnimationClip* clip = nullptr;
    float time = 0.0f;
    float previousTime = 0.0f;
    ClipStateIdentity state;
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
    float effectiveSpeed = 0.0f; // speed x the state's speed modifier
};

// Plays one clip: a time in seconds advanced while playing, the clip's curves
// bound to the animator's values and sampled into them. Inside a controller the
// state machine drives its times and it stays paused.
class AnimationClipPlayable : public AnimationPlayable
{
public:
    static constexpr AnimationPlayableType kType = AnimationPlayableType::kClip;
    AnimationClipPlayable();
    ~AnimationClipPlayable() override;

    void PrepareFrame(const FrameData& frame) override;
    void SetDuration(double duration) override;
    void SetTime(double time) override;
    double GetTime() const override { return m_Time; }
    void Release() override;
    void Bind(const AnimatorEvaluationContext& constant) override;
    void Evaluate(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                  AnimationOutput& output) override;
    void CollectClips(std::vector<AnimationClip*>& clips) override;
    void CollectEvents(std::vector<EventWindow>& events, float weight) override;
    bool HasOwnEvents() const override;
    void Unbind() override;
    AnimationClip* GetClip() const override { return m_Clip; }
    void SetMessageMask(int32_t mask) override { m_MessageMask = mask; }

    void SetClip(AnimationClip* clip);
    int32_t GetMessageMask() const { return m_MessageMask; }
    float GetPreviousTime() const { return m_PreviousTime; }
    void SetTimes(float time, float previousTime)
    {
        m_Time = time;
        m_PreviousTime = previousTime;
    }
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeed() const { return m_Speed; }
    void SetCycleOffset(float offset) { m_CycleOffset = offset; }
    void SetMirror(bool mirror) { m_Mirror = mirror; }
    void SetDefaultValuesFlag(bool keepUnanimated) { m_KeepUnanimated = keepUnanimated; }
    void SetIKOnFeet(bool ik) { m_IKOnFeet = ik; }
    void SetClipSpeed(float speed) { m_ClipSpeed = speed; }
    void SetFirstEvaluationState(int32_t state) { m_FirstEvaluation = state; }
    void SetStateMachineMemory(const vuzezuz::StateMachineMemory* memory) { m_StateMachineMemory = memory; }
    ClipStateIdentity& StateIdentity() { return m_State; }
    const vuzezuz::ClipConstant* GetBoundConstant() const { return m_Constant; }

private:
    // What one clip's evaluation needs, made at bind time.
    struct BoundClip
    {
        const AnimationClip* clip = nullptr;
        uint32_t version = 0;
        const vuzezuz::ClipConstant* constant = nullptr;
        const vuzezuz::ClipCurveBindings* binding = nullptr;
        vuzezuz::ClipSampleCache* cache = nullptr;
    };
    // A state machine moves a playable among a state's few clips: the last ones
    // stay bound, so that returning to a clip allocates nothing.
    static constexpr int kParkedClips = 4;

    void FreeBoundClip(BoundClip& bound);
    // loopFraction, when given, receives the normalized place in the loop.
    vuzezuz::ClipTime ClipTimeAt(float normalizedTime, bool timeNegative, float& wholePart,
                                 float* loopFraction = nullptr) const;
    void RebaseRootChain(const AnimatorEvaluationContext& constant, const vuzezuz::MotionState& motion,
                         vuzezuz::ParameterValueArray& values, vuzezuz::ParameterValueArray* start,
                         vuzezuz::ParameterValueArray* stop, bool loopPose);
    void EvaluateHumanPose(const vuzezuz::ClipConstant& clip, const vuzezuz::ClipInput& clipInput,
                           const float* values, bool additive, vuzezuz::PoseOutputSet& set);
    float TransitionEnd(float length) const;
    void Park();
    bool Unpark(const AnimationClip* clip, uint32_t version);

    // First what the state machines write and the evaluation reads in every
    // frame, beside the base's fields, so that a frame touches few cache lines.
    int32_t m_MessageMask = kStateMessageUnset;
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0.0f;
    float m_ClipSpeed = 1.0f;
    bool m_Mirror = false;
    bool m_KeepUnanimated = true; // values without a curve are left unwritten
    bool m_IKOnFeet = true;
    int32_t m_FirstEvaluation = 0;
    int32_t m_LastUpdateId = 0;
    const vuzezuz::ClipConstant* m_Constant = nullptr;
    const vuzezuz::ClipCurveBindings* m_Binding = nullptr;
    vuzezuz::ClipSampleCache* m_Cache = nullptr;
    AnimationClip* m_Clip = nullptr;
    const vuzezuz::StateMachineMemory* m_StateMachineMemory = nullptr;
    ClipStateIdentity m_State;
    // Last: read only when a playable binds or changes clips.
    const AnimationClip* m_BoundClip = nullptr;
    uint32_t m_BoundVersion = 0;
    int32_t m_NextParking = 0;
    BoundClip m_Parked[kParkedClips];
};

// Per layer: how it blends and what it may write.
struct LayerSettings
{
    bool motion = false;
    bool additive = false;
    const vuzezuz::ValueMask* valueMask = nullptr;
    const vuzezuz::HumanPoseMask* bodyMask = nullptr;
};

// Stacks layers: input i is layer i over the layers below it, overriding them
// by its weight or adding to them.
class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    static constexpr AnimationPlayableType kType = AnimationPlayableType::kLayerMixer;
    AnimationLayerMixerPlayable() : AnimationPlayable(0, kType) {}
    ~AnimationLayerMixerPlayable() override;
    void Release() override;
    bool ConnectInput(Playable* playable, int32_t index) override;
    void Bind(const AnimatorEvaluationContext& constant) override;
    void Evaluate(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                  AnimationOutput& output) override;
    LayerSettings& GetLayerSettings(int32_t index) { return m_Settings[size_t(index)]; }
    // Off: no per-layer results are kept between frames; every layer is
    // evaluated into one scratch output, and layers above the base find no base
    // result to take their unanimated values from. Takes effect at the next bind.
    void SetKeepLayerOutputs(bool keep)
    {
        if (keep != m_KeepLayerOutputs)
            InvalidateBind();
        m_KeepLayerOutputs = keep;
    }
    bool GetKeepLayerOutputs() const { return m_KeepLayerOutputs; }
    void CollectEvents(std::vector<EventWindow>& events, float weight) override;
    bool HasOwnEvents() const override { return false; }
    const vuzezuz::PoseOutputSet* GetLayerOutput(int32_t index) const
    {
        return size_t(index) < m_LayerOutputs.size() ? m_LayerOutputs[size_t(index)] : nullptr;
    }
    // The prepare walk below a controller: each layer captures from its own kept
    // output.
    void PrepareLayers()
    {
        ClearInputsChanged();
        PrepareInputs([this](int32_t layer) { return GetLayerOutput(layer); });
    }

private:
    void DestroyLayerOutputs();
    AnimationFrameInput LayerInput(const AnimationFrameInput& input, int32_t layer) const;
    void EvaluateSingleLayer(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                             AnimationOutput& output);
    void BlendLayer(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input, int32_t layer,
                    float weight, vuzezuz::PoseOutputSet& target, AnimationOutput& output);

    std::vector<vuzezuz::PoseOutputSet*> m_LayerOutputs;
    std::vector<LayerSettings> m_Settings;
    bool m_KeepLayerOutputs = true;
};
