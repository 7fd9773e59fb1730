// Internal calls of RovedEngine.Behaviour, RovedEngine.MonoBehaviour,
// RovedEngine.Coroutine and RovedEngine.ScriptableObject, and the destroy and find
// calls of RovedEngine.Object that the scripting bridge checks.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingBindingChecks.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
Behaviour& SelfBehaviour(ScriptingObjectPtr self)
{
    return *static_cast<Behaviour*>(ScriptingWrapperGetNativeSelf(self));
}

MonoBehaviour& SelfMonoBehaviour(ScriptingObjectPtr self)
{
    return *static_cast<MonoBehaviour*>(ScriptingWrapperGetNativeSelf(self));
}

// The receiver of a coroutine call: a live MonoBehaviour, else ArgumentException.
MonoBehaviour& CoroutineOwner(ScriptingObjectPtr self, const char* refusal)
{
    Object* native = ScriptingWrapperGetNativeSelf(self);
    if (native->GetInstanceID() == 0 || !native->IsDerivedFrom(ClassID::MonoBehaviour))
        RaiseArgumentException("%s", refusal);
    return *static_cast<MonoBehaviour*>(native);
}

const char kStartRefusal[] = "Coroutines can only be started from a MonoBehaviour";
const char kStopRefusal[] = "Coroutines can only be stopped on a MonoBehaviour";

// ---- RovedEngine.Behaviour ----

bool Behaviour_get_enabled(ScriptingObjectPtr self)
{
    return SelfBehaviour(self).GetEnabled();
}

void Behaviour_set_enabled(ScriptingObjectPtr self, bool value)
{
    SelfBehaviour(self).SetEnabled(value);
}

bool Behaviour_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    return SelfBehaviour(self).IsAddedToManagers();
}

// ---- RovedEngine.MonoBehaviour ----

void MonoBehaviour_Invoke(ScriptingObjectPtr self, ScriptingStringPtr name, float delay)
{
    SelfMonoBehaviour(self).InvokeDelayed(ICallStringToUTF8(&name).c_str(), delay, 0.0f);
}

void MonoBehaviour_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr name, float delay, float repeatRate)
{
    MonoBehaviour& behaviour = SelfMonoBehaviour(self);
    behaviour.InvokeDelayed(ICallStringToUTF8(&name).c_str(), delay, repeatRate);
}

void MonoBehaviour_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    SelfMonoBehaviour(self).CancelInvoke(ICallStringToUTF8(&name).c_str());
}

bool MonoBehaviour_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return SelfMonoBehaviour(self).IsInvoking(ICallStringToUTF8(&name).c_str());
}

void MonoBehaviour_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    SelfMonoBehaviour(self).CancelAllInvokes();
}

bool MonoBehaviour_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    return SelfMonoBehaviour(self).IsInvokingAny();
}

ScriptingObjectPtr MonoBehaviour_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    ScriptingCheckNotNull(enumerator);
    return CoroutineOwner(self, kStartRefusal).StartCoroutineFromEnumerator(enumerator);
}

ScriptingObjectPtr MonoBehaviour_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                ScriptingObjectPtr value)
{
    ScriptingCheckNotNull(name);
    MonoBehaviour& behaviour = CoroutineOwner(self, kStartRefusal);
    const std::string methodName = ICallStringToUTF8(&name);
    return Coroutine::CreateManagedCoroutine(behaviour.StartCoroutineByName(methodName.c_str(), value));
}

void MonoBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    SelfMonoBehaviour(self).StopCoroutineByName(ICallStringToUTF8(&name).c_str());
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    ScriptingCheckNotNull(enumerator);
    CoroutineOwner(self, kStopRefusal).StopCoroutineByEnumerator(enumerator);
}

void MonoBehaviour_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr coroutine)
{
    Coroutine* record = ScriptingCheckNotNull(Coroutine::FromManaged(ScriptingCheckNotNull(coroutine)));
    CoroutineOwner(self, kStopRefusal).StopCoroutine(record);
}

void MonoBehaviour_StopAllCoroutines(ScriptingObjectPtr self)
{
    SelfMonoBehaviour(self).StopAllCoroutines();
}

bool MonoBehaviour_get_useGUILayout(ScriptingObjectPtr self)
{
    return SelfMonoBehaviour(self).GetUseGUILayout();
}

void MonoBehaviour_set_useGUILayout(ScriptingObjectPtr self, bool value)
{
    SelfMonoBehaviour(self).SetUseGUILayout(value);
}

// ---- RovedEngine.Coroutine ----

