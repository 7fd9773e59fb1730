#pragma once

// Working examples of receivers of the scenario's send-message command: the
// command sends its execute message and, while the page waits, its wait query to
// the scenario player's message target; a receiver answers by the command's name
// and sets the command's wait flag. One receiver moves and shows scene objects,
// the other logs, asks the player for a parameter's value and restarts the story
// from the automatic save.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/AdvText.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/UI/Controls/InputField.h"

namespace Zurad
{
struct AdvCommand;
struct AdvCommandSendMessage;
struct AdvEngine;

// ---- SampleObjectReceiver ----

// Commands (argument 1 and 2 are the command's second and third cells):
// "Show" and "Hide" the shown object (hiding also stops the rotation),
// "Rotate" the rotated object about its up axis at argument 1 degrees a second
// (15 when it is no number), "StopRotate", "ShowChild" and "HideChild" the child
// named by argument 1 (showing cross-fades its animation to the clip argument 2
// names, when given).
struct SampleObjectReceiver : RovedEngine::MonoBehaviour
{
    RovedEngine::GameObject* _showObject;
    RovedEngine::GameObject* _rotateObject;
    System::Collections::Generic::List<RovedEngine::GameObject*>* _children;
    float _rotationSpeed;

    static constexpr float kDefaultRotationSpeed = 15.0f;
    static constexpr const char kRotateRoutineName[] = "CoRotate";

    void Ctor();

    RovedEngine::GameObject* get_ShowObject() { return _showObject; }
    void set_ShowObject(RovedEngine::GameObject* target) { _showObject = target; }
    RovedEngine::GameObject* get_RotateObject() { return _rotateObject; }
    void set_RotateObject(RovedEngine::GameObject* target) { _rotateObject = target; }
    System::Collections::Generic::List<RovedEngine::GameObject*>* get_Children() { return _children; }
    float get_RotationSpeed() { return _rotationSpeed; }

    // The command's execute and wait-query messages.
    void OnDoCommand(AdvCommandSendMessage* command);
    void OnWait(AdvCommandSendMessage* command);
    // The first child of that name, or null.
    RovedEngine::GameObject* FindChild(String* name);
    ri2var::Coroutine CoRotate();

    static void Describe(ri2var::ClassBuilder<SampleObjectReceiver>& c);

private:
    void ShowChild(String* name, String* clip);
};

// ---- SampleInputReceiver ----

// Commands: "Log" writes argument 1 to the log; "Input" shows the input field
// and holds the page while it shows, the entered text becoming the value of the
// parameter argument 1 names; "Reload" stops the page and continues the game
// from the automatic save.
struct SampleInputReceiver : RovedEngine::MonoBehaviour
{
    AdvEngine* _engine;
    RovedEngine::UI::InputField* _inputField;

    AdvEngine* get_Engine();
    void set_Engine(AdvEngine* engine) { _engine = engine; }
    RovedEngine::UI::InputField* get_InputField() { return _inputField; }
    void set_InputField(RovedEngine::UI::InputField* field) { _inputField = field; }

    // The command's execute and wait-query messages, and the end of its wait.
    void OnDoCommand(AdvCommandSendMessage* command);
    void OnWait(AdvCommandSendMessage* command);
    void OnEndCommand(AdvCommand* command);
    void OpenInput(AdvCommandSendMessage* command);
    void OnEndInput(String* parameterName, String* text);
    ri2var::Coroutine CoLoadAutoSave();

    static void Describe(ri2var::ClassBuilder<SampleInputReceiver>& c);
};

// The input field's end-edit listener for one input command: the entered text
// goes to the parameter the command names.
struct SampleInputRequest : System::Object
{
    SampleInputReceiver* _receiver;
    String* _parameterName;

    void Ctor(SampleInputReceiver* receiver, String* parameterName)
    {
        _receiver = receiver;
        _parameterName = parameterName;
    }
    void OnEndEdit(String* text) { _receiver->OnEndInput(_parameterName, text); }

    static void Describe(ri2var::ClassBuilder<SampleInputRequest>& c);
};
} // namespace Zurad
