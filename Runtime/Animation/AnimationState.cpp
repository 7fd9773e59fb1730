/*
 * Keeps the playback clock, weight and fades of a clip in a legacy animation component, and the
 * two lists of components advanced per frame or per fixed step. AdvanceTime turns global time into
 * a scaled step, moves the unwrapped and the wrapped time, fires the events passed and then steps
 * a fade. Setup comes first: it caches the clip's range, on which wrapping, stop time and events
 * rest, and registers the state as a user of the clip. That registration is how a changed or
 * destroyed clip reaches OnClipChanged. A stopping fade leaves its last time behind for the pair
 * BeginStopSample and EndStopSample.
 */
#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvents.h"
#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Managed/Engine/Animation/AnimationState.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Weight per second. A fade from 0 to 1 at this rate needs 0.00001 s, so a 0.016 s step overshoots
// the target and StepFade ends the fade at once.
constexpr float kInstantFadeSpeed = 100000.0f;
// Just above the 0.0001 below which the component skips a state, so that the
// last sample of a stopped state is taken. Given by its bits: the decimal
// 0.0001001 would round to the float one step below.
constexpr float kStopSampleWeight = std::bit_cast<float>(0x38D1ECC8u);

double CurrentGlobalTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

bool IsKnownWrapMode(int32_t mode)
{
    return mode == kWrapDefault || mode == kWrapOnce || mode == kWrapLoop || mode == kWrapPingPong ||
           mode == kWrapClampForever;
}

bool ClampsAtEnds(int32_t mode)
{
    return mode == kWrapOnce || mode == kWrapClampForever;
}

// floor, not truncation, keeps times before the start inside the range: with a = 0 and length 2, t
// = -0.5 gives -0.5 + 2 = 1.5.
float LoopTime(float a, float length, float t)
{
    return a + ((t - a) - length * std::floor((t - a) / length));
}

// Folds the double length back on itself: with a = 0 and length 2, t = 3 gives 2 - |3 - 2| = 1, on
// the way back, and t = 4 gives 0 again.
float PingPongTime(float a, float length, float t)
{
    const float doubled = 2.0f * length;
    return a + (length - std::fabs(((t - a) - doubled * std::floor((t - a) / doubled)) - length));
}

// The half-cycle of a ping-pong time, in single precision as the event search expects.
int32_t HalfCycle(double time, float a, float length)
{
    float quotient = float(time - a) / length;
    // Makes the cast below round down for negative times. A quotient of -0.5 becomes half-cycle
    // -1; plain truncation would give 0 and merge the half-cycles on both sides of the start.
    if (quotient < 0.0f)
        quotient -= 0.99999994f;
    return int32_t(quotient);
}
} // namespace

// ---- Clip helpers ----

float WrapTime(ClipRange range, int32_t wrapMode, float t)
{
    const float a = range.start;
    const float b = range.end;
    // The clamping modes are settled by comparisons alone and never reach the divisions below, so
    // an empty range gives its one time.
    if (t >= b && ClampsAtEnds(wrapMode))
        return b;
    // The end is not inside: in a range of 0 to 2, t = 2 goes on to the mode's formula, which
    // gives 0 for a loop and 2 for ping-pong.
    if (t >= a && t < b)
        return t;
    if (t < a && ClampsAtEnds(wrapMode))
        return a;
    const float length = b - a;
    if (wrapMode == kWrapLoop)
        return LoopTime(a, length, t);
    if (wrapMode == kWrapPingPong)
        return PingPongTime(a, length, t);
    // kWrapDefault and unknown modes leave a time outside the range as it is.
    return t;
}

namespace
{
template <typename Curves> void WidenByCurves(Curves& curves, float& start, float& end)
{
    for (auto& curve : curves)
    {
        const auto [first, last] = curve.curve.GetRange();
        start = std::min(start, first);
        end = std::max(end, last);
    }
}
} // namespace

