#include "Runtime/Animation/Playables/AnimationClipPlayable.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerMemory.h"
#include "Runtime/Animation/vuzezuz/human/HumanPoseBlend.h"
#include "Runtime/Animation/vuzezuz/motion/HumanClip.h"
#include "Runtime/Animation/vuzezuz/motion/RootMotion.h"
#include "Runtime/Animation/vuzezuz/values/ValueBlending.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Quaternion.h"

#include <algorithm>

using namespace vuzezuz;

// ---- Components a clip does not drive ----

// A clip's curves hold every component of each transform value it drives, the
// ones it has no curve for standing in as constants: those take the bound
// defaults, in the sampled curves and in the start, stop and reference values.
namespace clip_components
{
constexpr uint8_t kAllComponents[] = {0, 0, 0, 0x7, 0xf}; // by component count

bool Partial(const uint8_t* driven, uint32_t value, int32_t components)
{
    return driven != nullptr && driven[value] != kAllComponents[components];
}

void FillVector(float* curves, int32_t first, uint8_t driven, const float4& fallback, int32_t components)
{
    for (int32_t c = 0; c < components; ++c)
        if ((driven & (1u << c)) == 0)
            curves[first + c] = fallback[c];
}

// The default rotation as angles in degrees of the value's rotation order.
float4 DefaultDegrees(const float4& q, uint8_t order)
{
    const Vector3f radians = QuaternionToEulerRad(Quaternionf{q.x, q.y, q.z, q.w}, RotationOrder(order % 6));
    return float4{radians.x * kRad2Deg, radians.y * kRad2Deg, radians.z * kRad2Deg, 0.0f};
}

template <class Apply>
void ForEachPartialVector(const ClipCurveBindings& b, const ParameterValueArray& d, Apply apply)
{
    for (uint32_t i = 0; i < d.m_PositionValues.count; ++i)
        if (b.positionCurves[i] != -1 && Partial(b.positionComponents, i, 3))
            apply(b.positionCurves[i], b.positionComponents[i], d.m_PositionValues[i], 3);
    for (uint32_t i = 0; i < d.m_ScaleValues.count; ++i)
        if (b.scaleCurves[i] != -1 && Partial(b.scaleComponents, i, 3))
            apply(b.scaleCurves[i], b.scaleComponents[i], d.m_ScaleValues[i], 3);
    for (uint32_t i = 0; i < d.m_QuaternionValues.count; ++i)
    {
        if (b.quaternionCurves[i] != -1)
        {
            if (Partial(b.quaternionComponents, i, 4))
                apply(b.quaternionCurves[i], b.quaternionComponents[i], d.m_QuaternionValues[i], 4);
        }
        else if (b.eulerCurves[i] != -1 && Partial(b.eulerComponents, i, 3))
            apply(b.eulerCurves[i], b.eulerComponents[i], DefaultDegrees(d.m_QuaternionValues[i], b.rotationOrders[i]), 3);
    }
}

void FillSampledCurves(const ClipCurveBindings& bindings, const ParameterValueArray& defaults, ClipValueBuffer& buffer)
{
    ForEachPartialVector(bindings, defaults,
                         [&](int32_t first, uint8_t driven, const float4& fallback, int32_t components)
                         { FillVector(buffer.values, first, driven, fallback, components); });
}

template <class Run> void FillRun(Run& run, uint32_t i, uint8_t driven, const float4& fallback, int32_t components)
{
    FillVector(&run[i].x, 0, driven, fallback, components);
}

void FillBoundaryValues(const ClipConstant& clip, const ClipCurveBindings& b, const ParameterValueArray& d,
                        const ValueMask& defined, ParameterValueArray* const (&boundary)[3])
{
    for (ParameterValueArray* values : boundary)
    {
        for (uint32_t i = 0; i < d.m_PositionValues.count; ++i)
            if (defined.m_PositionValues[i] == 1 && b.positionCurves[i] != -1 && Partial(b.positionComponents, i, 3))
                FillRun(values->m_PositionValues, i, b.positionComponents[i], d.m_PositionValues[i], 3);
        for (uint32_t i = 0; i < d.m_ScaleValues.count; ++i)
            if (defined.m_ScaleValues[i] == 1 && b.scaleCurves[i] != -1 && Partial(b.scaleComponents, i, 3))
                FillRun(values->m_ScaleValues, i, b.scaleComponents[i], d.m_ScaleValues[i], 3);
        for (uint32_t i = 0; i < d.m_QuaternionValues.count; ++i)
            if (defined.m_QuaternionValues[i] == 1 && b.quaternionCurves[i] != -1 && Partial(b.quaternionComponents, i, 4))
                FillRun(values->m_QuaternionValues, i, b.quaternionComponents[i], d.m_QuaternionValues[i], 4);
    }
    // Euler values were turned into rotations from the stand-ins: turn them again.
    for (uint32_t i = 0; i < d.m_QuaternionValues.count; ++i)
    {
        const int32_t e = b.eulerCurves[i];
        if (defined.m_QuaternionValues[i] != 1 || b.quaternionCurves[i] != -1 || e == -1 || !Partial(b.eulerComponents, i, 3))
            continue;
        const float4 fallback = DefaultDegrees(d.m_QuaternionValues[i], b.rotationOrders[i]);
        for (int32_t which = 0; which < 3; ++which)
        {
            float4 degrees = fallback;
            for (int32_t c = 0; c < 3; ++c)
            {
                if ((b.eulerComponents[i] & (1u << c)) == 0)
                    continue;
                const StartStopValue& pair = clip.startStopValues[uint32_t(e + c)];
                degrees[c] = which == 0   ? pair.start
                             : which == 1 ? pair.stop
                             : clip.referenceValues.empty() ? pair.start : clip.referenceValues[uint32_t(e + c)];
            }
            boundary[which]->m_QuaternionValues[i] = EulerToQuaternion(degrees, b.rotationOrders[i]);
        }
    }
}
} // namespace clip_components

