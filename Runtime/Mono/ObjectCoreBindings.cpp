// Internal calls of RovedEngine.Object that the managed object base needs.

#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return kInstanceIDOffsetInNativeObject;
}

// "null" for a null or destroyed object, else "name (type)".
ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    void* native = ScriptingWrapperGetNativePtr(self);
    ScriptingObjectModel* model = GetScriptingObjectModel();
    if (native == nullptr || model == nullptr)
        return ScriptingStringNew("null");
    return ScriptingStringNew(model->DescribeObject(native).c_str());
}
} // namespace

void RegisterObjectCoreInternalCalls()
{
    ScriptingAddInternalCall("RovedEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject",
                             reinterpret_cast<const void*>(&Object_GetOffsetOfInstanceIDInCPlusPlusObject));
    ScriptingAddInternalCall("RovedEngine.Object::ToString", reinterpret_cast<const void*>(&Object_ToString));
}
