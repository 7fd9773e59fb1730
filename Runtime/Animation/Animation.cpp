/*
 * Plays legacy clips on a game object and its children. Clips become AnimationState objects on
 * demand in BuildStatesIfNeeded; m_States owns them together with the clones made by Queue.
 * UpdateAnimation advances the states, deletes the marked ones, starts queued clones and then
 * calls Sample, which writes blended curve values to the bound targets and lays additive states on
 * top. Changes do not rebind or sort at once: they raise bits in m_DirtyFlags, which Sample
 * settles before it reads a curve. With renderer-based culling, renderer events decide whether the
 * component stays in the update lists.
 */
#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

ROVED_IMPLEMENT_OBJECT_CLASS(Animation, "Animation", false)

namespace
{
// A state at or below this weight takes no part in sampling. It is also the limit below which
// ComputeBlendWeights will not divide by a weight sum.
constexpr float kMinimumWeight = 0.0001f;
// Bits of m_DirtyFlags: kDirtyBindings asks for RebuildBindings and kDirtyOrder for SortStates.
// Each of those functions clears its own bit when it has done its work.
constexpr int32_t kDirtyBindings = 1;
constexpr int32_t kDirtyOrder = 2;
constexpr int32_t kAnimatePhysicsChannel = 32;
constexpr int32_t kAwakeFromAnimation = 16;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int32_t kEulerOrderForLegacy = 4;
const char kQueuedCloneSuffix[] = " - Queued Clone";

double CurrentTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

bool IsTransformKind(int32_t kind)
{
    // Relies on the transform kinds being consecutive enumerators from position to Euler; a
    // transform kind outside that range would be handled as a float target.
    return kind >= kBindTransformPosition && kind <= kBindTransformEuler;
}

bool IsBlendCandidate(const AnimationState& state)
{
    // The blend mode is not tested here. CollectBlendStates and SampleAdditive each add that test,
    // while UpdateAnimation wants candidates of both modes.
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kMinimumWeight;
}

Quaternionf EulerDegreesToQuaternion(const Vector3f& degrees)
{
    return QuaternionFromEulerRad(degrees * kDegreesToRadians, RotationOrder(kEulerOrderForLegacy));
}

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = std::sqrt(Dot(q, q));
    // Blended rotations can cancel out to nearly zero length; dividing by that would give huge or
    // undefined components, so identity stands in.
    if (length < 0.00001f)
        return Quaternionf{0.0f, 0.0f, 0.0f, 1.0f};
    return Quaternionf{q.x / length, q.y / length, q.z / length, q.w / length};
}

// The value one state's curve gives a transform target.
Vector3f SampleVector(const void* curve, float time)
{
    // Curve slots hold const pointers, but Evaluate is called on a non-const curve, hence the
    // cast.
    return const_cast<Vector3Curve*>(static_cast<const Vector3Curve*>(curve))->curve.Evaluate(time);
}

Quaternionf SampleRotation(const void* curve, int32_t kind, float time)
{
    // The target's kind is all that tells which type the untyped pointer has: Vector3Curve for
    // Euler, QuaternionCurve otherwise. RebuildBindings fills the slots to match, and a wrong kind
    // here would read the wrong type.
    if (kind == kBindTransformEuler)
        return EulerDegreesToQuaternion(SampleVector(curve, time));
    return const_cast<QuaternionCurve*>(static_cast<const QuaternionCurve*>(curve))->curve.Evaluate(time);
}

float SampleFloat(const void* curve, float time)
{
    return const_cast<FloatCurve*>(static_cast<const FloatCurve*>(curve))->curve.Evaluate(time);
}

Quaternionf FirstKeyRotation(const void* curve, int32_t kind)
{
    if (kind == kBindTransformEuler)
        return EulerDegreesToQuaternion(static_cast<const Vector3Curve*>(curve)->curve.GetKey(0).value);
    return static_cast<const QuaternionCurve*>(curve)->curve.GetKey(0).value;
}

