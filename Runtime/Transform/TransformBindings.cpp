// Internal calls of RovedEngine.Transform: placement read and written through the
// caller's value slots, space conversions, re-parenting, children, sibling order,
// find by path and look-at; and GameObject.Find, a search of the transform tree.
// Transform results come from the transform's cached wrapper, so a walk over a
// hierarchy makes no managed objects after the first.

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformBindings.h"

namespace
{
// Unwraps the native object behind a managed wrapper. The cast is not checked, so the caller must
// pass a Transform wrapper. The result is dereferenced at once, so this is for arguments that must
// exist; an argument that may be null goes through ScriptingWrapperGetNativePtr, as in the parent
// setters below.
Transform& SelfTransform(ScriptingObjectPtr self)
{
    return *static_cast<Transform*>(ScriptingWrapperGetNativeSelf(self));
}

// Wraps a transform for return to managed code. Null passes through as null, which is how the
// parent of a root reads. A cached wrapper is returned directly and GetOrCreateScriptingWrapper
// runs only on a miss.
ScriptingObjectPtr TransformResult(Transform* transform)
{
    if (transform == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = transform->GetCachedScriptingObject())
        return cached;
    return GetOrCreateScriptingWrapper(transform);
}

// ---- Placement ----

void Transform_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetPosition();
}

// Uses the plain world setter, not SetPositionNoNotify, which would set hasChanged but send
// nothing.
void Transform_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value)
{
    SelfTransform(self).SetPosition(*value);
}

void Transform_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLocalPosition();
}

void Transform_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value)
{
    SelfTransform(self).SetLocalPosition(*value);
}

void Transform_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = SelfTransform(self).GetRotation();
}

void Transform_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    SelfTransform(self).SetRotation(*value);
}

void Transform_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = SelfTransform(self).GetLocalRotation();
}

void Transform_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    SelfTransform(self).SetLocalRotation(*value);
}

void Transform_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLocalScale();
}

void Transform_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value)
{
    SelfTransform(self).SetLocalScale(*value);
}

// Only a getter exists for this value. Under a rotated, unevenly scaled parent the world scale
// holds skew, which three numbers cannot express, so the vector is an approximation there.
void Transform_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLossyScale();
}

void Transform_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = SelfTransform(self).GetWorldToLocalMatrix();
}

void Transform_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    // This getter has an overload that fills the caller's slot in place, so no temporary matrix is
    // copied; the inverse above is returned by value.
    SelfTransform(self).GetLocalToWorldMatrix(*value);
}

// ---- Space conversions ----

void Transform_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction, Vector3f* result)
{
    *result = SelfTransform(self).TransformDirection(*direction);
}

void Transform_INTERNAL_CALL_TransformVector(ScriptingObjectPtr self, const Vector3f* vector, Vector3f* result)
{
    *result = SelfTransform(self).TransformVector(*vector);
}

void Transform_INTERNAL_CALL_InverseTransformVector(ScriptingObjectPtr self, const Vector3f* vector, Vector3f* result)
{
    *result = SelfTransform(self).InverseTransformVector(*vector);
}

void Transform_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* result)
{
    *result = SelfTransform(self).TransformPoint(*point);
}

void Transform_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* result)
{
    *result = SelfTransform(self).InverseTransformPoint(*point);
}

// ---- Hierarchy ----

ScriptingObjectPtr Transform_get_parentInternal(ScriptingObjectPtr self)
{
    // GetParent is null for a root, and TransformResult hands that on as null.
    return TransformResult(SelfTransform(self).GetParent());
}

// A null or destroyed parent makes the transform a root.
void Transform_set_parentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    // ScriptingWrapperGetNativePtr is used because a null parent is a valid argument here.
    // SetParent returns false when it refuses the move; that result is dropped, so the script has
    // to read the parent back to notice.
    SelfTransform(self).SetParent(static_cast<Transform*>(ScriptingWrapperGetNativePtr(parent)),
                                  Transform::kWorldPositionStays);
}

