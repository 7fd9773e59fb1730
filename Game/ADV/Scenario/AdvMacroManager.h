#pragma once

// Macros: named blocks of rows on macro sheets. A row whose command cell names a
// macro is replaced by copies of the block's rows, their '%Column' references
// filled from the calling row (else from the macro's label row), made into
// commands; macros may call macros, down to a fixed depth.

#include "External/ManagedRuntime/Regex.h"
#include "Game/ADV/Scenario/AdvCommand.h"

namespace Zurad
{
struct AdvMacroData : System::Object
{
    String* _name;
    StringGridRow* _header;
    StringGridRowList* _dataList;

    void Ctor(String* name, StringGridRow* header, StringGridRowList* dataList);
    String* get_Name() { return _name; }
    StringGridRow* get_Header() { return _header; }
    // The block's rows for one call, in a grid named after the call.
    StringGridRowList* MacroCommand(StringGridRow* callRow);

    static void Describe(ri2var::ClassBuilder<AdvMacroData>& c);
};

using AdvMacroTable = System::Collections::Generic::Dictionary<String*, AdvMacroData*>;

struct AdvMacroManager : System::Object
{
    AdvMacroTable* _macroTable;

    void Ctor() { _macroTable = ri2var::New<AdvMacroTable>(); }
    AdvMacroTable* get_MacroTable() { return _macroTable; }
    static System::Text::RegularExpressions::Regex* get_MacroSheetPattern();
    static bool IsMacroSheetName(String* sheetName);
    bool TryAddMacroSheet(String* sheetName, StringGrid* grid);
    bool TryExpandMacro(StringGridRow* row, AdvSettingDataManager* settingData, AdvCommandList*& commands);
    static bool TryParseMacroName(StringGridRow* row, String*& name);

    static void Describe(ri2var::ClassBuilder<AdvMacroManager>& c);

private:
    bool TryExpandMacro(StringGridRow* row, AdvSettingDataManager* settingData, AdvCommandList*& commands,
                        int32_t depth, int32_t& rowsLeft);
};
} // namespace Zurad
