#pragma once

// roved-adv assets: files loaded through the asset-file manager over frames.

#include <string>
#include <vector>

extern const char kAssetsUsage[];
extern const char kAssetsHelp[];

// The arguments after "assets"; the process's exit code.
int RunAssetsCommand(const std::vector<std::string>& args);
