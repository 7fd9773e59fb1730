#pragma once

// A scenario sheet as runnable data: its rows made into commands (macro calls
// expanded, extra commands inserted), cut into labels at every label row and
// every label into pages at every command that ends a page. Text-bearing
// commands get a text record in their page; jump targets are recorded for the
// background download.

#include "Game/ADV/Scenario/AdvCommand.h"

namespace Zurad
{
struct AdvCharacterInfo;
struct AdvMacroManager;
struct AdvScenarioLabelData;

enum class AdvPageControlType : int32_t
{
    PageEnd = 0,
    Continue = 1,
    Flow = 2,
    Input = 3,
    Br = 4,
    InputBr = 5,
};
std::span<const System::EnumMember> EnumMembers(AdvPageControlType);
void Describe(ri2var::ClassBuilder<AdvPageControlType>& c);

struct AdvScenarioTextDataInPage : System::Object
{
    AdvCommand* _command;
    bool _isNextPage;
    bool _isLineBreak;
    bool _isEmpty;
    AdvPageControlType _pageCtrlType;
    bool _isNoText;
    float _waitTime;
    AdvCharacterInfo* _characterInfo;
    AssetFile* _voiceFile;

    // The record of a command (its page-control cell read as a wait time or a type).
    void Ctor(AdvCommand* command);
    AdvCommand* get_Command() { return _command; }
    void set_Command(AdvCommand* command) { _command = command; }
    bool get_IsNextPage() { return _isNextPage; }
    bool get_IsLineBreak() { return _isLineBreak; }
    bool get_IsEmpty() { return _isEmpty; }
    AdvPageControlType get_PageCtrlType() { return _pageCtrlType; }
    bool get_IsNoText() { return _isNoText; }
    float get_WaitTime() { return _waitTime; }
    // The text ends its page (also a record without a row).
    bool get_IsPageEnd() { return _isNextPage; }
    // The speaking character, set by the character command; null for none.
    AdvCharacterInfo* get_CharacterInfo() { return _characterInfo; }
    void set_CharacterInfo(AdvCharacterInfo* info) { _characterInfo = info; }
    AssetFile* get_VoiceFile() { return _voiceFile; }
    void set_VoiceFile(AssetFile* file) { _voiceFile = file; }

    static void Describe(ri2var::ClassBuilder<AdvScenarioTextDataInPage>& c);
};

using AdvTextDataList = System::Collections::Generic::List<AdvScenarioTextDataInPage*>;

struct AdvScenarioPageData : System::Object
{
    AdvCommandList* _commandList;
    AdvTextDataList* _textDataList;
    AdvScenarioLabelData* _scenarioLabelData;
    int32_t _pageNo;
    String* _messageWindowName;

    void Ctor(AdvScenarioLabelData* label, int32_t pageNo);
    AdvCommandList* get_CommandList() { return _commandList; }
    AdvTextDataList* get_TextDataList() { return _textDataList; }
    AdvScenarioLabelData* get_ScenarioLabelData() { return _scenarioLabelData; }
    int32_t get_PageNo() { return _pageNo; }
    String* get_MessageWindowName() { return _messageWindowName; }
    AdvCommand* GetCommand(int32_t index);
    AdvScenarioTextDataInPage* AddTextData(AdvCommand* command);
    // The first name stays; a different later one is logged.
    void SetMessageWindowName(AdvCommand* command, String* name);
    // Where to start a page entered in the middle of an if-block.
    int32_t GetIfSkipIndex(int32_t index);
    // The page's texts joined, a line break after each text that asks for one.
    String* MakePageText() { return MakePageTextUpTo(nullptr); }
    // The same up to the record and its line break ("" when it is not on the
    // page); null joins every record.
    String* MakePageTextUpTo(AdvScenarioTextDataInPage* last);
    // The page's texts joined as they read with the parameters' values now.
    String* MakePageTextNow(AdvEngine* engine);
    // Every text record of the page carries no text (also a page without records).
    bool IsNoTextPage();

