/*
 * Asks the command families in a fixed order for the command of an index and returns the first one
 * made, or null if none makes it.
 */
#include "Game/ADV/Commands/AdvBuiltinCommands.h"

#include "Game/ADV/Commands/AdvControlCommands.h"
#include "Game/ADV/Commands/AdvFlowCommands.h"
#include "Game/ADV/Commands/AdvGuiCommands.h"
#include "Game/ADV/Commands/AdvPresentationCommands.h"
#include "Game/ADV/Commands/AdvSelectionCommands.h"

namespace Zurad
{
AdvCommand* CreateFamilyCommand(int32_t index, StringGridRow* row, AdvSettingDataManager* settingData)
{
    AdvCommand* command = CreateFlowCommand(index, row, settingData);
    // Null means "not mine", so an index known to two families would go to the one asked earlier.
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
