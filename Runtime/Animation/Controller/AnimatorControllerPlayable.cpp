/*
 * Plays an animator controller as a playable: it builds a mixer graph from the controller's
 * constant data, steps the state machines and turns their results into layer weights. Rebuild
 * creates the goto table, memory and workspace, then BuildGraph hangs a layer mixer below this
 * playable, with a top mixer for each layer. Update runs EvaluateStateMachines, which consumes
 * parameters and goto requests, and Evaluate writes curve-driven values back into the parameters.
 * Behaviour messages run script code that can change the controller, so IsValid() is checked again
 * after them. Recorded memory can replace the live one, which holds off unforced updates until
 * EndPlayback.
 */
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerParameters.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Instantiate/Instantiate.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace vuzezuz;

namespace
{
// The nodes of the sub-graph are made through this helper, so that they all carry the same
// controller locks.
template <class T> T* NewGraphPlayable()
{
    T* playable = new T();
    playable->SetLocks(kControllerGraphLocks);
    return playable;
}
} // namespace

AnimatorControllerPlayable::AnimatorControllerPlayable()
    : AnimationPlayable(Playable::kLockInputs | Playable::kLockInputWeights, kType)
{
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    // The clip playables point into the controller memory, so the graph is torn down while that
    // memory still exists.
    DestroySubGraph();
    ReleaseControllerData();
}

// ---- Controller ----

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    // Setting the same controller again keeps the running state. New constant data inside the same
    // controller is noticed by CheckControllerChanged instead.
    if (controller == m_Controller)
        return;
    m_Controller = controller;
    Rebuild();
}

void AnimatorControllerPlayable::ReleaseControllerData()
{
    // The goto table, memory and workspace are owned here and destroyed. The constant belongs to
    // the controller, so its pointer is only dropped.
    DestroyGotoTable(m_GotoTable, m_Allocator);
    FreeMemory();
    DestroyControllerWorkspace(m_Workspace, m_Allocator);
    m_GotoTable = nullptr;
    m_Workspace = nullptr;
    m_Constant = nullptr;
    // These are plain pointers to nodes of the sub-graph, which DestroySubGraph destroys, so they
    // must not be kept for the next graph.
    m_TopMixers.clear();
}

// Starts over from the current controller: parameters, states and pending goto requests are lost,
// since the memory and the goto table are created anew. With a null controller it serves as a full
// reset, because BuildGraph then destroys the old graph and returns.
void AnimatorControllerPlayable::Rebuild()
{
    ReleaseControllerData();
    if (m_Controller != nullptr)
    {
        m_Constant = m_Controller->GetControllerConstant(true);
        if (m_Constant != nullptr)
        {
            m_GotoTable = CreateGotoTable(*m_Constant, m_Allocator);
            m_Memory = CreateControllerMemory(*m_Constant, m_Allocator);
            m_Workspace = CreateControllerWorkspace(*m_Constant, m_Allocator);
        }
        else
            WarningString(Format("The Animator Controller (%s) you have used is not valid. Animations will not play",
                                 m_Controller->GetName()));
    }
    RefreshClips();
    BuildGraph();
}

// Keeps m_ClipConstants parallel to m_Clips: the same index means the same clip in both, and a
// missing clip keeps its place as null so that later indices do not shift.
void AnimatorControllerPlayable::RefreshClips()
{
    m_Clips.clear();
    if (m_Controller != nullptr)
        m_Controller->GetClipReferences(m_Clips);
    m_ClipConstants.resize(m_Clips.size());
    for (size_t i = 0; i < m_Clips.size(); ++i)
        m_ClipConstants[i] = m_Clips[i] != nullptr ? m_Clips[i]->GetClipConstant() : nullptr;
}

void AnimatorControllerPlayable::CheckControllerChanged()
{
    // Compares addresses only: a controller that now hands out another constant makes the goto
    // table, memory and workspace built from the old one unusable.
    if (m_Controller != nullptr && m_Controller->GetControllerConstant(false) != m_Constant)
        Rebuild();
}

// ---- Sub-graph ----

void AnimatorControllerPlayable::DestroySubGraph()
{
    for (int32_t i = GetInputCount() - 1; i >= 0; --i)
    {
        Playable* held = GetInput(i);
        // The input is looked up before the disconnect, because afterwards this slot no longer
        // leads to it.
        AnimationPlayable* input = HoldsPlayable(held) ? held->AsAnimationPlayable() : nullptr;
        DisconnectAnimationInput(this, i);
        if (input != nullptr)
        {
            ReleasePlayableTree(*input);
            input->DestroyTree();
        }
    }
}

// Builds one side of a layer's transition: the clip inputs first, then one pose input behind them.
// With clipPlayables 3, inputs 0 to 2 are clips and input 3 is the pose. All weights start at 0,
// so the mixer contributes nothing until the state machine sets them.
AnimationMixerPlayable* AnimatorControllerPlayable::BuildStateMixer(uint32_t clipPlayables)
{
    auto* mixer = NewGraphPlayable<AnimationMixerPlayable>();
    for (uint32_t j = 0; j < clipPlayables; ++j)
    {
        auto* clip = NewGraphPlayable<AnimationClipPlayable>();
        // The qualified call sets the state on the base class directly and passes by any override
        // in the clip playable.
        clip->Playable::SetPlayState(0);
        // An index of -1 appends, so the clip just connected is input j, whose weight is set next.
        ConnectAnimationPlayable(clip, mixer, 0, -1);
        mixer->SetInputWeight(int32_t(j), 0.0f);
    }
    ConnectAnimationPlayable(NewGraphPlayable<AnimationPosePlayable>(), mixer, 0, -1);
    mixer->SetInputWeight(int32_t(clipPlayables), 0.0f);
    return mixer;
}