namespace
{
// A clip's values for one evaluation, in storage its thread keeps for every clip
// it evaluates (it grows to the largest clip): it stays in cache from one clip and
// instance to the next, where a buffer per playable was more lines to fetch. The
// constant curves the cache does not sample are zeroed, as in a new buffer.
ClipValueBuffer ThreadClipValueBuffer(const ClipCurveData& curveData, const ClipSampleCache& cache)
{
    thread_local std::vector<float> storage;
    const uint32_t constants = curveData.constants.values.count;
    const uint32_t sampled = curveData.keyStream.curveCount + curveData.sampled.curveCount;
    const uint32_t count = sampled + constants;
    if (storage.size() < count)
        storage.resize(count);
    std::fill(storage.begin() + sampled + std::min(cache.constantCount, constants), storage.begin() + count, 0.0f);
    return ClipValueBuffer{count == 0 ? nullptr : storage.data(), count};
}
} // namespace

// ---- Clip playable ----

AnimationClipPlayable::AnimationClipPlayable() : AnimationPlayable(Playable::kLockInputs, kType) {}

AnimationClipPlayable::~AnimationClipPlayable()
{
    AnimationClipPlayable::Unbind();
}

void AnimationClipPlayable::PrepareFrame(const FrameData& frame)
{
    if (GetPlayState() == 0 || frame.frameID == m_LastUpdateId)
        return;
    const double delta = frame.time - frame.previousTime;
    m_PreviousTime = m_Time;
    m_Time = float(double(m_Time) + double(m_ClipSpeed) * delta);
    m_LastUpdateId = frame.frameID;
    m_MessageMask = kStateMessageUnset;
    if (m_FirstEvaluation == 1)
        m_FirstEvaluation = 2;
    else if (m_FirstEvaluation == 0 && delta != 0.0)
    {
        m_MessageMask = kStateMessageEnter;
        m_FirstEvaluation = 1;
    }
}

void AnimationClipPlayable::SetDuration(double)
{
    WarningString("Cannot set duration on AnimationClipPlayable, the duration is inherited from its AnimationClip");
}

void AnimationClipPlayable::SetTime(double time)
{
    m_PreviousTime = m_Time;
    m_Time = float(time);
}

void AnimationClipPlayable::Release()
{
    AnimationClipPlayable::Unbind();
    AnimationPlayable::Release();
}

void AnimationClipPlayable::FreeBoundClip(BoundClip& bound)
{
    DestroyClipSampleCache(bound.cache, m_Allocator);
    bound = BoundClip{};
}

