/*
 * Implements the scenario commands for waits, parameter expressions, scenario control, message
 * windows and page control. CreateControlCommand picks the type by index, and the constructors
 * read their cells once from the row. DoCommand then starts the effect, and Wait, where a command
 * has one, returns true as long as the scenario must be held. The timed waits keep their end time
 * in a field between the two calls, so DoCommand has to run before Wait. Some commands also use
 * InitFromPageData to leave their window name or text entry on the page before they run.
 */
#include "Game/ADV/Commands/AdvControlCommands.h"

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Engine/AdvMessageWindowManager.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/BaseClasses/Time.h"

using namespace ri2var;

namespace Zurad
{
namespace ControlCommandParts
{
// The UI manager is optional in a scene: without one the flags have no reader.
AdvUiManager* UiManagerOf(AdvEngine* engine)
{
    // Turns a manager that fails the engine's validity test into a plain null, so callers need
    // only a pointer check.
    auto ui = engine->get_UiManager();
    return RovedEngine::Object::op_Implicit(ui) ? ui : nullptr;
}

// The moment a wait of the given seconds ends, shortened by the skip speed while
// the page is skipped.
float WaitEndTime(AdvEngine* engine, float seconds)
{
    // With 2 seconds and a skip speed of 4 the wait ends after 0.5 seconds. Skipping is checked
    // only at this moment, so a skip that begins later does not shorten a wait already started.
    if (engine->get_PageController()->CheckSkip())
        seconds /= engine->get_Config()->get_SkipSpeed();
    return RovedEngine::Time::get_time() + seconds;
}

bool IsBefore(float endTime)
{
    // The comparison is strict: the wait is over on reaching the end time, and a wait of 0 seconds
    // never holds.
    return RovedEngine::Time::get_time() < endTime;
}
} // namespace ControlCommandParts

// ---- Commands without effect ----

void AdvCommandNoOpA::Describe(ClassBuilder<AdvCommandNoOpA>& c)
{
    using Self = AdvCommandNoOpA;
    c.Name("Zurad", "AdvCommandNoOpA").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandNoOpB::Describe(ClassBuilder<AdvCommandNoOpB>& c)
{
    using Self = AdvCommandNoOpB;
    c.Name("Zurad", "AdvCommandNoOpB").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

// ---- Waits ----

void AdvCommandWait::Ctor(StringGridRow* row)
{
    // The base constructor comes first because it takes in the row that ParseCell reads.
    AdvCommand::Ctor(row);
    _time = ParseCell<float>(AdvColumnName::Arg6);
}

void AdvCommandWait::DoCommand(AdvEngine* engine)
{
    // Fixes an absolute end time, so Wait can be polled any number of times without counting
    // frames.
    _waitEndTime = ControlCommandParts::WaitEndTime(engine, _time);
}

bool AdvCommandWait::Wait(AdvEngine*)
{
    return ControlCommandParts::IsBefore(_waitEndTime);
}

void AdvCommandWait::Describe(ClassBuilder<AdvCommandWait>& c)
{
    using Self = AdvCommandWait;
    c.Name("Zurad", "AdvCommandWait")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_time, kFieldPrivate)
        .RI2VAR_FIELD(_waitEndTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait);
}

void AdvCommandWaitInput::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    // An empty cell gives -1, which stands for no time-out: Wait uses the end time only when _time
    // is above 0, so a cell of 0 means the same.
    _time = ParseCellOptional<float>(AdvColumnName::Arg6, -1.0f);
}

void AdvCommandWaitInput::DoCommand(AdvEngine* engine)
{
    // With -1 this end time is already past, which does no harm because Wait does not look at it
    // then.
    _waitEndTime = ControlCommandParts::WaitEndTime(engine, _time);
}

bool AdvCommandWaitInput::Wait(AdvEngine* engine)
{
    // Skipping ends the wait before any input is looked at, so on this path neither the voice nor
    // the pointer trigger is touched.
    if (engine->get_PageController()->CheckSkip())
        return false;
    AdvUiManager* ui = ControlCommandParts::UiManagerOf(engine);
    // Without a UI manager no tap can come: only a time-out can hold the player.
    if (ui == nullptr)
        return _time > 0 && ControlCommandParts::IsBefore(_waitEndTime);
    // Without a press, a time of 3 holds until 3 seconds after DoCommand (less if skipping), while
    // -1 holds until a press comes.
    if (!ui->get_IsInputPressed())
        return _time > 0 ? ControlCommandParts::IsBefore(_waitEndTime) : true;
    // Reached only by a real press: a wait that ends by time-out or skip leaves the voice playing.
    // The sound manager is tested because it may be absent.
    if (engine->get_Config()->get_VoiceStopType() == 1)
    {
        auto sound = engine->get_SoundManager();
        if (RovedEngine::Object::op_Implicit(sound))
            sound->StopVoice();
    }
    // Clears the trigger as the wait ends, so this tap is not left standing for whatever runs
    // next.
    ui->ClearPointerDownTrig();
    return false;
}

void AdvCommandWaitInput::Describe(ClassBuilder<AdvCommandWaitInput>& c)
{
    using Self = AdvCommandWaitInput;
    c.Name("Zurad", "AdvCommandWaitInput")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_time, kFieldPrivate)
        .RI2VAR_FIELD(_waitEndTime, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait);
}

