#pragma once

// App.RecyclingList: a vertical list for long data of varying row heights where
// only the rows in view exist as cells; rows leaving the view park their cells in
// a pool per kind, handed out again for rows coming in, and two empty spacers
// stand for the rows above and below so that the scroll content is exactly as
// tall as all rows. A data source gives the row count, each row's height and the
// cell for a row; the list raises an event for each row shown or hidden.
//
// It sits on a vertical scroll view; a vertical layout group on the content places
// the cells, each sized by a layout element.

#include "External/ManagedRuntime/Collections.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Layout/LayoutFitters.h"
#include "Managed/UI/Layout/LayoutGroups.h"

namespace App
{
struct RecyclingList;

struct RowRange
{
    int32_t start;
    int32_t count;

    // start + count - 1; InvalidOperationException for an empty range.
    int32_t get_Last() const;
    bool Contains(int32_t row) const { return start <= row && row < start + count; }
    static void Describe(ri2var::ClassBuilder<RowRange>& c);
};

struct RecyclingListCell : RovedEngine::MonoBehaviour
{
    // The class name, made once per cell: the pool asks for it at every row shown.
    System::String* className;

    // The kind a cell is pooled by: the cell's class by default; empty, never pooled.
    System::String* get_ReuseIdentifier();
    static void Describe(ri2var::ClassBuilder<RecyclingListCell>& c);
};

struct RecyclingListDataSource : System::Object
{
    int32_t GetRowCount(RecyclingList* list);
    float GetRowHeight(RecyclingList* list, int32_t row);
    RecyclingListCell* GetCellForRow(RecyclingList* list, int32_t row);
    static void Describe(ri2var::ClassBuilder<RecyclingListDataSource>& c);
};

struct RowVisibilityEvent : RovedEngine::PersistentEventN<int32_t, bool>
{
    void Ctor() { RovedEngine::PersistentEventN<int32_t, bool>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<RowVisibilityEvent>& c);
};

using CellList = System::Collections::Generic::List<RecyclingListCell*>;

struct RecyclingList : RovedEngine::MonoBehaviour
{
    RowVisibilityEvent* onRowVisibilityChanged;
    RecyclingListDataSource* dataSource;
    bool requiresReload;
    RovedEngine::UI::VerticalLayoutGroup* layoutGroup;
    RovedEngine::UI::ScrollRect* scrollRect;
    RovedEngine::UI::LayoutElement* topSpacer;
    RovedEngine::UI::LayoutElement* bottomSpacer;
    ri2var::Array<float>* rowHeights;
    ri2var::Array<float>* cumulativeHeights;
    int32_t cleanCumulativeIndex;
    System::Collections::Generic::Dictionary<int32_t, RecyclingListCell*>* visibleCells;
    RowRange visibleRowRange;
    RovedEngine::RectTransform* reuseContainer;
    System::Collections::Generic::Dictionary<System::String*, CellList*>* reusableCells;
    float scrollY;
    bool requiresRefresh;
    bool isEmpty;

    static constexpr const char* TopSpacerName = "TopSpacer";
    static constexpr const char* BottomSpacerName = "BottomSpacer";
    static constexpr const char* ReuseContainerName = "ReusableCells";

    void Ctor();
    RecyclingListDataSource* get_DataSource() { return dataSource; }
    void set_DataSource(RecyclingListDataSource* source);
    RecyclingListCell* TakeReusableCell(System::String* reuseIdentifier);
    bool get_IsEmpty() { return isEmpty; }
    void set_IsEmpty(bool value) { isEmpty = value; }
    void Rebuild();
    RecyclingListCell* FindCellOfRow(int32_t row);
    RowRange get_VisibleRowRange() { return visibleRowRange; }
    void NotifyRowHeightChanged(int32_t row);
    float get_ScrollableHeight();
    float get_ScrollY() { return scrollY; }
    void set_ScrollY(float value);
    float GetScrollYForRow(int32_t row, bool above);

    void Awake();
    void Update();
    void LateUpdate();
    void OnEnable();
    void OnDisable();
    void OnScrollValueChanged(RovedEngine::Vector2 position);

    float GetCumulativeHeight(int32_t row);
    int32_t FindRowAtY(float y);
    RowRange CalculateVisibleRange();
    void RefreshVisibleRows();
    int32_t get_RowCount() { return rowHeights != nullptr ? rowHeights->get_Length() : 0; }

    static void Describe(ri2var::ClassBuilder<RecyclingList>& c);

private:
    RovedEngine::RectTransform* Content() { return scrollRect->get_content(); }
    float Spacing() { return layoutGroup->get_spacing(); }
    float OwnHeight();
    void SetContentHeight(float height);
    RovedEngine::UI::LayoutElement* MakeSpacer(const char* name);
    void ClearRows();
    void ShowInitialRows();
    void AddRow(int32_t row, bool atEnd);
    void HideRow(bool last);
    void UpdateSpacers();
    void StoreCellForReuse(RecyclingListCell* cell);
};
} // namespace App
