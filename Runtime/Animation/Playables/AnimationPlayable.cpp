/*
 * Carries the phases of a playable tree: binding to an evaluation context, preparing a frame,
 * evaluating into an output, and releasing or destroying. Walks run from the root down through the
 * inputs, while edits run up through the outputs and leave pending flags, so that a walk can skip
 * subtrees where nothing happened. Binding comes before evaluation, since a pose playable has no
 * storage until then. An evaluation reports the values it wrote in the output's mask; the mixer
 * sums its inputs by those masks in per-thread scratch storage. The free functions at the end
 * clear an output beforehand and fill in defaults and velocities afterwards.
 */
#include "Runtime/Animation/Playables/AnimationPlayable.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorScripting.h"
#include "Runtime/Animation/vuzezuz/human/HumanPoseBlend.h"
#include "Runtime/Animation/vuzezuz/values/ValueBlending.h"

#include <atomic>

using namespace vuzezuz;

// A slot can hold null or kPlayerMarker, which is only compared by address. Test with this before
// calling through a pointer taken from an input or output.
bool HoldsPlayable(const Playable* playable)
{
    return playable != nullptr && playable != kPlayerMarker;
}

namespace
{

MotionBlendScope ScopeOf(const AnimatorEvaluationContext& constant, const HumanPoseMask& mask)
{
    return MotionBlendScope{constant.rootMotion, constant.humanoid, mask};
}

// An input playable whose weight counts, with the animation playable behind it.
struct WeightedInput
{
    // Null when the slot is filled but no animation playable was found for it. Such an entry still
    // counts as an input, so a lone one at weight 1 yields an empty mask.
    AnimationPlayable* playable;
    float weight;
};
} // namespace

// ---- Base ----

AnimationPlayable::AnimationPlayable(uint32_t locks, AnimationPlayableType type)
    : Playable(nullptr, nullptr, 0), m_BindRecord(std::make_unique<BindRecord>())
{
    SetAnimationKind(AnimationKindOf(type));
    SetLocks(locks);
}

// Does not visit the inputs: BindChangedBelow makes that walk and calls this for each playable it
// rebinds.
void AnimationPlayable::Bind(const AnimatorEvaluationContext&)
{
    m_Bound = true;
}

// Adds nothing for this playable itself, and filters no duplicates: a playable reachable along two
// paths is visited twice.
void AnimationPlayable::CollectClips(std::vector<AnimationClip*>& clips)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = FindAnimationInput(*this, i))
            input->CollectClips(clips);
}

void AnimationPlayable::CollectEvents(std::vector<EventWindow>& events, float weight)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = FindAnimationInput(*this, i); input != nullptr && input->MayCollectEvents())
            input->CollectEvents(events, weight * GetInputWeight(i));
}

void AnimationPlayable::PrepareEvaluation(const PoseOutputSet* previousLayerOutput)
{
    m_InputsChanged = false;
    // Each input is handed the same earlier output, unlike PrepareLayers in the layer mixer, which
    // gives each layer its own.
    PrepareInputs([previousLayerOutput](int32_t) { return previousLayerOutput; });
}

// A raised flag means the flags above are raised too, so the climb ends at the first one it meets
// and repeated edits cost little.
void AnimationPlayable::RaisePreparePending()
{
    if (m_PreparePending)
        return;
    // Set before climbing, so that a loop of animation playables comes back to a raised flag and
    // ends.
    m_PreparePending = true;
    RaisePreparePendingAbove(*this, 0);
}

void AnimationPlayable::RaisePreparePendingAbove(const Playable& playable, int32_t depth)
{
    // Playables of other kinds keep no flag to stop at; the depth bounds a loop
    // closed through them in error.
    constexpr int32_t kMaxDepth = 1024;
    if (depth >= kMaxDepth)
        return;
    for (int32_t i = 0; i < playable.GetOutputCount(); ++i)
    {
        Playable* output = playable.GetOutput(i);
        if (!HoldsPlayable(output))
            continue;
        // An animation playable takes over with its own flag and a fresh depth count. Other kinds
        // are only passed through, one level deeper each time.
        if (AnimationPlayable* animation = output->AsAnimationPlayable())
            animation->RaisePreparePending();
        else
            RaisePreparePendingAbove(*output, depth + 1);
    }
}

