#pragma once

#include "Runtime/Animation/Controller/StateMachine.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"

#include <vector>

class RuntimeAnimatorController;

// The state of one layer's side as scripts see it.
struct AnimatorStateInfo
{
    uint32_t nameHash = 0;
    uint32_t pathHash = 0;
    uint32_t fullPathHash = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    float speed = 0.0f;
    float speedMultiplier = 0.0f;
    uint32_t tagHash = 0;
    int32_t loop = 0;
};

// Runs an animator controller inside a playable graph: the controller's memory
// and workspace, a fixed sub-graph (a layer mixer over, per layer, a top mixer of
// current side, next side and frozen pose) that the state machines drive each
// frame, parameters by id and state jumps.
class AnimatorControllerPlayable : public AnimationPlayable, public IStateMachineBehaviourSender
{
public:
    static constexpr AnimationPlayableType kType = AnimationPlayableType::kController;
    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const { return m_Controller; }

    void PrepareFrame(const FrameData& frame) override;
    void SetPlayState(int32_t state) override;
    void Release() override;
    void Evaluate(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                  AnimationOutput& output) override;
    void CollectClips(std::vector<AnimationClip*>& clips) override;
    bool HasOwnEvents() const override { return false; }
    void PrepareEvaluation(const vuzezuz::PoseOutputSet* previousLayerOutput) override;
    void Unbind() override;
    void CollectControllers(std::vector<AnimatorControllerPlayable*>& controllers) override;
    void RegisterUsers(Object& user) override;
    void BindBehaviours(Object& context) override;
    void ReleaseBehaviours() override;

    // A controller memory exists.
    bool IsValid() const override { return m_Memory != nullptr; }
    // Advances the state machines by the frame's delta (once per frame id).
    void Update(const FrameData& frame, bool force);
    void EvaluateStateMachines(float deltaTime);
    // After the frame's evaluation: the first evaluating frame is over.
    void AdvanceFirstEval();
    // Animator speed, written by the animator each frame.
    void SetSpeed(float speed);

    uint32_t GetFloat(uint32_t id, float& value) const;
    uint32_t SetFloat(uint32_t id, float value);
    uint32_t GetInteger(uint32_t id, int32_t& value) const;
    uint32_t SetInteger(uint32_t id, int32_t value);
    uint32_t GetBool(uint32_t id, bool& value) const;
    uint32_t SetBool(uint32_t id, bool value);
    uint32_t ResetTrigger(uint32_t id);
    uint32_t SetTrigger(uint32_t id);

    int32_t GetLayerCount() const;
    bool ValidateLayerIndex(int32_t layer) const;
    bool IsLayerInTransition(int32_t layer) const;
    const vuzezuz::StateMachineMemory* GetLayerStateMachineMemory(int32_t layer) const;
    // which: 0 current, 1 next, 2 exit.
    bool GetAnimatorStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const;
    bool GotoState(int32_t layer, uint32_t stateId, float normalizedTime, float transitionDuration,
                   float transitionTime);

    // ---- StateMachineBehaviour messages ----
    bool HasBehaviours() const override { return !m_Behaviours.empty(); }
    // The behaviours of this instance (copies, or the controller's shared ones).
    const std::vector<int32_t>& GetBehaviours() const override { return m_Behaviours; }
    // The controller's lookup of the behaviours of each state (null without one).
    const StateMachineBehaviourLookup* GetBehaviourLookup() const override;
    // The messages of the mask (bits of StateMessageMask) the last evaluation left
    // due, for every layer or one; true when some call completed. A callback that
    // invalidates the controller ends the sending.
    bool SendDueStateMessages(int32_t mask, int32_t layer = -1);
    // To the behaviours of the state (its full-path hash) on the layer; true when
    // some call completed without an exception.
    bool SendStateMessage(const AnimatorStateInfo& info, int32_t layer, int32_t messageId);
    void SendSubStateMachineMessage(uint32_t fullPathHash, int32_t layer, int32_t messageId) override;

    // The recorder's forms of the memory: compacted into one block, and replaced
    // by a recorded memory for playback (in the current block when it has room).
    // A memory in playback is advanced only by forced updates.
    void CompactControllerMemory();
    void LoadRecordedControllerMemory(const vuzezuz::ControllerMemory& source, vuzezuz::memory::Allocator& allocator);
    // Playback is over: the frames advance the memory again.
    void EndPlayback();
    bool IsInPlayback() const { return m_Memory != nullptr && m_Memory->m_InPlayback != 0; }
    uint64_t GetMemoryBlockSize() const { return m_MemoryBlockSize; }

    const vuzezuz::ControllerConstant* GetConstant() const { return m_Constant; }
    const vuzezuz::ControllerMemory* GetMemory() const { return m_Memory; }
    AnimationLayerMixerPlayable* GetLayerMixer() const;

private:
    // The bindings of the controller's animation set: which curves drive parameters.
    const vuzezuz::AnimationSetBindings* GetAnimationSetBindings() const;
    bool SendStateMachineMessage(uint32_t hash, int32_t layer, int32_t messageId, const AnimatorStateInfo* info);
    bool SendDueSideMessages(int32_t mask, int32_t layer, int32_t sideMask, int32_t stateIndex);

    void Rebuild();
    void ReleaseControllerData();
    void FreeMemory();
    void AdoptMemoryBlock(const dynamic_array<uint8_t>& blob, vuzezuz::memory::Allocator& allocator);
    void RepointClipMemories();
    void BuildGraph();
    void DestroySubGraph();
    AnimationMixerPlayable* BuildStateMixer(uint32_t clipPlayables);
    void CheckControllerChanged();
    void RefreshClips();
    bool FillStateInfo(int32_t layer, int32_t stateIndex, AnimatorStateInfo& info) const;

    RuntimeAnimatorController* m_Controller = nullptr;
    const vuzezuz::ControllerConstant* m_Constant = nullptr;
    vuzezuz::ControllerGotoTable* m_GotoTable = nullptr;
    vuzezuz::ControllerMemory* m_Memory = nullptr;
    // Non-zero once the memory is one block (from m_MemoryBlockAllocator).
    uint64_t m_MemoryBlockSize = 0;
    vuzezuz::memory::Allocator* m_MemoryBlockAllocator = nullptr;
    ControllerWorkspace* m_Workspace = nullptr;
    // Per state machine, the top mixer of each motion set.
    std::vector<std::vector<AnimationMixerPlayable*>> m_TopMixers;
    std::vector<AnimationClip*> m_Clips;
    std::vector<const vuzezuz::ClipConstant*> m_ClipConstants;
    int32_t m_LastUpdateId = -1;
    std::vector<int32_t> m_Behaviours;
    // The Animator the behaviours were bound for: the messages' first argument.
    int32_t m_BehaviourContextID = 0;
};
