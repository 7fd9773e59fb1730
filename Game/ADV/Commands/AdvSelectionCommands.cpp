/*
 * Offers choices to the player, either as text or as clickable objects. Each choice row reads its
 * cells when it is built and, when run, adds itself to the selection manager if its condition
 * holds. Adding does not show anything: the end command calls Show once the whole run has been
 * added. That end command comes from the keywords which the last choice of a run returns for
 * insertion after it, so both choice types share the helpers that detect a run and close it.
 */
#include "Game/ADV/Commands/AdvSelectionCommands.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Engine/AdvSelectionManager.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Commands/AdvFlowCommands.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Text/TextData.h"
#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace Zurad
{
namespace SelectionCommandDetail
{
// Index passed to GetKeyword to name the page-control command, so it must move with that command's
// place in the keyword table.
constexpr int kPageControlCommandIndex = 57;

// Null counts as no choice, so a run that ends with the last command is still closed. Both choice
// types count, so text and click rows may mix in one run.
bool IsChoiceCommand(AdvCommand* command)
{
    return command != nullptr && (As<AdvCommandSelection>(command) != nullptr ||
                                  As<AdvCommandSelectionClick>(command) != nullptr);
}

// What closes a run of choices after its last row.
StringArray* ExtraCommandsAfterChoice(AdvCommand* choice, AdvCommand* next)
{
    // With choices A and B followed by a text row, A sees B and adds nothing, while B sees the
    // text and closes the run once for both.
    if (IsChoiceCommand(next))
        return nullptr;
    // Only the last row's cell is read, and an empty one counts as PageEnd.
    auto pageControl = choice->ParseCellOptional<AdvPageControlType>(AdvColumnName::PageCtrl,
                                                                     AdvPageControlType::PageEnd);
    bool endsPage = pageControl == AdvPageControlType::PageEnd;
    // An empty cell gives two keywords, the end command and then page control; another page
    // control value gives the end command alone. The end command stays first so that the choices
    // are shown before the page control runs.
    auto* keywords = NewArray<String*>(endsPage ? 2 : 1);
    (*keywords)[0] = AdvCommandParser::GetKeyword(AdvVocabulary::kSelectionEndCommandIndex);
    if (endsPage)
        (*keywords)[1] = AdvCommandParser::GetKeyword(kPageControlCommandIndex);
    return keywords;
}

StringArray* JumpLabelOf(String* label)
{
    auto* labels = NewArray<String*>(1);
    (*labels)[0] = label;
    return labels;
}

// Evaluated when the row runs, so parameters set by earlier commands count. A row without a
// condition is offered unconditionally.
bool IsOffered(AdvEngine* engine, ExpressionParser* condition)
{
    return condition == nullptr || engine->get_Param()->CalcExpressionBoolean(condition);
}
} // namespace SelectionCommandDetail

// ---- Text choices ----

void AdvCommandSelection::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    // The base takes the row first, since the cell reads below are not handed one.
    AdvCommand::Ctor(row);
    _jumpLabel = ParseScenarioLabel(AdvColumnName::Arg1);
    _condition = ParseConditionCell(this, settingData, AdvColumnName::Arg2);
    _exp = ParseValueExpressionCell(this, settingData, AdvColumnName::Arg3);
    _prefabName = ParseCellOptional<String*>(AdvColumnName::Arg4, StringEmpty());
    // Nullable, so that an empty cell stays distinct from a coordinate of 0.
    _x = ParseCellOptionalNull<float>(AdvColumnName::Arg5);
    _y = ParseCellOptionalNull<float>(AdvColumnName::Arg6);
    if (get_IsEditorErrorCheck())
    {
        // Parsed only to report errors in the text; the result is dropped, and DoCommand reads the
        // cell again.
        auto* text = New<TextData>(ParseCellLocalizedText());
        if (!String::IsNullOrEmpty(text->get_ErrorMsg()))
            RovedEngine::Debug::LogError(ToErrorString(text->get_ErrorMsg()));
    }
}

StringArray* AdvCommandSelection::GetJumpLabels()
{
    return SelectionCommandDetail::JumpLabelOf(_jumpLabel);
}