// Holds as long as the signal is not set. The flag is only read here, not reset.
bool AdvCommandWaitUiSignal::Wait(AdvEngine* engine)
{
    // Without a UI manager no signal can come: the wait would never end.
    AdvUiManager* ui = ControlCommandParts::UiManagerOf(engine);
    return ui != nullptr && !ui->get_IsResumeSignaled();
}

void AdvCommandWaitUiSignal::Describe(ClassBuilder<AdvCommandWaitUiSignal>& c)
{
    using Self = AdvCommandWaitUiSignal;
    c.Name("Zurad", "AdvCommandWaitUiSignal").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand).RI2VAR_OVERRIDE(Wait);
}

// ---- Parameters ----

void AdvCommandParam::Ctor(StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand::Ctor(row);
    // A missing or empty cell is reported by the read itself.
    String* text = ParseCell<String*>(AdvColumnName::Arg1);
    // A null text becomes an empty expression, so _exp is never null and its error state can be
    // read below. The expression is built against the default parameters, but DoCommand calculates
    // it on the engine's current ones.
    _exp = settingData->get_DefaultParam()->CreateExpression(text != nullptr ? text : StringEmpty());
    // Both conditions are needed: an empty expression must not count as parsed, whatever its own
    // error state says.
    _isParsed = text != nullptr && !_exp->get_HasError();
    // A null text is left out because its read has already reported it, so each bad row is logged
    // once.
    if (text != nullptr && !_isParsed)
        RovedEngine::Debug::LogError(ToErrorString(_exp->get_ErrorMsg()));
}

void AdvCommandParam::DoCommand(AdvEngine* engine)
{
    // A row that failed to parse was reported at construction; here it does nothing and the
    // scenario goes on.
    if (_isParsed)
        engine->get_Param()->CalcExpression(_exp);
}

