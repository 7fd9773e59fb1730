#pragma once

#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Runtime/Animation/vuzezuz/controller/AnimationSetBindings.h"
#include "Runtime/Animation/vuzezuz/values/BoundValues.h"
#include "Runtime/Director/Playable.h"

#include <cstdint>
#include <memory>
#include <vector>

// The playables that produce animated values: the common base with the
// operations an animator uses to bind, evaluate and tear down a graph, the mixer,
// and the pose playable that replays a captured pose. Animation traversal looks
// through playables of other kinds along their first input.

class AnimationClip;
class AnimationPlayable;
class AnimatorControllerPlayable;
class Object;
struct EventWindow;

inline AnimationPlayable* FindAnimationInput(const Playable& playable, int32_t index);

// StateMachineBehaviour messages due this frame, as a bit set.
enum StateMessageMask : int32_t
{
    kStateMessageEnter = 1,
    kStateMessageExit = 2,
    kStateMessageUpdate = 4,
    kStateMessageMove = 8,
    kStateMessageIK = 16,
    kStateMessageUnset = 128,
    kStateMessagesEntered = 25,
    kStateMessagesExited = 26,
    kStateMessagesUpdated = 28,
};

// Flags of playables a controller creates: inputs, weights and destruction locked.
constexpr uint32_t kControllerGraphLocks = 7;

// What every playable of one animator's graph evaluates against.
struct AnimatorEvaluationContext
{
    const vuzezuz::ParameterTable* valueTable = nullptr;
    const vuzezuz::ParameterValueArray* defaultValues = nullptr;
    const vuzezuz::AvatarConstant* avatar = nullptr;
    // Per node of the avatar's skeleton, the values driving it (null: none known).
    const vuzezuz::TransformValueIndices* avatarValueIndices = nullptr;
    const AnimationClipBinding* clips = nullptr;
    uint32_t clipCount = 0;
    int32_t gravityWeightIndex = -1;
    bool rootMotion = false;
    bool humanoid = false;
    bool oneHumanPose = false;
    // Set anew whenever an owner fills the context again: new bindings may reuse
    // the old ones' memory, which comparing the pointers cannot tell apart.
    uint32_t generation = 0;
    bool RootMotionOrHumanoid() const { return rootMotion || humanoid; }
};

// A context generation no context had before.
uint32_t NextEvaluationContextGeneration();

struct AnimationFrameInput
{
    const vuzezuz::AvatarFrameInput* avatarInput = nullptr;
    bool additive = false;
    vuzezuz::HumanPoseMask humanMask = vuzezuz::HumanPoseMaskFull();
    const vuzezuz::ParameterValueArray* defaultValues = nullptr;
};

struct AnimationOutput
{
    vuzezuz::PoseOutputSet* set = nullptr;
    bool ikOnFeet = false;
};

// The concrete playables the controller's graph walks look for.
enum class AnimationPlayableType : uint8_t
{
    kOther,
    kClip,
    kMixer,
    kLayerMixer,
    kPose,
    kController,
};

class AnimationPlayable : public Playable
{
public:
    explicit AnimationPlayable(uint32_t locks, AnimationPlayableType type = AnimationPlayableType::kOther);
    AnimationPlayable* AsAnimationPlayable() override { return this; }
    AnimationPlayableType GetAnimationType() const { return AnimationPlayableType(GetAnimationKind() - 1); }

