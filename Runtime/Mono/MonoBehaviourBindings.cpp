// Internal calls of RovedEngine.Behaviour, RovedEngine.MonoBehaviour,
// RovedEngine.Coroutine and RovedEngine.ScriptableObject, and the destroy and find
// calls of RovedEngine.Object that the scripting bridge checks.

#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/ScriptableObject.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingBindingChecks.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Each internal call turns the managed receiver into its native object, converts managed strings
// to UTF-8 and hands the work to Behaviour, MonoBehaviour, Coroutine or a free function. Most
// receivers are cast without a type check; starting a coroutine and stopping one by enumerator or
// record go through CoroutineOwner, which verifies the class first. Arguments that must not be
// null are tested before the receiver, so a null argument decides which exception managed code
// sees. The functions become reachable from scripts once RegisterMonoBehaviourInternalCalls has
// paired them with their managed names.
Behaviour& SelfBehaviour(ScriptingObjectPtr self)
{
    // The cast has no runtime check: it holds because the function is registered for a managed
    // Behaviour method, whose receiver wraps a native Behaviour.
    return *static_cast<Behaviour*>(ScriptingWrapperGetNativeSelf(self));
}

MonoBehaviour& SelfMonoBehaviour(ScriptingObjectPtr self)
{
    // As above, but the receiver has to be a MonoBehaviour. Use it just for calls declared on that
    // managed class.
    return *static_cast<MonoBehaviour*>(ScriptingWrapperGetNativeSelf(self));
}

// The receiver of a coroutine call: a live MonoBehaviour, else ArgumentException.
MonoBehaviour& CoroutineOwner(ScriptingObjectPtr self, const char* refusal)
{
    Object* native = ScriptingWrapperGetNativeSelf(self);
    // An instance ID of 0 is refused before the class is looked at. The cast below relies on the
    // raise not returning.
    if (native->GetInstanceID() == 0 || !native->IsDerivedFrom(ClassID::MonoBehaviour))
        RaiseArgumentException("%s", refusal);
    return *static_cast<MonoBehaviour*>(native);
}

// The refusal text is chosen by the caller, so starting and stopping share one check and still
// report different messages.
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
    // Answers from manager membership rather than from the enabled flag and the game object's
    // state, so it is true exactly while the behaviour is in its managers.
    return SelfBehaviour(self).IsAddedToManagers();
}

// ---- RovedEngine.MonoBehaviour ----

void MonoBehaviour_Invoke(ScriptingObjectPtr self, ScriptingStringPtr name, float delay)
{
    // The temporary string lives until the call returns, and InvokeDelayed copies the name, so
    // nothing keeps a pointer into it. A repeat rate of 0 means a single call and passes the rate
    // check there.
    SelfMonoBehaviour(self).InvokeDelayed(ICallStringToUTF8(&name).c_str(), delay, 0.0f);
}

void MonoBehaviour_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr name, float delay, float repeatRate)
{
    MonoBehaviour& behaviour = SelfMonoBehaviour(self);
    // The rate is checked in InvokeDelayed: 0.5 is accepted, -1 raises, and 0 queues the same
    // single call as Invoke.
    behaviour.InvokeDelayed(ICallStringToUTF8(&name).c_str(), delay, repeatRate);
}

void MonoBehaviour_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // Names are compared by content, so a name with no queued call changes nothing.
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
    // Tested before the receiver: a null enumerator raises a null reference even where
    // CoroutineOwner would have refused the receiver.
    RaiseNullReferenceIfNull(enumerator);
    return CoroutineOwner(self, kStartRefusal).StartCoroutineFromEnumerator(enumerator);
}

ScriptingObjectPtr MonoBehaviour_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                ScriptingObjectPtr value)
{
    // Just the name is tested. A null value is legal and means that the method is called without
    // an argument.
    RaiseNullReferenceIfNull(name);
    MonoBehaviour& behaviour = CoroutineOwner(self, kStartRefusal);
    const std::string methodName = ICallStringToUTF8(&name);
    // The record can be null here, for example when the game object is inactive, the method is not
    // found, the script raised an exception or the method returned nothing.
    return Coroutine::CreateManagedCoroutine(behaviour.StartCoroutineByName(methodName.c_str(), value));
}

void MonoBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    SelfMonoBehaviour(self).StopCoroutineByName(ICallStringToUTF8(&name).c_str());
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    RaiseNullReferenceIfNull(enumerator);
    CoroutineOwner(self, kStopRefusal).StopCoroutineByEnumerator(enumerator);
}

void MonoBehaviour_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr coroutine)
{
    // Two different nulls are caught: the managed coroutine itself, and a managed coroutine that
    // has no native record. Both raise a null reference before the receiver is checked.
    Coroutine* record = RaiseNullReferenceIfNull(Coroutine::FromManaged(RaiseNullReferenceIfNull(coroutine)));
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
    // The wrapper's native pointer is a Coroutine record, not an engine Object, so it is read raw
    // instead of through the self lookup used for behaviours.
    Coroutine::ReleaseFromManaged(static_cast<Coroutine*>(ScriptingWrapperGetNativePtr(self)));
}

// ---- RovedEngine.ScriptableObject ----