// Blend weights of the member states (in sorted order): layers from the top take
// what they need, lower layers share the rest, and the result adds up to 1.
void ComputeBlendWeights(const std::vector<AnimationState*>& sorted, const std::vector<AnimationState*>& members,
                         std::vector<float>& weights, Animation::BlendScratch& scratch)
{
    std::vector<int32_t>& groupOfMember = scratch.groupOfMember;
    std::vector<float>& groupSums = scratch.groupSums;
    // The scratch vectors still hold the previous call's contents, so each is reset before use.
    // Keeping them between calls spares allocations for every target.
    groupOfMember.assign(members.size(), 0);
    groupSums.clear();
    int32_t group = -1;
    const AnimationState* previous = nullptr;
    for (AnimationState* state : sorted)
    {
        auto member = std::find(members.begin(), members.end(), state);
        if (member != members.end())
        {
            if (group < 0 || (previous != nullptr && previous->GetLayer() != state->GetLayer()))
            {
                ++group;
                groupSums.push_back(0.0f);
            }
            groupOfMember[size_t(member - members.begin())] = group;
            groupSums[size_t(group)] += state->GetWeight();
        }
        previous = state;
    }
    std::vector<float>& factors = scratch.factors;
    factors.assign(groupSums.size(), 0.0f);
    float remaining = 1.0f;
    // Group sums 0.25 and 0.5 give factors 1 and 0.75, since the first group leaves 0.75 of the
    // whole. A sum above 1 is scaled down and leaves nothing: a first group with sum 2 gets factor
    // 0.5 and later groups get 0.
    for (size_t g = 0; g < groupSums.size(); ++g)
    {
        factors[g] = remaining / std::max(groupSums[g], 1.0f);
        remaining = std::max(remaining - groupSums[g] * remaining, 0.0f);
    }
    weights.assign(members.size(), 0.0f);
    float sum = 0.0f;
    for (size_t i = 0; i < members.size(); ++i)
    {
        weights[i] = factors[size_t(groupOfMember[i])] * members[i]->GetWeight();
        sum += weights[i];
    }
    // Two members of weight 0.25 and 0.5 in those groups come to 0.25 and 0.375, then 0.4 and 0.6
    // after division by 0.625. A lone member ends at 1, so its curve drives the target fully even
    // at weight 0.5.
    for (float& weight : weights)
        weight = sum > kMinimumWeight ? weight / sum : 0.0f;
}

// Collects every Renderer of the game object and its descendants, depth first.
void CollectRenderers(Transform& transform, std::vector<Renderer*>& renderers)
{
    GameObject& gameObject = transform.GetGameObject();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID::Renderer))
            renderers.push_back(static_cast<Renderer*>(&gameObject.GetComponentAtIndex(i)));
    }
    for (Transform* child : transform.GetChildren())
        CollectRenderers(*child, renderers);
}
} // namespace

// ---- Stored form ----

template <class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", 0x800);
    transfer.Transfer(m_Animations, "m_Animations", 0x800);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", 0x800);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Version 2 kept a bool in place of the culling type.
        if (transfer.StoredVersionEquals(2))
        {
            // Set before the regular m_CullingType transfer below, so a value that is found there
            // still has the last word.
            bool onlyIfVisible = false;
            if (transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible"))
                m_CullingType = onlyIfVisible ? kCullingBasedOnRenderers : kCullingAlwaysAnimate;
        }
    }
    transfer.Transfer(m_CullingType, "m_CullingType");
    if constexpr (TransferFunction::kIsReading)
    {
        // Stored values 2 and 3 are folded into renderer-based culling, so the rest of the class
        // need not handle them.
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = kCullingBasedOnRenderers;
    }
}

ROVED_IMPLEMENT_TRANSFER(Animation)

// ---- Life cycle ----

Animation::Animation(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Animation::~Animation()
{
    // After CleanupBeforeDelete both calls find empty lists and do nothing; they matter for an
    // object destroyed without it.
    StopWatchingRenderers();
    DeleteStates();
}

void Animation::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Awake can run more than once, so old callbacks are dropped first. With no states yet,
    // watching starts later, in BuildStatesIfNeeded.
    StopWatchingRenderers();
    if (m_CullingType == kCullingBasedOnRenderers && !m_States.empty())
        StartWatchingRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    if ((awakeMode & (1 | 4 | 8)) != 0 && m_PlayAutomatically && gameObject != nullptr &&
        gameObject->IsActiveInHierarchy())
        PlayDefault(kStopAll);
}

void Animation::CleanupBeforeDelete()
{
    // Leaves the update lists before its states are deleted, so no update can reach a
    // half-dismantled component.
    if (GetAnimationUpdateLists() != nullptr)
        GetAnimationUpdateLists()->Remove(*this);
    StopWatchingRenderers();
    // The states leave their clips' lists of users here, on the deleting thread:
    // the destructor may run later on the batch-deletion thread, when the clips
    // are being deleted themselves.
    DeleteStates();
    Super::CleanupBeforeDelete();
}

void Animation::OnGameObjectDeactivated(int32_t deactivationMode)
{
    // Stops the states but keeps them. The targets are dropped and the bindings marked dirty, so
    // the hierarchy is searched afresh when sampling resumes.
    StopAllStates();
    m_Queue.clear();
    m_Targets.clear();
    m_DirtyFlags |= kDirtyBindings;
    Super::OnGameObjectDeactivated(deactivationMode);
}

