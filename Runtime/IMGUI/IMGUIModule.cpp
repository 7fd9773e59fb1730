/*
 * Input events and repaints meet in one dispatch function, which makes a copy of the event current
 * for its display, runs a layout call on the behaviours that want one, sorts them by depth and
 * then offers them the event itself. The pump hook feeds it copies of queued events and afterwards
 * takes the used ones out of the queue; the repaint hook feeds it the display's latest event
 * turned into a repaint. CallOnGUI brackets one script call with the managed begin and end
 * methods. Shared state hangs on gModule, and keyboard focus and the window list are parked in the
 * dispatcher between dispatches.
 */
#include "Runtime/IMGUI/IMGUIModule.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Settings/UserAuthorizationDialog.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace
{
// ---- Managed entry points ----

struct IMGUIScriptingClasses
{
    ScriptingMethodPtr makeMasterEventCurrent = nullptr;
    ScriptingMethodPtr callWindowDelegate = nullptr;
    ScriptingClassPtr guiSkin = nullptr;
    ScriptingClassPtr guiStyle = nullptr;
    ScriptingMethodPtr getGUITargetAttrValue = nullptr;
    ScriptingMethodPtr endGUIFromException = nullptr;
    ScriptingMethodPtr beginGUI = nullptr;
    ScriptingMethodPtr endGUI = nullptr;
    ScriptingClassPtr sliderState = nullptr;
};
// Null means not looked up yet. A reset drops the cached method and class pointers, and the next
// GetIMGUIScriptingClasses call finds them again.
std::unique_ptr<IMGUIScriptingClasses> gScriptingClasses;

void ClearIMGUIScriptingClasses()
{
    gScriptingClasses.reset();
}

// The table is filled through a local pointer and moved into the global at the end, so a
// half-filled table is never visible. The reference it returns dies with the next
// ClearIMGUIScriptingClasses, so it must not be kept across a script reload.
const IMGUIScriptingClasses& GetIMGUIScriptingClasses()
{
    if (gScriptingClasses == nullptr)
    {
        auto classes = std::make_unique<IMGUIScriptingClasses>();
        const auto method = [](const char* klass, const char* name)
        { return RequireScriptingMethod(kEngineAssembly, "RovedEngine", klass, name); };
        classes->makeMasterEventCurrent = method("Event", "Internal_MakeMasterEventCurrent");
        classes->callWindowDelegate = method("GUI", "CallWindowDelegate");
        classes->guiSkin = RequireScriptingClass(kEngineAssembly, "RovedEngine", "GUISkin");
        classes->guiStyle = RequireScriptingClass(kEngineAssembly, "RovedEngine", "GUIStyle");
        classes->getGUITargetAttrValue = method("GUITargetAttribute", "GetGUITargetAttrValue");
        classes->endGUIFromException = method("GUIUtility", "EndGUIFromException");
        classes->beginGUI = method("GUIUtility", "BeginGUI");
        classes->endGUI = method("GUIUtility", "EndGUI");
        classes->sliderState = RequireScriptingClass(kEngineAssembly, "RovedEngine", "SliderState");
        gScriptingClasses = std::move(classes);
    }
    return *gScriptingClasses;
}

// ---- Dispatcher ----

struct SavedKeyboardState
{
    int32_t keyboardControl = 0;
    int32_t focusFlag = 1;
    // Owned by one side at a time: SaveKeyboard moves it here from the display state and
    // RestoreKeyboard moves it back, leaving null behind.
    GUIWindowList* windowList = nullptr;
    void* namedControls = nullptr;
};

// A behaviour called in the layout pass, by instance ID: a later call may destroy it.
struct LayoutEntry
{
    int32_t depth;
    int32_t instanceID;
};

// The work lists are members so that their storage is reused from one dispatch to the next; each
// is cleared before it is filled again.
struct OnGUIDispatcher
{
    BehaviourListNode behaviours;
    bool mouseOverGUI = false;
    std::array<float, kGUIDisplayCount> lastInputTime{};
    // The newest event of each display, indexed by display. The repaint hook uses it as a
    // template, so a repaint carries the data of the last input.
    std::vector<GUIEventRecord> lastEvents;
    std::array<SavedKeyboardState, kGUIDisplayCount> savedKeyboard{};
    std::vector<LayoutEntry> depthList;
    std::vector<int32_t> layoutList; // instance IDs
    std::vector<int32_t> usedPositions;
    std::vector<ControlIDList*> focusLists;

    OnGUIDispatcher()
    {
        // The head must be a valid empty ring before a behaviour can be inserted or the list
        // tested. Each display also gets a record at once, so a repaint that comes before the
        // first input has one to copy.
        behaviours.MakeEmptyHead();
        for (int32_t d = 0; d < kGUIDisplayCount; ++d)
            lastEvents.emplace_back(d);
        depthList.reserve(64);
        layoutList.reserve(64);
    }
    ~OnGUIDispatcher()
    {
        // Behaviours outlive the module: leave their nodes unlinked.
        while (!behaviours.IsEmptyHead())
            behaviours.next->RemoveFromList();
        // A list still parked here has no other owner, because SaveKeyboard cleared the display
        // state's pointer when it handed the list over.
        for (SavedKeyboardState& saved : savedKeyboard)
            DestroyWindowList(saved.windowList);
    }
};

class IMGUIModule final : public IIMGUI
{
public:
    bool CallOnGUI(int32_t display, ControlIDList& ids, int32_t layoutFlag, int32_t skinMode,
                   const ri2var::Method* method, int32_t instanceID) override;
    void RegisterGUIBehaviour(ListNode<Behaviour>& node) override;
    ri2var::Class* GetGUIStyleClass() override { return GetIMGUIScriptingClasses().guiStyle; }
    int32_t GetTargetDisplayMask(ri2var::Class* scriptClass) override;
};

// Members are destroyed in reverse order, so the display states go before the dispatcher that
// holds their parked keyboard data.
struct ModuleState
{
    IMGUIModule module;
    OnGUIDispatcher dispatcher;
    std::array<std::unique_ptr<GUIDisplayState>, kGUIDisplayCount> states;
    std::array<int32_t, kGUIDisplayStackSize> displayStack{};
    // Index of the top entry, not a count: -1 is an empty stack and 0 is one entry.
    int32_t displayTop = -1;
};
ModuleState* gModule = nullptr;

// A display state that exists also before the module does (tools, tests of
// single calls): display 0's.
GUIDisplayState& FallbackState()
{
    // Built on the first call and kept until the process ends, so references to it stay valid when
    // a module is created later.
    static GUIDisplayState state(0);
    return state;
}

// ---- IIMGUI ----

bool IMGUIModule::CallOnGUI(int32_t display, ControlIDList& ids, int32_t layoutFlag, int32_t skinMode,
                            const ri2var::Method* method, int32_t instanceID)
{
    // The ID is resolved at the moment of the call; a behaviour that is gone counts as one that
    // did not use the event.
    auto* behaviour = PPtr<MonoBehaviour>(instanceID).Get();
    if (behaviour == nullptr)
        return false;
    ScriptingObjectPtr instance = behaviour->GetInstance();
    GUIDisplayState& state = GetGUIState(display);
    // The clip stack is opened first, then the control IDs, then the managed side. The normal exit
    // below closes them in the opposite order, and a new step must keep that nesting.
    state.clipStack.Begin(state.Event());
    state.BeginOnGUICall(&ids);
    const IMGUIScriptingClasses& classes = GetIMGUIScriptingClasses();
    if (classes.beginGUI != nullptr)
    {
        ScriptingInvocation begin(classes.beginGUI);
        begin.arguments.AddInt(skinMode);
        begin.arguments.AddInt(instanceID);
        begin.arguments.AddInt(layoutFlag);
        // With logging off and null passed for the exception, a failure in BeginGUI goes
        // unreported here and OnGUI is still called.
        begin.logException = false;
        begin.Invoke(nullptr);
    }
    ScriptingInvocationNoArgs call(instance, method);
    call.logException = false;
    // The exception is caught rather than logged at once, because the managed side first decides
    // whether it is a real error.
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    if (exception != nullptr)
    {
        bool handled = false;
        if (classes.endGUIFromException != nullptr)
        {
            ScriptingInvocation end(classes.endGUIFromException);
            end.arguments.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
            end.logException = false;
            // A true result means the managed side has dealt with the exception, and it is then
            // not logged. Without the method, handled stays false and the exception is logged.
            handled = end.InvokeBool(nullptr);
        }
        // The script may have stopped between opening a clip and closing it, so the stack is
        // emptied here instead of being closed with End, as on the normal path.
        state.clipStack.Clear();
        state.EndOnGUICall();
        if (!handled)
            LogScriptingException(exception, instanceID);
        return false;
    }
    if (classes.endGUI != nullptr)
    {
        ScriptingInvocation end(classes.endGUI);
        end.arguments.AddInt(layoutFlag);
        end.logException = false;
        end.Invoke(nullptr);
    }
    state.EndOnGUICall();
    state.clipStack.End(state.Event());
    // Read after the end steps, so a use of the event during EndGUI counts too.
    return state.Event().type == kGUIEventUsed;
}

// Inserting before the head of the ring puts the node at the tail, so behaviours are walked in the
// order they registered. gModule is not tested: the interface is handed out after the module is
// made and withdrawn before it is deleted.
void IMGUIModule::RegisterGUIBehaviour(ListNode<Behaviour>& node)
{
    gModule->dispatcher.behaviours.InsertBefore(node);
}

// Bit d of the result stands for display d, so 1 means display 0 alone. That is also the answer
// for a null class, a missing managed method, an exception or a result of -1. A result of 6 would
// mean displays 1 and 2.
int32_t IMGUIModule::GetTargetDisplayMask(ri2var::Class* scriptClass)
{
    const IMGUIScriptingClasses& classes = GetIMGUIScriptingClasses();
    if (scriptClass == nullptr || classes.getGUITargetAttrValue == nullptr)
        return 1;
    ScriptingInvocation query(classes.getGUITargetAttrValue);
    query.arguments.AddObject(reinterpret_cast<ScriptingObjectPtr>(ScriptingClassGetSystemType(scriptClass)));
    query.arguments.AddString("OnGUI");
    query.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    const int32_t mask = query.InvokeInt(&exception);
    return exception != nullptr || mask == -1 ? 1 : mask;
}

// ---- Dispatch ----

MonoBehaviour* AsScript(ListNode<Behaviour>* node)
{
    // The cast is unchecked, so the nodes registered with the dispatcher must belong to
    // MonoBehaviours.
    return static_cast<MonoBehaviour*>(node->owner);
}

// The display state gives up the window list here, while the other three values are plain copies.
// Each RestoreKeyboard in a dispatch has to be followed by one call of this before the dispatch
// returns.
void SaveKeyboard(GUIDisplayState& state, SavedKeyboardState& saved)
{
    saved.keyboardControl = state.keyboardControl;
    saved.focusFlag = state.focusFlag;
    saved.windowList = state.windowList;
    saved.namedControls = state.namedControls;
    state.windowList = nullptr;
}

// The saved entry gives up the list. Whatever list pointer the state held before is overwritten
// without being freed, so it must be null by then.
void RestoreKeyboard(GUIDisplayState& state, SavedKeyboardState& saved)
{
    state.keyboardControl = saved.keyboardControl;
    state.focusFlag = saved.focusFlag;
    state.windowList = saved.windowList;
    state.namedControls = saved.namedControls;
    saved.windowList = nullptr;
}

// Step 6: the behaviours that use the layout system are collected, the others
// called at once until one uses the event. The list is walked from a private
// head so that behaviours added during the calls wait for the next walk.
void CallBehavioursWithoutLayout(OnGUIDispatcher& dispatcher, int32_t display)
{
    BehaviourListNode pending;
    pending.MakeEmptyHead();
    dispatcher.behaviours.SpliceAllAfter(pending);
    bool used = false;
    while (!pending.IsEmptyHead())
    {
        ListNode<Behaviour>* node = pending.next;
        // The node goes back to the main list before its script runs, because the call may destroy
        // the behaviour and node must not be touched afterwards. Putting each one at the tail also
        // keeps the order of registration.
        dispatcher.behaviours.InsertBefore(*node);
        MonoBehaviour* behaviour = AsScript(node);
        // For display 2 the test is against bit value 4. A behaviour for other displays has
        // already been put back in the list, so skipping it loses nothing.
        if ((behaviour->GetGUITargetDisplayMask() & (1 << display)) == 0)
            continue;
        // Layout behaviours are collected even after the event was used; the used flag stops just
        // the direct calls.
        if (behaviour->GetUseGUILayout())
            dispatcher.layoutList.push_back(behaviour->GetInstanceID());
        else if (!used)
            used = behaviour->CallOnGUI(0, 0, display);
    }
}

// Runs a layout entry's OnGUI; the behaviour may have gone since the layout pass.
bool CallEntry(const LayoutEntry& entry, int32_t display)
{
    // The first argument is 1 here and 0 for behaviours without layout.
    MonoBehaviour* behaviour = PPtr<MonoBehaviour>(entry.instanceID).Get();
    return behaviour != nullptr && behaviour->CallOnGUI(1, 0, display);
}

// Step 9, front to back: the behaviours from the lowest depth until one uses the
// event; the windows come before the first behaviour of depth 1 or more (before
// the last one when none has), so they lie in front of those.
bool CallFrontToBack(const std::vector<LayoutEntry>& entries, GUIDisplayState& state, int32_t display)
{
    // The entries are sorted by depth, so the first hit splits them. Depths 0, 0, 1, 5 give
    // windowsAt 2: two behaviours, the windows, then the other two. Depths 0, 0, 0 also give 2,
    // which puts the windows before the third.
    const auto behind = std::find_if(entries.begin(), entries.end(), [](const LayoutEntry& e) { return e.depth >= 1; });
    const size_t windowsAt = behind != entries.end() ? size_t(behind - entries.begin())
                                                     : (entries.empty() ? 0 : entries.size() - 1);
    // The loop takes one step more than there are entries, so that with no entries at all the
    // windows still get the event at i = 0.
    for (size_t i = 0; i <= entries.size(); ++i)
    {
        if (i == windowsAt && GUIWindowInputPass(state))
            return true;
        if (i < entries.size() && CallEntry(entries[i], display))
            return true;
    }
    return false;
}

// Step 9, back to front: every behaviour from the highest depth, used or not; the
// windows are drawn after the behaviours of depth 1 or more (after all of them
// when none has).
void CallBackToFront(const std::vector<LayoutEntry>& entries, GUIDisplayState& state, int32_t display)
{
    // Counting is enough because the entries are sorted. With depths 0, 0, 1, 5 the count is 2:
    // the behaviours of depth 5 and 1 are drawn, then the windows, then the two of depth 0 on top.
    const size_t behind = size_t(
        std::count_if(entries.begin(), entries.end(), [](const LayoutEntry& e) { return e.depth >= 1; }));
    const size_t windowsAfter = behind != 0 ? behind : entries.size();
    // The extra last step is where the windows are drawn when windowsAfter equals the number of
    // entries.
    for (size_t i = 0; i <= entries.size(); ++i)
    {
        if (i == windowsAfter)
        {
            GUIWindowRepaintPass(state);
        }
        // The index runs from the last entry down to the first, so what is drawn later has the
        // lower depth and covers what came before.
        if (i < entries.size())
            CallEntry(entries[entries.size() - 1 - i], display);
    }
}
} // namespace

