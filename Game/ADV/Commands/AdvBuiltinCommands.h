#pragma once

// The parser's factory of built-in commands: each family makes the commands of its
// own factory indices.

#include "Game/ADV/Scenario/AdvCommand.h"

namespace Zurad
{
// The built-in command of a factory index other than the label's, or null.
AdvCommand* CreateFamilyCommand(int32_t index, StringGridRow* row, AdvSettingDataManager* settingData);
} // namespace Zurad
