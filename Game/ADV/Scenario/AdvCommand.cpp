/*
 * Turns sheet rows into commands and tracks the asset files each command needs. The parser drops
 * comment rows, works out a keyword, offers it to the custom creators and then falls back to the
 * label command or the installed family factory. Cells may contain entities, marks followed by a
 * parameter name: between StartCheckEntity and EndCheckEntity a new command fills them in from the
 * given getter, and CreateEntityCommand makes the command again from the untouched sheet row with
 * the engine's current parameters. The getter, custom creators, keyword table and family factory
 * are static and shared by all commands.
 */
#include "Game/ADV/Scenario/AdvCommand.h"

#include "External/ManagedRuntime/StringBuilder.h"
#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Managed/Engine/Core/Debug.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
String* ParserCommandCell(StringGridRow* row)
{
    return AdvParser::ParseCellOptional<String*>(row, AdvColumnName::Command, StringEmpty());
}

// One cell with its entities replaced; false when none was.
bool ExpandEntityCell(String* cell, ExpressionGetter* getter, String*& expanded)
{
    // With M as the mark, "aMxy b" has the mark at j = 1; end moves from 3 to the space at 4, and
    // the name is the 2 characters "xy". If xy is 10, the result is "a10 b".
    std::u16string_view text = View(cell);
    std::u16string out;
    bool replaced = false;
    for (size_t j = 0; j < text.size();)
    {
        // A mark at the very end has no name after it and is copied as plain text.
        if (text[j] != AdvVocabulary::kEntityMark || j + 1 == text.size())
        {
            out += text[j++];
            continue;
        }
        // The character after the mark always belongs to the name.
        size_t end = j + 2;
        while (end < text.size() && !AdvCommand::IsEntitySeparator(text[end]))
            ++end;
        ExpressionValue value = getter->Invoke(Str(text.substr(j + 1, end - j - 1)));
        if (value.IsEmpty())
        {
            // For an unknown name only the mark is copied and the scan resumes right behind it, so
            // a later mark inside that name still gets its own try.
            out += text[j++];
            continue;
        }
        out += View(value.ToText());
        // Continues at the separator, which is therefore kept; the inserted text is not scanned
        // for entities again.
        j = end;
        replaced = true;
    }
    if (replaced)
        expanded = Str(std::u16string_view(out));
    return replaced;
}

// Entities read the engine's parameters.
ExpressionGetter* EntityGetter(AdvEngine* engine)
{
    return MakeDelegate<ExpressionGetter, &AdvParamManager::GetParameter>(AdvCommand::s_EngineParam(engine));
}
} // namespace

// ---- AdvCommand ----

void AdvCommand::Ctor(StringGridRow* row)
{
    // -1 means no index yet; CreateCommand fills it in from the keyword after construction.
    _commandIndex = -1;
    _rowData = row;
    // Keeps the row as written, since the entities have to be evaluated again at run time and
    // _rowData may be replaced by the expanded copy below.
    _sheetRowData = row;
    StringGridRow* expanded = nullptr;
    if (s_IsEntityCheck && row != nullptr && TryExpandEntity(row, s_EntityGetter, expanded))
    {
        _isEntityType = true;
        _rowData = expanded;
    }
}

void AdvCommand::DoCommand(AdvEngine*)
{
    // Reached only when a command class does not override DoCommand.
    RaiseMissingImplementation(this, MethodOf<&AdvCommand::DoCommand>());
}

AssetFile* AdvCommand::AddLoadFile(String* path, StringGridRow* settingData)
{
    // An entity command's parse-time row holds default values only: the command
    // made again at run time registers the real files.
    if (_isEntityType)
        return nullptr;
    return AddLoadFile(AssetFileManager::GetFileCreateIfMissing(path, settingData));
}

// The entity test is repeated here because the AddLoadFile overload that takes a file does not
// make it. A null graphic registers nothing.
void AdvCommand::AddLoadGraphic(GraphicInfoList* graphic)
{
    if (graphic == nullptr || _isEntityType)
        return;
    for (GraphicInfo* info : *graphic->get_InfoList())
        AddLoadFile(info->get_File());
}

AssetFile* AdvCommand::AddLoadFile(AssetFile* file)
{
    if (_loadFileList == nullptr)
        _loadFileList = New<AssetFileList>();
    if (file == nullptr)
    {
        // A null file is left out of the list, so the loading methods need no null check; the
        // message is held back while s_IsEditorErrorCheck is set.
        if (!s_IsEditorErrorCheck)
            RovedEngine::Debug::LogError(Str("A file of this command could not be registered for loading."));
        return nullptr;
    }
    _loadFileList->Add(file);
    return file;
}