// The flag picks exactly one of the two options. Take a root at (1,0,0) put under an unrotated,
// unscaled parent at (10,0,0): with true it stays at world x = 1 and its local x becomes -9; with
// false the local x stays 1 and the world x becomes 11.
void Transform_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays)
{
    SelfTransform(self).SetParent(static_cast<Transform*>(ScriptingWrapperGetNativePtr(parent)),
                                  worldPositionStays ? Transform::kWorldPositionStays : Transform::kLocalPositionStays);
}

ScriptingObjectPtr Transform_get_root(ScriptingObjectPtr self)
{
    // GetRoot returns a reference, so the null branch of TransformResult is not taken here.
    return TransformResult(&SelfTransform(self).GetRoot());
}

// Counts the direct children only, not the whole subtree that deepChildCount covers in the
// storage.
int32_t Transform_get_childCount(ScriptingObjectPtr self)
{
    return int32_t(SelfTransform(self).GetChildrenCount());
}

ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform& transform = SelfTransform(self);
    // GetChild indexes the array without a check of its own, so both ends are tested here. With 3
    // children the indices 0 to 2 pass, while -1 and 3 raise. The access below depends on the
    // raise not returning.
    if (index < 0 || size_t(index) >= transform.GetChildrenCount())
        RaiseRovedException("Transform child out of bounds");
    return TransformResult(&transform.GetChild(size_t(index)));
}

void Transform_DetachChildren(ScriptingObjectPtr self)
{
    // Detaching stops at the first child that refuses, so children can remain afterwards; nothing
    // is reported to the script.
    SelfTransform(self).DetachChildren();
}

void Transform_SetAsFirstSibling(ScriptingObjectPtr self)
{
    // The same path as SetSiblingIndex with the first place; there is no separate native method
    // for it.
    SelfTransform(self).SetSiblingIndex(0);
}

void Transform_SetSiblingIndex(ScriptingObjectPtr self, int32_t index)
{
    // No range check is needed, unlike in Transform_GetChild: a negative or too large index means
    // the last place.
    SelfTransform(self).SetSiblingIndex(index);
}

// A null path reads as the empty one: the transform itself.
ScriptingObjectPtr Transform_Find(ScriptingObjectPtr self, ScriptingStringPtr path)
{
    Transform& transform = SelfTransform(self);
    // The pointer from c_str() is used only within this expression, while the converted string
    // still exists; keeping the pointer in a variable could leave it dangling. activeOnly keeps
    // its default of false, so inactive children are found too.
    return TransformResult(transform.Find(ICallStringToUTF8(&path).c_str()));
}

bool Transform_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = SelfTransform(self);
    // IsChildOf takes a reference, so the argument is unwrapped like self and not through the call
    // that the parent setters use for an optional object.
    return transform.IsChildOf(*static_cast<Transform*>(ScriptingWrapperGetNativeSelf(parent)));
}

bool Transform_get_hasChanged(ScriptingObjectPtr self)
{
    return SelfTransform(self).GetHasChanged();
}

void Transform_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    // Leaves the rotation alone when the target is at or nearly at the transform's own position,
    // where no forward direction exists.
    SelfTransform(self).LookAt(*worldPosition, *worldUp);
}

// ---- RovedEngine.GameObject ----

ScriptingObjectPtr GameObject_Find(ScriptingStringPtr name)
{
    // The search yields a transform, but the script asked for a game object, so the wrapper
    // returned is that of the transform's game object. That is why TransformResult is not used. A
    // path that matches nothing gives null, not an exception.
    Transform* transform = FindGameObjectTransformByPath(ICallStringToUTF8(&name).c_str());
    return transform != nullptr ? GetOrCreateScriptingWrapper(transform->GetGameObjectPtr()) : nullptr;
}
} // namespace

