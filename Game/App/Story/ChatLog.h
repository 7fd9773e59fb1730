#pragma once

// A chat-style list of the story's recent pages: App.ChatLog turns the engine's
// newest backlog entry into a new item at the end of every page with text,
// newest first, keeping at most maxItems; App.ChatLogItem shows one entry's text
// and speaker and replays its voices from its button (the main voice) or from
// links in the text.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/Engine/AdvBacklog.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/NovelText/NovelText.h"
#include "Game/ADV/NovelText/NovelTextEventTrigger.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/UI/Controls/Button.h"

namespace App
{
struct ChatLog : RovedEngine::MonoBehaviour
{
    Zurad::AdvEngine* engine;
    RovedEngine::GameObject* itemPrefab;
    RovedEngine::GameObject* itemParent;
    int32_t maxItems;
    System::Collections::Generic::List<RovedEngine::GameObject*>* items;

    static constexpr const char* kInitMessage = "Init";

    void Ctor();
    Zurad::AdvEngine* get_Engine();
    void Start();
    void OnEndPage(Zurad::AdvPageController* pageController);
    static void Describe(ri2var::ClassBuilder<ChatLog>& c);
};

struct ChatLogItem : RovedEngine::MonoBehaviour
{
    Zurad::NovelText* text;
    RovedEngine::UI::Text* nameText;
    RovedEngine::GameObject* voiceIcon;
    RovedEngine::UI::Button* button;
    bool autoHeight;
    Zurad::AdvBacklogEntry* data;

    Zurad::AdvBacklogEntry* get_Data() { return data; }
    RovedEngine::UI::Button* get_Button();
    void Init(Zurad::AdvBacklogEntry* entry);
    void PlayVoice(System::String* voiceFile);
    ri2var::Coroutine PlayVoiceRoutine(System::String* voiceFile, System::String* characterLabel);
    static void HandleTextClick(Zurad::NovelTextClickArea* area, System::Action<System::String*>* play);
    // The listeners the item adds (the main voice's button, a text's link).
    void OnButtonClicked();
    void OnTextClicked(Zurad::NovelTextClickArea* area);

    static void Describe(ri2var::ClassBuilder<ChatLogItem>& c);

private:
    void FitHeightToText(System::String* entryText);
};
} // namespace App