void AnimatorControllerPlayable::BuildGraph()
{
    DestroySubGraph();
    if (m_Controller == nullptr || m_Constant == nullptr)
        return;
    auto* layerMixer = NewGraphPlayable<AnimationLayerMixerPlayable>();
    // After a rebuild the emptied slot 0 is still there and is used again; only the first build
    // has to append one. GetLayerMixer relies on the layer mixer being input 0.
    ConnectAnimationPlayable(layerMixer, this, 0, GetInputCount() == 0 ? -1 : 0);
    // Indexed by state machine, then by motion set. Entries that no layer claims stay null, and
    // users of the table must allow for that.
    m_TopMixers.assign(m_Constant->stateMachines.count, {});
    for (uint32_t i = 0; i < m_Constant->stateMachines.count; ++i)
        m_TopMixers[i].assign(m_Constant->stateMachines[i]->motionSetCount, nullptr);
    for (const RelativePointer<LayerConstant>& layer : m_Constant->m_LayerArray)
    {
        const uint32_t t = layer->stateMachineIndex;
        const uint32_t u = layer->motionSetIndex;
        auto* top = NewGraphPlayable<AnimationMixerPlayable>();
        // A top mixer is appended even for a layer without a known state machine, so that input l
        // of the layer mixer is always layer l.
        ConnectAnimationPlayable(top, layerMixer, 0, -1);
        const bool known = t < m_Constant->stateMachines.count && u < m_TopMixers[t].size();
        // Both state mixers get enough clip inputs for the largest node count of the machine, so
        // changing state needs no new playables.
        const uint32_t clipPlayables = known ? m_Workspace->stateMachines[t]->largestNodeCount : 0;
        // The new graph starts on its first state mixer alone, so an interrupted transition noted
        // for the previous graph no longer applies.
        if (known)
            m_Memory->m_StateMachineMemory[t]->m_InInterruptedTransition = 0;
        // Inputs 0 and 1 are the two state mixers and input 2 is a pose. RepointClipMemories
        // depends on this order.
        ConnectAnimationPlayable(BuildStateMixer(clipPlayables), top, 0, -1);
        ConnectAnimationPlayable(BuildStateMixer(clipPlayables), top, 0, -1);
        ConnectAnimationPlayable(NewGraphPlayable<AnimationPosePlayable>(), top, 0, -1);
        top->SetInputWeight(0, 1.0f);
        top->SetInputWeight(1, 0.0f);
        top->SetInputWeight(2, 0.0f);
        // The connections made while building are not to be taken for a later change of inputs.
        top->ClearInputsChanged();
        if (known)
            m_TopMixers[t][u] = top;
    }
}

AnimationLayerMixerPlayable* AnimatorControllerPlayable::GetLayerMixer() const
{
    return GetInputCount() > 0 ? AnimationPlayableAs<AnimationLayerMixerPlayable>(GetInput(0)) : nullptr;
}

// ---- Frames ----

void AnimatorControllerPlayable::PrepareFrame(const FrameData& frame)
{
    if (GetPlayState() == 1)
        Update(frame, false);
}

void AnimatorControllerPlayable::SetPlayState(int32_t state)
{
    // Only this playable's own state: the state machines drive the inputs.
    Playable::SetPlayState(state);
}

// Runs the state machines at most once per frameID, so several calls in one frame do not advance
// time twice. With force set, both the frame check and the playback check are passed over.
void AnimatorControllerPlayable::Update(const FrameData& frame, bool force)
{
    if (!IsValid() || GetInputCount() == 0)
        return;
    if (frame.frameID == m_LastUpdateId && !force)
        return;
    m_LastUpdateId = frame.frameID;
    CheckControllerChanged();
    // Validity is tested again because the check above may have rebuilt from a controller without
    // usable data. During playback the memory comes from a recording, and an unforced step would
    // advance it away from the recorded frame.
    if (!IsValid() || (m_Memory->m_InPlayback != 0 && !force))
        return;
    const float delta = float(frame.time - frame.previousTime);
    // m_FirstEval goes from 0 to 1 at the first update with a nonzero step and stays 1 until
    // AdvanceFirstEval makes it 2. Updates with a zero step leave it at 0.
    if (m_Memory->m_FirstEval == 0 && delta != 0.0f)
        m_Memory->m_FirstEval = 1;
    EvaluateStateMachines(delta);
}

void AnimatorControllerPlayable::AdvanceFirstEval()
{
    if (m_Memory != nullptr && m_Memory->m_FirstEval == 1)
        m_Memory->m_FirstEval = 2;
}

void AnimatorControllerPlayable::SetSpeed(float speed)
{
    // The speed is kept in the goto table and read from there for each state machine, so the call
    // has no effect while there is no table.
    if (m_GotoTable != nullptr)
        m_GotoTable->speed = speed;
}