void Animation::AddToManagers()
{
    AnimationUpdateLists* lists = GetAnimationUpdateLists();
    if (lists == nullptr)
        return;
    // Removing first makes this a refresh that can be called repeatedly: the component is never
    // listed twice, changes list when m_AnimatePhysics changes, and drops out when a condition
    // below no longer holds.
    lists->Remove(*this);
    GameObject* gameObject = GetGameObjectPtr();
    const bool shown = m_Visible || m_CullingType == kCullingAlwaysAnimate;
    if (GetEnabled() && shown && gameObject != nullptr && gameObject->IsActiveInHierarchy() && !m_States.empty())
        lists->Add(*this, m_AnimatePhysics);
}

void Animation::RemoveFromManagers()
{
    if (GetAnimationUpdateLists() != nullptr)
        GetAnimationUpdateLists()->Remove(*this);
}

void Animation::SetClips(const std::vector<PPtr<AnimationClip>>& clips)
{
    m_Animations = clips;
    // The new states are built on next use. AnimationState pointers handed out earlier are dead
    // after this call.
    DeleteStates();
}

void Animation::SetAnimatePhysics(bool physics)
{
    m_AnimatePhysics = physics;
    // The physics flag selects the update list, so a component already added has to be entered
    // again.
    if (IsAddedToManagers())
        AddToManagers();
}

void Animation::SetCullingType(int32_t type)
{
    m_CullingType = type;
    StopWatchingRenderers();
    if (type == kCullingBasedOnRenderers && !m_States.empty())
        StartWatchingRenderers();
    if (IsAddedToManagers())
        AddToManagers();
}

// ---- States ----

void Animation::DeleteStates()
{
    for (AnimationState* state : m_States)
        delete state;
    // The queue points at clones owned by m_States, so it has to be emptied together with it.
    m_States.clear();
    m_Queue.clear();
    m_ActiveStateCount = 0;
    m_Targets.clear();
    m_DirtyFlags |= kDirtyBindings | kDirtyOrder;
}

void Animation::BuildStatesIfNeeded()
{
    // Existing states are the sign that the work is done. If no usable clip was found, the list
    // stays empty and the next call tries again.
    if (!m_States.empty() || m_Animations.empty())
        return;
    DeleteStates();
    m_States.reserve(m_Animations.size());
    const double now = CurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.Get();
        if (clip == nullptr)
            continue;
        if (!clip->IsLegacy())
        {
            WarningString(Format("The AnimationClip '%s' used by the Animation component '%s' must be marked as "
                                 "Legacy.",
                                 clip->GetName(), GetName()),
                          clip->GetInstanceID());
            continue;
        }
        auto* state = new AnimationState();
        // A clip with its own wrap mode keeps it; 0 means none set and falls back to the
        // component's mode.
        const int32_t wrapMode = clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode;
        state->Setup(clip->GetName(), clip, wrapMode, false, now);
        m_States.push_back(state);
    }
    // AwakeAfterLoad and SetCullingType skip watching while there are no states, so it is started
    // here once they exist.
    if (m_CullingType == kCullingBasedOnRenderers)
        StartWatchingRenderers();
    m_DirtyFlags |= kDirtyBindings;
    // AddToManagers refuses a component without states, so it has to be asked again now.
    AddToManagers();
}

int32_t Animation::GetStateCount()
{
    BuildStatesIfNeeded();
    return int32_t(m_States.size());
}

AnimationState* Animation::GetStateAtIndex(int32_t index)
{
    BuildStatesIfNeeded();
    // Gives null when out of range. An index is good only for the moment: sorting reorders
    // m_States and UpdateAnimation erases from it.
    return index >= 0 && index < int32_t(m_States.size()) ? m_States[size_t(index)] : nullptr;
}

AnimationState* Animation::GetState(const char* name)
{
    BuildStatesIfNeeded();
    for (AnimationState* state : m_States)
    {
        // The name must not be null, as it is compared with a std::string. Queued clones carry a
        // suffix, so the plain clip name does not match them.
        if (state->GetName() == name)
            return state;
    }
    return nullptr;
}

AnimationState* Animation::FindStateByClip(AnimationClip* clip)
{
    BuildStatesIfNeeded();
    for (AnimationState* state : m_States)
    {
        if (state->GetClip() == clip)
            return state;
    }
    return nullptr;
}

bool Animation::OwnsState(const AnimationState& state) const
{
    // Compares addresses without dereferencing them.
    return std::find(m_States.begin(), m_States.end(), &state) != m_States.end();
}

