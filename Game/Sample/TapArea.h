#pragma once

// Sample.TapArea: the screen-wide element of the story's canvas that takes the
// taps the event system delivers and hands each click to the headless UI manager
// as a tap, printing "[ui] click TapArea at X,Y" in the input's points. It is a
// graphic only to be hit: its mesh is empty, so the canvas leaves it out of every
// batch and the screen is never blended with an invisible quad.

#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/EventSystems/EventHandlers.h"

namespace Sample
{
struct TapArea : RovedEngine::UI::Graphic
{
    void OnPopulateMesh(RovedEngine::UI::VertexHelper* vh);
    void OnPointerClick(RovedEngine::UI::PointerEventData* eventData);
    static void Describe(ri2var::ClassBuilder<TapArea>& c);
};

constexpr const char kTapAreaClassName[] = "TapArea";
} // namespace Sample
