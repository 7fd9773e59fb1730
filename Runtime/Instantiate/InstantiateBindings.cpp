// Internal calls of RovedEngine.Object that instantiate objects.

#include "Managed/Engine/BaseClasses/Component.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Instantiate/Instantiate.h"
#include "Runtime/Instantiate/InstantiateBindings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The parent must be the wrapper of a live transform, because the native pointer is downcast and
// dereferenced without a test.
Transform& ParentTransform(ScriptingObjectPtr parent)
{
    return *static_cast<Transform*>(ScriptingWrapperGetNativeSelf(parent));
}

ScriptingObjectPtr WrapperOf(Object* copy)
{
    // A failed clone becomes a null reference in the script. Otherwise a wrapper the copy already
    // has, for example from its awake code, is returned instead of a second one.
    return copy != nullptr ? GetOrCreateScriptingWrapper(copy) : nullptr;
}

ScriptingObjectPtr Object_Internal_CloneSingle(ScriptingObjectPtr data)
{
    // The copy is already awake when its wrapper is handed back.
    return WrapperOf(InstantiateObject(*ScriptingWrapperGetNativeSelf(data)));
}

ScriptingObjectPtr Object_Internal_CloneSingleWithParent(ScriptingObjectPtr data, ScriptingObjectPtr parent,
                                                         bool worldPositionStays)
{
    Object& source = *ScriptingWrapperGetNativeSelf(data);
    // Both managed objects are resolved to native ones before any copying starts.
    return WrapperOf(InstantiateObjectWithParent(source, ParentTransform(parent), worldPositionStays));
}

ScriptingObjectPtr Object_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data, const Vector3f* position,
                                                                   const Quaternionf* rotation)
{
    // The position and rotation come in as pointers to the script's values, so both must be
    // non-null.
    return WrapperOf(InstantiateObjectAt(*ScriptingWrapperGetNativeSelf(data), *position, *rotation));
}

ScriptingObjectPtr Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent(ScriptingObjectPtr data,
                                                                             ScriptingObjectPtr parent,
                                                                             const Vector3f* position,
                                                                             const Quaternionf* rotation)
{
    Object& source = *ScriptingWrapperGetNativeSelf(data);
    // The values are in world space, as in the call without a parent.
    return WrapperOf(InstantiateObjectAtWithParent(source, ParentTransform(parent), *position, *rotation));
}
} // namespace

// Not called directly by the runtime's setup: the static initialiser in Instantiate.cpp hands this
// function over through AddModuleInternalCalls.
void RegisterInstantiateInternalCalls()
{
    RegisterInternalCall(RovedEngine::ObjectCalls::Internal_CloneSingle, &Object_Internal_CloneSingle);
    RegisterInternalCall(RovedEngine::ObjectCalls::Internal_CloneSingleWithParent,
                         &Object_Internal_CloneSingleWithParent);
    // The registered names of the two positioned calls lack the INTERNAL_CALL part that their
    // native functions carry.
    RegisterInternalCall(RovedEngine::ObjectCalls::Internal_InstantiateSingle,
                         &Object_INTERNAL_CALL_Internal_InstantiateSingle);
    RegisterInternalCall(RovedEngine::ObjectCalls::Internal_InstantiateSingleWithParent,
                         &Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent);
}