void ScriptableObject_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    // Nothing is returned because the managed object exists already: it is the receiver.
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
    // Passes the instance ID instead of a pointer, so a destroy that waits for the delay does not
    // depend on the object still existing when its time comes.
    DestroyObjectDelayedChecked(ScriptingGetInstanceIDOrZero(object), delay);
}

void Object_DestroyImmediate(ScriptingObjectPtr object, bool)
{
    // Works on the native pointer, as the object is destroyed during this call.
    DestroyObjectImmediateChecked(static_cast<Object*>(ScriptingWrapperGetNativePtr(object)));
}

ScriptingArrayPtr Object_FindObjectsOfType(ScriptingSystemTypeObjectPtr type)
{
    // Shares its search with the variant below; the scope constant is the one difference, and here
    // it limits the result to scene objects.
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

ScriptingArrayPtr Object_FindObjectsOfTypeIncludingAssets(ScriptingSystemTypeObjectPtr type)
{
    return FindAllObjectsOfType(type, kFindObjectsIncludingAssets);
}
} // namespace

// Pairs the managed names with the functions above. A new internal call needs both its function
// and a line here, with the receiver as first parameter when the managed method is an instance
// method.
void RegisterMonoBehaviourInternalCalls()
{
    namespace BehaviourCalls = RovedEngine::BehaviourCalls;
    namespace MonoBehaviourCalls = RovedEngine::MonoBehaviourCalls;
    namespace ObjectCalls = RovedEngine::ObjectCalls;
    namespace ScriptableObjectCalls = RovedEngine::ScriptableObjectCalls;
    RegisterInternalCall(BehaviourCalls::get_enabled, &Behaviour_get_enabled);
    RegisterInternalCall(BehaviourCalls::set_enabled, &Behaviour_set_enabled);
    RegisterInternalCall(BehaviourCalls::get_isActiveAndEnabled, &Behaviour_get_isActiveAndEnabled);

    RegisterInternalCall(MonoBehaviourCalls::Invoke, &MonoBehaviour_Invoke);
    RegisterInternalCall(MonoBehaviourCalls::InvokeRepeating, &MonoBehaviour_InvokeRepeating);
    RegisterInternalCall(MonoBehaviourCalls::CancelInvoke, &MonoBehaviour_CancelInvoke);
    RegisterInternalCall(MonoBehaviourCalls::IsInvoking, &MonoBehaviour_IsInvoking);
    RegisterInternalCall(MonoBehaviourCalls::Internal_CancelInvokeAll, &MonoBehaviour_Internal_CancelInvokeAll);
    RegisterInternalCall(MonoBehaviourCalls::Internal_IsInvokingAll, &MonoBehaviour_Internal_IsInvokingAll);
    RegisterInternalCall(MonoBehaviourCalls::StartCoroutine_Auto, &MonoBehaviour_StartCoroutine_Auto);
    RegisterInternalCall(MonoBehaviourCalls::StartCoroutine, &MonoBehaviour_StartCoroutine);
    // The three ways to stop one coroutine are separate entries because they take different
    // arguments: a method name, an enumerator or a managed coroutine.
    RegisterInternalCall(MonoBehaviourCalls::StopCoroutine, &MonoBehaviour_StopCoroutine);
    RegisterInternalCall(MonoBehaviourCalls::StopCoroutineViaEnumerator_Auto,
                         &MonoBehaviour_StopCoroutineViaEnumerator_Auto);
    RegisterInternalCall(MonoBehaviourCalls::StopCoroutine_Auto, &MonoBehaviour_StopCoroutine_Auto);
    RegisterInternalCall(MonoBehaviourCalls::StopAllCoroutines, &MonoBehaviour_StopAllCoroutines);
    RegisterInternalCall(MonoBehaviourCalls::get_useGUILayout, &MonoBehaviour_get_useGUILayout);
    RegisterInternalCall(MonoBehaviourCalls::set_useGUILayout, &MonoBehaviour_set_useGUILayout);

    RegisterInternalCall(RovedEngine::CoroutineCalls::ReleaseCoroutine, &Coroutine_ReleaseCoroutine);

    RegisterInternalCall(ScriptableObjectCalls::Internal_CreateScriptableObject,
                         &ScriptableObject_Internal_CreateScriptableObject);
    RegisterInternalCall(ScriptableObjectCalls::CreateInstance, &ScriptableObject_CreateInstance);
    RegisterInternalCall(ScriptableObjectCalls::CreateInstanceFromType, &ScriptableObject_CreateInstanceFromType);

    RegisterInternalCall(ObjectCalls::Destroy, &Object_Destroy);
    // DestroyObject is a second managed name for Destroy and shares its function, so a change to
    // Object_Destroy affects both.
    RegisterInternalCall(ObjectCalls::DestroyObject, &Object_Destroy);
    RegisterInternalCall(ObjectCalls::DestroyImmediate, &Object_DestroyImmediate);
    RegisterInternalCall(ObjectCalls::FindObjectsOfType, &Object_FindObjectsOfType);
    // Also a second name: both find calls run the scene-only search.
    RegisterInternalCall(ObjectCalls::FindSceneObjectsOfType, &Object_FindObjectsOfType);
    RegisterInternalCall(ObjectCalls::FindObjectsOfTypeIncludingAssets, &Object_FindObjectsOfTypeIncludingAssets);
}
