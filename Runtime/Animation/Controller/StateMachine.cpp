/*
 * Advances a state machine by one frame and writes the outcome into a playable graph as input
 * weights, clip times and message masks. Each motion set has a top mixer: input 0 holds the
 * current state's mixer, input 1 the next state's, input 2 a pose playable that moves to input 0
 * when a transition is interrupted. EvaluateStateMachine tidies up after a finished transition,
 * evaluates the current state, starts a requested goto, tests transitions, and then advances the
 * one under way. The steps share one Evaluation, and what must last until the next frame lives in
 * StateMachineMemory. A taken transition hands its start time to the next state through the
 * GotoRequest. The last part builds the workspace these steps use, as a single block.
 */
#include "Runtime/Animation/Controller/StateMachine.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace vuzezuz;

namespace
{
// The duration of a state whose time stands still. Dividing by it gives 0, so time offsets vanish
// without a special case.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The values are also the top mixer's input numbers, so they cannot be changed on their own.
enum Side : int32_t
{
    kCurrentSide = 0,
    kNextSide = 1,
};

// ---- Parameters ----

const ParameterEntry* FindEntry(const ParameterTable& table, uint32_t id)
{
    const int32_t index = FindParameterIndex(&table, id);
    return index < 0 ? nullptr : &table.entries[uint32_t(index)];
}

// Leaves value alone when it answers false, so callers put their default in first and may ignore
// the answer. Id 0 means that no parameter is set.
bool ReadFloatParameter(const ParameterTable& table, const ParameterValueArray& values, uint32_t id, float& value)
{
    const ParameterEntry* entry = id == 0 ? nullptr : FindEntry(table, id);
    // The index is held against the value array too, since table and values are separate objects.
    if (entry == nullptr || entry->type != kParameterFloat || entry->index >= values.m_FloatValues.count)
        return false;
    value = values.m_FloatValues[entry->index];
    return true;
}

bool ReadBoolParameter(const ParameterTable& table, const ParameterValueArray& values, uint32_t id, bool& value)
{
    const ParameterEntry* entry = id == 0 ? nullptr : FindEntry(table, id);
    // Triggers share the bool array, so either type can be read here.
    if (entry == nullptr || (entry->type != kParameterBool && entry->type != kParameterTrigger) ||
        entry->index >= values.m_BoolValues.count)
        return false;
    value = values.m_BoolValues[entry->index] != 0;
    return true;
}

// An empty list holds. EvaluateTransition relies on this for transitions that have just an exit
// time.
bool ConditionsHold(const RelativePointerArray<ConditionConstant>& conditions, const ParameterTable& table,
                    const ParameterValueArray& values)
{
    for (const RelativePointer<ConditionConstant>& condition : conditions)
        if (!EvaluateCondition(*condition, table, values))
            return false;
    return true;
}

// ---- The sub-graph ----

AnimationMixerPlayable* StateMixer(AnimationMixerPlayable* top, int32_t input)
{
    return top == nullptr ? nullptr : AnimationPlayableAs<AnimationMixerPlayable>(FindAnimationInput(*top, input));
}

AnimationClipPlayable* ClipAt(const AnimationMixerPlayable& mixer, int32_t input)
{
    return AnimationPlayableAs<AnimationClipPlayable>(FindAnimationInput(mixer, input));
}

AnimationPosePlayable* PoseAt(const Playable& mixer, int32_t input)
{
    return AnimationPlayableAs<AnimationPosePlayable>(FindAnimationInput(mixer, input));
}

int32_t ClipInputCount(const AnimationMixerPlayable& mixer)
{
    // The last input of a state mixer is its pose playable, so the clips are the inputs before it:
    // 4 inputs mean clips at 0 to 2 and the pose at 3. A mixer without inputs gives 0, not -1.
    return std::max(mixer.GetInputCount() - 1, 0);
}

bool HasWeightedInput(const AnimationMixerPlayable* mixer)
{
    if (mixer == nullptr)
        return false;
    // Runs over the pose input as well, so a state that holds its last pose counts as weighted
    // although no clip plays.
    for (int32_t j = 0; j < mixer->GetInputCount(); ++j)
        if (mixer->GetInputWeight(j) > 0.0f)
            return true;
    return false;
}

// Both inputs are read before either is connected, or the first connection would lose one of them.
void SwapTopInputs(AnimationMixerPlayable& top, int32_t a, int32_t b)
{
    Playable* first = top.GetInput(a);
    Playable* second = top.GetInput(b);
    top.ConnectInput(second, a);
    top.ConnectInput(first, b);
    // The same playables stay connected, just in other places, so the mark of changed inputs is
    // taken back.
    top.ClearInputsChanged();
}

void SetClipMasks(AnimationMixerPlayable* mixer, bool byWeight, int32_t weightedMask)
{
    if (mixer == nullptr)
        return;
    // The mask is often the first touch of a clip playable in the frame: ask for
    // them all at once, so that their fetches overlap.
    for (int32_t j = 0; j < ClipInputCount(*mixer); ++j)
        __builtin_prefetch(mixer->GetInput(j), 1);
    // With byWeight, a clip of weight 0 gets the unset mask, so only clips that contribute carry
    // the message. Without it every clip is unset, whatever weightedMask is.
    for (int32_t j = 0; j < ClipInputCount(*mixer); ++j)
        if (AnimationClipPlayable* clip = ClipAt(*mixer, j))
            clip->SetMessageMask(byWeight && mixer->GetInputWeight(j) > 0.0f ? weightedMask : kStateMessageUnset);
}

// Everything one evaluation works on.
struct Evaluation
{
    const StateMachineConstant& constant;
    const StateMachineInput& input;
    StateMachineOutput& output;
    StateMachineMemory& memory;
    StateMachineWorkspace& workspace;
    const ParameterTable& table;
    ParameterValueArray& values;
    bool gotoBegan = false;

