#pragma once

// Ready-made control hierarchies with fixed sizes, anchors, colours and the
// caller's sprites: panel, button, text, image, raw image, slider, scroll bar,
// toggle, input field, drop-down and scroll view. Each returns its root,
// unparented, for the caller to place.

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Sprites/Sprite.h"

namespace RovedEngine::UI
{
struct DefaultControls : System::Object
{
    struct Resources
    {
        Sprite* standardSprite;
        Sprite* backgroundSprite;
        Sprite* inputFieldSprite;
        Sprite* knobSprite;
        Sprite* checkmarkSprite;
        Sprite* dropdownArrowSprite;
        Sprite* maskSprite;

        static void Describe(ri2var::ClassBuilder<Resources>& c);
    };

    static GameObject* CreatePanel(Resources resources);
    static GameObject* CreateButton(Resources resources);
    static GameObject* CreateText(Resources resources);
    static GameObject* CreateImage(Resources resources);
    static GameObject* CreateRawImage(Resources resources);
    static GameObject* CreateSlider(Resources resources);
    static GameObject* CreateScrollbar(Resources resources);
    static GameObject* CreateToggle(Resources resources);
    static GameObject* CreateInputField(Resources resources);
    static GameObject* CreateDropdown(Resources resources);
    static GameObject* CreateScrollView(Resources resources);

    static void Describe(ri2var::ClassBuilder<DefaultControls>& c);
};
} // namespace RovedEngine::UI
