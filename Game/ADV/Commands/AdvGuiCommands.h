#pragma once

// The commands that change the scene's named GUI objects through the GUI state
// manager (reset, show or hide, move, resize), and the two that hand a scenario
// row to game scripts by message, which may hold the scenario while they work.

#include "Game/ADV/Scenario/AdvCommand.h"

namespace Zurad
{
// ---- GUI objects ----

// Back to the start-up state: the named object, or every one for an empty name.
struct AdvCommandGuiReset : AdvCommand
{
    String* _name;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandGuiReset>& c);
};

// Shows or hides the named object, or every one for an empty name.
struct AdvCommandGuiActive : AdvCommand
{
    String* _name;
    bool _isActive;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandGuiActive>& c);
};

// Moves the named object; a coordinate left empty stays.
struct AdvCommandGuiPosition : AdvCommand
{
    String* _name;
    System::Nullable<float> _x;
    System::Nullable<float> _y;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandGuiPosition>& c);
};

// Resizes the named object, or every one for an empty name; a size left empty stays.
struct AdvCommandGuiSize : AdvCommand
{
    String* _name;
    System::Nullable<float> _width;
    System::Nullable<float> _height;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<AdvCommandGuiSize>& c);
};

// ---- Script messages ----

// Sent to the scenario player's message target: the execute message once, then
// the wait message every frame until the receiver clears IsWait (which its
// execute handler sets when it wants the scenario to wait).
struct AdvCommandSendMessage : AdvCommand
{
    bool _isWait;
    String* _name;
    String* _arg2;
    String* _arg3;
    String* _arg4;
    String* _arg5;
    String* _text;
    String* _voice;
    int32_t _voiceVersion;

    static constexpr const char* kExecuteMethodName = "OnDoCommand";
    static constexpr const char* kWaitMethodName = "OnWait";

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine* engine);

    bool get_IsWait() { return _isWait; }
    void set_IsWait(bool isWait) { _isWait = isWait; }
    String* get_Name() { return _name; }
    String* get_Arg2() { return _arg2; }
    String* get_Arg3() { return _arg3; }
    String* get_Arg4() { return _arg4; }
    String* get_Arg5() { return _arg5; }
    String* get_Text() { return _text; }
    String* get_Voice() { return _voice; }
    int32_t get_VoiceVersion() { return _voiceVersion; }

    static void Describe(ri2var::ClassBuilder<AdvCommandSendMessage>& c);
};

// Sends the command to a named object by a method name from the row. Scenario data
// may come from a download and a message reaches any method of that name, so only
// the scenario player's message target and the objects under it are reached (the
// project's scripts meant for the scenario); any other object, the engine's own
// managers among them, is refused with an error.
struct AdvCommandSendMessageByName : AdvCommand
{
    bool _isWait;
    AdvEngine* _engine;

    void Ctor(StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(AdvEngine* engine);
    bool Wait(AdvEngine*) { return _isWait; }

    bool get_IsWait() { return _isWait; }
    void set_IsWait(bool isWait) { _isWait = isWait; }
    AdvEngine* get_Engine() { return _engine; }
    void set_Engine(AdvEngine* engine) { _engine = engine; }
    // The object is, or lies under, the scenario player's message target.
    static bool IsPermittedTarget(AdvEngine* engine, RovedEngine::GameObject* target);

    static void Describe(ri2var::ClassBuilder<AdvCommandSendMessageByName>& c);
};

// The command of a GUI or script-message keyword (indices 48 to 53), or null for another index.
AdvCommand* CreateGuiCommand(int32_t index, StringGridRow* row);
} // namespace Zurad
