#pragma once

// Commands for the scenario tests, made through the custom-command creator:
//   Say   text in Arg1; a text record in its page
//   End   ends its page
//   Go    jumps to the label in Arg1
//   Pair  asks for two Say commands behind it
// and a probe for every keyword of the table but the label's (Jump and
// JumpSubroutine jump to Arg1; JumpSubroutine ends its page; If..EndIf are if-commands).
// A probe keeps the keyword it was made for.

#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"

namespace ScenarioFakes
{
using Zurad::String;

struct ProbeCommand : Zurad::AdvCommand
{
    String* _keyword;

    void Ctor(String* keyword, Zurad::StringGridRow* row);
    std::string Keyword() { return Zurad::Utf8(_keyword); }
    // Arg1 of the row the command reads ("" without one).
    std::string Argument();
    void DoCommand(Zurad::AdvEngine*) {}
    bool IsTypePageEnd();
    bool IsIfCommand();
    Zurad::StringArray* GetJumpLabels();
    Zurad::StringArray* GetExtraCommandIdsFromCommand(Zurad::AdvCommand* next);
    void InitFromPageData(Zurad::AdvScenarioPageData* page);
    static void Describe(ri2var::ClassBuilder<ProbeCommand>& c);
};

struct ProbeCreator : System::Object
{
    int32_t _calls;
    void Create(String* keyword, Zurad::StringGridRow* row, Zurad::AdvSettingDataManager* settingData,
                Zurad::AdvCommand*& command);
    static void Describe(ri2var::ClassBuilder<ProbeCreator>& c);
};

// Installs a fresh creator (and removes every earlier one).
ProbeCreator* InstallProbeCreator();
} // namespace ScenarioFakes
