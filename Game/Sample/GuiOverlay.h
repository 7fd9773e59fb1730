#pragma once

// Sample.GuiOverlay: the sample's immediate-mode GUI. Its OnGUI draws a label and
// a button in the default skin and logs each press of the button.

#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Sample
{
struct GuiOverlay : RovedEngine::MonoBehaviour
{
    int32_t m_Presses;

    void OnGUI();

    static void Describe(ri2var::ClassBuilder<GuiOverlay>& c);
};

constexpr const char kGuiOverlayClassName[] = "GuiOverlay";
} // namespace Sample