void AnimationClipPlayable::Unbind()
{
    InvalidateBind();
    BoundClip active{m_BoundClip, m_BoundVersion, m_Constant, m_Binding, m_Cache};
    FreeBoundClip(active);
    for (BoundClip& parked : m_Parked)
        FreeBoundClip(parked);
    m_Cache = nullptr;
    m_Constant = nullptr;
    m_Binding = nullptr;
    m_BoundClip = nullptr;
}

void AnimationClipPlayable::Park()
{
    if (m_Constant == nullptr)
        return;
    BoundClip& slot = m_Parked[m_NextParking];
    m_NextParking = (m_NextParking + 1) % kParkedClips;
    FreeBoundClip(slot);
    slot = BoundClip{m_BoundClip, m_BoundVersion, m_Constant, m_Binding, m_Cache};
    m_Cache = nullptr;
    m_Constant = nullptr;
    m_Binding = nullptr;
    m_BoundClip = nullptr;
}

bool AnimationClipPlayable::Unpark(const AnimationClip* clip, uint32_t version)
{
    for (BoundClip& parked : m_Parked)
    {
        if (parked.clip != clip || parked.constant == nullptr)
            continue;
        if (parked.version != version)
        {
            FreeBoundClip(parked);
            continue;
        }
        m_BoundClip = parked.clip;
        m_BoundVersion = parked.version;
        m_Constant = parked.constant;
        m_Binding = parked.binding;
        m_Cache = parked.cache;
        parked = BoundClip{};
        return true;
    }
    return false;
}

void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    if (clip != m_Clip)
        InvalidateBind();
    m_Clip = clip;
    Playable::SetDuration(clip != nullptr ? double(clip->GetLength()) : 0.0);
}

void AnimationClipPlayable::CollectClips(std::vector<AnimationClip*>& clips)
{
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::CollectClips(clips);
}

void AnimationClipPlayable::Bind(const AnimatorEvaluationContext& constant)
{
    const ClipConstant* current = m_Clip != nullptr ? m_Clip->GetClipConstant() : nullptr;
    const uint32_t version = m_Clip != nullptr ? m_Clip->GetClipConstantVersion() : 0;
    const bool same = m_BoundClip == m_Clip && m_BoundVersion == version && m_Constant == current;
    if (!same)
        Park();
    if (m_Constant == nullptr && current != nullptr && !Unpark(m_Clip, version))
    {
        for (uint32_t i = 0; i < constant.clipCount; ++i)
        {
            const AnimationClipBinding& record = constant.clips[i];
            if (record.clip != m_Clip || record.curves == nullptr)
                continue;
            const uint32_t count = record.curveCount != 0 ? record.curveCount : GetClipCurveCount(*current);
            m_Cache = CreateClipSampleCache(*current->curveData, count, m_Allocator);
            if (m_Cache == nullptr)
                break;
            m_Binding = record.curves;
            m_Constant = current;
            m_BoundClip = m_Clip;
            m_BoundVersion = version;
            break;
        }
    }
    m_Bound = true;
}

