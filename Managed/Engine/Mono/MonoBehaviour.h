/*
 * Wraps the engine's delayed-call and coroutine functions as methods of the script base class.
 * Each operation ends in an internal call that receives the script object as its first argument.
 * Overloads without an internal call of their own first pass through a helper, which then makes
 * the call. The class declares no data member, so delayed calls and running coroutines are tracked
 * on the engine's side.
 */
#pragma once

// RovedEngine.MonoBehaviour: the base of every script component. A script class
// derives from it and declares the methods the engine calls by convention
// (Awake, OnEnable, Start, Update, LateUpdate, FixedUpdate, OnDisable, OnDestroy,
// messages). Its managed instance is made and bound by the engine when the script
// binds; nothing here creates a native object.

#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/BaseClasses/Behaviour.h"
#include "Managed/Engine/Mono/Coroutine.h"

namespace RovedEngine
{
// Declared ahead because the call signatures below take a MonoBehaviour pointer, while the class
// itself needs those calls for its inline bodies.
struct MonoBehaviour;
namespace MonoBehaviourCalls
{
using ri2var::InternalCall;
using System::String;
using System::Collections::IEnumerator;
// The string names the managed method with its managed parameter types, and the second argument
// gives the matching C++ signature with the object in front. The two must be changed together:
// System.String stands for String*, System.Single for float.
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::Invoke(System.String,System.Single)",
                              void(MonoBehaviour*, String*, float)>
    Invoke;
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)",
                              void(MonoBehaviour*, String*, float, float)>
    InvokeRepeating;
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::CancelInvoke(System.String)", void(MonoBehaviour*, String*)>
    CancelInvoke;
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::IsInvoking(System.String)", bool(MonoBehaviour*, String*)>
    IsInvoking;
// Cancelling everything has a name of its own, separate from the call that takes a method name.
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::Internal_CancelInvokeAll()", void(MonoBehaviour*)>
    Internal_CancelInvokeAll;
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::Internal_IsInvokingAll()", bool(MonoBehaviour*)>
    Internal_IsInvokingAll;
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)",
                              Coroutine*(MonoBehaviour*, IEnumerator*)>
    StartCoroutine_Auto;
// Starting by name takes a value argument in every case; the form without a value passes null.
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)",
                              Coroutine*(MonoBehaviour*, String*, System::Object*)>
    StartCoroutine;
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::StopCoroutine(System.String)", void(MonoBehaviour*, String*)>
    StopCoroutine;
// The two adjacent literals join into one name, so no space may slip in between them.
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto("
                              "System.Collections.IEnumerator)",
                              void(MonoBehaviour*, IEnumerator*)>
    StopCoroutineViaEnumerator_Auto;
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::StopCoroutine_Auto(RovedEngine.Coroutine)",
                              void(MonoBehaviour*, Coroutine*)>
    StopCoroutine_Auto;
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::StopAllCoroutines()", void(MonoBehaviour*)> StopAllCoroutines;
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::get_useGUILayout()", bool(MonoBehaviour*)> get_useGUILayout;
inline constexpr InternalCall<"RovedEngine.MonoBehaviour::set_useGUILayout(System.Boolean)", void(MonoBehaviour*, bool)>
    set_useGUILayout;
} // namespace MonoBehaviourCalls

// Members often share a name with the internal call they use. Inside the class the plain name
// finds the member first, so the MonoBehaviourCalls qualifier is what keeps a wrapper from calling
// itself.
struct MonoBehaviour : Behaviour
{
    void Ctor() { Behaviour::Ctor(); }

    // The same record as Debug.Log.
    static void print(System::Object* message);

    // Calls the named method after delay seconds (and then every repeatRate seconds).
    void Invoke(System::String* methodName, float time) { MonoBehaviourCalls::Invoke(this, methodName, time); }
    void InvokeRepeating(System::String* methodName, float time, float repeatRate)
    {
        MonoBehaviourCalls::InvokeRepeating(this, methodName, time, repeatRate);
    }
    // Without a name, all of this script's delayed calls are cancelled; the overload below is
    // limited to one method name.
    void CancelInvoke() { Internal_CancelInvokeAll(); }
    void CancelInvoke(System::String* methodName) { MonoBehaviourCalls::CancelInvoke(this, methodName); }
    // Asks about any pending delayed call of this script, not about a particular method.
    bool IsInvoking() { return Internal_IsInvokingAll(); }
    bool IsInvoking(System::String* methodName) { return MonoBehaviourCalls::IsInvoking(this, methodName); }

    Coroutine* StartCoroutine(System::Collections::IEnumerator* routine) { return StartCoroutine_Auto(routine); }
    // ri2var::Coroutine is a different type from the Coroutine returned here. Get supplies the
    // enumerator, and the call then goes through the overload above.
    Coroutine* StartCoroutine(ri2var::Coroutine routine) { return StartCoroutine(routine.Get()); }
    Coroutine* StartCoroutine(System::String* methodName, System::Object* value)
    {
        return MonoBehaviourCalls::StartCoroutine(this, methodName, value);
    }
    // Takes two steps: StartCoroutineByName adds a null value and calls the two-argument overload,
    // which makes the internal call.
    Coroutine* StartCoroutine(System::String* methodName) { return StartCoroutineByName(methodName); }
    Coroutine* StartCoroutineByName(System::String* methodName) { return StartCoroutine(methodName, nullptr); }
    // The common end of both enumerator overloads.
    Coroutine* StartCoroutine_Auto(System::Collections::IEnumerator* routine)
    {
        return MonoBehaviourCalls::StartCoroutine_Auto(this, routine);
    }
    // The three overloads are chosen by the static type of the argument: a method name, the
    // enumerator that was started, or the Coroutine that starting returned. A bare nullptr fits
    // all three and does not compile.
    void StopCoroutine(System::String* methodName) { MonoBehaviourCalls::StopCoroutine(this, methodName); }
    void StopCoroutine(System::Collections::IEnumerator* routine) { StopCoroutineViaEnumerator_Auto(routine); }
    void StopCoroutine(Coroutine* routine) { StopCoroutine_Auto(routine); }
    // Takes no argument, so it covers coroutines started by name and by enumerator alike.
    void StopAllCoroutines() { MonoBehaviourCalls::StopAllCoroutines(this); }

    // The flag is not cached here; every read and write goes to the engine.
    bool get_useGUILayout() { return MonoBehaviourCalls::get_useGUILayout(this); }
    void set_useGUILayout(bool value) { MonoBehaviourCalls::set_useGUILayout(this, value); }

    static void Describe(ri2var::ClassBuilder<MonoBehaviour>& c);

private:
    // The private helpers from here on have the managed names under which Describe registers them,
    // so renaming one means changing its registration too.
    void StopCoroutineViaEnumerator_Auto(System::Collections::IEnumerator* routine)
    {
        MonoBehaviourCalls::StopCoroutineViaEnumerator_Auto(this, routine);
    }
    void StopCoroutine_Auto(Coroutine* routine) { MonoBehaviourCalls::StopCoroutine_Auto(this, routine); }
    void Internal_CancelInvokeAll() { MonoBehaviourCalls::Internal_CancelInvokeAll(this); }
    bool Internal_IsInvokingAll() { return MonoBehaviourCalls::Internal_IsInvokingAll(this); }
};
} // namespace RovedEngine
