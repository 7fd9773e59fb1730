#pragma once

// The calendar's month pages: App.MonthPageBuilder makes the pages of today's
// month and its two neighbours when the screen starts and owns the month shown;
// App.MonthPager, the scroll view holding them, snaps a swipe to the nearest page
// and, when it lands on a neighbour, turns the month: the farthest page goes, a
// new one comes on the other side, and the pages and their container shift back
// so that the month shown is again in the middle.

#include "External/ManagedRuntime/DateTime.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/UI/Controls/ScrollRect.h"

namespace App
{
struct MonthPageBuilder : RovedEngine::MonoBehaviour
{
    static inline System::DateTime CurrentMonth;
    static constexpr float kPageWidth = 750.0f;

    void Start();
    static System::DateTime get_CurrentMonth() { return CurrentMonth; }
    static void set_CurrentMonth(System::DateTime month) { CurrentMonth = month; }
    static void Describe(ri2var::ClassBuilder<MonthPageBuilder>& c);
};

struct MonthPager : RovedEngine::UI::ScrollRect
{
    float pageWidth;
    int32_t lastPage;

    // A flick this far in the pointer's last event turns a page that moved less than half.
    static constexpr float kFlickDelta = 5.0f;

    void Ctor();
    void OnBeginDrag(RovedEngine::UI::PointerEventData* eventData);
    void OnEndDrag(RovedEngine::UI::PointerEventData* eventData);
    // The page the drag ends on: the content's x in pages, rounded half to even,
    // moved one more by a flick when it is still the last page.
    static int32_t PageAfterDrag(float contentX, float pageWidth, int32_t lastPage, float deltaX);
    static void Describe(ri2var::ClassBuilder<MonthPager>& c);

private:
    void TurnMonth(int32_t direction);
};

// The prefab of a month page; InvalidCastException when the resource is no game object.
RovedEngine::GameObject* LoadMonthPagePrefab();
// A page for the month, under the parent, size (750, height), scale one, at x, y, z.
RovedEngine::GameObject* MakeMonthPage(RovedEngine::GameObject* prefab, System::DateTime month,
                                       RovedEngine::Transform* parent, float height, RovedEngine::Vector3 at);
} // namespace App