// Steps each state machine that has an owning layer, then clears the used triggers, and last
// writes the layer weights into the layer mixer. The order matters: the weights are computed from
// values that the state machines update in their memory.
void AnimatorControllerPlayable::EvaluateStateMachines(float deltaTime)
{
    if (!IsValid() || m_Constant == nullptr)
        return;
    // The flags are shared by all state machines and gathered over the whole loop, so they are
    // cleared once here and not per machine.
    std::fill(m_Workspace->triggerResetFlags, m_Workspace->triggerResetFlags + m_Workspace->triggerResetCount, 0);
    // The clip constants are fetched again for each evaluation, so that no pointer from an earlier
    // frame is used after a clip's data has changed.
    for (size_t i = 0; i < m_Clips.size(); ++i)
        m_ClipConstants[i] = m_Clips[i] != nullptr ? m_Clips[i]->GetClipConstant() : nullptr;
    const uint32_t layerCount = m_Constant->m_LayerArray.count;
    for (uint32_t i = 0; i < m_Constant->stateMachines.count; ++i)
    {
        const StateMachineConstant& stateMachine = *m_Constant->stateMachines[i];
        StateMachineInput input;
        input.deltaTime = deltaTime;
        input.clips = StateMachineClipList{m_Clips.data(),
                                           BlendClipList{m_ClipConstants.data(), uint32_t(m_ClipConstants.size())}};
        input.clipOverrides = m_Controller->GetClipOverrides();
        input.speed = m_GotoTable->speed;
        input.values = m_Memory->m_Values.Get();
        input.firstEvaluation = m_Memory->m_FirstEval;
        input.sender = this;
        float* weights = m_Workspace->motionSetWeights;
        // The weight buffer is one scratch array for all state machines, so the part this machine
        // uses is cleared before its layers fill it.
        std::fill(weights, weights + stateMachine.motionSetCount, 0.0f);
        for (uint32_t l = 0; l < layerCount; ++l)
        {
            const LayerConstant& layer = *m_Constant->m_LayerArray[l];
            if (layer.stateMachineIndex != i || layer.motionSetIndex >= stateMachine.motionSetCount)
                continue;
            // Motion set 0 marks the layer that owns the state machine: it supplies the goto
            // request and always counts fully. Other motion sets belong to synchronised layers,
            // which count only if they affect timing. For an owner and a synchronised layer of
            // weight 0.5 the weights are 1 and 0.5, or 1 and 0 when the second does not affect
            // timing.
            if (layer.motionSetIndex == 0)
            {
                weights[0] = 1.0f;
                input.gotoRequest = &m_GotoTable->requests[l];
                input.ownerLayer = int32_t(l);
            }
            else if (layer.syncAffectsTiming != 0)
                weights[layer.motionSetIndex] = m_Memory->m_LayerWeights[l];
        }
        input.motionSetWeights = weights;
        StateMachineWorkspace& workspace = *m_Workspace->stateMachines[i];
        workspace.table = m_Constant->parameters.Get();
        workspace.triggerResetFlags = m_Workspace->triggerResetFlags;
        workspace.triggerResetCount = m_Workspace->triggerResetCount;
        StateMachineOutput& output = *m_Workspace->outputs[i];
        output.topMixers = m_TopMixers[i].data();
        // Without an owning layer there is no goto request to read, and the machine is not
        // stepped.
        if (input.gotoRequest != nullptr)
            EvaluateStateMachine(stateMachine, input, output, *m_Memory->m_StateMachineMemory[i], workspace);
        // PlayFrame sets this flag in a recorded memory, and the evaluation after loading it is
        // the one that sees it. Clearing it here makes the request last for one evaluation.
        m_Memory->m_StateMachineMemory[i]->m_ResetPlayableGraph = 0;
        // The evaluation gets this playable as its sender and can send messages to scripts. If one
        // of them takes the controller away, the memory and workspace used below are gone.
        if (!IsValid())
            return;
    }
    ParameterValueArray& values = *m_Memory->m_Values;
    // Triggers are stored among the bool values. Clearing them here, after the loop, leaves a
    // trigger used by one state machine still set for the machines stepped after it in the same
    // frame.
    for (uint32_t slot = 0; slot < m_Workspace->triggerResetCount && slot < values.m_BoolValues.count; ++slot)
        if (m_Workspace->triggerResetFlags[slot] != 0)
            values.m_BoolValues[slot] = 0;
    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (layerMixer == nullptr)
        return;
    for (uint32_t l = 0; l < layerCount && int32_t(l) < layerMixer->GetInputCount(); ++l)
    {
        const LayerConstant& layer = *m_Constant->m_LayerArray[l];
        float weight = 1.0f;
        // Layer 0 is the base and always has weight 1. For the others the state machine's
        // automatic weight scales the layer's own: 0.5 times 0.8 gives 0.4. A layer without a
        // known state machine or motion set gets 0 and does not show.
        if (l != 0)
        {
            const uint32_t t = layer.stateMachineIndex;
            const bool known = t < m_Constant->stateMachines.count &&
                               layer.motionSetIndex < m_Memory->m_StateMachineMemory[t]->m_MotionSetAutoWeightArray.count;
            const float autoWeight =
                known ? m_Memory->m_StateMachineMemory[t]->m_MotionSetAutoWeightArray[layer.motionSetIndex] : 0.0f;
            weight = autoWeight * m_Memory->m_LayerWeights[l];
        }
        layerMixer->SetInputWeight(int32_t(l), weight);
        LayerSettings& settings = layerMixer->GetLayerSettings(int32_t(l));
        settings.additive = layer.blendingMode == 1;
        // No skeleton mask keeps a layer's generic root motion out of the blend.
        settings.motion = true;
    }
}

