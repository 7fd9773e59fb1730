// Internal calls of RovedEngine.TouchScreenKeyboard. Each managed keyboard owns
// one record of its options; the platform has one keyboard, which the latest
// open drives. A handle whose record is gone reads "" and false and ignores writes.

#include "Managed/Engine/Input/TouchScreenKeyboard.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Input/InputBindings.h"
#include "Runtime/Input/TouchScreenKeyboardRecords.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingHandleRecords.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/PlatformServices/PlatformServices.h"

#include <vector>

namespace
{
using Arguments = RovedEngine::TouchScreenKeyboard_InternalConstructorHelperArguments;

// Records the finalizer thread gave up; the main thread frees them, since the
// keyboard state they belong to is the main thread's.
struct OrphanedKeyboardRecords
{
    // Guards the list below, which the finalizer thread appends to while the main thread empties
    // it.
    Mutex mutex;
    std::vector<TouchScreenKeyboardRecord*> records;
};

OrphanedKeyboardRecords& Orphans()
{
    // A function-local static is built on first use, and C++ makes that first use thread-safe, so
    // it does not matter whether the finalizer or the main thread gets here first.
    static OrphanedKeyboardRecords orphans;
    return orphans;
}

TouchScreenKeyboardRecord* KeyboardRecord(ScriptingObjectPtr self)
{
    // A null object and a handle without a record both give null, so callers need only one test
    // before they touch the platform keyboard.
    return self != nullptr ? static_cast<TouchScreenKeyboardRecord*>(ScriptingWrapperGetNativePtr(self)) : nullptr;
}

void TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self, Arguments* arguments,
                                                   ScriptingStringPtr text, ScriptingStringPtr placeholder)
{
    // The record is filled completely before the handle or the platform sees it.
    auto* options = NewWithLabel<TouchScreenKeyboardRecord>(kMemScriptingNativeRuntime);
    options->text = ICallStringToUTF8(&text);
    options->placeholder = ICallStringToUTF8(&placeholder);
    options->keyboardType = int32_t(arguments->keyboardType);
    // The flags arrive as numbers and any nonzero value counts as true, so 2 turns autocorrection
    // on just as 1 does.
    options->autocorrection = arguments->autocorrection != 0;
    options->multiline = arguments->multiline != 0;
    options->secure = arguments->secure != 0;
    options->alert = arguments->alert != 0;
    // From here the handle owns the record, and Destroy is where it is given up again.
    ScriptingWrapperSetNativePtr(self, options);
    GetPlatformServices().ShowKeyboard(*options);
}

void TouchScreenKeyboard_Destroy(ScriptingObjectPtr self)
{
    // Taking the record leaves the handle without one, so a second call, such as a finalizer
    // running after an explicit destroy, gets null and returns.
    TouchScreenKeyboardRecord* options = TakeHandleRecord<TouchScreenKeyboardRecord>(self);
    if (options == nullptr)
        return;
    if (CurrentThreadIsMainThread())
    {
        // The label must be the one the record was allocated with in the constructor helper.
        DeleteWithLabel(options, kMemScriptingNativeRuntime);
        return;
    }
    // On another thread only the pointer is parked; FreeOrphanedKeyboardRecords deletes it later.
    OrphanedKeyboardRecords& orphans = Orphans();
    MutexLock lock(orphans.mutex);
    orphans.records.push_back(options);
}

ScriptingStringPtr TouchScreenKeyboard_get_text(ScriptingObjectPtr self)
{
    // A dead handle gives an empty string object rather than null.
    if (KeyboardRecord(self) == nullptr)
        return ScriptingStringNew("");
    // The text is the platform keyboard's current one, not the record's starting text, so two live
    // handles read the same string.
    return ScriptingStringNew(GetPlatformServices().GetKeyboardText().c_str());
}