void AdvCommandParam::Describe(ClassBuilder<AdvCommandParam>& c)
{
    using Self = AdvCommandParam;
    c.Name("Zurad", "AdvCommandParam")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_exp, kFieldPrivate)
        .RI2VAR_FIELD(_isParsed, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

// ---- Scenario control ----

void AdvCommandEndScenario::DoCommand(AdvEngine* engine)
{
    // Only files the request with the player, which carries out the end itself.
    engine->get_ScenarioPlayer()->ReserveEndScenario();
}

void AdvCommandEndScenario::Describe(ClassBuilder<AdvCommandEndScenario>& c)
{
    using Self = AdvCommandEndScenario;
    c.Name("Zurad", "AdvCommandEndScenario").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandPauseScenario::DoCommand(AdvEngine* engine)
{
    engine->get_ScenarioPlayer()->Pause();
}

bool AdvCommandPauseScenario::Wait(AdvEngine* engine)
{
    // Holds until the player is no longer pausing. This command does not lift the pause, so
    // something else has to resume the player.
    return engine->get_ScenarioPlayer()->get_IsPausing();
}

void AdvCommandPauseScenario::Describe(ClassBuilder<AdvCommandPauseScenario>& c)
{
    using Self = AdvCommandPauseScenario;
    c.Name("Zurad", "AdvCommandPauseScenario")
        .Parent<AdvCommand>()
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait)
        .RI2VAR_OVERRIDE(IsTypePageEnd);
}

void AdvCommandEndSceneGallery::DoCommand(AdvEngine* engine)
{
    auto player = engine->get_ScenarioPlayer();
    // Marked before the gallery test, so normal play records the scene too. Only a run from the
    // scene gallery ends here; otherwise the scenario continues with the next command.
    player->MarkSceneGallery(engine);
    if (engine->get_IsSceneGallery())
        player->ReserveEndScenario();
}

void AdvCommandEndSceneGallery::Describe(ClassBuilder<AdvCommandEndSceneGallery>& c)
{
    using Self = AdvCommandEndSceneGallery;
    c.Name("Zurad", "AdvCommandEndSceneGallery").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

// ---- Message windows ----

void AdvCommandShowMessageWindow::DoCommand(AdvEngine* engine)
{
    // Without a UI manager the command has no effect and raises no error.
    if (AdvUiManager* ui = ControlCommandParts::UiManagerOf(engine))
        ui->ShowMessageWindow();
}

void AdvCommandShowMessageWindow::Describe(ClassBuilder<AdvCommandShowMessageWindow>& c)
{
    using Self = AdvCommandShowMessageWindow;
    c.Name("Zurad", "AdvCommandShowMessageWindow").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandHideMessageWindow::DoCommand(AdvEngine* engine)
{
    if (AdvUiManager* ui = ControlCommandParts::UiManagerOf(engine))
        ui->HideMessageWindow();
}

void AdvCommandHideMessageWindow::Describe(ClassBuilder<AdvCommandHideMessageWindow>& c)
{
    using Self = AdvCommandHideMessageWindow;
    c.Name("Zurad", "AdvCommandHideMessageWindow").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandMessageWindowForceHideOff::DoCommand(AdvEngine* engine)
{
    // Clears the flag that AdvCommandMessageWindowForceHideOn sets. It is a state and not a
    // one-time action, so no command here undoes the forced hiding except this one.
    if (AdvUiManager* ui = ControlCommandParts::UiManagerOf(engine))
        ui->set_IsForceHideMessageWindow(false);
}

void AdvCommandMessageWindowForceHideOff::Describe(ClassBuilder<AdvCommandMessageWindowForceHideOff>& c)
{
    using Self = AdvCommandMessageWindowForceHideOff;
    c.Name("Zurad", "AdvCommandMessageWindowForceHideOff").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandMessageWindowForceHideOn::DoCommand(AdvEngine* engine)
{
    if (AdvUiManager* ui = ControlCommandParts::UiManagerOf(engine))
        ui->set_IsForceHideMessageWindow(true);
}

void AdvCommandMessageWindowForceHideOn::Describe(ClassBuilder<AdvCommandMessageWindowForceHideOn>& c)
{
    using Self = AdvCommandMessageWindowForceHideOn;
    c.Name("Zurad", "AdvCommandMessageWindowForceHideOn").Parent<AdvCommand>().RI2VAR_OVERRIDE(DoCommand);
}

void AdvCommandChangeMessageWindow::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _name = ParseCell<String*>(AdvColumnName::Arg1);
    // Replaces a missing name by an empty one, so neither the window manager nor the page is
    // handed null.
    if (_name == nullptr)
        _name = StringEmpty();
}

void AdvCommandChangeMessageWindow::DoCommand(AdvEngine* engine)
{
    engine->get_MessageWindowManager()->ChangeCurrentWindow(_name);
}

void AdvCommandChangeMessageWindow::InitFromPageData(AdvScenarioPageData* page)
{
    // Records the name on the page while its data is set up; the window itself changes only when
    // DoCommand runs.
    page->SetMessageWindowName(this, _name);
}

void AdvCommandChangeMessageWindow::Describe(ClassBuilder<AdvCommandChangeMessageWindow>& c)
{
    using Self = AdvCommandChangeMessageWindow;
    c.Name("Zurad", "AdvCommandChangeMessageWindow")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(InitFromPageData);
}

void AdvCommandInitMessageWindows::Ctor(StringGridRow* row)
{
    // The list exists even if all cells are empty, so the methods below can use it without a null
    // check.
    _names = New<StringList>();
    AdvCommand::Ctor(row);
    // Empty cells are skipped and the rest close up: "a", empty, "b", empty gives the two names a
    // and b, in column order.
    for (AdvColumnName column : {AdvColumnName::Arg1, AdvColumnName::Arg2, AdvColumnName::Arg3, AdvColumnName::Arg4})
        if (!IsEmptyCell(column))
            _names->Add(ParseCell<String*>(column));
    // The error is only logged. The command is still created, and DoCommand then passes on an
    // empty list.
    if (_names->get_Count() == 0)
        RovedEngine::Debug::LogError(ToErrorString(Str("No message window is named (Arg1 to Arg4).")));
}

void AdvCommandInitMessageWindows::DoCommand(AdvEngine* engine)
{
    engine->get_MessageWindowManager()->ChangeActiveWindows(_names);
}

void AdvCommandInitMessageWindows::InitFromPageData(AdvScenarioPageData* page)
{
    // The first name stands for the page, which is a in the example above. The count is checked
    // because item 0 of an empty list does not exist.
    if (_names->get_Count() > 0)
        page->SetMessageWindowName(this, _names->get_Item(0));
}

void AdvCommandInitMessageWindows::Describe(ClassBuilder<AdvCommandInitMessageWindows>& c)
{
    using Self = AdvCommandInitMessageWindows;
    c.Name("Zurad", "AdvCommandInitMessageWindows")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_names, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(InitFromPageData);
}

// ---- Page control ----

void AdvCommandPageControl::InitFromPageData(AdvScenarioPageData* page)
{
    // Enters the command in the page as a text entry and links that entry back to it. DoCommand
    // and IsTypePageEnd read the entry, so this has to run before them.
    CallVirtual<&AdvCommand::InitTextDataInPage>(this, page->AddTextData(this));
}

void AdvCommandPageControl::DoCommand(AdvEngine* engine)
{
    engine->get_PageController()->SetTextCommand(get_TextDataInPage());
}

bool AdvCommandPageControl::Wait(AdvEngine* engine)
{
    return engine->get_PageController()->IsWaitPage();
}

bool AdvCommandPageControl::IsTypePageEnd()
{
    // Before the page set-up there is no text entry, and the answer is then false.
    return get_TextDataInPage() != nullptr && get_TextDataInPage()->get_IsNextPage();
}

void AdvCommandPageControl::Describe(ClassBuilder<AdvCommandPageControl>& c)
{
    using Self = AdvCommandPageControl;
    c.Name("Zurad", "AdvCommandPageControl")
        .Parent<AdvCommand>()
        .RI2VAR_OVERRIDE(InitFromPageData)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait)
        .RI2VAR_OVERRIDE(IsTypePageEnd);
}

// ---- Factory ----

AdvCommand* CreateControlCommand(int32_t index, StringGridRow* row, AdvSettingDataManager* settingData)
{
    // An index outside these cases gives null, which tells CreateFamilyCommand to ask the next
    // family: 26 makes a wait, while 30 falls to the default. The numbers must match the indices
    // the caller passes in, so changing one here redirects existing rows to another command.
    switch (index)
    {
    case 15:
        return New<AdvCommandNoOpA>(row);
    case 16:
        return New<AdvCommandNoOpB>(row);
    case 26:
        return New<AdvCommandWait>(row);
    case 27:
        return New<AdvCommandWaitInput>(row);
    case 28:
        return New<AdvCommandWaitUiSignal>(row);
    case 29:
        // The only command here that needs the setting data, because its expression is built from
        // the default parameters.
        return New<AdvCommandParam>(row, settingData);
    case 42:
        return New<AdvCommandShowMessageWindow>(row);
    case 43:
        return New<AdvCommandHideMessageWindow>(row);
    case 44:
        return New<AdvCommandMessageWindowForceHideOff>(row);
    case 45:
        return New<AdvCommandMessageWindowForceHideOn>(row);
    case 46:
        return New<AdvCommandChangeMessageWindow>(row);
    case 47:
        return New<AdvCommandInitMessageWindows>(row);
    case 54:
        return New<AdvCommandEndScenario>(row);
    case 55:
        return New<AdvCommandPauseScenario>(row);
    case 56:
        return New<AdvCommandEndSceneGallery>(row);
    case 57:
        return New<AdvCommandPageControl>(row);
    default:
        return nullptr;
    }
}
} // namespace Zurad