void AnimatorControllerPlayable::Release()
{
    // For a bound playable the controller is dropped before the base class releases it, and
    // Rebuild then frees the graph, the memory and the workspace.
    if (m_Bound && m_Controller != nullptr)
    {
        m_Controller = nullptr;
        Rebuild();
    }
    AnimationPlayable::Release();
}

const AnimationSetBindings* AnimatorControllerPlayable::GetAnimationSetBindings() const
{
    const ClipBindingSet* set = m_Controller != nullptr ? m_Controller->GetAnimationSet() : nullptr;
    return set != nullptr ? set->animationSet : nullptr;
}

// Evaluates the inputs first, since their output holds the animated values, then copies the curves
// that drive controller parameters into the parameter memory. The state machines see these values
// at their next evaluation.
void AnimatorControllerPlayable::Evaluate(const AnimatorEvaluationContext& constant,
                                          const AnimationFrameInput& input, AnimationOutput& output)
{
    EvaluateAnimationInputs(*this, constant, input, output);
    if (!IsValid() || m_Controller == nullptr || constant.valueTable == nullptr)
        return;
    const AnimationSetBindings* bindings = GetAnimationSetBindings();
    if (bindings == nullptr || bindings->parameterCurveMap == nullptr)
        return;
    const ParameterTable& parameters = *m_Constant->parameters;
    ParameterValueArray& values = *m_Memory->m_Values;
    const ParameterValueArray& animated = *output.set->values;
    for (uint32_t p = 0; p < bindings->parameterCount && p < parameters.entries.count; ++p)
    {
        // The map leads from a parameter to an entry in the value table: 5 at position 2 means
        // that entry 5 drives parameter 2. A negative entry marks a parameter without a curve.
        const int32_t curve = bindings->parameterCurveMap[p];
        if (curve < 0 || uint32_t(curve) >= constant.valueTable->entries.count)
            continue;
        const ParameterEntry& target = parameters.entries[p];
        const ParameterEntry& source = constant.valueTable->entries[uint32_t(curve)];
        // Values are copied only between equal types, float to float or int to int. Bools and
        // triggers are left as they are. The index inside each entry selects the slot in the array
        // of that type, so the two sides usually differ.
        if (target.type == kParameterFloat && source.type == kParameterFloat)
            values.m_FloatValues[target.index] = animated.m_FloatValues[source.index];
        else if (target.type == kParameterInt && source.type == kParameterInt)
            values.m_IntValues[target.index] = animated.m_IntValues[source.index];
    }
}

void AnimatorControllerPlayable::CollectClips(std::vector<AnimationClip*>& clips)
{
    if (!IsValid())
        return;
    for (AnimationClip* clip : m_Clips)
        if (clip != nullptr)
            clips.push_back(clip);
}

// Prepares the layer mixer if it still needs it, takes over its pending state and gives each layer
// its body mask.
void AnimatorControllerPlayable::PrepareEvaluation(const PoseOutputSet*)
{
    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (!IsValid() || layerMixer == nullptr)
        return;
    ClearInputsChanged();
    if (layerMixer->IsPreparePending())
        layerMixer->PrepareLayers();
    // If the layer mixer is still pending after the attempt, this playable stays pending too.
    m_PreparePending = layerMixer->IsPreparePending();
    const int32_t layers = std::min(layerMixer->GetInputCount(), int32_t(m_Constant->m_LayerArray.count));
    // The mask is not copied: the settings point into the controller's constant, so they must not
    // outlive it.
    for (int32_t l = 0; l < layers; ++l)
        layerMixer->GetLayerSettings(l).bodyMask = &m_Constant->m_LayerArray[uint32_t(l)]->bodyMask;
}

void AnimatorControllerPlayable::Unbind()
{
    // If the constant has changed, the graph is rebuilt first, so that the base class unbinds the
    // current nodes.
    CheckControllerChanged();
    AnimationPlayable::Unbind();
}

// ---- Parameters ----

uint32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    return GetControllerFloat(m_Constant, m_Memory, id, value);
}

uint32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    return SetControllerFloat(m_Constant, m_Memory, GetAnimationSetBindings(), id, value);
}

uint32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    return GetControllerInt(m_Constant, m_Memory, id, value);
}

uint32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    return SetControllerInt(m_Constant, m_Memory, GetAnimationSetBindings(), id, value);
}

uint32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool& value) const
{
    return GetControllerBool(m_Constant, m_Memory, id, value);
}

uint32_t AnimatorControllerPlayable::SetBool(uint32_t id, bool value)
{
    return SetControllerBool(m_Constant, m_Memory, GetAnimationSetBindings(), id, value);
}

uint32_t AnimatorControllerPlayable::ResetTrigger(uint32_t id)
{
    // Setting and resetting a trigger share one function and differ only in the last argument. A
    // trigger that was set also falls back by itself once EvaluateStateMachines finds it flagged
    // as used.
    return SetControllerTrigger(m_Constant, m_Memory, GetAnimationSetBindings(), id,
                                false);
}

uint32_t AnimatorControllerPlayable::SetTrigger(uint32_t id)
{
    return SetControllerTrigger(m_Constant, m_Memory, GetAnimationSetBindings(), id,
                                true);
}

// ---- StateMachineBehaviours ----

