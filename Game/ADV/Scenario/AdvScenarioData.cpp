/*
 * Turns the rows of one sheet into commands and arranges them as labels, pages and text records
 * that can be looked up, joined into text or preloaded. Init drives the work in a fixed order:
 * rows are parsed with macros expanded, extra commands are inserted, and the flat list is cut into
 * labels, each of which cuts itself into pages. Commands take part through virtual calls that tell
 * where labels and pages end and let them set up their page. The lookups, the text joining and the
 * file collection read the structure Init leaves behind.
 */
#include "Game/ADV/Scenario/AdvScenarioData.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Scenario/AdvMacroManager.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Text/TextData.h"
#include "Managed/Engine/Debug.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
// Each member's value is its position in the vocabulary table, so that table must keep the order
// of AdvPageControlType: entry 4 names Br. The converted names are static as well and live as long
// as the members built from them.
const std::array<System::EnumMember, 6>& PageControlMembers()
{
    static const auto names = []
    {
        std::array<std::u16string, 6> texts;
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = std::u16string(AdvVocabulary::kPageControls[i].name.begin(),
                                      AdvVocabulary::kPageControls[i].name.end());
        return texts;
    }();
    static const std::array<System::EnumMember, 6> members = []
    {
        std::array<System::EnumMember, 6> list;
        for (size_t i = 0; i < list.size(); ++i)
            list[i] = {names[i], int64_t(i)};
        return list;
    }();
    return members;
}
} // namespace

// The parameter only selects the overload. The span stays valid because it views a static array.
std::span<const System::EnumMember> EnumMembers(AdvPageControlType)
{
    return PageControlMembers();
}

void Describe(ClassBuilder<AdvPageControlType>& c)
{
    c.Name("Zurad", "AdvPageControlType");
}

// ---- AdvScenarioTextDataInPage ----

void AdvScenarioTextDataInPage::Ctor(AdvCommand* command)
{
    _command = command;
    StringGridRow* row = command->get_RowData();
    // Without a row there are no cells to read: the record ends its page and shows nothing.
    if (row == nullptr)
    {
        _isNextPage = true;
        _isNoText = true;
        return;
    }
    // Only a record with both cells empty counts as empty and without text. If the page-control
    // cell is filled, the record goes on as a text record whose text happens to be blank, so its
    // line break or page end still works.
    if (AdvParser::IsEmptyCell(row, AdvColumnName::Text))
    {
        _isEmpty = AdvParser::IsEmptyCell(row, AdvColumnName::PageCtrl);
        if (_isEmpty)
        {
            _isNoText = true;
            return;
        }
    }
    // A number is tried first and becomes the wait time, leaving the type as it was; only other
    // content is read as a type name. In a zeroed object the type is 0, which is PageEnd, so a
    // cell of "1.5" gives a wait of 1.5 and still ends the page, as does an empty control cell
    // after a text.
    if (!AdvParser::IsEmptyCell(row, AdvColumnName::PageCtrl))
    {
        float seconds = 0;
        String* cell = AdvParser::ParseCell<String*>(row, AdvColumnName::PageCtrl);
        if (System::Single::TryParse(cell, seconds))
            _waitTime = seconds;
        else
            _pageCtrlType = AdvParser::ParseCell<AdvPageControlType>(row, AdvColumnName::PageCtrl);
    }
    _isNextPage = _pageCtrlType == AdvPageControlType::PageEnd;
    _isLineBreak = _pageCtrlType == AdvPageControlType::Br || _pageCtrlType == AdvPageControlType::InputBr;
    // While authoring, a text that will not parse is reported when the sheet is read,
    // not when the page reaches it.
    if (AdvCommand::get_IsEditorErrorCheck())
    {
        auto* text = New<TextData>(command->ParseCellLocalizedText());
        if (!String::IsNullOrEmpty(text->get_ErrorMsg()))
            RovedEngine::Debug::LogError(command->ToErrorString(text->get_ErrorMsg()));
    }
}