    // The count comes from the memory's weight array. Loops over the workspace's blend tree
    // records check motionSetCount as well.
    uint32_t MotionSets() const { return memory.m_MotionSetAutoWeightArray.count; }
    AnimationMixerPlayable* Top(uint32_t k) const { return output.topMixers != nullptr ? output.topMixers[k] : nullptr; }
    AnimationMixerPlayable* Mixer(uint32_t k, Side side) const { return StateMixer(Top(k), side); }
    // A null sender does not count as invalid. This is asked again after messages are sent,
    // because the sender may be invalid once they return.
    bool SenderInvalid() const { return input.sender != nullptr && !input.sender->IsValid(); }
    const StateConstant* State(int32_t index) const
    {
        // Takes any index, including the -1 that stands for no state, and answers null for those
        // out of range.
        if (index < 0 || uint32_t(index) >= constant.states.count)
            return nullptr;
        return constant.states[uint32_t(index)].Get();
    }
    const BlendTreeData* Tree(const StateConstant& state, uint32_t k) const
    {
        if (k >= state.blendTreeIndices.count)
            return nullptr;
        // A negative index means the state has no motion in this motion set.
        const int32_t tree = state.blendTreeIndices[k];
        if (tree < 0 || uint32_t(tree) >= state.blendTrees.count)
            return nullptr;
        return state.blendTrees[uint32_t(tree)].Get();
    }
};

// ---- Transitions ----

void ConsumeTriggers(Evaluation& e, const RelativePointerArray<ConditionConstant>& conditions)
{
    for (const RelativePointer<ConditionConstant>& condition : conditions)
    {
        // Mode 1 is "parameter is set". A transition that tests a trigger for being clear does not
        // use it up.
        if (condition->mode != 1)
            continue;
        const ParameterEntry* entry = FindEntry(e.table, condition->parameterId);
        if (entry != nullptr && entry->type == kParameterTrigger && e.workspace.triggerResetFlags != nullptr &&
            entry->index < e.workspace.triggerResetCount)
            e.workspace.triggerResetFlags[entry->index] = 1;
    }
}

// Follows selectors until a state is reached. A destination below kSelectorStateBase is a state
// index, the others number a selector. State 0 is the fallback for no destination, an unknown
// selector or a selector none of whose transitions hold.
int32_t ResolveDestination(Evaluation& e, uint32_t destination)
{
    // Selector chains are short; the bound stops a cycle of selectors.
    for (uint32_t hops = 0; hops <= e.constant.selectorStates.count; ++hops)
    {
        // With 2 selectors the loop runs up to 3 times: two hops through selectors and one to
        // return the state. The sender is tested each time round because the hop before may have
        // sent a message.
        if (e.SenderInvalid() || destination == kNoIndex)
            return 0;
        if (destination < kSelectorStateBase)
            return int32_t(destination);
        const uint32_t selectorIndex = destination - kSelectorStateBase;
        if (selectorIndex >= e.constant.selectorStates.count)
            return 0;
        const SelectorStateConstant& selector = *e.constant.selectorStates[selectorIndex];
        // Adds bits to the 1 the caller stored: 2 for an entry selector, 4 for an exit. Leaving
        // one sub-machine and entering another gives 1 + 4 + 2 = 7.
        e.memory.m_TransitionType |= selector.isEntry != 0 ? 2 : 4;
        if (e.input.sender != nullptr && e.input.sender->HasBehaviours())
        {
            e.input.sender->SendSubStateMachineMessage(
                selector.fullPathHash, e.input.ownerLayer,
                selector.isEntry != 0 ? kMessageStateMachineEnter : kMessageStateMachineExit);
            if (e.SenderInvalid())
                return 0;
        }
        const SelectorTransitionConstant* taken = nullptr;
        // The first transition whose conditions hold wins, so the order of the list is its
        // priority.
        for (const RelativePointer<SelectorTransitionConstant>& transition : selector.transitions)
            if (ConditionsHold(transition->conditions, e.table, e.values))
            {
                taken = transition.Get();
                break;
            }
        if (taken == nullptr)
            return 0;
        // Triggers tested on the way through a selector are used up like those of the transition
        // that led here.
        ConsumeTriggers(e, taken->conditions);
        destination = taken->destination;
    }
    return 0;
}

struct ListResult
{
    bool taken = false;
    float overshoot = 0.0f;
};

// Takes the first transition of the list that passes and writes it into the memory as the active
// one. count limits how many are tested, which ordered interruption uses to try just the earlier
// ones. Returns an empty result when none passes or the sender became invalid.
ListResult EvaluateTransitionList(Evaluation& e, const RelativePointerArray<TransitionConstant>& list, uint32_t count,
                                  float previousTime, float time, int32_t source)
{
    ListResult result;
    for (uint32_t i = 0; i < count && i < list.count; ++i)
    {
        const TransitionConstant& transition = *list[i];
        const TransitionTest test = EvaluateTransition(transition, e.table, e.values, previousTime, time);
        if (!test.passes)
            continue;
        // Compares the destination before selectors are followed, so a selector that leads back to
        // the current state is not refused. While a transition runs, the test does not apply.
        if (transition.canTransitionToSelf == 0 && e.memory.m_InTransition == 0 &&
            int32_t(transition.destinationState) == e.memory.m_CurrentStateIndex)
            continue;
        ConsumeTriggers(e, transition.conditions);
        StateMachineMemory& m = e.memory;
        m.m_InTransition = 1;
        // Must be set before ResolveDestination, which adds its selector bits to it.
        m.m_TransitionType = 1;
        m.m_NextStateIndex = ResolveDestination(e, transition.destinationState);
        if (e.SenderInvalid())
            return ListResult{};
        m.m_TransitionIndex = int32_t(i);
        // Together with the index this names the transition for GetActiveTransition: -1 is the
        // any-state list, other values the state whose list it is.
        m.m_TransitionSourceStateIndex = source;
        m.m_TransitionDuration = transition.duration;
        m.m_TransitionOffset = transition.offset;
        m.m_TransitionTime = 0.0f;
        // With an exit time the start is the exact exit point, not the slightly later time this
        // frame reached.
        m.m_TransitionStartTime = transition.hasExitTime != 0 ? transition.exitTime : time;
        m.m_FixedTransition = transition.hasFixedDuration;
        // An active goto with state id 0 tells EvaluateState to start the next state from this
        // request instead of its stored time.
        m.m_ActiveGotoState = 1;
        GotoRequest& request = *e.input.gotoRequest;
        request.stateId = 0;
        request.normalizedTime = transition.offset;
        // The overshoot is a fraction of the current state, so its duration turns it into seconds:
        // 0.05 of a 2 second state is 0.1 s. An infinite duration would give infinity or NaN,
        // hence the 0.
        request.timeOffset = std::isinf(m.m_CurrentStateDuration) ? 0.0f : test.overshoot * m.m_CurrentStateDuration;
        e.output.nextMessageMask = kStateMessagesEntered;
        result.taken = true;
        result.overshoot = test.overshoot;
        return result;
    }
    return result;
}

// ---- States ----

// Binds the clips of the side's state to its state mixers.
// The clip played for the controller's own: the first override of it that
// resolves, else the clip itself.
AnimationClip* OverriddenClip(const AnimationClipOverrides* overrides, AnimationClip& clip)
{
    if (overrides == nullptr)
        return &clip;
    for (const AnimationClipOverride& pair : *overrides)
    {
        if (pair.originalClipID != clip.GetInstanceID())
            continue;
        // An override that does not resolve is passed over, and a later pair for the same clip may
        // still apply.
        if (AnimationClip* replacement = pair.overrideClip)
            return replacement;
    }
    return &clip;
}

// Hands the leaves of each blend tree, in node order, to the mixer's clip inputs.
// ApplyStateMotions later reaches the same inputs by leaf ordinal, so both must count alike.
void BindStateClips(Evaluation& e, Side side)
{
    const StateConstant* state = e.State(side == kCurrentSide ? e.memory.m_CurrentStateIndex : e.memory.m_NextStateIndex);
    for (uint32_t k = 0; k < e.MotionSets(); ++k)
    {
        AnimationMixerPlayable* mixer = e.Mixer(k, side);
        const BlendTreeData* tree = state != nullptr ? e.Tree(*state, k) : nullptr;
        if (mixer == nullptr || tree == nullptr)
            continue;
        int32_t next = 0;
        for (const RelativePointer<BlendNodeData>& node : tree->nodes)
        {
            // Inner nodes hold no clip and take no input. Leaves beyond the mixer's clip inputs
            // are left out.
            if (node->clipIndex == kBlendInnerNode || next >= ClipInputCount(*mixer))
                continue;
            // The input is used up even if the leaf's clip is missing, which keeps later leaves at
            // their ordinals.
            AnimationClipPlayable* playable = ClipAt(*mixer, next++);
            const uint32_t clipIndex = node->clipIndex;
            AnimationClip* clip = clipIndex < e.input.clips.constants.count ? e.input.clips.clips[clipIndex] : nullptr;
            if (playable != nullptr && clip != nullptr)
                playable->SetClip(OverriddenClip(e.input.clipOverrides, *clip));
        }
        // Clears inputs a larger tree used before: with 3 clip inputs and 2 leaves, input 2 lets
        // go of its clip.
        for (; next < ClipInputCount(*mixer); ++next)
            if (AnimationClipPlayable* playable = ClipAt(*mixer, next))
                playable->SetClip(nullptr);
    }
}

// Evaluates the state's blend trees, passes weights and settings to the clips, and returns the
// state's length in seconds, blended over the motion sets. EvaluateState turns that length into
// normalized time.
float ApplyStateMotions(Evaluation& e, Side side, const StateConstant& state)
{
    bool mirror = state.mirror != 0;
    // The constant's value stands unless a parameter is named and can be read.
    ReadBoolParameter(e.table, e.values, state.mirrorParameterId, mirror);
    float cycle = state.cycleOffset;
    ReadFloatParameter(e.table, e.values, state.cycleOffsetParameterId, cycle);
    cycle = std::clamp(cycle, 0.0f, 1.0f);
    float length = 0.0f;
    for (uint32_t k = 0; k < e.MotionSets(); ++k)
    {
        AnimationMixerPlayable* mixer = e.Mixer(k, side);
        // Cleared before the tree is looked up, so a set without a motion contributes nothing, and
        // leaves without a record stay at 0.
        if (mixer != nullptr)
            for (int32_t j = 0; j < mixer->GetInputCount(); ++j)
                mixer->SetInputWeight(j, 0.0f);
        const BlendTreeData* tree = e.Tree(state, k);
        if (tree == nullptr || k >= e.workspace.motionSetCount)
            continue;
        BlendTreeSources& sources = *e.workspace.sources[k];
        sources.table = &e.table;
        sources.values = &e.values;
        BlendTreeResult& result = *e.workspace.results[k];
        EvaluateBlendTree(*tree, sources, result, *e.workspace.scratches[k], e.input.clips.constants);
        // The records in use come first. A clip index of -1 ends them before recordCount is
        // reached.
        for (uint32_t r = 0; r < result.recordCount && result.records[r].clipIndex != -1; ++r)
        {
            const BlendLeafRecord& record = result.records[r];
            if (mixer == nullptr || record.leafOrdinal >= ClipInputCount(*mixer))
                continue;
            mixer->SetInputWeight(record.leafOrdinal, record.weight);
            AnimationClipPlayable* clip = ClipAt(*mixer, record.leafOrdinal);
            if (clip == nullptr)
                continue;
            clip->SetSpeed(state.speed * record.timeScale);
            // Two mirrors cancel out: a mirrored leaf in a mirrored state plays unmirrored.
            clip->SetMirror(mirror != (record.mirror != 0));
            // The half cycle follows the state's mirroring, not the leaf's. A mirrored state with
            // cycle 0.2 and a leaf offset of 0.1 starts at 0.8.
            clip->SetCycleOffset(cycle + record.cycleOffset + (mirror ? 0.5f : 0.0f));
            ClipStateIdentity& identity = clip->StateIdentity();
            identity.nameHash = state.nameHash;
            identity.pathHash = state.pathHash;
            identity.fullPathHash = state.fullPathHash;
            identity.tagHash = state.tagHash;
            identity.loop = state.loop;
        }
        // A later motion set covers the earlier ones by its weight. With weights 1 and 0.25 and
        // durations 2 and 4, set 0 adds 2 * 1 * 0.75 = 1.5 and set 1 adds 4 * 0.25 = 1, so the
        // length is 2.5.
        float share = 1.0f;
        for (uint32_t t = k + 1; t < e.MotionSets(); ++t)
            if (e.Tree(state, t) != nullptr)
                share *= 1.0f - e.input.motionSetWeights[t];
        length += result.duration * e.input.motionSetWeights[k] * share;
    }
    return length;
}

// Moves one side's state on by the frame's time and gives its clips their times. Weights must be
// in place first, since they decide which clips get a mask and whether the pose is held, so
// ApplyStateMotions runs at the start.
void EvaluateState(Evaluation& e, Side side)
{
    StateMachineMemory& m = e.memory;
    const bool current = side == kCurrentSide;
    const StateConstant* state = e.State(current ? m.m_CurrentStateIndex : m.m_NextStateIndex);
    if (state == nullptr)
        return;
    const float length = ApplyStateMotions(e, side, *state);
    // A state without length is treated as one second long, which keeps the divisions below
    // finite.
    const float L = length == 0.0f ? 1.0f : length;
    float modifier = 1.0f;
    ReadFloatParameter(e.table, e.values, state->speedParameterId, modifier);
    (current ? m.m_CurrentStateSpeedModifier : m.m_NextStateSpeedModifier) = modifier;
    // The state's own speed counts by size only. The direction of the normalized time comes from
    // the speed modifier and the input speed.
    const float v = modifier * std::fabs(state->speed) * e.input.speed;
    // With length 2 and v = 2 the state lasts 1 second, and a frame of 0.1 s moves it by 2 * 0.1 /
    // 2 = 0.1.
    const float duration = v == 0.0f ? kInfinity : L / std::fabs(v);
    (current ? m.m_CurrentStateDuration : m.m_NextStateDuration) = duration;
    const float delta = v * e.input.deltaTime / L;
    // Holds the time reached at the last evaluation. It is read as the previous time and
    // overwritten with the new one at the end.
    float& stored = current ? m.m_CurrentStatePreviousTime : m.m_NextStatePreviousTime;
    GotoRequest& request = *e.input.gotoRequest;
    float n, p;
    // The request applies to the side evaluated first after it was set. For a transition taken
    // this frame that is the next side, as the current one has already run.
    if (m.m_ActiveGotoState != 0 && request.stateId == 0)
    {
        // The offset is in seconds, so this state's duration turns it back into a fraction: 0.1 s
        // carried into a state of 0.5 s starts it 0.2 further on.
        n = request.normalizedTime + request.timeOffset / duration;
        // The previous time is worked out backwards, so clips see an ordinary step and not a jump
        // from an unrelated time.
        p = n - delta;
        m.m_ActiveGotoState = 0;
        request.timeOffset = 0.0f;
    }
    else if (!current && e.gotoBegan)
    {
        // BeginGoto has just stored the start time here, so the frame's delta is not added on top.
        n = m.m_NextStatePreviousTime + request.timeOffset / duration;
        p = n - delta;
        request.timeOffset = 0.0f;
    }
    else
    {
        p = stored;
        n = p + delta;
    }
    int32_t& sideMask = current ? e.output.currentMessageMask : e.output.nextMessageMask;
    for (uint32_t k = 0; k < e.MotionSets(); ++k)
    {
        AnimationMixerPlayable* mixer = e.Mixer(k, side);
        if (mixer == nullptr || e.Tree(*state, k) == nullptr || mixer->GetInputCount() <= 1)
            continue;
        // Clips without weight still get their times, so they are in step when the blend reaches
        // them.
        bool weighted = false;
        for (int32_t j = 0; j < ClipInputCount(*mixer); ++j)
        {
            AnimationClipPlayable* clip = ClipAt(*mixer, j);
            if (clip == nullptr || clip->GetClip() == nullptr)
                continue;
            const float weight = mixer->GetInputWeight(j);
            weighted = weighted || weight > 0.0f;
            // A mask already given in this frame is kept. AdvanceTransition later overwrites these
            // with the entered or exited mask where that applies.
            if (clip->GetMessageMask() == kStateMessageUnset && weight > 0.0f)
                clip->SetMessageMask(e.input.firstEvaluation == 1 ? kStateMessagesEntered : kStateMessagesUpdated);
            const float clipLength = float(clip->GetDuration());
            clip->SetIKOnFeet(state->ikOnFeet != 0);
            // Normalized time is scaled by each clip's own length, which keeps clips of different
            // lengths in phase: at n = 1.5 a 2 second clip is at 3 s and a 1 second clip at 1.5 s.
            clip->SetTimes(n * clipLength, p * clipLength);
            clip->SetStateMachineMemory(&m);
            clip->SetFirstEvaluationState(e.input.firstEvaluation);
            clip->SetDefaultValuesFlag(state->writeDefaultValues != 0);
            ClipStateIdentity& identity = clip->StateIdentity();
            identity.normalizedTime = n;
            identity.duration = duration;
            identity.stateSpeed = state->speed;
            identity.speedModifier = modifier;
        }
        const int32_t pose = mixer->GetInputCount() - 1;
        // The pose input plays when no clip has weight and the state does not write defaults: the
        // last pose is then captured and held. In the other cases its weight is 0.
        if (weighted)
            mixer->SetInputWeight(pose, 0.0f);
        else if (state->writeDefaultValues == 0)
        {
            mixer->SetInputWeight(pose, 1.0f);
            if (AnimationPosePlayable* posePlayable = PoseAt(*mixer, pose))
                posePlayable->RequestCapture();
        }
        else
            mixer->SetInputWeight(pose, 0.0f);
    }
    // A transition or goto taken this frame has already put the entered mask here, which must not
    // become an update.
    if (sideMask == kStateMessageUnset)
        sideMask = e.input.firstEvaluation == 1 ? kStateMessagesEntered : kStateMessagesUpdated;
    // Written last, because the branches above still read the old value.
    stored = n;
}

// Makes the next state's mixer the current one. This runs a frame after the transition ended, so
// that the ending frame could still be played with both sides in place.
void CleanAfterTransition(Evaluation& e)
{
    // The mixers change places here, so the next frame has to reset the masks of the next side
    // again.
    e.workspace.nextSideMasksUnset = false;
    for (uint32_t k = 0; k < e.MotionSets(); ++k)
    {
        AnimationMixerPlayable* top = e.Top(k);
        if (top == nullptr || top->GetInputCount() < 3)
            continue;
        if (e.memory.m_InInterruptedTransition != 0)
        {
            // 1 -> 0, 2 -> 1, 0 (the frozen pose) -> 2.
            Playable* pose = top->GetInput(0);
            // The pose is saved above because this line replaces input 0. Each further line fills
            // the place that the one before has read.
            top->ConnectInput(top->GetInput(1), 0);
            top->ConnectInput(top->GetInput(2), 1);
            top->ConnectInput(pose, 2);
            top->ClearInputsChanged();
        }
        else
        {
            SwapTopInputs(*top, 0, 1);
            // After the swap, input 1 is the state that was left. Its clips are released so that
            // the spare mixer no longer plays or refers to them.
            if (AnimationMixerPlayable* old = StateMixer(top, 1))
                for (int32_t j = 0; j < ClipInputCount(*old); ++j)
                {
                    old->SetInputWeight(j, 0.0f);
                    if (AnimationClipPlayable* clip = ClipAt(*old, j))
                        clip->SetClip(nullptr);
                }
        }
        top->SetInputWeight(1, 0.0f);
        top->SetInputWeight(2, 0.0f);
    }
    e.memory.m_CleanAfterTransition = 0;
    e.memory.m_InInterruptedTransition = 0;
}

bool CurrentSideWeighted(const Evaluation& e, uint32_t k)
{
    // During an interrupted transition input 0 is the frozen pose, not a state mixer, and it
    // counts as weighted.
    return e.memory.m_InInterruptedTransition != 0 || HasWeightedInput(e.Mixer(k, kCurrentSide));
}

// Starts a transition to a state asked for by id. Requests with state id 0 are left for
// EvaluateState, and an id that matches no state changes nothing.
void BeginGoto(Evaluation& e)
{
    StateMachineMemory& m = e.memory;
    const GotoRequest& request = *e.input.gotoRequest;
    if (m.m_ActiveGotoState == 0 || request.stateId == 0)
        return;
    const int32_t found = FindStateIndex(e.constant, request.stateId);
    if (found < 0)
        return;
    // Must be read before m_InTransition is set below, or every goto would look like an
    // interruption.
    const bool wasInTransition = m.m_InTransition != 0;
    m.m_ActiveGotoState = 0;
    m.m_TransitionSourceStateIndex = -1;
    m.m_NextStateIndex = found;
    m.m_InTransition = 1;
    m.m_InDynamicTransition = 1;
    // No transition of the constant is behind a goto, so GetActiveTransition answers null from
    // here on.
    m.m_TransitionIndex = -1;
    m.m_TransitionDuration = request.transitionDuration;
    m.m_TransitionOffset = request.normalizedTime;
    m.m_TransitionStartTime = m.m_CurrentStatePreviousTime;
    m.m_TransitionTime = request.transitionTime;
    m.m_FixedTransition = request.fixedDuration;
    // The transition may begin part of the way through, and the next state begins that much
    // further on.
    m.m_NextStatePreviousTime = request.normalizedTime + request.transitionTime;
    // When set, FreezeInterruptedPose captures the pose so that the new blend starts from it.
    // RunTransitionPasses returns early for a goto and leaves this value alone.
    e.output.interrupted = wasInTransition ? 1 : 0;
    e.output.nextMessageMask = kStateMessagesEntered;
    e.gotoBegan = true;
}

// Which lists the passes test under an active transition's interruption source.
enum PassList
{
    kAnyStateList,
    kCurrentList,
    kNextList,
};

// Pass 0 is the any-state list. After it, source 1 tests the current state's list, 2 the next
// state's, 3 current then next, and 4 next then current. With no active transition pass 1 is the
// current state's list.
PassList ListOfPass(const TransitionConstant* active, int32_t pass)
{
    if (pass == 0)
        return kAnyStateList;
    if (active == nullptr)
        return kCurrentList;
    switch (active->interruptionSource)
    {
    case 1:
        return kCurrentList;
    case 2:
        return kNextList;
    case 3:
        return pass == 1 ? kCurrentList : kNextList;
    default:
        return pass == 1 ? kNextList : kCurrentList;
    }
}

int32_t PassCount(const TransitionConstant* active)
{
    if (active == nullptr)
        return 2;
    // Indexed by interruption source and counting the any-state pass. Source 0 has no passes, so
    // not even an any-state transition can interrupt. A source outside the table is treated the
    // same way.
    static const int32_t kCounts[5] = {0, 2, 2, 3, 3};
    const int32_t source = active->interruptionSource;
    return source >= 0 && source < 5 ? kCounts[source] : 0;
}

// Runs the transition passes; the overshoot of the transition taken, if any.
ListResult RunTransitionPasses(Evaluation& e, float currentPrevious, bool wasInTransition)
{
    StateMachineMemory& m = e.memory;
    // Read once before the loop: a transition taken in a pass replaces the active one in the
    // memory.
    const TransitionConstant* active = GetActiveTransition(e.constant, m);
    const int32_t passes = PassCount(active);
    ListResult taken;
    // A goto is not interrupted by transitions, neither in its first frame nor while it runs.
    if (e.gotoBegan || m.m_InDynamicTransition != 0)
        return taken;
    // Ordered interruption: the pass that examines the active transition's own list
    // tests only the transitions before it, and later passes test nothing.
    int32_t cutPass = -1;
    uint32_t cutCount = 0;
    if (active != nullptr && wasInTransition && active->orderedInterruption != 0)
    {
        // The list the active transition came from. A source that is neither any state nor the
        // current state is taken as the next state's list.
        const PassList own = m.m_TransitionSourceStateIndex == -1                      ? kAnyStateList
                             : m.m_TransitionSourceStateIndex == m.m_CurrentStateIndex ? kCurrentList
                                                                                       : kNextList;
        // If the interruption source does not cover that list, cutPass stays -1 and nothing is
        // cut.
        for (int32_t pass = 0; pass < passes; ++pass)
            if (ListOfPass(active, pass) == own)
            {
                cutPass = pass;
                break;
            }
        const bool countsBefore = own == kAnyStateList || own == kCurrentList;
        // If the active transition has index 2, transitions 0 and 1 may interrupt it. For the next
        // state's list the count is not limited here, and the list's own length bounds it.
        cutCount = countsBefore ? uint32_t(std::max(m.m_TransitionIndex, 0)) : kNoIndex;
    }
    for (int32_t pass = 0; pass < passes && !taken.taken; ++pass)
    {
        // Lists after the active transition's own rank below it.
        if (cutPass != -1 && pass > cutPass)
            break;
        const PassList list = ListOfPass(active, pass);
        const StateConstant* source = list == kAnyStateList ? nullptr
                                      : e.State(list == kCurrentList ? m.m_CurrentStateIndex : m.m_NextStateIndex);
        if (list != kAnyStateList && source == nullptr)
            continue;
        const RelativePointerArray<TransitionConstant>& transitions =
            list == kAnyStateList ? e.constant.anyStateTransitions : source->transitions;
        float t, t0;
        int32_t sourceIndex;
        if (list == kNextList)
        {
            // Only one time is stored for the next state, and it has not been evaluated yet this
            // frame, so the start of the tested interval is derived from its end.
            t = m.m_NextStatePreviousTime;
            t0 = t - e.input.deltaTime * e.input.speed / m.m_NextStateDuration;
            sourceIndex = m.m_NextStateIndex;
        }
        else
        {
            t = m.m_CurrentStatePreviousTime;
            // The current state has already advanced, so the start is the time saved before that.
            // In an interrupted transition it does not advance: both ends are equal and no exit
            // time is crossed.
            t0 = currentPrevious;
            sourceIndex = list == kAnyStateList ? -1 : m.m_CurrentStateIndex;
        }
        const uint32_t count = pass == cutPass ? std::min(cutCount, transitions.count) : transitions.count;
        taken = EvaluateTransitionList(e, transitions, count, t0, t, sourceIndex);
        // A transition taken from rest is no interruption. The loop ends with the pass that takes
        // one, so this value stands.
        e.output.interrupted = wasInTransition && taken.taken ? 1 : 0;
        if (e.SenderInvalid())
            break;
    }
    return taken;
}

// Puts a captured pose in the place of the current state, so that the new transition blends from
// what was visible and not from either of the two states.
void FreezeInterruptedPose(Evaluation& e)
{
    if (e.output.interrupted == 0)
        return;
    e.workspace.nextSideMasksUnset = false;
    for (uint32_t k = 0; k < e.MotionSets(); ++k)
    {
        AnimationMixerPlayable* top = e.Top(k);
        if (top == nullptr || top->GetInputCount() < 3)
            continue;
        // On the first interruption the pose moves to input 0 and the current state's mixer to
        // input 2. On a further one the pose is already there and is just captured again.
        if (e.memory.m_InInterruptedTransition == 0)
            SwapTopInputs(*top, 0, 2);
    }
    // Set after the loop, which needs the old value to know whether the inputs were swapped
    // before.
    e.memory.m_InInterruptedTransition = 1;
    for (uint32_t k = 0; k < e.MotionSets(); ++k)
        if (AnimationMixerPlayable* top = e.Top(k))
            if (AnimationPosePlayable* pose = PoseAt(*top, 0))
                pose->RequestCapture();
}

// Moves the blend between the two sides on, evaluates the next state and, when the progress
// reaches 1, makes that state the current one in the memory. The graph itself follows in
// CleanAfterTransition.
void AdvanceTransition(Evaluation& e, const ListResult& taken)
{
    StateMachineMemory& m = e.memory;
    e.workspace.nextSideMasksUnset = false;
    // The next state is new in these cases. In other frames its clips are still bound from before.
    if (taken.taken || e.gotoBegan || m.m_ResetPlayableGraph != 0)
        BindStateClips(e, kNextSide);
    const TransitionConstant* active = GetActiveTransition(e.constant, m);
    // A fixed duration is in seconds, the other kind in fractions of the current state.
    const bool fixed = m.m_FixedTransition != 0 || (active != nullptr && active->hasFixedDuration != 0);
    float step = 0.0f;
    // A transition taken this frame does not get the whole frame as progress, just the part after
    // the exit point, added below as overshoot.
    if (!taken.taken)
    {
        const float currentDuration = m.m_CurrentStateDuration == 0.0f ? 1.0f : m.m_CurrentStateDuration;
        step = e.input.deltaTime * e.input.speed / (fixed ? 1.0f : currentDuration);
    }
    // Only the transition taken this frame carries its overshoot into the
    // progress; a tested one whose conditions failed adds nothing.
    const float scale = fixed ? (std::isinf(m.m_CurrentStateDuration) ? 1.0f : m.m_CurrentStateDuration) : 1.0f;
    // A duration of 0 completes at once and avoids the division. Otherwise, an overshoot of 0.05
    // in a 2 second state is 0.1 s, which is 0.25 of a fixed 0.4 s transition.
    if (m.m_TransitionDuration == 0.0f)
        m.m_TransitionTime += 1.0f;
    else
        m.m_TransitionTime += (step + taken.overshoot * scale) / m.m_TransitionDuration;
    // The weight is clamped, but the stored time is not, so the test for the end below sees the
    // true progress.
    const float w = std::clamp(m.m_TransitionTime, 0.0f, 1.0f);
    EvaluateState(e, kNextSide);
    if (const StateConstant* next = e.State(m.m_NextStateIndex))
        e.output.ikOnFeet |= next->ikOnFeet;
    for (uint32_t k = 0; k < e.MotionSets(); ++k)
    {
        // Comes after EvaluateState, which sets the weights that the masks depend on.
        if (taken.taken || e.gotoBegan)
            SetClipMasks(e.Mixer(k, kNextSide), true, kStateMessagesEntered);
        AnimationMixerPlayable* top = e.Top(k);
        const bool a = CurrentSideWeighted(e, k);
        const bool b = HasWeightedInput(e.Mixer(k, kNextSide));
        float& autoWeight = m.m_MotionSetAutoWeightArray[k];
        float topCurrent = 1.0f - w, topNext = w;
        // If just one side animates this motion set, the top mixer plays that side in full and the
        // fade goes into the set's auto weight. With w = 0.3 and only the next state animating,
        // the top plays it at 1 and the auto weight is 0.3.
        if (b && !a)
        {
            autoWeight = w;
            topCurrent = 0.0f, topNext = 1.0f;
        }
        else if (a && !b)
        {
            autoWeight = 1.0f - w;
            topCurrent = 1.0f, topNext = 0.0f;
        }
        if (top != nullptr)
        {
            top->SetInputWeight(0, topCurrent);
            top->SetInputWeight(1, topNext);
        }
    }
    if (m.m_TransitionTime < 1.0f)
        return;
    // The exit fields keep the state being left, so they are filled before the current ones are
    // overwritten below.
    m.m_ExitStateIndex = m.m_CurrentStateIndex;
    m.m_ExitStateDuration = m.m_CurrentStateDuration;
    m.m_ExitStateSpeedModifier = m.m_CurrentStateSpeedModifier;
    e.output.currentMessageMask = kStateMessagesExited;
    // Uses the weights of this last blended frame: clips that had no part in it get no exit
    // message.
    for (uint32_t k = 0; k < e.MotionSets(); ++k)
        SetClipMasks(e.Mixer(k, kCurrentSide), true, kStateMessagesExited);
    m.m_InTransition = 0;
    m.m_TransitionTime = 0.0f;
    m.m_TransitionOffset = 0.0f;
    m.m_InDynamicTransition = 0;
    m.m_TransitionIndex = -1;
    m.m_TransitionSourceStateIndex = -1;
    // The memory switches now while the mixers stay where they are until the next frame, so until
    // then the new current state still plays from input 1.
    m.m_CurrentStateIndex = m.m_NextStateIndex;
    m.m_CurrentStatePreviousTime = m.m_NextStatePreviousTime;
    m.m_CurrentStateDuration = m.m_NextStateDuration;
    m.m_CurrentStateSpeedModifier = m.m_NextStateSpeedModifier;
    m.m_CleanAfterTransition = 1;
}
} // namespace