// Marks the whole subtree for rebinding but leaves m_Bound as it is; Release is what lowers that.
void AnimationPlayable::Unbind()
{
    InvalidateBind();
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = FindAnimationInput(*this, i))
            input->Unbind();
}

void AnimationPlayable::CollectControllers(std::vector<AnimatorControllerPlayable*>& controllers)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = FindAnimationInput(*this, i))
            input->CollectControllers(controllers);
}

void AnimationPlayable::RegisterUsers(Object& user)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = FindAnimationInput(*this, i))
            input->RegisterUsers(user);
}

ScriptingClassPtr AnimationPlayable::GetManagedClass() const
{
    // An attached script object leaves the answer to the base class. Without one the class follows
    // from the type, and pose and other kinds report the common animationPlayable class.
    if (GetScriptObject() != nullptr)
        return Playable::GetManagedClass();
    const AnimationScriptingClasses& classes = GetAnimationScriptingClasses();
    switch (GetAnimationType())
    {
    case AnimationPlayableType::kClip: return classes.animationClipPlayable;
    case AnimationPlayableType::kMixer: return classes.animationMixerPlayable;
    case AnimationPlayableType::kLayerMixer: return classes.animationLayerMixerPlayable;
    case AnimationPlayableType::kController: return classes.animatorControllerPlayable;
    case AnimationPlayableType::kPose:
    case AnimationPlayableType::kOther: break;
    }
    return classes.animationPlayable;
}

bool AnimationPlayable::IsManagedClassOf(ScriptingClassPtr klass) const
{
    // Null is refused first, so that it cannot match a class entry that is itself null. A mixer
    // without a script object matches the mixer class and the common one, but not the clip class.
    return klass != nullptr &&
           (klass == GetManagedClass() || klass == GetAnimationScriptingClasses().animationPlayable);
}

bool AnimationPlayable::HasChanged() const
{
    // An input edit raises the flag up to the root, and only the prepare walk,
    // which clears the edit marks, lowers it.
    if (!m_PreparePending)
        return false;
    // A raised flag is not yet a change: RequestCapture and InvalidateBind raise it as well. Only
    // an m_InputsChanged mark here or below makes the answer true.
    bool changed = m_InputsChanged;
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = FindAnimationInput(*this, i))
            changed = input->HasChanged() || changed;
    return changed;
}

void AnimationPlayable::Release()
{
    m_Bound = false;
    // The stale mark makes the next BindChanged bind this playable again even if the context is
    // the same as before.
    InvalidateBind();
}

// Ends by deleting this, so the playable must come from new and the caller's pointer is dead
// afterwards. Inputs of other kinds are disconnected but not deleted.
void AnimationPlayable::DestroyTree()
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        Playable* input = GetInput(i);
        if (!HoldsPlayable(input))
            continue;
        // The link is cut while both ends are still alive; the local pointer then carries on the
        // descent.
        ConnectInput(nullptr, i);
        if (AnimationPlayable* animation = input->AsAnimationPlayable())
            animation->DestroyTree();
    }
    delete this;
}

bool AnimationPlayable::ConnectInput(Playable* playable, int32_t index)
{
    const bool connected = Playable::ConnectInput(playable, index);
    // Marked even if the base class refused the connection. The rebind below is asked for only
    // when it was made.
    m_InputsChanged = true;
    RaisePreparePending();
    // A playable moved in may have been bound against another graph's context.
    if (connected)
        m_BindStale = true;
    return connected;
}

void AnimationPlayable::OnInputTreeEdited(int32_t depth)
{
    // Pending here means pending all the way up: the walks from the root find it.
    if (m_BindPending && m_PreparePending)
        return;
    // The bind walk and the prepare walk lower their flags separately, so the early return above
    // needs both raised. Both are set before the outputs are told, so a notification coming round
    // a loop stops here.
    m_BindPending = true;
    m_PreparePending = true;
    NotifyOutputsOfEdit(depth);
}

void AnimationPlayable::InvalidateBind()
{
    // Stale means this playable and everything below it must rebind. Pending means only that the
    // bind walk has to look in here.
    m_BindStale = true;
    OnInputTreeEdited(0);
}

