#pragma once

// The application's one-button system dialog as the asset files reach it. The
// screens side installs its dialog component here; with none installed the
// framework has no dialog to show.

#include "External/ManagedRuntime/Delegates.h"
#include "Game/ADV/AdvText.h"

namespace Zurad
{
struct IAdvSystemDialog : System::Object
{
    // Shows the message with one button; the callback runs when the button is pressed.
    void OpenDialog1Button(String* message, String* buttonText, System::Action<>* onClosed);
    static void Describe(ri2var::ClassBuilder<IAdvSystemDialog>& c);
};

struct AdvSystemDialogs : System::Object
{
    static inline IAdvSystemDialog* s_Installed; // static storage: seen by the collector

    static void Install(IAdvSystemDialog* dialog) { s_Installed = dialog; }
    static IAdvSystemDialog* get_Instance() { return s_Installed; }
    static void Describe(ri2var::ClassBuilder<AdvSystemDialogs>& c);
};
} // namespace Zurad
