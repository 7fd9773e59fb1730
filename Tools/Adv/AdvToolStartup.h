#pragma once

// Brings up what the framework's managed code needs outside the player: the
// engine as the player starts it without graphics, the scripting runtime and the
// framework's assembly. Console output of the log is silenced; errors are handed
// to the collector when one is given.

#include <string>
#include <vector>

void StartAdvTool(const char* name, std::vector<std::string>* collectedErrors);