void AnimationClipPlayable::Evaluate(const AnimatorEvaluationContext& constant, const AnimationFrameInput& input,
                                     AnimationOutput& output)
{
    PoseOutputSet& set = *output.set;
    output.ikOnFeet = output.ikOnFeet || m_IKOnFeet;
    const ParameterValueArray* defaults =
        input.defaultValues != nullptr && !m_KeepUnanimated ? input.defaultValues : constant.defaultValues;
    if (m_Constant == nullptr)
    {
        if (m_KeepUnanimated)
            SetValueMask(*set.mask, 0);
        else
        {
            SetValueMask(*set.mask, 1);
            if (defaults != nullptr)
                CopyMaskedValues(*defaults, *set.values, *set.mask);
        }
        ResetOutputMotionAndPoses(constant, set);
        return;
    }
    const ClipConstant& clip = *m_Constant;
    const float length = clip.stopTime - clip.startTime;
    const float n = length != 0.0f ? m_Time / length : 0.0f;
    const float np = length != 0.0f ? m_PreviousTime / length : 0.0f;
    float whole = 0.0f;
    float loopFraction = 0.0f;
    const ClipTime clipTime = ClipTimeAt(n, n < 0.0f, whole, &loopFraction);
    ClipInput clipInput;
    clipInput.currentNormalized = n;
    clipInput.previousNormalized = np;
    if (input.avatarInput != nullptr)
    {
        clipInput.targetBodyPart = std::clamp(input.avatarInput->targetBodyPart, 0, 5);
        clipInput.targetNormalized = input.avatarInput->targetNormalizedEndTime;
    }
    clipInput.speed = m_Speed;
    clipInput.mirror = m_Mirror ? 1 : 0;
    clipInput.cycleOffset = m_CycleOffset;
    const bool human = constant.humanoid && set.motion != nullptr && set.humanPoseA != nullptr;
    if (human)
        CapturePreviousHumanMotion(clip, clipInput, *set.motion, *m_Cache);
    else if (constant.rootMotion && set.motion != nullptr)
        ExtractGenericRootMotion(clip, clipInput, *set.motion, *m_Cache);
    ClipValueBuffer buffer = ThreadClipValueBuffer(*clip.curveData, *m_Cache);
    EvaluateClip(*clip.curveData, clipTime.clipTime, *m_Cache, buffer);
    const uint8_t defaultMark = m_KeepUnanimated ? 0 : 1;
    const ParameterValueArray& readDefaults = defaults != nullptr ? *defaults : *set.values;
    const ParameterValueArray& bindDefaults = constant.defaultValues != nullptr ? *constant.defaultValues : readDefaults;
    clip_components::FillSampledCurves(*m_Binding, bindDefaults, buffer);
    ReadClipValues(readDefaults, m_Constant, buffer, *m_Binding, 4, *set.values, *set.mask, defaultMark);
    // An additive result, and a looping clip whose end is blended onto its start,
    // need the clip's values at its start, its stop and its reference pose.
    const bool loopPose = clip.cyclic != 0 && clip.loopPoseBlend != 0;
    memory::VuzezuzAllocator temp(kMemTempAlloc);
    ParameterValueArray* boundary[3] = {};
    if (input.additive || loopPose)
    {
        for (ParameterValueArray*& values : boundary)
            values = CreateParameterValueArray(constant.valueTable, temp);
        ReadClipBoundaryValues(clip, *m_Binding, *set.mask, *boundary[0], *boundary[1], *boundary[2]);
        clip_components::FillBoundaryValues(clip, *m_Binding, bindDefaults, *set.mask, boundary);
    }
    const bool rootBone = constant.avatar != nullptr && constant.avatar->m_RootBoneIndex != -1;
    if (human)
        EvaluateHumanPose(clip, clipInput, buffer.values, input.additive, set);
    else if (rootBone && input.additive && set.motion != nullptr)
        ResetMotionState(*set.motion); // an additive layer adds no root motion
    else if (rootBone && set.motion != nullptr)
        RebaseRootChain(constant, *set.motion, *set.values, boundary[0], boundary[1], loopPose);
    if (constant.RootMotionOrHumanoid() && set.motion != nullptr)
    {
        MotionState& motion = *set.motion;
        const bool gravityBound = constant.gravityWeightIndex >= 0 &&
                                  uint32_t(constant.gravityWeightIndex) < set.values->m_FloatValues.count &&
                                  set.mask->m_FloatValues[uint32_t(constant.gravityWeightIndex)] == 1;
        // Unanimated, a body or root bone falls as the clip bakes its height: a
        // clip leaving the height in the pose does not fall.
        const float clipWeight = human || rootBone ? float(clip.bakePositionY) : 1.0f;
        motion.gravityWeight =
            gravityBound ? set.values->m_FloatValues[uint32_t(constant.gravityWeightIndex)] : clipWeight;
        if (input.avatarInput == nullptr || input.avatarInput->linearVelocityBlending == 0)
        {
            motion.velocity = motion.velocity * motion.deltaTime;
            motion.angularVelocity = motion.angularVelocity * motion.deltaTime;
        }
    }
    if (input.additive)
        SubtractReferenceValues(*boundary[2], *set.values, *set.mask);
    if (loopPose)
        AddWeightedDifference(*boundary[0], *boundary[1], *set.values, *set.mask, loopFraction);
    for (ParameterValueArray* values : boundary)
        DestroyParameterValueArray(values, temp);
}