namespace controller_behaviours
{
// Copies keep their own state per Animator; a class marked shared is used as is.
bool IsCopiedPerAnimator(Object* object)
{
    // BindBehaviours uses this to decide what to clone and ReleaseBehaviours to decide what to
    // destroy, so both must get the same answer for a behaviour. Null, objects that are no
    // MonoBehaviour and scripts without a cache count as not copied.
    if (object == nullptr || !object->IsMonoBehaviour())
        return false;
    const MonoScriptCache* cache = static_cast<MonoBehaviour*>(object)->GetScriptCache();
    return cache != nullptr && !cache->sharedBetweenAnimators;
}

constexpr uint32_t kCopiedBehaviourHideFlags = 61;

// The method-table entry of a message id; -1 for an unknown id.
int32_t MethodEntryOf(int32_t messageId)
{
    // Each id is a single bit, which lets SendDueSideMessages combine them in masks. Only one bit
    // may be passed here: 3, which is enter and exit together, gives -1.
    switch (messageId)
    {
    case 1: return kFirstModuleMethod + 0;  // OnStateEnter
    case 2: return kFirstModuleMethod + 1;  // OnStateExit
    case 4: return kFirstModuleMethod + 2;  // OnStateUpdate
    case 8: return kFirstModuleMethod + 3;  // OnStateMove
    case 16: return kFirstModuleMethod + 4; // OnStateIK
    case 32: return kFirstModuleMethod + 5; // OnStateMachineEnter
    case 64: return kFirstModuleMethod + 6; // OnStateMachineExit
    default: return -1;
    }
}
} // namespace controller_behaviours

void AnimatorControllerPlayable::CollectControllers(std::vector<AnimatorControllerPlayable*>& controllers)
{
    // This playable is added before anything the base class collects.
    controllers.push_back(this);
    AnimationPlayable::CollectControllers(controllers);
}

void AnimatorControllerPlayable::RegisterUsers(Object& user)
{
    if (m_Controller != nullptr)
        m_Controller->GetUsers().Link(user);
    AnimationPlayable::RegisterUsers(user);
}

// Fills m_Behaviours with one instance ID for each behaviour of the controller, cloning those that
// keep their own state. A list that is already filled is kept, so a second call does not clone
// again.
void AnimatorControllerPlayable::BindBehaviours(Object& context)
{
    using namespace controller_behaviours;
    if (!IsValid() || !m_Behaviours.empty() || m_Controller == nullptr)
        return;
    // Only the ID of the context is kept, and the object is looked up again for each message.
    m_BehaviourContextID = context.GetInstanceID();
    const std::vector<int32_t>& ids = m_Controller->GetBehaviourIDs();
    m_Behaviours.reserve(ids.size());
    for (int32_t id : ids)
    {
        Object* behaviour = DereferenceInstanceID(id);
        if (!IsCopiedPerAnimator(behaviour))
        {
            m_Behaviours.push_back(id);
            continue;
        }
        CloneRemapPairs pairs;
        Object* copy = CloneObject(*behaviour, nullptr, pairs);
        AwakeClonedObjects(pairs);
        if (copy == nullptr || !copy->IsMonoBehaviour())
        {
            // A failed copy still takes its place with an ID of 0. The lookup table addresses
            // behaviours by position, so leaving one out would send later messages to the wrong
            // behaviour.
            m_Behaviours.push_back(0);
            continue;
        }
        copy->SetHideFlags(kCopiedBehaviourHideFlags);
        m_Behaviours.push_back(copy->GetInstanceID());
    }
}

void AnimatorControllerPlayable::ReleaseBehaviours()
{
    using namespace controller_behaviours;
    std::vector<int32_t> behaviours;
    // The list is emptied before anything is destroyed, so code that runs during the destruction
    // finds no behaviours here.
    behaviours.swap(m_Behaviours);
    for (int32_t id : behaviours)
    {
        Object* behaviour = GetInstanceIDMap().Find(id);
        // Shared behaviours are used by other Animators as well and must survive. IDs that no
        // longer lead to an object are passed over by the same test.
        if (!IsCopiedPerAnimator(behaviour))
            continue;
        if (IGameObjectUtility* utility = GetGameObjectUtility())
            utility->DestroyObjectWithChecks(behaviour, false);
        else
            DeleteObject(behaviour);
    }
    m_BehaviourContextID = 0;
}

bool AnimatorControllerPlayable::SendStateMessage(const AnimatorStateInfo& info, int32_t layer, int32_t messageId)
{
    return SendStateMachineMessage(info.fullPathHash, layer, messageId, &info);
}

void AnimatorControllerPlayable::SendSubStateMachineMessage(uint32_t fullPathHash, int32_t layer, int32_t messageId)
{
    SendStateMachineMessage(fullPathHash, layer, messageId, nullptr);
}

const StateMachineBehaviourLookup* AnimatorControllerPlayable::GetBehaviourLookup() const
{
    return m_Controller != nullptr ? m_Controller->GetBehaviourLookup() : nullptr;
}

