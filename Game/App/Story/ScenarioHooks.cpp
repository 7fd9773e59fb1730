/*
 * Connects scenario commands and engine callbacks to small app components. SendMessageByName and
 * ScenarioSceneSwitch read their input from the command's Arg3 cell, each method parsing it as the
 * type it needs. The flag set that way also passes through the save methods, whose reading and
 * writing must agree on order and version. SampleLoadError stands apart: it installs itself as the
 * asset manager's error callback in Start and answers each failure with a dialog or a counted
 * retry.
 */
#include "Game/App/Story/ScenarioHooks.h"

#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Game/App/AppText.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/SceneManager/SceneManager.h"

#include <cstdio>

using namespace ri2var;
using Zurad::AdvColumnName;

namespace App
{
namespace
{
// An empty cell gives the default text instead of an error, so callers have a string to log.
System::String* ArgumentText(SendMessageCommand* command)
{
    return command->ParseCellOptional<System::String*>(AdvColumnName::Arg3, Str(SendMessageByName::kDefaultArgument));
}
} // namespace

// ---- SendMessageByName ----

void SendMessageByName::LogFixedText()
{
    Log(kFixedLine);
}

void SendMessageByName::LogArgument(SendMessageCommand* command)
{
    Log(Utf8(ArgumentText(command)));
}

void SendMessageByName::WaitForArgument(SendMessageCommand* command)
{
    StartCoroutine(WaitRoutine(command));
}

void SendMessageByName::SetFlagFromArgument(SendMessageCommand* command)
{
    // An empty cell counts as false, so a command without an argument clears the flag.
    flag = command->ParseCellOptional<bool>(AdvColumnName::Arg3, false);
}

Coroutine SendMessageByName::WaitRoutine(SendMessageCommand* command)
{
    // Raised before the first yield, so the wait is in force as soon as the coroutine has been
    // started.
    command->set_IsWait(true);
    float remaining = command->ParseCellOptional<float>(AdvColumnName::Arg3, 0.0f);
    for (;;)
    {
        char line[48];
        std::snprintf(line, sizeof line, "waiting %.2f", double(remaining));
        Log(line);
        remaining -= RovedEngine::Time::get_deltaTime();
        // Tested before yielding: a missing or zero argument logs one line and ends without
        // waiting a frame.
        if (remaining <= 0)
            break;
        co_yield nullptr;
    }
    // The flag is lowered only here, so the coroutine has to run to its end for the scenario to go
    // on.
    command->set_IsWait(false);
}

System::String* SendMessageByName::get_SaveKey()
{
    // Records are stored under this key and StoryTranscript looks them up by it; another key would
    // leave existing records unread.
    return Str(kSaveKey);
}

void SendMessageByName::WriteSaveData(System::IO::BinaryWriter* writer)
{
    // The version goes first so that a reader can judge the record before touching the rest. A set
    // flag gives five bytes: 00 00 00 00 01.
    writer->Write(int32_t(kRecordVersion));
    writer->Write(flag);
}

void SendMessageByName::ReadSaveData(System::IO::BinaryReader* reader)
{
    const int32_t version = reader->ReadInt32();
    // An unknown version is logged and the flag keeps its present value; the remaining bytes are
    // not read, as their layout is unknown.
    if (version != kRecordVersion)
    {
        RovedEngine::Debug::LogError(Zurad::LanguageErrorMessages::Format(Zurad::LanguageErrorMessage::UnknownVersion,
                                                                           {Zurad::ToText(version)}));
        return;
    }
    flag = reader->ReadBoolean();
}

void SendMessageByName::Describe(ClassBuilder<SendMessageByName>& c)
{
    using Self = SendMessageByName;
    // Scenario data calls these methods by name, so renaming one here also means changing the
    // scenarios that use it.
    c.Name(kAppNamespace, "SendMessageByName")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Examples/SendMessageByName")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<Zurad::IAdvSaveData>()
        .RI2VAR_FIELD(flag, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(LogFixedText)
        .RI2VAR_METHOD(LogArgument)
        .RI2VAR_METHOD(WaitForArgument)
        .RI2VAR_METHOD(SetFlagFromArgument)
        .RI2VAR_METHOD(WaitRoutine, kMethodPrivate)
        .RI2VAR_METHOD(get_Flag)
        .RI2VAR_METHOD(get_SaveKey)
        .RI2VAR_METHOD(ClearSaveData)
        .RI2VAR_METHOD(WriteSaveData)
        .RI2VAR_METHOD(ReadSaveData)
        .RI2VAR_METHOD(OnClear)
        .RI2VAR_METHOD(OnWrite)
        .RI2VAR_METHOD(OnRead);
}

// ---- ScenarioSceneSwitch ----

void ScenarioSceneSwitch::ChangeScene(SendMessageCommand* command)
{
    // The engine is optional: without one only this clean-up is skipped. It comes before LoadScene
    // so that the story is ended while its engine is still there.
    if (RovedEngine::Object::op_Implicit(engine))
        engine->ClearOnEndScenario();
    Log(Utf8(ArgumentText(command)));
    RovedEngine::SceneManagement::SceneManager::LoadScene(ArgumentText(command));
}

void ScenarioSceneSwitch::Describe(ClassBuilder<ScenarioSceneSwitch>& c)
{
    using Self = ScenarioSceneSwitch;
    // The engine is registered without the private flags, so it is assigned from outside;
    // SampleParam below searches for its own.
    c.Name(kAppNamespace, "ScenarioSceneSwitch")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(engine)
        .RI2VAR_METHOD(ChangeScene);
}

// ---- SampleParam ----

Zurad::AdvEngine* SampleParam::get_Engine()
{
    // Searches only when no live engine is held, so repeated calls don't scan the scene again.
    if (!RovedEngine::Object::op_Implicit(engine))
        engine = RovedEngine::Object::FindObjectOfType<Zurad::AdvEngine>();
    return engine;
}

void SampleParam::SetFlagParameter()
{
    Zurad::AdvEngine* found = get_Engine();
    // Without an engine in the scene the call raises a null reference here, before any parameter
    // is touched.
    if (found == nullptr)
        RaiseNullReference();
    found->get_Param()->TrySetParameter(Str(kParameterName), Zurad::ExpressionValue::FromBool(true));
}

void SampleParam::Describe(ClassBuilder<SampleParam>& c)
{
    using Self = SampleParam;
    c.Name(kAppNamespace, "SampleParam")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Examples/SampleParam")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(engine, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(SetFlagParameter);
}

// ---- SamplePageEvent ----

void SamplePageEvent::LogEventOne()
{
    Log("page event one");
}

void SamplePageEvent::LogEventTwo()
{
    Log("page event two");
}

void SamplePageEvent::LogEventThree()
{
    Log("page event three");
}

void SamplePageEvent::Describe(ClassBuilder<SamplePageEvent>& c)
{
    using Self = SamplePageEvent;
    // The three handlers take no argument and keep no state, so they can be wired to events in any
    // order.
    c.Name(kAppNamespace, "SamplePageEvent")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Examples/SamplePageEvent")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(LogEventOne)
        .RI2VAR_METHOD(LogEventTwo)
        .RI2VAR_METHOD(LogEventThree);
}

// ---- SampleLoadError ----

void SampleLoadError::Ctor()
{
    retries = New<System::Collections::Generic::Dictionary<Zurad::AssetFile*, int32_t>>();
}

void SampleLoadError::Start()
{
    // From here on failed loads reach OnLoadError; before Start has run, this component hears of
    // none.
    Zurad::AssetFileManager::SetLoadErrorCallback(
        MakeDelegate<Zurad::AssetFileAction, &SampleLoadError::OnLoadError>(this));
}

// With a system UI the player is asked, each press of the button tries once, and
// this component's object steps aside while the dialog is up.
// Without one, a file is tried again at once a few times, then given up with one
// error: retrying at once for ever would spin.
void SampleLoadError::OnLoadError(Zurad::AssetFile* file)
{
    if (Zurad::SystemUi* systemUi = Zurad::SystemUi::get_Instance(); RovedEngine::Object::op_Implicit(systemUi))
    {
        // The button's callback has no argument, so a small object of its own carries the file;
        // each dialog thus retries the file it was opened for.
        auto* retry = New<SampleLoadRetry>();
        retry->file = file;
        systemUi->OpenDialog1Button(Str(kDialogMessage),
                                    Zurad::LanguageSystemTexts::GetText(Zurad::LanguageSystemText::Ok),
                                    MakeDelegate<RovedEngine::EventCallback, &SampleLoadRetry::Run>(retry));
        // The dialog takes over; the asset-file manager still reaches this
        // component through its callback when the next try fails.
        get_gameObject()->SetActive(false);
        return;
    }
    // Stays 0 for a file that has not failed before, as the map then has no entry.
    int32_t count = 0;
    retries->TryGetValue(file, count);
    // Failures one to three store 1, 2 and 3 and try again. The fourth finds 3, logs the error and
    // stores 4; later ones find 4 and return silently.
    if (count >= kMaxRetries)
    {
        if (count == kMaxRetries)
            LogError("gave up loading " + Utf8(file->get_FileName()) + " after " + std::to_string(kMaxRetries) +
                     " retries");
        retries->set_Item(file, kMaxRetries + 1);
        return;
    }
    // Stored before the reload, so a failure reported during that call already finds the new
    // count.
    retries->set_Item(file, count + 1);
    RetryLoad(file);
}

// Static, so that the dialog's SampleLoadRetry can use it without holding a component.
void SampleLoadError::RetryLoad(Zurad::AssetFile* file)
{
    Zurad::AssetFileManager::ReloadFile(file);
}

void SampleLoadError::Describe(ClassBuilder<SampleLoadError>& c)
{
    using Self = SampleLoadError;
    c.Name(kAppNamespace, "SampleLoadError")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Examples/SampleLoadError")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(retries, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnLoadError)
        .RI2VAR_METHOD(RetryLoad);
}

void SampleLoadRetry::Describe(ClassBuilder<SampleLoadRetry>& c)
{
    using Self = SampleLoadRetry;
    // No parent component is named: this is a plain managed object made with New, not attached to
    // a game object.
    c.Name(kAppNamespace, "SampleLoadRetry").RI2VAR_FIELD(file, kFieldPrivate).RI2VAR_METHOD(Run);
}
} // namespace App
