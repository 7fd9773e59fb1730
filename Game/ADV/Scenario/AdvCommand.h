#pragma once

// Scenario commands: one per sheet row. A command reads its cells when it is
// built, registers the files it needs, and is run by the scenario player. The
// parser turns a row into a command: custom creators first, then the built-in
// factory of the keyword table (Game/ADV/AdvVocabulary.h). A cell may hold
// '&name' entities, replaced by parameter values.

#include "Game/ADV/Asset/AssetFile.h"
#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/Param/Expression.h"

namespace Zurad
{
struct AdvEngine;
} // namespace Zurad

// The engine runs the commands and sits above them: they know it by name.
RI2VAR_DECLARE_BY_NAME(Zurad::AdvEngine, "Zurad", "AdvEngine");

namespace Zurad
{
struct AdvParamManager;
struct AdvSettingDataManager;
struct GraphicInfoList;
struct AdvScenarioPageData;
struct AdvScenarioTextDataInPage;
using AssetFileList = System::Collections::Generic::List<AssetFile*>;

struct AdvCommand : System::Object
{
    AssetFileList* _loadFileList;
    StringGridRow* _rowData;
    StringGridRow* _sheetRowData;
    bool _isEntityType;
    AdvScenarioTextDataInPage* _textDataInPage;
    // The factory index of the keyword the command was made for; -1 for none.
    int32_t _commandIndex;

    static inline ExpressionGetter* s_EntityGetter = nullptr;
    // What the base reads of the engine a command runs in: the parameters entities
    // take their values from, and the setting data a row is parsed with again. The
    // engine's class description installs both, as no engine exists before it.
    static inline AdvParamManager* (*s_EngineParam)(AdvEngine* engine) = nullptr;
    static inline AdvSettingDataManager* (*s_EngineSettingData)(AdvEngine* engine) = nullptr;
    static inline bool s_IsEditorErrorCheck = false;
    static inline bool s_IsEntityCheck = false;

    void Ctor(StringGridRow* row);

    // ---- Virtual operations ----
    StringArray* GetJumpLabels() { return nullptr; }
    String* GetScenarioLabel() { return nullptr; }
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine*) { return false; }
    bool IsTypePageEnd() { return false; }
    bool IsIfCommand() { return false; }
    void InitFromPageData(AdvScenarioPageData*) {}
    void InitTextDataInPage(AdvScenarioTextDataInPage* data) { _textDataInPage = data; }
    void InitFromPageDataEnd(AdvScenarioPageData*) {}
    StringArray* GetExtraCommandIdsFromCommand(AdvCommand*) { return nullptr; }

    // ---- Files ----
    AssetFile* AddLoadFile(String* path) { return AddLoadFile(path, nullptr); }
    // The file of the path, made with the setting row that describes it (or null).
    AssetFile* AddLoadFile(String* path, StringGridRow* settingData);
    AssetFile* AddLoadFile(AssetFile* file);
    // The file of every picture of the list (nothing for a null list).
    void AddLoadGraphic(GraphicInfoList* graphic);
    AssetFileList* get_LoadFileList() { return _loadFileList; }
    bool IsExistLoadFile() { return _loadFileList != nullptr && _loadFileList->get_Count() > 0; }
    void Load();
    bool IsLoadEnd();
    void Unload();
    void Download();

    // ---- Cells ----
    StringGridRow* get_RowData() { return _rowData; }
    StringGridRow* get_SheetRowData() { return _sheetRowData; }
    bool get_IsEntityType() { return _isEntityType; }
    int32_t get_CommandIndex() { return _commandIndex; }
    void set_CommandIndex(int32_t index) { _commandIndex = index; }
    AdvScenarioTextDataInPage* get_TextDataInPage() { return _textDataInPage; }
    void set_TextDataInPage(AdvScenarioTextDataInPage* data) { _textDataInPage = data; }
    String* ToErrorString(String* message) { return _rowData->ToErrorString(message); }
    bool IsEmptyCell(AdvColumnName column) { return IsEmptyCell(AdvParser::ToColumnName(column)); }
    bool IsEmptyCell(String* columnName) { return _rowData == nullptr || _rowData->IsEmptyCell(columnName); }
    // The typed reads of the command's row, by column member or by header text.
    template <typename T> T ParseCell(AdvColumnName column) { return ParseCell<T>(AdvParser::ToColumnName(column)); }
    template <typename T> T ParseCell(String* columnName) { return _rowData->ParseCell<T>(columnName); }
    template <typename T> T ParseCellOptional(AdvColumnName column, T defaultValue)
    {
        return ParseCellOptional<T>(AdvParser::ToColumnName(column), defaultValue);
    }
    template <typename T> T ParseCellOptional(String* columnName, T defaultValue)
    {
        return _rowData->ParseCellOptional<T>(columnName, defaultValue);
    }
    template <typename T> bool TryParseCell(AdvColumnName column, T& value)
    {
        return TryParseCell<T>(AdvParser::ToColumnName(column), value);
    }
    template <typename T> bool TryParseCell(String* columnName, T& value)
    {
        return _rowData->TryParseCell<T>(columnName, value);
    }
    // No value when the column is missing or its cell empty; otherwise the
    // mandatory read (so an unparsable cell gives 0 and its error logs).
    template <typename T> System::Nullable<T> ParseCellOptionalNull(AdvColumnName column)
    {
        return ParseCellOptionalNull<T>(AdvParser::ToColumnName(column));
    }
    template <typename T> System::Nullable<T> ParseCellOptionalNull(String* columnName)
    {
        System::Nullable<T> result{};
        if (!IsEmptyCell(columnName))
            result = System::Nullable<T>{true, ParseCell<T>(columnName)};
        return result;
    }
    String* ParseCellLocalizedText();
    // The row's text cell in the current language, when the row has one for it.
    static String* LocalizedTextCell(StringGridRow* row);
    // The same text as it reads with the parameters' values now: an entity
    // command's own row holds the values it was parsed with.
    String* ParseCellLocalizedTextNow(AdvEngine* engine);
    String* ParseScenarioLabel(AdvColumnName column);

