#pragma once

// The commands that steer the scenario rather than show it: waits for time, a
// tap or the UI's resume signal; a parameter expression; pausing and ending the
// scenario or a gallery scene; the message-window flags and window choice; the
// page-control mark; and two accepted keywords that do nothing.

#include "Game/ADV/Scenario/AdvCommand.h"

namespace Zurad
{
// ---- Commands without effect ----

struct AdvCommandNoOpA : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine*) {}
    static void Describe(ri2var::ClassBuilder<AdvCommandNoOpA>& c);
};

struct AdvCommandNoOpB : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine*) {}
    static void Describe(ri2var::ClassBuilder<AdvCommandNoOpB>& c);
};

// ---- Waits ----

// Holds the player for its seconds (shortened by the skip speed while skipping).
struct AdvCommandWait : AdvCommand
{
    float _time;
    float _waitEndTime;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandWait>& c);
};

// Holds the player until a tap; a positive time-out also ends the wait. Never
// waits while the page is skipped.
struct AdvCommandWaitInput : AdvCommand
{
    float _time;
    float _waitEndTime;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandWaitInput>& c);
};

// Holds the player until the UI signals it to go on; the player forgets the
// signal after every command, so each such command waits for a new one.
struct AdvCommandWaitUiSignal : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine*) {}
    bool Wait(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandWaitUiSignal>& c);
};

// ---- Parameters ----

// Evaluates its expression for what its assignments change; the value is dropped.
// An expression that did not parse is reported when the row is read and never
// run: a broken expression may still assign (a missing parenthesis, for one).
struct AdvCommandParam : AdvCommand
{
    ExpressionParser* _exp;
    bool _isParsed;

    void Ctor(StringGridRow* row, AdvSettingDataManager* settingData);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandParam>& c);
};

// ---- Scenario control ----

// Ends the scenario at the end of its page.
struct AdvCommandEndScenario : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandEndScenario>& c);
};

// Pauses the player until the engine resumes it; the page ends after it, so play
// goes on with the next page.
struct AdvCommandPauseScenario : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine* engine);
    bool IsTypePageEnd() { return true; }
    static void Describe(ri2var::ClassBuilder<AdvCommandPauseScenario>& c);
};

// Records the gallery scene being played as seen; replayed from the gallery, the
// scenario then ends with the page.
struct AdvCommandEndSceneGallery : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandEndSceneGallery>& c);
};

// ---- Message windows ----

struct AdvCommandShowMessageWindow : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandShowMessageWindow>& c);
};

struct AdvCommandHideMessageWindow : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandHideMessageWindow>& c);
};

struct AdvCommandMessageWindowForceHideOff : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandMessageWindowForceHideOff>& c);
};

struct AdvCommandMessageWindowForceHideOn : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandMessageWindowForceHideOn>& c);
};

// Makes the named window current; its page shows its text there from the start.
struct AdvCommandChangeMessageWindow : AdvCommand
{
    String* _name;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    void InitFromPageData(AdvScenarioPageData* page);
    static void Describe(ri2var::ClassBuilder<AdvCommandChangeMessageWindow>& c);
};

// Sets the active windows to the names of its first four arguments; the first
// becomes its page's window.
struct AdvCommandInitMessageWindows : AdvCommand
{
    StringList* _names;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    void InitFromPageData(AdvScenarioPageData* page);
    static void Describe(ri2var::ClassBuilder<AdvCommandInitMessageWindows>& c);
};

// ---- Page control ----

// A text record without text: its page-control value (a page end when the
// command was inserted without a row) decides whether the page ends here.
struct AdvCommandPageControl : AdvCommand
{
    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void InitFromPageData(AdvScenarioPageData* page);
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine* engine);
    bool IsTypePageEnd();
    static void Describe(ri2var::ClassBuilder<AdvCommandPageControl>& c);
};

// The command of a wait, parameter, scenario-control, message-window or
// page-control keyword (indices 15, 16, 26-29, 42-47, 54-57), or null for another index.
AdvCommand* CreateControlCommand(int32_t index, StringGridRow* row, AdvSettingDataManager* settingData);
} // namespace Zurad
