/*
 * Keeps three month pages side by side, with the one for MonthPageBuilder's CurrentMonth in the
 * middle. The builder creates them at start; the pager then turns each finished drag into a page
 * number and, for any page but 0, replaces one page and shifts the others. Pages are found by
 * names made from their month, so CurrentMonth and the pages in the scene must change together.
 */
#include "Game/App/Schedule/MonthPager.h"

#include "Game/App/AppText.h"
#include "Game/App/Schedule/CalendarPage.h"
#include "Game/App/Schedule/ScheduleNames.h"
#include "Managed/Engine/Loading/Resources.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Transform/RectTransform.h"

#include <cmath>
#include <cstdio>

using namespace ri2var;
namespace Names = App::ScheduleNames;
using RovedEngine::Vector3;

namespace App
{
namespace
{
// The engine's numbering of a RectTransform's axes.
constexpr int32_t kPageAxisHorizontal = 0;
constexpr int32_t kPageAxisVertical = 1;

// Only year and month count. AddMonths shortens the day where needed, so 2024-01-31 plus one month
// is 2024-02-29 and no month is skipped.
std::string PageOf(System::DateTime month)
{
    return CalendarPage::PageName(month.get_Year(), month.get_Month());
}

void LogPagerValue(const char* label, double value)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s %g", label, value);
    Log(line);
}
} // namespace

RovedEngine::GameObject* LoadMonthPagePrefab()
{
    RovedEngine::Object* loaded = RovedEngine::Resources::Load(Str(Names::PagePrefabPath));
    return Cast<RovedEngine::GameObject>(reinterpret_cast<System::Object*>(loaded));
}

// The copy is renamed at once because CalendarPage::Start reads its month from the name. It is
// then looked up again by that name, so no other page for the same month may be in the scene.
RovedEngine::GameObject* MakeMonthPage(RovedEngine::GameObject* prefab, System::DateTime month,
                                       RovedEngine::Transform* parent, float height, Vector3 at)
{
    RovedEngine::GameObject* copy = RovedEngine::Object::Instantiate(prefab);
    const std::string name = PageOf(month);
    copy->set_name(Str(name));
    RovedEngine::GameObject* page = FindRequiredObject(name);
    // The parent comes first: the sizes are worked out against the parent's rectangle and the
    // position is relative to it. False keeps the local values instead of the world ones.
    page->get_transform()->SetParent(parent, false);
    RovedEngine::RectTransform* rect = RectTransformOf(page);
    rect->SetSizeWithCurrentAnchors(kPageAxisHorizontal, MonthPageBuilder::kPageWidth);
    rect->SetSizeWithCurrentAnchors(kPageAxisVertical, height);
    rect->set_localScale(Vector3{1, 1, 1});
    rect->set_localPosition(at);
    return page;
}

// ---- MonthPageBuilder ----

void MonthPageBuilder::Start()
{
    const System::DateTime today = System::DateTime::get_Today();
    // Set before the pages are made; TurnMonth later derives the names of all three from it.
    CurrentMonth = today;
    RovedEngine::GameObject* prefab = LoadMonthPagePrefab();
    RovedEngine::GameObject* reference = FindRequiredObject(Names::ReferenceObjectName);
    const Vector3 at = reference->get_transform()->get_localPosition();
    const float height = RectTransformOf(reference)->get_rect().height;
    struct Slot
    {
        System::DateTime month;
        float offset;
    };
    // In March 2024 this puts March at the reference's x, April 750 to the right and February 750
    // to the left.
    for (const Slot& slot : {Slot{today, 0.0f}, Slot{today.AddMonths(1), kPageWidth}, Slot{today.AddMonths(-1), -kPageWidth}})
        MakeMonthPage(prefab, slot.month, get_transform(), height, Vector3{at.x + slot.offset, at.y, at.z});
}

void MonthPageBuilder::Describe(ClassBuilder<MonthPageBuilder>& c)
{
    using Self = MonthPageBuilder;
    c.Name(kAppNamespace, "MonthPageBuilder")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(get_CurrentMonth);
}

// ---- MonthPager ----

void MonthPager::Ctor()
{
    // The scroll view's own constructor must run before the fields added here are set.
    ScrollRect::Ctor();
    // Pages are made kPageWidth wide while the pager snaps and shifts by pageWidth, so the two
    // must stay equal.
    pageWidth = MonthPageBuilder::kPageWidth;
    lastPage = 0;
}