namespace
{
// Pointers such as defaultValues are compared by address, not by content. The generation can tell
// apart two contexts that reuse the same addresses.
bool SameContext(const AnimatorEvaluationContext& a, const AnimatorEvaluationContext& b)
{
    return a.valueTable == b.valueTable && a.defaultValues == b.defaultValues && a.avatar == b.avatar &&
           a.avatarValueIndices == b.avatarValueIndices && a.clips == b.clips && a.clipCount == b.clipCount &&
           a.gravityWeightIndex == b.gravityWeightIndex && a.rootMotion == b.rootMotion &&
           a.humanoid == b.humanoid && a.oneHumanPose == b.oneHumanPose && a.generation == b.generation;
}

std::atomic<uint32_t> gContextGenerations{0};
} // namespace

uint32_t NextEvaluationContextGeneration()
{
    // fetch_add returns the old value, so the first caller gets 1 and the next 2; 0 comes up only
    // once the 32 bits wrap. Relaxed order is enough because only the number itself must be
    // distinct.
    return gContextGenerations.fetch_add(1, std::memory_order_relaxed) + 1;
}

void AnimationPlayable::BindChanged(const AnimatorEvaluationContext& constant)
{
    // The drop count is read once, so that the whole walk compares against the same number.
    BindChangedBelow(constant, AnimationClip::GetClipConstantDropCount(), false);
}

// Staleness is inherited downwards, never sideways. If only the second of three inputs is stale, a
// pending parent binds and passes on false: the first and third return at once unless they have a
// reason of their own, and the second rebinds with all its inputs.
void AnimationPlayable::BindChangedBelow(const AnimatorEvaluationContext& constant, uint32_t clipDrops, bool stale)
{
    BindRecord& record = *m_BindRecord;
    const bool sameContext = SameContext(record.context, constant);
    stale = stale || m_BindStale || record.clipDrops != clipDrops || !sameContext;
    if (!stale && !m_BindPending)
        return;
    if (!sameContext)
    {
        // Bound from elsewhere against another context: the graphs holding this
        // one must look here on their next walk.
        record.context = constant;
        NotifyOutputsOfEdit(0);
    }
    record.clipDrops = clipDrops;
    // Both flags are lowered before Bind, so that an edit raised during it or further down
    // survives for the next walk.
    m_BindPending = false;
    m_BindStale = false;
    // Also reached by a playable that is merely pending, so an override must tolerate repeated
    // calls with an unchanged context.
    Bind(constant);
    bool events = HasOwnEvents();
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = FindAnimationInput(*this, i))
        {
            // Bound before it is asked about events, because binding brings the input's own
            // m_EventsBelow up to date.
            input->BindChangedBelow(constant, clipDrops, stale);
            events = events || input->MayCollectEvents();
        }
    m_EventsBelow = events;
}

// ---- Mixer ----

namespace
{
// What blends evaluate their inputs into and the weights they sum, per thread and
// per depth of nested blends: shared by the mixers of every graph the thread
// evaluates, it stays in cache from one instance to the next, where a scratch
// kept by each mixer was a dozen more lines to fetch in each frame of each
// instance. It grows to the largest value counts asked of it.
struct BlendStorage
{
    std::vector<uint8_t> bools;
    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<float4> vectors; // positions, then rotations, then scales
    std::vector<uint8_t> mask;   // per value, in run order
    std::vector<float> weights;  // per value, in run order
    MotionState motion;
    HumanPose humanPoseA;
    HumanPose humanPoseB;

