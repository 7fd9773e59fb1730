#pragma once

// A parameter manager built from sheet texts, for the parameter and expression tests.

#include "Game/ADV/Param/AdvParamManager.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

#include <string>

namespace AdvTests
{
// A grid named "book:<sheet>" from tab-separated text (header row first).
Zurad::StringGrid* SheetGrid(const std::string& sheet, const std::string& text);

// The default sheet of the tests: n Int 3, s String ab, f Float 1.5, seen Bool false (System).
constexpr const char* kParamSheet = "Label\tType\tValue\tFileType\n"
                                    "n\tInt\t3\t\n"
                                    "s\tString\tab\t\n"
                                    "f\tFloat\t1.5\t\n"
                                    "seen\tBool\tfalse\tSystem\n";

Zurad::AdvParamManager* ManagerFromSheets(std::initializer_list<std::pair<std::string, std::string>> sheets);

std::string ParamText(Zurad::AdvParamManager* manager, const std::string& name);

// The text of a library message as the tests see it (no language manager).
std::string MessageText(int id);
} // namespace AdvTests