void MonthPager::OnBeginDrag(RovedEngine::UI::PointerEventData* eventData)
{
    ScrollRect::OnBeginDrag(eventData);
}

// With width 750 and last page 0, x -400 rounds to page -1. At x -100 the rounding gives 0, but a
// last delta of -8 makes it -1, while one of -3 leaves it at 0. The flick counts only when
// rounding changed nothing, so it never adds to a page already turned.
int32_t MonthPager::PageAfterDrag(float contentX, float width, int32_t last, float deltaX)
{
    int32_t page = RovedEngine::Mathf::RoundToInt(contentX / width);
    if (page == last && std::fabs(deltaX) >= kFlickDelta)
        page += int32_t(RovedEngine::Mathf::Sign(deltaX));
    return page;
}

void MonthPager::OnEndDrag(RovedEngine::UI::PointerEventData* eventData)
{
    ScrollRect::OnEndDrag(eventData);
    // Without this the inertia left from the drag would carry the content away from the page it is
    // snapped to below.
    StopMovement();
    RovedEngine::RectTransform* content = get_content();
    const RovedEngine::Vector2 position = content->get_anchoredPosition();
    const int32_t page = PageAfterDrag(position.x, pageWidth, lastPage, eventData->delta.x);
    LogPagerValue("pager content x", position.x);
    LogPagerValue("pager page x", double(page) * pageWidth);
    LogPagerValue("pager page", page);
    LogPagerValue("pager page width", pageWidth);
    // Snaps x to a whole page, such as -750 for page -1, and leaves y alone.
    content->set_anchoredPosition(RovedEngine::Vector2{float(page) * pageWidth, position.y});
    lastPage = page;
    if (page == 0)
        return;
    if (page > 0)
        Log("pager turns back a month");
    // The content moved left (page below 0): the next month comes into view.
    TurnMonth(page < 0 ? 1 : -1);
}

// Direction is 1 for the next month and -1 for the previous one. From March with 1, the pages are
// February at -750, March at 0 and April at 750; February goes, May is made at 750, and the shift
// leaves March at -750 and April at 0.
void MonthPager::TurnMonth(int32_t direction)
{
    RovedEngine::GameObject* prefab = LoadMonthPagePrefab();
    RovedEngine::GameObject* container = FindRequiredObject(Names::PageContainerName);
    const System::DateTime current = MonthPageBuilder::get_CurrentMonth();
    // The three lookups use the old month, so they come before CurrentMonth is changed.
    RovedEngine::GameObject* shown = FindRequiredObject(PageOf(current));
    RovedEngine::GameObject* kept = FindRequiredObject(PageOf(current.AddMonths(direction)));
    // Destroy takes effect at the end of the frame, so this page can still be found by name
    // meanwhile. The new page's month is three away, so their names do not clash.
    RovedEngine::Object::Destroy(FindRequiredObject(PageOf(current.AddMonths(-direction))));
    MonthPageBuilder::set_CurrentMonth(current.AddMonths(direction));
    const Vector3 at = container->get_transform()->get_localPosition();
    const float height = RectTransformOf(container)->get_rect().height;
    // Read before the loop below moves the page, since the new page's place is worked out from it.
    const float shownX = shown->get_transform()->get_localPosition().x;
    const float step = float(direction) * pageWidth;
    MakeMonthPage(prefab, MonthPageBuilder::get_CurrentMonth().AddMonths(direction), container->get_transform(),
                  height, Vector3{shownX + step, at.y, at.z});
    // Putting the container back at 0 and moving the pages by one step cancel out on screen, so
    // the month just reached stays in view.
    container->get_transform()->set_localPosition(Vector3{0, at.y, at.z});
    // The new page is left out because it was made at its final place.
    for (RovedEngine::GameObject* page : {shown, kept})
    {
        RovedEngine::Transform* transform = page->get_transform();
        transform->set_localPosition(Vector3{transform->get_localPosition().x - step, at.y, at.z});
    }
}

void MonthPager::Describe(ClassBuilder<MonthPager>& c)
{
    using Self = MonthPager;
    // The overrides are registered so that the engine's drag events reach this class instead of
    // the plain scroll view.
    c.Name(kAppNamespace, "MonthPager")
        .Parent<RovedEngine::UI::ScrollRect>()
        .RI2VAR_FIELD(pageWidth)
        .RI2VAR_FIELD(lastPage, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(OnBeginDrag)
        .RI2VAR_OVERRIDE(OnEndDrag);
}
} // namespace App
