#pragma once

// Where the story reaches out of the visual-novel engine: components the
// scenario's send-message command calls by method name (App.SendMessageByName:
// log lines, a timed wait that holds the scenario, a flag kept in every save slot;
// App.ScenarioSceneSwitch: leaves the story for a named scene), App.SampleParam (a
// scenario flag set from the app), App.SamplePageEvent (log lines wired to page
// events) and App.SampleLoadError (files that fail to load are tried again).

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/Asset/AssetFile.h"
#include "Game/ADV/Commands/AdvGuiCommands.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace App
{
using SendMessageCommand = Zurad::AdvCommandSendMessageByName;

struct SendMessageByName : RovedEngine::MonoBehaviour
{
    bool flag;

    static constexpr const char* kFixedLine = "Hello from the story";
    static constexpr const char* kDefaultArgument = "(no argument)";
    static constexpr const char* kSaveKey = "SendMessageByName";
    static constexpr int32_t kRecordVersion = 0;

    // The send-message command's methods.
    void LogFixedText();
    void LogArgument(SendMessageCommand* command);
    void WaitForArgument(SendMessageCommand* command);
    void SetFlagFromArgument(SendMessageCommand* command);
    // Sets the command's wait flag, logs the remaining time each frame and clears
    // the flag once the command's seconds have passed.
    ri2var::Coroutine WaitRoutine(SendMessageCommand* command);
    bool get_Flag() { return flag; }

    // The save slots' record: int32 version 0, then the flag as one byte.
    System::String* get_SaveKey();
    void ClearSaveData() { flag = false; }
    void WriteSaveData(System::IO::BinaryWriter* writer);
    void ReadSaveData(System::IO::BinaryReader* reader);
    // The save manager's custom save-data slots, bound by name.
    void OnClear() { ClearSaveData(); }
    void OnWrite(System::IO::BinaryWriter* writer) { WriteSaveData(writer); }
    void OnRead(System::IO::BinaryReader* reader) { ReadSaveData(reader); }

    static void Describe(ri2var::ClassBuilder<SendMessageByName>& c);
};

struct ScenarioSceneSwitch : RovedEngine::MonoBehaviour
{
    Zurad::AdvEngine* engine;

    void ChangeScene(SendMessageCommand* command);
    static void Describe(ri2var::ClassBuilder<ScenarioSceneSwitch>& c);
};

struct SampleParam : RovedEngine::MonoBehaviour
{
    Zurad::AdvEngine* engine;

    static constexpr const char* kParameterName = "appFlag";

    Zurad::AdvEngine* get_Engine();
    void SetFlagParameter();
    static void Describe(ri2var::ClassBuilder<SampleParam>& c);
};

struct SamplePageEvent : RovedEngine::MonoBehaviour
{
    void LogEventOne();
    void LogEventTwo();
    void LogEventThree();
    static void Describe(ri2var::ClassBuilder<SamplePageEvent>& c);
};

struct SampleLoadError : RovedEngine::MonoBehaviour
{
    // Files tried again without a dialog, and how often.
    System::Collections::Generic::Dictionary<Zurad::AssetFile*, int32_t>* retries;

    static constexpr int32_t kMaxRetries = 3;
    static constexpr const char kDialogMessage[] = "A file failed to load. Try again?";

    void Ctor();
    void Start();
    void OnLoadError(Zurad::AssetFile* file);
    static void RetryLoad(Zurad::AssetFile* file);
    static void Describe(ri2var::ClassBuilder<SampleLoadError>& c);
};

// The retry dialog's button: loads its file again when pressed.
struct SampleLoadRetry : System::Object
{
    Zurad::AssetFile* file;

    void Run() { SampleLoadError::RetryLoad(file); }
    static void Describe(ri2var::ClassBuilder<SampleLoadRetry>& c);
};
} // namespace App
