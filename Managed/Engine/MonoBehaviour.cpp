#include "Managed/Engine/MonoBehaviour.h"

#include "External/ManagedRuntime/InternalCall.h"

using namespace ri2var;

namespace RovedEngine
{
using System::Collections::IEnumerator;

void MonoBehaviour::Invoke(System::String* methodName, float time)
{
    ICALL("RovedEngine.MonoBehaviour::Invoke(System.String,System.Single)",
          void(MonoBehaviour*, System::String*, float))
    (this, methodName, time);
}

void MonoBehaviour::InvokeRepeating(System::String* methodName, float time, float repeatRate)
{
    ICALL("RovedEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)",
          void(MonoBehaviour*, System::String*, float, float))
    (this, methodName, time, repeatRate);
}

void MonoBehaviour::CancelInvoke()
{
    Internal_CancelInvokeAll();
}

void MonoBehaviour::CancelInvoke(System::String* methodName)
{
    ICALL("RovedEngine.MonoBehaviour::CancelInvoke(System.String)", void(MonoBehaviour*, System::String*))
    (this, methodName);
}

bool MonoBehaviour::IsInvoking()
{
    return Internal_IsInvokingAll();
}

bool MonoBehaviour::IsInvoking(System::String* methodName)
{
    return ICALL("RovedEngine.MonoBehaviour::IsInvoking(System.String)",
                 bool(MonoBehaviour*, System::String*))(this, methodName);
}

void MonoBehaviour::Internal_CancelInvokeAll()
{
    ICALL("RovedEngine.MonoBehaviour::Internal_CancelInvokeAll()", void(MonoBehaviour*))(this);
}

bool MonoBehaviour::Internal_IsInvokingAll()
{
    return ICALL("RovedEngine.MonoBehaviour::Internal_IsInvokingAll()", bool(MonoBehaviour*))(this);
}

Coroutine* MonoBehaviour::StartCoroutine(IEnumerator* routine)
{
    return StartCoroutine_Auto(routine);
}

Coroutine* MonoBehaviour::StartCoroutine_Auto(IEnumerator* routine)
{
    return ICALL("RovedEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)",
                 Coroutine * (MonoBehaviour*, IEnumerator*))(this, routine);
}

Coroutine* MonoBehaviour::StartCoroutine(System::String* methodName, System::Object* value)
{
    return ICALL("RovedEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)",
                 Coroutine * (MonoBehaviour*, System::String*, System::Object*))(this, methodName, value);
}

void MonoBehaviour::StopCoroutine(System::String* methodName)
{
    ICALL("RovedEngine.MonoBehaviour::StopCoroutine(System.String)", void(MonoBehaviour*, System::String*))
    (this, methodName);
}

void MonoBehaviour::StopCoroutine(IEnumerator* routine)
{
    StopCoroutineViaEnumerator_Auto(routine);
}

void MonoBehaviour::StopCoroutine(Coroutine* routine)
{
    StopCoroutine_Auto(routine);
}

void MonoBehaviour::StopCoroutineViaEnumerator_Auto(IEnumerator* routine)
{
    ICALL("RovedEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)",
          void(MonoBehaviour*, IEnumerator*))
    (this, routine);
}

void MonoBehaviour::StopCoroutine_Auto(Coroutine* routine)
{
    ICALL("RovedEngine.MonoBehaviour::StopCoroutine_Auto(RovedEngine.Coroutine)", void(MonoBehaviour*, Coroutine*))
    (this, routine);
}

void MonoBehaviour::StopAllCoroutines()
{
    ICALL("RovedEngine.MonoBehaviour::StopAllCoroutines()", void(MonoBehaviour*))(this);
}

bool MonoBehaviour::get_useGUILayout()
{
    return ICALL("RovedEngine.MonoBehaviour::get_useGUILayout()", bool(MonoBehaviour*))(this);
}

void MonoBehaviour::set_useGUILayout(bool value)
{
    ICALL("RovedEngine.MonoBehaviour::set_useGUILayout(System.Boolean)", void(MonoBehaviour*, bool))(this, value);
}

void MonoBehaviour::Describe(ClassBuilder<MonoBehaviour>& c)
{
    using Self = MonoBehaviour;
    using String = System::String;
    c.Name("RovedEngine", "MonoBehaviour")
        .Parent<Behaviour>()
        .Constructor<&Self::Ctor>()
        .Method<&Self::Invoke>("Invoke")
        .Method<&Self::InvokeRepeating>("InvokeRepeating")
        .Method<static_cast<void (Self::*)()>(&Self::CancelInvoke)>("CancelInvoke")
        .Method<static_cast<void (Self::*)(String*)>(&Self::CancelInvoke)>("CancelInvoke")
        .Method<static_cast<bool (Self::*)()>(&Self::IsInvoking)>("IsInvoking")
        .Method<static_cast<bool (Self::*)(String*)>(&Self::IsInvoking)>("IsInvoking")
        .Method<&Self::Internal_CancelInvokeAll>("Internal_CancelInvokeAll", kMethodPrivate)
        .Method<&Self::Internal_IsInvokingAll>("Internal_IsInvokingAll", kMethodPrivate)
        .Method<static_cast<Coroutine* (Self::*)(IEnumerator*)>(&Self::StartCoroutine)>("StartCoroutine")
        .Method<static_cast<Coroutine* (Self::*)(String*, System::Object*)>(&Self::StartCoroutine)>("StartCoroutine")
        .Method<static_cast<Coroutine* (Self::*)(String*)>(&Self::StartCoroutine)>("StartCoroutine")
        .Method<&Self::StartCoroutine_Auto>("StartCoroutine_Auto")
        .Method<static_cast<void (Self::*)(String*)>(&Self::StopCoroutine)>("StopCoroutine")
        .Method<static_cast<void (Self::*)(IEnumerator*)>(&Self::StopCoroutine)>("StopCoroutine")
        .Method<static_cast<void (Self::*)(Coroutine*)>(&Self::StopCoroutine)>("StopCoroutine")
        .Method<&Self::StopCoroutineViaEnumerator_Auto>("StopCoroutineViaEnumerator_Auto", kMethodPrivate)
        .Method<&Self::StopCoroutine_Auto>("StopCoroutine_Auto", kMethodPrivate)
        .Method<&Self::StopAllCoroutines>("StopAllCoroutines")
        .Method<&Self::get_useGUILayout>("get_useGUILayout")
        .Method<&Self::set_useGUILayout>("set_useGUILayout");
}
} // namespace RovedEngine
