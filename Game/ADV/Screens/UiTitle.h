#pragma once

// The title menu: new game, continue, configuration, gallery, the download of all
// data, a start at a label and the start of a downloadable chapter; and the button
// that asks the title to start one chapter. Each menu choice first closes the
// title. Downloading exists only for scenario data from a server: with any other
// launcher the download button is hidden.

#include "Game/ADV/UILib/UiView.h"
#include "Managed/Engine/BaseClasses/GameObject.h"

namespace Zurad
{
struct AdvEngineLauncher;
struct UiLoadWait;
struct UiMainGame;
struct UiSaveLoad;

struct UiTitle : UiView
{
    AdvEngineLauncher* _launcher;
    UiMainGame* _mainGame;
    UiView* _config;
    UiSaveLoad* _saveLoad;
    UiView* _gallery;
    UiLoadWait* _downloadWait;
    RovedEngine::GameObject* _downloadButton;

    AdvEngineLauncher* get_Launcher();
    void set_Launcher(AdvEngineLauncher* launcher) { _launcher = launcher; }
    void set_Screens(UiMainGame* mainGame, UiView* config, UiSaveLoad* saveLoad, UiView* gallery,
                     UiLoadWait* downloadWait)
    {
        _mainGame = mainGame;
        _config = config;
        _saveLoad = saveLoad;
        _gallery = gallery;
        _downloadWait = downloadWait;
    }
    void set_DownloadButton(RovedEngine::GameObject* button) { _downloadButton = button; }

    void Start();
    void OnTapStart();
    void OnTapLoad();
    void OnTapConfig();
    void OnTapGallery();
    void OnTapDownload();
    void OnTapStartLabel(String* label);
    void OnTapStartChapter(String* url, String* label);
    void OnChapterLoaded(String* label);

    static void Describe(ri2var::ClassBuilder<UiTitle>& c);

private:
    // The main game, or null with an error when none is set.
    UiMainGame* MainGame();
};

// The close of the download wait that a chapter start listens to: the label
// starts once the chapter has loaded.
struct UiTitleChapterStart : System::Object
{
    UiTitle* _title;
    String* _label;

    void Ctor(UiTitle* title, String* label)
    {
        _title = title;
        _label = label;
    }
    void OnClosed() { _title->OnChapterLoaded(_label); }
    static void Describe(ri2var::ClassBuilder<UiTitleChapterStart>& c);
};

// A button's handler that asks the title to start one chapter at a label.
struct UiStartChapter : RovedEngine::MonoBehaviour
{
    UiTitle* _title;
    String* _url;
    String* _startLabel;

    void set_Title(UiTitle* title) { _title = title; }
    void set_Url(String* url) { _url = url; }
    void set_StartLabel(String* label) { _startLabel = label; }
    void OnClick();

    static void Describe(ri2var::ClassBuilder<UiStartChapter>& c);
};
} // namespace Zurad
