/*
 * Receives clicks as a UI graphic without geometry, converts their position to points and passes
 * the height to the headless UI manager as a tap.
 */
#include "Game/Sample/TapArea.h"

#include "Game/ADV/Headless/AdvHeadlessViews.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/Engine/Debug.h"
#include "Managed/UI/Core/VertexHelper.h"

#include <cmath>
#include <string>

using namespace ri2var;

namespace Sample
{
void TapArea::OnPopulateMesh(RovedEngine::UI::VertexHelper* vh)
{
    // Nothing is added after the clear, so the mesh stays empty.
    vh->Clear();
}

void TapArea::OnPointerClick(RovedEngine::UI::PointerEventData* eventData)
{
    // The manager is looked up at each click; without one the click is dropped and not logged.
    auto manager = RovedEngine::Object::FindObjectOfType<Zurad::AdvHeadlessUiManager>();
    if (manager.Get() == nullptr)
        return;
    // Touches count pixels up from the bottom; the input and the bands count points down from the top.
    const float pixelsPerPoint = manager->get_PixelsPerPoint();
    const float x = eventData->position.x / pixelsPerPoint;
    // At 2 pixels to a point on a screen 600 points high, a click at pixel (300, 1000) becomes x
    // 150 and y 600 - 500 = 100.
    const float y = manager->get_ScreenHeight() - eventData->position.y / pixelsPerPoint;
    RovedEngine::Debug::Log(StringNew(("[ui] click " + StringToUTF8(get_gameObject()->get_name()) + " at " +
                                       std::to_string(std::lround(x)) + "," + std::to_string(std::lround(y)))
                                          .c_str()));
    // The tap carries the unrounded y; x serves only the log.
    manager->AddTap(y);
}

void TapArea::Describe(ClassBuilder<TapArea>& c)
{
    using Self = TapArea;
    c.Name(kSampleNamespace, kTapAreaClassName)
        .Parent<RovedEngine::UI::Graphic>()
        .Implements<RovedEngine::UI::IPointerClickHandler>()
        .Override<Overload<Self, void(RovedEngine::UI::VertexHelper*)>(&Self::OnPopulateMesh)>("OnPopulateMesh",
                                                                                               kMethodFamily)
        .RI2VAR_METHOD(OnPointerClick);
}
} // namespace Sample
