/*
 * Finds the clip events that playback has passed and calls the script methods they name. Legacy
 * playback moves a cursor kept in the state, while the Animator's playback scans an interval of
 * clip time; both end in DispatchAnimationEvent, which offers the event to the behaviours of the
 * game object. The context of a call travels inside the clip's own stored event and becomes a
 * managed object only when the method takes an AnimationEvent. Both searches rely on the events
 * being sorted by time.
 */
#include "Runtime/Animation/AnimationEvents.h"

#include "Managed/Engine/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Values for the managed event's m_Source; 0 stands for an event that has neither a state nor clip
// info.
constexpr int32_t kSourceLegacy = 1;
constexpr int32_t kSourceAnimator = 2;
// Taken from the managed structs because the infos are copied as raw bytes: the untyped stateInfo
// and clipInfo pointers must lead to data with exactly these layouts.
constexpr int32_t kAnimatorStateInfoSize = int32_t(sizeof(RovedEngine::AnimatorStateInfo));
constexpr int32_t kAnimatorClipInfoSize = int32_t(sizeof(RovedEngine::AnimatorClipInfo));

// While either pointer is null, its getter repeats the lookup, which fills both.
ScriptingClassPtr gEventClass = nullptr;
ScriptingClassPtr gStateClass = nullptr;

// Stores the pointers without copying what they point at, so they hold only for the duration of a
// call; nulls clear them.
void SetContext(AnimationEvent& event, AnimationState* state, const void* stateInfo, const void* clipInfo)
{
    event.state = state;
    event.stateInfo = stateInfo;
    event.clipInfo = clipInfo;
}

ScriptingObjectPtr CreateManagedEvent(const AnimationEvent& event)
{
    auto* managed = reinterpret_cast<RovedEngine::AnimationEvent*>(ScriptingObjectNew(GetAnimationEventScriptingClass()));
    managed->m_Time = event.time;
    managed->m_FunctionName = reinterpret_cast<System::String*>(ScriptingStringNew(event.functionName.c_str()));
    managed->m_StringParameter =
        reinterpret_cast<System::String*>(ScriptingStringNew(event.stringParameter.c_str()));
    Object* reference = event.objectReferenceParameter.Get();
    managed->m_ObjectReferenceParameter =
        reference != nullptr ? reinterpret_cast<RovedEngine::Object*>(GetOrCreateScriptingWrapper(reference))
                             : nullptr;
    managed->m_FloatParameter = event.floatParameter;
    managed->m_IntParameter = event.intParameter;
    managed->m_MessageOptions = event.messageOptions;
    // The state is tested first, so an event with both a state and clip info counts as legacy (1).
    // Clip info alone gives 2, and state info alone still gives 0.
    managed->m_Source = event.state != nullptr ? kSourceLegacy : event.clipInfo != nullptr ? kSourceAnimator : 0;
    managed->m_StateSender =
        event.state != nullptr ? reinterpret_cast<RovedEngine::AnimationState*>(event.state->GetOrCreateWrapper())
                               : nullptr;
    // The infos are copied by value, so a script that keeps the managed event can still read them
    // after the native pointers were cleared.
    if (event.stateInfo != nullptr)
        std::memcpy(&managed->m_AnimatorStateInfo, event.stateInfo, size_t(kAnimatorStateInfoSize));
    if (event.clipInfo != nullptr)
        std::memcpy(&managed->m_AnimatorClipInfo, event.clipInfo, size_t(kAnimatorClipInfoSize));
    return reinterpret_cast<ScriptingObjectPtr>(managed);
}

// The managed class of a live object: a behaviour's script class, else its engine class's.
ScriptingClassPtr ManagedClassOf(Object& object)
{
    // All behaviours share one engine class ID, so only the script class can tell whether the
    // object fits a parameter typed as a particular script.
    if (object.IsMonoBehaviour())
        return static_cast<MonoBehaviour&>(object).GetScriptClass();
    return GetScriptingClassForClassID(object.GetDynamicClassID());
}