// Scripts work on the display state's copy of the event; the caller's record gets back its type
// and nothing else.
void DispatchGUIEvent(GUIEventRecord& event, bool frontToBack)
{
    if (gModule == nullptr)
        return;
    OnGUIDispatcher& dispatcher = gModule->dispatcher;
    // An index outside the range is moved to the nearest display, for example 9 to 7, since it
    // indexes fixed arrays below.
    const int32_t display = std::clamp(event.displayIndex, 0, kGUIDisplayCount - 1);
    GUIDisplayState& state = GetGUIState(display);
    if (const IMGUIScriptingClasses& classes = GetIMGUIScriptingClasses(); classes.makeMasterEventCurrent != nullptr)
    {
        ScriptingInvocation makeCurrent(classes.makeMasterEventCurrent);
        makeCurrent.arguments.AddInt(display);
        makeCurrent.Invoke(nullptr);
    }
    *state.currentEvent = event;
    // When the stack is full the keyboard state has not been taken out yet, so there is nothing to
    // put back.
    if (!PushGUIDisplay(display))
        return;
    SavedKeyboardState& saved = dispatcher.savedKeyboard[size_t(display)];
    // From here on, each way out must call SaveKeyboard and PopGUIDisplay, or the window list
    // stays in the state and the display stays on the stack.
    RestoreKeyboard(state, saved);
    state.pixelsPerPoint = 1.0f;

    // While a user-authorization request is shown its dialog alone gets the event.
    MonoBehaviour* dialog = GetUserAuthorizationDialog();
    // With nobody to call, the event's type stays as it came, so the pump leaves it in the queue.
    if (dialog == nullptr && dispatcher.behaviours.IsEmptyHead())
    {
        SaveKeyboard(state, saved);
        dispatcher.mouseOverGUI = false;
        PopGUIDisplay();
        return;
    }
    // While the lock state is 1 the position is moved far off the screen, so that no ordinary
    // control lies under it. The caller's record keeps its own position.
    if (ScreenManager* screen = GetScreenManager(); screen != nullptr && screen->GetCursorLockState() == 1)
        state.Event().position = Vector2f{-10000.0f, -10000.0f};
    // Kept aside because the layout pass overwrites the type in the state's event, while the
    // pointer and tab rules below need the type that came in.
    const int64_t type = state.Event().type;
    int32_t tabDirection = 0;
    // Character 9 is the tab. The lowest modifier bit selects -1, which makes NextFocusControl get
    // false for its direction.
    if (type == kGUIEventKeyDown && (state.Event().character == 9 || state.Event().character == 25))
        tabDirection = (state.Event().modifiers & 1) != 0 ? -1 : 1;

    dispatcher.layoutList.clear();
    // The dialog takes the place of the collected behaviours, so those without layout are not
    // called either.
    if (dialog != nullptr)
        dispatcher.layoutList.push_back(dialog->GetInstanceID());
    else
        CallBehavioursWithoutLayout(dispatcher, display);
    dispatcher.depthList.clear();
    // Windows kept from earlier dispatches also need a layout pass, even if no behaviour asks for
    // one now.
    const bool hasWindows = state.windowList != nullptr && !state.windowList->windows.empty();

    if (!dispatcher.layoutList.empty() || hasWindows)
    {
        // The scripts see a layout event first, so that they can measure and report their depth
        // before the event is offered in depth order.
        state.Event().type = kGUIEventLayout;
        for (const int32_t id : dispatcher.layoutList)
        {
            MonoBehaviour* behaviour = PPtr<MonoBehaviour>(id).Get();
            if (behaviour == nullptr)
                continue;
            behaviour->CallOnGUI(1, 0, display);
            // The depth is read right after the call, when the state holds what this script left
            // there; the next call may change it.
            dispatcher.depthList.push_back(LayoutEntry{state.depth, id});
        }
        GUIWindowLayoutPass(state);
        // The sort is stable, so behaviours of equal depth stay in the order they were called:
        // depths 1, 0, 1 for A, B, C become B, A, C.
        std::stable_sort(dispatcher.depthList.begin(), dispatcher.depthList.end(),
                         [](const LayoutEntry& a, const LayoutEntry& b) { return a.depth < b.depth; });
        state.Event().type = type;
    }

    bool used = false;
    if (frontToBack)
    {
        // Input starts from the flag left by the dispatch before it, while a repaint clears the
        // flag and lets the drawing set it anew.
        state.mouseOverGUI = dispatcher.mouseOverGUI ? 1 : 0;
        used = CallFrontToBack(dispatcher.depthList, state, display);
        // A call can return false although the event was used, as CallOnGUI does after an
        // exception, so the type is tested as well.
        used = used || state.Event().type == kGUIEventUsed;
        // A press that nothing used takes the keyboard focus away from the control that had it.
        if (type == kGUIEventPointerDown && !used)
            state.keyboardControl = 0;
        if ((type == kGUIEventPointerDown || type == kGUIEventPointerUp) && used)
            state.mouseOverGUI = 1;
    }
    else
    {
        state.mouseOverGUI = 0;
        dispatcher.mouseOverGUI = false;
        GUIWindowPrePass(state);
        CallBackToFront(dispatcher.depthList, state, display);
    }

    // Focus moves after the scripts have run, so a control that uses the tab key itself keeps it.
    if (tabDirection != 0 && state.Event().type != kGUIEventUsed && !dispatcher.depthList.empty())
    {
        dispatcher.focusLists.clear();
        GUIWindowList* windows = state.windowList;
        // With a focused window, tabbing stays among that window's controls. Otherwise the lists
        // of the behaviours are joined in depth order, leaving out those destroyed in the
        // meantime.
        if (GUIWindow* focused = windows != nullptr ? windows->Find(windows->focusedWindow) : nullptr)
            dispatcher.focusLists.push_back(&focused->ids);
        else
            for (const LayoutEntry& entry : dispatcher.depthList)
                if (MonoBehaviour* behaviour = PPtr<MonoBehaviour>(entry.instanceID).Get())
                    dispatcher.focusLists.push_back(&behaviour->GetOrCreateGUIState());
        state.keyboardControl = NextFocusControl(dispatcher.focusLists, tabDirection > 0);
    }
    SaveKeyboard(state, saved);
    // The flag outlives the dispatch here, ready for the next input event of whichever display
    // comes.
    dispatcher.mouseOverGUI = state.mouseOverGUI != 0;
    if (dispatcher.mouseOverGUI)
    {
        if (const CoreScriptingClasses* core = GetCoreScriptingClassesIfBuilt();
            core != nullptr && core->sendMouseEventsSetMouseMoved != nullptr)
            ScriptingInvocation(core->sendMouseEventsSetMouseMoved).Invoke(nullptr);
    }
    // This is how the pump learns that its copy was used.
    event.type = state.Event().type;
    PopGUIDisplay();
}