void AdvCommandSelection::DoCommand(AdvEngine* engine)
{
    if (!SelectionCommandDetail::IsOffered(engine, _condition))
        return;
    // The text is looked up here and not stored at construction, so each run of the command reads
    // it anew.
    engine->get_SelectionManager()->AddSelection(_jumpLabel, ParseCellLocalizedText(), _exp, _prefabName, _x, _y,
                                                 get_RowData());
}

StringArray* AdvCommandSelection::GetExtraCommandIdsFromCommand(AdvCommand* next)
{
    return SelectionCommandDetail::ExtraCommandsAfterChoice(this, next);
}

void AdvCommandSelection::Describe(ClassBuilder<AdvCommandSelection>& c)
{
    using Self = AdvCommandSelection;
    c.Name("Zurad", "AdvCommandSelection")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_jumpLabel, kFieldPrivate)
        .RI2VAR_FIELD(_condition, kFieldPrivate)
        .RI2VAR_FIELD(_exp, kFieldPrivate)
        .RI2VAR_FIELD(_prefabName, kFieldPrivate)
        .RI2VAR_FIELD(_x, kFieldPrivate)
        .RI2VAR_FIELD(_y, kFieldPrivate)
        .RI2VAR_OVERRIDE(GetJumpLabels)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(GetExtraCommandIdsFromCommand);
}

// ---- End of a run of choices ----

void AdvCommandSelectionEnd::DoCommand(AdvEngine* engine)
{
    // The skip check comes before the choices appear. Neither call depends on how many rows of the
    // run passed their condition.
    engine->get_Config()->CheckStopSkipAtSelection();
    engine->get_SelectionManager()->Show();
}

void AdvCommandSelectionEnd::Describe(ClassBuilder<AdvCommandSelectionEnd>& c)
{
    using Self = AdvCommandSelectionEnd;
    c.Name("Zurad", "AdvCommandSelectionEnd").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

// ---- Clickable objects ----

void AdvCommandSelectionClick::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    // The object name has no default, unlike the polygon flag, which is true when its cell is
    // empty. Arg1 to Arg3 mean the same as for a text choice.
    _name = ParseCell<String*>(AdvColumnName::Arg4);
    _isPolygon = ParseCellOptional<bool>(AdvColumnName::Arg5, true);
    _jumpLabel = ParseScenarioLabel(AdvColumnName::Arg1);
    _condition = ParseConditionCell(this, settingData, AdvColumnName::Arg2);
    _exp = ParseValueExpressionCell(this, settingData, AdvColumnName::Arg3);
}

StringArray* AdvCommandSelectionClick::GetJumpLabels()
{
    return SelectionCommandDetail::JumpLabelOf(_jumpLabel);
}

void AdvCommandSelectionClick::DoCommand(AdvEngine* engine)
{
    if (!SelectionCommandDetail::IsOffered(engine, _condition))
        return;
    engine->get_SelectionManager()->AddSelectionClick(_jumpLabel, _name, _isPolygon, _exp, get_RowData());
}

StringArray* AdvCommandSelectionClick::GetExtraCommandIdsFromCommand(AdvCommand* next)
{
    return SelectionCommandDetail::ExtraCommandsAfterChoice(this, next);
}

void AdvCommandSelectionClick::Describe(ClassBuilder<AdvCommandSelectionClick>& c)
{
    using Self = AdvCommandSelectionClick;
    c.Name("Zurad", "AdvCommandSelectionClick")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_isPolygon, kFieldPrivate)
        .RI2VAR_FIELD(_jumpLabel, kFieldPrivate)
        .RI2VAR_FIELD(_condition, kFieldPrivate)
        .RI2VAR_FIELD(_exp, kFieldPrivate)
        .RI2VAR_OVERRIDE(GetJumpLabels)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(GetExtraCommandIdsFromCommand);
}

AdvCommand* CreateSelectionCommand(int32_t index, StringGridRow* row, AdvSettingDataManager* settingData)
{
    switch (index)
    {
    case 30:
        return New<AdvCommandSelection>(row, settingData);
    case 31:
        // Built from the row alone, as the end command reads no settings.
        return New<AdvCommandSelectionEnd>(row);
    case 32:
        return New<AdvCommandSelectionClick>(row, settingData);
    default:
        return nullptr;
    }
}
} // namespace Zurad