    // ---- Entities ----
    // This command again from its sheet row with the engine's current values;
    // itself when the row holds no entity the parameters know.
    AdvCommand* CreateEntityCommand(AdvEngine* engine);
    static void StartCheckEntity(ExpressionGetter* getter);
    static void EndCheckEntity();
    static bool get_IsEntityCheck() { return s_IsEntityCheck; }
    static void set_IsEntityCheck(bool value) { s_IsEntityCheck = value; }
    static bool get_IsEditorErrorCheck() { return s_IsEditorErrorCheck; }
    static void set_IsEditorErrorCheck(bool value) { s_IsEditorErrorCheck = value; }
    static bool TryExpandEntity(StringGridRow* row, ExpressionGetter* getter, StringGridRow*& expanded);
    static bool IsEntitySeparator(char16_t c);

    static void Describe(ri2var::ClassBuilder<AdvCommand>& c);
};

using AdvCommandList = System::Collections::Generic::List<AdvCommand*>;

// A creator of commands the built-in table lacks: (keyword, row, setting data,
// out command); the last creator's out value decides.
struct AdvCreateCustomCommand : System::MulticastDelegate
{
    void Invoke(String* keyword, StringGridRow* row, AdvSettingDataManager* settingData, AdvCommand*& command)
    {
        ri2var::InvokeDelegate<void, String*, StringGridRow*, AdvSettingDataManager*, AdvCommand*&>(
            this, keyword, row, settingData, command);
    }
    static void Describe(ri2var::ClassBuilder<AdvCreateCustomCommand>& c);
};

struct AdvCommandParser : System::Object
{
    static inline AdvCreateCustomCommand* OnCreateCustomCommand = nullptr;
    // The built-in command of a factory index other than the label's, or null. The
    // command families act on the engine above the parser: the framework's
    // assembly installs their factory as it is loaded.
    static inline AdvCommand* (*s_CreateFamilyCommand)(int32_t index, StringGridRow* row,
                                                       AdvSettingDataManager* settingData) = nullptr;
    // Keyword -> factory index of the 59 built-in commands, made on first use.
    static inline System::Collections::Generic::Dictionary<String*, int32_t>* CommandIndexTable = nullptr;

    static AdvCreateCustomCommand* get_OnCreateCustomCommand() { return OnCreateCustomCommand; }
    static void AddCustomCommandCreator(AdvCreateCustomCommand* creator);
    static void ClearCustomCommandCreators() { OnCreateCustomCommand = nullptr; }

    // Null for comment rows and rows without a command; an unknown keyword on a
    // row with something in it logs message 12.
    static AdvCommand* CreateCommandFromRow(StringGridRow* row, AdvSettingDataManager* settingData);
    static AdvCommand* CreateCommand(String* keyword, StringGridRow* row, AdvSettingDataManager* settingData);
    static AdvCommand* CreateBuiltinCommand(String* keyword, StringGridRow* row, AdvSettingDataManager* settingData);
    // The factory index of a keyword, or -1 (exact, case-sensitive).
    static int32_t FindCommandIndex(String* keyword);
    static String* GetKeyword(int32_t index);
    static String* ParseCommandName(StringGridRow* row);
    static bool IsCommentRow(StringGridRow* row);
    static bool IsScenarioLabel(String* text);

    static void Describe(ri2var::ClassBuilder<AdvCommandParser>& c);
};

// A label row: starts a label; kind 1 marks a label whose first page saves automatically.
struct AdvCommandScenarioLabel : AdvCommand
{
    String* _label;
    int32_t _labelKind;

    void Ctor(StringGridRow* row);
    String* GetScenarioLabel() { return _label; }
    void DoCommand(AdvEngine*) {}
    int32_t get_LabelKind() { return _labelKind; }
    void set_LabelKind(int32_t kind) { _labelKind = kind; }

    static void Describe(ri2var::ClassBuilder<AdvCommandScenarioLabel>& c);
};
} // namespace Zurad
