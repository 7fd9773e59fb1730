/*
 * Adds a scenario command that writes text to the debug log, and a click handler that does the
 * same for a clicked text span. At boot the component registers its creator with AdvCommandParser;
 * the creator answers to one command name and builds the command from its grid row. The command
 * reads its text on construction, so running it later needs neither the row nor the engine.
 */
#include "Game/ADV/Extra/AdvDebugLogCommand.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/NovelText/NovelTextEventTrigger.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Managed/Engine/Core/Debug.h"

namespace Zurad
{
using ri2var::ClassBuilder;
using ri2var::kFieldPrivate;

void AdvCommandDebugLog::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _text = ParseCell<String*>(AdvColumnName::Text);
}

void AdvCommandDebugLog::DoCommand(AdvEngine*)
{
    RovedEngine::Debug::Log(_text);
}

void AdvCommandDebugLog::Describe(ClassBuilder<AdvCommandDebugLog>& c)
{
    using Self = AdvCommandDebugLog;
    c.Name("Zurad", "AdvCommandDebugLog")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_METHOD(get_Text);
}

void AdvCommandDebugLogAlt::Describe(ClassBuilder<AdvCommandDebugLogAlt>& c)
{
    c.Name("Zurad", "AdvCommandDebugLogAlt").Parent<AdvCommandDebugLog>();
}

void AdvDebugLogCommandComponent::OnBootInit()
{
    // Each boot reaches here again: the creator is taken out before it goes in,
    // so the parser holds it once.
    auto* creator = ri2var::MakeDelegate<AdvCreateCustomCommand, &AdvDebugLogCommandComponent::CreateCustomCommand>(this);
    // This works with a newly made delegate because delegates are equal when target and method are
    // equal. After a second boot, the entry of the first is removed before the new one is added;
    // creators of other components stay in the list.
    AdvCommandParser::OnCreateCustomCommand = static_cast<AdvCreateCustomCommand*>(
        System::Delegate::Remove(AdvCommandParser::OnCreateCustomCommand, creator));
    AdvCommandParser::AddCustomCommandCreator(creator);
}

void AdvDebugLogCommandComponent::CreateCustomCommand(String* commandName, StringGridRow* row, AdvSettingDataManager*,
                                                      AdvCommand*& command)
{
    // The command reference is left untouched for a null or foreign name, so whatever it held
    // before the call is kept.
    if (commandName == nullptr)
        return;
    if (Utf8(commandName) == AdvVocabulary::kDebugLogCommand)
        command = ri2var::New<AdvCommandDebugLog>(row);
}

void AdvDebugLogCommandComponent::Describe(ClassBuilder<AdvDebugLogCommandComponent>& c)
{
    using Self = AdvDebugLogCommandComponent;
    c.Name("Zurad", "AdvDebugLogCommandComponent")
        .Parent<AdvCustomCommandManager>()
        .RI2VAR_OVERRIDE(OnBootInit)
        .RI2VAR_OVERRIDE(OnClear)
        .RI2VAR_METHOD(CreateCustomCommand);
}

void AdvTextHitLogger::OnHit(NovelTextClickArea* hitArea)
{
    // A null area is ignored, as there is no argument to log.
    if (hitArea != nullptr)
        RovedEngine::Debug::Log(hitArea->get_EventArg());
}

void AdvTextHitLogger::Describe(ClassBuilder<AdvTextHitLogger>& c)
{
    using Self = AdvTextHitLogger;
    c.Name("Zurad", "AdvTextHitLogger").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(OnHit);
}
} // namespace Zurad