// A generic avatar's root bone moves relative to the motion transform.
void AnimationClipPlayable::RebaseRootChain(const AnimatorEvaluationContext& constant, const MotionState& motion,
                                            ParameterValueArray& values, ParameterValueArray* start,
                                            ParameterValueArray* stop, bool loopPose)
{
    const AvatarConstant& avatar = *constant.avatar;
    const Skeleton* chain = avatar.m_RootChainSkeleton.Get();
    if (chain == nullptr || chain->nodeCount == 0 || constant.avatarValueIndices == nullptr ||
        avatar.m_AvatarSkeletonPose.Get() == nullptr)
        return;
    memory::VuzezuzAllocator temp(kMemTempAlloc);
    SkeletonPose* local = CreateSkeletonPose(*chain, temp);
    SkeletonPose* global = CreateSkeletonPose(*chain, temp);
    RebaseRootChainValues(avatar, constant.avatarValueIndices, motion, values, start, stop, *local, *global,
                          loopPose && start != nullptr && stop != nullptr);
    DestroySkeletonPose(global, temp);
    DestroySkeletonPose(local, temp);
}

// The clip's muscles and body motion; an additive result is the difference from
// the clip's reference pose and carries no motion.
void AnimationClipPlayable::EvaluateHumanPose(const ClipConstant& clip, const ClipInput& clipInput,
                                              const float* values, bool additive, PoseOutputSet& set)
{
    HumanPose& pose = *set.humanPoseA;
    EvaluateHumanClip(clip, clipInput, values, *set.motion, pose, *m_Cache);
    if (additive)
    {
        HumanPose reference;
        HumanPoseInit(reference);
        GetReferenceHumanPose(clip, reference);
        if (clip.mirror != 0)
            HumanPoseMirror(reference);
        HumanPoseSub(pose, pose, reference);
        for (HumanGoal& goal : pose.goals)
            goal.x = XformIdentity();
        ResetMotionState(*set.motion);
    }
    if (set.humanPoseB != nullptr)
        *set.humanPoseB = pose;
}

ClipTime AnimationClipPlayable::ClipTimeAt(float normalizedTime, bool timeNegative, float& wholePart,
                                          float* loopFraction) const
{
    const ClipConstant& clip = *m_Constant;
    float normalized = 0.0f;
    float& fraction = loopFraction != nullptr ? *loopFraction : normalized;
    return ComputeClipTime(clip.cyclic != 0, fraction, wholePart, timeNegative, normalizedTime,
                           clip.startTime, clip.stopTime, clip.cycleOffset + m_CycleOffset, m_Speed);
}

// ---- Event windows ----

// Where the transition this clip's state is leaving ends, in clip time: the
// exited state's events fire up to there and no further.
float AnimationClipPlayable::TransitionEnd(float length) const
{
    const StateMachineMemory& memory = *m_StateMachineMemory;
    float whole = 0.0f;
    const float start =
        ClipTimeAt(memory.m_TransitionStartTime, memory.m_TransitionStartTime < 0.0f, whole).clipTime;
    const float wrapped = start == 0.0f && whole != 0.0f ? 1.0f : 0.0f;
    const float duration =
        memory.m_FixedTransition != 0 ? memory.m_TransitionDuration : length * memory.m_TransitionDuration;
    return duration + start + length * wrapped;
}

bool AnimationClipPlayable::HasOwnEvents() const
{
    return m_Clip != nullptr && !m_Clip->GetEvents().empty();
}

