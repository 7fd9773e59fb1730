/*
 * Collects macro definitions from macro sheets into one table and turns a calling row into the
 * commands its macro stands for. TryAddMacroSheet fills the table, so the macro sheets have to be
 * added before scenario rows are passed to TryExpandMacro. Expansion then looks the row's command
 * cell up, has the definition produce filled-in row copies, and recurses on each copy before
 * treating it as an ordinary command row. Nesting depth and total row count are both limited, so a
 * macro that reaches itself ends with a logged error.
 */
#include "Game/ADV/Scenario/AdvMacroManager.h"

#include "External/ManagedRuntime/Regex.h"
#include "Game/ADV/AdvVocabulary.h"
#include "Managed/Engine/Debug.h"

#include <string>

using namespace ri2var;
using System::Text::RegularExpressions::Regex;
using System::Text::RegularExpressions::RegexOptions;

namespace Zurad
{
namespace
{
// A missing command cell reads as the empty string, not null, so the result can go straight into
// the table lookup and the keyword comparison.
String* MacroCommandCell(StringGridRow* row)
{
    return AdvParser::ParseCellOptional<String*>(row, AdvColumnName::Command, StringEmpty());
}
} // namespace

// ---- AdvMacroData ----

void AdvMacroData::Ctor(String* name, StringGridRow* header, StringGridRowList* dataList)
{
    _name = name;
    _header = header;
    _dataList = dataList;
}

// Every call gets its own grid and its own row copies, so the stored block keeps its references
// unfilled for the next call.
StringGridRowList* AdvMacroData::MacroCommand(StringGridRow* callRow)
{
    auto* rows = New<StringGridRowList>();
    // An empty block has no first row to take the macro sheet's grid from, so it must leave here.
    if (_dataList->get_Count() == 0)
        return rows;
    StringGrid* callGrid = callRow->get_Grid();
    StringGrid* macroGrid = _dataList->get_Item(0)->get_Grid();
    // The grid name carries the call site into later messages. A call on sheet Scene at row index
    // 4 of a macro on sheet Macro gives "Scene:5 > Macro", as the index counts from 0.
    String* name = Concat(
        {callGrid->get_Name(), Str(":"), ToText(callRow->get_RowIndex() + 1), Str(" > "), macroGrid->get_Name()});
    auto* grid = New<StringGrid>(name, callGrid->get_SheetName(), macroGrid->get_Type());
    // The copies have the macro sheet's column layout, not the calling sheet's, so cells must be
    // found through the macro grid's column table.
    grid->set_ColumnIndexTable(macroGrid->get_ColumnIndexTable(), macroGrid->get_ColumnNames());
    for (StringGridRow* body : *_dataList)
    {
        StringGridRow* copy = body->Clone(grid);
        copy->ReplaceMacroArguments(callRow, _header, nullptr);
        rows->Add(copy);
    }
    return rows;
}

void AdvMacroData::Describe(ClassBuilder<AdvMacroData>& c)
{
    using Self = AdvMacroData;
    c.Name("Zurad", "AdvMacroData")
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_header, kFieldPrivate)
        .RI2VAR_FIELD(_dataList, kFieldPrivate)
        .RI2VAR_METHOD(MacroCommand);
}

// ---- AdvMacroManager ----

Regex* AdvMacroManager::get_MacroSheetPattern()
{
    // Built at the first call and kept. With this option, unescaped white space inside the pattern
    // only spaces it out and matches nothing.
    static Regex* pattern =
        New<Regex>(Str(std::string(AdvVocabulary::kMacroSheetPattern)), RegexOptions::IgnorePatternWhitespace);
    return pattern;
}

bool AdvMacroManager::IsMacroSheetName(String* sheetName)
{
    if (sheetName == nullptr)
        return false;
    return Utf8(sheetName) == AdvVocabulary::kMacroSheetName || get_MacroSheetPattern()->IsMatch(sheetName);
}

bool AdvMacroManager::TryParseMacroName(StringGridRow* row, String*& name)
{
    return AdvParser::TryParseScenarioLabel(row, AdvColumnName::Command, name);
}

