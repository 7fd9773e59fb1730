#pragma once

// A headless scene for the engine tests: the engine object with its managers,
// the UI and sound managers in the scene, fixture sheets in a project asset, a
// text command made through the custom creator, message-window views that record
// what they are told, and frames stepped at a fixed frame time.

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineLauncher.h"
#include "Game/ADV/Engine/AdvMessageWindowManager.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Scenario/AdvChapterData.h"
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Tests/Game/ADV/AudioFakes.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"

#include <functional>
#include <string>
#include <vector>

namespace EngineHarness
{
using Zurad::String;

// Shows its Text cell on the page and waits while the page does.
struct SayCommand : Zurad::AdvCommand
{
    void Ctor(Zurad::StringGridRow* row) { AdvCommand::Ctor(row); }
    void InitFromPageData(Zurad::AdvScenarioPageData* page);
    void DoCommand(Zurad::AdvEngine* engine);
    bool Wait(Zurad::AdvEngine* engine);
    bool IsTypePageEnd();
    static void Describe(ri2var::ClassBuilder<SayCommand>& c);
};

// Throws from its execution.
struct BoomCommand : Zurad::AdvCommand
{
    void Ctor(Zurad::StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(Zurad::AdvEngine* engine);
    static void Describe(ri2var::ClassBuilder<BoomCommand>& c);
};

// Does nothing; its Arg1 may hold an entity.
struct NoteCommand : Zurad::AdvCommand
{
    void Ctor(Zurad::StringGridRow* row) { AdvCommand::Ctor(row); }
    void DoCommand(Zurad::AdvEngine*) {}
    static void Describe(ri2var::ClassBuilder<NoteCommand>& c);
};

struct TestCommandCreator : System::Object
{
    void Create(String* keyword, Zurad::StringGridRow* row, Zurad::AdvSettingDataManager* settingData,
                Zurad::AdvCommand*& command);
    static void Describe(ri2var::ClassBuilder<TestCommandCreator>& c);
};

// Names a file in Arg1 for loading and ends its page.
struct FileCommand : Zurad::AdvCommand
{
    void Ctor(Zurad::StringGridRow* row);
    void DoCommand(Zurad::AdvEngine*) {}
    bool IsTypePageEnd() { return true; }
    static void Describe(ri2var::ClassBuilder<FileCommand>& c);
};

// Counts the page controller's events it listens to.
struct PageEventCounter : System::Object
{
    int32_t _count;
    void On(Zurad::AdvPageController*) { ++_count; }
    // Listens to the event from now on.
    void Listen(Zurad::AdvPageEvent* pageEvent);
    static void Describe(ri2var::ClassBuilder<PageEventCounter>& c);
};

// A boot step that throws.
struct FailingCommandManager : Zurad::AdvCustomCommandManager
{
    void OnBootInit();
    static void Describe(ri2var::ClassBuilder<FailingCommandManager>& c);
};

// Registers the test creator at every boot, as a project's command component does.
struct TestCommandManager : Zurad::AdvCustomCommandManager
{
    int32_t _clearCount;
    void OnBootInit();
    void OnClear() { ++_clearCount; }
    static void Describe(ri2var::ClassBuilder<TestCommandManager>& c);
};

// A message-window view recording the calls it receives.
struct RecordingWindow : RovedEngine::MonoBehaviour
{
    System::Collections::Generic::List<String*>* _calls;

    void Ctor()
    {
        RovedEngine::MonoBehaviour::Ctor();
        _calls = ri2var::New<System::Collections::Generic::List<String*>>();
    }
    RovedEngine::GameObject* get_gameObject() { return RovedEngine::Component::get_gameObject(); }
    void OnInit(Zurad::AdvMessageWindowManager*) { Record("init"); }
    void OnReset() { Record("reset"); }
    void OnChangeCurrent(bool isCurrent) { Record(isCurrent ? "current" : "not current"); }
    void OnChangeActive(bool isActive) { Record(isActive ? "active" : "inactive"); }
    void OnTextChanged(Zurad::AdvMessageWindow* window);
    void Record(const std::string& call) { _calls->Add(Zurad::Str(call)); }
    std::vector<std::string> Calls();
    static void Describe(ri2var::ClassBuilder<RecordingWindow>& c);
};

constexpr const char* kSheetHeader = "Command\tArg1\tArg2\tArg3\tPageCtrl\tText\n";

class AdvEngineScene : public ScriptTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A chapter of grids (sheet name, rows under kSheetHeader). The parameter and
    // setting sheets, and a scenario sheet that starts with its own "Command" header
    // (for the columns kSheetHeader lacks), take their text as it is.
    Zurad::AdvChapterData* Chapter(std::initializer_list<std::pair<std::string, std::string>> sheets);
    Zurad::AdvScenarioBooksAsset* ProjectAsset(std::initializer_list<std::pair<std::string, std::string>> sheets);
    // Boots the engine from the sheets through a launcher and waits for the boot.
    void Boot(std::initializer_list<std::pair<std::string, std::string>> sheets);
    // The launcher that boots the sheets, its boot not yet requested.
    Zurad::AdvEngineLauncher* Launcher(std::initializer_list<std::pair<std::string, std::string>> sheets);
    // Runs frames, tapping at every input wait, until the player has started the label.
    bool PlayUntilStarted(const std::string& label, int maxFrames = 400);
    // One frame of the given length (the page's reveal reads it).
    void Frame(double seconds = 0.05);
    // Frames until the condition holds; false after the limit.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 400);
    // Frames until the scenario ends, tapping whenever the page waits for input.
    bool PlayToEnd(int maxFrames = 400);
    // The player's debug lines (scenario starts, commands run and skipped), in order.
    std::vector<std::string> Transcript() const;
    size_t ErrorsContaining(const std::string& text) const;
    // Pictures reach the headless scene only as downloads: a failed load takes the
    // file manager's dummy (quietly, a small texture for pictures), so that every
    // draw's files end loading and show something.
    static void UseDownloadDummies();

    Zurad::AdvEngine* m_Engine = nullptr;
    Zurad::AdvScenarioPlayer* m_Player = nullptr;
    Zurad::AdvPageController* m_Page = nullptr;
    Zurad::AdvDataManager* m_Data = nullptr;
    Zurad::AdvConfig* m_Config = nullptr;
    Zurad::AdvUiManager* m_Ui = nullptr;
    Zurad::SoundManager* m_Sound = nullptr;
    // The sound manager's system: nothing sounds; tests say when a voice does.
    AdvTests::FakeSoundSystem* m_SoundSystem = nullptr;
    Zurad::AdvSaveManager* m_SaveManager = nullptr;
    TestCommandManager* m_Commands = nullptr;
    RecordingWindow* m_Window = nullptr;
    RovedEngine::GameObject* m_EngineObject = nullptr;
    TemporaryFolder m_Folder;
    LogCapture m_Log;
};
} // namespace EngineHarness