// Fills the one argument by the parameter's class; false when no rule fits.
bool AddEventArgument(const AnimationEvent& event, ScriptingMethodPtr method, ScriptingArguments& arguments)
{
    // Parameter 0 must exist: InvokeOnBehaviour calls this only for methods with exactly one
    // parameter.
    ScriptingTypePtr type = ScriptingMethodGetParameterType(method, 0);
    ScriptingClassPtr parameter = ScriptingClassFromType(type);
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // The simple types match by exact class, with no widening: a method taking a double or a long
    // fits no rule and ends at false.
    if (parameter == common.floatSingle)
        return arguments.AddFloat(event.floatParameter);
    if (parameter == common.int32)
        return arguments.AddInt(event.intParameter);
    if (parameter == common.string)
        return arguments.AddString(event.stringParameter.c_str());
    // Without the null test, an unknown parameter class would equal an event class that has not
    // been found, and an event object would be built for it.
    if (parameter != nullptr && parameter == GetAnimationEventScriptingClass())
        return arguments.AddObject(CreateManagedEvent(event));
    if (parameter != nullptr && core.object != nullptr && ScriptingClassInheritsFrom(parameter, core.object))
    {
        // An empty reference is passed as null to any Object type, but a present one must derive
        // from the parameter's class. A Texture for a Material parameter falls through to the enum
        // test, fails that too and gives false.
        Object* reference = event.objectReferenceParameter.Get();
        if (reference == nullptr)
            return arguments.AddObject(nullptr);
        ScriptingClassPtr referenceClass = ManagedClassOf(*reference);
        if (referenceClass != nullptr && ScriptingClassInheritsFrom(referenceClass, parameter))
            return arguments.AddObject(GetOrCreateScriptingWrapper(reference));
    }
    if (parameter != nullptr && ScriptingClassIsEnum(parameter))
        return arguments.AddEnum(event.intParameter);
    return false;
}

// Calls the method on one behaviour, with no argument or with the single one built from the event,
// and starts a coroutine if the method returns an enumerator.
void InvokeOnBehaviour(AnimationEvent& event, MonoBehaviour& behaviour, ScriptingMethodPtr method)
{
    ScriptingInvocation invocation(behaviour.GetInstance(), method);
    invocation.contextInstanceID = behaviour.GetInstanceID();
    const int32_t parameterCount = ScriptingMethodGetParameterCount(method);
    // The condition also does work: for one parameter it appends the argument to the invocation.
    // With none the second half holds without building anything, and with two or more the first
    // half fails before the event is looked at.
    ROVED_CHECK_OBJECT_VOID(
        parameterCount <= 1 && (parameterCount != 1 || AddEventArgument(event, method, invocation.arguments)),
        behaviour.GetInstanceID(),
        "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the "
        "parameter can only be: string, float, int, enum, Object and AnimationEvent.",
        ScriptingMethodGetName(method), behaviour.GetScriptClassName().c_str());
    // A handler must not destroy objects the animation pass still walks.
    const bool previous = GetDisallowImmediateDestroy();
    SetDisallowImmediateDestroy(true);
    ScriptingObjectPtr result = invocation.Invoke(nullptr);
    // Restores the earlier value instead of false, so a dispatch nested inside another handler
    // leaves the outer ban in place.
    SetDisallowImmediateDestroy(previous);
    // The declared return type decides: a method declared to return object starts no coroutine
    // even if it hands back an enumerator.
    ScriptingClassPtr returned = ScriptingClassFromType(ScriptingMethodGetReturnType(method));
    if (result != nullptr && returned != nullptr && returned == GetCommonScriptingClasses().iEnumerator)
        behaviour.StartCoroutineFromEnumerator(result);
}
} // namespace

ScriptingClassPtr GetAnimationEventScriptingClass()
{
    if (gEventClass == nullptr)
        LookUpAnimationScriptingClasses();
    return gEventClass;
}

ScriptingClassPtr GetAnimationStateScriptingClass()
{
    if (gStateClass == nullptr)
        LookUpAnimationScriptingClasses();
    return gStateClass;
}

// Overwrites both pointers even when they are set, which lets the callback registered in
// InitializeAnimationClass replace them after the scripts load.
void LookUpAnimationScriptingClasses()
{
    gEventClass = ScriptingFindClassByName(kEngineAssembly, "RovedEngine", "AnimationEvent");
    gStateClass = ScriptingFindClassByName(kEngineAssembly, "RovedEngine", "AnimationState");
}

