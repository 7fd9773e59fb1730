/*
 * Collects the available screens and hands their addresses, as an array of native pointers, to the
 * managed method that rebuilds the display list.
 */
#include "Runtime/iPhone/DisplayList.h"

#include "External/UIKit/UIScreen.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/iPhone/DeferredNotifications.h"
#include "Runtime/iPhone/ShellEntryPoints.h"

#include <vector>

void UpdateDisplayListInEngine()
{
    // Listeners run later, so this may precede the rebuild; they are notified even when the return
    // below skips it.
    NotifyDisplaysUpdated();
    std::vector<UIScreen*> usable;
    for (UIScreen* screen : UIScreen::Screens())
        if (IsDisplayAvailable(screen))
            usable.push_back(screen);

    // A screen change before the scripting classes are built leaves the managed list untouched.
    const CoreScriptingClasses* classes = GetCoreScriptingClassesIfBuilt();
    if (classes == nullptr || classes->displayRecreateDisplayList == nullptr)
        return;
    ScriptingArrayPtr handles = ScriptingArrayNew(GetCommonScriptingClasses().intPtr, usable.size());
    // Elements hold the UIScreen addresses themselves; with screens A, B, C and B unavailable, the
    // array is A, C.
    for (size_t i = 0; i < usable.size(); ++i)
        *static_cast<void**>(ScriptingArrayElementPtr(handles, i, sizeof(void*))) = usable[i];
    ScriptingInvocation invocation(classes->displayRecreateDisplayList);
    invocation.arguments.AddArray(handles);
    invocation.Invoke(nullptr);
}