    // Runs once per depth and thread. Later blends find the motion and poses as the last one left
    // them, so the mixer clears them before use.
    BlendStorage()
    {
        InitMotionState(motion);
        HumanPoseInit(humanPoseA);
        HumanPoseInit(humanPoseB);
    }
};

// Held by pointer: when a nested blend adds a level, the vector may move, but the storage that
// outer blends have laid their runs over stays put.
thread_local std::vector<std::unique_ptr<BlendStorage>> tBlendLevels;
// The number of blends now running on this thread, which is also the index of the next free level.
thread_local size_t tBlendDepth = 0;

// Resizes, so that all count elements exist, and never shrinks. Old contents remain, and growth
// moves the elements, so it must run before any run is laid over them.
template <class T> T* Reserve(std::vector<T>& storage, size_t count)
{
    if (storage.size() < count)
        storage.resize(count);
    return storage.data();
}

template <class T> void Lay(BlobArray<T>& run, T* elements, uint32_t count)
{
    run.count = count;
    // An empty run gets no address, since elements may then be null or one past the end of the
    // storage.
    if (count != 0)
        run.data = elements;
}

// Lays the per-value runs of a mask or weight set over one array.
template <class Runs, class T> void LayPerValue(Runs& runs, const ParameterValueArray& like, T* elements)
{
    // The runs follow each other as ints, floats, positions, rotations, scales. With counts 2, 3,
    // 1, 1, 0 they start at 0, 2, 5, 6 and 7. Bools have no slots here.
    Lay(runs.m_IntValues, elements, like.m_IntValues.count);
    elements += like.m_IntValues.count;
    Lay(runs.m_FloatValues, elements, like.m_FloatValues.count);
    elements += like.m_FloatValues.count;
    Lay(runs.m_PositionValues, elements, like.m_PositionValues.count);
    elements += like.m_PositionValues.count;
    Lay(runs.m_QuaternionValues, elements, like.m_QuaternionValues.count);
    elements += like.m_QuaternionValues.count;
    Lay(runs.m_ScaleValues, elements, like.m_ScaleValues.count);
}
} // namespace

// The records of one blend's scratch output and weights, laid over this thread's
// storage for the depth it runs at, with the value counts of the output it blends
// into (made from the same context as the scratch would be).
class AnimationMixerPlayable::BlendScratch
{
public:
    BlendScratch(const PoseOutputSet& like, const AnimatorEvaluationContext& constant)
    {
        // Testing for equality suffices: the depth rises by one at a time and levels are never
        // removed. The first blend of a thread creates level 0, and a mixer evaluated inside it
        // takes level 1.
        if (tBlendDepth == tBlendLevels.size())
            tBlendLevels.push_back(std::make_unique<BlendStorage>());
        BlendStorage& storage = *tBlendLevels[tBlendDepth++];
        const ParameterValueArray& counts = *like.values;
        const uint32_t p = counts.m_PositionValues.count, q = counts.m_QuaternionValues.count;
        // Must count the same five runs that LayPerValue lays out, or the mask and weights would
        // run past their storage.
        const uint32_t perValue = counts.m_IntValues.count + counts.m_FloatValues.count + p + q +
                                  counts.m_ScaleValues.count;
        Lay(values.m_BoolValues, Reserve(storage.bools, counts.m_BoolValues.count), counts.m_BoolValues.count);
        Lay(values.m_IntValues, Reserve(storage.ints, counts.m_IntValues.count), counts.m_IntValues.count);
        Lay(values.m_FloatValues, Reserve(storage.floats, counts.m_FloatValues.count), counts.m_FloatValues.count);
        // One array holds three runs. With 2 positions and 3 rotations, the rotations start at 2
        // and the scales at 5.
        float4* vectors = Reserve(storage.vectors, size_t(p) + q + counts.m_ScaleValues.count);
        Lay(values.m_PositionValues, vectors, p);
        Lay(values.m_QuaternionValues, vectors + p, q);
        Lay(values.m_ScaleValues, vectors + p + q, counts.m_ScaleValues.count);
        LayPerValue(mask, counts, Reserve(storage.mask, perValue));
        LayPerValue(weights, counts, Reserve(storage.weights, perValue));
        output.values = &values;
        output.mask = &mask;
        // Parts the context does not use stay null, which is why the blend tests each pointer
        // before touching it.
        output.motion = constant.RootMotionOrHumanoid() ? &storage.motion : nullptr;
        output.humanPoseA = constant.humanoid ? &storage.humanPoseA : nullptr;
        output.humanPoseB = constant.humanoid && !constant.oneHumanPose ? &storage.humanPoseB : nullptr;
    }
    // Gives the level back, so scratches must end in the reverse order of their creation and on
    // the thread that made them.
    ~BlendScratch() { --tBlendDepth; }
    BlendScratch(const BlendScratch&) = delete;
    BlendScratch& operator=(const BlendScratch&) = delete;

