/*
 * Builds the selection and paging widgets of the UI: an indexed toggle group, a scrolling list, a
 * paged grid, and a category bar on top of the paged grid. Control runs from a toggle's
 * notification through the group, which keeps one index selected and raises its own event, to the
 * page or category handler that rebuilds the items. GridPages and CategoryGridPage add their
 * handler to a group only once and keep the latest callback in a field. Since pages and groups
 * call each other, flags stop the same change from being handled twice. GridPages needs Init
 * before CreateItems, because Init stores the item count and callback that a page is built from.
 */
#include "Game/ADV/UILib/ListView.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/Graphics/Text.h"

#include <algorithm>

using namespace ri2var;
using RovedEngine::GameObject;
using RovedEngine::RectTransform;
using RovedEngine::Vector2;
using RovedEngine::UI::Toggle;

namespace Zurad
{
// ---- ToggledGroupIndexed ----

void ToggledGroupIndexedEvent::Describe(ClassBuilder<ToggledGroupIndexedEvent>& c)
{
    // A concrete class closed over int32_t, so that the group's event can be a serialized field of
    // the component. The argument is the newly selected index.
    c.Name("Zurad", "ToggledGroupIndexedEvent").Parent<RovedEngine::PersistentEvent1<int32_t>>().Serializable();
}

// Describes the small listener object that stands between one toggle and its group. A toggle's
// notification carries only a bool, so the link remembers which toggle it came from and which
// group to tell.
void ToggledGroupIndexed::ToggleLink::Describe(ClassBuilder<ToggleLink>& c)
{
    using Self = ToggleLink;
    c.Name("Zurad", "ToggledGroupIndexed/ToggleLink").RI2VAR_FIELD(owner).RI2VAR_FIELD(toggle).RI2VAR_METHOD(Invoke);
}

// Sets the defaults of a new component: the first selection is silent, the selected toggle cannot
// be clicked again, and Prev and Next wrap around.
void ToggledGroupIndexed::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    toggles = New<ToggleList>();
    isSilentFirstIndex = true;
    disableSelected = true;
    isLoop = true;
    // -1 means that nothing is selected yet, so a later SetIndex(0) counts as a change and raises
    // the event.
    currentIndex = -1;
    onValueChanged = New<ToggledGroupIndexedEvent>();
}

// Gives each toggle its own link object as listener. Both the toggles listed at Start and those
// passed to Add come through here.
void ToggledGroupIndexed::Subscribe(Toggle* toggle)
{
    auto* link = New<ToggleLink>();
    link->owner = this;
    link->toggle = toggle;
    toggle->onValueChanged->AddListener(MakeDelegate<RovedEngine::EventCallbackN<bool>, &ToggleLink::Invoke>(link));
}

void ToggledGroupIndexed::Start()
{
    for (Toggle* toggle : *toggles)
        Subscribe(toggle);
    // With the index stored beforehand, the SetIndex below still switches the toggles but finds no
    // change and raises no event. Without it, currentIndex is still -1 on a fresh group, and a
    // first index of 0 is reported to the listeners.
    if (isSilentFirstIndex)
        currentIndex = firstIndex;
    SetIndex(firstIndex);
    // The member function travels as the type of the integral_constant argument, because
    // MakeDelegate takes it as a template argument, which must be a compile-time constant. Buttons
    // that do not exist are skipped, so each of the four is optional.
    auto wire = [&](RovedEngine::UI::Button* button, auto move) {
        if (ToolKit::Exists(button))
            button->get_onClick()->AddListener(MakeDelegate<RovedEngine::EventCallback, decltype(move)::value>(this));
    };
    wire(button1, std::integral_constant<void (ToggledGroupIndexed::*)(), &ToggledGroupIndexed::Prev>{});
    wire(button2, std::integral_constant<void (ToggledGroupIndexed::*)(), &ToggledGroupIndexed::Next>{});
    wire(button3, std::integral_constant<void (ToggledGroupIndexed::*)(), &ToggledGroupIndexed::First>{});
    wire(button4, std::integral_constant<void (ToggledGroupIndexed::*)(), &ToggledGroupIndexed::Last>{});
}