void Animation::StopAllStates()
{
    for (AnimationState* state : m_States)
        state->Stop();
}

// ---- Playback ----

void Animation::CrossFade(const char* name, float fadeLength, int32_t playMode)
{
    AnimationState* state = GetState(name);
    ROVED_CHECK_OBJECT_VOID(state != nullptr, GetInstanceID(),
                            "The animation state %s could not be played because it couldn't be found!\nPlease attach "
                            "an animation clip with the name '%s' or call this function only for existing animations.",
                            name, name);
    CrossFadeState(*state, playMode, true, fadeLength);
}

void Animation::CrossFadeState(AnimationState& target, int32_t playMode, bool clearQueue, float fadeLength)
{
    bool found = false;
    for (AnimationState* state : m_States)
    {
        // Unless everything is to stop, states on other layers keep playing untouched.
        if (playMode != kStopAll && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            // A fade of 0.001 or less counts as immediate: the target jumps to weight 1 and the
            // others are stopped and set to 0.
            if (fadeLength > 0.001f)
                state->FadeWeightTo(false, 1.0f, fadeLength);
            else
                state->SetWeight(1.0f, false);
            state->SetAutoFadeLength(fadeLength);
            found = true;
        }
        else if (fadeLength > 0.001f)
            state->FadeWeightTo(true, 0.0f, fadeLength);
        else
        {
            state->Stop();
            state->SetWeightDirectly(0.0f);
        }
    }
    // Starting something directly cancels what was waiting. A clone that Queue plays at once is
    // not in m_Queue at this point, so it survives.
    if (clearQueue)
        ClearQueuedOfLayer(target.GetLayer(), playMode == kStopAll);
    // The loop only acts on states in m_States, so a foreign target was never enabled, though the
    // others have already been faded or stopped.
    if (!found)
        ErrorString(Format("The animation state %s could not be played because it is not attached to the animation "
                           "component!\nYou have to provide an animation state that is attached to the same "
                           "animation component.",
                           target.GetName().c_str()),
                    GetInstanceID());
}

void Animation::ClearQueuedOfLayer(int32_t layer, bool allLayers)
{
    std::erase_if(m_Queue, [&](const QueuedAnimation& entry) {
        if (!allLayers && entry.state->GetLayer() != layer)
            return false;
        // Only marks the clone. UpdateAnimation deletes it later, which lets this run while a
        // caller is still using the state list.
        entry.state->Stop();
        entry.state->SetFlag(AnimationState::kDeleteWhenStopped, true);
        entry.state->SetFlag(AnimationState::kMarkedForDeletion, true);
        return true;
    });
}

void Animation::Play(AnimationState& state, int32_t playMode)
{
    if (playMode == kPlayQueued)
    {
        Queue(state, false, kStopSameLayer, 0.0f);
        return;
    }
    CrossFadeState(state, playMode, true, 0.0f);
}

bool Animation::PlayDefault(int32_t playMode)
{
    AnimationClip* clip = m_Animation.Get();
    if (clip == nullptr)
        return false;
    // Looking up by clip also builds the states if needed, so this works straight after loading.
    AnimationState* state = FindStateByClip(clip);
    if (state == nullptr)
    {
        LogString("Default clip could not be found in attached animations list.", GetInstanceID());
        return false;
    }
    Play(*state, playMode);
    return true;
}

AnimationState* Animation::Queue(AnimationState& state, bool atOnce, int32_t playMode, float fadeLength)
{
    // The ownership test needs the list to exist. A state from another component is refused with
    // null.
    BuildStatesIfNeeded();
    ROVED_CHECK_OBJECT(
        OwnsState(state), GetInstanceID(), nullptr,
        "The animation state %s could not be played because it is not attached to the animation component!\nYou have "
        "to provide an animation state that is attached to the same animation component.",
        state.GetName().c_str());
    // Playing a clone lets the same clip wait its turn while the original is still running, each
    // with its own time and weight.
    auto* clone = new AnimationState();
    const std::string name = state.GetName() + kQueuedCloneSuffix;
    clone->Setup(name.c_str(), state.GetClip(), state.GetWrapMode(), true, CurrentTime());
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    // The clone animates the same curves, so it takes over the original's slots. That is why only
    // the order is marked dirty below and not the bindings.
    clone->ShareCurveTargets(state);
    clone->SetFlag(AnimationState::kDeleteWhenStopped, true);
    // Has to be in m_States before CrossFadeState runs, which finds its target there. The list
    // also owns the clone; m_Queue merely refers to it.
    m_States.push_back(clone);
    m_DirtyFlags |= kDirtyOrder;
    if (atOnce)
        CrossFadeState(*clone, playMode, true, fadeLength);
    else
        m_Queue.push_back({playMode, fadeLength, clone});
    return clone;
}