    virtual void Bind(const AnimatorEvaluationContext& constant);
    virtual void Evaluate(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                          AnimationOutput& output) = 0;
    virtual const char* GetTypeName() const { return "AnimationPlayable"; }
    // The managed class of the playable's kind (a script object's own class when
    // it has one); every kind is also an "AnimationPlayable".
    ScriptingClassPtr GetManagedClass() const override;
    bool IsManagedClassOf(ScriptingClassPtr klass) const override;
    virtual void CollectClips(std::vector<AnimationClip*>& clips);
    // Appends the windows of clip time this frame crossed, each with the weight
    // its clip reaches the output by (this playable's weight w).
    virtual void CollectEvents(std::vector<EventWindow>& events, float weight);
    // This playable's own CollectEvents may add windows (its inputs aside): a
    // playable of a kind the runtime does not know may.
    virtual bool HasOwnEvents() const { return true; }
    // The event walk enters this playable's tree: something in it adds windows
    // as of its last bind, or it changed since. A clip's events change only
    // with its constant, which has the next bind walk bind every tree again.
    bool MayCollectEvents() const { return m_BindPending || m_EventsBelow; }
    // Clears the input-change marks at and below this playable and lets pose
    // playables capture what was asked of them; below it, the walk enters only
    // the inputs with something to prepare (an edit or a capture since their last
    // walk).
    virtual void PrepareEvaluation(const vuzezuz::PoseOutputSet* previousLayerOutput);
    virtual void Unbind();
    virtual bool HasChanged() const;
    virtual AnimationClip* GetClip() const { return nullptr; }
    virtual void SetMessageMask(int32_t) {}
    // The controller playables of the graph, in depth-first order.
    virtual void CollectControllers(std::vector<AnimatorControllerPlayable*>& controllers);
    // Links the object (the animator binding the graph) into the user lists of the
    // assets the graph plays, so that it hears when they change.
    virtual void RegisterUsers(Object& user);
    // The StateMachineBehaviours of a controller playable, per instance.
    virtual void BindBehaviours(Object& /*context*/) {}
    virtual void ReleaseBehaviours() {}
    virtual void Release();
    // Destroys every input's tree, then itself.
    void DestroyTree();

    bool ConnectInput(Playable* playable, int32_t index) override;
    void OnInputTreeEdited(int32_t depth) override;
    // Binds what changed at or below this playable since its last bind against
    // the same context; a new context binds the whole tree.
    void BindChanged(const AnimatorEvaluationContext& constant);
    // The next bind walk binds this playable and everything below it again.
    void InvalidateBind();

    bool IsBound() const { return m_Bound; }
    void ClearInputsChanged() { m_InputsChanged = false; }
    // Something at or below this playable waits for the prepare walk.
    bool IsPreparePending() const { return m_PreparePending; }
    vuzezuz::memory::Allocator& GetAllocator() { return m_Allocator; }

protected:
    // The next prepare walk enters this playable and every playable it feeds.
    void RaisePreparePending();
    // Prepares the inputs that wait for it, input i with the layer output
    // outputOf(i); this playable stays pending while one of them does.
    template <class OutputOf> void PrepareInputs(OutputOf outputOf)
    {
        bool pending = false;
        for (int32_t i = 0; i < GetInputCount(); ++i)
            if (AnimationPlayable* input = FindAnimationInput(*this, i); input != nullptr && input->m_PreparePending)
            {
                input->PrepareEvaluation(outputOf(i));
                pending = pending || input->m_PreparePending;
            }
        m_PreparePending = pending;
    }

    // The fields graph walks read in every frame come first, next to the base's
    // ports; what only a bind reads is kept apart (the bind record).
    bool m_Bound = false;
    bool m_InputsChanged = false;
    // Raised with every input edit and capture request at or below this playable,
    // up to the root, so that the prepare walk and the change test pass over an
    // unchanged tree at its root. Pending here means pending all the way up.
    bool m_PreparePending = true;
    // Found by the last bind walk: this playable or one below adds event windows.
    bool m_EventsBelow = true;

private:
    static void RaisePreparePendingAbove(const Playable& playable, int32_t depth);
    void BindChangedBelow(const AnimatorEvaluationContext& constant, uint32_t clipDrops, bool stale);
    // Something at or below needs binding; everything from here down does.
    bool m_BindPending = true;
    bool m_BindStale = true;
    // What the last bind of this playable ran against, read by every frame's bind
    // walk at the root: kept to the 64 bytes of one cache line.
    struct BindRecord
    {
        AnimatorEvaluationContext context;
        uint32_t clipDrops = 0;
    };
    static_assert(sizeof(BindRecord) == 64);
    std::unique_ptr<BindRecord> m_BindRecord;

protected:
    vuzezuz::memory::VuzezuzAllocator m_Allocator{kMemAnimation};
};

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    static constexpr AnimationPlayableType kType = AnimationPlayableType::kMixer;
    AnimationMixerPlayable() : AnimationPlayable(0, kType) {}
    bool HasOwnEvents() const override { return false; }
    void Evaluate(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                  AnimationOutput& output) override;

