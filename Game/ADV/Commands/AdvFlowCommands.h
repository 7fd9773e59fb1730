#pragma once

// The commands that drive the if and jump managers: jumps, random jumps,
// subroutine calls and returns, and if blocks.

#include "Game/ADV/Scenario/AdvCommand.h"

namespace Zurad
{
// The optional condition of a row's cell: null for an empty cell; parse errors
// are logged with the row.
ExpressionParser* ParseConditionCell(AdvCommand* command, AdvSettingDataManager* settingData, AdvColumnName column);
// The same for an expression of any value type.
ExpressionParser* ParseValueExpressionCell(AdvCommand* command, AdvSettingDataManager* settingData,
                                           AdvColumnName column);

struct AdvCommandJump : AdvCommand
{
    String* _jumpLabel;
    ExpressionParser* _condition;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    StringArray* GetJumpLabels();
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandJump>& c);
};

struct AdvCommandJumpRandom : AdvCommand
{
    String* _jumpLabel;
    ExpressionParser* _condition;
    ExpressionParser* _rate;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    StringArray* GetJumpLabels();
    void DoCommand(AdvEngine* engine);
    // A run of random-jump rows is closed by exactly one end command.
    StringArray* GetExtraCommandIdsFromCommand(AdvCommand* next);
    static void Describe(ri2var::ClassBuilder<AdvCommandJumpRandom>& c);
};

struct AdvCommandJumpRandomEnd : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandJumpRandomEnd>& c);
};

struct AdvCommandJumpSubroutine : AdvCommand
{
    String* _jumpLabel;
    String* _returnLabel;
    ExpressionParser* _condition;
    String* _calledLabel;
    int32_t _callOrdinal;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    StringArray* GetJumpLabels();
    void InitFromPageData(AdvScenarioPageData* page);
    void DoCommand(AdvEngine* engine);
    bool IsTypePageEnd() { return true; }
    static void Describe(ri2var::ClassBuilder<AdvCommandJumpSubroutine>& c);
};

struct AdvCommandEndSubroutine : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandEndSubroutine>& c);
};

struct AdvCommandIf : AdvCommand
{
    ExpressionParser* _expression;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void DoCommand(AdvEngine* engine);
    bool IsIfCommand() { return true; }
    static void Describe(ri2var::ClassBuilder<AdvCommandIf>& c);
};

struct AdvCommandElseIf : AdvCommand
{
    ExpressionParser* _expression;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void DoCommand(AdvEngine* engine);
    bool IsIfCommand() { return true; }
    static void Describe(ri2var::ClassBuilder<AdvCommandElseIf>& c);
};

struct AdvCommandElse : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    bool IsIfCommand() { return true; }
    static void Describe(ri2var::ClassBuilder<AdvCommandElse>& c);
};

struct AdvCommandEndIf : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    bool IsIfCommand() { return true; }
    static void Describe(ri2var::ClassBuilder<AdvCommandEndIf>& c);
};

// The command of a flow keyword (indices 33 to 41), or null for another index.
AdvCommand* CreateFlowCommand(int32_t index, StringGridRow* row, AdvSettingDataManager* settingData);
} // namespace Zurad