    static void Describe(ri2var::ClassBuilder<AdvScenarioPageData>& c);

private:
    // The texts up to the record (every one without it), each as its command
    // reads it now when an engine is given, else as parsed.
    String* JoinTexts(AdvScenarioTextDataInPage* last, AdvEngine* engine);
};

using AdvPageDataList = System::Collections::Generic::List<AdvScenarioPageData*>;

struct AdvScenarioLabelData : System::Object
{
    AdvPageDataList* _pageDataList;
    String* _scenarioLabel;
    AdvCommandList* _commandList;
    AdvCommandScenarioLabel* _labelCommand;
    bool _isTypeOne;

    void Ctor(String* label, AdvCommandScenarioLabel* labelCommand);
    String* get_ScenarioLabel() { return _scenarioLabel; }
    AdvCommandList* get_CommandList() { return _commandList; }
    AdvPageDataList* get_PageDataList() { return _pageDataList; }
    AdvCommandScenarioLabel* get_LabelCommand() { return _labelCommand; }
    bool get_IsTypeOne() { return _isTypeOne; }
    void set_IsTypeOne(bool value) { _isTypeOne = value; }
    int32_t get_PageNum() { return _pageDataList->get_Count(); }
    AdvScenarioPageData* GetPageData(int32_t pageNo);
    void MakePages();
    String* ToErrorString(String* message, String* context);
    // True when control never falls through to the next label after this one.
    bool IsEndFlow();
    // The count of subroutine calls of the label before the command; -1 (logged) when absent.
    int32_t GetSubroutineCallOrdinal(AdvCommand* command);

    static void Describe(ri2var::ClassBuilder<AdvScenarioLabelData>& c);
};

struct AdvScenarioJumpData : System::Object
{
    String* _jumpLabel;
    StringGridRow* _fromRow;

    void Ctor(String* label, StringGridRow* row)
    {
        _jumpLabel = label;
        _fromRow = row;
    }
    String* get_JumpLabel() { return _jumpLabel; }
    void set_JumpLabel(String* label) { _jumpLabel = label; }
    StringGridRow* get_FromStringGridRow() { return _fromRow; }
    void set_FromStringGridRow(StringGridRow* row) { _fromRow = row; }

    static void Describe(ri2var::ClassBuilder<AdvScenarioJumpData>& c);
};

using AdvLabelDataList = System::Collections::Generic::List<AdvScenarioLabelData*>;
using AdvJumpDataList = System::Collections::Generic::List<AdvScenarioJumpData*>;

struct AdvScenarioData : System::Object
{
    String* _name;
    bool _isInit;
    bool _isAlreadyBackGroundLoad;
    AdvJumpDataList* _jumpDataList;
    AdvLabelDataList* _labelDataList;
    StringGrid* _dataGrid;

    void Ctor(String* name, StringGrid* grid);
    String* get_Name() { return _name; }
    bool get_IsInit() { return _isInit; }
    bool get_IsAlreadyBackGroundLoad() { return _isAlreadyBackGroundLoad; }
    AdvJumpDataList* get_JumpDataList() { return _jumpDataList; }
    AdvLabelDataList* get_ScenarioLabels() { return _labelDataList; }
    StringGrid* get_DataGrid() { return _dataGrid; }
    void set_DataGrid(StringGrid* grid) { _dataGrid = grid; }

    void Init(AdvSettingDataManager* settingData, AdvMacroManager* macroManager);
    bool IsContainsScenarioLabel(String* label) { return FindScenarioLabelData(label) != nullptr; }
    AdvScenarioLabelData* FindScenarioLabelData(String* label);
    AdvScenarioLabelData* FindNextScenarioLabelData(String* label);
    // Requests the download of every command's files, once.
    void Download();
    // The files of the pages from the label's page on (following labels while the
    // flow falls through), up to at least the maximum count; null without the label.
    AssetFileList* MakePreloadFileList(String* label, int32_t pageNo, int32_t maxCount);

    static void Describe(ri2var::ClassBuilder<AdvScenarioData>& c);

private:
    AdvCommandList* ParseCommands(AdvSettingDataManager* settingData, AdvMacroManager* macroManager);
    void InsertExtraCommands(AdvCommandList* commands, AdvSettingDataManager* settingData);
    void MakeLabels(AdvCommandList* commands);
};
} // namespace Zurad