// The command passes itself as the user of each file, and Unload has to release them with the same
// user.
void AdvCommand::Load()
{
    if (_loadFileList != nullptr)
        for (AssetFile* file : *_loadFileList)
            AssetFileManager::Load(file, this);
}

// True at once for a command without files. Load errors are not looked at here.
bool AdvCommand::IsLoadEnd()
{
    if (_loadFileList == nullptr)
        return true;
    for (AssetFile* file : *_loadFileList)
        if (!file->get_IsLoadEnd())
            return false;
    return true;
}

// The list itself is kept, so the command can be loaded again afterwards.
void AdvCommand::Unload()
{
    if (_loadFileList != nullptr)
        for (AssetFile* file : *_loadFileList)
            file->Unuse(this);
}

// Unlike Load, this names no user for the files.
void AdvCommand::Download()
{
    if (_loadFileList != nullptr)
        for (AssetFile* file : *_loadFileList)
            AssetFileManager::PreloadFile(file);
}

// The column named after the current language wins only if the grid has it and this row's cell is
// filled. With the language "English" and an empty English cell, the Text column is read instead;
// the same happens without a language manager or grid.
String* AdvCommand::LocalizedTextCell(StringGridRow* row)
{
    String* column = AdvParser::ToColumnName(AdvColumnName::Text);
    LanguageManager* language = LanguageManager::get_Instance();
    if (language != nullptr && row->get_Grid() != nullptr)
    {
        String* current = language->get_CurrentLanguage();
        if (!String::IsNullOrEmpty(current) && row->get_Grid()->ContainsColumn(current) && !row->IsEmptyCell(current))
            column = current;
    }
    return row->ParseCellOptional<String*>(column, StringEmpty());
}

String* AdvCommand::ParseCellLocalizedText()
{
    return LocalizedTextCell(_rowData);
}

// Fills in the entities with the parameters as they are now, whereas _rowData holds the values
// from construction. If nothing can be replaced, the text of _rowData is used.
String* AdvCommand::ParseCellLocalizedTextNow(AdvEngine* engine)
{
    StringGridRow* expanded = nullptr;
    if (!_isEntityType || !TryExpandEntity(_sheetRowData, EntityGetter(engine), expanded))
        return ParseCellLocalizedText();
    return LocalizedTextCell(expanded);
}

String* AdvCommand::ParseScenarioLabel(AdvColumnName column)
{
    return AdvParser::ParseScenarioLabel(_rowData, column);
}

// Affects every command constructed until EndCheckEntity, so the two calls have to be paired.
void AdvCommand::StartCheckEntity(ExpressionGetter* getter)
{
    s_EntityGetter = getter;
    s_IsEntityCheck = true;
}

void AdvCommand::EndCheckEntity()
{
    s_IsEntityCheck = false;
    s_EntityGetter = nullptr;
}

bool AdvCommand::TryExpandEntity(StringGridRow* row, ExpressionGetter* getter, StringGridRow*& expanded)
{
    // Works on a clone, so the sheet's row keeps its entities for the next evaluation. The clone
    // is handed out even when the result is false; callers go by the result.
    expanded = row->Clone(row->get_Grid());
    bool replaced = false;
    if (getter == nullptr)
        return false;
    ri2var::Array<String*>* cells = expanded->get_Strings();
    for (uintptr_t i = 0; i < cells->Length(); ++i)
    {
        String* cell = (*cells)[i];
        // An entity needs a mark and at least one character of name, so shorter cells are passed
        // over along with those that have no mark.
        if (cell == nullptr || cell->get_Length() < 2 ||
            View(cell).find(AdvVocabulary::kEntityMark) == std::u16string_view::npos)
            continue;
        String* text = nullptr;
        if (ExpandEntityCell(cell, getter, text))
        {
            (*cells)[i] = text;
            replaced = true;
        }
    }
    return replaced;
}

bool AdvCommand::IsEntitySeparator(char16_t c)
{
    return String::IsWhiteSpace(c) || AdvVocabulary::kEntitySeparators.find(c) != std::u16string_view::npos;
}

void AdvCreateCustomCommand::Describe(ClassBuilder<AdvCreateCustomCommand>& c)
{
    c.Name("Zurad", "AdvCreateCustomCommand")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&AdvCreateCustomCommand::Invoke>("Invoke");
}

