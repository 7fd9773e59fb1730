#pragma once

// The clickable control: one event on a left click or a submit, and a short
// pressed flash after a submit.

#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/UI/Controls/Selectable.h"

namespace RovedEngine::UI
{
struct Button : Selectable
{
    struct ClickEvent : PersistentEvent
    {
        void Ctor() { PersistentEvent::Ctor(); }
        static void Describe(ri2var::ClassBuilder<ClickEvent>& c);
    };

    ClickEvent* m_OnClick;

    void Ctor();
    ClickEvent* get_onClick() { return m_OnClick; }
    void set_onClick(ClickEvent* value) { m_OnClick = value; }
    void OnPointerClick(PointerEventData* eventData);
    void OnSubmit(BaseEventData* eventData);

    static void Describe(ri2var::ClassBuilder<Button>& c);

private:
    void Press();
    ri2var::Coroutine FinishSubmitFlash();
};
} // namespace RovedEngine::UI