// The pair (+infinity, -infinity) in the clip's cache means "not computed yet". Code that changes
// curves or events has to put that pair back, or the old range is returned here.
ClipRange GetClipRange(AnimationClip& clip)
{
    float* cache = clip.GetRangeCache();
    if (cache[0] != kInfinity || cache[1] != -kInfinity)
        return {cache[0], cache[1]};
    float start = kInfinity;
    float end = -kInfinity;
    WidenByCurves(clip.GetRotationCurves(), start, end);
    WidenByCurves(clip.GetEulerCurves(), start, end);
    WidenByCurves(clip.GetPositionCurves(), start, end);
    WidenByCurves(clip.GetScaleCurves(), start, end);
    WidenByCurves(clip.GetFloatCurves(), start, end);
    for (const PPtrCurve& curve : clip.GetPPtrCurves())
    {
        if (curve.keys.empty())
            continue;
        start = std::min(start, curve.keys.front().time);
        // The last key of an object reference is held for one sample: a key at 1.0 s in a clip of
        // 60 samples per second ends the range at about 1.017 s.
        end = std::max(end, curve.keys.back().time + 1.0f / clip.GetSampleRate());
    }
    const std::vector<AnimationEvent>& events = clip.GetEvents();
    if (!events.empty())
    {
        // Only the first and last event are looked at, which relies on the events being sorted by
        // time. An infinite or NaN time is left out so that it cannot stretch the range.
        if (std::isfinite(events.front().time))
            start = std::min(start, events.front().time);
        if (std::isfinite(events.back().time))
            end = std::max(end, events.back().time);
    }
    // A clip without keys or usable events counts as one second long. This also keeps the "not
    // computed" pair from being stored as a result.
    if (start == kInfinity && end == -kInfinity)
    {
        start = 0.0f;
        end = 1.0f;
    }
    cache[0] = start;
    cache[1] = end;
    return {start, end};
}

float GetClipDuration(AnimationClip& clip)
{
    // A compiled clip runs from its start to its stop time; the curves alone
    // run from time 0 to the end of their range.
    if (const vuzezuz::ClipConstant* compiled = clip.GetCompiledClip())
        return compiled->stopTime - compiled->startTime;
    // The end alone, without subtracting the start: curves from 0.5 to 2 last 2 here, while
    // GetLength gives 1.5 for them.
    return GetClipRange(clip).end;
}

float AnimationClip::GetLength()
{
    const ClipRange range = GetClipRange(*this);
    return range.end - range.start;
}

namespace
{
// Walks a copy, so the loop does not depend on the list staying unchanged during the calls. A null
// clip makes each state drop its pointer; the list is emptied with them, since those states will
// not call RemoveUser later.
void NotifyClipUsers(AnimationClip* clip, std::vector<AnimationState*>& users)
{
    std::vector<AnimationState*> copy = users;
    for (AnimationState* state : copy)
        state->OnClipChanged(clip);
    if (clip == nullptr)
        users.clear();
}
} // namespace

void InstallClipChangeNotification()
{
    SetClipUsersCallback(&NotifyClipUsers);
}

void RemoveClipChangeNotification()
{
    SetClipUsersCallback(nullptr);
}

// ---- Life cycle ----

AnimationState::AnimationState() = default;

// Leaves the clip's user list first, or a later clip change would call a freed state. The managed
// wrapper can outlive this object, so its back pointer is cleared; the handle's target may already
// be gone, hence the test.
AnimationState::~AnimationState()
{
    if (m_Clip != nullptr)
        m_Clip->RemoveUser(this);
    m_MixingTransforms.clear();
    ReleaseCurveTargets();
    if (m_WrapperHandle != 0)
    {
        ScriptingObjectPtr wrapper = ScriptingGCHandleGetTarget(m_WrapperHandle);
        if (wrapper != nullptr)
            reinterpret_cast<RovedEngine::AnimationState*>(wrapper)->m_Ptr = nullptr;
        ScriptingGCHandleFree(m_WrapperHandle);
        m_WrapperHandle = 0;
    }
}

// Can be called again on a used state: it leaves the old clip before joining the new one. The
// range and the speed of 1 have to be set before SetWrapMode, which derives the wrapped time and
// the stop time from them.
void AnimationState::Setup(const char* name, AnimationClip* clip, int32_t wrapMode, bool isClone, double globalTime)
{
    if (m_Clip != nullptr)
        m_Clip->RemoveUser(this);
    m_Clip = clip;
    SetFlag(kIsClone, isClone);
    if (clip != nullptr)
    {
        const ClipRange range = GetClipRange(*clip);
        m_RangeStart = range.start;
        m_RangeEnd = range.end;
        clip->AddUser(this);
        m_Name = name;
        SetFlag(kClipHasEvents, !clip->GetEvents().empty());
    }
    m_BlendMode = 0;
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_WrappedTime = 0.0f;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_EffectiveSpeed = 1.0f;
    // Keeps kOwnsCurveTargets, without which the array would not be deleted, and the two flags set
    // above. Any fade, enabled or deletion flag of an earlier use is dropped.
    m_Flags = uint16_t(m_Flags & (kOwnsCurveTargets | kClipHasEvents | kIsClone));
    m_Flags |= kEventsResync;
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(GetRange(), m_WrapMode, 0.0f);
    // Setup raises both low bits, a clip change only the lowest; TakeDirtyMask hands the mask over
    // once and clears it.
    m_DirtyMask = 3;
}