bool Animation::ProcessQueue()
{
    bool started = false;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied, because the erase below destroys the element while its values are still needed.
        const QueuedAnimation entry = m_Queue[i];
        float timeLeft = 0.0f;
        for (AnimationState* state : m_States)
        {
            if (!state->GetEnabled() || (entry.playMode != kStopAll && state->GetLayer() != entry.state->GetLayer()))
                continue;
            // Any wrap mode other than default or once has no end to wait for, so the entry is
            // held back while such a state is enabled.
            if (state->GetWrapMode() != kWrapDefault && state->GetWrapMode() != kWrapOnce)
            {
                timeLeft = std::numeric_limits<float>::infinity();
                break;
            }
            timeLeft = std::max(timeLeft, float(state->GetRange().end - state->GetTime()));
        }
        // With a clip ending at 2.0 and a fade of 0.5, time 1.4 leaves 0.6 and the entry waits;
        // time 1.6 leaves 0.4 and it starts. If nothing relevant is playing, timeLeft stays 0 and
        // it starts at once.
        if (entry.fadeLength >= timeLeft)
        {
            m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
            // The queue must not be cleared here: this loop is walking it, and later entries
            // should keep waiting. They now see this clone as playing and measure their wait
            // against it.
            CrossFadeState(*entry.state, entry.playMode, false, entry.fadeLength);
            started = true;
            continue;
        }
        ++i;
    }
    return started;
}

// ---- Update ----

void Animation::UpdateAnimation(double time)
{
    bool sample = false;
    std::vector<AnimationState*>& ended = m_Scratch.ended;
    ended.clear();
    // The index moves on only when nothing was erased, since an erase brings the next state into
    // the same place.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->GetEnabled() && state->AdvanceTime(this, time) &&
            (state->GetFlags() & AnimationState::kMarkedForDeletion) == 0)
            ended.push_back(state);
        if (IsBlendCandidate(*state))
            sample = true;
        m_DirtyFlags |= state->TakeDirtyMask();
        if ((state->GetFlags() & AnimationState::kMarkedForDeletion) != 0)
        {
            // The state is about to be freed, and the ended list is used again after this loop.
            std::erase(ended, state);
            delete state;
            m_States.erase(m_States.begin() + std::ptrdiff_t(i));
            m_DirtyFlags |= kDirtyOrder;
            // m_ActiveStates may still hold the freed pointer, and a new state could get the same
            // address. A count of 0 makes the cached target masks be worked out anew.
            m_ActiveStateCount = 0;
            continue;
        }
        ++i;
    }
    // Runs after the times have moved on, so the time left is measured for this update and a clone
    // started now is sampled in it.
    if (ProcessQueue())
        sample = true;
    // Ended states go through one more Sample, enclosed by BeginStopSample and EndStopSample, so
    // an update with ended states is not skipped.
    for (AnimationState* state : ended)
        state->BeginStopSample();
    if (!ended.empty())
        sample = true;
    if (!sample)
        return;
    Sample();
    for (AnimationState* state : ended)
        state->EndStopSample();
}

// ---- Sampling ----

bool Animation::TargetsStillAlive() const
{
    for (const LegacyCurveTarget& target : m_Targets)
    {
        // Looks the object up by instance ID and compares addresses, so a pointer to a destroyed
        // object is never followed.
        if (target.target.kind != kBindNone && PPtr<Object>(target.instanceID).Get() != target.target.targetObject)
            return false;
    }
    return true;
}