// Selects one toggle and switches the others off, then raises the event if the index really
// changed. An index past the end is ignored. A negative one passes the test, matches no toggle and
// so leaves them all off.
void ToggledGroupIndexed::SetIndex(int32_t index)
{
    const int32_t count = toggles->get_Count();
    if (index >= count)
        return;
    // The toggles' own notifications would select the toggle being switched off
    // again: they are not listened to while the group sets them.
    const bool wasChanging = isChanging;
    isChanging = true;
    for (int32_t i = 0; i < count; ++i)
    {
        // The toggles are set even when the index is already current, so the call also repairs
        // their state. With disableSelected the chosen toggle stops taking clicks, and the one
        // chosen before takes them again.
        Toggle* toggle = toggles->get_Item(i);
        toggle->set_isOn(i == index);
        if (disableSelected)
            toggle->set_interactable(i != index);
    }
    // Restores the earlier value instead of writing false: when the call comes from
    // OnToggleChanged, the flag has to stay set until that method ends.
    isChanging = wasChanging;
    // The index is stored before the event is raised, so a listener reads the new selection. A
    // listener that calls SetIndex with the same index finds no change here, which ends the
    // recursion.
    if (index != currentIndex)
    {
        currentIndex = index;
        onValueChanged->Invoke(index);
    }
}

// Handles a toggle that changed outside SetIndex, whether it went on or off. If disableSelected is
// off and the selected toggle 2 is clicked off, SetIndex(2) switches it on again and raises no
// event, since the index is still 2.
void ToggledGroupIndexed::OnToggleChanged(Toggle* toggle)
{
    if (isChanging)
        return;
    isChanging = true;
    SetIndex(toggles->IndexOf(toggle));
    isChanging = false;
}

// Appends the toggle without selecting it. Its position in the list becomes its index, so the
// order of the Add calls decides what the event reports.
void ToggledGroupIndexed::Add(Toggle* toggle)
{
    toggles->Add(toggle);
    Subscribe(toggle);
}

// Shows or hides the four navigation buttons together; GridPages hides them this way when there is
// no second page.
void ToggledGroupIndexed::SetActiveButtons(bool active)
{
    for (RovedEngine::UI::Button* button : {button1, button2, button3, button4})
        if (ToolKit::Exists(button))
            button->get_gameObject()->SetActive(active);
}

void ToggledGroupIndexed::Prev()
{
    const int32_t count = toggles->get_Count();
    if (count == 0)
        return;
    // With 5 toggles, index 0 goes to 4 when looping and stays at 0 otherwise. The -1 of an empty
    // selection is treated like 0.
    SetIndex(currentIndex <= 0 ? (isLoop ? count - 1 : 0) : currentIndex - 1);
}

void ToggledGroupIndexed::Next()
{
    const int32_t count = toggles->get_Count();
    if (count == 0)
        return;
    // From -1 this gives 0, the first toggle. With 5 toggles, index 4 gives 5, which becomes 0
    // when looping and 4 otherwise.
    int32_t index = currentIndex + 1;
    if (index >= count)
        index = isLoop ? 0 : count - 1;
    SetIndex(index);
}

void ToggledGroupIndexed::First()
{
    if (toggles->get_Count() > 0)
        SetIndex(0);
}

void ToggledGroupIndexed::Last()
{
    if (toggles->get_Count() > 0)
        SetIndex(toggles->get_Count() - 1);
}