void AnimationState::OnClipChanged(AnimationClip* clip)
{
    if (clip != nullptr)
    {
        const ClipRange range = GetClipRange(*clip);
        m_RangeStart = range.start;
        m_RangeEnd = range.end;
        SetFlag(kClipHasEvents, !clip->GetEvents().empty());
    }
    else
    {
        // No RemoveUser here: the notifier is walking the clip's users and clears the list itself
        // afterwards.
        m_Clip = nullptr;
        SetFlag(kClipHasEvents, false);
    }
    m_DirtyMask |= 1;
}

// ---- Settings ----

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(GetRange(), mode, float(m_Time));
    // Modes below kWrapLoop stop at the end they run toward: in a range of 0 to 2 that is 2 at
    // speed 1 and 0 at speed -1. The other modes get an infinite stop time, so no automatic
    // fade-out begins.
    if (mode < kWrapLoop)
        m_StopTime = m_Speed >= 0.0f ? m_RangeEnd : m_RangeStart;
    else
        m_StopTime = m_Speed >= 0.0f ? kInfinity : -kInfinity;
}

// Overwrites the effective speed too, so a separate effective speed has to be set after this.
// SetWrapMode runs again because the sign of the speed decides which end is the stop time.
void AnimationState::SetSpeed(float speed)
{
    m_Speed = speed;
    m_EffectiveSpeed = speed;
    SetWrapMode(m_WrapMode);
}

void AnimationState::SetTime(double time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(GetRange(), m_WrapMode, float(time));
    // A jump in time leaves the event cursor pointing at the wrong place, so it is marked for a
    // new search, and events may lie ahead again.
    m_Flags = uint16_t((m_Flags | kEventsResync) & ~kEventsNothingAhead);
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock when the state was off. Otherwise 5 s spent disabled would arrive as one
    // step of 5 s in the next AdvanceTime. Enabling a running state leaves the clock alone.
    if (enabled && !GetEnabled())
        m_LastGlobalTime = CurrentGlobalTime();
    SetFlag(kEnabled, enabled);
}

