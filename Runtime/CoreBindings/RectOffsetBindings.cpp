// Internal calls of RovedEngine.RectOffset: the managed offset points at a block
// of four int32, its own or a GUI style's.

#include "Managed/Engine/Math/RectOffset.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/CoreBindings/CoreBindings.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Mono/ScriptingHandleRecords.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

namespace
{
::RectOffset& GetOffsets(ScriptingObjectPtr self)
{
    // Returns a reference into the block, not a copy, so the setters write straight through to it.
    // When the block is a GUI style's, the style sees the new value.
    return GetHandleRecordOrRaise<::RectOffset>(self);
}

// Must run once per managed object: it stores a new block's address in the wrapper without looking
// at what was there before.
void RectOffset_Init(ScriptingObjectPtr self)
{
    ScriptingWrapperSetNativePtr(self, NewWithLabel<::RectOffset>(kMemScriptingNativeRuntime));
}

void RectOffset_Cleanup(ScriptingObjectPtr self)
{
    // A null self is ignored. The label must match the one RectOffset_Init allocates with. The
    // block is deleted whoever set the pointer, so an offset that points at a style's block must
    // not come here.
    if (self != nullptr)
        DeleteWithLabel(TakeHandleRecord<::RectOffset>(self), kMemScriptingNativeRuntime);
}

int32_t RectOffset_get_left(ScriptingObjectPtr self)
{
    return GetOffsets(self).left;
}
void RectOffset_set_left(ScriptingObjectPtr self, int32_t value)
{
    // The value is stored as given, with no clamping, so negative offsets are kept.
    GetOffsets(self).left = value;
}
int32_t RectOffset_get_right(ScriptingObjectPtr self)
{
    return GetOffsets(self).right;
}
void RectOffset_set_right(ScriptingObjectPtr self, int32_t value)
{
    GetOffsets(self).right = value;
}
int32_t RectOffset_get_top(ScriptingObjectPtr self)
{
    return GetOffsets(self).top;
}
void RectOffset_set_top(ScriptingObjectPtr self, int32_t value)
{
    GetOffsets(self).top = value;
}
int32_t RectOffset_get_bottom(ScriptingObjectPtr self)
{
    return GetOffsets(self).bottom;
}
void RectOffset_set_bottom(ScriptingObjectPtr self, int32_t value)
{
    GetOffsets(self).bottom = value;
}
// Sums wrap as managed int32 arithmetic does, instead of overflowing.
int32_t WrappingSum(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, while unsigned addition wraps: 2147483647 + 1 gives
    // -2147483648.
    return int32_t(uint32_t(a) + uint32_t(b));
}
// Computed from left and right on each call and stored nowhere, so it cannot go stale after a
// setter.
int32_t RectOffset_get_horizontal(ScriptingObjectPtr self)
{
    const ::RectOffset& offsets = GetOffsets(self);
    return WrappingSum(offsets.left, offsets.right);
}
int32_t RectOffset_get_vertical(ScriptingObjectPtr self)
{
    // Binding the reference once looks the block up a single time for both fields.
    const ::RectOffset& offsets = GetOffsets(self);
    return WrappingSum(offsets.top, offsets.bottom);
}
} // namespace

void RegisterRectOffsetInternalCalls()
{
    namespace Calls = RovedEngine::RectOffsetCalls;
    // Each function's parameters must match the managed declaration its name stands for.
    RegisterInternalCall(Calls::Init, &RectOffset_Init);
    RegisterInternalCall(Calls::Cleanup, &RectOffset_Cleanup);
    RegisterInternalCall(Calls::get_left, &RectOffset_get_left);
    RegisterInternalCall(Calls::set_left, &RectOffset_set_left);
    RegisterInternalCall(Calls::get_right, &RectOffset_get_right);
    RegisterInternalCall(Calls::set_right, &RectOffset_set_right);
    RegisterInternalCall(Calls::get_top, &RectOffset_get_top);
    RegisterInternalCall(Calls::set_top, &RectOffset_set_top);
    RegisterInternalCall(Calls::get_bottom, &RectOffset_get_bottom);
    RegisterInternalCall(Calls::set_bottom, &RectOffset_set_bottom);
    RegisterInternalCall(Calls::get_horizontal, &RectOffset_get_horizontal);
    RegisterInternalCall(Calls::get_vertical, &RectOffset_get_vertical);
}
