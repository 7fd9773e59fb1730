#pragma once

// The screen that hosts a running story. Other screens open it with a boot
// request (a new game, a save slot to continue, a label to start at, a gallery
// scene to replay); once the engine has booted the request goes to the engine,
// and only once: a later plain open, as on coming back from the config screen,
// just reopens the ADV UI. While the story runs it offers the in-game menu,
// keeps the activity indicator in step with loading, takes the screenshots that
// become save thumbnails and, at the scenario's end, returns to the title or,
// after a gallery replay, to the gallery.

#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/AdvText.h"
#include "Game/ADV/UILib/UiView.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/Controls/Toggle.h"

namespace Zurad
{
struct AdvEngine;
struct AdvPageController;
struct AdvSaveData;
struct LetterBoxCamera;
struct UiSaveLoad;

enum class UiMainGameBootType : int32_t
{
    None = 0,
    Start = 1,
    Load = 2,
    SceneGallery = 3,
    StartLabel = 4,
};
void Describe(ri2var::ClassBuilder<UiMainGameBootType>& c);

struct UiMainGame : UiView
{
    static constexpr const char kSavePointCaptureMessage[] =
        "MainGame: save point reached, screenshot taken for the thumbnail";

    AdvEngine* _engine;
    LetterBoxCamera* _letterBoxCamera;
    UiView* _title;
    UiView* _config;
    UiSaveLoad* _saveLoad;
    UiView* _gallery;
    RovedEngine::GameObject* _menuRoot;
    RovedEngine::UI::Toggle* _checkSkip;
    RovedEngine::UI::Toggle* _checkAuto;
    UiMainGameBootType _bootType;
    AdvSaveData* _loadData;
    bool _isReady;
    String* _bootLabel;

    AdvEngine* get_Engine();
    LetterBoxCamera* get_LetterBoxCamera();

    // ---- Openers: each sets the boot request, then opens ----
    void OpenStartGame();
    void OpenLoadGame(AdvSaveData* data);
    void OpenSceneGallery(String* label);
    void OpenStartLabel(String* label);

    // ---- Menu ----
    void OnTapSkip(bool on);
    void OnTapAuto(bool on);
    void OnTapConfig();
    void OnTapSave();
    void OnTapLoad();
    void OnTapQSave();
    void OnTapQLoad();

    // ---- The view's steps and the engine's messages ----
    void Close();
    void OnOpen();
    void Start();
    void OnEndText(AdvPageController* page);
    void Update();
    void LateUpdate();

    ri2var::Coroutine CoWaitOpen();
    ri2var::Coroutine CoCaptureScreen();
    ri2var::Coroutine CoSave();
    ri2var::Coroutine CoQuickSave();

    UiMainGameBootType get_BootType() { return _bootType; }
    bool get_IsReady() { return _isReady; }
    void set_Views(UiView* title, UiView* config, UiSaveLoad* saveLoad, UiView* gallery)
    {
        _title = title;
        _config = config;
        _saveLoad = saveLoad;
        _gallery = gallery;
    }
    void set_MenuRoot(RovedEngine::GameObject* value) { _menuRoot = value; }
    void set_Toggles(RovedEngine::UI::Toggle* skip, RovedEngine::UI::Toggle* autoPage)
    {
        _checkSkip = skip;
        _checkAuto = autoPage;
    }
    void set_LetterBoxCamera(LetterBoxCamera* value) { _letterBoxCamera = value; }

    static void Describe(ri2var::ClassBuilder<UiMainGame>& c);

private:
    void SetBootRequest(UiMainGameBootType type, AdvSaveData* data, String* label);
    // The save type 1 takes its thumbnails at save points; the others at the menu's save.
    bool get_IsSavePointCapture();
    void SetSkip(bool on);
    // The letter-box camera's picture of the screen as the next thumbnail.
    void TakeCapture();
};

// Enables the skip button only while skipping is possible: skip-unread is on in
// the config or the current page was read before.
struct UiSkipButtonState : RovedEngine::MonoBehaviour
{
    AdvEngine* _engine;
    RovedEngine::UI::Selectable* _button;

    AdvEngine* get_Engine();
    void Update();
    void set_Button(RovedEngine::UI::Selectable* value) { _button = value; }

    static void Describe(ri2var::ClassBuilder<UiSkipButtonState>& c);
};
} // namespace Zurad