private:
    class BlendScratch;
};

// Replays a pose captured from the layer's last result on request.
class AnimationPosePlayable : public AnimationPlayable
{
public:
    static constexpr AnimationPlayableType kType = AnimationPlayableType::kPose;
    AnimationPosePlayable() : AnimationPlayable(0, kType) {}
    ~AnimationPosePlayable() override;
    void Bind(const AnimatorEvaluationContext& constant) override;
    bool HasOwnEvents() const override { return false; }
    void Release() override;
    void Evaluate(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                  AnimationOutput& output) override;
    void PrepareEvaluation(const vuzezuz::PoseOutputSet* previousLayerOutput) override;
    void RequestCapture();
    bool IsStored() const { return m_Stored; }

private:
    vuzezuz::PoseOutputSet* m_Pose = nullptr;
    bool m_Stored = false;
    bool m_CaptureRequested = false;
    bool m_RootMotion = false;
    bool m_Humanoid = false;
};

// ---- Graph operations ----

// An input slot holds a playable (not empty, not the player's output marker).
bool HoldsPlayable(const Playable* playable);

// The animation kind a playable of the type carries (0: not an animation playable).
constexpr uint8_t AnimationKindOf(AnimationPlayableType type)
{
    return uint8_t(uint8_t(type) + 1);
}

// The playable as T (a concrete playable with its kType), or null.
template <class T> T* AnimationPlayableAs(AnimationPlayable* playable)
{
    return playable != nullptr && playable->GetAnimationType() == T::kType ? static_cast<T*>(playable) : nullptr;
}
template <class T> T* AnimationPlayableAs(Playable* playable)
{
    return HoldsPlayable(playable) && playable->GetAnimationKind() == AnimationKindOf(T::kType)
               ? static_cast<T*>(static_cast<AnimationPlayable*>(playable))
               : nullptr;
}

// The animation playable behind a playable of another kind, along first inputs.
AnimationPlayable* FindAnimationInputBehind(const Playable& other);
// Input index's playable, looking through playables of other kinds along their
// first input; null for an empty input. Inline: every graph walk asks it of
// every input.
inline AnimationPlayable* FindAnimationInput(const Playable& playable, int32_t index)
{
    if (index < 0 || index >= playable.GetInputCount())
        return nullptr;
    Playable* input = playable.GetInput(index);
    if (input == nullptr || input == kPlayerMarker)
        return nullptr;
    if (input->GetAnimationKind() != 0)
        return static_cast<AnimationPlayable*>(input);
    return FindAnimationInputBehind(*input);
}
// Rewiring by the animation runtime itself, which never reports a graph change.
bool ConnectAnimationPlayable(AnimationPlayable* child, AnimationPlayable* parent, int32_t outputPort,
                              int32_t inputIndex);
void DisconnectAnimationInput(AnimationPlayable* parent, int32_t index);
void BindPlayableTree(AnimationPlayable& playable, const AnimatorEvaluationContext& constant);
void ReleasePlayableTree(AnimationPlayable& playable);
void EvaluateAnimationInputs(const Playable& playable, const AnimatorEvaluationContext& constant,
                             const AnimationFrameInput& input, AnimationOutput& output);
// The motion state and human poses back to rest, as far as the constant has them.
void ResetOutputMotionAndPoses(const AnimatorEvaluationContext& constant, vuzezuz::PoseOutputSet& set);
void ClearPoseOutput(const AnimatorEvaluationContext& constant, AnimationOutput& output);
void FinishPoseOutput(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                      AnimationOutput& output);
// A pose output set for the constant's values, root motion and human poses.
vuzezuz::PoseOutputSet* CreatePoseOutputFor(const AnimatorEvaluationContext& constant,
                                            vuzezuz::memory::Allocator& allocator);