void AdvScenarioTextDataInPage::Describe(ClassBuilder<AdvScenarioTextDataInPage>& c)
{
    using Self = AdvScenarioTextDataInPage;
    c.Name("Zurad", "AdvScenarioTextDataInPage")
        .RI2VAR_FIELD(_command, kFieldPrivate)
        .RI2VAR_FIELD(_isNextPage, kFieldPrivate)
        .RI2VAR_FIELD(_isLineBreak, kFieldPrivate)
        .RI2VAR_FIELD(_isEmpty, kFieldPrivate)
        .RI2VAR_FIELD(_pageCtrlType, kFieldPrivate)
        .RI2VAR_FIELD(_isNoText, kFieldPrivate)
        .RI2VAR_FIELD(_waitTime, kFieldPrivate)
        .RI2VAR_FIELD(_characterInfo, kFieldPrivate)
        .RI2VAR_FIELD(_voiceFile, kFieldPrivate)
        .RI2VAR_METHOD(get_Command)
        .RI2VAR_METHOD(set_Command)
        .RI2VAR_METHOD(get_IsNextPage)
        .RI2VAR_METHOD(get_WaitTime);
}

// ---- AdvScenarioPageData ----

void AdvScenarioPageData::Ctor(AdvScenarioLabelData* label, int32_t pageNo)
{
    _commandList = New<AdvCommandList>();
    _textDataList = New<AdvTextDataList>();
    _scenarioLabelData = label;
    _pageNo = pageNo;
    // The empty name means that no window has been chosen yet; SetMessageWindowName tests for it.
    _messageWindowName = StringEmpty();
}

// An index outside the list gives null, so callers can step past the last command and test the
// result.
AdvCommand* AdvScenarioPageData::GetCommand(int32_t index)
{
    return index >= 0 && index < _commandList->get_Count() ? _commandList->get_Item(index) : nullptr;
}

// Records are kept in the order they are added, and JoinTexts reads them in that order.
AdvScenarioTextDataInPage* AdvScenarioPageData::AddTextData(AdvCommand* command)
{
    auto* data = New<AdvScenarioTextDataInPage>(command);
    _textDataList->Add(data);
    return data;
}

void AdvScenarioPageData::SetMessageWindowName(AdvCommand* command, String* name)
{
    // Commands that name no window, or repeat the one already chosen, are no conflict.
    if (String::IsNullOrEmpty(name) || TextEquals(name, _messageWindowName))
        return;
    if (String::IsNullOrEmpty(_messageWindowName))
    {
        _messageWindowName = name;
        return;
    }
    RovedEngine::Debug::LogError(
        command->ToErrorString(Concat({name, Str(": the page already uses another message window.")})));
}

// The first if-type command at or after the index tells where the index lies. If it opens a block,
// the index is outside one and stays as it is; any other kind means the index is inside a block.
// For Text, Else, Text, EndIf and index 0, the Else is met first and the result is 3, the EndIf.
int32_t AdvScenarioPageData::GetIfSkipIndex(int32_t index)
{
    for (int32_t i = index; i < _commandList->get_Count(); ++i)
    {
        AdvCommand* command = _commandList->get_Item(i);
        if (!CallVirtual<&AdvCommand::IsIfCommand>(command))
            continue;
        if (command->get_CommandIndex() == AdvVocabulary::kIfCommandIndex)
            return index;
        for (int32_t j = index + 1; j < _commandList->get_Count(); ++j)
            if (_commandList->get_Item(j)->get_CommandIndex() == AdvVocabulary::kEndIfCommandIndex)
                return j;
    }
    // Reached when no if-type command follows, or when a block has no end on this page.
    return index;
}

String* AdvScenarioPageData::MakePageTextUpTo(AdvScenarioTextDataInPage* last)
{
    return JoinTexts(last, nullptr);
}

String* AdvScenarioPageData::MakePageTextNow(AdvEngine* engine)
{
    return JoinTexts(nullptr, engine);
}

String* AdvScenarioPageData::JoinTexts(AdvScenarioTextDataInPage* last, AdvEngine* engine)
{
    std::u16string text;
    for (AdvScenarioTextDataInPage* data : *_textDataList)
    {
        AdvCommand* command = data->get_Command();
        // The engine selects between the text with current parameter values and the text as
        // parsed. Records without text are left out here, yet they still take part in the
        // comparison with the last record below.
        if (!data->get_IsNoText())
            text += View(engine != nullptr ? command->ParseCellLocalizedTextNow(engine)
                                           : command->ParseCellLocalizedText());
        if (data->get_IsLineBreak())
            text += AdvVocabulary::kPageLineBreak;
        // Compared after the text and break are added, so the last record is included whole. A
        // null last matches no record, and the loop runs to the end.
        if (data == last)
            return Str(std::u16string_view(text));
    }
    // A record that was asked for but not met gives the empty string, not the text of the whole
    // page.
    return last == nullptr ? Str(std::u16string_view(text)) : StringEmpty();
}

