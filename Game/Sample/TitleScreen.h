#pragma once

// Sample.TitleScreen: the screen the sample opens on, built from the UI's
// default controls over the story's canvas: a panel, the title, a name field, a
// text-speed slider and a Start button. Start hands the name and the speed to
// the novel's director, which begins the story, and takes the screen away.

#include "Managed/Engine/Font.h"
#include "Managed/Engine/GameObject.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/Sprite.h"

namespace RovedEngine::UI
{
struct InputField;
struct Slider;
} // namespace RovedEngine::UI

namespace Sample
{
struct TitleScreen : RovedEngine::MonoBehaviour
{
    // Stored with the scene: the canvas it covers, the sprites of its controls and their font.
    RovedEngine::GameObject* m_Canvas;
    RovedEngine::Sprite* m_StandardSprite;
    RovedEngine::Sprite* m_BackgroundSprite;
    RovedEngine::Sprite* m_InputFieldSprite;
    RovedEngine::Sprite* m_KnobSprite;
    RovedEngine::Font* m_Font;
    // Built at Start.
    RovedEngine::GameObject* m_Panel;
    RovedEngine::UI::InputField* m_Name;
    RovedEngine::UI::Slider* m_TextSpeed;

    static constexpr const char* kTitle = "Roved Sample";
    static constexpr float kInitialTextSpeed = 0.5f;

    void Start();
    void OnStartClicked();
    static void Describe(ri2var::ClassBuilder<TitleScreen>& c);

private:
    RovedEngine::GameObject* Place(RovedEngine::GameObject* control, float x, float y);
    void UseFont(RovedEngine::GameObject* control, int32_t size);
};

constexpr const char kTitleScreenClassName[] = "TitleScreen";
} // namespace Sample
