#include "Game/App/Lists/RecyclingList.h"

#include "External/ManagedRuntime/ClassLibrary.h"
#include "Game/App/AppText.h"

#include <algorithm>

using namespace ri2var;
using RovedEngine::UI::LayoutElement;

namespace App
{
// ---- RowRange, the cell and the data source ----

int32_t RowRange::get_Last() const
{
    if (count <= 0)
        Throw<System::InvalidOperationException>("The row range is empty: it has no last row.");
    return start + count - 1;
}

void RowRange::Describe(ClassBuilder<RowRange>& c)
{
    using Self = RowRange;
    c.Name(kAppNamespace, "RowRange")
        .RI2VAR_FIELD(start)
        .RI2VAR_FIELD(count)
        .RI2VAR_METHOD(get_Last)
        .RI2VAR_METHOD(Contains);
}

System::String* RecyclingListCell::get_ReuseIdentifier()
{
    if (className == nullptr)
        className = Str(ClassGetFullName(ObjectGetClass(this)));
    return className;
}

void RecyclingListCell::Describe(ClassBuilder<RecyclingListCell>& c)
{
    using Self = RecyclingListCell;
    c.Name(kAppNamespace, "RecyclingListCell")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(className, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_VIRTUAL(get_ReuseIdentifier);
}

int32_t RecyclingListDataSource::GetRowCount(RecyclingList* list)
{
    return CallVirtual<&RecyclingListDataSource::GetRowCount>(this, list);
}

float RecyclingListDataSource::GetRowHeight(RecyclingList* list, int32_t row)
{
    return CallVirtual<&RecyclingListDataSource::GetRowHeight>(this, list, row);
}

RecyclingListCell* RecyclingListDataSource::GetCellForRow(RecyclingList* list, int32_t row)
{
    return CallVirtual<&RecyclingListDataSource::GetCellForRow>(this, list, row);
}

void RecyclingListDataSource::Describe(ClassBuilder<RecyclingListDataSource>& c)
{
    using Self = RecyclingListDataSource;
    c.Name(kAppNamespace, "RecyclingListDataSource")
        .Interface()
        .RI2VAR_METHOD(GetRowCount)
        .RI2VAR_METHOD(GetRowHeight)
        .RI2VAR_METHOD(GetCellForRow);
}

void RowVisibilityEvent::Describe(ClassBuilder<RowVisibilityEvent>& c)
{
    c.Name(kAppNamespace, "RowVisibilityEvent").Parent<RovedEngine::PersistentEventN<int32_t, bool>>();
}

// ---- RecyclingList ----

void RecyclingList::Ctor()
{
    onRowVisibilityChanged = New<RowVisibilityEvent>();
    isEmpty = true;
    cleanCumulativeIndex = -1;
}

void RecyclingList::set_DataSource(RecyclingListDataSource* source)
{
    dataSource = source;
    requiresReload = true;
}

LayoutElement* RecyclingList::MakeSpacer(const char* name)
{
    auto* spacer = New<RovedEngine::GameObject>(Str(name));
    spacer->AddComponent<RovedEngine::RectTransform>();
    auto* element = spacer->AddComponent<LayoutElement>();
    spacer->get_transform()->SetParent(Content(), false);
    return element;
}

void RecyclingList::Awake()
{
    isEmpty = true;
    scrollRect = get_gameObject()->GetComponent<RovedEngine::UI::ScrollRect>();
    layoutGroup = get_gameObject()->GetComponentInChildren<RovedEngine::UI::VerticalLayoutGroup>(true);
    topSpacer = MakeSpacer(TopSpacerName);
    bottomSpacer = MakeSpacer(BottomSpacerName);
    visibleCells = New<System::Collections::Generic::Dictionary<int32_t, RecyclingListCell*>>();
    auto* container = New<RovedEngine::GameObject>(Str(ReuseContainerName));
    reuseContainer = container->AddComponent<RovedEngine::RectTransform>();
    container->get_transform()->SetParent(get_transform(), false);
    container->SetActive(false);
    reusableCells = New<System::Collections::Generic::Dictionary<System::String*, CellList*>>();
}

void RecyclingList::OnEnable()
{
    scrollRect->get_onValueChanged()->AddListener(
        MakeDelegate<RovedEngine::EventCallbackN<RovedEngine::Vector2>, &RecyclingList::OnScrollValueChanged>(this));
}

void RecyclingList::OnDisable()
{
    scrollRect->get_onValueChanged()->RemoveListener(
        MakeDelegate<RovedEngine::EventCallbackN<RovedEngine::Vector2>, &RecyclingList::OnScrollValueChanged>(this));
}

void RecyclingList::Update()
{
    if (requiresReload && dataSource != nullptr)
        Rebuild();
}

void RecyclingList::LateUpdate()
{
    if (requiresRefresh)
        RefreshVisibleRows();
}

float RecyclingList::OwnHeight()
{
    return get_gameObject()->GetComponent<RovedEngine::RectTransform>()->get_rect().height;
}

void RecyclingList::SetContentHeight(float height)
{
    RovedEngine::RectTransform* content = Content();
    content->set_sizeDelta(RovedEngine::Vector2{content->get_sizeDelta().x, height});
}

void RecyclingList::Rebuild()
{
    const int32_t n = dataSource->GetRowCount(this);
    rowHeights = NewArray<float>(uintptr_t(std::max(n, 0)));
    isEmpty = n <= 0;
    if (isEmpty)
    {
        // The count is asked again next frame, until there are rows.
        ClearRows();
        return;
    }
    cumulativeHeights = NewArray<float>(uintptr_t(n));
    cleanCumulativeIndex = -1;
    for (int32_t row = 0; row < n; ++row)
        rowHeights->Data()[row] = dataSource->GetRowHeight(this, row) + (row > 0 ? Spacing() : 0.0f);
    SetContentHeight(GetCumulativeHeight(n - 1));
    ClearRows();
    ShowInitialRows();
    requiresReload = false;
}

float RecyclingList::GetCumulativeHeight(int32_t row)
{
    float* heights = rowHeights->Data();
    float* sums = cumulativeHeights->Data();
    while (cleanCumulativeIndex < row)
    {
        ++cleanCumulativeIndex;
        sums[cleanCumulativeIndex] =
            heights[cleanCumulativeIndex] + (cleanCumulativeIndex > 0 ? sums[cleanCumulativeIndex - 1] : 0.0f);
    }
    return sums[row];
}

int32_t RecyclingList::FindRowAtY(float y)
{
    int32_t lo = 0, hi = get_RowCount() - 1;
    while (lo < hi)
    {
        const int32_t mid = (lo + hi) / 2;
        if (y <= GetCumulativeHeight(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

RowRange RecyclingList::CalculateVisibleRange()
{
    const int32_t first = FindRowAtY(scrollY);
    const int32_t last = FindRowAtY(scrollY + OwnHeight());
    return RowRange{first, last - first + 1};
}

void RecyclingList::ShowInitialRows()
{
    const RowRange range = CalculateVisibleRange();
    for (int32_t row = range.start; row < range.start + range.count; ++row)
        AddRow(row, true);
    visibleRowRange = range;
    UpdateSpacers();
}

void RecyclingList::AddRow(int32_t row, bool atEnd)
{
    RecyclingListCell* cell = dataSource->GetCellForRow(this, row);
    cell->get_transform()->SetParent(Content(), false);
    LayoutElement* element = cell->get_gameObject()->GetComponent<LayoutElement>();
    if (element == nullptr)
        element = cell->get_gameObject()->AddComponent<LayoutElement>();
    element->set_preferredHeight(rowHeights->Data()[row] - (row > 0 ? Spacing() : 0.0f));
    visibleCells->set_Item(row, cell);
    cell->get_transform()->SetSiblingIndex(atEnd ? Content()->get_childCount() - 2 : 1);
    onRowVisibilityChanged->Invoke(row, true);
}

void RecyclingList::HideRow(bool last)
{
    const int32_t row = last ? visibleRowRange.get_Last() : visibleRowRange.start;
    RecyclingListCell* cell = nullptr;
    visibleCells->TryGetValue(row, cell);
    StoreCellForReuse(cell);
    visibleCells->Remove(row);
    --visibleRowRange.count;
    if (!last)
        ++visibleRowRange.start;
    onRowVisibilityChanged->Invoke(row, false);
}

void RecyclingList::ClearRows()
{
    while (visibleCells->get_Count() > 0)
        HideRow(false);
    visibleRowRange = RowRange{0, 0};
}

void RecyclingList::RefreshVisibleRows()
{
    requiresRefresh = false;
    if (isEmpty)
        return;
    const RowRange fresh = CalculateVisibleRange();
    const RowRange old = visibleRowRange;
    const bool overlap = old.count > 0 && fresh.start <= old.get_Last() && fresh.get_Last() >= old.start;
    if (!overlap)
    {
        ClearRows();
        ShowInitialRows();
        return;
    }
    for (int32_t i = 0; i < fresh.start - old.start; ++i)
        HideRow(false);
    for (int32_t i = 0; i < old.get_Last() - fresh.get_Last(); ++i)
        HideRow(true);
    for (int32_t row = old.start - 1; row >= fresh.start; --row)
        AddRow(row, false);
    for (int32_t row = old.get_Last() + 1; row <= fresh.get_Last(); ++row)
        AddRow(row, true);
    visibleRowRange = fresh;
    UpdateSpacers();
}

void RecyclingList::UpdateSpacers()
{
    const int32_t first = visibleRowRange.start;
    const float above = first > 0 ? GetCumulativeHeight(first - 1) : 0.0f;
    topSpacer->set_preferredHeight(above);
    topSpacer->get_gameObject()->SetActive(above > 0);
    const float used = visibleRowRange.count > 0 ? GetCumulativeHeight(visibleRowRange.get_Last()) : above;
    const float below = Content()->get_sizeDelta().y - used - Spacing();
    bottomSpacer->set_preferredHeight(below);
    bottomSpacer->get_gameObject()->SetActive(below > 0);
}

void RecyclingList::StoreCellForReuse(RecyclingListCell* cell)
{
    System::String* identifier = CallVirtual<&RecyclingListCell::get_ReuseIdentifier>(cell);
    if (System::String::IsNullOrEmpty(identifier))
    {
        RovedEngine::Object::Destroy(cell->get_gameObject());
        return;
    }
    CellList* pool = nullptr;
    if (!reusableCells->TryGetValue(identifier, pool))
    {
        pool = New<CellList>();
        reusableCells->set_Item(identifier, pool);
    }
    pool->Add(cell);
    cell->get_transform()->SetParent(reuseContainer, false);
}

RecyclingListCell* RecyclingList::TakeReusableCell(System::String* reuseIdentifier)
{
    CellList* pool = nullptr;
    if (!reusableCells->TryGetValue(reuseIdentifier, pool) || pool->get_Count() == 0)
        return nullptr;
    RecyclingListCell* cell = pool->get_Item(0);
    pool->RemoveAt(0);
    return cell;
}

RecyclingListCell* RecyclingList::FindCellOfRow(int32_t row)
{
    RecyclingListCell* cell = nullptr;
    visibleCells->TryGetValue(row, cell);
    return cell;
}

void RecyclingList::NotifyRowHeightChanged(int32_t row)
{
    float* heights = rowHeights->Data();
    const float old = heights[row];
    heights[row] = dataSource->GetRowHeight(this, row) + (row > 0 ? Spacing() : 0.0f);
    cleanCumulativeIndex = std::min(cleanCumulativeIndex, row - 1);
    if (RecyclingListCell* cell = FindCellOfRow(row))
        cell->get_gameObject()->GetComponent<LayoutElement>()->set_preferredHeight(heights[row] -
                                                                                   (row > 0 ? Spacing() : 0.0f));
    SetContentHeight(Content()->get_sizeDelta().y + heights[row] - old);
    requiresRefresh = true;
}

float RecyclingList::get_ScrollableHeight()
{
    return Content()->get_sizeDelta().y - OwnHeight();
}

void RecyclingList::OnScrollValueChanged(RovedEngine::Vector2 position)
{
    scrollY = (1.0f - position.y) * get_ScrollableHeight();
    requiresRefresh = true;
}

void RecyclingList::set_ScrollY(float value)
{
    if (isEmpty)
        return;
    const float clamped = std::clamp(value, 0.0f, GetScrollYForRow(get_RowCount() - 1, true));
    if (clamped == scrollY)
        return;
    scrollY = clamped;
    requiresRefresh = true;
    scrollRect->set_verticalNormalizedPosition(1.0f - scrollY / get_ScrollableHeight());
}

// A row past the end stands for the last row: asking for row 10 of five rows
// gives the last row's place instead of reading past the heights.
float RecyclingList::GetScrollYForRow(int32_t row, bool above)
{
    row = std::clamp(row, 0, get_RowCount() - 1);
    return GetCumulativeHeight(row) - (above ? rowHeights->Data()[row] : 0.0f);
}

void RecyclingList::Describe(ClassBuilder<RecyclingList>& c)
{
    using Self = RecyclingList;
    c.Name(kAppNamespace, "RecyclingList")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(onRowVisibilityChanged)
        .RI2VAR_FIELD(dataSource, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(requiresReload, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(layoutGroup, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(scrollRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(topSpacer, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(bottomSpacer, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(rowHeights, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(cumulativeHeights, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(cleanCumulativeIndex, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(visibleCells, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(visibleRowRange, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(reuseContainer, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(reusableCells, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(scrollY, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(requiresRefresh, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(isEmpty, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_DataSource)
        .RI2VAR_METHOD(set_DataSource)
        .RI2VAR_METHOD(TakeReusableCell)
        .RI2VAR_METHOD(get_IsEmpty)
        .RI2VAR_METHOD(set_IsEmpty)
        .RI2VAR_METHOD(Rebuild)
        .RI2VAR_METHOD(FindCellOfRow)
        .RI2VAR_METHOD(get_VisibleRowRange)
        .RI2VAR_METHOD(NotifyRowHeightChanged)
        .RI2VAR_METHOD(get_ScrollableHeight)
        .RI2VAR_METHOD(get_ScrollY)
        .RI2VAR_METHOD(set_ScrollY)
        .RI2VAR_METHOD(GetScrollYForRow)
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(OnEnable, kMethodPrivate)
        .RI2VAR_METHOD(OnDisable, kMethodPrivate)
        .RI2VAR_METHOD(OnScrollValueChanged);
}
} // namespace App
