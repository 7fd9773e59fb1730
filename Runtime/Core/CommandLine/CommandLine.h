#pragma once

#include <string>
#include <vector>

// The process arguments, handed over once at start-up. A switch is an argument
// "-name" matched whole and case-insensitively (argv[0] included); its values are
// the arguments that follow it up to the next one beginning with '-'.
void SetCommandLine(int argc, const char* const* argv);
// argv[0] as handed over; empty before that.
const char* GetProgramName();

bool HasCommandLineArgument(const char* name);
// Values after the switch's first occurrence.
std::vector<std::string> GetValuesForArgument(const char* name);
// The first value; empty when none.
std::string GetValueForArgument(const char* name);

bool IsBatchmode();
bool IsInteractiveSession();
bool IsRunningNativeTests();