void TouchScreenKeyboard_set_text(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    // Only the platform's text changes here. The record keeps its own, which is what set_active
    // passes on when it shows the keyboard again.
    if (KeyboardRecord(self) != nullptr)
        GetPlatformServices().SetKeyboardText(ICallStringToUTF8(&text));
}

void TouchScreenKeyboard_set_hideInput(bool hidden)
{
    // There is no handle to check, since the setting belongs to the one platform keyboard.
    GetPlatformServices().SetKeyboardInputHidden(hidden);
}

bool TouchScreenKeyboard_get_active(ScriptingObjectPtr self)
{
    // This does not tell which handle opened the keyboard: if B's keyboard is up, a live handle A
    // reads true as well.
    return KeyboardRecord(self) != nullptr && GetPlatformServices().IsKeyboardActive();
}

void TouchScreenKeyboard_set_active(ScriptingObjectPtr self, bool active)
{
    TouchScreenKeyboardRecord* options = KeyboardRecord(self);
    if (options == nullptr)
        return;
    // Activating while a keyboard is up does nothing, so its text and options stay. Activating
    // while none is up shows it again from this record's options. Deactivating closes the keyboard
    // even if another handle opened it.
    if (active && !GetPlatformServices().IsKeyboardActive())
        GetPlatformServices().ShowKeyboard(*options);
    else if (!active)
        GetPlatformServices().SetKeyboardActive(false);
}

bool TouchScreenKeyboard_get_done(ScriptingObjectPtr self)
{
    return KeyboardRecord(self) != nullptr && GetPlatformServices().IsKeyboardDone();
}

bool TouchScreenKeyboard_get_wasCanceled(ScriptingObjectPtr self)
{
    return KeyboardRecord(self) != nullptr && GetPlatformServices().WasKeyboardCanceled();
}

bool TouchScreenKeyboard_get_visible()
{
    return GetPlatformServices().IsKeyboardActive();
}
} // namespace

void FreeOrphanedKeyboardRecords()
{
    std::vector<TouchScreenKeyboardRecord*> records;
    {
        OrphanedKeyboardRecords& orphans = Orphans();
        MutexLock lock(orphans.mutex);
        // Swapping keeps the lock short and lets the deletes run outside it. A record parked after
        // the swap waits for the next call.
        records.swap(orphans.records);
    }
    for (TouchScreenKeyboardRecord* options : records)
        DeleteWithLabel(options, kMemScriptingNativeRuntime);
}

size_t CountOrphanedKeyboardRecords()
{
    OrphanedKeyboardRecords& orphans = Orphans();
    MutexLock lock(orphans.mutex);
    return orphans.records.size();
}

void RegisterTouchScreenKeyboardInternalCalls()
{
    namespace Calls = RovedEngine::TouchScreenKeyboardCalls;
    // The instance functions take the managed object as their first parameter; set_hideInput and
    // get_visible have none because they act on the platform keyboard alone.
    RegisterInternalCall(Calls::InternalConstructorHelper, &TouchScreenKeyboard_InternalConstructorHelper);
    RegisterInternalCall(Calls::Destroy, &TouchScreenKeyboard_Destroy);
    RegisterInternalCall(Calls::get_text, &TouchScreenKeyboard_get_text);
    RegisterInternalCall(Calls::set_text, &TouchScreenKeyboard_set_text);
    RegisterInternalCall(Calls::set_hideInput, &TouchScreenKeyboard_set_hideInput);
    RegisterInternalCall(Calls::get_active, &TouchScreenKeyboard_get_active);
    RegisterInternalCall(Calls::set_active, &TouchScreenKeyboard_set_active);
    RegisterInternalCall(Calls::get_done, &TouchScreenKeyboard_get_done);
    RegisterInternalCall(Calls::get_wasCanceled, &TouchScreenKeyboard_get_wasCanceled);
    RegisterInternalCall(Calls::get_visible, &TouchScreenKeyboard_get_visible);
}