// ---- Conditions and transitions ----

bool EvaluateCondition(const ConditionConstant& condition, const ParameterTable& table,
                       const ParameterValueArray& values)
{
    // A condition on an unknown parameter does not hold, whatever its mode, so "not equal" fails
    // for it too.
    const ParameterEntry* entry = FindEntry(table, condition.parameterId);
    if (entry == nullptr)
        return false;
    const bool boolean = entry->type == kParameterBool || entry->type == kParameterTrigger;
    const bool integer = entry->type == kParameterInt;
    const bool real = entry->type == kParameterFloat;
    if (boolean && entry->index < values.m_BoolValues.count)
    {
        const bool value = values.m_BoolValues[entry->index] != 0;
        // Bools and triggers know modes 1 (set) and 2 (clear). A comparison mode on them does not
        // hold.
        return condition.mode == 1 ? value : condition.mode == 2 ? !value : false;
    }
    float value;
    if (integer && entry->index < values.m_IntValues.count)
        value = float(values.m_IntValues[entry->index]);
    else if (real && entry->index < values.m_FloatValues.count)
        value = values.m_FloatValues[entry->index];
    else
        return false;
    // Modes 3 and 4 compare ints and floats strictly, so a value equal to the threshold passes
    // neither. Equality, 6 and 7, is for ints.
    switch (condition.mode)
    {
    case 3:
        return value > condition.threshold;
    case 4:
        return value < condition.threshold;
    case 6:
        return integer && value == condition.threshold;
    case 7:
        return integer && value != condition.threshold;
    default:
        return false;
    }
}

