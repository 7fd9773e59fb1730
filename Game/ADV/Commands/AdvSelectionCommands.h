#pragma once

// The commands that offer choices: text choices, clickable objects, and the end
// command the scenario data inserts after a run of them, which shows the choices.

#include "Game/ADV/Scenario/AdvCommand.h"

namespace Zurad
{
struct AdvCommandSelection : AdvCommand
{
    String* _jumpLabel;
    ExpressionParser* _condition;
    ExpressionParser* _exp;
    String* _prefabName;
    System::Nullable<float> _x;
    System::Nullable<float> _y;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    StringArray* GetJumpLabels();
    void DoCommand(AdvEngine* engine);
    // A run of choice rows is closed by one end command and, unless its last row
    // asks for another page control, one page-control command.
    StringArray* GetExtraCommandIdsFromCommand(AdvCommand* next);
    static void Describe(ri2var::ClassBuilder<AdvCommandSelection>& c);
};

struct AdvCommandSelectionEnd : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandSelectionEnd>& c);
};

struct AdvCommandSelectionClick : AdvCommand
{
    String* _name;
    bool _isPolygon;
    String* _jumpLabel;
    ExpressionParser* _condition;
    ExpressionParser* _exp;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    StringArray* GetJumpLabels();
    void DoCommand(AdvEngine* engine);
    StringArray* GetExtraCommandIdsFromCommand(AdvCommand* next);
    static void Describe(ri2var::ClassBuilder<AdvCommandSelectionClick>& c);
};

// The command of a selection keyword (indices 30 to 32), or null for another index.
AdvCommand* CreateSelectionCommand(int32_t index, StringGridRow* row, AdvSettingDataManager* settingData);
} // namespace Zurad
