/*
 * Two scene components answer send-message commands by name: one shows, hides and rotates objects,
 * the other logs, collects typed text and reloads the automatic save. Each name becomes an enum
 * value through a table in the same order as the enum, and a name outside the table ends in an
 * error log. OnDoCommand runs the command and OnWait reports through its wait flag whether the
 * page has to hold. For text input, SampleInputRequest carries the parameter name until the
 * field's edit ends; OnEndInput then stores the text and hides the field, which releases the wait.
 */
#include "Game/ADV/Screens/SampleReceivers.h"

#include "Game/ADV/Commands/AdvGuiCommands.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/BaseClasses/Time.h"

#include <array>
#include <string_view>

using namespace ri2var;
using RovedEngine::SerializeField;

namespace Zurad
{
namespace
{
// The index of the command's name among the names, or -1.
template <size_t N> int32_t CommandIndex(String* name, const std::array<std::u16string_view, N>& names)
{
    // The whole name has to match exactly. Among the object commands "Rotate" gives 2, while
    // "rotate" gives -1.
    for (size_t i = 0; i < N; ++i)
        if (View(name) == names[i] && name != nullptr)
            return int32_t(i);
    // No enumerator has this value, so the callers' casts end in the default branch of their
    // switches.
    return -1;
}

void LogUnknownCommand(const char* receiver, String* name)
{
    RovedEngine::Debug::LogError(Concat({Str(receiver), Str(": unknown command "), name}));
}
} // namespace

// ---- SampleObjectReceiver ----

namespace
{
// Values are cast from positions in kObjectCommandNames, so both lists have to keep one order:
// position 3 is StopRotate in each.
enum class ObjectCommand : int32_t
{
    Show,
    Hide,
    Rotate,
    StopRotate,
    ShowChild,
    HideChild,
};
constexpr std::array<std::u16string_view, 6> kObjectCommandNames = {u"Show",       u"Hide",      u"Rotate",
                                                                    u"StopRotate", u"ShowChild", u"HideChild"};
} // namespace

void SampleObjectReceiver::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // Gives FindChild a list to walk even when nothing has filled the field.
    _children = New<System::Collections::Generic::List<RovedEngine::GameObject*>>();
}

void SampleObjectReceiver::OnDoCommand(AdvCommandSendMessage* command)
{
    switch (ObjectCommand(CommandIndex(command->get_Name(), kObjectCommandNames)))
    {
    case ObjectCommand::Show:
        Ref<RovedEngine::GameObject>(_showObject)->SetActive(true);
        break;
    case ObjectCommand::Hide:
        Ref<RovedEngine::GameObject>(_showObject)->SetActive(false);
        // Ends every coroutine of this component, not just the rotation, so one added later would
        // stop on Hide too.
        StopAllCoroutines();
        break;
    case ObjectCommand::Rotate:
        // TryParse writes to the field even when it fails, leaving 0, so the default has to be
        // assigned afterwards. "90" turns the object 90 degrees a second, an empty cell 15.
        if (!System::Single::TryParse(command->get_Arg2(), _rotationSpeed))
            _rotationSpeed = kDefaultRotationSpeed;
        // Started by name so that StopRotate can end it by the same name.
        StartCoroutineByName(Str(kRotateRoutineName));
        break;
    case ObjectCommand::StopRotate:
        StopCoroutine(Str(kRotateRoutineName));
        break;
    case ObjectCommand::ShowChild:
        ShowChild(command->get_Arg2(), command->get_Arg3());
        break;
    case ObjectCommand::HideChild:
        // An unknown child name is passed over without a log entry.
        if (RovedEngine::GameObject* child = FindChild(command->get_Arg2()))
            child->SetActive(false);
        break;
    default:
        LogUnknownCommand("SampleObjectReceiver", command->get_Name());
        break;
    }
}

void SampleObjectReceiver::OnWait(AdvCommandSendMessage* command)
{
    // No object command holds the page; a rotation goes on in its coroutine while the story
    // advances.
    command->set_IsWait(false);
}