// A record with a blank text cell but a filled page-control cell counts as text here, as its
// constructor does not mark it as being without text.
bool AdvScenarioPageData::IsNoTextPage()
{
    for (AdvScenarioTextDataInPage* data : *_textDataList)
        if (!data->get_IsNoText())
            return false;
    return true;
}

void AdvScenarioPageData::Describe(ClassBuilder<AdvScenarioPageData>& c)
{
    using Self = AdvScenarioPageData;
    c.Name("Zurad", "AdvScenarioPageData")
        .RI2VAR_FIELD(_commandList, kFieldPrivate)
        .RI2VAR_FIELD(_textDataList, kFieldPrivate)
        .RI2VAR_FIELD(_scenarioLabelData, kFieldPrivate)
        .RI2VAR_FIELD(_pageNo, kFieldPrivate)
        .RI2VAR_FIELD(_messageWindowName, kFieldPrivate)
        .RI2VAR_METHOD(get_PageNo)
        .RI2VAR_METHOD(GetCommand)
        .RI2VAR_METHOD(AddTextData)
        .RI2VAR_METHOD(SetMessageWindowName);
}

// ---- AdvScenarioLabelData ----

void AdvScenarioLabelData::Ctor(String* label, AdvCommandScenarioLabel* labelCommand)
{
    _pageDataList = New<AdvPageDataList>();
    _commandList = New<AdvCommandList>();
    _scenarioLabel = label;
    _labelCommand = labelCommand;
    // The command is null for the label that opens a sheet and for label rows made by another
    // command type; such labels are not type one.
    _isTypeOne = labelCommand != nullptr && labelCommand->get_LabelKind() == 1;
}

AdvScenarioPageData* AdvScenarioLabelData::GetPageData(int32_t pageNo)
{
    return pageNo >= 0 && pageNo < _pageDataList->get_Count() ? _pageDataList->get_Item(pageNo) : nullptr;
}

// Cuts the label's commands into pages in two passes. It needs the complete command list, so
// MakeLabels calls it only once the next label or the end of the sheet is reached.
void AdvScenarioLabelData::MakePages()
{
    // A label without commands keeps the empty list from its constructor and so has no pages at
    // all, not one empty page.
    if (_commandList->get_Count() == 0)
        return;
    // Starts from a new list, so a repeated call does not append to the earlier pages.
    _pageDataList = New<AdvPageDataList>();
    auto* page = New<AdvScenarioPageData>(this, 0);
    _pageDataList->Add(page);
    for (int32_t i = 0; i < _commandList->get_Count(); ++i)
    {
        AdvCommand* command = _commandList->get_Item(i);
        // The command joins the page before its hook runs, so the hook finds it as the page's last
        // command.
        page->_commandList->Add(command);
        CallVirtual<&AdvCommand::InitFromPageData>(command, page);
        // A page end opens a new page only if another command follows. Five commands with page
        // ends at 1 and 4 give pages of two and three commands, and no empty third one.
        if (CallVirtual<&AdvCommand::IsTypePageEnd>(command) && i + 1 < _commandList->get_Count())
        {
            page = New<AdvScenarioPageData>(this, _pageDataList->get_Count());
            _pageDataList->Add(page);
        }
    }
    // The second hook waits until every page of the label is filled, so a command can rely on what
    // comes after it.
    for (AdvScenarioPageData* each : *_pageDataList)
        for (AdvCommand* command : *each->_commandList)
            CallVirtual<&AdvCommand::InitFromPageDataEnd>(command, each);
}

String* AdvScenarioLabelData::ToErrorString(String* message, String* context)
{
    // The label's own command can report its place in the sheet; without one, the caller's context
    // stands in for it.
    if (_labelCommand != nullptr)
        return _labelCommand->ToErrorString(message);
    return Concat({message, Str(" : "), context});
}

