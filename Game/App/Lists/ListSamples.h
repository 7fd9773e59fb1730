#pragma once

// The recycling list's sample screens, each a data source with cells of its own:
// rows whose height a slider in the row changes, fifteen rows of fixed texts
// under two header rows, animated and instant scrolling to fixed places, and
// cells counting how often they came into view. Three have a button opening one
// fixed web page in the system browser.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Game/App/Lists/RecyclingList.h"
#include "Managed/UI/Controls/Slider.h"
#include "Managed/UI/Graphics/Text.h"

namespace App
{
struct RowHeightEvent : RovedEngine::PersistentEventN<int32_t, float>
{
    void Ctor() { RovedEngine::PersistentEventN<int32_t, float>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<RowHeightEvent>& c);
};

namespace ListSampleTexts
{
constexpr const char RowLabelPrefix[] = "Row ";
constexpr const char SliderCellNamePrefix[] = "SliderCell";
constexpr const char CellNamePrefix[] = "Cell";
constexpr const char VisibleCountPrefix[] = "Seen ";
constexpr const char kTextCellClicked[] = "text cell clicked";
constexpr const char LinkAddress[] = "https://www.example.org/recycling-list";
} // namespace ListSampleTexts

struct SliderRowCell : RecyclingListCell
{
    RovedEngine::UI::Text* label;
    RovedEngine::UI::Slider* slider;
    RowHeightEvent* onHeightChanged;
    int32_t rowNumber;

    void Ctor();
    int32_t get_RowNumber() { return rowNumber; }
    void set_RowNumber(int32_t value) { rowNumber = value; }
    void Update();
    void OnSliderChanged(float value);
    float get_Height() { return slider->get_value(); }
    void set_Height(float value) { slider->set_value(value); }
    static void Describe(ri2var::ClassBuilder<SliderRowCell>& c);
};

struct SliderRowsSample : RovedEngine::MonoBehaviour
{
    SliderRowCell* cellPrefab;
    RecyclingList* list;
    int32_t rowCount;
    int32_t createdCells;
    System::Collections::Generic::Dictionary<int32_t, float>* customHeights;

    void Start();
    int32_t GetRowCount(RecyclingList*) { return rowCount; }
    float GetRowHeight(RecyclingList* owner, int32_t row);
    RecyclingListCell* GetCellForRow(RecyclingList* owner, int32_t row);
    void OnCellHeightChanged(int32_t row, float height);
    void OpenLink();
    static void Describe(ri2var::ClassBuilder<SliderRowsSample>& c);
};

struct NameLabelCell : RecyclingListCell
{
    RovedEngine::UI::Text* label;

    void ShowName();
    static void Describe(ri2var::ClassBuilder<NameLabelCell>& c);
};

struct TextCell : RecyclingListCell
{
    RovedEngine::UI::Text* label;

    void SetText(System::String* text) { label->set_text(text); }
    void OnClick();
    static void Describe(ri2var::ClassBuilder<TextCell>& c);
};

struct TextRowsSample : RovedEngine::MonoBehaviour
{
    TextCell* textCellPrefab;
    NameLabelCell* headerCellPrefab;
    RecyclingList* list;
    int32_t createdCells;
    ri2var::Array<ri2var::Array<System::String*>*>* textTables;

    static constexpr int32_t kHeaderRows = 2;

    void Ctor();
    void Start();
    int32_t GetRowCount(RecyclingList* owner);
    float GetRowHeight(RecyclingList* owner, int32_t row);
    RecyclingListCell* GetCellForRow(RecyclingList* owner, int32_t row);
    void OnRowVisibilityChanged(int32_t row, bool visible);
    void OpenLink();
    // Row 2 on: the tables' texts one after the other, from the first.
    System::String* TextOfRow(int32_t row);
    static void Describe(ri2var::ClassBuilder<TextRowsSample>& c);
};

struct ScrollAnimationSample : RovedEngine::MonoBehaviour
{
    RecyclingList* list;

    static constexpr float kScrollSeconds = 2.0f;

    void ScrollToTop();
    void JumpToBottom();
    void ScrollToRow10();
    ri2var::Coroutine AnimateScroll(float target, float duration);
    static void Describe(ri2var::ClassBuilder<ScrollAnimationSample>& c);
};

struct VisibilityCounterCell : RecyclingListCell
{
    RovedEngine::UI::Text* rowLabel;
    RovedEngine::UI::Text* visibilityLabel;
    int32_t visibleCount;

    void SetRowNumber(int32_t row);
    void NotifyBecameVisible();
    static void Describe(ri2var::ClassBuilder<VisibilityCounterCell>& c);
};

struct VisibilityCounterSample : RovedEngine::MonoBehaviour
{
    VisibilityCounterCell* cellPrefab;
    RecyclingList* list;
    int32_t rowCount;
    int32_t createdCells;

    void Start();
    int32_t GetRowCount(RecyclingList*) { return rowCount; }
    float GetRowHeight(RecyclingList* owner, int32_t row);
    RecyclingListCell* GetCellForRow(RecyclingList* owner, int32_t row);
    void OnRowVisibilityChanged(int32_t row, bool visible);
    void OpenLink();
    static void Describe(ri2var::ClassBuilder<VisibilityCounterSample>& c);
};

// The visibility handler both text and counter samples use: counts the row's
// cell as seen once more; rows shown by other cells are left alone.
void CountRowSeen(RecyclingList* list, int32_t row, bool visible);
} // namespace App
