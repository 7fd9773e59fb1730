/*
 * Keeps the message window's state and the player's input for the engine, and describes the event
 * and custom command types used beside it. Pointer presses and taps raise an input flag that lasts
 * until LateUpdate; while the message window flag is on, Update steps the page controller and a
 * tap is also passed to it. Status changes go through a virtual method so that derived managers
 * can react. Only the menu button and message window flags are written to a save.
 */
#include "Game/ADV/Engine/AdvEngineParts.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvGuiManager.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Setting/AdvLayerSetting.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"

using namespace ri2var;

namespace Zurad
{
void AdvOpenDialogEvent::Describe(ClassBuilder<AdvOpenDialogEvent>& c)
{
    using Self = AdvOpenDialogEvent;
    // Being serializable lets a component store a field of this type with the scene, including the
    // handlers wired to it.
    c.Name("Zurad", "AdvOpenDialogEvent")
        .Parent<RovedEngine::PersistentEventN<String*, DialogButtonList*>>()
        .Serializable();
    c.Constructor<&Self::Ctor>();
}

void AdvEngineEvent::Describe(ClassBuilder<AdvEngineEvent>& c)
{
    using Self = AdvEngineEvent;
    c.Name("Zurad", "AdvEngineEvent").Parent<RovedEngine::PersistentEvent1<AdvEngine*>>().Serializable();
    c.Constructor<&Self::Ctor>();
}

void AdvCustomCommandManager::Describe(ClassBuilder<AdvCustomCommandManager>& c)
{
    using Self = AdvCustomCommandManager;
    // Abstract, so only derived classes can be added to an object; the two virtual entries are the
    // hooks they override.
    c.Name("Zurad", "AdvCustomCommandManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .Abstract()
        .RI2VAR_VIRTUAL(OnBootInit)
        .RI2VAR_VIRTUAL(OnClear);
}

void Describe(ClassBuilder<AdvUiStatus>& c)
{
    c.Name("Zurad", "AdvUiStatus");
}

AdvEngine* AdvUiManager::get_Engine()
{
    // The result can still be null when the scene holds no engine, which is why the callers below
    // test it.
    if (engine == nullptr)
        engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return engine;
}

AdvGuiManager* AdvUiManager::get_GuiManager()
{
    // Tests the object's own truth value, so a destroyed manager is replaced as well as a missing
    // one.
    if (!RovedEngine::Object::op_Implicit(guiManager))
        guiManager = ToolKit::GetComponentCreateIfMissing<AdvGuiManager>(get_gameObject());
    return guiManager;
}

void AdvUiManager::Update()
{
    // Uses the plain flag and not get_IsShowingMessageWindow, so the page goes on being stepped
    // while the window is forced hidden.
    if (isShowingMessageWindow && get_Engine() != nullptr)
        get_Engine()->get_PageController()->UpdateStatus();
}

void AdvUiManager::set_Status(AdvUiStatus status)
{
    // Setting the current status again does nothing. Open, in contrast, calls ChangeStatus
    // directly, so an override runs there even if the status is already Default.
    if (status != this->status)
        CallVirtual<&AdvUiManager::ChangeStatus>(this, status);
}

void AdvUiManager::OnPointerDown(RovedEngine::UI::PointerEventData* eventData)
{
    pointerDownData = eventData;
    isInputTrig = true;
}

// Without a visible message window the tap only raises the flag, which waiting commands can still
// read; the page controller is told only while the window flag is on.
void AdvUiManager::OnTapMessageArea()
{
    isInputTrig = true;
    if (isShowingMessageWindow && get_Engine() != nullptr)
        get_Engine()->get_PageController()->SetInputRequested();
}

// LateUpdate drops only the flag, so the pointer data lasts until this runs or another press
// replaces it.
void AdvUiManager::ClearPointerDownTrig()
{
    pointerDownData = nullptr;
    isInputTrig = false;
}

void AdvUiManager::ClearPointerDown()
{
    ClearPointerDownTrig();
    isResumeSignaled = false;
}

bool AdvUiManager::IsShowingMessageWindowOrSelection()
{
    if (isShowingMessageWindow)
        return true;
    // Without an engine there is no selection to ask about, and the answer is false.
    AdvSelectionManager* selection = get_Engine() != nullptr ? get_Engine()->get_SelectionManager() : nullptr;
    return selection != nullptr && selection->get_IsShowing();
}

bool AdvUiManager::get_IsShowingMessageWindow()
{
    // The forced hide outranks everything: with choices on screen and the force flag set, this
    // returns false while IsShowingMessageWindowOrSelection returns true.
    return !isForceHideMessageWindow && IsShowingMessageWindowOrSelection();
}

// Resets exactly the two flags that are saved; the status, the input flags and the forced hide
// keep their values.
void AdvUiManager::OnClear()
{
    isHideMenuButton = false;
    isShowingMessageWindow = false;
}

void AdvUiManager::OnWrite(BinaryWriter* writer)
{
    // The order must match OnRead: version, menu button flag, message window flag.
    writer->Write(kSaveVersion);
    writer->Write(isHideMenuButton);
    writer->Write(isShowingMessageWindow);
}

void AdvUiManager::OnRead(BinaryReader* reader)
{
    const int32_t version = reader->ReadInt32();
    // On a version mismatch both flags keep their present values, as nothing after the version is
    // read.
    if (version != kSaveVersion)
    {
        RovedEngine::Debug::LogError(
            LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
        return;
    }
    isHideMenuButton = reader->ReadBoolean();
    isShowingMessageWindow = reader->ReadBoolean();
}

void AdvUiManager::Describe(ClassBuilder<AdvUiManager>& c)
{
    using Self = AdvUiManager;
    // Update and LateUpdate are called by the platform through this registration. The status and
    // pointer data are marked as not serialized, since they matter only while running.
    c.Name("Zurad", "AdvUiManager")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/GuiManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<IAdvSaveData>()
        .RI2VAR_FIELD(engine, kFieldPrivate)
        .RI2VAR_FIELD(guiManager, kFieldPrivate)
        .RI2VAR_FIELD(status, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(pointerDownData, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(isInputTrig, kFieldPrivate)
        .RI2VAR_FIELD(isResumeSignaled, kFieldPrivate)
        .RI2VAR_FIELD(isShowingMessageWindow, kFieldPrivate)
        .RI2VAR_FIELD(isHideMenuButton, kFieldPrivate)
        .RI2VAR_FIELD(isForceHideMessageWindow, kFieldPrivate)
        .RI2VAR_METHOD(get_GuiManager)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(get_Status)
        .RI2VAR_METHOD(set_Status)
        .RI2VAR_VIRTUAL(Open)
        .RI2VAR_VIRTUAL(Close)
        .RI2VAR_VIRTUAL(ChangeStatus)
        .RI2VAR_VIRTUAL(OnPointerDown)
        .RI2VAR_METHOD(OnTapMessageArea)
        .RI2VAR_METHOD(ClearPointerDownTrig)
        .RI2VAR_METHOD(ClearPointerDown)
        .RI2VAR_METHOD(ShowMessageWindow)
        .RI2VAR_METHOD(HideMessageWindow)
        .RI2VAR_METHOD(ShowMenuButton)
        .RI2VAR_METHOD(HideMenuButton)
        .RI2VAR_METHOD(get_IsShowingMessageWindow)
        .RI2VAR_METHOD(IsShowingMessageWindowOrSelection)
        .RI2VAR_METHOD(IsShowingMenuButton)
        .RI2VAR_METHOD(get_SaveKey)
        .RI2VAR_METHOD(OnClear)
        .RI2VAR_METHOD(OnWrite)
        .RI2VAR_METHOD(OnRead);
}
} // namespace Zurad