void Animation::RebuildBindings()
{
    LegacyCurveBinder binder;
    for (AnimationState* state : m_States)
    {
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        // First pass: registers the keys of all clips, so that binding covers every target and the
        // number of slots is known before any are allocated.
        for (QuaternionCurve& curve : clip->GetRotationCurves())
            binder.AddCurveKey(curve, ClassID::Transform, "m_LocalRotation");
        for (Vector3Curve& curve : clip->GetEulerCurves())
            binder.AddCurveKey(curve, ClassID::Transform, "m_LocalEuler");
        for (Vector3Curve& curve : clip->GetPositionCurves())
            binder.AddCurveKey(curve, ClassID::Transform, "m_LocalPosition");
        for (Vector3Curve& curve : clip->GetScaleCurves())
            binder.AddCurveKey(curve, ClassID::Transform, "m_LocalScale");
        for (FloatCurve& curve : clip->GetFloatCurves())
            binder.AddCurveKey(curve, curve.classID, curve.attribute.c_str());
    }
    Transform* root = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransform() : nullptr;
    // The dirty bit stays set on this path, so the next Sample tries again.
    if (root == nullptr)
        return;
    binder.BindLegacyCurves(*root, m_Targets, m_AnimatedRoots, m_ChannelMask);
    for (AnimationState* state : m_States)
    {
        // Done even for a state without a clip, because sampling indexes each state's slots by
        // target number.
        state->AllocateCurveTargets(binder.GetKeyCount());
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        const void** slots = state->GetCurveTargets();
        auto assign = [&](const auto& curves, int32_t classID, const char* fixedAttribute) {
            for (const auto& curve : curves)
            {
                if (!curve.IsValid())
                    continue;
                const char* attribute = fixedAttribute != nullptr ? fixedAttribute : curve.attribute.c_str();
                // The key was registered in the first pass, so this returns its index, which
                // serves as the position both in m_Targets and in the slots.
                const int32_t key = binder.AddCurveKey(curve, classID != 0 ? classID : curve.classID, attribute);
                const LegacyCurveTarget& target = m_Targets[size_t(key)];
                // A transform excluded from the state's mix leaves its slot null, and to sampling
                // the state then has no curve for that target.
                if (IsTransformKind(target.target.kind) &&
                    !state->IsTransformMixed(*static_cast<Transform*>(target.target.targetObject)))
                    continue;
                // Points into the clip's own curve list, so it holds only while that list is not
                // changed; after a change the bindings have to be rebuilt.
                slots[key] = &curve;
            }
        };
        assign(clip->GetRotationCurves(), ClassID::Transform, "m_LocalRotation");
        assign(clip->GetEulerCurves(), ClassID::Transform, "m_LocalEuler");
        assign(clip->GetPositionCurves(), ClassID::Transform, "m_LocalPosition");
        assign(clip->GetScaleCurves(), ClassID::Transform, "m_LocalScale");
        // Float curves carry their own class and attribute; 0 and nullptr tell the lambda to take
        // them from the curve.
        assign(clip->GetFloatCurves(), 0, nullptr);
    }
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~kDirtyBindings;
}

void Animation::SortStates()
{
    // Higher layers come first, which ComputeBlendWeights needs, and names descend within a layer.
    // Wave on layer 1 with Run and Walk on layer 0 sort as Wave, Walk, Run.
    std::stable_sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return std::strcmp(a->GetName().c_str(), b->GetName().c_str()) > 0;
    });
    m_DirtyFlags &= ~kDirtyOrder;
    m_ActiveStateCount = 0;
}

void Animation::CollectBlendStates(std::vector<AnimationState*>& blend, bool& general)
{
    general = false;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        AnimationState* state = m_States[i];
        if (!IsBlendCandidate(*state) || state->GetBlendMode() != 0)
            continue;
        if (int32_t(blend.size()) == kMaxBlendStates)
        {
            general = true;
            break;
        }
        blend.push_back(state);
        // A full list with more states behind it switches to the general path without checking
        // whether those would take part. The outcome is the same, only without the cached masks.
        if (int32_t(blend.size()) == kMaxBlendStates && i + 1 < m_States.size())
            general = true;
    }
    if (general)
    {
        blend.clear();
        for (AnimationState* state : m_States)
        {
            if (IsBlendCandidate(*state) && state->GetBlendMode() == 0)
                blend.push_back(state);
        }
        return;
    }
    // The masks depend on which states blend and in what order, so they are reused while both are
    // unchanged and the target count still fits.
    const bool changed = int32_t(blend.size()) != m_ActiveStateCount ||
                         !std::equal(blend.begin(), blend.end(), m_ActiveStates);
    if (!changed && m_TargetMasks.size() == m_Targets.size())
        return;
    m_ActiveStateCount = int32_t(blend.size());
    std::copy(blend.begin(), blend.end(), m_ActiveStates);
    m_TargetMasks.assign(m_Targets.size(), 0u);
    for (size_t t = 0; t < m_Targets.size(); ++t)
    {
        for (size_t s = 0; s < blend.size(); ++s)
        {
            // One bit per blending state, so curves in states 0 and 2 give mask 5. The mask has 32
            // bits, and kMaxBlendStates must not exceed that.
            if (blend[s]->GetCurveTargets()[t] != nullptr)
                m_TargetMasks[t] |= 1u << s;
        }
    }
}