// Tests whether the time step from t0 to t crosses the exit time and whether the conditions hold.
// The overshoot is how far t lies past the exit point.
TransitionTest EvaluateTransition(const TransitionConstant& transition, const ParameterTable& table,
                                  const ParameterValueArray& values, float t0, float t)
{
    TransitionTest test;
    // Without an exit time a transition needs at least one condition, or it would fire at once.
    test.passes = transition.conditions.count > 0;
    if (transition.hasExitTime != 0)
    {
        const float e = transition.exitTime;
        test.passes = false;
        // Above 1 the exit time is one point on the whole time line, crossed once: for 2.5, a step
        // from 2.4 to 2.6 passes with overshoot 0.1. Up to 1 it comes round in every loop.
        if (e > 1.0f)
        {
            test.passes = t0 < e && t >= e;
            test.overshoot = t - e;
        }
        else
        {
            const float i0 = std::trunc(t0);
            const float i1 = std::trunc(t);
            // Tests the loop in which the step began. For exit time 0.75, a step from 3.7 to 3.8
            // passes with overshoot 0.05. A step that runs past the loop's end still counts: 0.95
            // is crossed from 3.9 to 4.1.
            if (t0 - i0 < e && t - i0 >= e)
            {
                test.passes = true;
                test.overshoot = t - i0 - e;
            }
            else if (i0 != i1 && t0 - i1 < e && t - i1 >= e)
            {
                test.passes = true;
                test.overshoot = t - i1 - e;
            }
        }
    }
    if (test.passes)
        test.passes = ConditionsHold(transition.conditions, table, values);
    return test;
}

