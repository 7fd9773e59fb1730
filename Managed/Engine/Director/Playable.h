/*
 * Carries node operations from managed code to the engine in layers: a member passes its own
 * address to a static Internal companion, which invokes a constexpr call object bound to the
 * engine by signature text. Only the handle is stored on this side, so times, weights, states and
 * connections are asked of the engine on each call. Wrappers and script classes forward to the one
 * Playable they hold, and the input-editing statics are shared between AnimationPlayable and
 * CustomAnimationPlayable. A script node has a usable handle only after SetHandle has run, which
 * comes before its constructor.
 */
#pragma once

// RovedEngine.Experimental.Director: managed code's hold on the nodes of a
// playable graph. A Playable is a small value, the handle (node and version);
// destroying the node through any copy makes every copy stale. Typed wrappers
// (AnimationPlayable, AnimatorControllerPlayable, GenericMixerPlayable) hold one
// Playable; script-driven nodes are classes (ScriptPlayable,
// CustomAnimationPlayable) whose handle the engine hands over through SetHandle.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine::Experimental::Director
{
// The int32_t base matches the calls below, which name this enum in their signature text but carry
// it as a bare int32_t. The numbers are therefore part of the contract with the engine and can't
// be renumbered on this side alone.
enum class PlayState : int32_t
{
    Paused = 0,
    Playing = 1,
};
void Describe(ri2var::ClassBuilder<PlayState>& c);

// The call types below need only pointers to Playable, so an incomplete type is enough. The calls
// must come first because the struct's inline bodies use them.
struct Playable;
namespace PlayableCalls
{
using ri2var::InternalCall;
// Pastes the managed signature together from adjacent string literals and names the constant to
// match. SetTimeInternal with ",System.Double" gives
// "...Playable::INTERNAL_CALL_SetTimeInternal(...Playable&,System.Double)" and the constant
// INTERNAL_CALL_SetTimeInternal. The args text follows the handle parameter directly, so it must
// be empty or start with a comma.
#define ROVED_PLAYABLE_CALL(name, args, signature)                                                                  \
    inline constexpr InternalCall<"RovedEngine.Experimental.Director.Playable::INTERNAL_CALL_" #name               \
                                  "(RovedEngine.Experimental.Director.Playable&" args ")",                         \
                                  signature>                                                                        \
        INTERNAL_CALL_##name;
// Each entry states its parameters twice, as managed text and as a C++ signature, and the two must
// change together: a managed "&" is a pointer here, System.Single a float, PlayState an int32_t.
// GetInputInternal and GetOutputInternal return nothing and deliver their node through the
// trailing Playable pointer.
ROVED_PLAYABLE_CALL(IsValidInternal, "", bool(Playable*))
ROVED_PLAYABLE_CALL(GetPlayStateInternal, "", int32_t(Playable*))
ROVED_PLAYABLE_CALL(SetPlayStateInternal, ",RovedEngine.Experimental.Director.PlayState", void(Playable*, int32_t))
ROVED_PLAYABLE_CALL(GetTimeInternal, "", double(Playable*))
ROVED_PLAYABLE_CALL(SetTimeInternal, ",System.Double", void(Playable*, double))
ROVED_PLAYABLE_CALL(GetDurationInternal, "", double(Playable*))
ROVED_PLAYABLE_CALL(SetDurationInternal, ",System.Double", void(Playable*, double))
ROVED_PLAYABLE_CALL(GetInputCountInternal, "", int32_t(Playable*))
ROVED_PLAYABLE_CALL(GetOutputCountInternal, "", int32_t(Playable*))
ROVED_PLAYABLE_CALL(GetInputInternal, ",System.Int32,RovedEngine.Experimental.Director.Playable&",
                    void(Playable*, int32_t, Playable*))
ROVED_PLAYABLE_CALL(GetOutputInternal, ",System.Int32,RovedEngine.Experimental.Director.Playable&",
                    void(Playable*, int32_t, Playable*))
ROVED_PLAYABLE_CALL(SetInputWeightFromIndexInternal, ",System.Int32,System.Single", void(Playable*, int32_t, float))
ROVED_PLAYABLE_CALL(GetInputWeightInternal, ",System.Int32", float(Playable*, int32_t))
#undef ROVED_PLAYABLE_CALL
} // namespace PlayableCalls

namespace PlayablesCalls
{
using ri2var::InternalCall;
// Takes the handle as two loose values, node then version, where the other calls in this namespace
// take a Playable by reference.
inline constexpr InternalCall<"RovedEngine.Experimental.Director.Playables::CastToInternal(System.Type,System.IntPtr,"
                              "System.Int32)",
                              System::Object*(System::Type*, intptr_t, int32_t)>
    CastToInternal;
inline constexpr InternalCall<"RovedEngine.Experimental.Director.Playables::INTERNAL_CALL_InternalDestroy("
                              "RovedEngine.Experimental.Director.Playable&)",
                              void(Playable*)>
    InternalDestroy;
// The two handles come first, source then target, followed by the source's output port and the
// target's input port. Both pairs share a type, so swapped arguments would still compile.
inline constexpr InternalCall<"RovedEngine.Experimental.Director.Playables::INTERNAL_CALL_ConnectInternal("
                              "RovedEngine.Experimental.Director.Playable&,RovedEngine.Experimental.Director."
                              "Playable&,System.Int32,System.Int32)",
                              bool(Playable*, Playable*, int32_t, int32_t)>
    ConnectInternal;
// Needs only the target and its input port; the source isn't named.
inline constexpr InternalCall<"RovedEngine.Experimental.Director.Playables::INTERNAL_CALL_DisconnectInternal("
                              "RovedEngine.Experimental.Director.Playable&,System.Int32)",
                              void(Playable*, int32_t)>
    DisconnectInternal;
} // namespace PlayablesCalls

// The handle: the node (null for the null playable) and the version it was made with.
struct Playable
{
    // The calls hand the engine the address of this struct, so the order and width of these two
    // fields are shared with native code. On a 64-bit target they take 8 + 4 bytes, padded to 16.
    intptr_t m_Handle;
    // Must travel with m_Handle: the pair identifies the node, and a node pointer with another
    // version is a different handle.
    int32_t m_Version;

    // ---- Static companions of the internal calls ----
    static bool IsValidInternal(Playable* playable) { return PlayableCalls::INTERNAL_CALL_IsValidInternal(playable); }
    static int32_t GetPlayStateInternal(Playable* playable) { return PlayableCalls::INTERNAL_CALL_GetPlayStateInternal(playable); }
    static void SetPlayStateInternal(Playable* playable, int32_t state)
    {
        PlayableCalls::INTERNAL_CALL_SetPlayStateInternal(playable, state);
    }
    static double GetTimeInternal(Playable* playable) { return PlayableCalls::INTERNAL_CALL_GetTimeInternal(playable); }
    static void SetTimeInternal(Playable* playable, double time) { PlayableCalls::INTERNAL_CALL_SetTimeInternal(playable, time); }
    static double GetDurationInternal(Playable* playable) { return PlayableCalls::INTERNAL_CALL_GetDurationInternal(playable); }
    static void SetDurationInternal(Playable* playable, double duration)
    {
        PlayableCalls::INTERNAL_CALL_SetDurationInternal(playable, duration);
    }
    static int32_t GetInputCountInternal(Playable* playable) { return PlayableCalls::INTERNAL_CALL_GetInputCountInternal(playable); }
    static int32_t GetOutputCountInternal(Playable* playable)
    {
        return PlayableCalls::INTERNAL_CALL_GetOutputCountInternal(playable);
    }
    // Has no inline one-liner like its neighbours because the call behind it returns void and
    // writes through its third pointer, so the body must supply a Playable to be filled and return
    // that.
    static Playable GetInputInternal(Playable* playable, int32_t index);
    static Playable GetOutputInternal(Playable* playable, int32_t index);
    static void SetInputWeightFromIndexInternal(Playable* playable, int32_t index, float weight)
    {
        PlayableCalls::INTERNAL_CALL_SetInputWeightFromIndexInternal(playable, index, weight);
    }
    static float GetInputWeightInternal(Playable* playable, int32_t index)
    {
        return PlayableCalls::INTERNAL_CALL_GetInputWeightInternal(playable, index);
    }

    // ---- Members ----
    bool IsValid() { return IsValidInternal(this); }
    int32_t get_state() { return GetPlayStateInternal(this); }
    // Takes the PlayState number, 1 to play and 0 to pause, and passes it on unchanged.
    void set_state(int32_t state) { SetPlayStateInternal(this, state); }
    double get_time() { return GetTimeInternal(this); }
    void set_time(double time) { SetTimeInternal(this, time); }
    double get_duration() { return GetDurationInternal(this); }
    void set_duration(double duration) { SetDurationInternal(this, duration); }
    int32_t get_inputCount() { return GetInputCountInternal(this); }
    int32_t get_outputCount() { return GetOutputCountInternal(this); }
    Playable GetInput(int32_t index) { return GetInputInternal(this, index); }
    Playable GetOutput(int32_t index) { return GetOutputInternal(this, index); }
    float GetInputWeight(int32_t index) { return GetInputWeightInternal(this, index); }
    bool SetInputWeight(int32_t index, float weight);
    ri2var::Array<Playable>* GetInputs();
    // Leaves acceptAny off; code that wants it must call the two-argument form.
    bool CheckInputBounds(int32_t index) { return CheckInputBounds(index, false); }
    bool CheckInputBounds(int32_t index, bool acceptAny);
    void Destroy();
    // Source comes before target here, while AnimationPlayableInputs::SetInput takes the target
    // first. Both are Playable values, so the compiler won't notice a mix-up.
    static bool Connect(Playable source, Playable target, int32_t sourceOutputPort, int32_t targetInputPort);
    static void Disconnect(Playable target, int32_t inputPort);
    // Two handle-carrying values are equal when their hashes are, whatever their
    // types: a wrapper equals the Playable it holds, both ways.
    int32_t GetHashCode() const;
    bool Equals(Playable other) const { return GetHashCode() == other.GetHashCode(); }
    bool Equals(System::Object* other) const { return EqualsObject(GetHashCode(), other); }
    // Gets only a hash for the left side, so it needs no knowledge of the type that asks.
    // AnimationPlayable::Equals(object), for one, reaches it through its m_Playable.
    static bool EqualsObject(int32_t hash, System::Object* other);

    static void Describe(ri2var::ClassBuilder<Playable>& c);
};

// The first group binds the calls for casting, destroying and connecting. The second takes handles
// by value, so each setter works on a local copy: SetTime(playable, 2.5) passes the copy's address
// to the engine, and the caller's Playable keeps the same node and version, because time belongs
// to the node and not to the handle.
struct Playables : System::Object
{
    static System::Object* CastToInternal(System::Type* type, intptr_t handle, int32_t version)
    {
        return PlayablesCalls::CastToInternal(type, handle, version);
    }
    // Takes a pointer because the engine call wants the handle by reference.
    // GenericMixerPlayable::Destroy passes the address of its own m_Playable.
    static void InternalDestroy(Playable* playable) { PlayablesCalls::InternalDestroy(playable); }
    static bool ConnectInternal(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
    {
        return PlayablesCalls::ConnectInternal(source, target, sourceOutputPort, targetInputPort);
    }
    static void DisconnectInternal(Playable* target, int32_t inputPort)
    {
        PlayablesCalls::DisconnectInternal(target, inputPort);
    }

    // The Playable members as statics taking the handle first.
    static bool IsValid(Playable playable) { return playable.IsValid(); }
    static int32_t GetInputCount(Playable playable) { return playable.get_inputCount(); }
    static int32_t GetOutputCount(Playable playable) { return playable.get_outputCount(); }
    static int32_t GetPlayState(Playable playable) { return playable.get_state(); }
    static void SetPlayState(Playable playable, int32_t state) { playable.set_state(state); }
    static double GetTime(Playable playable) { return playable.get_time(); }
    static void SetTime(Playable playable, double time) { playable.set_time(time); }
    static double GetDuration(Playable playable) { return playable.get_duration(); }
    static void SetDuration(Playable playable, double duration) { playable.set_duration(duration); }
    static Playable GetInput(Playable playable, int32_t index) { return playable.GetInput(index); }
    static Playable GetOutput(Playable playable, int32_t index) { return playable.GetOutput(index); }
    static float GetInputWeight(Playable playable, int32_t index) { return playable.GetInputWeight(index); }
    static bool SetInputWeight(Playable playable, int32_t index, float weight)
    {
        return playable.SetInputWeight(index, weight);
    }
    static bool CheckInputBounds(Playable playable, int32_t index) { return playable.CheckInputBounds(index); }
    static bool Equals(Playable playable, System::Object* other) { return playable.Equals(other); }

    static void Describe(ri2var::ClassBuilder<Playables>& c);
};

// The input operations every animation playable offers, on a target handle.
struct AnimationPlayableInputs : System::Object
{
    // The target is the node being edited. AnimationPlayable and CustomAnimationPlayable pass
    // their own handle here and return the result unchanged, so a change to these five operations
    // affects both.
    static int32_t AddInput(Playable target, Playable input);
    // Argument order is target, source, index; the member versions drop the target and keep the
    // other two in order.
    static bool SetInput(Playable target, Playable source, int32_t index);
    static bool SetInputs(Playable target, ri2var::Array<Playable>* sources);
    static bool RemoveInput(Playable target, int32_t index);
    static bool RemoveAllInputs(Playable target);
    static void Describe(ri2var::ClassBuilder<AnimationPlayableInputs>& c);
};

// A value holding one handle; converts to its Playable.
#define ROVED_PLAYABLE_WRAPPER_MEMBERS(Self)                                                                        \
    Playable m_Playable;                                                                                            \
    Playable get_playable() const { return m_Playable; }                                                          \
    bool IsValid() { return m_Playable.IsValid(); }                                                                \
    int32_t get_inputCount() { return m_Playable.get_inputCount(); }                                               \
    Playable GetInput(int32_t index) { return m_Playable.GetInput(index); }                                        \
    int32_t GetHashCode() const { return m_Playable.GetHashCode(); }                                               \
    bool Equals(Playable other) const { return m_Playable.Equals(other); }                                         \
    bool Equals(System::Object* other) const { return m_Playable.Equals(other); }                                  \
    static Playable op_Implicit(Self wrapper) { return wrapper.m_Playable; }                                       \
    static void Describe(ri2var::ClassBuilder<Self>& c);

// Of the wrappers here, this one alone adds input editing to the shared members. The edits pass
// m_Playable by value, so they act on the node and never replace the handle held.
struct AnimationPlayable
{
    // The macro declares the single field, m_Playable, so the wrapper has the layout of a bare
    // Playable. Adding a field or a virtual method to a wrapper would break that match.
    ROVED_PLAYABLE_WRAPPER_MEMBERS(AnimationPlayable)
    int32_t AddInput(Playable input) { return AnimationPlayableInputs::AddInput(m_Playable, input); }
    bool SetInput(Playable source, int32_t index) { return AnimationPlayableInputs::SetInput(m_Playable, source, index); }
    bool SetInputs(ri2var::Array<Playable>* sources) { return AnimationPlayableInputs::SetInputs(m_Playable, sources); }
    bool RemoveInput(int32_t index) { return AnimationPlayableInputs::RemoveInput(m_Playable, index); }
    bool RemoveAllInputs() { return AnimationPlayableInputs::RemoveAllInputs(m_Playable); }
};

// Offers reading of inputs but no editing; code that must rewire the node goes through the
// Playable from get_playable or op_Implicit.
struct AnimatorControllerPlayable
{
    ROVED_PLAYABLE_WRAPPER_MEMBERS(AnimatorControllerPlayable)
};

// The value types the engine binds to its own animation nodes.
struct AnimationClipPlayable
{
    // Shares its members and layout with the other wrappers; only the type tells them apart, so
    // the value itself carries no record of which kind of node it holds.
    ROVED_PLAYABLE_WRAPPER_MEMBERS(AnimationClipPlayable)
};
struct AnimationMixerPlayable
{
    ROVED_PLAYABLE_WRAPPER_MEMBERS(AnimationMixerPlayable)
};
struct AnimationLayerMixerPlayable
{
    ROVED_PLAYABLE_WRAPPER_MEMBERS(AnimationLayerMixerPlayable)
};

// Declared early because the create call's signature names a pointer to it, and the struct's
// Create in turn uses that call.
struct GenericMixerPlayable;
namespace GenericMixerCalls
{
// The text has no INTERNAL_CALL_ prefix, unlike the Playable entries, and its one parameter is the
// whole wrapper by reference.
inline constexpr ri2var::InternalCall<"RovedEngine.Experimental.Director.GenericMixerPlayable::InternalCreate("
                                      "RovedEngine.Experimental.Director.GenericMixerPlayable&)",
                                      void(GenericMixerPlayable*)>
    InternalCreate;
}

// Unlike the other wrappers it can make and destroy its own node. A copy shares the node with the
// original, so Destroy on one copy ends it for all of them.
struct GenericMixerPlayable
{
    ROVED_PLAYABLE_WRAPPER_MEMBERS(GenericMixerPlayable)
    static GenericMixerPlayable Create()
    {
        // Zeroed to a null node and version 0 before its address is handed out, so a call that
        // writes nothing still leaves a defined null playable to return.
        GenericMixerPlayable mixer{};
        GenericMixerCalls::InternalCreate(&mixer);
        return mixer;
    }
    void Destroy() { Playables::InternalDestroy(&m_Playable); }
};

// A script-driven node: the engine makes the object, hands it the handle through
// SetHandle, then runs its constructor.
struct ScriptPlayable : System::Object
{
    // A whole Playable, unlike the intptr_t of the same name inside it.
    Playable m_Handle;

    // Runs after SetHandle, so a constructor must not clear m_Handle, or the object would lose its
    // node.
    void Ctor() {}
    // Version comes first, the reverse of the field order in Playable. SetHandle(3, h) leaves
    // m_Handle as {h, 3}.
    void SetHandle(int32_t version, intptr_t handle)
    {
        m_Handle.m_Handle = handle;
        m_Handle.m_Version = version;
    }
    Playable get_handle() { return m_Handle; }

    static void Describe(ri2var::ClassBuilder<ScriptPlayable>& c);
};

// What the director hands a script playable's frame callbacks: its frame
// information (frame ID, time, previous time, time scale), each field widened to
// 64 bits, in that order.
struct DirectorFrameData
{
    // Kept at 64 bits so that each field is 8 bytes wide and they follow one another without
    // padding, at offsets 0, 8, 16 and 24.
    int64_t frameID;
    double time;
    double previousTime;
    double timeScale;

    static void Describe(ri2var::ClassBuilder<DirectorFrameData>& c);
};
// Four fields of 8 bytes make 32. An added field fails this check, but two swapped ones don't, so
// the order has to be kept by hand.
static_assert(sizeof(DirectorFrameData) == 32);

// The base of script-driven animation playables; made only by the engine.
struct CustomAnimationPlayable : ScriptPlayable
{
    void Ctor();
    // The callbacks a subclass overrides; empty here.
    void PrepareFrame(DirectorFrameData) {}
    // Takes a float, whereas set_time and get_time use double; a subclass that needs the full
    // precision reads get_time.
    void OnSetTime(float) {}
    void OnSetPlayState(PlayState) {}
    // Ends the node, not this object: the managed instance lives on with a stale m_Handle, which
    // get_handle().IsValid() can test.
    void Destroy() { m_Handle.Destroy(); }
    int32_t get_inputCount() { return m_Handle.get_inputCount(); }
    int32_t get_outputCount() { return m_Handle.get_outputCount(); }
    Playable GetInput(int32_t index) { return m_Handle.GetInput(index); }
    Playable GetOutput(int32_t index) { return m_Handle.GetOutput(index); }
    float GetInputWeight(int32_t index) { return m_Handle.GetInputWeight(index); }
    bool SetInputWeight(int32_t index, float weight) { return m_Handle.SetInputWeight(index, weight); }
    int32_t get_state() { return m_Handle.get_state(); }
    void set_state(int32_t state) { m_Handle.set_state(state); }
    double get_time() { return m_Handle.get_time(); }
    void set_time(double time) { m_Handle.set_time(time); }
    double get_duration() { return m_Handle.get_duration(); }
    void set_duration(double duration) { m_Handle.set_duration(duration); }
    // Uses the same statics as AnimationPlayable, with m_Handle as the target, so script nodes and
    // wrapped nodes follow the same input rules.
    int32_t AddInput(Playable input) { return AnimationPlayableInputs::AddInput(m_Handle, input); }
    bool SetInput(Playable source, int32_t index) { return AnimationPlayableInputs::SetInput(m_Handle, source, index); }
    bool SetInputs(ri2var::Array<Playable>* sources) { return AnimationPlayableInputs::SetInputs(m_Handle, sources); }
    bool RemoveInput(int32_t index) { return AnimationPlayableInputs::RemoveInput(m_Handle, index); }
    bool RemoveAllInputs() { return AnimationPlayableInputs::RemoveAllInputs(m_Handle); }
    static Playable ToPlayable(CustomAnimationPlayable* playable);
    static AnimationPlayable ToAnimationPlayable(CustomAnimationPlayable* playable);

    static void Describe(ri2var::ClassBuilder<CustomAnimationPlayable>& c);
};
} // namespace RovedEngine::Experimental::Director