RovedEngine::GameObject* SampleObjectReceiver::FindChild(String* name)
{
    // Entries that ToolKit::Exists rejects are skipped before their name is read. Of two children
    // with one name, the earlier in the list wins.
    for (RovedEngine::GameObject* child : *_children)
        if (ToolKit::Exists(child) && TextEquals(child->get_name(), name))
            return child;
    return nullptr;
}

void SampleObjectReceiver::ShowChild(String* name, String* clip)
{
    RovedEngine::GameObject* child = FindChild(name);
    if (child == nullptr)
        return;
    // The child is activated before the clip is looked at, so it stays visible when no clip is
    // given or it has no animation.
    child->SetActive(true);
    if (String::IsNullOrEmpty(clip))
        return;
    RovedEngine::Animation* animation = child->GetComponent<RovedEngine::Animation>();
    if (!ToolKit::Exists(animation))
    {
        RovedEngine::Debug::LogError(
            Concat({Str("SampleObjectReceiver: "), name, Str(" has no animation to play "), clip, Str(" with")}));
        return;
    }
    animation->CrossFade(clip);
}

Coroutine SampleObjectReceiver::CoRotate()
{
    while (true)
    {
        // Scaling by the frame time makes the turn independent of the frame rate: at 15 degrees a
        // second a frame of 0.02 seconds turns 0.3 degrees.
        Ref<RovedEngine::GameObject>(_rotateObject)
            ->get_transform()
            ->Rotate(RovedEngine::Vector3{0, _rotationSpeed * RovedEngine::Time::get_deltaTime(), 0});
        // Hands control back until the next frame; the loop itself has no end and runs until
        // StopRotate or Hide stops it.
        co_yield nullptr;
    }
}

void SampleObjectReceiver::Describe(ClassBuilder<SampleObjectReceiver>& c)
{
    using Self = SampleObjectReceiver;
    c.Name("Zurad", "SampleObjectReceiver")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_showObject, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_rotateObject, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_children, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_rotationSpeed, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_ShowObject)
        .RI2VAR_METHOD(set_ShowObject)
        .RI2VAR_METHOD(get_RotateObject)
        .RI2VAR_METHOD(set_RotateObject)
        .RI2VAR_METHOD(get_Children)
        .RI2VAR_METHOD(get_RotationSpeed)
        .RI2VAR_METHOD(OnDoCommand)
        .RI2VAR_METHOD(OnWait)
        .RI2VAR_METHOD(FindChild)
        .RI2VAR_METHOD(CoRotate);
}

// ---- SampleInputReceiver ----

namespace
{
// Paired by position with kInputCommandNames in the same way: "Reload" is found at 2.
enum class InputCommand : int32_t
{
    Log,
    Input,
    Reload,
};
constexpr std::array<std::u16string_view, 3> kInputCommandNames = {u"Log", u"Input", u"Reload"};

InputCommand InputCommandOf(AdvCommandSendMessage* command)
{
    return InputCommand(CommandIndex(command->get_Name(), kInputCommandNames));
}
} // namespace