int32_t FindStateIndex(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.states.count; ++i)
    {
        const StateConstant& state = *constant.states[i];
        // Accepts a full path, path or name hash. The first state that matches any of them wins,
        // so a name used twice finds the earlier state.
        if (state.fullPathHash == id || state.pathHash == id || state.nameHash == id)
            return int32_t(i);
    }
    return -1;
}

// The active transition is kept as source and index, not as a pointer. Both are checked against
// the constant, and null means none, as during a goto.
const TransitionConstant* GetActiveTransition(const StateMachineConstant& constant, const StateMachineMemory& memory)
{
    const int32_t index = memory.m_TransitionIndex;
    if (index < 0)
        return nullptr;
    const int32_t source = memory.m_TransitionSourceStateIndex;
    const RelativePointerArray<TransitionConstant>* list = &constant.anyStateTransitions;
    if (source != -1)
    {
        if (source < 0 || uint32_t(source) >= constant.states.count)
            return nullptr;
        list = &constant.states[uint32_t(source)]->transitions;
    }
    return uint32_t(index) < list->count ? (*list)[uint32_t(index)].Get() : nullptr;
}

// ---- One frame ----

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    // Cleared ahead of the early return, so that an interruption of the last frame does not
    // linger.
    output.interrupted = 0;
    if (constant.states.count == 0 || workspace.table == nullptr || input.values == nullptr ||
        input.gotoRequest == nullptr)
    {
        // A machine that cannot run asks for no weight in any of its motion sets.
        for (float& weight : memory.m_MotionSetAutoWeightArray)
            weight = 0.0f;
        return;
    }
    Evaluation e{constant, input, output, memory, workspace, *workspace.table, *input.values};
    output.currentMessageMask = kStateMessageUnset;
    output.nextMessageMask = kStateMessageUnset;
    // Outside a transition the next side's masks stay as the last reset left them.
    const bool nextSideUnset = workspace.nextSideMasksUnset && memory.m_InTransition == 0 &&
                               memory.m_CleanAfterTransition == 0 && memory.m_ResetPlayableGraph == 0;
    for (uint32_t k = 0; k < e.MotionSets(); ++k)
    {
        SetClipMasks(e.Mixer(k, kCurrentSide), false, 0);
        if (!nextSideUnset)
            SetClipMasks(e.Mixer(k, kNextSide), false, 0);
    }
    // Assumed for the next frame. The steps below that touch the next side set it back to false.
    workspace.nextSideMasksUnset = true;
    // Must come before the current state is evaluated, because it brings that state's mixer to
    // input 0.
    if (memory.m_CleanAfterTransition != 0)
        CleanAfterTransition(e);
    // No weight on the current side of motion set 0 is taken as a sign that its clips may not be
    // bound yet.
    if (!CurrentSideWeighted(e, 0) || memory.m_ResetPlayableGraph != 0)
        BindStateClips(e, kCurrentSide);
    for (uint32_t k = 0; k < e.MotionSets(); ++k)
        if (AnimationMixerPlayable* top = e.Top(k))
        {
            // The weights for a frame without a transition. AdvanceTransition overwrites them if
            // one is running.
            top->SetInputWeight(0, 1.0f);
            top->SetInputWeight(1, 0.0f);
        }
    // Saved before EvaluateState moves it on: the transition passes need both ends of the step to
    // see an exit time being crossed.
    const float currentPrevious = memory.m_CurrentStatePreviousTime;
    // In an interrupted transition the frozen pose stands in for the current state, so there is
    // nothing to advance.
    if (memory.m_InInterruptedTransition == 0)
        EvaluateState(e, kCurrentSide);
    for (uint32_t k = 0; k < e.MotionSets(); ++k)
        memory.m_MotionSetAutoWeightArray[k] = CurrentSideWeighted(e, k) ? 1.0f : 0.0f;
    // Read before BeginGoto, which sets m_InTransition itself.
    const bool wasInTransition = memory.m_InTransition != 0;
    BeginGoto(e);
    if (input.sender == nullptr)
        return;
    const ListResult taken = RunTransitionPasses(e, currentPrevious, wasInTransition);
    if (e.SenderInvalid())
        return;
    // The pose has to change places before AdvanceTransition sets the top weights, which go by
    // input number.
    FreezeInterruptedPose(e);
    if (memory.m_InTransition != 0)
        AdvanceTransition(e, taken);
}