// ---- Dispatch ----

bool DispatchAnimationEvent(AnimationEvent& event, Roved::Component& animated, AnimationState* state,
                            const void* stateInfo, const void* clipInfo)
{
    SetContext(event, state, stateInfo, clipInfo);
    GameObject& gameObject = animated.GetGameObject();
    if (!gameObject.IsActiveInHierarchy())
        return false;
    // Handlers may add components: the count is read again after each call.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID::MonoBehaviour)
            continue;
        auto& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
        // A behaviour lacking its managed instance or its script class cannot be called and is
        // passed over.
        if (behaviour.GetInstance() == nullptr || behaviour.GetScriptClass() == nullptr)
            continue;
        // Scripts without the method are skipped silently, and the search goes on after a match,
        // so several scripts on one object can handle the same event.
        ScriptingMethodPtr method = GetLazyScriptMethod(behaviour.GetScriptClass(), event.functionName.c_str());
        if (method == nullptr)
            continue;
        // Needed for each behaviour, since the previous round cleared the context; a second
        // handler would otherwise receive an event without its sender.
        SetContext(event, state, stateInfo, clipInfo);
        InvokeOnBehaviour(event, behaviour, method);
        // The event belongs to the clip and outlives this call, while the pointers belong to the
        // caller, so they are not left behind in it.
        SetContext(event, nullptr, nullptr, nullptr);
    }
    // True means only that the object was active: an event that no script handles gives true as
    // well.
    return true;
}

// ---- Legacy states ----

namespace
{
// Reduces a speed to its direction, so that going from 1 to 2.5 is no reversal; zero and NaN both
// give 0.
int SpeedSign(float speed)
{
    return speed > 0.0f ? 1 : speed < 0.0f ? -1 : 0;
}

// Places the cursor on the nearest event in the playing direction, counting one exactly at the
// wrapped time. With events at 0.2, 0.5 and 0.9, a wrapped time of 0.6 gives index 2 forward and 1
// backward, while 0.5 gives 1 both ways. With nothing ahead the index is -1.
void ResynchroniseCursor(AnimationState& state, const std::vector<AnimationEvent>& events, bool forward)
{
    const float w = state.GetWrappedTime();
    int32_t index = -1;
    if (forward)
    {
        for (size_t i = 0; i < events.size(); ++i)
        {
            if (events[i].time >= w)
            {
                index = int32_t(i);
                break;
            }
        }
    }
    else
    {
        // The test reads i before lowering it, so the body sees the last index down to 0 and is
        // never entered for an empty list.
        for (size_t i = events.size(); i-- > 0;)
        {
            if (events[i].time <= w)
            {
                index = int32_t(i);
                break;
            }
        }
    }
    state.EventIndex() = index;
    state.SetFlag(AnimationState::kEventsResync, false);
    state.SetFlag(AnimationState::kEventsNothingAhead, index < 0);
}
} // namespace

