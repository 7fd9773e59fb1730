/*
 * OnGUI draws the label and the button anew on each call and keeps nothing between calls but the
 * press count m_Presses.
 */
#include "Game/Sample/GuiOverlay.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/IMGUI/GUI.h"

#include <string>

using namespace ri2var;

namespace Sample
{
void GuiOverlay::OnGUI()
{
    RovedEngine::GUISkin* skin = RovedEngine::GUI::GetSkin();
    RovedEngine::GUI::DrawLabel(RovedEngine::Rect{10.0f, 10.0f, 300.0f, 24.0f}, StringNew("OnGUI: hello"),
                                skin->get_label());
    // The one call both draws the button and reports a press, so it has to run on every pass, not
    // only when a press is expected.
    if (RovedEngine::GUI::DrawButton(RovedEngine::Rect{110.0f, 75.0f, 100.0f, 30.0f}, StringNew("Press")))
    {
        // Counted before the text is built, so the first press logs 1.
        ++m_Presses;
        const std::string text = "GUI: button pressed " + std::to_string(m_Presses);
        RovedEngine::Debug::Log(StringNew(text.c_str()));
    }
}

void GuiOverlay::Describe(ClassBuilder<GuiOverlay>& c)
{
    using Self = GuiOverlay;
    c.Name("Sample", kGuiOverlayClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Presses, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(OnGUI, kMethodPrivate);
}
} // namespace Sample
