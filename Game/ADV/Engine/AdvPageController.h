#pragma once

// The text page as its listeners see it: events when a page begins and when its
// shown text changes, the speaking character and how many characters are shown.
// The page's timing and input come with the scenario player.

#include "Game/ADV/AdvText.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/PersistentEvent.h"

namespace Zurad
{
struct AdvPageController;

struct AdvPageEvent : RovedEngine::PersistentEvent1<AdvPageController*>
{
    void Ctor() { RovedEngine::PersistentEvent1<AdvPageController*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<AdvPageEvent>& c);
};

struct AdvPageController : RovedEngine::MonoBehaviour
{
    AdvPageEvent* _onBeginPage;
    AdvPageEvent* _onUpdatePageText;
    String* _characterLabel;
    int32_t _currentTextLength;

    void Ctor();
    AdvPageEvent* get_OnBeginPage() { return _onBeginPage; }
    AdvPageEvent* get_OnUpdatePageText() { return _onUpdatePageText; }
    String* get_CharacterLabel() { return _characterLabel; }
    void set_CharacterLabel(String* label) { _characterLabel = label; }
    int32_t get_CurrentTextLength() { return _currentTextLength; }
    void set_CurrentTextLength(int32_t length) { _currentTextLength = length; }

    static void Describe(ri2var::ClassBuilder<AdvPageController>& c);
};
} // namespace Zurad