// Returns this command when no entity could be replaced, otherwise a new one. The result is null
// when the expanded row turns out to be a comment or has no known command.
AdvCommand* AdvCommand::CreateEntityCommand(AdvEngine* engine)
{
    StringGridRow* expanded = nullptr;
    if (!TryExpandEntity(_sheetRowData, EntityGetter(engine), expanded))
        return this;
    // The keyword is worked out again from the expanded row, so an entity in the Command cell can
    // change which command is made. Outside an entity check the new command is not an entity
    // command, and its files are registered for loading.
    AdvCommand* command = AdvCommandParser::CreateCommandFromRow(expanded, s_EngineSettingData(engine));
    if (_textDataInPage != nullptr && command != nullptr)
    {
        // The virtual call lets the new command's own class take over the page's text data, which
        // is then pointed at the new command instead of this one.
        CallVirtual<&AdvCommand::InitTextDataInPage>(command, _textDataInPage);
        _textDataInPage->set_Command(command);
    }
    return command;
}

void AdvCommand::Describe(ClassBuilder<AdvCommand>& c)
{
    using Self = AdvCommand;
    c.Name("Zurad", "AdvCommand")
        .Abstract()
        .RI2VAR_FIELD(_loadFileList, kFieldPrivate)
        .RI2VAR_FIELD(_rowData, kFieldPrivate)
        .RI2VAR_FIELD(_sheetRowData, kFieldPrivate)
        .RI2VAR_FIELD(_isEntityType, kFieldPrivate)
        .RI2VAR_FIELD(_textDataInPage, kFieldPrivate)
        .RI2VAR_FIELD(_commandIndex, kFieldPrivate)
        .RI2VAR_VIRTUAL(GetJumpLabels)
        .RI2VAR_VIRTUAL(GetScenarioLabel)
        .RI2VAR_VIRTUAL(DoCommand)
        .RI2VAR_VIRTUAL(Wait)
        .RI2VAR_VIRTUAL(IsTypePageEnd)
        .RI2VAR_VIRTUAL(IsIfCommand)
        .RI2VAR_VIRTUAL(InitFromPageData)
        .RI2VAR_VIRTUAL(InitTextDataInPage)
        .RI2VAR_VIRTUAL(InitFromPageDataEnd)
        .RI2VAR_VIRTUAL(GetExtraCommandIdsFromCommand)
        .RI2VAR_METHOD(get_RowData)
        .RI2VAR_METHOD(get_SheetRowData)
        .RI2VAR_METHOD(get_IsEntityType)
        .RI2VAR_METHOD(get_TextDataInPage)
        .RI2VAR_METHOD(set_TextDataInPage)
        .RI2VAR_METHOD(Load)
        .RI2VAR_METHOD(IsLoadEnd)
        .RI2VAR_METHOD(Unload)
        .RI2VAR_METHOD(Download)
        .RI2VAR_METHOD(CreateEntityCommand);
}

// ---- AdvCommandParser ----

void AdvCommandParser::AddCustomCommandCreator(AdvCreateCustomCommand* creator)
{
    // Creators add up rather than replace each other. They are called in the order added and share
    // one command reference, so the last one to assign it wins.
    OnCreateCustomCommand =
        static_cast<AdvCreateCustomCommand*>(System::Delegate::Combine(OnCreateCustomCommand, creator));
}

AdvCommand* AdvCommandParser::CreateCommandFromRow(StringGridRow* row, AdvSettingDataManager* settingData)
{
    // Tested before a command is made, so that comment rows are not reported as unknown commands.
    if (row->get_IsCommentOut() || IsCommentRow(row))
        return nullptr;
    AdvCommand* command = CreateCommand(ParseCommandName(row), row, settingData);
    // A row whose named cells are all empty is skipped silently; any other row without a command
    // is logged.
    if (command == nullptr && !row->IsAllEmptyNamedCells())
        RovedEngine::Debug::LogError(
            row->ToErrorString(LanguageAdvMessages::Format(LanguageAdvMessage::UnknownCommand, {})));
    return command;
}

AdvCommand* AdvCommandParser::CreateCommand(String* keyword, StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand* command = nullptr;
    // Custom creators come first and can thus replace a built-in command. The keyword they receive
    // is null for a row in which no command was found.
    if (OnCreateCustomCommand != nullptr)
        OnCreateCustomCommand->Invoke(keyword, row, settingData, command);
    if (command == nullptr)
        command = CreateBuiltinCommand(keyword, row, settingData);
    // A command made for a built-in keyword plays that keyword's part (a label
    // ends its flow the same way whoever built it).
    if (command != nullptr && command->get_CommandIndex() < 0)
        command->set_CommandIndex(FindCommandIndex(keyword));
    return command;
}

int32_t AdvCommandParser::FindCommandIndex(String* keyword)
{
    if (keyword == nullptr)
        return -1;
    if (CommandIndexTable == nullptr)
    {
        auto* table =
            New<System::Collections::Generic::Dictionary<String*, int32_t>>(int32_t(AdvVocabulary::kCommands.size()));
        for (const auto& command : AdvVocabulary::kCommands)
            table->Add(Str(std::string(command.keyword)), command.index);
        // Assigned only once filled, so a lookup never sees a partly built table.
        CommandIndexTable = table;
    }
    int32_t index = -1;
    return CommandIndexTable->TryGetValue(keyword, index) ? index : -1;
}