// Sends one message to the behaviours registered for the hash and layer. Returns true if at least
// one call ended without an exception; a failing behaviour does not keep the others from being
// called.
bool AnimatorControllerPlayable::SendStateMachineMessage(uint32_t hash, int32_t layer, int32_t messageId,
                                                         const AnimatorStateInfo* info)
{
    using namespace controller_behaviours;
    const StateMachineBehaviourLookup* lookup = GetBehaviourLookup();
    const StateMachineBehaviourLookup::Entry* entry = lookup != nullptr ? lookup->Find(hash, layer) : nullptr;
    if (entry == nullptr)
        return false;
    bool completed = false;
    // An entry is a range in the index list: first 4 and count 2 mean positions 4 and 5, and each
    // of these holds a position in the behaviour list.
    for (uint32_t i = entry->first; i < entry->first + entry->count && i < lookup->indices.size(); ++i)
    {
        // The behaviour called in the previous turn may have removed the controller, so validity
        // is tested before each call.
        if (!IsValid())
            break;
        const uint32_t index = lookup->indices[i];
        // The list is fetched again in each turn, because a call can change it.
        const std::vector<int32_t>& behaviours = GetBehaviours();
        if (index >= behaviours.size())
            continue;
        Object* object = GetInstanceIDMap().Find(behaviours[index]);
        auto* behaviour = object != nullptr && object->IsMonoBehaviour() ? static_cast<MonoBehaviour*>(object) : nullptr;
        if (behaviour == nullptr || !behaviour->HasInstance() || !behaviour->GetEnabled())
            continue;
        const int32_t entryIndex = MethodEntryOf(messageId);
        if (entryIndex < 0)
        {
            WarningString(Format("Unknow Message ID: %x", messageId), m_BehaviourContextID);
            continue;
        }
        ScriptingMethodPtr method = behaviour->GetMethod(entryIndex);
        // A behaviour that does not implement this message has no method and is passed over
        // without a warning.
        if (method == nullptr)
            continue;
        ScriptingInvocation call(behaviour->GetInstance(), method);
        call.contextInstanceID = behaviour->GetInstanceID();
        call.arguments.AddObject(GetOrCreateScriptingWrapper(GetInstanceIDMap().Find(m_BehaviourContextID)));
        // State messages pass the context object, the state info and the layer; state machine
        // messages pass the context object and the hash. The struct arguments are given by
        // address, so the locals stay in scope until after the call.
        AnimatorStateInfo stateInfo = info != nullptr ? *info : AnimatorStateInfo{};
        if (info != nullptr)
            call.arguments.AddStruct(&stateInfo);
        else
            call.arguments.AddInt(int32_t(hash));
        if (info != nullptr)
            call.arguments.AddInt(layer);
        PlayableHandle handle = GetHandle();
        // The playable handle is passed only to methods that declare it: that is the fourth
        // parameter of a state message and the third of a state machine message.
        if (ScriptingMethodGetParameterCount(method) == (info != nullptr ? 4 : 3))
            call.arguments.AddStruct(&handle);
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception);
        completed = completed || exception == nullptr;
    }
    return completed;
}

// Sends the messages that are both due on one side of a transition and asked for by the caller. If
// enter and update are due and the mask holds only enter, only enter is sent.
bool AnimatorControllerPlayable::SendDueSideMessages(int32_t mask, int32_t layer, int32_t sideMask, int32_t stateIndex)
{
    AnimatorStateInfo info;
    // The unset value is tested before the bits, because it is a marker and not a set of messages.
    // The state info is filled once, so all messages of this side report the same moment.
    if (sideMask == kStateMessageUnset || (sideMask & mask) == 0 || !FillStateInfo(layer, stateIndex, info))
        return false;
    bool sent = false;
    for (int32_t bit : {kStateMessageEnter, kStateMessageUpdate, kStateMessageExit, kStateMessageMove, kStateMessageIK})
    {
        if ((sideMask & mask & bit) == 0)
            continue;
        // The call stands first in the expression, so it still runs when an earlier message was
        // already sent.
        sent = SendStateMessage(info, layer, bit) || sent;
        if (!IsValid())
            break;
    }
    return sent;
}

bool AnimatorControllerPlayable::SendDueStateMessages(int32_t mask, int32_t layer)
{
    if (!IsValid() || m_Behaviours.empty())
        return false;
    bool sent = false;
    for (uint32_t l = 0; IsValid() && l < m_Constant->m_LayerArray.count; ++l)
    {
        // A negative layer means all layers.
        if (layer >= 0 && uint32_t(layer) != l)
            continue;
        const LayerConstant& layerConstant = *m_Constant->m_LayerArray[l];
        const uint32_t t = layerConstant.stateMachineIndex;
        // Synchronised layers share the state machine of the layer with motion set 0, so sending
        // for them too would repeat the same messages.
        if (layerConstant.motionSetIndex != 0 || t >= m_Workspace->stateMachineCount)
            continue;
        const StateMachineOutput& output = *m_Workspace->outputs[t];
        const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[t];
        // The current side exits the state the transition left; the next side is
        // the state entered, current already when its transition ended this frame.
        const int32_t current = (output.currentMessageMask & kStateMessageExit) != 0 ? memory.m_ExitStateIndex
                                                                                     : memory.m_CurrentStateIndex;
        const int32_t next = memory.m_InTransition != 0 ? memory.m_NextStateIndex : memory.m_CurrentStateIndex;
        // The next side's state and mask are read before the first messages go out, because those
        // run scripts that may free the memory and workspace.
        const int32_t nextMask = output.nextMessageMask;
        sent = SendDueSideMessages(mask, int32_t(l), output.currentMessageMask, current) || sent;
        if (IsValid())
            sent = SendDueSideMessages(mask, int32_t(l), nextMask, next) || sent;
    }
    return sent;
}

