/*
 * Raises the click event for a left click or a submit, provided the button is active and
 * interactable. A submit has no pointer release to end the pressed look, so it also starts a
 * coroutine that restores the current state.
 */
#include "Managed/UI/Controls/Button.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Mono/Attributes.h"

namespace RovedEngine::UI
{
using namespace ri2var;

void Button::ClickEvent::Describe(ClassBuilder<ClickEvent>& c)
{
    c.Name("RovedEngine.UI", "Button/ClickEvent").Parent<PersistentEvent>().Serializable();
}

void Button::Ctor()
{
    // Created before the base constructor runs, so the event already exists for anything that runs
    // from there.
    m_OnClick = New<ClickEvent>();
    Selectable::Ctor();
}

void Button::Press()
{
    if (!IsActive() || !Virtual().IsInteractable())
        return;
    m_OnClick->Invoke();
}

void Button::OnPointerClick(PointerEventData* eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    Press();
}

// The listeners run first; a listener that disables the button stops the flash.
void Button::OnSubmit(BaseEventData*)
{
    Press();
    if (!IsActive() || !Virtual().IsInteractable())
        return;
    Virtual().TransitionToState(SelectionState::Pressed, false);
    StartCoroutine(FinishSubmitFlash().Get());
}

// Unscaled time: the flash lasts one fade duration whatever the time scale.
ri2var::Coroutine Button::FinishSubmitFlash()
{
    // Read once, so later colour changes do not alter a running flash. With 0.1 and frames of 0.04
    // the loop yields three times; with 0 it is skipped.
    const float fadeTime = m_Colors.m_FadeDuration;
    float elapsed = 0;
    while (elapsed < fadeTime)
    {
        elapsed += Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    // Uses the state held now, not the one at submit, so a selection change during the flash is
    // respected.
    Virtual().TransitionToState(m_CurrentState, false);
}

void Button::Describe(ClassBuilder<Button>& c)
{
    using Self = Button;
    c.Name("RovedEngine.UI", "Button")
        .ClassAttribute<ComponentMenuAttribute>("UI/Button", 30)
        .Parent<Selectable>()
        .Implements<IPointerClickHandler>()
        .Implements<ISubmitHandler>()
        .RI2VAR_FIELD(m_OnClick, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("onClick")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_onClick)
        .RI2VAR_METHOD(set_onClick)
        .RI2VAR_VIRTUAL(OnPointerClick)
        .RI2VAR_VIRTUAL(OnSubmit)
        .RI2VAR_METHOD(FinishSubmitFlash, kMethodPrivate);
}
} // namespace RovedEngine::UI
