/*
 * Gathers a page's choices in two lists, texts and clickable objects, and carries the one that is
 * taken through to a jump. Choices enter through the Add methods or a save record; Show and
 * TryStartWaitInputIfShowing then raise the events that views listen to, and Update repeats one
 * while the wait lasts. Clicks, valid indexes and direct calls end in Select, which runs the
 * expression, tells listeners, records the history, empties the lists and reserves the label, in
 * that order. The lists, _selected and the two flags are the shared state, and ClearSub resets
 * them together.
 */
#include "Game/ADV/Engine/AdvSelectionManager.h"

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Engine/AdvHistorySaveData.h"
#include "Game/ADV/Engine/AdvJumpManager.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace Zurad
{
namespace SelectionDetail
{
void LogUnknownVersion(int32_t version)
{
    RovedEngine::Debug::LogError(
        LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
}

// The count is that of the range the caller searched, so index 3 among 3 choices logs "No choice
// has index 3 (there are 3); nothing is taken."
void LogIndexOutOfRange(int32_t index, int32_t count)
{
    RovedEngine::Debug::LogError(Concat(
        {Str("No choice has index "), ToText(index), Str(" (there are "), ToText(count), Str("); nothing is taken.")}));
}

// The count goes first because Read loops on it; an empty list is written as a lone 0.
void WriteSelections(BinaryWriter* writer, AdvSelectionList* selections)
{
    writer->Write(selections->get_Count());
    for (AdvSelection* selection : *selections)
        selection->Write(writer);
}
} // namespace SelectionDetail

// ---- AdvSelection ----

void AdvSelection::Ctor(String* label, String* text, ExpressionParser* exp, String* prefabName,
                        System::Nullable<float> x, System::Nullable<float> y, StringGridRow* row)
{
    // Label and prefab name are kept as given, null included, while a null text becomes empty.
    _label = label;
    _text = OrEmpty(text);
    _exp = exp;
    _spriteName = StringEmpty();
    _historyKey = StringEmpty();
    _prefabName = prefabName;
    _x = x;
    _y = y;
    _rowData = row;
}

void AdvSelection::Ctor(String* label, String* spriteName, bool clickFlag, ExpressionParser* exp, StringGridRow* row)
{
    // Prefab name and position have no parameter here, so a clickable choice has them only if a
    // setter gives them.
    _label = label;
    _text = StringEmpty();
    _exp = exp;
    _spriteName = OrEmpty(spriteName);
    _clickFlag = clickFlag;
    _historyKey = StringEmpty();
    _rowData = row;
}

void AdvSelection::Ctor(BinaryReader* reader, AdvEngine* engine)
{
    // Read can return before it reaches every string (an unknown version or an older record), so
    // these start out empty rather than null.
    _text = StringEmpty();
    _spriteName = StringEmpty();
    _historyKey = StringEmpty();
    Read(reader, engine);
}

// The order of the fields is the record format and must match Read. Prefab name, position, row
// data and history key are not written, so a choice restored from a slot comes back without them.
// A null label is written as an empty string and returns as one.
void AdvSelection::Write(BinaryWriter* writer)
{
    writer->Write(kVersion);
    writer->Write(OrEmpty(_label));
    writer->Write(OrEmpty(_text));
    // The expression is saved as text, since Read builds it anew; a missing one becomes an empty
    // string, which Read turns back into null.
    writer->Write(_exp == nullptr ? StringEmpty() : OrEmpty(_exp->get_Exp()));
    writer->Write(OrEmpty(_spriteName));
    writer->Write(_clickFlag);
}

void AdvSelection::Read(BinaryReader* reader, AdvEngine* engine)
{
    int32_t version = reader->ReadInt32();
    if (version < 0 || version > kVersion)
    {
        SelectionDetail::LogUnknownVersion(version);
        return;
    }
    _label = reader->ReadString();
    _text = reader->ReadString();
    // Records grew at their end: version 0 holds label and text, version 1 adds the expression,
    // version 2 the sprite name and click flag. A new field therefore goes last, with a higher
    // kVersion and an early return for the versions before it.
    if (version == 0)
        return;
    String* expression = reader->ReadString();
    // Building an expression needs the engine's setting data and its default parameters, so these
    // must be there before a slot with expressions is read.
    _exp = nullptr;
    if (!String::IsNullOrEmpty(expression))
        _exp = engine->get_DataManager()->get_SettingDataManager()->get_DefaultParam()->CreateExpression(expression);
    if (version == 1)
        return;
    _spriteName = reader->ReadString();
    _clickFlag = reader->ReadBoolean();
}

void AdvSelection::Describe(ClassBuilder<AdvSelection>& c)
{
    using Self = AdvSelection;
    // The Ctor overloads and kVersion are not listed; a new field or method needs its own line
    // here to be described.
    c.Name("Zurad", "AdvSelection")
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .RI2VAR_FIELD(_label, kFieldPrivate)
        .RI2VAR_FIELD(_exp, kFieldPrivate)
        .RI2VAR_FIELD(_spriteName, kFieldPrivate)
        .RI2VAR_FIELD(_clickFlag, kFieldPrivate)
        .RI2VAR_FIELD(_rowData, kFieldPrivate)
        .RI2VAR_FIELD(_historyKey, kFieldPrivate)
        .RI2VAR_FIELD(_prefabName, kFieldPrivate)
        .RI2VAR_FIELD(_x, kFieldPrivate)
        .RI2VAR_FIELD(_y, kFieldPrivate)
        .RI2VAR_METHOD(get_Text)
        .RI2VAR_METHOD(get_Label)
        .RI2VAR_METHOD(get_Exp)
        .RI2VAR_METHOD(get_SpriteName)
        .RI2VAR_METHOD(get_ClickFlag)
        .RI2VAR_METHOD(get_RowData)
        .RI2VAR_METHOD(get_HistoryKey)
        .RI2VAR_METHOD(set_HistoryKey)
        .RI2VAR_METHOD(get_PrefabName)
        .RI2VAR_METHOD(set_PrefabName)
        .RI2VAR_METHOD(get_X)
        .RI2VAR_METHOD(set_X)
        .RI2VAR_METHOD(get_Y)
        .RI2VAR_METHOD(set_Y)
        .RI2VAR_METHOD(Write)
        .RI2VAR_METHOD(Read);
}

void AdvSelectionManagerEvent::Describe(ClassBuilder<AdvSelectionManagerEvent>& c)
{
    using Self = AdvSelectionManagerEvent;
    c.Name("Zurad", "AdvSelectionManagerEvent")
        .Parent<RovedEngine::PersistentEvent1<AdvSelectionManager*>>()
        .Serializable();
    c.Constructor<&Self::Ctor>();
}

void AdvSelectionClickHandler::OnClick(RovedEngine::UI::BaseEventData*)
{
    _manager->Select(_selection);
}

void AdvSelectionClickHandler::Describe(ClassBuilder<AdvSelectionClickHandler>& c)
{
    using Self = AdvSelectionClickHandler;
    c.Name("Zurad", "AdvSelectionClickHandler")
        .RI2VAR_FIELD(_selection, kFieldPrivate)
        .RI2VAR_FIELD(_manager, kFieldPrivate)
        .RI2VAR_METHOD(OnClick);
}

// ---- AdvSelectionManager: collecting and showing ----

void AdvSelectionManager::Ctor()
{
    // The lists and events are made once, and the methods below only fill, empty or raise them. A
    // view that keeps the result of get_Selections therefore sees that same list become empty
    // after ClearSub.
    MonoBehaviour::Ctor();
    _selections = New<AdvSelectionList>();
    _spriteSelections = New<AdvSelectionList>();
    _onClear = New<AdvSelectionManagerEvent>();
    _onBeginShow = New<AdvSelectionManagerEvent>();
    _onBeginWaitInput = New<AdvSelectionManagerEvent>();
    _onUpdateWaitInput = New<AdvSelectionManagerEvent>();
    _onSelected = New<AdvSelectionManagerEvent>();
}

AdvEngine* AdvSelectionManager::get_Engine()
{
    if (_engine == nullptr)
        _engine = GetComponent<AdvEngine>();
    return _engine;
}

void AdvSelectionManager::AddSelection(String* label, String* text, ExpressionParser* exp, String* prefabName,
                                       System::Nullable<float> x, System::Nullable<float> y, StringGridRow* row)
{
    _selections->Add(New<AdvSelection>(label, text, exp, prefabName, x, y, row));
}

void AdvSelectionManager::AddSelectionClick(String* label, String* spriteName, bool clickFlag, ExpressionParser* exp,
                                            StringGridRow* row)
{
    auto* selection = New<AdvSelection>(label, spriteName, clickFlag, exp, row);
    _spriteSelections->Add(selection);
    // The click is registered at once and not at Show, so the registration lasts from here until
    // ClearSub removes it.
    RegisterClick(selection);
}

void AdvSelectionManager::RegisterClick(AdvSelection* selection)
{
    // The callback receives only the event data, so the handler object carries the choice and the
    // manager it belongs to.
    auto* handler = New<AdvSelectionClickHandler>(selection, this);
    AdvManagerCalls::AddGraphicClickEvent(
        get_Engine()->get_GraphicManager(), selection->get_SpriteName(), selection->get_ClickFlag(),
        selection->get_RowData(), MakeDelegate<AdvGraphicClickCallback, &AdvSelectionClickHandler::OnClick>(handler));
}

void AdvSelectionManager::Show()
{
    // Forgets an earlier choice and sets the flag before the event, so listeners find
    // get_IsSelected false and get_IsShowing true. The event is raised even when both lists are
    // empty.
    _selected = nullptr;
    _isShowing = true;
    _onBeginShow->Invoke(this);
}

bool AdvSelectionManager::TryStartWaitInputIfShowing()
{
    // The count of both lists decides; _isShowing is not read here. With no choices nothing
    // changes, and false tells the caller that there is nothing to wait for.
    if (get_TotalCount() == 0)
        return false;
    // Set before the event, so a listener that takes a choice right away has the flag reset by
    // Clear; the result is still true in that case.
    _isWaitInput = true;
    _onBeginWaitInput->Invoke(this);
    return true;
}

void AdvSelectionManager::Update()
{
    // Listeners that measure time count on this call; it stops once ClearSub drops the flag.
    if (_isWaitInput)
        _onUpdateWaitInput->Invoke(this);
}

// ---- AdvSelectionManager: taking a choice ----

void AdvSelectionManager::Select(AdvSelection* selection)
{
    // Set before the event so that listeners can read the choice through get_Selected while the
    // lists are still full; Clear resets it. The selection must not be null, as its label is read
    // at once.
    _selected = selection;
    String* label = selection->get_Label();
    AdvEngine* engine = get_Engine();
    // Runs before OnSelected, so listeners already see the changed parameters.
    if (selection->get_Exp() != nullptr)
        engine->get_Param()->CalcExpression(selection->get_Exp());
    _onSelected->Invoke(this);
    // Without system save data only the history entry is skipped; the choice is still taken.
    if (AdvSystemSaveData* systemSave = engine->get_SystemSaveData())
        systemSave->get_SelectedHistory()->AddData(selection);
    // OnClear listeners run here, before this choice's label is reserved.
    Clear();
    engine->get_ScenarioPlayer()->get_JumpManager()->ReserveLabel(label);
}

void AdvSelectionManager::SelectByIndex(int32_t index)
{
    // Reaches text choices only: with 2 texts and 1 object, index 2 is refused here but accepted
    // by SelectByTotalIndex.
    if (index < 0 || index >= _selections->get_Count())
    {
        SelectionDetail::LogIndexOutOfRange(index, _selections->get_Count());
        return;
    }
    Select(_selections->get_Item(index));
}

void AdvSelectionManager::SelectByTotalIndex(int32_t index)
{
    if (index < 0 || index >= get_TotalCount())
    {
        SelectionDetail::LogIndexOutOfRange(index, get_TotalCount());
        return;
    }
    // With 3 texts and 2 objects, index 2 is the last text, 3 becomes object 0 (3 - 3), 4 becomes
    // object 1, and 5 was refused above.
    int32_t textCount = _selections->get_Count();
    Select(index < textCount ? _selections->get_Item(index) : _spriteSelections->get_Item(index - textCount));
}

void AdvSelectionManager::Clear()
{
    // The reset comes first, so listeners find empty lists and both flags false. Reading a slot
    // calls ClearSub instead and raises no OnClear.
    ClearSub();
    _onClear->Invoke(this);
}

void AdvSelectionManager::ClearSub()
{
    _selected = nullptr;
    _selections->Clear();
    // Registrations are removed while the list still holds the sprite names; emptying it first
    // would leave objects tied to dropped choices. With no clickable choices the graphic manager
    // is not asked for.
    if (_spriteSelections->get_Count() > 0)
    {
        AdvGraphicManager* graphics = get_Engine()->get_GraphicManager();
        for (AdvSelection* selection : *_spriteSelections)
            AdvManagerCalls::RemoveGraphicClickEvent(graphics, selection->get_SpriteName());
    }
    _spriteSelections->Clear();
    _isShowing = false;
    _isWaitInput = false;
}

// ---- AdvSelectionManager: save slots ----

ByteArray* AdvSelectionManager::ToSaveBuffer()
{
    return BinaryBufferUtil::ToBuffer([this](BinaryWriter* writer) { Write(writer); });
}

void AdvSelectionManager::ReadSaveBuffer(ByteArray* bytes)
{
    // A slot without a record of choices had none pending.
    if (bytes == nullptr || bytes->Length() == 0)
    {
        ClearSub();
        return;
    }
    // A failure can come after some objects were already registered for clicks; the ClearSub in
    // the handler takes those registrations back as well.
    try
    {
        BinaryBufferUtil::ReadBuffer(bytes, [this](BinaryReader* reader) { Read(reader); });
    }
    catch (const Ri2VarExceptionWrapper& error)
    {
        // A cut record restores no half list of choices.
        ClearSub();
        RovedEngine::Debug::LogError(
            Concat({Str("The saved choices were not read: "), error.GetException()->get_Message()}));
    }
}

void AdvSelectionManager::Write(BinaryWriter* writer)
{
    // Two texts and no objects give version 1, count 2, two choice records, count 0. Each choice
    // record starts with a version of its own, so the two formats can change separately. The
    // showing and waiting flags are not saved.
    writer->Write(kVersion);
    SelectionDetail::WriteSelections(writer, _selections);
    SelectionDetail::WriteSelections(writer, _spriteSelections);
}

void AdvSelectionManager::Read(BinaryReader* reader)
{
    // Runs before the version check, so a refused record also leaves no choices pending. Both
    // flags are false after a load until something sets them again.
    ClearSub();
    int32_t version = reader->ReadInt32();
    if (version < 0 || version > kVersion)
    {
        SelectionDetail::LogUnknownVersion(version);
        return;
    }
    AdvEngine* engine = get_Engine();
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
        _selections->Add(New<AdvSelection>(reader, engine));
    // Version 0 records end after the text choices, so there is no second count to read.
    if (version == 0)
        return;
    count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* selection = New<AdvSelection>(reader, engine);
        _spriteSelections->Add(selection);
        // The record holds only the sprite name and click flag, so the callback has to be
        // registered anew for the restored choice.
        RegisterClick(selection);
    }
}

void AdvSelectionManager::Describe(ClassBuilder<AdvSelectionManager>& c)
{
    using Self = AdvSelectionManager;
    // Update is described as private although the struct declares it public, and RegisterClick is
    // not listed.
    c.Name("Zurad", "AdvSelectionManager")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Internal/SelectionManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_selections, kFieldPrivate)
        .RI2VAR_FIELD(_spriteSelections, kFieldPrivate)
        .RI2VAR_FIELD(_onClear, kFieldPrivate)
        .RI2VAR_FIELD(_onBeginShow, kFieldPrivate)
        .RI2VAR_FIELD(_onBeginWaitInput, kFieldPrivate)
        .RI2VAR_FIELD(_onUpdateWaitInput, kFieldPrivate)
        .RI2VAR_FIELD(_onSelected, kFieldPrivate)
        .RI2VAR_FIELD(_selected, kFieldPrivate)
        .RI2VAR_FIELD(_isShowing, kFieldPrivate)
        .RI2VAR_FIELD(_isWaitInput, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(AddSelection)
        .RI2VAR_METHOD(AddSelectionClick)
        .RI2VAR_METHOD(Show)
        .RI2VAR_METHOD(TryStartWaitInputIfShowing)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(Select)
        .RI2VAR_METHOD(SelectByIndex)
        .RI2VAR_METHOD(SelectByTotalIndex)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(ClearSub)
        .RI2VAR_METHOD(ToSaveBuffer)
        .RI2VAR_METHOD(ReadSaveBuffer)
        .RI2VAR_METHOD(Write)
        .RI2VAR_METHOD(Read)
        .RI2VAR_METHOD(get_Selections)
        .RI2VAR_METHOD(get_SpriteSelections)
        .RI2VAR_METHOD(get_Selected)
        .RI2VAR_METHOD(get_TotalCount)
        .RI2VAR_METHOD(get_IsSelected)
        .RI2VAR_METHOD(get_IsShowing)
        .RI2VAR_METHOD(set_IsShowing)
        .RI2VAR_METHOD(get_IsWaitInput)
        .RI2VAR_METHOD(set_IsWaitInput)
        .RI2VAR_METHOD(get_OnClear)
        .RI2VAR_METHOD(get_OnBeginShow)
        .RI2VAR_METHOD(get_OnBeginWaitInput)
        .RI2VAR_METHOD(get_OnUpdateWaitInput)
        .RI2VAR_METHOD(get_OnSelected);
}
} // namespace Zurad