// Takes a position in kCommands, without a range check, while FindCommandIndex returns the entry's
// index member. The two are inverse only as long as each entry's index equals its position.
String* AdvCommandParser::GetKeyword(int32_t index)
{
    return Str(std::string(AdvVocabulary::kCommands[size_t(index)].keyword));
}

AdvCommand* AdvCommandParser::CreateBuiltinCommand(String* keyword, StringGridRow* row,
                                                   AdvSettingDataManager* settingData)
{
    // The label is the parser's own; the other keywords' classes are made by the
    // command families, whose factory the framework's assembly installs.
    int32_t index = FindCommandIndex(keyword);
    // Handled before the factory is needed, so labels can be made even when none is installed.
    if (index == AdvVocabulary::kLabelCommandIndex)
        return New<AdvCommandScenarioLabel>(row);
    if (s_CreateFamilyCommand == nullptr)
    {
        RovedEngine::Debug::LogError(Str("The built-in commands are unknown: the framework's assembly is not loaded."));
        return nullptr;
    }
    // An unknown keyword arrives here as index -1; a null result makes CreateCommandFromRow log
    // the row.
    return s_CreateFamilyCommand(index, row, settingData);
}

// A filled Command cell decides first, then Arg1, then Text or PageCtrl. With Command empty and
// both Arg1 and Text filled, the row is a character command; with PageCtrl alone it is a text
// command.
String* AdvCommandParser::ParseCommandName(StringGridRow* row)
{
    String* command = ParserCommandCell(row);
    // A label is written in the Command cell itself, so its text is swapped for the label keyword
    // here and read from the cell again by AdvCommandScenarioLabel.
    if (!String::IsNullOrEmpty(command))
        return IsScenarioLabel(command) ? GetKeyword(AdvVocabulary::kLabelCommandIndex) : command;
    if (!AdvParser::IsEmptyCell(row, AdvColumnName::Arg1))
        return GetKeyword(AdvVocabulary::kCharacterCommandIndex);
    if (!AdvParser::IsEmptyCell(row, AdvColumnName::Text) || !AdvParser::IsEmptyCell(row, AdvColumnName::PageCtrl))
        return GetKeyword(AdvVocabulary::kTextCommandIndex);
    return nullptr;
}

bool AdvCommandParser::IsCommentRow(StringGridRow* row)
{
    std::string cell = Utf8(ParserCommandCell(row));
    if (cell.empty())
        return false;
    // A cell of a single byte counts as a comment only if it equals the keyword; the prefix rule
    // needs something after the first byte.
    return cell == AdvVocabulary::kCommentKeyword ||
           (cell.size() > 1 && cell.starts_with(AdvVocabulary::kCommentPrefix));
}

bool AdvCommandParser::IsScenarioLabel(String* text)
{
    return AdvParser::IsScenarioLabel(text);
}

void AdvCommandParser::Describe(ClassBuilder<AdvCommandParser>& c)
{
    using Self = AdvCommandParser;
    c.Name("Zurad", "AdvCommandParser")
        .RI2VAR_METHOD(CreateCommandFromRow)
        .RI2VAR_METHOD(CreateCommand)
        .RI2VAR_METHOD(CreateBuiltinCommand)
        .RI2VAR_METHOD(ParseCommandName)
        .RI2VAR_METHOD(IsCommentRow)
        .RI2VAR_METHOD(IsScenarioLabel);
}

// ---- AdvCommandScenarioLabel ----

void AdvCommandScenarioLabel::Ctor(StringGridRow* row)
{
    // Has to run first: it sets _rowData, which both reads below depend on.
    AdvCommand::Ctor(row);
    _label = ParseScenarioLabel(AdvColumnName::Command);
    // An empty Arg1 gives kind 0. A filled one does not turn the row into a character command,
    // because ParseCommandName looks at the Command cell first.
    _labelKind = ParseCellOptional<int32_t>(AdvColumnName::Arg1, 0);
}

void AdvCommandScenarioLabel::Describe(ClassBuilder<AdvCommandScenarioLabel>& c)
{
    using Self = AdvCommandScenarioLabel;
    c.Name("Zurad", "AdvCommandScenarioLabel")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_label, kFieldPrivate)
        .RI2VAR_FIELD(_labelKind, kFieldPrivate)
        .RI2VAR_OVERRIDE(GetScenarioLabel)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_METHOD(get_LabelKind)
        .RI2VAR_METHOD(set_LabelKind);
}
} // namespace Zurad
