#pragma once

// RovedEngine.MonoBehaviour: the base of every script component. A script class
// derives from it and declares the methods the engine calls by convention
// (Awake, OnEnable, Start, Update, LateUpdate, FixedUpdate, OnDisable, OnDestroy,
// messages). Its managed instance is made and bound by the engine when the script
// binds; nothing here creates a native object.

#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/Behaviour.h"
#include "Managed/Engine/Coroutine.h"

namespace RovedEngine
{
struct MonoBehaviour : Behaviour
{
    void Ctor() { Behaviour::Ctor(); }

    // Calls the named method after delay seconds (and then every repeatRate seconds).
    void Invoke(System::String* methodName, float time);
    void InvokeRepeating(System::String* methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(System::String* methodName);
    bool IsInvoking();
    bool IsInvoking(System::String* methodName);

    Coroutine* StartCoroutine(System::Collections::IEnumerator* routine);
    Coroutine* StartCoroutine(ri2var::Coroutine routine) { return StartCoroutine(routine.Get()); }
    Coroutine* StartCoroutine(System::String* methodName, System::Object* value);
    Coroutine* StartCoroutine(System::String* methodName) { return StartCoroutine(methodName, nullptr); }
    Coroutine* StartCoroutine_Auto(System::Collections::IEnumerator* routine);
    void StopCoroutine(System::String* methodName);
    void StopCoroutine(System::Collections::IEnumerator* routine);
    void StopCoroutine(Coroutine* routine);
    void StopAllCoroutines();

    bool get_useGUILayout();
    void set_useGUILayout(bool value);

    static void Describe(ri2var::ClassBuilder<MonoBehaviour>& c);

private:
    void StopCoroutineViaEnumerator_Auto(System::Collections::IEnumerator* routine);
    void StopCoroutine_Auto(Coroutine* routine);
    void Internal_CancelInvokeAll();
    bool Internal_IsInvokingAll();
};
} // namespace RovedEngine
