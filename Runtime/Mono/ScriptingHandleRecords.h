#pragma once

// Handle-holding managed classes (RovedEngine.AnimationCurve, Gradient,
// RectOffset, AsyncOperation, ...) are not engine objects: each keeps the address
// of one native record in its first field, where engine-object wrappers keep
// their object.

#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"

// The record of a handle holder; raises NullReferenceException "GetRef" for a
// null holder or one whose record is gone.
template <typename Record> Record& GetHandleRecordOrRaise(ScriptingObjectPtr holder)
{
    auto* record = static_cast<Record*>(ScriptingWrapperGetNativePtr(holder));
    if (record == nullptr)
        RaiseNullReferenceException("GetRef");
    return *record;
}

// The record of a handle holder and the holder's field cleared, or null when
// there is none: the release calls treat a missing record as nothing to do.
template <typename Record> Record* TakeHandleRecord(ScriptingObjectPtr holder)
{
    auto* record = static_cast<Record*>(ScriptingWrapperGetNativePtr(holder));
    if (record != nullptr)
        ScriptingWrapperSetNativePtr(holder, nullptr);
    return record;
}