// ---- Workspace ----

void CreateBlendTreeWorkspaceSet(StateMachineWorkspace& workspace, uint32_t motionSets, uint32_t leafRecords,
                                 uint32_t scratchSize, memory::Allocator& allocator)
{
    // All motion sets get the same sizes, so leafRecords and scratchSize must cover the largest
    // tree the machine can evaluate.
    workspace.motionSetCount = motionSets;
    workspace.sources = memory::NewArray<BlendTreeSources*>(allocator, motionSets);
    workspace.results = memory::NewArray<BlendTreeResult*>(allocator, motionSets);
    workspace.scratches = memory::NewArray<BlendTreeScratch*>(allocator, motionSets);
    for (uint32_t k = 0; k < motionSets; ++k)
    {
        workspace.sources[k] = CreateBlendTreeSources(allocator);
        workspace.results[k] = CreateBlendTreeResult(leafRecords, allocator);
        workspace.scratches[k] = CreateBlendTreeScratch(scratchSize, allocator);
    }
}

void DestroyBlendTreeWorkspaceSet(StateMachineWorkspace& workspace, memory::Allocator& allocator)
{
    // The records go before the arrays that point to them. CreateBlendTreeWorkspaceSet does the
    // reverse.
    for (uint32_t k = 0; k < workspace.motionSetCount; ++k)
    {
        DestroyBlendTreeSources(workspace.sources[k], allocator);
        DestroyBlendTreeResult(workspace.results[k], allocator);
        DestroyBlendTreeScratch(workspace.scratches[k], allocator);
    }
    allocator.Deallocate(workspace.sources);
    allocator.Deallocate(workspace.results);
    allocator.Deallocate(workspace.scratches);
}