    // The runs point into the storage relative to these records: they stay put.
    ParameterValueArray values;
    ValueMask mask;
    ValueWeights weights;
    PoseOutputSet output;
};

void AnimationMixerPlayable::Evaluate(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                                      AnimationOutput& output)
{
    // At most a handful of inputs: a fixed buffer keeps the evaluation off the heap.
    constexpr int32_t kInlineInputs = 16;
    WeightedInput inline_[kInlineInputs];
    std::vector<WeightedInput> spill;
    WeightedInput* inputs = inline_;
    // Goes by slots, not by inputs that count: 20 slots of which two have weight still use the
    // vector.
    if (GetInputCount() > kInlineInputs)
    {
        spill.resize(size_t(GetInputCount()));
        inputs = spill.data();
    }
    int32_t count = 0;
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const float weight = GetInputWeight(i);
        // Zero and negative weights drop out here, so the sum of the weights used below cannot
        // fall under zero.
        if (HoldsPlayable(GetInput(i)) && weight > 0.0f)
            inputs[count++] = WeightedInput{FindAnimationInput(*this, i), weight};
    }
    PoseOutputSet& set = *output.set;
    // A lone input at exactly 1 writes straight into the caller's output, without scratch or
    // blending. At 0.5 it takes the full path below.
    if (count == 1 && inputs[0].weight == 1.0f)
    {
        if (inputs[0].playable != nullptr)
            inputs[0].playable->Evaluate(constant, input, output);
        else
            SetValueMask(*set.mask, 0);
        return;
    }
    if (count == 0)
    {
        // The output may still hold an earlier result, so the mask is emptied and the motion and
        // poses are reset.
        SetValueMask(*set.mask, 0);
        ResetOutputMotionAndPoses(constant, set);
        return;
    }
    ClearValueMask(*set.mask);
    if (constant.RootMotionOrHumanoid() && set.motion != nullptr)
        ClearMotionStateForBlend(*set.motion);
    if (constant.humanoid)
    {
        if (set.humanPoseA != nullptr)
            HumanPoseClearForBlend(*set.humanPoseA);
        if (set.humanPoseB != nullptr)
            HumanPoseClearForBlend(*set.humanPoseB);
    }
    // Has to outlive the loop: the weights and the scratch output both point into it, and mixers
    // among the inputs take the next level.
    BlendScratch kept(set, constant);
    ValueWeights* weights = &kept.weights;
    // The reused storage still holds the weights of an earlier blend.
    FillValueWeights(*weights, 0.0f);
    PoseOutputSet* scratch = &kept.output;
    AnimationOutput scratchOutput{scratch, false};
    // Cleared once, not per input: from the second input on, the scratch holds the previous one's
    // results, so each Evaluate has to set the mask itself.
    ClearPoseOutput(constant, scratchOutput);
    float sum = 0.0f;
    for (int32_t k = 0; k < count; ++k)
    {
        // Leaves its weight out of the sum too. With 0.5 and 0.3 on animation inputs and 0.2 on
        // another kind, the sum ends at 0.8.
        if (inputs[k].playable == nullptr)
            continue;
        const float w = inputs[k].weight;
        // Lowered for each input and then joined with "or", so that one input asking for foot IK
        // is enough, whatever its weight.
        scratchOutput.ikOnFeet = false;
        inputs[k].playable->Evaluate(constant, input, scratchOutput);
        output.ikOnFeet = output.ikOnFeet || scratchOutput.ikOnFeet;
        AccumulateWeightedValues(*set.values, *weights, *set.mask, *scratch->values, *scratch->mask, w);
        if (constant.RootMotionOrHumanoid() && set.motion != nullptr && scratch->motion != nullptr)
            AddWeightedMotionState(*set.motion, *scratch->motion, ScopeOf(constant, input.humanMask), w);
        if (constant.humanoid && set.humanPoseA != nullptr && scratch->humanPoseA != nullptr)
        {
            HumanPoseBlendAccumulate(*set.humanPoseA, *scratch->humanPoseA, w);
            if (set.humanPoseB != nullptr && scratch->humanPoseB != nullptr)
                HumanPoseBlendAccumulate(*set.humanPoseB, *scratch->humanPoseB, w);
        }
        sum += w;
    }
    // Values are completed by a weight kept for each one, because the inputs' masks can differ: a
    // value written only by an input of 0.25 has collected 0.25 even if the sum is 1. Motion and
    // poses use the one sum.
    CompleteWeightedValues(*set.values, *set.mask, *weights, constant.defaultValues);
    if (constant.RootMotionOrHumanoid() && set.motion != nullptr)
        CompleteMotionStateBlend(*set.motion, ScopeOf(constant, input.humanMask), sum);
    if (constant.humanoid)
    {
        if (set.humanPoseA != nullptr)
            HumanPoseBlendNormalize(*set.humanPoseA, sum);
        if (set.humanPoseB != nullptr)
            HumanPoseBlendNormalize(*set.humanPoseB, sum);
    }
}

