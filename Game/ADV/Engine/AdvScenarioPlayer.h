#pragma once

// Runs a scenario: walks a label's pages in order, hands each page to the page
// controller, and runs the page's commands one after another (loading their
// files, executing, waiting while they ask to), then takes the jump reserved
// during the page or goes on with the next page. Keeps a window of files
// preloaded ahead of the current page, and reads the window's files in ahead
// of the commands that show them, as far as the file manager's memory allows.

#include "Game/ADV/Asset/AssetFile.h"
#include "Game/ADV/Engine/AdvJumpManager.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/PersistentEvent.h"

namespace Zurad
{
struct AdvCommand;
struct AdvEngine;
struct AdvSaveData;
struct AdvScenarioLabelData;
struct AdvScenarioPageData;
struct AdvScenarioPlayer;
using AssetFileList = System::Collections::Generic::List<AssetFile*>;

struct AdvScenarioPlayerEvent : RovedEngine::PersistentEvent1<AdvScenarioPlayer*>
{
    void Ctor() { RovedEngine::PersistentEvent1<AdvScenarioPlayer*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<AdvScenarioPlayerEvent>& c);
};

struct AdvCommandEvent : RovedEngine::PersistentEvent1<AdvCommand*>
{
    void Ctor() { RovedEngine::PersistentEvent1<AdvCommand*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<AdvCommandEvent>& c);
};

// Bits of the player's debug output.
enum class AdvScenarioPlayerDebug : int32_t
{
    Log = 1,
    Waiting = 2,
    CommandEnd = 4,
};

struct AdvScenarioPlayer : RovedEngine::MonoBehaviour
{
    RovedEngine::GameObject* _sendMessageTarget;
    int32_t _debugOutput;
    int32_t _maxFilePreload;
    AssetFileList* _preloadFileList;
    // The window's file last read ahead, until its load ends: one at a time, so
    // that the memory each adds is counted before the next is asked for.
    AssetFile* _readAheadFile;
    AdvScenarioPlayerEvent* _onEndScenario;
    AdvScenarioPlayerEvent* _onPauseScenario;
    AdvScenarioPlayerEvent* _onEndOrPauseScenario;
    AdvCommandEvent* _onBeginCommand;
    AdvCommandEvent* _onUpdatePreWaitingCommand;
    AdvCommandEvent* _onUpdateWaitingCommand;
    AdvCommandEvent* _onEndCommand;
    String* _gallerySceneLabel;
    bool _isWaitLoading;
    bool _isEndScenario;
    AdvIfManager* _ifManager;
    AdvJumpManager* _jumpManager;
    AdvEngine* _engine;
    bool _isReservedEndScenario;
    AdvCommand* _currentCommand;
    bool _isPausing;
    bool _isPlaying;
    bool _isResumingOldSave;
    bool _isBreakCommandLoop;
    // The label whose absence was last reported, so that a wait reports it once.
    String* _reportedMissingLabel;

    static constexpr int32_t kDefaultMaxFilePreload = 20;

    void Ctor();
    AdvEngine* get_Engine();

    // ---- Control ----
    void StartScenario(String* label, int32_t pageNo);
    void StartFromSaveData(AdvSaveData* saveData);
    void ReadJumpManagerBuffer(BinaryReader* reader);
    void Clear();
    void ClearOnJump();
    void EndScenario();
    void Pause();
    void Resume() { _isPausing = false; }
    void ReserveEndScenario() { _isReservedEndScenario = true; }
    // No further command of the running page runs (nor a later page): the scenario
    // stays where it is until a new one starts.
    void BreakCommandLoop() { _isBreakCommandLoop = true; }
    bool get_IsBreakCommandLoop() { return _isBreakCommandLoop; }
    bool IsJumpOrEndReserved() { return _jumpManager->IsReserved() || _isReservedEndScenario; }
    void JumpToReservedLabel();
    void MarkSceneGallery(AdvEngine* engine);
    bool IsCurrentCommand(AdvCommand* command) { return command != nullptr && command == _currentCommand; }