bool AdvScenarioLabelData::IsEndFlow()
{
    // With nothing to run, control passes on to the next label.
    if (_commandList->get_Count() == 0)
        return false;
    AdvCommand* last = _commandList->get_Item(_commandList->get_Count() - 1);
    switch (last->get_CommandIndex())
    {
    case AdvVocabulary::kEndScenarioCommandIndex:
    case AdvVocabulary::kSelectionEndCommandIndex:
    case AdvVocabulary::kEndSubroutineCommandIndex:
        return true;
    case AdvVocabulary::kJumpCommandIndex:
    case AdvVocabulary::kJumpSubroutineCommandIndex:
        // An unconditional jump never falls through.
        return last->IsEmptyCell(AdvColumnName::Arg2);
    default:
        return false;
    }
}

// Walks the pages and compares by identity, so MakePages must have run. The command is tested
// before it is counted and is not part of its own ordinal: with calls at positions 2, 5 and 9, the
// one at 9 gets 2.
int32_t AdvScenarioLabelData::GetSubroutineCallOrdinal(AdvCommand* command)
{
    int32_t ordinal = 0;
    for (AdvScenarioPageData* page : *_pageDataList)
    {
        for (AdvCommand* each : *page->get_CommandList())
        {
            if (each == command)
                return ordinal;
            if (each->get_CommandIndex() == AdvVocabulary::kJumpSubroutineCommandIndex)
                ++ordinal;
        }
    }
    RovedEngine::Debug::LogError(ToErrorString(Str("The subroutine call is not in its label."), _scenarioLabel));
    return -1;
}

void AdvScenarioLabelData::Describe(ClassBuilder<AdvScenarioLabelData>& c)
{
    using Self = AdvScenarioLabelData;
    c.Name("Zurad", "AdvScenarioLabelData")
        .RI2VAR_FIELD(_pageDataList, kFieldPrivate)
        .RI2VAR_FIELD(_scenarioLabel, kFieldPrivate)
        .RI2VAR_FIELD(_commandList, kFieldPrivate)
        .RI2VAR_FIELD(_labelCommand, kFieldPrivate)
        .RI2VAR_FIELD(_isTypeOne, kFieldPrivate)
        .RI2VAR_METHOD(get_ScenarioLabel)
        .RI2VAR_METHOD(get_PageNum)
        .RI2VAR_METHOD(GetPageData)
        .RI2VAR_METHOD(get_IsTypeOne)
        .RI2VAR_METHOD(set_IsTypeOne);
}

void AdvScenarioJumpData::Describe(ClassBuilder<AdvScenarioJumpData>& c)
{
    using Self = AdvScenarioJumpData;
    c.Name("Zurad", "AdvScenarioJumpData")
        .RI2VAR_FIELD(_jumpLabel, kFieldPrivate)
        .RI2VAR_FIELD(_fromRow, kFieldPrivate)
        .RI2VAR_METHOD(get_JumpLabel)
        .RI2VAR_METHOD(get_FromStringGridRow);
}

// ---- AdvScenarioData ----

void AdvScenarioData::Ctor(String* name, StringGrid* grid)
{
    _name = name;
    _dataGrid = grid;
    // The lists exist from the start, so lookups made before Init find nothing instead of meeting
    // a null list.
    _jumpDataList = New<AdvJumpDataList>();
    _labelDataList = New<AdvLabelDataList>();
}

void AdvScenarioData::Init(AdvSettingDataManager* settingData, AdvMacroManager* macroManager)
{
    // The flag stays false until all steps are done, so an exception from parsing leaves the data
    // marked as not ready. Both lists are replaced, which lets Init run again on a changed grid.
    _isInit = false;
    _jumpDataList = New<AdvJumpDataList>();
    _labelDataList = New<AdvLabelDataList>();
    AdvCommandList* commands = ParseCommands(settingData, macroManager);
    // Has to come before the labels are cut: an inserted command can then end a page or add jump
    // targets like one from a row.
    InsertExtraCommands(commands, settingData);
    MakeLabels(commands);
    _isInit = true;
}

