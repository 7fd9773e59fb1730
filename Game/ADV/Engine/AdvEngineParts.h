#pragma once

// The scene components the engine drives besides the player, gathered for the
// engine: the UI manager and custom commands here, the backlog and the selection
// manager from their own headers, and the managers above the engine by name.

#include "Game/ADV/Engine/AdvBacklog.h"
#include "Game/ADV/Engine/AdvEngineManagers.h"
#include "Game/ADV/Engine/AdvSelectionManager.h"
#include "Game/ADV/File/AdvAudio.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/UI/EventSystems/EventData.h"

namespace Zurad
{
struct AdvEngine;
struct AdvGuiManager;
struct AdvLayerSetting;
struct AdvScenarioTextDataInPage;
struct StringGridRow;

// Events whose argument is the engine.
struct AdvEngineEvent : RovedEngine::PersistentEvent1<AdvEngine*>
{
    void Ctor() { RovedEngine::PersistentEvent1<AdvEngine*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<AdvEngineEvent>& c);
};

// How the engine asks the player a question: the text and its buttons.
struct AdvOpenDialogEvent : RovedEngine::PersistentEventN<String*, DialogButtonList*>
{
    void Ctor() { RovedEngine::PersistentEventN<String*, DialogButtonList*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<AdvOpenDialogEvent>& c);
};

// A project's own commands: registers its creator at every boot, clears with the engine.
struct AdvCustomCommandManager : RovedEngine::MonoBehaviour
{
    void OnBootInit() {}
    void OnClear() {}
    static void Describe(ri2var::ClassBuilder<AdvCustomCommandManager>& c);
};

// The screen's UI status.
enum class AdvUiStatus : int32_t
{
    Default = 0,           // message window shown, text runs
    Backlog = 1,           // backlog open
    HideMessageWindow = 2, // window hidden by the player
};
void Describe(ri2var::ClassBuilder<AdvUiStatus>& c);

// The engine's view of the screen: the UI status, the input flags the wait
// commands consume, the message window's and the menu buttons' show flags (kept
// with each save). While the message window is to be shown its frame update
// steps the page controller; the screens' managers derive from it.
struct AdvUiManager : RovedEngine::MonoBehaviour
{
    static constexpr const char kSaveKey[] = "AdvUiManager";
    static constexpr int32_t kSaveVersion = 0;

    AdvEngine* engine;
    AdvGuiManager* guiManager;
    AdvUiStatus status;
    RovedEngine::UI::PointerEventData* pointerDownData;
    bool isInputTrig;
    bool isResumeSignaled;
    bool isShowingMessageWindow;
    bool isHideMenuButton;
    bool isForceHideMessageWindow;

    AdvEngine* get_Engine();
    // The GUI state manager on this object, added when missing.
    AdvGuiManager* get_GuiManager();
    void Update();
    // A tap counts for the whole frame it was marked for: the commands that
    // read it resume after the frame updates, so it is forgotten only then.
    void LateUpdate() { isInputTrig = false; }

    // ---- Status (a screen's manager overrides the three steps) ----
    AdvUiStatus get_Status() { return this->status; }
    void set_Status(AdvUiStatus status);
    // The engine opens the UI when a scenario starts or a game is resumed and
    // closes it when it clears its state.
    void Open() { ri2var::CallVirtual<&AdvUiManager::ChangeStatus>(this, AdvUiStatus::Default); }
    void Close() {}
    void ChangeStatus(AdvUiStatus status) { this->status = status; }

    // ---- Input ----
    // A press that counts as advance input (the pointer event data kept).
    void OnPointerDown(RovedEngine::UI::PointerEventData* eventData);
    // A tap on the message area: advance input, and the page's input while it shows.
    void OnTapMessageArea();
    void ClearPointerDownTrig();
    void ClearPointerDown();
    bool get_IsInputPressed() { return isInputTrig; }
    void set_IsInputPressed(bool value) { isInputTrig = value; }
    RovedEngine::UI::PointerEventData* get_PointerDownData() { return pointerDownData; }
    bool get_IsResumeSignaled() { return isResumeSignaled; }
    void set_IsResumeSignaled(bool value) { isResumeSignaled = value; }

    // ---- Message window and menu buttons ----
    void ShowMessageWindow() { isShowingMessageWindow = true; }
    void HideMessageWindow() { isShowingMessageWindow = false; }
    bool get_IsPageTextActive() { return isShowingMessageWindow; }
    void ShowMenuButton() { isHideMenuButton = false; }
    void HideMenuButton() { isHideMenuButton = true; }
    bool get_IsHideMenuButton() { return isHideMenuButton; }
    bool get_IsForceHideMessageWindow() { return isForceHideMessageWindow; }
    void set_IsForceHideMessageWindow(bool value) { isForceHideMessageWindow = value; }
    // Hidden when forced; else shown while the page text is active or choices show.
    bool get_IsShowingMessageWindow();
    bool IsShowingMessageWindowOrSelection();
    bool IsShowingMenuButton() { return !isHideMenuButton && IsShowingMessageWindowOrSelection(); }

    // ---- Save record: version 0, then the menu-button and message-window flags ----
    String* get_SaveKey() { return Str(kSaveKey); }
    void OnClear();
    void OnWrite(BinaryWriter* writer);
    void OnRead(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvUiManager>& c);
};
} // namespace Zurad
