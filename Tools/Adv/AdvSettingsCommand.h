#pragma once

// roved-adv settings: boots the setting tables from a folder of sheet files and
// prints what they hold.

#include <string>
#include <vector>

extern const char kSettingsUsage[];

int RunSettingsCommand(const std::vector<std::string>& arguments);
