// The command base's members that run in the engine: the entity expansion reads
// the engine's parameters, and the managed description names the engine in the
// signatures of the methods scripts override and call.

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Scenario/AdvDataManager.h"

using namespace ri2var;

namespace Zurad
{
namespace
{
// Entities read the engine's parameters.
ExpressionGetter* EntityGetter(AdvEngine* engine)
{
    // The delegate is bound to the parameter manager, so values are read when an entity is
    // expanded and not when the getter is made.
    return MakeDelegate<ExpressionGetter, &AdvParamManager::GetParameter>(engine->get_Param());
}
} // namespace

// Expands the row anew on each call and does not keep the result, so the text follows the
// parameters as they stand at that moment.
String* AdvCommand::ParseCellLocalizedTextNow(AdvEngine* engine)
{
    StringGridRow* expanded = nullptr;
    // The type flag is tested first, so a plain command never pays for an expansion. A row that
    // does not expand falls back to the normal text.
    if (!_isEntityType || !TryExpandEntity(_sheetRowData, EntityGetter(engine), expanded))
        return ParseCellLocalizedText();
    return LocalizedTextCell(expanded);
}

// Returns this command itself when nothing was expanded, otherwise a new one parsed from the
// expanded row. The result can be null if the parser makes no command, so the caller has to check
// it.
AdvCommand* AdvCommand::CreateEntityCommand(AdvEngine* engine)
{
    StringGridRow* expanded = nullptr;
    if (!TryExpandEntity(_sheetRowData, EntityGetter(engine), expanded))
        return this;
    AdvCommand* command =
        AdvCommandParser::CreateCommandFromRow(expanded, engine->get_DataManager()->get_SettingDataManager());
    // The page's text data moves to the new command only if there is one; otherwise it keeps the
    // link it had.
    if (_textDataInPage != nullptr && command != nullptr)
    {
        // Dispatched as virtual so that a derived command's own set-up runs. The next call links
        // the text data back to the new command, so both sides of the pair agree.
        CallVirtual<&AdvCommand::InitTextDataInPage>(command, _textDataInPage);
        _textDataInPage->set_Command(command);
    }
    return command;
}

// Derived descriptions name their overrides against the virtuals listed here, as
// AdvCommandScenarioLabel does below with GetScenarioLabel and DoCommand.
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