// ---- Pose ----

AnimationPosePlayable::~AnimationPosePlayable()
{
    DestroyPoseOutputSet(m_Pose, m_Allocator);
}

void AnimationPosePlayable::Bind(const AnimatorEvaluationContext& constant)
{
    // Made only once, so that a captured pose survives the repeated binds an edit elsewhere in the
    // tree can cause.
    if (m_Pose == nullptr)
        m_Pose = CreatePoseOutputFor(constant, m_Allocator);
    // Kept because PrepareEvaluation receives no context and still has to know which parts to
    // copy.
    m_RootMotion = constant.rootMotion;
    m_Humanoid = constant.humanoid;
    m_Stored = true;
    m_Bound = true;
}

void AnimationPosePlayable::Release()
{
    DestroyPoseOutputSet(m_Pose, m_Allocator);
    // Null is what Evaluate and PrepareEvaluation test for, and what lets the next Bind create a
    // new set.
    m_Pose = nullptr;
    m_Stored = false;
    AnimationPlayable::Release();
}

void AnimationPosePlayable::Evaluate(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                                     AnimationOutput& output)
{
    if (m_Pose == nullptr)
    {
        // Not bound yet, or released: an empty mask says that no value was written.
        SetValueMask(*output.set->mask, 0);
        return;
    }
    CopyPoseOutputSet(*m_Pose, *output.set, constant.RootMotionOrHumanoid(), constant.humanoid, input.humanMask);
}

void AnimationPosePlayable::PrepareEvaluation(const PoseOutputSet* previousLayerOutput)
{
    if (m_CaptureRequested && m_Pose != nullptr && previousLayerOutput != nullptr)
    {
        // Captures the full body whatever is masked at the moment; Evaluate applies the frame's
        // own human mask when it copies the pose out.
        CopyPoseOutputSet(*previousLayerOutput, *m_Pose, m_RootMotion || m_Humanoid, m_Humanoid,
                          HumanPoseMaskFull());
        m_CaptureRequested = false;
    }
    AnimationPlayable::PrepareEvaluation(previousLayerOutput);
    // A capture that found no pose or no layer output yet waits for a later walk.
    if (m_CaptureRequested)
        m_PreparePending = true;
}

// Copies nothing yet: the next prepare walk that finds both a pose and a layer output does.
// Requests made before then merge into one capture.
void AnimationPosePlayable::RequestCapture()
{
    m_CaptureRequested = true;
    RaisePreparePending();
}

// ---- Graph operations ----

void ResetOutputMotionAndPoses(const AnimatorEvaluationContext& constant, PoseOutputSet& set)
{
    if (constant.RootMotionOrHumanoid() && set.motion != nullptr)
        ResetMotionState(*set.motion);
    if (constant.humanoid)
    {
        if (set.humanPoseA != nullptr)
            HumanPoseReset(*set.humanPoseA);
        if (set.humanPoseB != nullptr)
            HumanPoseReset(*set.humanPoseB);
    }
}

// Looks through playables of other kinds along input 0 only and returns the first animation
// playable it meets; further inputs are not considered.
AnimationPlayable* FindAnimationInputBehind(const Playable& other)
{
    Playable* p = other.GetInputCount() > 0 ? other.GetInput(0) : nullptr;
    while (HoldsPlayable(p))
    {
        if (AnimationPlayable* animation = p->AsAnimationPlayable())
            return animation;
        p = p->GetInputCount() > 0 ? p->GetInput(0) : nullptr;
    }
    return nullptr;
}