// Returns false only when the name is not that of a macro sheet. A macro sheet without a single
// usable definition still returns true.
bool AdvMacroManager::TryAddMacroSheet(String* sheetName, StringGrid* grid)
{
    if (!IsMacroSheetName(sheetName))
        return false;
    StringGridRowList* rows = grid->get_Rows();
    for (int32_t i = 0; i < rows->get_Count(); ++i)
    {
        StringGridRow* header = rows->get_Item(i);
        String* name = nullptr;
        // Rows above the data area, blank or commented rows and rows whose command cell is no
        // label are passed over, so text between blocks is ignored.
        if (header->get_RowIndex() < grid->get_DataTopIndex() || header->get_IsEmptyOrCommentOut() ||
            AdvParser::IsEmptyCell(header, AdvColumnName::Command) || !TryParseMacroName(header, name))
            continue;
        auto* body = New<StringGridRowList>();
        // Advances the outer index itself, so the block's rows are not looked at again as possible
        // headers. It stops on the end keyword's row, which the outer loop then steps past;
        // without that keyword the block runs to the end of the sheet.
        for (++i; i < rows->get_Count(); ++i)
        {
            StringGridRow* row = rows->get_Item(i);
            if (row->get_IsEmptyOrCommentOut())
                continue;
            if (Utf8(MacroCommandCell(row)) == AdvVocabulary::kMacroEndKeyword)
                break;
            body->Add(row);
        }
        // Checked after the block is read, so the rows of a rejected duplicate are consumed with
        // it.
        if (_macroTable->ContainsKey(name))
        {
            RovedEngine::Debug::LogError(
                header->ToErrorString(Concat({name, Str(" is already a macro; the first definition stays.")})));
            continue;
        }
        _macroTable->Add(name, New<AdvMacroData>(name, header, body));
    }
    return true;
}

bool AdvMacroManager::TryExpandMacro(StringGridRow* row, AdvSettingDataManager* settingData, AdvCommandList*& commands)
{
    // One budget for the whole outermost call: nested calls draw on it by reference, while depth
    // is passed by value and counts only the current chain.
    int32_t rowsLeft = AdvVocabulary::kMacroRowLimit;
    return TryExpandMacro(row, settingData, commands, 0, rowsLeft);
}

bool AdvMacroManager::TryExpandMacro(StringGridRow* row, AdvSettingDataManager* settingData, AdvCommandList*& commands,
                                     int32_t depth, int32_t& rowsLeft)
{
    commands = nullptr;
    AdvMacroData* macro = nullptr;
    // False means the row calls no macro and the caller has to parse it itself. After this point
    // the result is true even when limits cut the list short, so a macro call is never parsed as
    // an ordinary command.
    if (!_macroTable->TryGetValue(MacroCommandCell(row), macro))
        return false;
    commands = New<AdvCommandList>();
    // A macro that calls itself, directly or through others, would never end.
    if (depth >= AdvVocabulary::kMacroDepthLimit)
    {
        RovedEngine::Debug::LogError(row->ToErrorString(
            Concat({macro->get_Name(),
                    Str(": macros call each other too deeply (a macro calling itself?); this call is left out.")})));
        return true;
    }
    for (StringGridRow* expanded : *macro->MacroCommand(row))
    {
        // A nested call may have used up the budget and logged it; the outer levels then stop
        // silently, so the message appears once.
        if (rowsLeft <= 0)
            return true;
        // The row that brings the budget to zero is dropped too. With 3 left, two rows are
        // expanded and the third logs the error.
        if (--rowsLeft == 0)
        {
            RovedEngine::Debug::LogError(row->ToErrorString(
                Concat({macro->get_Name(), Str(": the macro expands into too many rows; the rest is left out.")})));
            return true;
        }
        AdvCommandList* inner = nullptr;
        if (TryExpandMacro(expanded, settingData, inner, depth + 1, rowsLeft))
        {
            for (AdvCommand* command : *inner)
                commands->Add(command);
        }
        else if (AdvCommand* command = AdvCommandParser::CreateCommandFromRow(expanded, settingData))
            commands->Add(command);
    }
    return true;
}

void AdvMacroManager::Describe(ClassBuilder<AdvMacroManager>& c)
{
    using Self = AdvMacroManager;
    c.Name("Zurad", "AdvMacroManager")
        .RI2VAR_FIELD(_macroTable, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(IsMacroSheetName)
        .RI2VAR_METHOD(TryAddMacroSheet);
}
} // namespace Zurad
