/*
 * Registers the legacy animation types and the Animator's records with the managed runtime, and
 * holds the method bodies that are not inline in the headers. Each Describe feeds one ClassBuilder
 * in a chain of calls, naming the managed class and then its fields and methods. The name and tag
 * tests hash their argument through Animator::StringToHash and compare it with stored hashes, so
 * no text is kept in the records. An AnimationEvent carries the data of both systems at once, and
 * m_Source tells which of them filled it.
 */
#include "Managed/Engine/Animation/Animation.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Animation/Animator.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/AttributeHelperEngine.h"

#include <cstring>

using namespace ri2var;

namespace RovedEngine
{
// An enum can have no static member, so this description is a free function, told from others by
// its builder's type.
void Describe(ClassBuilder<PlayMode>& c)
{
    c.Name("RovedEngine", "PlayMode");
}

// The description gives no constructor, unlike AnimationEvent's: a state is obtained from
// Animation::GetStateAtIndex rather than made by a script.
void AnimationState::Describe(ClassBuilder<AnimationState>& c)
{
    using Self = AnimationState;
    c.Name("RovedEngine", "AnimationState")
        .Sealed()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate)
        .RI2VAR_METHOD(get_name)
        .RI2VAR_METHOD(get_time)
        .RI2VAR_METHOD(set_time)
        .RI2VAR_METHOD(get_weight)
        .RI2VAR_METHOD(get_enabled)
        .RI2VAR_METHOD(get_speed)
        .RI2VAR_METHOD(set_speed)
        .RI2VAR_METHOD(get_length);
}

// Fields are listed in the order the struct declares them. An Attribute call marks the method
// named just before it, so the obsolete mark belongs to get_pathHash and has to move with it if
// the list is reordered.
void AnimatorStateInfo::Describe(ClassBuilder<AnimatorStateInfo>& c)
{
    using Self = AnimatorStateInfo;
    c.Name("RovedEngine", "AnimatorStateInfo")
        .RI2VAR_FIELD(m_Name, kFieldPrivate)
        .RI2VAR_FIELD(m_Path, kFieldPrivate)
        .RI2VAR_FIELD(m_FullPath, kFieldPrivate)
        .RI2VAR_FIELD(m_NormalizedTime, kFieldPrivate)
        .RI2VAR_FIELD(m_Length, kFieldPrivate)
        .RI2VAR_FIELD(m_Speed, kFieldPrivate)
        .RI2VAR_FIELD(m_SpeedMultiplier, kFieldPrivate)
        .RI2VAR_FIELD(m_Tag, kFieldPrivate)
        .RI2VAR_FIELD(m_Loop, kFieldPrivate)
        .RI2VAR_METHOD(get_nameHash)
        .RI2VAR_METHOD(get_pathHash)
        .Attribute<System::ObsoleteAttribute>("Use AnimatorStateInfo.fullPathHash instead.")
        .RI2VAR_METHOD(get_fullPathHash)
        .RI2VAR_METHOD(get_normalizedTime)
        .RI2VAR_METHOD(get_length)
        .RI2VAR_METHOD(get_speed)
        .RI2VAR_METHOD(get_speedMultiplier)
        .RI2VAR_METHOD(get_tagHash)
        .RI2VAR_METHOD(get_loop)
        .RI2VAR_METHOD(MatchesName)
        .RI2VAR_METHOD(MatchesTag);
}

// The argument is hashed once and may match any of three forms. For a state Run on a layer Base,
// "Run" equals m_Name and "Base.Run" equals m_Path. Only hashes are compared, so two texts with
// the same hash count as the same name.
bool AnimatorStateInfo::MatchesName(System::String* name)
{
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_FullPath || hash == m_Name || hash == m_Path;
}

// A state holds a single tag hash, so one comparison decides; the name hashes play no part.
bool AnimatorStateInfo::MatchesTag(System::String* tag)
{
    return Animator::StringToHash(tag) == m_Tag;
}

// The user's name for the transition is not tried here; a caller wanting that one uses
// MatchesUserName.
bool AnimatorTransitionInfo::MatchesName(System::String* name)
{
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_Name || hash == m_FullPath;
}

// Kept apart from MatchesName, so a user name equal to some transition's own name does not match
// by accident.
bool AnimatorTransitionInfo::MatchesUserName(System::String* name)
{
    return Animator::StringToHash(name) == m_UserName;
}

