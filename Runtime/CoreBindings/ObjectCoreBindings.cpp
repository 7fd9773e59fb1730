// Internal calls of RovedEngine.Object that the managed object base needs: its
// name, hide flags and text, the instance-ID offset, the main-thread check and the
// existence test of an instance ID.

#include "Managed/Engine/BaseClasses/Object.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/CoreBindings/CoreBindings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// The text of RovedEngine.Object.ToString: "null" for a missing object; else its
// name and, in parentheses, a behaviour's full script class name or "RovedEngine."
// and the engine class name.
std::string ObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    if (object->IsMonoBehaviour())
        return Format("%s (%s)", object->GetName(), static_cast<MonoBehaviour*>(object)->GetScriptFullClassName().c_str());
    return Format("%s (RovedEngine.%s)", object->GetName(), Object::GetClassNameOfObject(object));
}

int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return Object::GetOffsetOfInstanceIDInCPlusPlusObject();
}

ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    return ScriptingStringNew(ObjectToString(static_cast<Object*>(ScriptingWrapperGetNativePtr(self))).c_str());
}

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    return ScriptingStringNew(ScriptingWrapperGetNativeSelf(self)->GetName());
}

// A null name gives the empty name.
void Object_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Object* native = ScriptingWrapperGetNativeSelf(self);
    native->SetName(ICallStringToUTF8(&name).c_str());
}

int32_t Object_get_hideFlags(ScriptingObjectPtr self)
{
    return int32_t(ScriptingWrapperGetNativeSelf(self)->GetHideFlags());
}

void Object_set_hideFlags(ScriptingObjectPtr self, int32_t flags)
{
    ScriptingWrapperGetNativeSelf(self)->SetHideFlags(uint32_t(flags));
}

void Object_EnsureRunningOnMainThread()
{
    if (!CurrentThreadIsMainThread())
        RaiseRovedException("EnsureRunningOnMainThread can only be called from the main thread");
}

// Live in the map (looked up under the registry lock, released before the
// persistent manager is asked), or an object of a known file that can be created.
bool Object_DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    if (instanceID == 0)
        return false;
    {
        ObjectRegistryLock lock;
        if (GetInstanceIDMap().Find(instanceID) != nullptr)
            return true;
    }
    return IsObjectAvailable(instanceID);
}
} // namespace

void RegisterObjectCoreInternalCalls()
{
    namespace ObjectCalls = RovedEngine::ObjectCalls;
    RegisterInternalCall(ObjectCalls::GetOffsetOfInstanceIDInCPlusPlusObject,
                         &Object_GetOffsetOfInstanceIDInCPlusPlusObject);
    RegisterInternalCall(ObjectCalls::ToString, &Object_ToString);
    RegisterInternalCall(ObjectCalls::get_name, &Object_get_name);
    RegisterInternalCall(ObjectCalls::set_name, &Object_set_name);
    RegisterInternalCall(ObjectCalls::get_hideFlags, &Object_get_hideFlags);
    RegisterInternalCall(ObjectCalls::set_hideFlags, &Object_set_hideFlags);
    RegisterInternalCall(ObjectCalls::EnsureRunningOnMainThread, &Object_EnsureRunningOnMainThread);
    RegisterInternalCall(ObjectCalls::DoesObjectWithInstanceIDExist, &Object_DoesObjectWithInstanceIDExist);
}
