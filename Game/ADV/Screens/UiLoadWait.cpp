/*
 * Runs the wait screen as a small state machine in which _type tells why the screen was opened and
 * _mode how far it has got. The openers set _type and open the view; OnOpen then shows the objects
 * for that type and enters Start, or Downloading if a boot has begun before. Start reaches the
 * launcher directly or through CoCheckNetwork, which may hold for the player's answer, and both
 * paths lead to Downloading. There CoDownloadProgress polls AssetFileManager until the files are
 * in and enters Completed, where OnCompleted picks the ending by type.
 */
#include "Game/ADV/Screens/UiLoadWait.h"

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineLauncher.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/SceneManager/SceneManager.h"

#include <algorithm>

using namespace ri2var;
using RovedEngine::SerializeField;

namespace Zurad
{
namespace
{
// Objects that ToolKit::Exists turns down are skipped, so a scene can leave out the ones its
// layout does not use.
void SetActive(RovedEngine::GameObject* gameObject, bool active)
{
    if (ToolKit::Exists(gameObject))
        gameObject->SetActive(active);
}
} // namespace

void Describe(ClassBuilder<UiLoadWaitType>& c)
{
    c.Name("Zurad", "UiLoadWaitType");
}

void Describe(ClassBuilder<UiLoadWaitMode>& c)
{
    c.Name("Zurad", "UiLoadWaitMode");
}

// Serializable, so that the _onOpenDialog field can keep listeners set in the scene.
void UiLoadWaitDialogEvent::Describe(ClassBuilder<UiLoadWaitDialogEvent>& c)
{
    c.Name("Zurad", "UiLoadWaitDialogEvent")
        .Parent<RovedEngine::PersistentEventN<String*, DialogButtonList*>>()
        .Serializable();
}

// The event is created here so that get_OnOpenDialog has an object to hand out even when the scene
// stores none.
void UiLoadWait::Ctor()
{
    UiView::Ctor();
    _onOpenDialog = New<UiLoadWaitDialogEvent>();
}

// The scene search runs only while the field is null; a search that finds nothing is repeated on
// the next call.
AdvEngine* UiLoadWait::get_Engine()
{
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

AdvEngineLauncher* UiLoadWait::get_Launcher()
{
    if (_launcher == nullptr)
        _launcher = RovedEngine::Object::FindObjectOfType<AdvEngineLauncher>();
    return _launcher;
}

// The fallback listener is attached on access, so code that raises the event must go through this
// getter and not use _onOpenDialog directly.
UiLoadWaitDialogEvent* UiLoadWait::get_OnOpenDialog()
{
    SystemUi::ListenToDialogEventOnce(_onOpenDialog, _isDialogListenerAdded);
    return _onOpenDialog;
}

// ---- Opening and closing ----

void UiLoadWait::OpenBoot()
{
    // Set before Open, because OnOpen reads the type to choose the objects. OnClose puts it back
    // to DownloadAll, which is why a plain Open means the download of all data.
    _type = UiLoadWaitType::Boot;
    CallVirtual<&UiView::Open>(this);
}

void UiLoadWait::OpenChapter(String* url)
{
    _type = UiLoadWaitType::Chapter;
    CallVirtual<&UiView::Open>(this);
    // Asked for in the same call as the opening. CoDownloadProgress lets a frame pass before it
    // looks at get_IsLoadingChapter, so it does not take the chapter for finished before it has
    // been requested.
    Ref<AdvEngine>(get_Engine())->LoadChapter(url, 0);
}

void UiLoadWait::OnOpen()
{
    switch (_type)
    {
    case UiLoadWaitType::DownloadAll:
        SetActive(_downloadAllObjects, true);
        SetActive(_bootObjects, false);
        SetActive(_waitingObjects, true);
        break;
    case UiLoadWaitType::Boot:
        SetActive(_downloadAllObjects, false);
        SetActive(_bootObjects, true);
        SetActive(_waitingObjects, true);
        break;
    case UiLoadWaitType::Chapter:
        SetActive(_downloadAllObjects, false);
        SetActive(_bootObjects, false);
        SetActive(_waitingObjects, false);
        break;
    }
    // An engine whose boot has begun once must not be booted again, so the screen then only
    // follows the downloads. ChangeMode comes last and decides _waitingObjects anew: on in Start,
    // off in Downloading.
    ChangeMode(Ref<AdvEngine>(get_Engine())->get_BootBegunOnce() ? UiLoadWaitMode::Downloading : UiLoadWaitMode::Start);
}

void UiLoadWait::OnTapReturnTitle()
{
    CallVirtual<&UiView::Close>(this);
    CallVirtual<&UiView::Open>(Ref<UiView>(_title));
}

void UiLoadWait::OnTapClearCache()
{
    // The cache is emptied before the scene is loaded again, so the restarted scene finds no
    // stored files. Without a scene name the first scene in the build order is loaded.
    AssetFileManager::DeleteCacheFileAll();
    if (String::IsNullOrEmpty(_restartSceneName))
        RovedEngine::SceneManagement::SceneManager::LoadScene(0);
    else
        RovedEngine::SceneManagement::SceneManager::LoadScene(_restartSceneName);
}

// ---- Modes ----

void UiLoadWait::ChangeMode(UiLoadWaitMode mode)
{
    // Stored before the switch, because a case can change the mode again: with local data Start
    // calls StartBoot, which calls ChangeMode(Downloading) before returning. Storing it afterwards
    // would put the mode back to Start.
    _mode = mode;
    switch (mode)
    {
    case UiLoadWaitMode::Start:
        SetActive(_waitingObjects, true);
        SetActive(_progressPanel, false);
        SetText(_statusText, StringEmpty());
        SetText(_countText, StringEmpty());
        // Comes after the texts are cleared, since StartBoot may go straight on to Downloading,
        // which writes its own texts.
        StartBoot();
        break;
    case UiLoadWaitMode::Downloading:
        SetActive(_waitingObjects, false);
        RestartRoutine(kDownloadProgressRoutine);
        break;
    case UiLoadWaitMode::Completed:
        OnCompleted();
        break;
    }
}

// Without a launcher, or with a load type other than these two, nothing is booted and the screen
// stays in Start. Server data needs the network check first; local data can boot at once.
void UiLoadWait::StartBoot()
{
    AdvEngineLauncher* launcher = get_Launcher();
    if (!ToolKit::Exists(launcher))
        return;
    switch (launcher->get_ScenarioDataLoadType())
    {
    case AdvEngineLauncher::kServerScenarioData:
        RestartRoutine(kCheckNetworkRoutine);
        break;
    case AdvEngineLauncher::kLocalScenarioData:
        launcher->Boot();
        ChangeMode(UiLoadWaitMode::Downloading);
        break;
    default:
        break;
    }
}

void UiLoadWait::OnCompleted()
{
    // Closing resets _type through OnClose, but the case has been chosen by then, so the title
    // still opens after a boot.
    switch (_type)
    {
    case UiLoadWaitType::DownloadAll:
        // The screen stays: the player goes back with the return button.
        SetActive(_waitingObjects, false);
        SetActive(_progressPanel, false);
        SetText(_statusText, LanguageSystemTexts::GetText(LanguageSystemText::DownloadFinished));
        SetText(_countText, StringEmpty());
        break;
    case UiLoadWaitType::Boot:
        CallVirtual<&UiView::Close>(this);
        CallVirtual<&UiView::Open>(Ref<UiView>(_title));
        break;
    case UiLoadWaitType::Chapter:
        // Whoever started the chapter listens to the close.
        CallVirtual<&UiView::Close>(this);
        break;
    }
}

// Ends in one boot, whose version depends on the check. Online, the launcher's own version is
// used; offline with a negative version and a stored copy, it becomes 0. For example, version -1
// with a cached version 3 boots with 0, while -1 without a copy boots with -1. StartBoot has
// checked the launcher before starting this.
Coroutine UiLoadWait::CoCheckNetwork()
{
    AdvEngineLauncher* launcher = get_Launcher();
    int32_t bootVersion = 0;
    do
    {
        // Read again on each pass, so a retry with the network back boots with the launcher's
        // version and not with the 0 of the pass before.
        const int32_t launcherVersion = launcher->get_Version();
        bootVersion = launcherVersion;
        // Both flags are cleared on each pass; a leftover _isRetry would repeat the loop without a
        // new answer.
        _isRetry = false;
        _isWaitingAnswer = false;
        // A negative version asks for the newest data, which only the network has.
        if (RovedEngine::Application::get_internetReachability() == 0 && launcherVersion < 0)
        {
            AssetFile* file = AssetFileManager::GetFileCreateIfMissing(launcher->get_Url());
            if (file->get_CacheVersion() < 0)
                break; // no stored copy: the boot reports its own download errors
            bootVersion = 0;
            if (!_isNoOfflineQuestion)
            {
                // Raised before the event is invoked, because a listener may answer during the
                // call. Raised afterwards, it would overwrite that answer and the loop below would
                // wait without end.
                _isWaitingAnswer = true;
                auto* buttons = New<DialogButtonList>();
                buttons->Add(New<DialogButtonInfo>(
                    LanguageSystemTexts::GetText(LanguageSystemText::Yes),
                    MakeDelegate<RovedEngine::EventCallback, &UiLoadWait::OnAnswerContinueOffline>(this)));
                // Text 6 is also the caption of the load-error dialog's button, which retries.
                buttons->Add(
                    New<DialogButtonInfo>(LanguageSystemTexts::GetText(LanguageSystemText::Ok),
                                          MakeDelegate<RovedEngine::EventCallback, &UiLoadWait::OnAnswerRetry>(this)));
                get_OnOpenDialog()->Invoke(LanguageSystemTexts::GetText(LanguageSystemText::OfflineQuestion), buttons);
            }
        }
        // Passes straight through when no question was asked. Either answer ends the wait, and
        // only OnAnswerRetry also sets _isRetry and so repeats the check.
        while (_isWaitingAnswer)
            co_yield nullptr;
    } while (_isRetry);
    launcher->Boot(bootVersion);
    ChangeMode(UiLoadWaitMode::Downloading);
}

Coroutine UiLoadWait::CoDownloadProgress()
{
    int32_t total = 0;
    float fill = 0.0f;
    SetActive(_progressPanel, true);
    if (ToolKit::Exists(_progressFill))
        _progressFill->set_fillAmount(0.0f);
    SetText(_statusText, LanguageSystemTexts::GetText(LanguageSystemText::Downloading));
    // Shows 0 of 1 until the first count below, so the text never starts with a total of zero.
    SetText(_countText, LanguageSystemTexts::Format(LanguageSystemText::DownloadCount, {ToText(0), ToText(1)}));
    // The screen shows for a frame at least: a view closed inside its own
    // opening would be left to start its opening on an inactive object.
    co_yield nullptr;
    // A chapter's files are asked for one after another: between two of them
    // nothing may be waiting, and its labels are not there before it has loaded.
    for (AdvEngine* engine = Ref<AdvEngine>(get_Engine()); engine->get_IsBooting() || engine->get_IsLoadingChapter();)
        co_yield nullptr;
    // If nothing is waiting by now, for example because all files were cached, the loop is skipped
    // and the screen completes at once.
    while (!AssetFileManager::IsLoadEndAll())
    {
        co_yield nullptr;
        const int32_t waiting = AssetFileManager::CountLoadingAll();
        // The most files ever seen waiting: files that join late raise it rather
        // than the count of done files falling. The bar holds its fill while
        // late files catch up with the part already shown.
        total = std::max(total, waiting);
        // With 10 files waiting and then 4, done is 6 of 10 and the fill 0.6. If late files bring
        // the waiting number to 12, the total becomes 12 and the fill stays at 0.6; at 3 waiting,
        // 9 of 12 moves it on to 0.75.
        const int32_t done = total - waiting;
        SetText(_countText,
                LanguageSystemTexts::Format(LanguageSystemText::DownloadCount, {ToText(done), ToText(total)}));
        // The total is still 0 if the files finished during the yield before the first count;
        // dividing by it must be avoided.
        if (total > 0)
        {
            fill = std::max(fill, float(done) / float(total));
            if (ToolKit::Exists(_progressFill))
                _progressFill->set_fillAmount(fill);
        }
    }
    // Hidden before the mode changes, since completing may close this view and open the title.
    SetActive(_progressPanel, false);
    ChangeMode(UiLoadWaitMode::Completed);
}

// The name is that of the coroutine method as registered in Describe, so renaming a routine means
// changing its constant as well.
void UiLoadWait::RestartRoutine(const char* name)
{
    StopCoroutine(Str(name));
    StartCoroutine(Str(name));
}

void UiLoadWait::SetText(RovedEngine::UI::Text* text, String* value)
{
    if (ToolKit::Exists(text))
        text->set_text(value);
}

// The scene's references are serialized together with _mode and _type. The three flags of the
// question and its listener hold only for the current run and are left out.
void UiLoadWait::Describe(ClassBuilder<UiLoadWait>& c)
{
    using Self = UiLoadWait;
    c.Name("Zurad", "UiLoadWait")
        .Parent<UiView>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/LoadWait")
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_launcher, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_isNoOfflineQuestion, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_title, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_restartSceneName, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_bootObjects, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_downloadAllObjects, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_waitingObjects, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_progressPanel, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_progressFill, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_statusText, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_countText, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_onOpenDialog, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_mode, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_isWaitingAnswer, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isRetry, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isDialogListenerAdded, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(get_Launcher)
        .RI2VAR_METHOD(get_Type)
        .RI2VAR_METHOD(get_Mode)
        .RI2VAR_METHOD(get_IsNoOfflineQuestion)
        .RI2VAR_METHOD(set_IsNoOfflineQuestion)
        .RI2VAR_METHOD(get_OnOpenDialog)
        .RI2VAR_METHOD(OpenBoot)
        .RI2VAR_METHOD(OpenChapter)
        .RI2VAR_METHOD(OnOpen)
        .RI2VAR_METHOD(OnClose)
        .RI2VAR_METHOD(OnTapReturnTitle)
        .RI2VAR_METHOD(OnTapClearCache)
        .RI2VAR_METHOD(ChangeMode)
        .RI2VAR_METHOD(OnAnswerContinueOffline)
        .RI2VAR_METHOD(OnAnswerRetry)
        .RI2VAR_METHOD(CoCheckNetwork)
        .RI2VAR_METHOD(CoDownloadProgress)
        .RI2VAR_METHOD(StartBoot, kMethodPrivate)
        .RI2VAR_METHOD(OnCompleted, kMethodPrivate)
        .RI2VAR_METHOD(SetText, kMethodPrivate)
        .RI2VAR_METHOD(RestartRoutine, kMethodPrivate);
}
} // namespace Zurad