// Registers the component with the type system. An Attribute call applies to the field named just
// before it, so a new field must not be put between a field and its attributes. The
// FormerlySerializedAs names let data saved under the underscored names still load, and the
// runtime state is marked as not serialized.
void ToggledGroupIndexed::Describe(ClassBuilder<ToggledGroupIndexed>& c)
{
    using Self = ToggledGroupIndexed;
    c.Name("Zurad", "ToggledGroupIndexed")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/ToggledGroupIndexd")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(toggles, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_toggles")
        .RI2VAR_FIELD(firstIndex, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_firstIndex")
        .RI2VAR_FIELD(isSilentFirstIndex, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_isSilentFirstIndex")
        .RI2VAR_FIELD(disableSelected, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_disableSelected")
        .RI2VAR_FIELD(isLoop, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_isLoop")
        .RI2VAR_FIELD(button1, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_button1")
        .RI2VAR_FIELD(button2, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_button2")
        .RI2VAR_FIELD(button3, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_button3")
        .RI2VAR_FIELD(button4, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_button4")
        .RI2VAR_FIELD(currentIndex, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(onValueChanged, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_onValueChanged")
        .RI2VAR_FIELD(isChanging, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(SetIndex)
        .RI2VAR_METHOD(Add)
        .RI2VAR_METHOD(ClearToggles)
        .RI2VAR_METHOD(SetActiveButtons)
        .RI2VAR_METHOD(Prev)
        .RI2VAR_METHOD(Next)
        .RI2VAR_METHOD(First)
        .RI2VAR_METHOD(Last)
        .RI2VAR_METHOD(OnToggleChanged)
        .RI2VAR_METHOD(get_Count)
        .RI2VAR_METHOD(get_Toggles)
        .RI2VAR_METHOD(get_CurrentIndex)
        .RI2VAR_METHOD(get_OnValueChanged);
}

// ---- ListView ----

void ListView::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    disableScrollWhenFits = true;
    items = New<GameObjectList>();
}

ri2var::Ref<RovedEngine::UI::ScrollRect> ListView::get_ScrollRect()
{
    if (scrollRect == nullptr)
        scrollRect = get_gameObject()->GetComponent<RovedEngine::UI::ScrollRect>();
    return scrollRect;
}

// Takes the content from the scroll rect on first use and keeps it, so a content assigned to the
// scroll rect afterwards is not picked up here.
RectTransform* ListView::get_Content()
{
    if (this->content == nullptr)
        this->content = get_ScrollRect()->get_content();
    return content;
}

RectTransform* ListView::get_ViewRect()
{
    if (viewRect == nullptr)
        viewRect = get_gameObject()->GetComponent<RectTransform>();
    return viewRect;
}

// Finds the align group on the content object. A failed search is logged and not remembered, so
// the next call searches again, and a group added in the meantime is found.
AlignGroup* ListView::get_LayoutGroup()
{
    if (!ToolKit::Exists(layoutGroup))
    {
        layoutGroup = get_Content()->get_gameObject()->GetComponent<AlignGroup>();
        if (!ToolKit::Exists(layoutGroup))
            RovedEngine::Debug::LogError(Str(kNoAlignGroupMessage));
    }
    return layoutGroup;
}

// Replaces the whole list with count instances of the prefab. A count of 0 leaves it empty but
// still lays it out.
void ListView::CreateItems(int32_t count, ItemCallback* callback)
{
    ClearItems();
    for (int32_t i = 0; i < count; ++i)
    {
        GameObject* item = ToolKit::AddChildPrefab(get_Content(), itemPrefab);
        // The item is recorded before the callback runs, so the callback already finds it in the
        // list at its own index.
        items->Add(item);
        if (callback != nullptr)
            callback->Invoke(item, i);
    }
    // Laid out once after the loop, when the callbacks have filled the items and may have changed
    // their size.
    Reposition();
}

void ListView::ClearItems()
{
    items->Clear();
    ToolKit::DestroyChildren(get_Content());
    // Stops a scroll still in motion, which would otherwise carry the next content away from its
    // start.
    get_ScrollRect()->set_velocity(Vector2{0, 0});
}

// Puts existing objects under the content. They are not entered in the item list and no layout is
// done, so Reposition has to be called afterwards. ClearItems still destroys them, because it
// works on the children of the content.
void ListView::AddItems(GameObjectList* objects)
{
    for (GameObject* item : *objects)
        ToolKit::AddChild(get_Content(), item);
}

// Returns the content to its start, lays it out, and then decides from its size whether scrolling
// is needed. A scrollType of 0 scrolls horizontally and 1 vertically; for other values neither
// axis is touched.
void ListView::Reposition()
{
    RovedEngine::UI::ScrollRect* scroll = get_ScrollRect();
    RectTransform* content = get_Content();
    content->set_anchoredPosition(Vector2{0, 0});
    scroll->set_velocity(Vector2{0, 0});
    // The layout has to come before the size test below, which would otherwise judge the content
    // by its size before the layout. The virtual call reaches the override of the group actually
    // attached.
    CallVirtual<&AlignGroup::Reposition>(get_LayoutGroup());
    // Content that fits still counts as scrollable when disableScrollWhenFits is off.
    const bool inside = IsContentInside() && disableScrollWhenFits;
    if (scrollType == 0)
    {
        scroll->set_horizontal(!inside);
        scroll->set_vertical(false);
        if (centerContent)
        {
            // Fitting content is centred by moving it half of the free space: a view of 500 and a
            // content of 300 give x = 100. Content that scrolls starts at its middle instead.
            if (inside)
                content->set_anchoredPosition(
                    Vector2{(get_ViewRect()->get_sizeDelta().x - content->get_sizeDelta().x) * 0.5f, 0});
            else
                scroll->set_horizontalNormalizedPosition(0.5f);
        }
    }
    else if (scrollType == 1)
    {
        scroll->set_horizontal(false);
        scroll->set_vertical(!inside);
        if (centerContent)
        {
            // The factor is negative because y grows upwards while the content has to move down: a
            // view of 500 and a content of 300 give y = -100.
            if (inside)
                content->set_anchoredPosition(
                    Vector2{0, (get_ViewRect()->get_sizeDelta().y - content->get_sizeDelta().y) * -0.5f});
            else
                scroll->set_verticalNormalizedPosition(0.5f);
        }
    }
    // Switches the whole scroll component off when the content fits, so it takes no drags and does
    // not move the centred content.
    scroll->set_enabled(!inside);
}

// Compares sizes along the scrolling axis only; equal sizes count as fitting. An unknown
// scrollType never fits, so its scroll rect stays enabled.
bool ListView::IsContentInside()
{
    if (scrollType == 0)
        return get_Content()->get_rect().width <= get_ViewRect()->get_rect().width;
    if (scrollType == 1)
        return get_Content()->get_rect().height <= get_ViewRect()->get_rect().height;
    return false;
}

// Shows an arrow at each end beyond which there is hidden content. It polls the scroll position,
// so the arrows follow drags and Reposition alike without an event.
void ListView::Update()
{
    // SetActive is called only when the state differs, so a list at rest causes no activation work
    // on each update.
    auto show = [](GameObject* arrow, bool active) {
        if (ToolKit::Exists(arrow) && arrow->get_activeSelf() != active)
            arrow->SetActive(active);
    };
    if (IsContentInside())
    {
        show(startArrow, false);
        show(endArrow, false);
        return;
    }
    if (scrollType == 1)
    {
        // The vertical position runs from 1 at the top to 0 at the bottom, opposite to the
        // horizontal one, which is 0 at the left. At v = 1 the start arrow is hidden and the end
        // arrow shown.
        const float v = get_ScrollRect()->get_verticalNormalizedPosition();
        show(startArrow, v < 1.0f);
        show(endArrow, v > 0.0f);
    }
    else if (scrollType == 0)
    {
        const float h = get_ScrollRect()->get_horizontalNormalizedPosition();
        show(startArrow, h > 0.0f);
        show(endArrow, h < 1.0f);
    }
}

void ListView::Describe(ClassBuilder<ListView>& c)
{
    using Self = ListView;
    c.Name("Zurad", "ListView")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/ListView")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(scrollType, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_scrollType")
        .RI2VAR_FIELD(itemPrefab, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_itemPrefab")
        .RI2VAR_FIELD(content, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(disableScrollWhenFits, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_disableScrollWhenFits")
        .RI2VAR_FIELD(centerContent, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_centerContent")
        .RI2VAR_FIELD(layoutGroup, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(scrollRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(viewRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(startArrow, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_startArrow")
        .RI2VAR_FIELD(endArrow, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_endArrow")
        .RI2VAR_FIELD(items, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_ItemPrefab)
        .RI2VAR_METHOD(set_ItemPrefab)
        .RI2VAR_METHOD(get_StartArrow)
        .RI2VAR_METHOD(set_StartArrow)
        .RI2VAR_METHOD(get_EndArrow)
        .RI2VAR_METHOD(set_EndArrow)
        .RI2VAR_METHOD(get_Items)
        .RI2VAR_METHOD(CreateItems)
        .RI2VAR_METHOD(ClearItems)
        .RI2VAR_METHOD(AddItems)
        .RI2VAR_METHOD(Reposition)
        .RI2VAR_METHOD(IsContentInside)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}

// ---- GridPages ----

void GridPages::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // -1 marks the page size as not yet calculated; 0 cannot serve for that, since it is a real
    // result when no cell fits.
    maxItemPerPage = -1;
    items = New<GameObjectList>();
}

RectTransform* GridPages::get_RectTransform()
{
    if (!ToolKit::Exists(rectTransform))
        rectTransform = get_gameObject()->GetComponent<RectTransform>();
    return rectTransform;
}

// Counts the cells that fit in a row, with spacing only between them. Cells of 100 with spacing 10
// in a size of 320 need 100, 210, 320 and 430, so the result is 3. Each step adds cell plus
// spacing, and the loop ends only if that sum is positive.
int32_t GridPages::CountCells(float cell, float size, float spacing)
{
    int32_t count = 0;
    while (float(count + 1) * cell + float(count) * spacing <= size)
        ++count;
    return count;
}

// Works out columns times rows from the rectangle and the grid's settings on the first call and
// keeps the result, so later changes of size or spacing do not alter a known page size.
int32_t GridPages::get_MaxItemPerPage()
{
    if (maxItemPerPage >= 0)
        return maxItemPerPage;
    const RovedEngine::Rect area = get_RectTransform()->get_rect();
    const Vector2 cell = grid->get_cellSize();
    const Vector2 spacing = grid->get_spacing();
    // A cell size of zero or less gives no cells and never enters the counting loop, which would
    // not end for it.
    int32_t columns = cell.x > 0 ? CountCells(cell.x, area.width, spacing.x) : 0;
    int32_t rows = cell.y > 0 ? CountCells(cell.y, area.height, spacing.y) : 0;
    using Constraint = RovedEngine::UI::GridLayoutGroup::Constraint;
    // A fixed count can only lower what fits: with 4 columns fitting, 2 rows and a fixed column
    // count of 3, a page holds 6 items.
    if (grid->get_constraint() == Constraint::FixedColumnCount)
        columns = std::min(columns, grid->get_constraintCount());
    else if (grid->get_constraint() == Constraint::FixedRowCount)
        rows = std::min(rows, grid->get_constraintCount());
    maxItemPerPage = columns * rows;
    return maxItemPerPage;
}

// Gives the index of the last page, not the number of pages. With 6 per page, 13 items give 12 / 6
// = 2, and 12 items give 11 / 6 = 1, so a full last page adds no empty one. A page size of 0 is
// answered first to avoid dividing by it.
int32_t GridPages::get_MaxPage()
{
    const int32_t perPage = get_MaxItemPerPage();
    return perPage == 0 ? 0 : (itemCount - 1) / perPage;
}

int32_t GridPages::get_NextPageIndex()
{
    return std::min(currentPage + 1, get_MaxPage());
}

int32_t GridPages::get_PrevPageIndex()
{
    return std::max(currentPage - 1, 0);
}

void GridPages::Next()
{
    // On the last page the clamped index equals the current one, so the page is not rebuilt.
    if (get_NextPageIndex() != currentPage)
        CreateItems(get_NextPageIndex());
}

void GridPages::Prev()
{
    if (get_PrevPageIndex() != currentPage)
        CreateItems(get_PrevPageIndex());
}

// Stores the data for the pages and rebuilds the page buttons. The caller still has to open a page
// with CreateItems, as without page toggles the method ends right after storing. The count must be
// stored first, because get_MaxPage reads it.
void GridPages::Init(int32_t count, ItemCallback* callback)
{
    itemCount = count;
    onCreateItem = callback;
    if (!ToolKit::Exists(pageToggles))
        return;
    pageToggles->ClearToggles();
    pageButtonGroup->DestroyAllChildren();
    bool show = false;
    // Buttons are made only from two pages on. A last index of 2 needs 3 buttons, one for each
    // page from 0 to 2.
    if (get_MaxPage() >= 1)
    {
        GameObjectList* buttons = pageButtonGroup->AddChildrenFromPrefab(get_MaxPage() + 1, pageButtonPrefab, nullptr);
        for (GameObject* button : *buttons)
            pageToggles->Add(button->GetComponent<Toggle>());
        // Once: every further subscription would build each page once more per Init.
        if (!isSubscribed)
        {
            pageToggles->get_OnValueChanged()->AddListener(
                MakeDelegate<RovedEngine::EventCallbackN<int32_t>, &GridPages::CreateItems>(this));
            isSubscribed = true;
        }
        pageToggles->SetIndex(0);
        show = true;
    }
    pageToggles->SetActiveButtons(show);
}

// Makes the given page current, selects its button and replaces the items shown. It serves both as
// a direct call and as the listener of the page toggles.
void GridPages::CreateItems(int32_t page)
{
    // Selecting the page's button calls back here for the same page: that page is
    // built once, by the outer call.
    if (isCreating)
        return;
    isCreating = true;
    // Set before the toggles are touched, so other listeners of the page change already read the
    // new page.
    currentPage = page;
    if (ToolKit::Exists(pageToggles))
        pageToggles->SetIndex(page);
    isCreating = false;
    ClearItems();
    const int32_t perPage = get_MaxItemPerPage();
    // The second condition cuts the last page short: with 13 items and 6 per page, page 2 makes
    // item 12 and stops at 13.
    for (int32_t i = 0; i < perPage && page * perPage + i < itemCount; ++i)
    {
        GameObject* item = ToolKit::AddChildPrefab(grid->get_transform(), itemPrefab);
        items->Add(item);
        // The callback gets the index within all items, not the place on the page: the first item
        // of page 2 with 6 per page is 12.
        if (onCreateItem != nullptr)
            onCreateItem->Invoke(item, page * perPage + i);
    }
}

void GridPages::ClearItems()
{
    // The items of the page shown only: a rebuilt page starts an empty list.
    items->Clear();
    ToolKit::DestroyChildren(grid->get_transform());
}

void GridPages::Describe(ClassBuilder<GridPages>& c)
{
    using Self = GridPages;
    c.Name("Zurad", "GridPages")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/GridPages")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(grid, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_grid")
        .RI2VAR_FIELD(itemPrefab, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_itemPrefab")
        .RI2VAR_FIELD(pageToggles, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_pageToggles")
        .RI2VAR_FIELD(pageButtonGroup, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_pageButtonGroup")
        .RI2VAR_FIELD(pageButtonPrefab, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_pageButtonPrefab")
        .RI2VAR_FIELD(rectTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(maxItemPerPage, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(itemCount, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(currentPage, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(items, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(onCreateItem, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(isSubscribed, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(isCreating, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(CreateItems)
        .RI2VAR_METHOD(ClearItems)
        .RI2VAR_METHOD(Next)
        .RI2VAR_METHOD(Prev)
        .RI2VAR_METHOD(get_MaxItemPerPage)
        .RI2VAR_METHOD(get_MaxPage)
        .RI2VAR_METHOD(get_NextPageIndex)
        .RI2VAR_METHOD(get_PrevPageIndex)
        .RI2VAR_METHOD(get_CurrentPage)
        .RI2VAR_METHOD(get_Items)
        .RI2VAR_METHOD(CountCells);
}

// ---- CategoryGridPage ----

void CategoryGridPage::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    categoryIcons = New<System::Collections::Generic::List<RovedEngine::Sprite*>>();
}

// Builds one button per category and reports the starting category through the callback. The array
// is kept by reference, and it must be set before the buttons are made, because
// CreateCategoryButton reads the labels from it.
void CategoryGridPage::Init(Array<String*>* categories, CategoryCallback* callback)
{
    this->categories = categories;
    onChangeCategory = callback;
    categoryToggles->ClearToggles();
    categoryButtonGroup->DestroyAllChildren();
    const int32_t count = categories != nullptr ? categories->get_Length() : 0;
    // A single category offers no choice, so it gets no button; a null array counts as empty.
    if (count > 1)
    {
        GameObjectList* buttons = categoryButtonGroup->AddChildrenFromPrefab(
            count, categoryButtonPrefab, MakeDelegate<ItemCallback, &CategoryGridPage::CreateCategoryButton>(this));
        for (GameObject* button : *buttons)
            categoryToggles->Add(button->GetComponent<Toggle>());
        categoryToggles->SetIndex(0);
    }
    // Once: the handler calls whichever callback the latest Init gave.
    if (!isSubscribed)
    {
        // On the first Init the handler is added after SetIndex(0), so that selection does not
        // reach it, and the callback runs just once, from the end of this method.
        categoryToggles->get_OnValueChanged()->AddListener(
            MakeDelegate<RovedEngine::EventCallbackN<int32_t>, &CategoryGridPage::OnCategoryChanged>(this));
        isSubscribed = true;
    }
    if (callback != nullptr)
        callback->Invoke(this);
}

// Ignores the index it is given: the callback receives this object and can ask get_CurrentCategory
// for the choice.
void CategoryGridPage::OnCategoryChanged(int32_t)
{
    if (onChangeCategory != nullptr)
        onChangeCategory->Invoke(this);
}

// Fills in a new button's label and icon. The two are independent: a button without a text or an
// image is accepted, and with 3 categories but 2 icons the third button keeps the prefab's sprite.
void CategoryGridPage::CreateCategoryButton(GameObject* button, int32_t index)
{
    auto text = button->GetComponentInChildren<RovedEngine::UI::Text>();
    if (text.Get() != nullptr && this->categories != nullptr && index >= 0 && index < this->categories->get_Length())
        text->set_text(this->categories->Data()[index]);
    auto image = button->GetComponentInChildren<RovedEngine::UI::Image>();
    if (image.Get() != nullptr && index >= 0 && index < categoryIcons->get_Count())
        image->set_sprite(categoryIcons->get_Item(index));
}

String* CategoryGridPage::get_CurrentCategory()
{
    // A negative index (no category chosen yet) reads as no category.
    const int32_t index = categoryToggles->get_CurrentIndex();
    // A missing array or an index past its end also gives the empty string, so the result is not
    // null in these cases.
    if (this->categories == nullptr || index < 0 || index >= this->categories->get_Length())
        return StringEmpty();
    return this->categories->Data()[index];
}

// Meant for the category callback once it knows how many items the category has. Init comes first,
// since the page is cut from the count and filled by the callback stored there.
void CategoryGridPage::OpenCurrentCategory(int32_t count, ItemCallback* callback)
{
    gridPages->Init(count, callback);
    gridPages->CreateItems(0);
}

// Removes the category buttons and the items shown, but keeps the category array, the callback and
// the subscription, so a later Init does not subscribe again.
void CategoryGridPage::Clear()
{
    categoryToggles->ClearToggles();
    categoryButtonGroup->DestroyAllChildren();
    gridPages->ClearItems();
}

// Registers the component. The categories, the callback and the subscription flag are runtime
// state and not serialized, so they have to come from Init each time.
void CategoryGridPage::Describe(ClassBuilder<CategoryGridPage>& c)
{
    using Self = CategoryGridPage;
    c.Name("Zurad", "CategoryGridPage")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/CategoryGirdPage")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(gridPages, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_gridPages")
        .RI2VAR_FIELD(categoryToggles, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_categoryToggles")
        .RI2VAR_FIELD(categoryButtonGroup, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_categoryButtonGroup")
        .RI2VAR_FIELD(categoryButtonPrefab, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_categoryButtonPrefab")
        .RI2VAR_FIELD(categoryIcons, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_categoryIcons")
        .RI2VAR_FIELD(categories, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(onChangeCategory, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(isSubscribed, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(CreateCategoryButton)
        .RI2VAR_METHOD(OpenCurrentCategory)
        .RI2VAR_METHOD(get_CurrentCategory)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(OnCategoryChanged);
}
} // namespace Zurad
