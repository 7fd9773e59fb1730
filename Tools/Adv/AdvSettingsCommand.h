#pragma once

// roved-adv settings: boots the setting tables from a folder of sheet files and
// prints what they hold.

#include <string>
#include <vector>

extern const char kSettingsUsage[];
extern const char kSettingsHelp[];

int RunSettingsCommand(const std::vector<std::string>& arguments);
