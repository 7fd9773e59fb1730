#pragma once

// Sample.UiChoices: the story's choices as buttons, one for each, stacked by the
// vertical layout group of the choice list that covers the screen while the story
// waits for a choice (so each button's rectangle is the band the headless
// selection view prints). The buttons are copies of a template, made as needed
// and kept; a click prints "[ui] click Choice <n>" and takes its choice as a tap.

#include "External/ManagedRuntime/Collections.h"
#include "Managed/Engine/GameObject.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
struct AdvEngine;
struct AdvSelectionManager;
} // namespace Zurad

namespace RovedEngine::UI
{
struct Button;
}

namespace Sample
{
struct UiChoices : RovedEngine::MonoBehaviour
{
    // Stored with the scene: the list (inactive until choices wait) and the
    // inactive button in it that the choices' buttons copy.
    RovedEngine::GameObject* m_List;
    RovedEngine::UI::Button* m_Template;
    System::Collections::Generic::List<RovedEngine::UI::Button*>* m_Buttons;

    void Start();
    void OnBeginWaitInput(Zurad::AdvSelectionManager* manager);
    void OnHide(Zurad::AdvSelectionManager* manager);
    // Takes the choice of the button clicked (0 for the first).
    void OnChoiceClicked(int32_t index);
    static void Describe(ri2var::ClassBuilder<UiChoices>& c);

    // One button's click, with the choice it stands for.
    struct Click : System::Object
    {
        UiChoices* owner;
        int32_t index;
        void Invoke() { owner->OnChoiceClicked(index); }
        static void Describe(ri2var::ClassBuilder<Click>& c);
    };

private:
    RovedEngine::UI::Button* ButtonAt(int32_t index);
};

constexpr const char kUiChoicesClassName[] = "UiChoices";
} // namespace Sample
