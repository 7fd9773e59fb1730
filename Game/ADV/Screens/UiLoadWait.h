#pragma once

// The download-wait screen: checks the network, boots the engine through its
// launcher and shows the file downloads' progress. It serves three purposes: the
// download of all data from the title, the first boot, and the download of one
// chapter. Offline with a stored copy of the scenario data it asks (or, told not
// to ask, decides) to go on with the stored copy; the bar's total is the most
// files ever seen waiting, so it never runs backwards when files join late.

#include "Game/ADV/UILib/SystemUi.h"
#include "Game/ADV/UILib/UiView.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/Graphics/Text.h"

namespace Zurad
{
struct AdvEngine;
struct AdvEngineLauncher;

enum class UiLoadWaitType : int32_t
{
    DownloadAll = 0,
    Boot = 1,
    Chapter = 2,
};
void Describe(ri2var::ClassBuilder<UiLoadWaitType>& c);

enum class UiLoadWaitMode : int32_t
{
    Start = 0,
    Downloading = 1,
    Completed = 2,
};
void Describe(ri2var::ClassBuilder<UiLoadWaitMode>& c);

// How the screen asks the player a question: the text and the buttons.
struct UiLoadWaitDialogEvent : RovedEngine::PersistentEventN<String*, DialogButtonList*>
{
    void Ctor() { RovedEngine::PersistentEventN<String*, DialogButtonList*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<UiLoadWaitDialogEvent>& c);
};

struct UiLoadWait : UiView
{
    AdvEngine* _engine;
    AdvEngineLauncher* _launcher;
    bool _isNoOfflineQuestion;
    UiView* _title;
    String* _restartSceneName;
    RovedEngine::GameObject* _bootObjects;
    RovedEngine::GameObject* _downloadAllObjects;
    RovedEngine::GameObject* _waitingObjects;
    RovedEngine::GameObject* _progressPanel;
    RovedEngine::UI::Image* _progressFill;
    RovedEngine::UI::Text* _statusText;
    RovedEngine::UI::Text* _countText;
    UiLoadWaitDialogEvent* _onOpenDialog;
    UiLoadWaitMode _mode;
    UiLoadWaitType _type;
    // The network check's state between the player's answers (not serialized).
    bool _isWaitingAnswer;
    bool _isRetry;
    bool _isDialogListenerAdded;

    // Started by name, so that opening again restarts a routine rather than
    // running a second one beside it.
    static constexpr const char kCheckNetworkRoutine[] = "CoCheckNetwork";
    static constexpr const char kDownloadProgressRoutine[] = "CoDownloadProgress";

    void Ctor();

    AdvEngine* get_Engine();
    AdvEngineLauncher* get_Launcher();
    UiLoadWaitType get_Type() { return _type; }
    UiLoadWaitMode get_Mode() { return _mode; }
    bool get_IsNoOfflineQuestion() { return _isNoOfflineQuestion; }
    void set_IsNoOfflineQuestion(bool value) { _isNoOfflineQuestion = value; }
    void set_Title(UiView* title) { _title = title; }
    void set_Engine(AdvEngine* engine) { _engine = engine; }
    void set_Launcher(AdvEngineLauncher* launcher) { _launcher = launcher; }
    void set_RestartSceneName(String* name) { _restartSceneName = name; }
    void set_Objects(RovedEngine::GameObject* boot, RovedEngine::GameObject* downloadAll,
                     RovedEngine::GameObject* waiting, RovedEngine::GameObject* progressPanel)
    {
        _bootObjects = boot;
        _downloadAllObjects = downloadAll;
        _waitingObjects = waiting;
        _progressPanel = progressPanel;
    }
    void set_Progress(RovedEngine::UI::Image* fill, RovedEngine::UI::Text* status, RovedEngine::UI::Text* count)
    {
        _progressFill = fill;
        _statusText = status;
        _countText = count;
    }
    // The event; without a listener set in the scene the system UI's dialog answers it.
    UiLoadWaitDialogEvent* get_OnOpenDialog();

    void OpenBoot();
    void OpenChapter(String* url);
    // The view's open and close messages.
    void OnOpen();
    void OnClose() { _type = UiLoadWaitType::DownloadAll; }
    void OnTapReturnTitle();
    void OnTapClearCache();
    void ChangeMode(UiLoadWaitMode mode);

    // The answers to the offline question.
    void OnAnswerContinueOffline() { _isWaitingAnswer = false; }
    void OnAnswerRetry()
    {
        _isRetry = true;
        _isWaitingAnswer = false;
    }

    ri2var::Coroutine CoCheckNetwork();
    ri2var::Coroutine CoDownloadProgress();

    static void Describe(ri2var::ClassBuilder<UiLoadWait>& c);

private:
    void StartBoot();
    void OnCompleted();
    void SetText(RovedEngine::UI::Text* text, String* value);
    void RestartRoutine(const char* name);
};
} // namespace Zurad