    // ---- Coroutines ----
    ri2var::Coroutine RunScenario(String* label, int32_t pageNo, AdvCommand* startCommand);
    ri2var::Coroutine RunPageCommands(AdvScenarioLabelData* labelData, AdvScenarioPageData* page,
                                      AdvCommand* startCommand);

    // ---- Preloading ----
    void UpdatePreloadFiles(String* label, int32_t pageNo);
    void ReleasePreloadFiles();
    // Asks the file manager to load the window's nearest file not yet loaded,
    // once the file read ahead before has loaded and while the files in use
    // take less than the memory the manager keeps when it unloads: what is read
    // ahead is in use, which no unload releases, so reading further would keep
    // the loaded files above what an unload brings them down to.
    void ReadAhead();
    void UpdateSceneGallery(String* label, AdvEngine* engine);

    // ---- State ----
    int32_t get_DebugOutput() { return _debugOutput; }
    void set_DebugOutput(int32_t bits) { _debugOutput = bits; }
    int32_t get_MaxFilePreload() { return _maxFilePreload; }
    void set_MaxFilePreload(int32_t count) { _maxFilePreload = count; }
    AssetFileList* get_PreloadFileList() { return _preloadFileList; }
    RovedEngine::GameObject* get_SendMessageTarget() { return _sendMessageTarget; }
    void set_SendMessageTarget(RovedEngine::GameObject* target) { _sendMessageTarget = target; }
    AdvScenarioPlayerEvent* get_OnEndScenario() { return _onEndScenario; }
    AdvScenarioPlayerEvent* get_OnPauseScenario() { return _onPauseScenario; }
    AdvScenarioPlayerEvent* get_OnEndOrPauseScenario() { return _onEndOrPauseScenario; }
    AdvCommandEvent* get_OnBeginCommand() { return _onBeginCommand; }
    AdvCommandEvent* get_OnUpdatePreWaitingCommand() { return _onUpdatePreWaitingCommand; }
    AdvCommandEvent* get_OnUpdateWaitingCommand() { return _onUpdateWaitingCommand; }
    AdvCommandEvent* get_OnEndCommand() { return _onEndCommand; }
    String* get_GallerySceneLabel() { return _gallerySceneLabel; }
    void set_GallerySceneLabel(String* label) { _gallerySceneLabel = label; }
    bool get_IsWaitLoading() { return _isWaitLoading; }
    bool get_IsEndScenario() { return _isEndScenario; }
    bool get_IsPausing() { return _isPausing; }
    void set_IsPausing(bool value) { _isPausing = value; }
    bool get_IsPlaying() { return _isPlaying; }
    void set_IsPlaying(bool value) { _isPlaying = value; }
    bool get_IsResumingOldSave() { return _isResumingOldSave; }
    void set_IsResumingOldSave(bool value) { _isResumingOldSave = value; }
    bool get_IsReservedEndScenario() { return _isReservedEndScenario; }
    AdvIfManager* get_IfManager() { return _ifManager; }
    AdvJumpManager* get_JumpManager() { return _jumpManager; }
    AdvCommand* get_CurrentCommand() { return _currentCommand; }

    static void Describe(ri2var::ClassBuilder<AdvScenarioPlayer>& c);

private:
    void Update() { ReadAhead(); }
    bool IsDebug(AdvScenarioPlayerDebug bit) { return (_debugOutput & int32_t(bit)) != 0; }
    void LogCommand(const char* what, AdvCommand* command, AdvScenarioPageData* page);
    // True once the label's scenario is loaded; a missing label is reported once.
    bool IsLabelLoaded(String* label);
    // Runs the command; an exception is logged with the command's row, and play goes on.
    void DoCommandSafely(AdvCommand* command);
    bool WaitSafely(AdvCommand* command);
};
} // namespace Zurad
