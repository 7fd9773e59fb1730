// Internal calls of RovedEngine.Object that the managed object base needs.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return Object::GetOffsetOfInstanceIDInCPlusPlusObject();
}

// "null" for a null or destroyed object; else its name and, in parentheses, the
// full script class name of a behaviour or "RovedEngine." and the engine class name.
ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    auto* native = static_cast<Object*>(ScriptingWrapperGetNativePtr(self));
    if (native == nullptr)
        return ScriptingStringNew("null");
    const std::string text =
        native->IsMonoBehaviour()
            ? Format("%s (%s)", native->GetName(),
                     static_cast<MonoBehaviour*>(native)->GetScriptFullClassName().c_str())
            : Format("%s (RovedEngine.%s)", native->GetName(), Object::GetClassNameOfObject(native));
    return ScriptingStringNew(text.c_str());
}
} // namespace

void RegisterObjectCoreInternalCalls()
{
    ScriptingAddInternalCall("RovedEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject",
                             reinterpret_cast<const void*>(&Object_GetOffsetOfInstanceIDInCPlusPlusObject));
    ScriptingAddInternalCall("RovedEngine.Object::ToString", reinterpret_cast<const void*>(&Object_ToString));
}