void Animation::Sample()
{
    // Has to come first: the sampling below writes through raw object pointers.
    if (!TargetsStillAlive())
    {
        m_Targets.clear();
        m_DirtyFlags |= kDirtyBindings;
    }
    if ((m_DirtyFlags & kDirtyBindings) != 0)
        RebuildBindings();
    if ((m_DirtyFlags & kDirtyOrder) != 0)
        SortStates();
    if (m_Targets.empty())
        return;
    std::vector<AnimationState*>& blend = m_Scratch.blend;
    blend.clear();
    bool general = false;
    CollectBlendStates(blend, general);
    if (!blend.empty())
        SampleBlend(blend, general);
    // Runs after the blend because it reads the transforms' current values and adds to them.
    SampleAdditive();
    // The setters used for sampling do not notify, so each animated root is told once here, after
    // all its values are written.
    const int32_t mask = m_ChannelMask | (m_AnimatePhysics ? kAnimatePhysicsChannel : 0);
    for (Transform* root : m_AnimatedRoots)
        root->NotifyTransformChanged(uint32_t(mask));
}

void Animation::SampleBlend(const std::vector<AnimationState*>& blend, bool general)
{
    std::vector<AnimationState*>& members = m_Scratch.members;
    std::vector<float>& weights = m_Scratch.weights;
    members.clear();
    uint32_t previousMask = 0;
    for (size_t t = 0; t < m_Targets.size(); ++t)
    {
        const LegacyCurveTarget& target = m_Targets[t];
        const int32_t kind = target.target.kind;
        if (kind == kBindNone)
            continue;
        if (general)
        {
            members.clear();
            for (AnimationState* state : blend)
            {
                if (state->GetCurveTargets()[t] != nullptr)
                    members.push_back(state);
            }
            if (members.empty())
                continue;
            ComputeBlendWeights(m_States, members, weights, m_Scratch);
        }
        else
        {
            const uint32_t mask = m_TargetMasks[t];
            if (mask == 0)
                continue;
            // Neighbouring targets are often driven by the same states, and then members and
            // weights carry over. A zero mask was skipped above, so the first real one always
            // differs from the initial 0.
            if (mask != previousMask)
            {
                members.clear();
                for (size_t s = 0; s < blend.size(); ++s)
                {
                    if ((mask & (1u << s)) != 0)
                        members.push_back(blend[s]);
                }
                ComputeBlendWeights(m_States, members, weights, m_Scratch);
                previousMask = mask;
            }
        }
        if (kind == kBindTransformPosition || kind == kBindTransformScale)
        {
            Vector3f sum{0.0f, 0.0f, 0.0f};
            for (size_t m = 0; m < members.size(); ++m)
                sum = sum + SampleVector(members[m]->GetCurveTargets()[t], members[m]->GetWrappedTime()) * weights[m];
            auto* transform = static_cast<Transform*>(target.target.targetObject);
            if (kind == kBindTransformPosition)
                transform->SetLocalPositionNoNotify(sum);
            else
                transform->SetLocalScaleNoNotify(sum);
            continue;
        }
        if (kind == kBindTransformRotation || kind == kBindTransformEuler)
        {
            Quaternionf sum{0.0f, 0.0f, 0.0f, 0.0f};
            for (size_t m = 0; m < members.size(); ++m)
            {
                Quaternionf q = SampleRotation(members[m]->GetCurveTargets()[t], kind, members[m]->GetWrappedTime());
                // A quaternion and its negative are the same rotation but would cancel in a sum,
                // so one that points away from the running sum is added negated. The first meets a
                // zero sum and keeps its sign.
                const float w = Dot(q, sum) < 0.0f ? -weights[m] : weights[m];
                sum = Quaternionf{sum.x + q.x * w, sum.y + q.y * w, sum.z + q.z * w, sum.w + q.w * w};
            }
            static_cast<Transform*>(target.target.targetObject)->SetLocalRotationNoNotify(NormalizedOrIdentity(sum));
            continue;
        }
        float sum = 0.0f;
        for (size_t m = 0; m < members.size(); ++m)
            sum += SampleFloat(members[m]->GetCurveTargets()[t], members[m]->GetWrappedTime()) * weights[m];
        SetLegacyTargetFloat(target, sum);
        // Fields written in place: the owner hears once, after its last field.
        if (kind == kBindFloat || kind == kBindBool)
        {
            const bool lastOfObject =
                t + 1 == m_Targets.size() || m_Targets[t + 1].target.targetObject != target.target.targetObject;
            if (lastOfObject)
                target.target.targetObject->AwakeAfterLoad(kAwakeFromAnimation);
        }
    }
}

