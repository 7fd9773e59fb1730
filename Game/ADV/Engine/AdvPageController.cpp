#include "Game/ADV/Engine/AdvPageController.h"

using namespace ri2var;

namespace Zurad
{
void AdvPageEvent::Describe(ClassBuilder<AdvPageEvent>& c)
{
    using Self = AdvPageEvent;
    c.Name("Zurad", "AdvPageEvent").Parent<RovedEngine::PersistentEvent1<AdvPageController*>>().Serializable();
    c.Constructor<&Self::Ctor>();
}

void AdvPageController::Ctor()
{
    MonoBehaviour::Ctor();
    _onBeginPage = New<AdvPageEvent>();
    _onUpdatePageText = New<AdvPageEvent>();
    _characterLabel = StringEmpty();
}

void AdvPageController::Describe(ClassBuilder<AdvPageController>& c)
{
    using Self = AdvPageController;
    c.Name("Zurad", "AdvPageController")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_onBeginPage, kFieldPrivate)
        .RI2VAR_FIELD(_onUpdatePageText, kFieldPrivate)
        .RI2VAR_FIELD(_characterLabel, kFieldPrivate)
        .RI2VAR_FIELD(_currentTextLength, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_OnBeginPage)
        .RI2VAR_METHOD(get_OnUpdatePageText)
        .RI2VAR_METHOD(get_CharacterLabel)
        .RI2VAR_METHOD(get_CurrentTextLength);
}
} // namespace Zurad
