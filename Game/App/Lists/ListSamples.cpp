/*
 * Feeds a recycling list from three sample data sources and animates its scrolling in a fourth
 * script. Each source hands itself to its list in Start; from then on the list asks it for row
 * counts, heights and cells, and a cell is taken from the list's pool before a new copy of the
 * prefab is made. Height changes travel the other way, from a slider cell through its event to the
 * sample, which stores the height and notifies the list. Two of the sources also pass row
 * visibility on to a shared counter helper.
 */
#include "Game/App/Lists/ListSamples.h"

#include "Game/App/AppText.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Mono/Coroutine.h"
#include "Managed/Engine/Player/Application.h"

using namespace ri2var;
namespace Texts = App::ListSampleTexts;

namespace App
{
namespace
{
// The tables are read as one run of texts in this order, so moving an entry or a table changes
// which row shows it.
constexpr const char* kTextTable0[] = {"Morning", "Noon", "Evening"};
constexpr const char* kTextTable1[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char* kTextTable2[] = {"Red", "Green", "Blue"};
constexpr const char* kTextTable3[] = {"Yes", "No"};

float RectHeightOf(RovedEngine::Component* component)
{
    return component->get_gameObject()->GetComponent<RovedEngine::RectTransform>()->get_rect().height;
}

// The source's cell of the class: a pooled one, or a new copy of the prefab named
// prefix + the new count.
template <typename Cell> Cell* TakeOrMake(RecyclingList* list, Cell* prefab, int32_t& created, const char* prefix)
{
    // Called virtually, so a cell class that overrides its identifier is looked up under its own
    // one.
    System::String* identifier = CallVirtual<&RecyclingListCell::get_ReuseIdentifier>(prefab);
    // As gives null for a cell of another class, and the code then falls through to making a new
    // copy.
    if (Cell* pooled = As<Cell>(list->TakeReusableCell(identifier)))
        return pooled;
    Cell* cell = RovedEngine::Object::Instantiate(prefab);
    // Counted before naming, so the first copy gets the prefix followed by 1. Pooled cells keep
    // the name they were given when made.
    ++created;
    cell->get_gameObject()->set_name(Str(prefix + std::to_string(created)));
    return cell;
}

// A sample without its list (a scene that lost the reference) raises
// NullReferenceException at Start, as a script's member access would.
RecyclingList* RequireList(RecyclingList* list)
{
    if (list == nullptr)
        RaiseNullReference();
    return list;
}

void OpenListLink()
{
    RovedEngine::Application::OpenURL(Str(Texts::LinkAddress));
}
} // namespace

void RowHeightEvent::Describe(ClassBuilder<RowHeightEvent>& c)
{
    c.Name(kAppNamespace, "RowHeightEvent").Parent<RovedEngine::PersistentEventN<int32_t, float>>();
}

// Counts appearances only: a row leaving the view returns at once.
void CountRowSeen(RecyclingList* list, int32_t row, bool visible)
{
    if (!visible)
        return;
    // A row of another kind of cell (a text sample's rows) is not counted: no cast error.
    if (auto* cell = As<VisibilityCounterCell>(list->FindCellOfRow(row)))
        cell->NotifyBecameVisible();
}

// ---- Slider rows ----

void SliderRowCell::Ctor()
{
    // The event has to exist as soon as a copy is made, because GetCellForRow adds its listener
    // straight after Instantiate.
    onHeightChanged = New<RowHeightEvent>();
}

void SliderRowCell::Update()
{
    // Rebuilt each frame from the current number, so a cell reused for another row shows the new
    // number at its next Update.
    label->set_text(Str(Texts::RowLabelPrefix + std::to_string(rowNumber)));
}

void SliderRowCell::OnSliderChanged(float value)
{
    // The slider's value is itself the new height. The row is read at the moment of the call, so a
    // reused cell reports for the row it holds now.
    onHeightChanged->Invoke(rowNumber, value);
}

void SliderRowCell::Describe(ClassBuilder<SliderRowCell>& c)
{
    using Self = SliderRowCell;
    c.Name(kAppNamespace, "SliderRowCell")
        .Parent<RecyclingListCell>()
        .RI2VAR_FIELD(label)
        .RI2VAR_FIELD(slider)
        .RI2VAR_FIELD(onHeightChanged)
        .RI2VAR_FIELD(rowNumber, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_RowNumber)
        .RI2VAR_METHOD(set_RowNumber)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(OnSliderChanged)
        .RI2VAR_METHOD(get_Height)
        .RI2VAR_METHOD(set_Height);
}

void SliderRowsSample::Start()
{
    // Made before the list learns of this source, since GetRowHeight uses the dictionary without a
    // null test.
    customHeights = New<System::Collections::Generic::Dictionary<int32_t, float>>();
    RequireList(list)->set_DataSource(reinterpret_cast<RecyclingListDataSource*>(this));
}

// Only rows whose slider was moved have an entry; the rest take the prefab's height. If row 3 was
// set to 120, row 3 gives 120 and row 4 still gives the prefab's height.
float SliderRowsSample::GetRowHeight(RecyclingList*, int32_t row)
{
    float height = 0;
    if (customHeights->TryGetValue(row, height))
        return height;
    return cellPrefab->get_Height();
}

RecyclingListCell* SliderRowsSample::GetCellForRow(RecyclingList* owner, int32_t row)
{
    System::String* identifier = CallVirtual<&RecyclingListCell::get_ReuseIdentifier>(cellPrefab);
    SliderRowCell* cell = As<SliderRowCell>(owner->TakeReusableCell(identifier));
    if (cell == nullptr)
    {
        cell = RovedEngine::Object::Instantiate(cellPrefab);
        ++createdCells;
        cell->get_gameObject()->set_name(Str(Texts::SliderCellNamePrefix + std::to_string(createdCells)));
        // Added to new copies only. A pooled cell still has its listener, and adding another would
        // handle each slider move twice.
        cell->onHeightChanged->AddListener(
            MakeDelegate<RovedEngine::EventCallbackN<int32_t, float>, &SliderRowsSample::OnCellHeightChanged>(this));
    }
    // The number goes in before the height, so if setting the height makes the cell report back,
    // the report names the new row and not the one the cell held before.
    cell->set_RowNumber(row);
    cell->set_Height(GetRowHeight(owner, row));
    return cell;
}

void SliderRowsSample::OnCellHeightChanged(int32_t row, float height)
{
    // An unchanged height stops here, so a cell that merely repeats its row's height causes no new
    // layout of the list.
    if (height == GetRowHeight(list, row))
        return;
    // Stored before the list is told, so that a list asking GetRowHeight in response gets the new
    // value.
    customHeights->set_Item(row, height);
    list->NotifyRowHeightChanged(row);
}

void SliderRowsSample::OpenLink()
{
    OpenListLink();
}

void SliderRowsSample::Describe(ClassBuilder<SliderRowsSample>& c)
{
    using Self = SliderRowsSample;
    c.Name(kAppNamespace, "SliderRowsSample")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<RecyclingListDataSource>()
        .RI2VAR_FIELD(cellPrefab)
        .RI2VAR_FIELD(list)
        .RI2VAR_FIELD(rowCount)
        .RI2VAR_FIELD(createdCells, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(customHeights, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(GetRowCount)
        .RI2VAR_METHOD(GetRowHeight)
        .RI2VAR_METHOD(GetCellForRow)
        .RI2VAR_METHOD(OnCellHeightChanged)
        .RI2VAR_METHOD(OpenLink);
}

// ---- Text rows ----

void NameLabelCell::ShowName()
{
    // The label shows the object's name, which TakeOrMake built from the prefix and the copy's
    // number. It therefore tells which copy is on screen, not which row it stands for.
    label->set_text(get_gameObject()->get_name());
}

void NameLabelCell::Describe(ClassBuilder<NameLabelCell>& c)
{
    using Self = NameLabelCell;
    c.Name(kAppNamespace, "NameLabelCell").Parent<RecyclingListCell>().RI2VAR_FIELD(label).RI2VAR_METHOD(ShowName);
}

void TextCell::OnClick()
{
    Log(Texts::kTextCellClicked);
}

void TextCell::Describe(ClassBuilder<TextCell>& c)
{
    using Self = TextCell;
    c.Name(kAppNamespace, "TextCell")
        .Parent<RecyclingListCell>()
        .RI2VAR_FIELD(label)
        .RI2VAR_METHOD(SetText)
        .RI2VAR_METHOD(OnClick);
}

void TextRowsSample::Ctor()
{
    // The length must match the number of tables assigned below, because GetRowCount and TextOfRow
    // read every slot without a null test.
    textTables = NewArray<Array<System::String*>*>(4);
    // Generic because each table is an array of a different length, and so of a different type;
    // std::size takes the length from that type.
    auto table = [](auto& texts)
    {
        auto* array = NewArray<System::String*>(std::size(texts));
        for (size_t i = 0; i < std::size(texts); ++i)
            array->Data()[i] = Str(texts[i]);
        return array;
    };
    textTables->Data()[0] = table(kTextTable0);
    textTables->Data()[1] = table(kTextTable1);
    textTables->Data()[2] = table(kTextTable2);
    textTables->Data()[3] = table(kTextTable3);
}

void TextRowsSample::Start()
{
    RequireList(list)->set_DataSource(reinterpret_cast<RecyclingListDataSource*>(this));
}

int32_t TextRowsSample::GetRowCount(RecyclingList*)
{
    int32_t count = 0;
    for (int32_t i = 0; i < textTables->get_Length(); ++i)
        count += textTables->Data()[i]->get_Length();
    return count;
}

float TextRowsSample::GetRowHeight(RecyclingList*, int32_t row)
{
    // Splits rows at kHeaderRows exactly as GetCellForRow does. The two must change together, or a
    // row would get the height of the other kind of cell.
    return row >= kHeaderRows ? RectHeightOf(textCellPrefab) : RectHeightOf(headerCellPrefab);
}

System::String* TextRowsSample::TextOfRow(int32_t row)
{
    // Expects a row at or past kHeaderRows, which GetCellForRow checks first; a smaller one would
    // give a negative index.
    int32_t index = row - kHeaderRows;
    for (int32_t i = 0; i < textTables->get_Length(); ++i)
    {
        Array<System::String*>* texts = textTables->Data()[i];
        if (index < texts->get_Length())
            return texts->Data()[index];
        // Steps past a whole table and carries the rest into the next. Index 4 is beyond the 3
        // texts of the first table, becomes 1, and finds "Tue" in the second.
        index -= texts->get_Length();
    }
    return Str("");
}

RecyclingListCell* TextRowsSample::GetCellForRow(RecyclingList* owner, int32_t row)
{
    if (row >= kHeaderRows)
    {
        TextCell* cell = TakeOrMake(owner, textCellPrefab, createdCells, Texts::CellNamePrefix);
        // Set on each request, because a pooled cell still carries the text of its former row.
        cell->SetText(TextOfRow(row));
        return cell;
    }
    NameLabelCell* header = TakeOrMake(owner, headerCellPrefab, createdCells, Texts::CellNamePrefix);
    header->ShowName();
    return header;
}

void TextRowsSample::OnRowVisibilityChanged(int32_t row, bool visible)
{
    CountRowSeen(list, row, visible);
}

void TextRowsSample::OpenLink()
{
    OpenListLink();
}

void TextRowsSample::Describe(ClassBuilder<TextRowsSample>& c)
{
    using Self = TextRowsSample;
    c.Name(kAppNamespace, "TextRowsSample")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<RecyclingListDataSource>()
        .RI2VAR_FIELD(textCellPrefab)
        .RI2VAR_FIELD(headerCellPrefab)
        .RI2VAR_FIELD(list)
        .RI2VAR_FIELD(createdCells, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(textTables, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(GetRowCount)
        .RI2VAR_METHOD(GetRowHeight)
        .RI2VAR_METHOD(GetCellForRow)
        .RI2VAR_METHOD(OnRowVisibilityChanged)
        .RI2VAR_METHOD(OpenLink);
}

// ---- Scroll animation ----

void ScrollAnimationSample::ScrollToTop()
{
    StartCoroutine(AnimateScroll(0.0f, kScrollSeconds));
}

void ScrollAnimationSample::JumpToBottom()
{
    list->set_ScrollY(list->get_ScrollableHeight());
}

void ScrollAnimationSample::ScrollToRow10()
{
    // The target is worked out once, at the start; row heights that change during the animation do
    // not move it.
    StartCoroutine(AnimateScroll(list->GetScrollYForRow(10, true), kScrollSeconds));
}

// Moves the list from its present offset to the target in a straight line over time. From 400 to 0
// over 2 seconds, one second in gives progress 0.5 and offset 200. With a duration of zero the
// loop ends on its first pass and the list jumps to the target.
Coroutine ScrollAnimationSample::AnimateScroll(float target, float duration)
{
    const float t0 = RovedEngine::Time::get_time();
    const float y0 = list->get_ScrollY();
    const float t1 = t0 + duration;
    for (;;)
    {
        const float now = RovedEngine::Time::get_time();
        if (now >= t1)
            break;
        const float progress = RovedEngine::Mathf::InverseLerp(t0, t1, now);
        list->set_ScrollY(RovedEngine::Mathf::Lerp(y0, target, progress));
        // Hands control back until the end of the frame, so the offset is written once per frame.
        co_yield New<RovedEngine::WaitForEndOfFrame>();
    }
    // The loop leaves before progress reaches 1, so this last write is what lands the list exactly
    // on the target.
    list->set_ScrollY(target);
}

void ScrollAnimationSample::Describe(ClassBuilder<ScrollAnimationSample>& c)
{
    using Self = ScrollAnimationSample;
    c.Name(kAppNamespace, "ScrollAnimationSample")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(list)
        .RI2VAR_METHOD(ScrollToTop)
        .RI2VAR_METHOD(JumpToBottom)
        .RI2VAR_METHOD(ScrollToRow10)
        .RI2VAR_METHOD(AnimateScroll, kMethodPrivate);
}

// ---- Visibility counters ----

void VisibilityCounterCell::SetRowNumber(int32_t row)
{
    rowLabel->set_text(Str(Texts::RowLabelPrefix + std::to_string(row)));
}

void VisibilityCounterCell::NotifyBecameVisible()
{
    // The count belongs to the cell, not to the row. SetRowNumber leaves it alone, so a reused
    // cell goes on counting from its earlier rows: seen twice as row 1 and once as row 9, it shows
    // 3.
    ++visibleCount;
    visibilityLabel->set_text(Str(Texts::VisibleCountPrefix + std::to_string(visibleCount)));
}

void VisibilityCounterCell::Describe(ClassBuilder<VisibilityCounterCell>& c)
{
    using Self = VisibilityCounterCell;
    c.Name(kAppNamespace, "VisibilityCounterCell")
        .Parent<RecyclingListCell>()
        .RI2VAR_FIELD(rowLabel)
        .RI2VAR_FIELD(visibilityLabel)
        .RI2VAR_FIELD(visibleCount, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(SetRowNumber)
        .RI2VAR_METHOD(NotifyBecameVisible);
}

void VisibilityCounterSample::Start()
{
    RequireList(list)->set_DataSource(reinterpret_cast<RecyclingListDataSource*>(this));
}

float VisibilityCounterSample::GetRowHeight(RecyclingList*, int32_t)
{
    // Every row has the height of the prefab's own rect, so the row argument is not used.
    return RectHeightOf(cellPrefab);
}

RecyclingListCell* VisibilityCounterSample::GetCellForRow(RecyclingList* owner, int32_t row)
{
    VisibilityCounterCell* cell = TakeOrMake(owner, cellPrefab, createdCells, Texts::CellNamePrefix);
    // Applies to new and pooled cells alike, since a pooled one still shows its previous row
    // number.
    cell->SetRowNumber(row);
    return cell;
}

void VisibilityCounterSample::OnRowVisibilityChanged(int32_t row, bool visible)
{
    // Cells made by this sample are of the class CountRowSeen looks for, so each row coming into
    // view raises its cell's count.
    CountRowSeen(list, row, visible);
}

void VisibilityCounterSample::OpenLink()
{
    OpenListLink();
}

void VisibilityCounterSample::Describe(ClassBuilder<VisibilityCounterSample>& c)
{
    using Self = VisibilityCounterSample;
    c.Name(kAppNamespace, "VisibilityCounterSample")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<RecyclingListDataSource>()
        .RI2VAR_FIELD(cellPrefab)
        .RI2VAR_FIELD(list)
        .RI2VAR_FIELD(rowCount)
        .RI2VAR_FIELD(createdCells, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(GetRowCount)
        .RI2VAR_METHOD(GetRowHeight)
        .RI2VAR_METHOD(GetCellForRow)
        .RI2VAR_METHOD(OnRowVisibilityChanged)
        .RI2VAR_METHOD(OpenLink);
}
} // namespace App
