/*
 * Forwards the one-button dialog call to whichever object implements the interface, and registers
 * the interface and its static holder with the runtime.
 */
#include "Game/ADV/File/AdvSystemDialog.h"

namespace Zurad
{
using ri2var::ClassBuilder;

void IAdvSystemDialog::OpenDialog1Button(String* message, String* buttonText, System::Action<>* onClosed)
{
    ri2var::CallVirtual<&IAdvSystemDialog::OpenDialog1Button>(this, message, buttonText, onClosed);
}

void IAdvSystemDialog::Describe(ClassBuilder<IAdvSystemDialog>& c)
{
    using Self = IAdvSystemDialog;
    c.Name("Zurad", "IAdvSystemDialog").Interface().RI2VAR_METHOD(OpenDialog1Button);
}

void AdvSystemDialogs::Describe(ClassBuilder<AdvSystemDialogs>& c)
{
    c.Name("Zurad", "AdvSystemDialogs");
}
} // namespace Zurad