// ---- Layers and states ----

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    // With no valid controller the count is 0, so the layer index checks reject any index.
    return IsValid() ? int32_t(m_Constant->m_LayerArray.count) : 0;
}

bool AnimatorControllerPlayable::ValidateLayerIndex(int32_t layer) const
{
    ROVED_CHECK_WARNING_OBJECT(layer >= 0 && layer < GetLayerCount(),
                               m_Controller != nullptr ? m_Controller->GetInstanceID() : 0, false,
                               "Invalid Layer Index '%d'", layer);
    return true;
}

const StateMachineMemory* AnimatorControllerPlayable::GetLayerStateMachineMemory(int32_t layer) const
{
    // Unlike ValidateLayerIndex, this gives no warning for a bad index and just returns null.
    if (layer < 0 || layer >= GetLayerCount())
        return nullptr;
    const uint32_t t = m_Constant->m_LayerArray[uint32_t(layer)]->stateMachineIndex;
    return t < m_Memory->m_StateMachineMemory.count ? m_Memory->m_StateMachineMemory[t].Get() : nullptr;
}

bool AnimatorControllerPlayable::IsLayerInTransition(int32_t layer) const
{
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    return memory != nullptr && memory->m_InTransition != 0;
}

// The argument which selects the state: 0 is the current one, 1 the next one and any other value
// the state last left.
bool AnimatorControllerPlayable::GetAnimatorStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    if (memory == nullptr)
        return false;
    // Outside a transition there is no next state. The -1 makes FillStateInfo return false.
    const int32_t index = which == 0   ? memory->m_CurrentStateIndex
                          : which == 1 ? (memory->m_InTransition != 0 ? memory->m_NextStateIndex : -1)
                                       : memory->m_ExitStateIndex;
    return FillStateInfo(layer, index, info);
}

bool AnimatorControllerPlayable::FillStateInfo(int32_t layer, int32_t stateIndex, AnimatorStateInfo& info) const
{
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    const uint32_t t = m_Constant->m_LayerArray[uint32_t(layer)]->stateMachineIndex;
    const StateMachineConstant& stateMachine = *m_Constant->stateMachines[t];
    if (memory == nullptr || stateIndex < 0 || uint32_t(stateIndex) >= stateMachine.states.count)
        return false;
    const StateConstant& state = *stateMachine.states[uint32_t(stateIndex)];
    // Hashes, loop and speed are fixed data from the controller; time, length and speed multiplier
    // below come from the running state machine.
    info.nameHash = state.nameHash;
    info.pathHash = state.pathHash;
    info.fullPathHash = state.fullPathHash;
    info.tagHash = state.tagHash;
    info.loop = state.loop;
    info.speed = state.speed;
    if (stateIndex == memory->m_CurrentStateIndex)
    {
        info.normalizedTime = memory->m_CurrentStatePreviousTime;
        info.length = memory->m_CurrentStateDuration;
        info.speedMultiplier = memory->m_CurrentStateSpeedModifier;
    }
    else if (stateIndex == memory->m_NextStateIndex)
    {
        info.normalizedTime = memory->m_NextStatePreviousTime;
        info.length = memory->m_NextStateDuration;
        info.speedMultiplier = memory->m_NextStateSpeedModifier;
    }
    else
    {
        // A state that is neither current nor next has been left. It is reported as played through
        // once, with the length and speed multiplier kept from its exit.
        info.normalizedTime = 1.0f;
        info.length = memory->m_ExitStateDuration;
        info.speedMultiplier = memory->m_ExitStateSpeedModifier;
    }
    return true;
}

// Does not change the state itself: it checks the target and stores a request, which the next
// EvaluateStateMachines hands to the state machine. A second call for the same layer before then
// replaces the first.
bool AnimatorControllerPlayable::GotoState(int32_t layer, uint32_t stateId, float normalizedTime,
                                           float transitionDuration, float transitionTime)
{
    if (!IsValid())
        return false;
    // Layer -1 means that the caller names no layer. A state ID of 0 takes layer 0; otherwise the
    // first layer that owns a state machine containing the state is used. If none is found, layer
    // stays -1 and is rejected by the validation below.
    if (layer == -1)
    {
        if (stateId == 0)
            layer = 0;
        for (uint32_t l = 0; layer == -1 && l < m_Constant->m_LayerArray.count; ++l)
        {
            const LayerConstant& candidate = *m_Constant->m_LayerArray[l];
            if (candidate.motionSetIndex != 0 || candidate.stateMachineIndex >= m_Constant->stateMachines.count)
                continue;
            if (FindStateIndex(*m_Constant->stateMachines[candidate.stateMachineIndex], stateId) != -1)
                layer = int32_t(l);
        }
        if (layer == -1)
            WarningString("Animator.GotoState: State could not be found");
    }
    if (!ValidateLayerIndex(layer))
        return false;
    const LayerConstant& target = *m_Constant->m_LayerArray[uint32_t(layer)];
    if (target.stateMachineIndex == kNoIndex)
        return false;
    ROVED_CHECK_WARNING(target.stateMachineIndex < m_Constant->stateMachines.count, false,
                        "Animator.GotoState: Cannot find statemachine");
    // A synchronised layer follows the state machine of another layer and cannot be sent to a
    // state of its own.
    ROVED_CHECK_WARNING(target.motionSetIndex == 0, false, "Calling Animator.GotoState on Synchronize layer");
    StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[target.stateMachineIndex];
    // Negative infinity stands for a time that was not given. If the state is already the current
    // one, under any of its three hashes, it keeps running and the call succeeds without a
    // request. Otherwise the state starts at 0.
    if (normalizedTime == -std::numeric_limits<float>::infinity())
    {
        const StateMachineConstant& stateMachine = *m_Constant->stateMachines[target.stateMachineIndex];
        const int32_t current = memory.m_CurrentStateIndex;
        if (current >= 0 && uint32_t(current) < stateMachine.states.count)
        {
            const StateConstant& state = *stateMachine.states[uint32_t(current)];
            if (stateId == state.nameHash || stateId == state.pathHash || stateId == state.fullPathHash)
                return true;
        }
        normalizedTime = 0.0f;
    }
    memory.m_ActiveGotoState = 1;
    GotoRequest& request = m_GotoTable->requests[layer];
    request.stateId = stateId;
    request.normalizedTime = normalizedTime;
    request.transitionDuration = transitionDuration;
    request.transitionTime = transitionTime;
    return true;
}