// get_entry and get_exit have no field of their own: both read bits of m_TransitionType. A value
// of 2 gives entry only, 4 gives exit only, and 6 would give both.
void AnimatorTransitionInfo::Describe(ClassBuilder<AnimatorTransitionInfo>& c)
{
    using Self = AnimatorTransitionInfo;
    c.Name("RovedEngine", "AnimatorTransitionInfo")
        .RI2VAR_FIELD(m_FullPath, kFieldPrivate)
        .RI2VAR_FIELD(m_UserName, kFieldPrivate)
        .RI2VAR_FIELD(m_Name, kFieldPrivate)
        .RI2VAR_FIELD(m_NormalizedTime, kFieldPrivate)
        .RI2VAR_FIELD(m_AnyState, kFieldPrivate)
        .RI2VAR_FIELD(m_TransitionType, kFieldPrivate)
        .RI2VAR_METHOD(get_fullPathHash)
        .RI2VAR_METHOD(get_userNameHash)
        .RI2VAR_METHOD(get_nameHash)
        .RI2VAR_METHOD(get_normalizedTime)
        .RI2VAR_METHOD(get_anyState)
        .RI2VAR_METHOD(get_entry)
        .RI2VAR_METHOD(get_exit)
        .RI2VAR_METHOD(MatchesName)
        .RI2VAR_METHOD(MatchesUserName);
}

// Fields only: the record has no methods to register, and it travels by value inside an
// AnimationEvent.
void AnimatorClipInfo::Describe(ClassBuilder<AnimatorClipInfo>& c)
{
    using Self = AnimatorClipInfo;
    c.Name("RovedEngine", "AnimatorClipInfo")
        .RI2VAR_FIELD(m_ClipInstanceID, kFieldPrivate)
        .RI2VAR_FIELD(m_Weight, kFieldPrivate);
}

// Sets only the two strings and relies on the object's memory being zeroed already. With m_Source
// at 0, a new event counts as fired by neither system. The empty function name also lets
// GetEventHash run on an event nobody has filled in.
void AnimationEvent::Ctor()
{
    m_FunctionName = StringNew("");
    m_StringParameter = StringNew("");
}

AnimationState* AnimationEvent::get_animationState()
{
    // 1 marks the legacy Animation component, the same test as get_firedByAnimation. The error
    // does not stop the call, so a caller can still receive null.
    if (m_Source != 1)
        Debug::LogError(StringNew("AnimationEvent was not fired by Animation component, you shouldn't use "
                                  "AnimationEvent.animationState"));
    return m_StateSender;
}

AnimatorStateInfo AnimationEvent::get_animatorStateInfo()
{
    // 2 marks the Animator, as in get_firedByAnimator. For any other source the record is still
    // copied out, with all zeros if nothing filled it.
    if (m_Source != 2)
        Debug::LogError(StringNew("AnimationEvent was not fired by Animator component, you shouldn't use "
                                  "AnimationEvent.animatorStateInfo"));
    return m_AnimatorStateInfo;
}

AnimatorClipInfo AnimationEvent::get_animatorClipInfo()
{
    // The same rule as for the state record: both are filled by the Animator, so one source value
    // covers them.
    if (m_Source != 2)
        Debug::LogError(StringNew("AnimationEvent was not fired by Animator component, you shouldn't use "
                                  "AnimationEvent.animatorClipInfo"));
    return m_AnimatorClipInfo;
}

int32_t AnimationEvent::GetEventHash()
{
    // Checked before the call below goes through the pointer; set_functionName accepts null, so
    // the constructor's empty string is no guarantee.
    if (m_FunctionName == nullptr)
        RaiseNullReference();
    uint32_t timeBits;
    // Copies the float's bits rather than converting its value, so times that differ only in the
    // fraction still give different bits. 1.0 becomes 1065353216. Zero and negative zero differ
    // here although they compare equal.
    std::memcpy(&timeBits, &m_Time, sizeof timeBits);
    // Unsigned arithmetic wraps on overflow, where signed overflow would be undefined. A name hash
    // of 2 at time 1.0 gives 2 * 33 + 1065353216 = 1065353282.
    return int32_t(uint32_t(m_FunctionName->GetHashCode()) * 33u + timeBits);
}

