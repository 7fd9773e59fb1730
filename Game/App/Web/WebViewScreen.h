#pragma once

// App.AppLinks: the app's link table, fourteen texts set when the class is first
// used: the eight scene names of the scene-link buttons (types 1-8), then the
// addresses of the six web pages (pages 1-6; the last two the same page), local
// pages among the app's streaming assets. App.AppSceneNames gives the first eight.
//
// App.WebViewScreen: a screen that shows one of those pages in the overlay web
// view between its top bars and its bottom bar, keeps its history buttons
// enabled only while the history allows, and hides the page when the screen
// closes.

#include "External/ManagedRuntime/Coroutine.h"
#include "Game/App/Web/WebViewBridge.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/UI/Controls/Selectable.h"

namespace App
{
struct AppLinks : System::Object
{
    static constexpr int32_t kLinkCount = 14;
    static constexpr int32_t kSceneCount = 8;
    static constexpr int32_t kFirstPage = 8;
    static inline ri2var::Array<System::String*>* s_Links; // static storage: seen by the collector

    // The whole table (made on first use).
    static ri2var::Array<System::String*>* get_Links();
    // Pages 1 to 6; the empty text for any other index.
    static System::String* GetPageUrl(int32_t pageIndex);
    // The web pages' folder below the streaming assets, and their files.
    static constexpr const char* kPageFolder = "Web";
    static void Describe(ri2var::ClassBuilder<AppLinks>& c);
};

struct AppSceneNames : System::Object
{
    // Scene-link type 1 to 8; the empty text for any other.
    static System::String* ForLinkType(int32_t type);
    static void Describe(ri2var::ClassBuilder<AppSceneNames>& c);
};

struct WebViewScreen : RovedEngine::MonoBehaviour
{
    int32_t pageIndex;
    RovedEngine::GameObject* backButton;
    RovedEngine::GameObject* forwardButton;
    bool openOnStart;
    RovedEngine::UI::Selectable* backSelectable;
    RovedEngine::UI::Selectable* forwardSelectable;
    WebViewBridge* bridge;
    ri2var::Array<RovedEngine::GameObject*>* topBars;
    RovedEngine::GameObject* bottomBar;
    int32_t TopMargin;
    int32_t bottomMargin;

    // The height the bars are laid out for.
    static constexpr int32_t kLayoutScreenHeight = 1334;

    void Start();
    void Open();
    void SetOpen(bool open);
    void GoBack();
    void GoForward();
    int32_t get_TopMargin() { return TopMargin; }
    void OnPageShown() {}
    void OnPageHidden() {}
    // The bars' summed heights (layout units, each truncated) on a screen that many pixels high.
    static int32_t BarMargin(ri2var::Array<RovedEngine::GameObject*>* bars, int32_t screenHeight);

    static void Describe(ri2var::ClassBuilder<WebViewScreen>& c);

private:
    ri2var::Coroutine RefreshLoop();
    ri2var::Coroutine OpenLater();
    void RefreshHistoryButtons();
};
} // namespace App