void Animation::SampleAdditive()
{
    std::vector<AnimationState*>& additive = m_Scratch.additive;
    additive.clear();
    for (AnimationState* state : m_States)
    {
        if (state->GetBlendMode() == 1 && IsBlendCandidate(*state))
            additive.push_back(state);
    }
    if (additive.empty())
        return;
    for (size_t t = 0; t < m_Targets.size(); ++t)
    {
        const int32_t kind = m_Targets[t].target.kind;
        // Additive states affect transforms only; float targets keep the blended value.
        if (!IsTransformKind(kind))
            continue;
        auto* transform = static_cast<Transform*>(m_Targets[t].target.targetObject);
        // Starts from what the transform holds now, which includes the result of SampleBlend for
        // this update.
        Vector3f vector = kind == kBindTransformScale ? transform->GetLocalScale() : transform->GetLocalPosition();
        Quaternionf rotation = transform->GetLocalRotation();
        bool touched = false;
        for (AnimationState* state : additive)
        {
            const void* curve = state->GetCurveTargets()[t];
            if (curve == nullptr)
                continue;
            touched = true;
            const float w = std::clamp(state->GetWeight(), 0.0f, 1.0f);
            if (kind == kBindTransformPosition || kind == kBindTransformScale)
            {
                const Vector3f first = static_cast<const Vector3Curve*>(curve)->curve.GetKey(0).value;
                // Only the change since the first key counts: first key 1, sample 1.5 and weight
                // 0.5 add 0.25.
                vector = vector + (SampleVector(curve, state->GetWrappedTime()) - first) * w;
                continue;
            }
            const Quaternionf first = FirstKeyRotation(curve, kind);
            const Quaternionf sample = SampleRotation(curve, kind, state->GetWrappedTime());
            // The conjugate of a unit quaternion is its inverse, so this is the rotation leading
            // from the first key to the sample.
            Quaternionf d = Quaternionf{-first.x, -first.y, -first.z, first.w} * sample;
            // Takes the equivalent form with positive w, so that the weighting below goes the
            // shorter way round.
            if (d.w < 0.0f)
                d = Quaternionf{-d.x, -d.y, -d.z, -d.w};
            // Mixes from identity towards the change: weight 0 gives no rotation, weight 1 all of
            // it. The mix is not of unit length, hence the normalization.
            const Quaternionf blended = NormalizedOrIdentity(
                Quaternionf{w * d.x, w * d.y, w * d.z, (1.0f - w) + w * d.w});
            rotation = rotation * blended;
        }
        if (!touched)
            continue;
        if (kind == kBindTransformPosition)
            transform->SetLocalPositionNoNotify(vector);
        else if (kind == kBindTransformScale)
            transform->SetLocalScaleNoNotify(vector);
        else
            transform->SetLocalRotationNoNotify(NormalizedOrIdentity(rotation));
    }
}

// ---- Culling ----

void Animation::StartWatchingRenderers()
{
    // Empties m_Renderers and detaches the callbacks, so collecting again neither lists a renderer
    // twice nor attaches to it twice.
    StopWatchingRenderers();
    if (GetGameObjectPtr() == nullptr || GetGameObject().GetTransform() == nullptr)
        return;
    CollectRenderers(*GetGameObject().GetTransform(), m_Renderers);
    for (Renderer* renderer : m_Renderers)
        Object::AttachEventCallback(renderer, &Animation::OnRendererEvent, this);
    RecomputeVisibility();
}

void Animation::StopWatchingRenderers()
{
    for (Renderer* renderer : m_Renderers)
        Object::DetachEventCallback(renderer, &Animation::OnRendererEvent, this);
    m_Renderers.clear();
}

void Animation::RecomputeVisibility()
{
    bool visible = false;
    // Without any renderer this ends as not visible, and a component with renderer-based culling
    // leaves the update lists.
    for (Renderer* renderer : m_Renderers)
        visible = visible || renderer->IsVisible();
    SetVisible(visible);
}

void Animation::SetVisible(bool visible)
{
    AnimationUpdateLists* lists = GetAnimationUpdateLists();
    // List membership is compared before and after, because visibility is only one of the
    // conditions AddToManagers checks.
    const bool wasListed = lists != nullptr && lists->Contains(*this);
    m_Visible = visible;
    if (IsAddedToManagers())
        AddToManagers();
    const bool listed = lists != nullptr && lists->Contains(*this);
    // Coming back into the lists updates at once, so the object is not shown in the pose it had
    // when it was culled.
    if (!wasListed && listed)
        UpdateAnimation(CurrentTime());
}

void Animation::OnRendererEvent(void* userData, Object* sender, int32_t eventCode)
{
    auto* animation = static_cast<Animation*>(userData);
    if (eventCode == 0)
        animation->SetVisible(true);
    else if (eventCode == 1)
        animation->RecomputeVisibility();
    else if (eventCode == kObjectEventWillBeDestroyed)
        std::erase(animation->m_Renderers, static_cast<Renderer*>(sender));
}