AdvCommandList* AdvScenarioData::ParseCommands(AdvSettingDataManager* settingData, AdvMacroManager* macroManager)
{
    auto* commands = New<AdvCommandList>();
    AdvParamManager* defaults = settingData != nullptr ? settingData->get_DefaultParam() : nullptr;
    // Without settings or default parameters the getter is null, and the rows are parsed with no
    // parameter source.
    ExpressionGetter* getter =
        defaults != nullptr ? MakeDelegate<ExpressionGetter, &AdvParamManager::GetParameter>(defaults) : nullptr;
    for (StringGridRow* row : *_dataGrid->get_Rows())
    {
        // Skipped rows leave before the check starts, so each start below has exactly one matching
        // end.
        if (row->get_RowIndex() < _dataGrid->get_DataTopIndex() || row->get_IsEmptyOrCommentOut())
            continue;
        AdvCommand::StartCheckEntity(getter);
        try
        {
            AdvCommandList* expanded = nullptr;
            // A macro call may expand to an empty list. The row then adds nothing, and it is not
            // tried as an ordinary command.
            if (macroManager != nullptr && macroManager->TryExpandMacro(row, settingData, expanded))
            {
                for (AdvCommand* command : *expanded)
                    commands->Add(command);
            }
            else if (AdvCommand* command = AdvCommandParser::CreateCommandFromRow(row, settingData))
                commands->Add(command);
        }
        catch (...)
        {
            // The check is state shared by all commands, so it has to be closed before the
            // exception leaves; otherwise it would stay open for whatever is parsed next.
            AdvCommand::EndCheckEntity();
            throw;
        }
        AdvCommand::EndCheckEntity();
    }
    return commands;
}

void AdvScenarioData::InsertExtraCommands(AdvCommandList* commands, AdvSettingDataManager* settingData)
{
    for (int32_t i = 0; i < commands->get_Count();)
    {
        // Nothing has been inserted behind the current command yet, so this is its original
        // successor, or null for the last command.
        AdvCommand* next = i + 1 < commands->get_Count() ? commands->get_Item(i + 1) : nullptr;
        StringArray* extras = CallVirtual<&AdvCommand::GetExtraCommandIdsFromCommand>(commands->get_Item(i), next);
        if (extras == nullptr)
        {
            ++i;
            continue;
        }
        // A keyword that makes no command adds nothing: the list never holds null.
        int32_t inserted = 0;
        for (String* keyword : *extras)
        {
            AdvCommand* extra = AdvCommandParser::CreateCommand(keyword, nullptr, settingData);
            // The running offset keeps the extras in their given order directly behind the command
            // that asked for them.
            if (extra != nullptr)
                commands->Insert(i + 1 + inserted++, extra);
        }
        // Steps over the extras as well, so they are not asked for extras of their own. With two
        // inserted behind command 0, the next index is 3, the former command 1.
        i += inserted + 1;
    }
}

// Cuts the flat command list at each command that returns a label name. A list without commands
// gives no labels, not even the one named after the sheet.
void AdvScenarioData::MakeLabels(AdvCommandList* commands)
{
    if (commands->get_Count() == 0)
        return;
    // The commands above the first label row belong to a label named after the sheet. It is added
    // even if there are none, and then has no pages.
    auto* label = New<AdvScenarioLabelData>(_name, nullptr);
    for (int32_t index = 0;;)
    {
        // Names must be unique within the sheet, the sheet's own name included, as lookups go by
        // name. A repeated one ends the cutting: the labels before it stay, and the commands from
        // it on belong to none.
        if (IsContainsScenarioLabel(label->get_ScenarioLabel()))
        {
            RovedEngine::Debug::LogError(LanguageAdvMessages::Format(
                LanguageAdvMessage::DuplicateLabel, {label->get_ScenarioLabel(), _dataGrid->get_Name()}));
            return;
        }
        _labelDataList->Add(label);
        for (; index < commands->get_Count(); ++index)
        {
            AdvCommand* command = commands->get_Item(index);
            if (!String::IsNullOrEmpty(CallVirtual<&AdvCommand::GetScenarioLabel>(command)))
                break;
            label->_commandList->Add(command);
            // Each target is stored with the row it came from, so a jump can be traced back to its
            // place in the sheet.
            if (StringArray* jumps = CallVirtual<&AdvCommand::GetJumpLabels>(command))
                for (String* jump : *jumps)
                    _jumpDataList->Add(New<AdvScenarioJumpData>(jump, command->get_RowData()));
        }
        label->MakePages();
        if (index >= commands->get_Count())
            return;
        // The label command is consumed here and kept by the new label, not placed in a command
        // list; the pages hold only the commands after it.
        AdvCommand* labelCommand = commands->get_Item(index++);
        label = New<AdvScenarioLabelData>(CallVirtual<&AdvCommand::GetScenarioLabel>(labelCommand),
                                          ri2var::As<AdvCommandScenarioLabel>(labelCommand));
    }
}

