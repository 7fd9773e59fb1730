// Internal calls of RovedEngine.RectTransform: the stored vectors read and
// written through the caller's value slots, and the computed rectangle.

#include "Managed/Engine/Transform/RectTransform.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformBindings.h"

namespace
{
UI::RectTransform& SelfRectTransform(ScriptingObjectPtr self)
{
    // The cast is unchecked, so these calls must be bound only to the managed RectTransform type,
    // whose native object is a UI::RectTransform.
    return *static_cast<UI::RectTransform*>(ScriptingWrapperGetNativeSelf(self));
}

// Reading can trigger work: GetRect computes a rectangle that is still all zero, and that may move
// the transform and announce the change.
void RectTransform_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value)
{
    *value = SelfRectTransform(self).GetRect();
}

void RectTransform_INTERNAL_get_anchorMin(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).GetAnchorMin();
}
void RectTransform_INTERNAL_set_anchorMin(ScriptingObjectPtr self, const Vector2f* value)
{
    // The setters used here are the updating ones, not the Raw variants, so layout and its
    // messages have run by the time the script continues. A value within the tolerance of the
    // stored one is dropped. Setting both anchors from a script lays the element out once for each
    // that changes.
    SelfRectTransform(self).SetAnchorMin(*value);
}

void RectTransform_INTERNAL_get_anchorMax(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).GetAnchorMax();
}
void RectTransform_INTERNAL_set_anchorMax(ScriptingObjectPtr self, const Vector2f* value)
{
    SelfRectTransform(self).SetAnchorMax(*value);
}

void RectTransform_INTERNAL_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).GetAnchoredPosition();
}
void RectTransform_INTERNAL_set_anchoredPosition(ScriptingObjectPtr self, const Vector2f* value)
{
    // The value is the pivot's offset from the anchor reference point, not the local position.
    // With both anchors at 0.5 in a parent whose rectangle is centred on its origin, the two agree
    // in x and y.
    SelfRectTransform(self).SetAnchoredPosition(*value);
}

void RectTransform_INTERNAL_get_sizeDelta(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).GetSizeDelta();
}
void RectTransform_INTERNAL_set_sizeDelta(ScriptingObjectPtr self, const Vector2f* value)
{
    // This is the size only when the anchors coincide. With anchors 0 and 1 in a parent 200 wide,
    // a delta of -20 makes the element 180 wide.
    SelfRectTransform(self).SetSizeDelta(*value);
}

void RectTransform_INTERNAL_get_pivot(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).GetPivot();
}
void RectTransform_INTERNAL_set_pivot(ScriptingObjectPtr self, const Vector2f* value)
{
    // With coinciding anchors the local position stays and the rectangle shifts around it: at
    // width 100, going from pivot 0.5 to 0 moves the rectangle's x from -50 to 0, so the children
    // are laid out again.
    SelfRectTransform(self).SetPivot(*value);
}

// ---- Driven properties ----

// The engine asks scripts, through the managed event, to apply the properties a
// layout drives once more (after loading, on deactivation).
void SendReapplyDrivenPropertiesToScripts(UI::RectTransform& rectTransform)
{
    // The request is dropped without effect while the scripting classes are not built or the
    // managed method was not found.
    const CoreScriptingClasses* classes = GetCoreScriptingClassesIfBuilt();
    if (classes == nullptr || classes->rectTransformSendReapplyDrivenProperties == nullptr)
        return;
    ScriptingInvocation invocation(classes->rectTransformSendReapplyDrivenProperties);
    // The wrapper is the call's sole argument, and it is created here if the element has none yet.
    invocation.arguments.AddObject(GetOrCreateScriptingWrapper(&rectTransform));
    // An exception from a script handler is received in this local and not passed on, so the
    // native awake or deactivation that made the request carries on.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}
} // namespace

void RegisterRectTransformInternalCalls()
{
    namespace Calls = RovedEngine::RectTransformCalls;
    // Each name is tied to a function taking the managed object and a pointer to the value; the
    // managed declaration must have the same shape, since the pointer is read or written directly
    // as a Rectf or Vector2f.
    RegisterInternalCall(Calls::INTERNAL_get_rect, &RectTransform_INTERNAL_get_rect);
    RegisterInternalCall(Calls::INTERNAL_get_anchorMin, &RectTransform_INTERNAL_get_anchorMin);
    RegisterInternalCall(Calls::INTERNAL_set_anchorMin, &RectTransform_INTERNAL_set_anchorMin);
    RegisterInternalCall(Calls::INTERNAL_get_anchorMax, &RectTransform_INTERNAL_get_anchorMax);
    RegisterInternalCall(Calls::INTERNAL_set_anchorMax, &RectTransform_INTERNAL_set_anchorMax);
    RegisterInternalCall(Calls::INTERNAL_get_anchoredPosition, &RectTransform_INTERNAL_get_anchoredPosition);
    RegisterInternalCall(Calls::INTERNAL_set_anchoredPosition, &RectTransform_INTERNAL_set_anchoredPosition);
    RegisterInternalCall(Calls::INTERNAL_get_sizeDelta, &RectTransform_INTERNAL_get_sizeDelta);
    RegisterInternalCall(Calls::INTERNAL_set_sizeDelta, &RectTransform_INTERNAL_set_sizeDelta);
    RegisterInternalCall(Calls::INTERNAL_get_pivot, &RectTransform_INTERNAL_get_pivot);
    RegisterInternalCall(Calls::INTERNAL_set_pivot, &RectTransform_INTERNAL_set_pivot);

    // Reapply requests reach managed code from the moment the runtime runs it.
    SetReapplyDrivenPropertiesFunction(&SendReapplyDrivenPropertiesToScripts);
}
