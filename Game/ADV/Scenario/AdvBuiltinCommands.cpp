// The parser's factory of built-in commands: each family makes the commands of its
// own factory indices.

#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Scenario/AdvControlCommands.h"
#include "Game/ADV/Scenario/AdvFlowCommands.h"
#include "Game/ADV/Scenario/AdvGuiCommands.h"
#include "Game/ADV/Scenario/AdvPresentationCommands.h"
#include "Game/ADV/Scenario/AdvSelectionCommands.h"

namespace Zurad
{
AdvCommand* CreateFamilyCommand(int32_t index, StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand* command = CreateFlowCommand(index, row, settingData);
    if (command == nullptr)
        command = CreateControlCommand(index, row, settingData);
    if (command == nullptr)
        command = CreatePresentationCommand(index, row, settingData);
    if (command == nullptr)
        command = CreateSelectionCommand(index, row, settingData);
    if (command == nullptr)
        command = CreateGuiCommand(index, row);
    return command;
}
} // namespace Zurad
