#include "Game/ADV/Commands/AdvFlowCommands.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvJumpManager.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace Zurad
{
namespace
{
ExpressionParser* ParseExpressionCell(AdvCommand* command, AdvSettingDataManager* settingData, AdvColumnName column,
                                      bool isBoolean)
{
    if (command->IsEmptyCell(column))
        return nullptr;
    String* text = command->ParseCell<String*>(column);
    AdvParamManager* param = settingData->get_DefaultParam();
    ExpressionParser* expression = isBoolean ? param->CreateExpressionBoolean(text) : param->CreateExpression(text);
    if (expression->get_HasError())
        RovedEngine::Debug::LogError(command->ToErrorString(expression->get_ErrorMsg()));
    return expression;
}

StringArray* OneLabel(String* label)
{
    auto* labels = NewArray<String*>(1);
    (*labels)[0] = label;
    return labels;
}

bool IsConditionMet(AdvEngine* engine, ExpressionParser* condition)
{
    return condition == nullptr || engine->get_Param()->CalcExpressionBoolean(condition);
}

AdvJumpManager* JumpManagerOf(AdvEngine* engine)
{
    return engine->get_ScenarioPlayer()->get_JumpManager();
}

AdvIfManager* IfManagerOf(AdvEngine* engine)
{
    return engine->get_ScenarioPlayer()->get_IfManager();
}
} // namespace

ExpressionParser* ParseConditionCell(AdvCommand* command, AdvSettingDataManager* settingData, AdvColumnName column)
{
    return ParseExpressionCell(command, settingData, column, true);
}

ExpressionParser* ParseValueExpressionCell(AdvCommand* command, AdvSettingDataManager* settingData,
                                           AdvColumnName column)
{
    return ParseExpressionCell(command, settingData, column, false);
}

// ---- Jumps ----

void AdvCommandJump::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    _jumpLabel = ParseScenarioLabel(AdvColumnName::Arg1);
    _condition = ParseConditionCell(this, settingData, AdvColumnName::Arg2);
}

StringArray* AdvCommandJump::GetJumpLabels()
{
    return OneLabel(_jumpLabel);
}

void AdvCommandJump::DoCommand(AdvEngine* engine)
{
    if (IsConditionMet(engine, _condition))
        JumpManagerOf(engine)->ReserveLabel(_jumpLabel);
}

void AdvCommandJump::Describe(ClassBuilder<AdvCommandJump>& c)
{
    using Self = AdvCommandJump;
    c.Name("Zurad", "AdvCommandJump")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_jumpLabel, kFieldPrivate)
        .RI2VAR_FIELD(_condition, kFieldPrivate)
        .RI2VAR_OVERRIDE(GetJumpLabels)
        .RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandJumpRandom::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    _jumpLabel = ParseScenarioLabel(AdvColumnName::Arg1);
    _condition = ParseConditionCell(this, settingData, AdvColumnName::Arg2);
    _rate = ParseValueExpressionCell(this, settingData, AdvColumnName::Arg3);
}

StringArray* AdvCommandJumpRandom::GetJumpLabels()
{
    return OneLabel(_jumpLabel);
}

void AdvCommandJumpRandom::DoCommand(AdvEngine* engine)
{
    if (!IsConditionMet(engine, _condition))
        return;
    float rate = _rate == nullptr ? 1.0f : engine->get_Param()->CalcExpressionFloat(_rate);
    JumpManagerOf(engine)->AddRandom(_jumpLabel, rate);
}

StringArray* AdvCommandJumpRandom::GetExtraCommandIdsFromCommand(AdvCommand* next)
{
    if (next != nullptr && As<AdvCommandJumpRandom>(next) != nullptr)
        return nullptr;
    return OneLabel(AdvCommandParser::GetKeyword(AdvVocabulary::kJumpRandomEndCommandIndex));
}

void AdvCommandJumpRandom::Describe(ClassBuilder<AdvCommandJumpRandom>& c)
{
    using Self = AdvCommandJumpRandom;
    c.Name("Zurad", "AdvCommandJumpRandom")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_jumpLabel, kFieldPrivate)
        .RI2VAR_FIELD(_condition, kFieldPrivate)
        .RI2VAR_FIELD(_rate, kFieldPrivate)
        .RI2VAR_OVERRIDE(GetJumpLabels)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(GetExtraCommandIdsFromCommand);
}

void AdvCommandJumpRandomEnd::DoCommand(AdvEngine* engine)
{
    JumpManagerOf(engine)->DoRandom();
}

void AdvCommandJumpRandomEnd::Describe(ClassBuilder<AdvCommandJumpRandomEnd>& c)
{
    using Self = AdvCommandJumpRandomEnd;
    c.Name("Zurad", "AdvCommandJumpRandomEnd").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

// ---- Subroutines ----

void AdvCommandJumpSubroutine::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    _jumpLabel = ParseScenarioLabel(AdvColumnName::Arg1);
    _condition = ParseConditionCell(this, settingData, AdvColumnName::Arg2);
    _returnLabel = IsEmptyCell(AdvColumnName::Arg3) ? StringEmpty() : ParseScenarioLabel(AdvColumnName::Arg3);
    _callOrdinal = -1;
}