// Ties the managed names to the functions above. Those have internal linkage, so a new binding is
// unreachable until it gets a line here. Each function's parameters must match the managed
// declaration: vectors, quaternions and matrices travel as pointers to the caller's values,
// objects and strings as scripting pointers.
void RegisterTransformInternalCalls()
{
    namespace Calls = RovedEngine::TransformCalls;
    RegisterInternalCall(Calls::INTERNAL_get_position, &Transform_INTERNAL_get_position);
    RegisterInternalCall(Calls::INTERNAL_set_position, &Transform_INTERNAL_set_position);
    RegisterInternalCall(Calls::INTERNAL_get_localPosition, &Transform_INTERNAL_get_localPosition);
    RegisterInternalCall(Calls::INTERNAL_set_localPosition, &Transform_INTERNAL_set_localPosition);
    RegisterInternalCall(Calls::INTERNAL_get_rotation, &Transform_INTERNAL_get_rotation);
    RegisterInternalCall(Calls::INTERNAL_set_rotation, &Transform_INTERNAL_set_rotation);
    RegisterInternalCall(Calls::INTERNAL_get_localRotation, &Transform_INTERNAL_get_localRotation);
    RegisterInternalCall(Calls::INTERNAL_set_localRotation, &Transform_INTERNAL_set_localRotation);
    RegisterInternalCall(Calls::INTERNAL_get_localScale, &Transform_INTERNAL_get_localScale);
    RegisterInternalCall(Calls::INTERNAL_set_localScale, &Transform_INTERNAL_set_localScale);
    RegisterInternalCall(Calls::INTERNAL_get_lossyScale, &Transform_INTERNAL_get_lossyScale);
    RegisterInternalCall(Calls::INTERNAL_get_worldToLocalMatrix, &Transform_INTERNAL_get_worldToLocalMatrix);
    RegisterInternalCall(Calls::INTERNAL_get_localToWorldMatrix, &Transform_INTERNAL_get_localToWorldMatrix);
    RegisterInternalCall(Calls::INTERNAL_CALL_TransformDirection, &Transform_INTERNAL_CALL_TransformDirection);
    RegisterInternalCall(Calls::INTERNAL_CALL_TransformVector, &Transform_INTERNAL_CALL_TransformVector);
    RegisterInternalCall(Calls::INTERNAL_CALL_InverseTransformVector, &Transform_INTERNAL_CALL_InverseTransformVector);
    RegisterInternalCall(Calls::INTERNAL_CALL_TransformPoint, &Transform_INTERNAL_CALL_TransformPoint);
    RegisterInternalCall(Calls::INTERNAL_CALL_InverseTransformPoint, &Transform_INTERNAL_CALL_InverseTransformPoint);
    RegisterInternalCall(Calls::get_parentInternal, &Transform_get_parentInternal);
    RegisterInternalCall(Calls::set_parentInternal, &Transform_set_parentInternal);
    RegisterInternalCall(Calls::SetParent, &Transform_SetParent);
    RegisterInternalCall(Calls::get_root, &Transform_get_root);
    RegisterInternalCall(Calls::get_childCount, &Transform_get_childCount);
    RegisterInternalCall(Calls::GetChild, &Transform_GetChild);
    RegisterInternalCall(Calls::DetachChildren, &Transform_DetachChildren);
    RegisterInternalCall(Calls::SetAsFirstSibling, &Transform_SetAsFirstSibling);
    RegisterInternalCall(Calls::SetSiblingIndex, &Transform_SetSiblingIndex);
    RegisterInternalCall(Calls::Find, &Transform_Find);
    RegisterInternalCall(Calls::IsChildOf, &Transform_IsChildOf);
    RegisterInternalCall(Calls::get_hasChanged, &Transform_get_hasChanged);
    RegisterInternalCall(Calls::INTERNAL_CALL_LookAt, &Transform_INTERNAL_CALL_LookAt);
    // Registered here although it belongs to GameObject, because its work is a search of the
    // transform tree; its name comes from the GameObject call list.
    RegisterInternalCall(RovedEngine::GameObjectCalls::Find, &GameObject_Find);
}