// ---- Hooks ----

void IMGUIEventPumpHook()
{
    if (gModule == nullptr)
        return;
    OnGUIDispatcher& dispatcher = gModule->dispatcher;
    GUIEventManager& queue = GetGUIEventManager();
    // Done before dispatching, because used events are removed from the queue below and would no
    // longer be found.
    for (int32_t d = 0; d < kGUIDisplayCount; ++d)
        if (const GUIEventRecord* latest = queue.FindLatestEventForDisplay(d))
            dispatcher.lastEvents[size_t(d)] = *latest;
    dispatcher.usedPositions.clear();
    // The count is taken once, so events queued by scripts during the loop are not handled in this
    // run.
    const int32_t count = queue.GetEventCount();
    for (int32_t j = 0; j < count; ++j)
    {
        // A copy, because the dispatch writes the type back and the queued record should stay as
        // it is until it is removed.
        GUIEventRecord copy = *queue.GetEventAt(j);
        // Moves are not dispatched as input, but the latest one was recorded above and so reaches
        // the scripts with the repaint.
        if (copy.type == kGUIEventPointerMove)
            continue;
        if (copy.type == kGUIEventPointerDown || copy.type == kGUIEventPointerUp || copy.type == kGUIEventKeyDown)
        {
            const TimeManager* time = GetTimeManager();
            dispatcher.lastInputTime[size_t(std::clamp(copy.displayIndex, 0, kGUIDisplayCount - 1))] =
                time != nullptr ? float(time->GetRealtimeSinceStartup()) : 0.0f;
        }
        DispatchGUIEvent(copy, true);
        if (copy.type == kGUIEventUsed)
            dispatcher.usedPositions.push_back(j);
    }
    // Removal runs from the back so that the remaining positions stay right: with 1 and 3 used,
    // removing 1 first would shift the event at 3 to 2.
    for (auto it = dispatcher.usedPositions.rbegin(); it != dispatcher.usedPositions.rend(); ++it)
        queue.RemoveEventAt(*it);
}

