#pragma once

// Sample.TapArea: the screen-wide, transparent element of the story's canvas that
// takes the taps the event system delivers and hands each click to the headless
// UI manager as a tap, printing "[ui] click TapArea at X,Y" in the input's points.

#include "Managed/UI/EventSystems/EventHandlers.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace Sample
{
struct TapArea : RovedEngine::UI::UIBehaviour
{
    void OnPointerClick(RovedEngine::UI::PointerEventData* eventData);
    static void Describe(ri2var::ClassBuilder<TapArea>& c);
};

constexpr const char kTapAreaClassName[] = "TapArea";
} // namespace Sample