void Coroutine_ReleaseCoroutine(ScriptingObjectPtr self)
{
    Coroutine::ReleaseFromManaged(static_cast<Coroutine*>(ScriptingWrapperGetNativePtr(self)));
}

// ---- RovedEngine.ScriptableObject ----

void ScriptableObject_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    BindScriptableObjectCreatedWithNew(self);
}

ScriptingObjectPtr ScriptableObject_CreateInstance(ScriptingStringPtr className)
{
    return CreateScriptableObjectByName(ICallStringToUTF8(&className).c_str());
}

ScriptingObjectPtr ScriptableObject_CreateInstanceFromType(ScriptingSystemTypeObjectPtr type)
{
    return CreateScriptableObjectFromType(type, true);
}

// ---- RovedEngine.Object ----

void Object_Destroy(ScriptingObjectPtr object, float delay)
{
    DestroyObjectDelayedChecked(ScriptingGetInstanceIDOrZero(object), delay);
}

void Object_DestroyImmediate(ScriptingObjectPtr object, bool)
{
    DestroyObjectImmediateChecked(static_cast<Object*>(ScriptingWrapperGetNativePtr(object)));
}

ScriptingArrayPtr Object_FindObjectsOfType(ScriptingSystemTypeObjectPtr type)
{
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

ScriptingArrayPtr Object_FindObjectsOfTypeIncludingAssets(ScriptingSystemTypeObjectPtr type)
{
    return FindAllObjectsOfType(type, kFindObjectsIncludingAssets);
}
} // namespace

void RegisterMonoBehaviourInternalCalls()
{
    auto add = [](const char* name, auto function)
    { ScriptingAddInternalCall(name, reinterpret_cast<const void*>(function)); };
    add("RovedEngine.Behaviour::get_enabled", &Behaviour_get_enabled);
    add("RovedEngine.Behaviour::set_enabled", &Behaviour_set_enabled);
    add("RovedEngine.Behaviour::get_isActiveAndEnabled", &Behaviour_get_isActiveAndEnabled);

    add("RovedEngine.MonoBehaviour::Invoke", &MonoBehaviour_Invoke);
    add("RovedEngine.MonoBehaviour::InvokeRepeating", &MonoBehaviour_InvokeRepeating);
    add("RovedEngine.MonoBehaviour::CancelInvoke", &MonoBehaviour_CancelInvoke);
    add("RovedEngine.MonoBehaviour::IsInvoking", &MonoBehaviour_IsInvoking);
    add("RovedEngine.MonoBehaviour::Internal_CancelInvokeAll", &MonoBehaviour_Internal_CancelInvokeAll);
    add("RovedEngine.MonoBehaviour::Internal_IsInvokingAll", &MonoBehaviour_Internal_IsInvokingAll);
    add("RovedEngine.MonoBehaviour::StartCoroutine_Auto", &MonoBehaviour_StartCoroutine_Auto);
    add("RovedEngine.MonoBehaviour::StartCoroutine", &MonoBehaviour_StartCoroutine);
    add("RovedEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_StopCoroutine);
    add("RovedEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto", &MonoBehaviour_StopCoroutineViaEnumerator_Auto);
    add("RovedEngine.MonoBehaviour::StopCoroutine_Auto", &MonoBehaviour_StopCoroutine_Auto);
    add("RovedEngine.MonoBehaviour::StopAllCoroutines", &MonoBehaviour_StopAllCoroutines);
    add("RovedEngine.MonoBehaviour::get_useGUILayout", &MonoBehaviour_get_useGUILayout);
    add("RovedEngine.MonoBehaviour::set_useGUILayout", &MonoBehaviour_set_useGUILayout);

    add("RovedEngine.Coroutine::ReleaseCoroutine", &Coroutine_ReleaseCoroutine);

    add("RovedEngine.ScriptableObject::Internal_CreateScriptableObject",
        &ScriptableObject_Internal_CreateScriptableObject);
    add("RovedEngine.ScriptableObject::CreateInstance", &ScriptableObject_CreateInstance);
    add("RovedEngine.ScriptableObject::CreateInstanceFromType", &ScriptableObject_CreateInstanceFromType);

    add("RovedEngine.Object::Destroy", &Object_Destroy);
    add("RovedEngine.Object::DestroyObject", &Object_Destroy);
    add("RovedEngine.Object::DestroyImmediate", &Object_DestroyImmediate);
    add("RovedEngine.Object::FindObjectsOfType", &Object_FindObjectsOfType);
    add("RovedEngine.Object::FindSceneObjectsOfType", &Object_FindObjectsOfType);
    add("RovedEngine.Object::FindObjectsOfTypeIncludingAssets", &Object_FindObjectsOfTypeIncludingAssets);
}