bool FireStateEvents(AnimationState& state, bool forward, Roved::Component& animated, bool reverse, float target,
                     float reference, double base)
{
    AnimationClip* clip = state.GetClip();
    if (clip == nullptr)
        return true;
    std::vector<AnimationEvent>& events = clip->GetEventsForFiring();
    if ((state.GetFlags() & AnimationState::kEventsResync) != 0)
        ResynchroniseCursor(state, events, forward);
    // With nothing ahead the pass ends without a scan, until a resynchronisation finds an event
    // again.
    if ((state.GetFlags() & AnimationState::kEventsNothingAhead) != 0 || state.EventIndex() < 0)
        return true;
    // Taken before any handler runs, to tell a jump in time from a mere change of direction
    // afterwards.
    const int entrySign = SpeedSign(state.GetEffectiveSpeed());
    const float entryWrapped = state.GetWrappedTime();
    // Running off the front leaves the cursor at -1 and running off the end leaves it at the event
    // count; both end the loop.
    while (state.EventIndex() >= 0 && state.EventIndex() < int32_t(events.size()))
    {
        const int32_t index = state.EventIndex();
        const float eventTime = events[size_t(index)].time;
        // An event exactly at the target still fires in this pass; the cursor then moves beyond
        // it, so the next pass does not repeat it.
        if (forward ? eventTime > target : eventTime < target)
            return true;
        DispatchAnimationEvent(events[size_t(index)], animated, &state, nullptr, nullptr);
        if ((state.GetFlags() & AnimationState::kEventsResync) != 0)
        {
            // The handler set the time: a jump ends this pass, and so does a reversal
            // or stop in place, which resumes from this event.
            if (SpeedSign(state.GetEffectiveSpeed()) == entrySign || state.GetWrappedTime() != entryWrapped)
                return false;
            // Puts the state at the event instead of the end of the pass. With reference 1.0, base
            // 7.0 and an event at 1.25 the offset is 0.25, giving time 7.25, or 6.75 in reverse.
            const double offset = double(eventTime) - reference;
            state.SetTimeDirectly(reverse ? base - offset : base + offset);
            state.SetWrappedTimeDirectly(eventTime);
            if (state.GetEffectiveSpeed() == 0.0f)
            {
                // Stopped: the direction of the restart is not known yet, so the next pass is made
                // to search again from the event's own time.
                state.EventIndex() = index;
                state.SetFlag(AnimationState::kEventsResync, true);
                state.SetFlag(AnimationState::kEventsNothingAhead, true);
            }
            else
            {
                // Reversed: the cursor steps to the other side of the event just fired, so it is
                // not fired twice. A forward pass at index 2 continues at 1; at index 0 it gets -1
                // and nothing is left to fire.
                state.EventIndex() = forward ? index - 1 : index + 1;
                state.SetFlag(AnimationState::kEventsResync, false);
                state.SetFlag(AnimationState::kEventsNothingAhead, false);
            }
            return false;
        }
        state.EventIndex() = forward ? index + 1 : index - 1;
        if (state.EventIndex() < 0)
            return true;
    }
    return true;
}

// ---- Played intervals ----

void FireClipEvents(AnimationClip& clip, Roved::Component& animated, const void* stateInfo, const void* clipInfo,
                    bool reverse, float from, float to)
{
    if (from == to)
        return;
    const bool ascending = from < to;
    // A rising interval under reverse playback fires nothing; a falling one is scanned backward
    // whatever the flag says.
    if (ascending && reverse)
        return;
    // Not const, because dispatch writes the call's context into the stored events.
    std::vector<AnimationEvent>& events = clip.GetEventsForFiring();
    const float length = clip.GetLength();
    int32_t cycles = 1;
    // An interval reaching beyond the end of a looping clip is covered by repeating the events,
    // shifted by one length per cycle. With length 2 and the interval 1.5 to 4.5 there are 3
    // cycles, and an event at 0.5 is tried at 0.5, 2.5 and 4.5, firing at the last two. The test
    // for a positive length guards the division.
    if (length < to && clip.IsLooping() && length > 0.0f)
    {
        cycles = int32_t(std::floor(to / length)) + 1;
        if (cycles < 1)
            return;
    }
    for (int32_t k = 0; k < cycles; ++k)
    {
        if (ascending)
        {
            for (AnimationEvent& event : events)
            {
                const float t = float(k) * length + event.time;
                if (t > to)
                    break;
                // The start is left out because the interval before it ended there and included
                // it; adjoining intervals thus fire a shared event once.
                if (from < t)
                    DispatchAnimationEvent(event, animated, nullptr, stateInfo, clipInfo);
            }
            continue;
        }
        for (size_t i = events.size(); i-- > 0;)
        {
            const float t = events[i].time - float(k) * length;
            // Falling intervals also leave out the start and include the end: from 1.5 to 0.5,
            // events at 1.0 and 0.5 fire but one at 1.5 does not. Going from late to early, the
            // first event at or below the end closes the cycle.
            if (t <= to)
            {
                if (t == to)
                    DispatchAnimationEvent(events[i], animated, nullptr, stateInfo, clipInfo);
                break;
            }
            if (t < from)
                DispatchAnimationEvent(events[i], animated, nullptr, stateInfo, clipInfo);
        }
    }
}