// No setter for m_Source is registered; scripts can only ask about it through the two firedBy
// getters. Each data accessor needs its own obsolete mark, since a mark covers one method.
void AnimationEvent::Describe(ClassBuilder<AnimationEvent>& c)
{
    using Self = AnimationEvent;
    c.Name("RovedEngine", "AnimationEvent")
        .Sealed()
        .Constructor<&Self::Ctor>()
        .RI2VAR_FIELD(m_Time, kFieldPrivate)
        .RI2VAR_FIELD(m_FunctionName, kFieldPrivate)
        .RI2VAR_FIELD(m_StringParameter, kFieldPrivate)
        .RI2VAR_FIELD(m_ObjectReferenceParameter, kFieldPrivate)
        .RI2VAR_FIELD(m_FloatParameter, kFieldPrivate)
        .RI2VAR_FIELD(m_IntParameter, kFieldPrivate)
        .RI2VAR_FIELD(m_MessageOptions, kFieldPrivate)
        .RI2VAR_FIELD(m_Source, kFieldPrivate)
        .RI2VAR_FIELD(m_StateSender, kFieldPrivate)
        .RI2VAR_FIELD(m_AnimatorStateInfo, kFieldPrivate)
        .RI2VAR_FIELD(m_AnimatorClipInfo, kFieldPrivate)
        .RI2VAR_METHOD(get_time)
        .RI2VAR_METHOD(get_functionName)
        .RI2VAR_METHOD(get_stringParameter)
        .RI2VAR_METHOD(get_objectReferenceParameter)
        .RI2VAR_METHOD(get_floatParameter)
        .RI2VAR_METHOD(get_intParameter)
        .RI2VAR_METHOD(get_animationState)
        .RI2VAR_METHOD(get_animatorStateInfo)
        .RI2VAR_METHOD(get_animatorClipInfo)
        .RI2VAR_METHOD(set_time)
        .RI2VAR_METHOD(set_functionName)
        .RI2VAR_METHOD(set_stringParameter)
        .RI2VAR_METHOD(set_floatParameter)
        .RI2VAR_METHOD(set_intParameter)
        .RI2VAR_METHOD(get_firedByAnimation)
        .RI2VAR_METHOD(get_firedByAnimator)
        .RI2VAR_METHOD(set_objectReferenceParameter)
        .RI2VAR_METHOD(get_messageOptions)
        .RI2VAR_METHOD(set_messageOptions)
        .RI2VAR_METHOD(get_data)
        .Attribute<System::ObsoleteAttribute>("Use stringParameter instead")
        .RI2VAR_METHOD(set_data)
        .Attribute<System::ObsoleteAttribute>("Use stringParameter instead")
        .RI2VAR_METHOD(GetEventHash);
}

// Managed code knows this class as Enumerator, not by its C++ name. Listing IEnumerator here is
// what backs the cast in Animation::GetEnumerator.
void Animation::StateEnumerator::Describe(ClassBuilder<StateEnumerator>& c)
{
    using Self = StateEnumerator;
    c.Name("", "Enumerator")
        .Implements<System::Collections::IEnumerator>()
        .RI2VAR_FIELD(m_Outer, kFieldPrivate)
        .RI2VAR_FIELD(m_CurrentIndex, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Current)
        .RI2VAR_METHOD(MoveNext)
        .RI2VAR_METHOD(Reset);
}

// CrossFade has three forms, so each is picked by its full signature. The parameter attribute
// counts from 0: index 2 is the mode of the form registered just before it, and must stay behind
// that form.
void Animation::Describe(ClassBuilder<Animation>& c)
{
    using Self = Animation;
    c.Name("RovedEngine", "Animation")
        .Parent<Behaviour>()
        .Implements<System::Collections::IEnumerable>()
        .Nested<StateEnumerator>()
        .Sealed()
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERLOAD(CrossFade, void(System::String*, float, PlayMode))
        .ParameterAttribute<DefaultArgumentTextAttribute>(2, "PlayMode.StopSameLayer")
        .RI2VAR_OVERLOAD(CrossFade, void(System::String*, float))
        .RI2VAR_OVERLOAD(CrossFade, void(System::String*))
        .RI2VAR_METHOD(GetStateCount)
        .RI2VAR_METHOD(GetStateAtIndex)
        .RI2VAR_METHOD(GetEnumerator);
}
} // namespace RovedEngine