void IMGUIRepaintHook(int32_t display)
{
    if (gModule == nullptr || display < 0 || display >= kGUIDisplayCount)
        return;
    GUIEventRecord repaint = gModule->dispatcher.lastEvents[size_t(display)];
    // Type and display are overwritten on a local copy, so the stored record keeps its input type.
    repaint.type = kGUIEventRepaint;
    repaint.displayIndex = display;
    DispatchGUIEvent(repaint, false);
}

// ---- Display stack ----

bool PushGUIDisplay(int32_t display)
{
    if (gModule == nullptr)
        return false;
    // The top may reach index 127; the push after that is refused and leaves the stack unchanged.
    ROVED_CHECK(gModule->displayTop + 1 < kGUIDisplayStackSize, false,
                "GUI display stack overflow: too many nested GUI dispatches");
    gModule->displayStack[size_t(++gModule->displayTop)] = display;
    return true;
}

// Call this only after a push that returned true, or it removes the entry of an outer dispatch. On
// an empty stack it does nothing.
void PopGUIDisplay()
{
    if (gModule != nullptr && gModule->displayTop >= 0)
        --gModule->displayTop;
}

int32_t GetCurrentGUIDisplay()
{
    if (gModule == nullptr || gModule->displayTop < 0)
        return 0;
    return gModule->displayStack[size_t(gModule->displayTop)];
}