void AnimationClipPlayable::CollectEvents(std::vector<EventWindow>& events, float weight)
{
    const bool messaged = (m_MessageMask & (kStateMessageEnter | kStateMessageExit)) != 0;
    if (m_FirstEvaluation != 0 && m_Clip != nullptr && m_Constant != nullptr && !m_Clip->GetEvents().empty() &&
        (weight > 0.0f || messaged))
    {
        const float length = m_Constant->stopTime - m_Constant->startTime;
        const float n = length != 0.0f ? m_Time / length : 0.0f;
        const float np = length != 0.0f ? m_PreviousTime / length : 0.0f;
        EventWindow window;
        window.clip = m_Clip;
        window.state = m_State;
        window.clipInstanceID = m_Clip->GetInstanceID();
        window.weight = weight;
        window.effectiveSpeed = m_Speed * m_State.speedModifier;
        // As in the evaluation, the current time's sign decides for both ends.
        float previousWhole = 0.0f, whole = 0.0f;
        window.previousTime = ClipTimeAt(np, n < 0.0f, previousWhole).clipTime;
        window.time = ClipTimeAt(n, n < 0.0f, whole).clipTime;
        // Crossing a loop boundary: the window runs on past the end (or the start).
        if (whole > previousWhole && window.effectiveSpeed > 0.0f)
            window.time += length * (whole - previousWhole);
        else if (whole < previousWhole && window.effectiveSpeed < 0.0f)
            window.time -= length * (previousWhole - whole);
        if ((m_MessageMask & kStateMessageEnter) != 0)
        {
            // Entered this frame: an event exactly at the start fires too.
            window.previousTime += window.effectiveSpeed > 0.0f ? -0.000001f : 0.000001f;
        }
        else if ((m_MessageMask & kStateMessageExit) != 0 && m_Constant->cyclic != 0 && m_StateMachineMemory != nullptr)
        {
            const float end = TransitionEnd(length);
            window.time = std::min(window.time, end);
            window.previousTime = std::min(window.previousTime, end);
        }
        events.push_back(window);
    }
    AnimationPlayable::CollectEvents(events, weight);
}

// ---- Layer mixer ----

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    DestroyLayerOutputs();
}

void AnimationLayerMixerPlayable::DestroyLayerOutputs()
{
    for (PoseOutputSet* set : m_LayerOutputs)
        DestroyPoseOutputSet(set, m_Allocator);
    m_LayerOutputs.clear();
}

void AnimationLayerMixerPlayable::Release()
{
    DestroyLayerOutputs();
    AnimationPlayable::Release();
}

bool AnimationLayerMixerPlayable::ConnectInput(Playable* playable, int32_t index)
{
    const bool connected = AnimationPlayable::ConnectInput(playable, index);
    if (m_Settings.size() < size_t(GetInputCount()))
        m_Settings.resize(size_t(GetInputCount()));
    return connected;
}

void AnimationLayerMixerPlayable::CollectEvents(std::vector<EventWindow>& events, float weight)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const float layerWeight = GetInputWeight(i) * weight;
        if (layerWeight <= 0.0f)
            continue;
        if (AnimationPlayable* layer = FindAnimationInput(*this, i); layer != nullptr && layer->MayCollectEvents())
            layer->CollectEvents(events, layerWeight);
    }
}

void AnimationLayerMixerPlayable::Bind(const AnimatorEvaluationContext& constant)
{
    if (!m_KeepLayerOutputs || m_Bound)
        return;
    if (m_LayerOutputs.size() != size_t(GetInputCount()))
    {
        DestroyLayerOutputs();
        for (int32_t i = 0; i < GetInputCount(); ++i)
            m_LayerOutputs.push_back(CreatePoseOutputFor(constant, m_Allocator));
    }
    if (constant.defaultValues != nullptr)
        for (PoseOutputSet* set : m_LayerOutputs)
            CopyParameterValues(*constant.defaultValues, *set->values);
    m_Bound = true;
}

AnimationFrameInput AnimationLayerMixerPlayable::LayerInput(const AnimationFrameInput& input, int32_t layer) const
{
    AnimationFrameInput layerInput = input;
    const LayerSettings& settings = m_Settings[size_t(layer)];
    layerInput.additive = settings.additive;
    if (settings.bodyMask != nullptr)
        layerInput.humanMask = *settings.bodyMask;
    layerInput.defaultValues = m_KeepLayerOutputs && !m_LayerOutputs.empty() ? m_LayerOutputs[0]->values : nullptr;
    return layerInput;
}