namespace
{
// Sums what passes through it, each piece at its alignment, as one block would hold it.
class MeasuringAllocator final : public memory::Allocator
{
public:
    explicit MeasuringAllocator(memory::Allocator& inner) : m_Inner(inner) {}
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        // Rounds up to the alignment, then adds the size: from a total of 10, a piece of 12 bytes
        // aligned to 8 starts at 16 and ends at 28.
        total = (total + alignment - 1) / alignment * alignment + size;
        return m_Inner.Allocate(size, alignment);
    }
    void Deallocate(void* pointer) override { m_Inner.Deallocate(pointer); }
    uint64_t total = 0;

private:
    memory::Allocator& m_Inner;
};

// Hands out one block's pieces in order; they go with the block.
class CarvingAllocator final : public memory::Allocator
{
public:
    CarvingAllocator(void* block, uint64_t size) : m_Block(static_cast<uint8_t*>(block)), m_Size(size) {}
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        // Uses the same rounding as MeasuringAllocator, and the two must stay alike or the
        // measured size no longer fits. Offsets are aligned from the start of the block, so the
        // block must be at least as strictly aligned as its pieces.
        m_Used = (m_Used + alignment - 1) / alignment * alignment;
        ROVED_ASSERT(m_Used + size <= m_Size);
        void* piece = m_Block + m_Used;
        m_Used += size;
        return piece;
    }
    void Deallocate(void*) override {}