bool ConnectAnimationPlayable(AnimationPlayable* child, AnimationPlayable* parent, int32_t outputPort,
                              int32_t inputIndex)
{
    const bool connected = ConnectPlayables(child, parent, outputPort, inputIndex);
    // The edit marks are lowered on both ends, so that a connection made through here does not
    // show up in HasChanged. The rebind that ConnectInput asked for still stands.
    if (child != nullptr)
        child->ClearInputsChanged();
    if (parent != nullptr)
        parent->ClearInputsChanged();
    return connected;
}

void DisconnectAnimationInput(AnimationPlayable* parent, int32_t index)
{
    if (parent == nullptr)
        return;
    parent->DisconnectInput(index);
    parent->ClearInputsChanged();
}

// Cheap to repeat: with the same context and nothing stale or pending, it returns at the root.
void BindPlayableTree(AnimationPlayable& playable, const AnimatorEvaluationContext& constant)
{
    playable.BindChanged(constant);
}

// Releases inputs before the playable itself and keeps the objects and their connections, so the
// tree can be bound again; DestroyTree is what deletes.
void ReleasePlayableTree(AnimationPlayable& playable)
{
    for (int32_t i = 0; i < playable.GetInputCount(); ++i)
        if (AnimationPlayable* input = FindAnimationInput(playable, i))
            ReleasePlayableTree(*input);
    playable.Release();
}

// The inputs write into the same output one after another. No weight is applied and nothing is
// cleared in between.
void EvaluateAnimationInputs(const Playable& playable, const AnimatorEvaluationContext& constant,
                             const AnimationFrameInput& input, AnimationOutput& output)
{
    for (int32_t i = 0; i < playable.GetInputCount(); ++i)
        if (AnimationPlayable* animation = FindAnimationInput(playable, i))
            animation->Evaluate(constant, input, output);
}

void ClearPoseOutput(const AnimatorEvaluationContext& constant, AnimationOutput& output)
{
    // Only the mask is emptied. The value arrays keep their old numbers, which mean nothing until
    // the mask marks them as written.
    SetValueMask(*output.set->mask, 0);
    ResetOutputMotionAndPoses(constant, *output.set);
}

void FinishPoseOutput(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                      AnimationOutput& output)
{
    PoseOutputSet& set = *output.set;
    // Turns "written" into "not written": a mask of 1, 0, 1, 0 becomes 0, 1, 0, 1, so the second
    // and fourth values take their defaults. The mask stays inverted, so a second call would
    // overwrite the animated values instead.
    InvertValueMask(*set.mask);
    if (constant.defaultValues != nullptr)
        CopyMaskedValues(*constant.defaultValues, *set.values, *set.mask);
    if (!constant.RootMotionOrHumanoid() || set.motion == nullptr || input.avatarInput == nullptr)
        return;
    MotionState& motion = *set.motion;
    const float dt = input.avatarInput->deltaTime;
    motion.deltaTime = dt;
    // With linear velocity blending on, the velocities are left as the evaluation produced them.
    if (input.avatarInput->linearVelocityBlending != 0)
        return;
    // A frame without time has no rate, and dividing by zero would put infinities or NaNs into the
    // motion.
    if (dt == 0.0f)
    {
        motion.velocity = float4{};
        motion.angularVelocity = float4{};
        return;
    }
    // Turns the movement over the frame into a rate: 0.1 in 0.02 seconds becomes 5 per second. The
    // fourth component is forced to zero.
    motion.velocity = float4{motion.velocity.x / dt, motion.velocity.y / dt, motion.velocity.z / dt, 0.0f};
    motion.angularVelocity =
        float4{motion.angularVelocity.x / dt, motion.angularVelocity.y / dt, motion.angularVelocity.z / dt, 0.0f};
}

PoseOutputSet* CreatePoseOutputFor(const AnimatorEvaluationContext& constant, memory::Allocator& allocator)
{
    // The caller owns the result and gives it back through DestroyPoseOutputSet with the same
    // allocator, as AnimationPosePlayable does.
    return CreatePoseOutputSet(constant.valueTable, constant.rootMotion ? 1u : 0u, constant.humanoid,
                               constant.oneHumanPose ? 1u : 0u, allocator);
}