AdvScenarioLabelData* AdvScenarioData::FindScenarioLabelData(String* label)
{
    for (AdvScenarioLabelData* data : *_labelDataList)
        if (TextEquals(data->get_ScenarioLabel(), label))
            return data;
    return nullptr;
}

// Null means either that the label is unknown or that it is the last one; the loop bound leaves
// the last label out because nothing follows it.
AdvScenarioLabelData* AdvScenarioData::FindNextScenarioLabelData(String* label)
{
    for (int32_t i = 0; i + 1 < _labelDataList->get_Count(); ++i)
        if (TextEquals(_labelDataList->get_Item(i)->get_ScenarioLabel(), label))
            return _labelDataList->get_Item(i + 1);
    return nullptr;
}

// Works on the pages Init has built. Before that the label list is empty, and the call only sets
// the flag.
void AdvScenarioData::Download()
{
    for (AdvScenarioLabelData* label : *_labelDataList)
        for (AdvScenarioPageData* page : *label->get_PageDataList())
            for (AdvCommand* command : *page->get_CommandList())
                command->Download();
    _isAlreadyBackGroundLoad = true;
}

AssetFileList* AdvScenarioData::MakePreloadFileList(String* label, int32_t pageNo, int32_t maxCount)
{
    int32_t labelIndex = -1;
    for (int32_t i = 0; i < _labelDataList->get_Count() && labelIndex < 0; ++i)
        if (TextEquals(_labelDataList->get_Item(i)->get_ScenarioLabel(), label))
            labelIndex = i;
    if (labelIndex < 0)
        return nullptr;
    auto* files = New<AssetFileList>();
    // The given page applies to the first label only; the step resets it to 0, so each following
    // label is read from its start. It must not be negative, as GetPageData returns null for such
    // a page.
    for (int32_t i = labelIndex; i < _labelDataList->get_Count(); ++i, pageNo = 0)
    {
        AdvScenarioLabelData* data = _labelDataList->get_Item(i);
        for (int32_t page = pageNo; page < data->get_PageNum(); ++page)
        {
            for (AdvCommand* command : *data->GetPageData(page)->get_CommandList())
            {
                if (!command->IsExistLoadFile())
                    continue;
                // A file used by several commands is listed once and counts once towards the
                // maximum.
                for (AssetFile* file : *command->get_LoadFileList())
                    if (!files->Contains(file))
                        files->Add(file);
            }
            // Tested after a complete page, so a page's files are never split and the list can
            // exceed the maximum. With a maximum of 10 and 9 files so far, a page with 4 new ones
            // returns 13.
            if (files->get_Count() >= maxCount)
                return files;
        }
        // The labels below cannot be reached by running on from here, so their files are not
        // wanted yet.
        if (data->IsEndFlow())
            return files;
    }
    return files;
}

void AdvScenarioData::Describe(ClassBuilder<AdvScenarioData>& c)
{
    using Self = AdvScenarioData;
    c.Name("Zurad", "AdvScenarioData")
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_isInit, kFieldPrivate)
        .RI2VAR_FIELD(_isAlreadyBackGroundLoad, kFieldPrivate)
        .RI2VAR_FIELD(_jumpDataList, kFieldPrivate)
        .RI2VAR_FIELD(_labelDataList, kFieldPrivate)
        .RI2VAR_FIELD(_dataGrid, kFieldPrivate)
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_IsInit)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(IsContainsScenarioLabel)
        .RI2VAR_METHOD(FindScenarioLabelData)
        .RI2VAR_METHOD(FindNextScenarioLabelData)
        .RI2VAR_METHOD(Download);
}
} // namespace Zurad