// One layer is the output itself: its weight is not applied, only its masks.
void AnimationLayerMixerPlayable::EvaluateSingleLayer(const AnimatorEvaluationContext& constant,
                                                      const AnimationFrameInput& input, AnimationOutput& output)
{
    PoseOutputSet& set = *output.set;
    const AnimationFrameInput layerInput = LayerInput(input, 0);
    if (AnimationPlayable* layer = FindAnimationInput(*this, 0))
        layer->Evaluate(constant, layerInput, output);
    else
        SetValueMask(*set.mask, 0);
    const LayerSettings& settings = m_Settings[0];
    if (settings.valueMask != nullptr)
        AndValueMask(*set.mask, *settings.valueMask);
    if (constant.humanoid && set.humanPoseA != nullptr)
        HumanPoseApplyMask(*set.humanPoseA, layerInput.humanMask);
    if (m_KeepLayerOutputs && !m_LayerOutputs.empty())
        CopyPoseOutputSet(set, *m_LayerOutputs[0], constant.RootMotionOrHumanoid(), constant.humanoid,
                          HumanPoseMaskFull());
}

// Evaluates one layer into its target and blends the target over the output.
void AnimationLayerMixerPlayable::BlendLayer(const AnimatorEvaluationContext& constant,
                                             const AnimationFrameInput& input, int32_t layer, float w,
                                             PoseOutputSet& target, AnimationOutput& output)
{
    PoseOutputSet& set = *output.set;
    const LayerSettings& settings = m_Settings[size_t(layer)];
    AnimationOutput layerOutput{&target, false};
    FindAnimationInput(*this, layer)->Evaluate(constant, LayerInput(input, layer), layerOutput);
    output.ikOnFeet = output.ikOnFeet || layerOutput.ikOnFeet;
    if (settings.valueMask != nullptr)
        AndValueMask(*target.mask, *settings.valueMask);
    if (constant.defaultValues != nullptr)
        BlendLayerValues(*constant.defaultValues, *target.values, *target.mask, settings.additive, *set.values,
                         *set.mask, w);
    const HumanPoseMask bodyMask = settings.bodyMask != nullptr ? *settings.bodyMask : input.humanMask;
    if (constant.RootMotionOrHumanoid() && !settings.additive && set.motion != nullptr && target.motion != nullptr)
        LerpMotionState(*set.motion, *target.motion,
                        MotionBlendScope{constant.rootMotion && settings.motion, constant.humanoid, bodyMask}, w);
    if (!constant.humanoid || set.humanPoseA == nullptr || target.humanPoseA == nullptr)
        return;
    // Fingers are never written for a hand the avatar does not have.
    HumanPoseMask mask = bodyMask;
    const HumanBodyData* human = constant.avatar != nullptr ? constant.avatar->m_HumanData.Get() : nullptr;
    mask.Set(kMaskBitLeftFingers, mask.Test(kMaskBitLeftFingers) && human != nullptr && human->leftHandPresent);
    mask.Set(kMaskBitRightFingers, mask.Test(kMaskBitRightFingers) && human != nullptr && human->rightHandPresent);
    const auto blend = settings.additive ? HumanPoseAdditiveLayer : HumanPoseOverrideLayer;
    blend(*set.humanPoseA, *target.humanPoseA, mask, w);
    if (set.humanPoseB != nullptr && target.humanPoseB != nullptr && mask.Test(kMaskBitRoot))
        blend(*set.humanPoseB, *target.humanPoseB, mask, w);
}

void AnimationLayerMixerPlayable::Evaluate(const AnimatorEvaluationContext& constant,
                                           const AnimationFrameInput& input, AnimationOutput& output)
{
    if (GetInputCount() == 1)
    {
        EvaluateSingleLayer(constant, input, output);
        return;
    }
    PoseOutputSet& set = *output.set;
    // Every value starts pending: it holds nothing from a layer yet.
    SetValueMask(*set.mask, 1);
    ResetOutputMotionAndPoses(constant, set);
    memory::VuzezuzAllocator temp(kMemTempAlloc);
    PoseOutputSet* scratch = nullptr;
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const float w = GetInputWeight(i);
        if (!(w > 0.0f) || FindAnimationInput(*this, i) == nullptr)
            continue;
        PoseOutputSet* target = nullptr;
        if (m_KeepLayerOutputs)
            target = size_t(i) < m_LayerOutputs.size() ? m_LayerOutputs[size_t(i)] : nullptr;
        else
            target = scratch != nullptr ? scratch : (scratch = CreatePoseOutputFor(constant, temp));
        if (target != nullptr)
            BlendLayer(constant, input, i, w, *target, output);
    }
    if (scratch != nullptr)
        DestroyPoseOutputSet(scratch, temp);
    InvertValueMask(*set.mask);
}
