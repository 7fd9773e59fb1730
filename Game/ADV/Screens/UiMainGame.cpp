/*
 * Carries a boot request from the openers to the engine through fields: SetBootRequest stores it
 * and opens the view, OnOpen starts CoWaitOpen, and that coroutine hands it over once the engine
 * has booted. Until then _isReady holds Update back. Menu taps write to the engine's config, and
 * LateUpdate copies the config back to the toggles, so the config is the one source of truth.
 * Thumbnails pass through the save manager's capture texture, taken at a frame's end either just
 * before a save or at a save point, depending on the save type.
 */
#include "Game/ADV/Screens/UiMainGame.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Screens/UiSaveLoad.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Mono/Coroutine.h"

using namespace ri2var;

namespace Zurad
{
void Describe(ClassBuilder<UiMainGameBootType>& c)
{
    c.Name("Zurad", "UiMainGameBootType");
}

// ---- UiMainGame ----

AdvEngine* UiMainGame::get_Engine()
{
    // Searched for only while the field is null, so a reference set in the scene takes precedence.
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

LetterBoxCamera* UiMainGame::get_LetterBoxCamera()
{
    if (_letterBoxCamera == nullptr)
        _letterBoxCamera = RovedEngine::Object::FindObjectOfType<LetterBoxCamera>();
    return _letterBoxCamera;
}

// The fields are filled before Open, since opening starts the coroutine that reads them. Clearing
// _isReady stops Update from acting on the state of the story before; a plain Open leaves the flag
// as it was.
void UiMainGame::SetBootRequest(UiMainGameBootType type, AdvSaveData* data, String* label)
{
    _bootType = type;
    _loadData = data;
    _bootLabel = label;
    _isReady = false;
    CallVirtual<&UiView::Open>(this);
}

void UiMainGame::OpenStartGame()
{
    // The start and load requests do not use a label, so the present one is passed back in
    // unchanged.
    SetBootRequest(UiMainGameBootType::Start, nullptr, _bootLabel);
}

void UiMainGame::OpenLoadGame(AdvSaveData* data)
{
    SetBootRequest(UiMainGameBootType::Load, data, _bootLabel);
}

void UiMainGame::OpenSceneGallery(String* label)
{
    SetBootRequest(UiMainGameBootType::SceneGallery, nullptr, label);
}

void UiMainGame::OpenStartLabel(String* label)
{
    SetBootRequest(UiMainGameBootType::StartLabel, nullptr, label);
}

// ---- Menu ----

void UiMainGame::SetSkip(bool on)
{
    Ref<AdvEngine>(get_Engine())->get_Config()->set_IsSkip(on);
}

void UiMainGame::OnTapSkip(bool on)
{
    SetSkip(on);
}

void UiMainGame::OnTapAuto(bool on)
{
    Ref<AdvEngine>(get_Engine())->get_Config()->set_IsAuto(on);
}

void UiMainGame::OnTapConfig()
{
    // Closing also turns skip off, through Close below. The config screen is given this view as
    // the one it was opened from; the return is a plain open without a boot request.
    CallVirtual<&UiView::Close>(this);
    CallVirtual<&UiView::OpenFrom>(&*Ref<UiView>(_config), this);
}

void UiMainGame::OnTapSave()
{
    // A gallery replay is not a playthrough to be continued, so saving and loading are refused
    // while one runs.
    if (Ref<AdvEngine>(get_Engine())->get_IsSceneGallery())
        return;
    // A coroutine, because the thumbnail can only be taken at the end of the frame, before the
    // view closes.
    StartCoroutine(CoSave());
}

void UiMainGame::OnTapLoad()
{
    if (Ref<AdvEngine>(get_Engine())->get_IsSceneGallery())
        return;
    CallVirtual<&UiView::Close>(this);
    Ref<UiSaveLoad>(_saveLoad)->OpenLoad(this);
}

void UiMainGame::OnTapQSave()
{
    if (Ref<AdvEngine>(get_Engine())->get_IsSceneGallery())
        return;
    // Turned off at the tap and not in the coroutine, so the story does not skip on while the
    // capture waits. The normal save needs no such line, because it closes the view and Close does
    // it.
    SetSkip(false);
    StartCoroutine(CoQuickSave());
}

void UiMainGame::OnTapQLoad()
{
    Ref<AdvEngine> engine = get_Engine();
    if (engine->get_IsSceneGallery())
        return;
    SetSkip(false);
    engine->QuickLoad(); // an empty quick slot loads nothing
}

// ---- The view's steps and the engine's messages ----

void UiMainGame::Close()
{
    // Callers reach this override through CallVirtual on UiView::Close, so each way of leaving the
    // screen also closes the ADV UI and ends skipping. Auto mode is left as the player set it.
    UiView::Close();
    Ref<AdvEngine> engine = get_Engine();
    if (AdvUiManager* ui = engine->get_UiManager(); ToolKit::Exists(ui))
        CallVirtual<&AdvUiManager::Close>(ui);
    engine->get_Config()->set_IsSkip(false);
}

bool UiMainGame::get_IsSavePointCapture()
{
    return Ref<AdvEngine>(get_Engine())->get_SaveManager()->get_Type() == AdvSaveManagerSaveType::SavePoint;
}

void UiMainGame::OnOpen()
{
    // A capture left from the last story would become the next slot's thumbnail;
    // save-point captures are kept, since they stand for the last save point.
    if (!get_IsSavePointCapture())
        Ref<AdvEngine>(get_Engine())->get_SaveManager()->ClearCaptureTexture();
    // The engine may still be booting when the view opens, so the request waits in a coroutine.
    StartCoroutine(CoWaitOpen());
}

// The listener is added here and not in OnOpen, which runs at each opening and would add it again
// each time, giving several captures for one page.
void UiMainGame::Start()
{
    Ref<AdvEngine>(get_Engine())
        ->get_PageController()
        ->get_OnEndSendChar()
        ->AddListener(MakeDelegate<RovedEngine::EventCallback1<AdvPageController*>, &UiMainGame::OnEndText>(this));
}

// Called when a page's text has been sent in full. It takes a picture only with the save-point
// type, and only on the page that the controller reports as the first of its label; other pages
// keep the earlier picture.
void UiMainGame::OnEndText(AdvPageController* page)
{
    if (!get_IsSavePointCapture() || !page->get_IsFirstPageOfTypeOneLabel())
        return;
    RovedEngine::Debug::Log(Str(kSavePointCaptureMessage));
    StartCoroutine(CoCaptureScreen());
}

Coroutine UiMainGame::CoWaitOpen()
{
    Ref<AdvEngine> engine = get_Engine();
    // With an engine that has already booted, the loop does not yield and the request is handed
    // over without losing a frame.
    while (engine->get_IsBooting())
        co_yield nullptr;
    switch (_bootType)
    {
    case UiMainGameBootType::None:
        if (AdvUiManager* ui = engine->get_UiManager(); ToolKit::Exists(ui))
            CallVirtual<&AdvUiManager::Open>(ui);
        break;
    case UiMainGameBootType::Start:
        engine->StartGame();
        break;
    case UiMainGameBootType::Load:
        engine->OpenLoadGame(_loadData);
        break;
    case UiMainGameBootType::SceneGallery:
        engine->StartSceneGallery(_bootLabel);
        break;
    case UiMainGameBootType::StartLabel:
        engine->JumpScenario(_bootLabel);
        break;
    }
    // Consumed: coming back from another screen only reopens the UI.
    _bootType = UiMainGameBootType::None;
    // The slot's data is dropped once used; _bootLabel stays until another request replaces it.
    _loadData = nullptr;
    SetSkip(false);
    // Set last, so that Update first looks at get_IsEndScenario after the engine has received the
    // request. An end still reported from the story before could otherwise close the screen at
    // once.
    _isReady = true;
}

Coroutine UiMainGame::CoCaptureScreen()
{
    // After rendering, so that the picture is the frame the player sees.
    co_yield New<RovedEngine::WaitForEndOfFrame>();
    TakeCapture();
}

// Must run after WaitForEndOfFrame; each of the three coroutines that call it waits first.
void UiMainGame::TakeCapture()
{
    Ref<AdvEngine>(get_Engine())
        ->get_SaveManager()
        ->SetCaptureTexture(Ref<LetterBoxCamera>(get_LetterBoxCamera())->CaptureScreen());
}

Coroutine UiMainGame::CoSave()
{
    // With save-point captures the stored picture is kept, since a new one would show the present
    // page and not the save point.
    if (!get_IsSavePointCapture())
    {
        co_yield New<RovedEngine::WaitForEndOfFrame>();
        TakeCapture();
    }
    // Closed only after the capture, so the thumbnail shows the story and not a screen without its
    // UI.
    CallVirtual<&UiView::Close>(this);
    Ref<UiSaveLoad>(_saveLoad)->OpenSave(this);
}

Coroutine UiMainGame::CoQuickSave()
{
    // Decided once and kept across the yield, so that the clearing below matches the capture taken
    // here.
    const bool capture = !get_IsSavePointCapture();
    if (capture)
    {
        co_yield New<RovedEngine::WaitForEndOfFrame>();
        TakeCapture();
    }
    Ref<AdvEngine> engine = get_Engine();
    engine->QuickSave();
    // Removes only a picture taken for this save. A save-point picture has to remain, because
    // later saves use it until the next save point is reached.
    if (capture)
        engine->get_SaveManager()->ClearCaptureTexture();
}

void UiMainGame::Update()
{
    if (!_isReady)
        return;
    Ref<AdvEngine> engine = get_Engine();
    if (SystemUi* system = SystemUi::get_Instance(); ToolKit::Exists(system))
    {
        // Called on each frame with this screen as the key, so the indicator follows loading in
        // both directions.
        if (engine->get_IsLoading())
            system->StartIndicator(this);
        else
            system->StopIndicator(this);
    }
    if (engine->get_IsEndScenario())
    {
        // Closing comes first, so the ADV UI is down and skip is off before the next screen opens.
        // A finished replay goes to the gallery, any other story to the title.
        CallVirtual<&UiView::Close>(this);
        if (engine->get_IsSceneGallery())
            CallVirtual<&UiView::Open>(&*Ref<UiView>(_gallery));
        else
            CallVirtual<&UiView::OpenFrom>(&*Ref<UiView>(_title), this);
    }
}

// Runs after the frame's Update calls, so the menu and toggles show changes made in the same
// frame.
void UiMainGame::LateUpdate()
{
    Ref<AdvEngine> engine = get_Engine();
    // The menu needs both conditions: with the button allowed but the UI in a status other than
    // Default, it stays hidden.
    if (AdvUiManager* ui = engine->get_UiManager(); ToolKit::Exists(ui) && ToolKit::Exists(_menuRoot))
        _menuRoot->SetActive(ui->IsShowingMenuButton() && ui->get_Status() == AdvUiStatus::Default);
    Ref<AdvConfig> config = engine->get_Config();
    // Written only on a difference, so the toggle is not set on every frame. This is how the box
    // clears when Close or a quick save turns skip off in the config.
    if (ToolKit::Exists(_checkSkip) && _checkSkip->get_isOn() != config->get_IsSkip())
        _checkSkip->set_isOn(config->get_IsSkip());
    if (ToolKit::Exists(_checkAuto) && _checkAuto->get_isOn() != config->get_IsAuto())
        _checkAuto->set_isOn(config->get_IsAuto());
}

// The request fields and _isReady are not serialized, so a loaded scene begins without a pending
// request. Close is registered as an override, which the virtual calls to UiView::Close rely on.
void UiMainGame::Describe(ClassBuilder<UiMainGame>& c)
{
    using Self = UiMainGame;
    c.Name("Zurad", "UiMainGame")
        .Parent<UiView>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/MainGame")
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_letterBoxCamera, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_title, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_config, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_saveLoad, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_gallery, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_menuRoot, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_checkSkip, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_checkAuto, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_bootType, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_loadData, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isReady, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_bootLabel, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(get_LetterBoxCamera)
        .RI2VAR_METHOD(OpenStartGame)
        .RI2VAR_METHOD(OpenLoadGame)
        .RI2VAR_METHOD(OpenSceneGallery)
        .RI2VAR_METHOD(OpenStartLabel)
        .RI2VAR_METHOD(OnTapSkip)
        .RI2VAR_METHOD(OnTapAuto)
        .RI2VAR_METHOD(OnTapConfig)
        .RI2VAR_METHOD(OnTapSave)
        .RI2VAR_METHOD(OnTapLoad)
        .RI2VAR_METHOD(OnTapQSave)
        .RI2VAR_METHOD(OnTapQLoad)
        .RI2VAR_OVERRIDE(Close)
        .RI2VAR_METHOD(OnOpen, kMethodPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnEndText)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(CoWaitOpen)
        .RI2VAR_METHOD(CoCaptureScreen)
        .RI2VAR_METHOD(CoSave)
        .RI2VAR_METHOD(CoQuickSave)
        .RI2VAR_METHOD(get_BootType)
        .RI2VAR_METHOD(get_IsReady);
}

// ---- UiSkipButtonState ----

AdvEngine* UiSkipButtonState::get_Engine()
{
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

// Polled on each frame, because both the page and the config can change while the button is
// visible. Without a button the engine is not even looked up.
void UiSkipButtonState::Update()
{
    if (!ToolKit::Exists(_button))
        return;
    _button->set_interactable(Ref<AdvEngine>(get_Engine())->get_PageController()->IsSkippablePage());
}

// Both references can be set in the scene; an empty _engine is filled by the search in get_Engine.
void UiSkipButtonState::Describe(ClassBuilder<UiSkipButtonState>& c)
{
    using Self = UiSkipButtonState;
    c.Name("Zurad", "UiSkipButtonState")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/SkipButtonState")
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_button, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}
} // namespace Zurad
