#pragma once

// The scene components the engine drives besides the player, gathered for the
// engine: the UI manager and custom commands here, the presentation managers,
// the backlog and the selection manager from their own headers.

#include "Game/ADV/Data/AdvTransitionManager.h"
#include "Game/ADV/Engine/AdvBacklog.h"
#include "Game/ADV/Engine/AdvSelectionManager.h"
#include "Game/ADV/File/AdvAudio.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Presentation/AdvEffectManager.h"
#include "Game/ADV/Presentation/AdvGraphicManager.h"
#include "Game/ADV/Presentation/SoundManager.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/PersistentEvent.h"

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

// A project's own commands: registers its creator at every boot, clears with the engine.
struct AdvCustomCommandManager : RovedEngine::MonoBehaviour
{
    void OnBootInit() {}
    void OnClear() {}
    static void Describe(ri2var::ClassBuilder<AdvCustomCommandManager>& c);
};

// Input and text flags of the screens; while the page text is active its frame
// update steps the page controller.
struct AdvUiManager : RovedEngine::MonoBehaviour
{
    AdvEngine* _engine;
    AdvGuiManager* _guiManager;
    bool _isInputPressed;
    bool _isResumeSignaled;
    bool _isPageTextActive;
    bool _isForceHideMessageWindow;
    int32_t _resetCount;

    AdvEngine* get_Engine();
    // The GUI state manager on this object, added when missing.
    AdvGuiManager* get_GuiManager();
    void Update();
    // A tap counts for the whole frame it was marked for: the commands that
    // read it resume after the frame updates, so it is forgotten only then.
    void LateUpdate() { _isInputPressed = false; }
    void Clear() { ++_resetCount; }
    int32_t get_ResetCount() { return _resetCount; }
    bool get_IsInputPressed() { return _isInputPressed; }
    void set_IsInputPressed(bool value) { _isInputPressed = value; }
    void ClearInput() { _isInputPressed = false; }
    bool get_IsResumeSignaled() { return _isResumeSignaled; }
    void set_IsResumeSignaled(bool value) { _isResumeSignaled = value; }
    bool get_IsPageTextActive() { return _isPageTextActive; }
    void SetPageTextActive() { _isPageTextActive = true; }
    void ClearPageTextActive() { _isPageTextActive = false; }
    bool get_IsForceHideMessageWindow() { return _isForceHideMessageWindow; }
    void set_IsForceHideMessageWindow(bool value) { _isForceHideMessageWindow = value; }
    // Hidden when forced; else shown while the page text is active or choices show.
    bool get_IsShowingMessageWindow();
    // A tap on the message area.
    void OnTapMessageArea();
    static void Describe(ri2var::ClassBuilder<AdvUiManager>& c);
};
} // namespace Zurad