void AnimationState::SetWeight(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    // Cancels a running fade. With kAutoFadeBegun cleared, a state already past its fade-out start
    // begins that fade again in the next AdvanceTime.
    m_Flags &= uint16_t(~(kFading | kAutoFadeBegun | kStopWhenFaded));
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

void AnimationState::FadeWeightTo(bool stopWhenFaded, float target, float length)
{
    const float rate = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * kInstantFadeSpeed;
    // Asking again for the same target must not slow the fade down. A fade to 1 running at 2 per
    // second, asked again at weight 0.6 for 0.4 s, would drop to 1 per second; repeated every
    // frame, it would hardly arrive.
    const bool keepRunning =
        IsFading() && std::fabs(m_FadeTarget - target) < 0.0001f && std::fabs(rate) < std::fabs(m_FadeSpeed);
    if (!keepRunning)
        m_FadeSpeed = rate;
    // With the weight already at its target the rate is zero and the fade would never end. A large
    // speed makes the next step overshoot, so the fade ends and a requested stop takes place.
    if (std::fabs(m_FadeSpeed) <= 0.0001f)
        m_FadeSpeed = kInstantFadeSpeed;
    m_FadeTarget = target;
    m_Flags &= uint16_t(~(kFading | kStopWhenFaded | kAutoFadeBegun));
    m_Flags |= kFading;
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

void AnimationState::Stop()
{
    // Tested before kEnabled is cleared below: only a running state is marked, and this method
    // leaves the deletion itself to others. The weight stays as it is.
    if (GetEnabled() && (m_Flags & kDeleteWhenStopped) != 0)
        m_Flags |= kMarkedForDeletion;
    m_Time = 0.0;
    m_WrappedTime = WrapTime(GetRange(), m_WrapMode, 0.0f);
    m_Flags &= uint16_t(~(kFading | kEnabled | kStopWhenFaded | kEventsNothingAhead));
    m_Flags |= kEventsResync;
}

// ---- Time ----

bool AnimationState::StepFade(float amount, bool jump)
{
    m_Weight += m_FadeSpeed * amount;
    // The sign of the speed tells on which side the target is passed. Landing exactly on it does
    // not count yet; the next step ends the fade.
    const bool beyond = m_FadeSpeed > 0.0f ? m_Weight > m_FadeTarget : m_Weight < m_FadeTarget;
    if (!jump && !beyond)
        return false;
    m_Weight = m_FadeTarget;
    m_Flags &= uint16_t(~(kFading | kAutoFadeBegun));
    if ((m_Flags & kStopWhenFaded) == 0)
        return false;
    // Stop moves the wrapped time back to the start, so the last time is saved first for
    // BeginStopSample.
    m_StopSampleTime = m_WrappedTime;
    Stop();
    return true;
}

void AnimationState::FireEvents(Animation* component, double t, float oldWrapped, float delta)
{
    if (component == nullptr || m_Clip == nullptr)
        return;
    const std::vector<AnimationEvent>& events = m_Clip->GetEvents();
    const int32_t count = int32_t(events.size());
    const float a = m_RangeStart;
    const float b = m_RangeEnd;
    const float length = b - a;
    const float s = m_EffectiveSpeed;
    const bool forward = s >= 0.0f;
    const float w = WrapTime(GetRange(), m_WrapMode, float(t));
    // Used after an end of the range was reached: the cursor is placed by hand, so no new search
    // is needed and events may lie ahead again.
    auto restart = [&](int32_t index) {
        m_EventIndex = index;
        m_Flags &= uint16_t(~(kEventsResync | kEventsNothingAhead));
    };
    switch (m_WrapMode)
    {
    case kWrapDefault: FireStateEvents(*this, forward, *component, false, oldWrapped + delta, a, a); return;
    case kWrapOnce:
    case kWrapClampForever: FireStateEvents(*this, forward, *component, false, float(t), a, a); return;
    case kWrapLoop:
    {
        const float candidate = oldWrapped + delta;
        // Unwrapped time at which the current loop began: in a range of 0 to 2, t = 5 has w = 1
        // and base 4, and the loop before it began at 2.
        const double base = t - (w - a);
        if (candidate >= a && candidate < b)
            FireStateEvents(*this, forward, *component, false, w, a, base);
        else if (candidate >= b)
        {
            // A step over the end is split: first up to the end in the old loop, then from the
            // first event on in the new one. The second part runs only if the first returned true.
            if (FireStateEvents(*this, forward, *component, false, b, a, base - length))
            {
                restart(0);
                FireStateEvents(*this, forward, *component, false, w, a, base);
            }
        }
        else
        {
            // Unwrapped time of the start that was crossed backward: in a range of 0 to 2, t =
            // -0.5 has w = 1.5 and back = 0. The rest of the step then runs down from the last
            // event.
            const double back = t + (b - w);
            if (FireStateEvents(*this, forward, *component, false, a, a, back))
            {
                restart(count - 1);
                FireStateEvents(*this, forward, *component, false, w, a, back - length);
            }
        }
        return;
    }
    case kWrapPingPong:
    {
        const int32_t oldHalf = HalfCycle(t - delta, a, length);
        const int32_t newHalf = HalfCycle(t, a, length);
        // Even half-cycles run with the speed's sign and odd ones against it: at speed 1, t = 3 in
        // a range of 0 to 2 lies in half-cycle 1 and moves backward.
        const bool direction = forward != ((newHalf & 1) != 0);
        if (oldHalf == newHalf)
        {
            FireStateEvents(*this, direction, *component, false, w, a, t - (w - a));
            return;
        }
        if (!direction)
        {
            // Now moving backward after a change of half-cycle means the turn was at the end. At
            // speed 1 in a range of 0 to 2, t = 2.5 has w = 1.5, so the turn was at time 2.
            const double bounce = s < 0.0f ? t + (b - w) : t - (b - w);
            if (FireStateEvents(*this, true, *component, s < 0.0f, b, b, bounce))
            {
                // An event exactly on the turning point belongs to the way there, so the way back
                // begins one event further on.
                restart(count > 0 && events.back().time == b ? count - 2 : count - 1);
                FireStateEvents(*this, false, *component, s >= 0.0f, w, a, bounce);
            }
        }
        else
        {
            const double bounce = s < 0.0f ? t + (w - a) : t - (w - a);
            if (FireStateEvents(*this, false, *component, s >= 0.0f, a, a, bounce))
            {
                restart(count > 0 && events.front().time == a ? 1 : 0);
                FireStateEvents(*this, true, *component, s < 0.0f, w, b, bounce);
            }
        }
        return;
    }
    default: return;
    }
}

bool AnimationState::AdvanceTime(Animation* component, double globalTime)
{
    // Subtracted in double before narrowing, so a long running time does not make the step coarse.
    const float dt = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float delta = m_EffectiveSpeed * dt;
    // At speed 0 the time and the events stand still, but a fade still runs below, since it steps
    // by the unscaled dt.
    if (delta != 0.0f)
    {
        m_Time += double(delta);
        const float oldWrapped = m_WrappedTime;
        const float candidate = oldWrapped + delta;
        const ClipRange range = GetRange();
        float w = candidate;
        switch (m_WrapMode)
        {
        case kWrapDefault: break;
        case kWrapOnce:
        case kWrapClampForever: w = std::clamp(float(m_Time), range.start, range.end); break;
        case kWrapLoop:
            // Inside the range the step is simply added. On leaving it the time is computed anew
            // from the double m_Time, so rounding errors do not pile up over many loops.
            if (!(candidate >= range.start && candidate < range.end))
            {
                const double length = double(range.end) - range.start;
                const double offset = m_Time - range.start;
                w = float(range.start + (offset - length * std::floor(offset / length)));
            }
            break;
        case kWrapPingPong: w = WrapTime(range, kWrapPingPong, float(m_Time)); break;
        default: ErrorString("Unknown wrapMode"); break;
        }
        if ((m_Flags & kClipHasEvents) != 0 && IsKnownWrapMode(m_WrapMode))
            FireEvents(component, m_Time, oldWrapped, delta);
        // An event handler may have set the time or stopped the state. The new time is stored only
        // if the wrapped time is still the one from before the events.
        if (m_WrappedTime == oldWrapped)
            m_WrappedTime = w;
    }

    // The automatic fade-out steps by the time past its start in the update that
    // begins it (stepping by the frame's delta as well would count that time twice).
    if ((m_Flags & kAutoFadeBegun) == 0 && m_WrapMode < kWrapLoop)
    {
        // Time run past the start of the fade-out: stop time 2, fade length 0.3 and time 1.8 give
        // 0.1. Backward play measures from the other side.
        const double past = m_Speed >= 0.0f ? m_Time - (double(m_StopTime) - m_FadeOutLength)
                                            : (double(m_StopTime) + m_FadeOutLength) - m_Time;
        if (past > 0.0)
        {
            FadeWeightTo(true, 0.0f, m_FadeOutLength);
            // Set after FadeWeightTo, which clears this flag. In the other order the fade would
            // begin anew in each update.
            m_Flags |= kAutoFadeBegun;
            return StepFade(float(past), m_FadeOutLength == 0.0f);
        }
    }
    return IsFading() && StepFade(dt, false);
}

// ---- Stop sample ----

void AnimationState::BeginStopSample()
{
    // Puts the saved last time and a tiny weight in place and enables the state, so that a stopped
    // state is sampled once more. EndStopSample must follow, as it swaps the same two times back.
    std::swap(m_WrappedTime, m_StopSampleTime);
    m_SavedWeight = m_Weight;
    m_Weight = kStopSampleWeight;
    m_Flags |= kEnabled;
}

void AnimationState::EndStopSample()
{
    std::swap(m_WrappedTime, m_StopSampleTime);
    m_Weight = m_SavedWeight;
    m_Flags &= uint16_t(~kEnabled);
}

// ---- Mixing transforms ----

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    m_MixingTransforms[transform.GetInstanceID()] = recursive;
}

bool AnimationState::IsTransformMixed(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    // An empty list above means no restriction. A recursive entry also covers descendants, found
    // by walking up from the transform; an entry whose transform no longer exists matches nothing.
    for (const auto& [instanceID, recursive] : m_MixingTransforms)
    {
        if (!recursive)
        {
            if (instanceID == transform.GetInstanceID())
                return true;
            continue;
        }
        Transform* mixed = PPtr<Transform>(instanceID).Get();
        for (Transform* node = &transform; mixed != nullptr && node != nullptr; node = node->GetParent())
        {
            if (node == mixed)
                return true;
        }
    }
    return false;
}

// ---- Managed wrapper ----

ScriptingObjectPtr AnimationState::GetOrCreateWrapper()
{
    if (m_WrapperHandle != 0)
    {
        ScriptingObjectPtr existing = ScriptingGCHandleGetTarget(m_WrapperHandle);
        if (existing != nullptr)
            return existing;
    }
    ScriptingClassPtr klass = GetAnimationStateScriptingClass();
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingObjectNew(klass);
    // The wrapper holds a raw pointer to this state, which the destructor clears.
    reinterpret_cast<RovedEngine::AnimationState*>(wrapper)->m_Ptr = this;
    m_WrapperHandle = ScriptingGCHandleNew(wrapper);
    return wrapper;
}

// ---- Curve targets ----

void AnimationState::AllocateCurveTargets(int32_t count)
{
    ReleaseCurveTargets();
    // At least one slot, so a count of 0 still gives a real array. The trailing parentheses set
    // the slots to null.
    m_CurveTargets = new const void*[size_t(std::max(count, 1))]();
    m_Flags |= kOwnsCurveTargets;
}

void AnimationState::ShareCurveTargets(const AnimationState& other)
{
    // Borrows the other state's array without the owner flag, so it is not deleted here. The owner
    // has to keep it for as long as it is used through this state.
    ReleaseCurveTargets();
    m_CurveTargets = other.m_CurveTargets;
}

void AnimationState::ReleaseCurveTargets()
{
    if ((m_Flags & kOwnsCurveTargets) != 0)
        delete[] m_CurveTargets;
    m_CurveTargets = nullptr;
    m_Flags &= uint16_t(~kOwnsCurveTargets);
}

// ---- Update lists ----

namespace
{
AnimationUpdateLists* gUpdateLists = nullptr;
} // namespace

void UpdateLegacyAnimations()
{
    if (gUpdateLists != nullptr)
        gUpdateLists->Update();
}

void AnimationUpdateLists::Add(Animation& animation, bool fixedStep)
{
    // Removing first keeps a component in one list, once, and lets a call with another fixedStep
    // move it.
    Remove(animation);
    m_Lists[fixedStep ? 1 : 0].push_back(&animation);
}

void AnimationUpdateLists::Remove(Animation& animation)
{
    for (std::vector<Animation*>& list : m_Lists)
        std::erase(list, &animation);
    std::erase(m_Pending, &animation);
}

bool AnimationUpdateLists::Contains(const Animation& animation) const
{
    for (const std::vector<Animation*>& list : m_Lists)
    {
        if (std::find(list.begin(), list.end(), &animation) != list.end())
            return true;
    }
    return false;
}

void AnimationUpdateLists::Update()
{
    TimeManager* timeManager = GetTimeManager();
    const bool fixed = timeManager != nullptr && timeManager->IsInFixedStep();
    const double time = CurrentGlobalTime();
    std::vector<Animation*>& list = m_Lists[fixed ? 1 : 0];
    // Components that leave during the pass are dropped from the pending ones too;
    // components that join wait for the next pass.
    m_Pending.swap(list);
    list.clear();
    while (!m_Pending.empty())
    {
        Animation* animation = m_Pending.front();
        m_Pending.erase(m_Pending.begin());
        // Put back in its list before its update runs, so that a component removing itself in
        // UpdateAnimation is found there and stays out. Taking from the front each time means no
        // iterator is held across the call.
        list.push_back(animation);
        animation->UpdateAnimation(time);
    }
}

AnimationUpdateLists* GetAnimationUpdateLists()
{
    return gUpdateLists;
}

void CreateAnimationUpdateLists()
{
    if (gUpdateLists == nullptr)
        gUpdateLists = new AnimationUpdateLists();
}

void DestroyAnimationUpdateLists()
{
    delete gUpdateLists;
    gUpdateLists = nullptr;
}