// ---- Recorded memory ----

void AnimatorControllerPlayable::FreeMemory()
{
    // A nonzero block size means that the memory is one flat block from m_MemoryBlockAllocator.
    // With 0 it was made by CreateControllerMemory and has to be destroyed by the matching
    // function.
    if (m_MemoryBlockSize != 0)
        m_MemoryBlockAllocator->Deallocate(m_Memory);
    else
        DestroyControllerMemory(m_Memory, m_Allocator);
    m_Memory = nullptr;
    m_MemoryBlockSize = 0;
    m_MemoryBlockAllocator = nullptr;
}

// The blob becomes the memory, in a new 16-aligned block of the allocator.
void AnimatorControllerPlayable::AdoptMemoryBlock(const dynamic_array<uint8_t>& blob, memory::Allocator& allocator)
{
    // The old memory can go first because the blob is a separate copy, even when it was written
    // from that memory.
    FreeMemory();
    void* block = allocator.Allocate(blob.size(), 16);
    std::memcpy(block, blob.data(), blob.size());
    // The bytes can be used in place because the blob holds only relative pointers, which stay
    // right wherever the block lies.
    m_Memory = static_cast<ControllerMemory*>(block);
    m_MemoryBlockSize = blob.size();
    // The allocator is remembered because FreeMemory must return the block to it, so it has to
    // live at least as long as the block.
    m_MemoryBlockAllocator = &allocator;
}

// Clip playables keep their state machine's memory for their event windows.
void AnimatorControllerPlayable::RepointClipMemories()
{
    // Needs a memory to be present. It visits the two state mixers of each top mixer and skips the
    // pose inputs, which hold no such pointer.
    for (size_t t = 0; t < m_TopMixers.size() && t < m_Memory->m_StateMachineMemory.count; ++t)
    {
        const StateMachineMemory* memory = m_Memory->m_StateMachineMemory[t].Get();
        for (AnimationMixerPlayable* top : m_TopMixers[t])
            for (int32_t side = 0; top != nullptr && side < 2; ++side)
            {
                const AnimationPlayable* mixer = FindAnimationInput(*top, side);
                for (int32_t i = 0; mixer != nullptr && i < mixer->GetInputCount(); ++i)
                    if (auto* clip = AnimationPlayableAs<AnimationClipPlayable>(FindAnimationInput(*mixer, i)))
                        clip->SetStateMachineMemory(memory);
            }
    }
}

// Turns the separately allocated memory into one flat block with the same content, and does
// nothing if it is one already. Pointers into the old memory are invalid afterwards, so the clip
// playables are updated.
void AnimatorControllerPlayable::CompactControllerMemory()
{
    if (m_Memory == nullptr || m_MemoryBlockSize != 0)
        return;
    dynamic_array<uint8_t> blob;
    WriteControllerMemoryBlob(*m_Memory, blob);
    AdoptMemoryBlock(blob, m_Allocator);
    RepointClipMemories();
}

void AnimatorControllerPlayable::LoadRecordedControllerMemory(const ControllerMemory& source,
                                                               memory::Allocator& allocator)
{
    dynamic_array<uint8_t> blob;
    // The source is written out before the current memory is overwritten or freed.
    WriteControllerMemoryBlob(source, blob);
    // Blocks are 16-aligned from the start, so a recorded memory that fits goes
    // where the current one is.
    if (m_Memory != nullptr && m_MemoryBlockSize != 0 && m_MemoryBlockSize >= blob.size())
    {
        std::memcpy(m_Memory, blob.data(), blob.size());
        // The size now recorded is that of the content. If 900 bytes are loaded into a block of
        // 1024, a later memory of 1000 bytes gets a new block.
        m_MemoryBlockSize = blob.size();
    }
    else
        AdoptMemoryBlock(blob, allocator);
    // Set after the copy, which would otherwise overwrite it. From here on Update runs only when
    // forced.
    m_Memory->m_InPlayback = 1;
    // This is needed even when the block was reused, because the state machine memories can lie at
    // other offsets inside the new content.
    RepointClipMemories();
}

// Keeps the loaded memory, so normal updates go on from the recorded state.
void AnimatorControllerPlayable::EndPlayback()
{
    if (m_Memory != nullptr)
        m_Memory->m_InPlayback = 0;
}