// Clamps the display instead of failing: -3 gives the state of display 0 and 12 that of display 7.
GUIDisplayState& GetGUIState(int32_t display)
{
    if (gModule == nullptr)
        return FallbackState();
    return *gModule->states[size_t(std::clamp(display, 0, kGUIDisplayCount - 1))];
}

GUIDisplayState& GetCurrentGUIState()
{
    return GetGUIState(GetCurrentGUIDisplay());
}

// Unlike GetGUIState this does not clamp: an index out of range gives 0, as does a display that
// has had no such input.
float GetLastGUIInputTime(int32_t display)
{
    if (gModule == nullptr || display < 0 || display >= kGUIDisplayCount)
        return 0.0f;
    return gModule->dispatcher.lastInputTime[size_t(display)];
}

// ---- Module ----

bool IsIMGUIModuleCreated()
{
    return gModule != nullptr;
}

void CreateIMGUIModule()
{
    if (gModule != nullptr)
        return;
    gModule = NewWithLabel<ModuleState>(kMemEditorGui);
    for (int32_t d = 0; d < kGUIDisplayCount; ++d)
        gModule->states[size_t(d)] = std::make_unique<GUIDisplayState>(d);
    // The interface is handed out once the states exist, since calls through it use them. The
    // callback registration below sits in a static, so creating the module again does not repeat
    // it.
    SetIIMGUI(&gModule->module);
    // The table is rebuilt on first use after a reload.
    static const bool cacheCallbacks =
        (RegisterScriptingClassCacheCallbacks(&ClearIMGUIScriptingClasses, &ClearIMGUIScriptingClasses), true);
    (void)cacheCallbacks;
}

void DestroyIMGUIModule()
{
    if (gModule == nullptr)
        return;
    // Withdrawn before the deletion, so that nobody can fetch the interface of a module that is
    // being torn down.
    SetIIMGUI(nullptr);
    DeleteWithLabel(gModule, kMemEditorGui);
    gModule = nullptr;
    ClearIMGUIScriptingClasses();
}

namespace
{
void RegisterIMGUICallbacks(EngineModuleCallbacks& block)
{
    block.moduleCreate.Register(&CreateIMGUIModule);
    block.moduleShutdown.Register(&DestroyIMGUIModule);
}
} // namespace

// Just stores the function that adds the callbacks; the module itself is made when moduleCreate
// runs.
void RegisterIMGUIModule()
{
    SetEngineModuleRegistration(EngineModule::IMGUI, &RegisterIMGUICallbacks);
}

const ri2var::Method* GetIMGUICallWindowDelegate()
{
    return GetIMGUIScriptingClasses().callWindowDelegate;
}