StringArray* AdvCommandJumpSubroutine::GetJumpLabels()
{
    if (String::IsNullOrEmpty(_returnLabel))
        return OneLabel(_jumpLabel);
    auto* labels = NewArray<String*>(2);
    (*labels)[0] = _jumpLabel;
    (*labels)[1] = _returnLabel;
    return labels;
}

void AdvCommandJumpSubroutine::InitFromPageData(AdvScenarioPageData* page)
{
    AdvScenarioLabelData* label = page->get_ScenarioLabelData();
    _calledLabel = label->get_ScenarioLabel();
    _callOrdinal = label->GetSubroutineCallOrdinal(this);
}

void AdvCommandJumpSubroutine::DoCommand(AdvEngine* engine)
{
    if (!IsConditionMet(engine, _condition))
        return;
    auto* info = New<AdvSubroutineInfo>(engine, _returnLabel, _calledLabel, _callOrdinal);
    JumpManagerOf(engine)->ReserveSubroutine(_jumpLabel, info);
}

void AdvCommandJumpSubroutine::Describe(ClassBuilder<AdvCommandJumpSubroutine>& c)
{
    using Self = AdvCommandJumpSubroutine;
    c.Name("Zurad", "AdvCommandJumpSubroutine")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_jumpLabel, kFieldPrivate)
        .RI2VAR_FIELD(_returnLabel, kFieldPrivate)
        .RI2VAR_FIELD(_condition, kFieldPrivate)
        .RI2VAR_FIELD(_calledLabel, kFieldPrivate)
        .RI2VAR_FIELD(_callOrdinal, kFieldPrivate)
        .RI2VAR_OVERRIDE(GetJumpLabels)
        .RI2VAR_OVERRIDE(InitFromPageData)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(IsTypePageEnd);
}

void AdvCommandEndSubroutine::DoCommand(AdvEngine* engine)
{
    JumpManagerOf(engine)->EndSubroutine();
}

void AdvCommandEndSubroutine::Describe(ClassBuilder<AdvCommandEndSubroutine>& c)
{
    using Self = AdvCommandEndSubroutine;
    c.Name("Zurad", "AdvCommandEndSubroutine").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

// ---- If blocks ----

namespace
{
ExpressionParser* RequiredCondition(AdvCommand* command, AdvSettingDataManager* settingData)
{
    if (command->IsEmptyCell(AdvColumnName::Arg1))
    {
        RovedEngine::Debug::LogError(command->ToErrorString(Str("The condition cell (Arg1) is empty.")));
        return settingData->get_DefaultParam()->CreateExpressionBoolean(StringEmpty());
    }
    return ParseConditionCell(command, settingData, AdvColumnName::Arg1);
}
} // namespace

void AdvCommandIf::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    _expression = RequiredCondition(this, settingData);
}

void AdvCommandIf::DoCommand(AdvEngine* engine)
{
    IfManagerOf(engine)->BeginIf(engine->get_Param(), _expression);
}

void AdvCommandIf::Describe(ClassBuilder<AdvCommandIf>& c)
{
    using Self = AdvCommandIf;
    c.Name("Zurad", "AdvCommandIf")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_expression, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(IsIfCommand);
}

void AdvCommandElseIf::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    _expression = RequiredCondition(this, settingData);
}

void AdvCommandElseIf::DoCommand(AdvEngine* engine)
{
    IfManagerOf(engine)->ElseIf(engine->get_Param(), _expression);
}

void AdvCommandElseIf::Describe(ClassBuilder<AdvCommandElseIf>& c)
{
    using Self = AdvCommandElseIf;
    c.Name("Zurad", "AdvCommandElseIf")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_expression, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(IsIfCommand);
}

void AdvCommandElse::DoCommand(AdvEngine* engine)
{
    IfManagerOf(engine)->Else();
}

void AdvCommandElse::Describe(ClassBuilder<AdvCommandElse>& c)
{
    using Self = AdvCommandElse;
    c.Name("Zurad", "AdvCommandElse").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand).RI2VAR_OVERRIDE(IsIfCommand);
}

void AdvCommandEndIf::DoCommand(AdvEngine* engine)
{
    IfManagerOf(engine)->EndIf();
}

void AdvCommandEndIf::Describe(ClassBuilder<AdvCommandEndIf>& c)
{
    using Self = AdvCommandEndIf;
    c.Name("Zurad", "AdvCommandEndIf").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand).RI2VAR_OVERRIDE(IsIfCommand);
}

AdvCommand* CreateFlowCommand(int32_t index, StringGridRow* row, AdvSettingDataManager* settingData)
{
    switch (index)
    {
    case 33:
        return New<AdvCommandJump>(row, settingData);
    case 34:
        return New<AdvCommandJumpRandom>(row, settingData);
    case 35:
        return New<AdvCommandJumpRandomEnd>(row);
    case 36:
        return New<AdvCommandJumpSubroutine>(row, settingData);
    case 37:
        return New<AdvCommandEndSubroutine>(row);
    case 38:
        return New<AdvCommandIf>(row, settingData);
    case 39:
        return New<AdvCommandElseIf>(row, settingData);
    case 40:
        return New<AdvCommandElse>(row);
    case 41:
        return New<AdvCommandEndIf>(row);
    default:
        return nullptr;
    }
}
} // namespace Zurad
