#pragma once

// RovedEngine.AnimationState: a script's handle on one state of a legacy
// Animation component. The engine owns the state; m_Ptr is cleared when it dies,
// and the getters then raise NullReferenceException.

#include "Managed/Engine/BaseClasses/Object.h"

namespace RovedEngine
{
struct AnimationState;
namespace AnimationStateCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.AnimationState::get_name()", System::String*(AnimationState*)> get_name;
inline constexpr InternalCall<"RovedEngine.AnimationState::get_time()", float(AnimationState*)> get_time;
inline constexpr InternalCall<"RovedEngine.AnimationState::set_time(System.Single)", void(AnimationState*, float)>
    set_time;
inline constexpr InternalCall<"RovedEngine.AnimationState::get_weight()", float(AnimationState*)> get_weight;
inline constexpr InternalCall<"RovedEngine.AnimationState::get_enabled()", bool(AnimationState*)> get_enabled;
inline constexpr InternalCall<"RovedEngine.AnimationState::get_speed()", float(AnimationState*)> get_speed;
inline constexpr InternalCall<"RovedEngine.AnimationState::set_speed(System.Single)", void(AnimationState*, float)>
    set_speed;
inline constexpr InternalCall<"RovedEngine.AnimationState::get_length()", float(AnimationState*)> get_length;
} // namespace AnimationStateCalls

struct AnimationState : System::Object
{
    void* m_Ptr;

    System::String* get_name() { return AnimationStateCalls::get_name(this); }
    float get_time() { return AnimationStateCalls::get_time(this); }
    void set_time(float value) { AnimationStateCalls::set_time(this, value); }
    float get_weight() { return AnimationStateCalls::get_weight(this); }
    bool get_enabled() { return AnimationStateCalls::get_enabled(this); }
    float get_speed() { return AnimationStateCalls::get_speed(this); }
    void set_speed(float value) { AnimationStateCalls::set_speed(this, value); }
    float get_length() { return AnimationStateCalls::get_length(this); }

    static void Describe(ri2var::ClassBuilder<AnimationState>& c);
};

// The Animator's records an event carries when the Animator fires it. Names are
// tested by their Animator name hash (Animator.StringToHash).
struct AnimatorStateInfo
{
    int32_t m_Name;
    int32_t m_Path;
    int32_t m_FullPath;
    float m_NormalizedTime;
    float m_Length;
    float m_Speed;
    float m_SpeedMultiplier;
    int32_t m_Tag;
    int32_t m_Loop;

    // The state's own name, "<layer>.<state>" (deprecated) and its full path.
    int32_t get_nameHash() { return m_Name; }
    int32_t get_pathHash() { return m_Path; }
    int32_t get_fullPathHash() { return m_FullPath; }
    float get_normalizedTime() { return m_NormalizedTime; }
    float get_length() { return m_Length; }
    float get_speed() { return m_Speed; }
    float get_speedMultiplier() { return m_SpeedMultiplier; }
    int32_t get_tagHash() { return m_Tag; }
    bool get_loop() { return m_Loop != 0; }
    // The name's hash against the full path, the name and the path, in that order.
    bool MatchesName(System::String* name);
    bool MatchesTag(System::String* tag);

    static void Describe(ri2var::ClassBuilder<AnimatorStateInfo>& c);
};

// A transition of an Animator layer: its names' hashes, progress and kind.
struct AnimatorTransitionInfo
{
    int32_t m_FullPath;
    int32_t m_UserName;
    int32_t m_Name;
    float m_NormalizedTime;
    bool m_AnyState;
    int32_t m_TransitionType;

    int32_t get_fullPathHash() { return m_FullPath; }
    int32_t get_userNameHash() { return m_UserName; }
    int32_t get_nameHash() { return m_Name; }
    float get_normalizedTime() { return m_NormalizedTime; }
    bool get_anyState() { return m_AnyState; }
    // Bits 1 and 2 of the kind: into a sub-state machine's entry, out through its exit.
    bool get_entry() { return (m_TransitionType & 2) != 0; }
    bool get_exit() { return (m_TransitionType & 4) != 0; }
    // Against the name, then the full path.
    bool MatchesName(System::String* name);
    // Against the name the user gave the transition only.
    bool MatchesUserName(System::String* name);

    static void Describe(ri2var::ClassBuilder<AnimatorTransitionInfo>& c);
};

struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID;
    float m_Weight;

    static void Describe(ri2var::ClassBuilder<AnimatorClipInfo>& c);
};

// RovedEngine.AnimationEvent: what a handler taking one event receives.
struct AnimationEvent : System::Object
{
    float m_Time;
    System::String* m_FunctionName;
    System::String* m_StringParameter;
    Object* m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    int32_t m_Source;
    AnimationState* m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;

    // Strings empty, not null; everything else zero.
    void Ctor();
    float get_time() { return m_Time; }
    void set_time(float value) { m_Time = value; }
    void set_functionName(System::String* value) { m_FunctionName = value; }
    void set_stringParameter(System::String* value) { m_StringParameter = value; }
    void set_floatParameter(float value) { m_FloatParameter = value; }
    void set_intParameter(int32_t value) { m_IntParameter = value; }
    System::String* get_functionName() { return m_FunctionName; }
    System::String* get_stringParameter() { return m_StringParameter; }
    Object* get_objectReferenceParameter() { return m_ObjectReferenceParameter; }
    float get_floatParameter() { return m_FloatParameter; }
    int32_t get_intParameter() { return m_IntParameter; }
    // The sender and the Animator's records log an error when the event came
    // from elsewhere, and are returned all the same.
    AnimationState* get_animationState();
    AnimatorStateInfo get_animatorStateInfo();
    AnimatorClipInfo get_animatorClipInfo();
    bool get_firedByAnimation() { return m_Source == 1; }
    bool get_firedByAnimator() { return m_Source == 2; }
    void set_objectReferenceParameter(Object* value) { m_ObjectReferenceParameter = value; }
    int32_t get_messageOptions() { return m_MessageOptions; }
    void set_messageOptions(int32_t value) { m_MessageOptions = value; }
    // The older name of the string parameter.
    System::String* get_data() { return m_StringParameter; }
    void set_data(System::String* value) { m_StringParameter = value; }
    // The function name's string hash times 33 plus the bits of the time; a null
    // name raises NullReferenceException.
    int32_t GetEventHash();

    static void Describe(ri2var::ClassBuilder<AnimationEvent>& c);
};
} // namespace RovedEngine