// Searches the scene only while no engine is set and keeps what it finds, so an engine assigned
// beforehand is used as it is.
AdvEngine* SampleInputReceiver::get_Engine()
{
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

void SampleInputReceiver::OnDoCommand(AdvCommandSendMessage* command)
{
    switch (InputCommandOf(command))
    {
    case InputCommand::Log:
        RovedEngine::Debug::Log(command->get_Arg2());
        break;
    case InputCommand::Input:
        OpenInput(command);
        break;
    case InputCommand::Reload:
        RovedEngine::Debug::Log(Str("SampleInputReceiver: continuing from the automatic save"));
        // A coroutine, because the load has to let a frame pass after the command loop is stopped.
        StartCoroutine(CoLoadAutoSave());
        break;
    default:
        LogUnknownCommand("SampleInputReceiver", command->get_Name());
        break;
    }
}

void SampleInputReceiver::OnWait(AdvCommandSendMessage* command)
{
    switch (InputCommandOf(command))
    {
    case InputCommand::Input:
        // The field's active state is the wait state itself: OpenInput turns it on and OnEndInput
        // turns it off, so no separate flag has to be kept in step.
        command->set_IsWait(Ref<RovedEngine::UI::InputField>(_inputField)->get_gameObject()->get_activeSelf());
        break;
    case InputCommand::Reload:
        command->set_IsWait(true);
        break;
    default:
        command->set_IsWait(false);
        break;
    }
}

void SampleInputReceiver::OnEndCommand(AdvCommand* command)
{
    auto* message = As<AdvCommandSendMessage>(command);
    // Closes a field that is still open when its command ends; after a completed entry it is
    // already hidden and nothing changes.
    if (message != nullptr && InputCommandOf(message) == InputCommand::Input)
        Ref<RovedEngine::UI::InputField>(_inputField)->get_gameObject()->SetActive(false);
}

void SampleInputReceiver::OpenInput(AdvCommandSendMessage* command)
{
    Ref<RovedEngine::UI::InputField> field = _inputField;
    field->get_gameObject()->SetActive(true);
    RovedEngine::UI::InputField::SubmitEvent* onEndEdit = field->get_onEndEdit();
    // Drops the previous command's listener, or one entry would also be written to that command's
    // parameter.
    onEndEdit->ClearRuntimeListeners();
    // The end-edit event passes only the text, so the request object remembers which parameter it
    // is for.
    auto* request = New<SampleInputRequest>(this, command->get_Arg2());
    onEndEdit->AddListener(MakeDelegate<RovedEngine::EventCallbackN<String*>, &SampleInputRequest::OnEndEdit>(request));
}

void SampleInputReceiver::OnEndInput(String* parameterName, String* text)
{
    if (!Ref<AdvEngine>(get_Engine())->get_Param()->TrySetParameter(parameterName, ExpressionValue::FromString(text)))
        RovedEngine::Debug::LogError(
            Concat({parameterName, Str(": no such parameter, or it does not take the entered text")}));
    // Reached after a refused value as well, so a wrong parameter name is logged but does not keep
    // the page waiting.
    Ref<RovedEngine::UI::InputField>(_inputField)->get_gameObject()->SetActive(false);
}

Coroutine SampleInputReceiver::CoLoadAutoSave()
{
    Ref<AdvEngine> engine = get_Engine();
    engine->get_ScenarioPlayer()->BreakCommandLoop();
    co_yield nullptr;
    AdvSaveManager* saves = engine->get_SaveManager();
    // The read comes before the getter and the checks, so they see the state it leaves.
    saves->ReadAutoSaveData();
    AdvSaveData* autoSave = saves->get_AutoSaveData();
    if (saves->get_IsAutoSave() && autoSave != nullptr && autoSave->get_IsSaved())
        engine->OpenLoadGame(autoSave);
    else
        RovedEngine::Debug::LogError(Str("SampleInputReceiver: there is no automatic save to continue from"));
}

// Both fields are serialized, but only the engine may stay unset, as get_Engine looks for one; the
// input field has no such fallback.
void SampleInputReceiver::Describe(ClassBuilder<SampleInputReceiver>& c)
{
    using Self = SampleInputReceiver;
    c.Name("Zurad", "SampleInputReceiver")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_inputField, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(set_Engine)
        .RI2VAR_METHOD(get_InputField)
        .RI2VAR_METHOD(set_InputField)
        .RI2VAR_METHOD(OnDoCommand)
        .RI2VAR_METHOD(OnWait)
        .RI2VAR_METHOD(OnEndCommand)
        .RI2VAR_METHOD(OpenInput)
        .RI2VAR_METHOD(OnEndInput)
        .RI2VAR_METHOD(CoLoadAutoSave);
}

void SampleInputRequest::Describe(ClassBuilder<SampleInputRequest>& c)
{
    using Self = SampleInputRequest;
    c.Name("Zurad", "SampleInputRequest")
        .RI2VAR_FIELD(_receiver, kFieldPrivate)
        .RI2VAR_FIELD(_parameterName, kFieldPrivate)
        .RI2VAR_METHOD(OnEndEdit);
}
} // namespace Zurad