private:
    uint8_t* m_Block;
    uint64_t m_Size;
    uint64_t m_Used = 0;
};

// The bool run of a memory's values is sized from its parameter table, so the
// reset flags are too: the stored default values may hold fewer bools, or none.
uint32_t CountBoolSlots(const ParameterTable* table)
{
    uint32_t count = 0;
    if (table != nullptr)
        for (const ParameterEntry& entry : table->entries)
            if (entry.type == kParameterBool || entry.type == kParameterTrigger)
                ++count;
    return count;
}

// Runs twice for each workspace, so it must ask for the same pieces in the same order both times.
// Sizes therefore depend on the constant alone, and the workspace record is the first piece.
ControllerWorkspace* BuildControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = memory::NewRecord<ControllerWorkspace>(allocator);
    const uint32_t count = constant.stateMachines.count;
    workspace->stateMachineCount = count;
    workspace->stateMachines = memory::NewArray<StateMachineWorkspace*>(allocator, count);
    workspace->outputs = memory::NewArray<StateMachineOutput*>(allocator, count);
    workspace->triggerResetCount = CountBoolSlots(constant.parameters.Get());
    workspace->triggerResetFlags = memory::NewArray<uint8_t>(allocator, workspace->triggerResetCount);
    uint32_t largestMotionSets = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const StateMachineConstant& stateMachine = *constant.stateMachines[i];
        largestMotionSets = std::max(largestMotionSets, stateMachine.motionSetCount);
        // Records and scratch start at 1, so a machine without trees still gets a valid size.
        uint32_t records = 1, scratch = 1, nodes = 0;
        for (const RelativePointer<StateConstant>& state : stateMachine.states)
            for (const RelativePointer<BlendTreeData>& tree : state->blendTrees)
            {
                // The maximum is enough, not the sum: a motion set evaluates one tree at a time,
                // and the space is used again for the next.
                records = std::max(records, CountBlendTreeLeaves(*tree));
                scratch = std::max(scratch, BlendTreeScratchSize(*tree));
                nodes = std::max(nodes, tree->nodeCount);
            }
        StateMachineWorkspace* smWorkspace = memory::NewRecord<StateMachineWorkspace>(allocator);
        CreateBlendTreeWorkspaceSet(*smWorkspace, stateMachine.motionSetCount, records, scratch, allocator);
        smWorkspace->largestNodeCount = nodes;
        workspace->stateMachines[i] = smWorkspace;
        workspace->outputs[i] = memory::NewRecord<StateMachineOutput>(allocator);
        *workspace->outputs[i] = StateMachineOutput{};
    }
    // One weight array serves all the state machines, so it is as long as the largest number of
    // motion sets.
    workspace->motionSetWeights = memory::NewArray<float>(allocator, largestMotionSets);
    return workspace;
}

// Frees the pieces one by one, which suits the measuring build, where each is an allocation of its
// own. The workspace record goes last because the others are reached through it.
void FreeControllerWorkspaceRecords(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    for (uint32_t i = 0; i < workspace->stateMachineCount; ++i)
    {
        allocator.Deallocate(workspace->outputs[i]);
        StateMachineWorkspace* smWorkspace = workspace->stateMachines[i];
        DestroyBlendTreeWorkspaceSet(*smWorkspace, allocator);
        allocator.Deallocate(smWorkspace);
    }
    allocator.Deallocate(workspace->motionSetWeights);
    allocator.Deallocate(workspace->triggerResetFlags);
    allocator.Deallocate(workspace->stateMachines);
    allocator.Deallocate(workspace->outputs);
    allocator.Deallocate(workspace);
}
} // namespace

// The workspace is one block: every state machine evaluation reads most of its
// records, and thirty small blocks spread over the heap's size classes cost a
// cache miss each in every frame of every instance. Built once to measure it,
// freed, then built again in the block (the workspace record first).
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator)
{
    MeasuringAllocator measuring(allocator);
    // This first build exists just to be measured. The sum in measuring remains after its pieces
    // are freed.
    FreeControllerWorkspaceRecords(BuildControllerWorkspace(constant, measuring), measuring);
    constexpr uint64_t kCacheLine = 64;
    void* block = allocator.Allocate(measuring.total, kCacheLine);
    CarvingAllocator carving(block, measuring.total);
    ControllerWorkspace* workspace = BuildControllerWorkspace(constant, carving);
    // DestroyControllerWorkspace frees the block through the workspace pointer, so the two
    // addresses must be equal.
    ROVED_ASSERT(static_cast<void*>(workspace) == block);
    return workspace;
}

// The allocator must be the one given to CreateControllerWorkspace, as the whole block goes back
// in a single call.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    // Every record lies in the block that starts with the workspace record.
    allocator.Deallocate(workspace);
}
