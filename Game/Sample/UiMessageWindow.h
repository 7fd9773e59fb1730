#pragma once

// Sample.UiMessageWindow: the story's message window drawn with UI. The framework
// finds it below its engine object as a message window; each page it fills the
// speaker's and the page's texts of the panel, which it shows while the window is
// active. The headless printer it hands every call on to keeps the transcript.

#include "Game/ADV/Engine/AdvMessageWindowManager.h"
#include "Managed/Engine/GameObject.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
struct AdvHeadlessMessageWindow;
}

namespace RovedEngine::UI
{
struct Text;
}

namespace Sample
{
struct UiMessageWindow : RovedEngine::MonoBehaviour
{
    // Stored with the scene.
    RovedEngine::GameObject* m_Panel;
    RovedEngine::UI::Text* m_Speaker;
    RovedEngine::UI::Text* m_Page;
    Zurad::AdvHeadlessMessageWindow* m_Printer;

    RovedEngine::GameObject* get_gameObject() { return RovedEngine::Component::get_gameObject(); }
    void OnInit(Zurad::AdvMessageWindowManager* manager);
    void OnReset();
    void OnChangeCurrent(bool isCurrent);
    void OnChangeActive(bool isActive);
    void OnTextChanged(Zurad::AdvMessageWindow* window);
    static void Describe(ri2var::ClassBuilder<UiMessageWindow>& c);

private:
    void ShowTexts(System::String* speaker, System::String* page);
};

constexpr const char kUiMessageWindowClassName[] = "UiMessageWindow";
} // namespace Sample
