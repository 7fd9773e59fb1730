/*
 * Two nested coroutines play a scenario: RunScenario waits for a label and walks its pages, and
 * RunPageCommands runs inside it for the commands of one page. A fresh start, a loaded save and a
 * jump each lead to a new RunScenario, after the running coroutines have been stopped. Commands
 * and listeners steer the loops through flags and the jump manager, which are read after each
 * command and again after the page. Each file in the preload window holds one use by the player,
 * taken as a page begins and given back when the file leaves the window or ClearOnJump runs.
 */
#include "Game/ADV/Engine/AdvScenarioPlayer.h"

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Setting/AdvSoundSetting.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
// One frame of waiting, as the engine's coroutines yield it. One box serves every
// wait: a new one each time was a heap block in every frame a page waits.
System::Object* WaitOneFrame()
{
    static System::Object* const s_Zero = []
    {
        int32_t zero = 0;
        return ValueBox(ClassOf<int32_t>(), &zero);
    }();
    return s_Zero;
}

// Uses the runtime type, so a derived command logs its own name rather than AdvCommand.
String* CommandTypeName(AdvCommand* command)
{
    return command->GetType()->get_Name();
}
} // namespace

void AdvScenarioPlayerEvent::Describe(ClassBuilder<AdvScenarioPlayerEvent>& c)
{
    using Self = AdvScenarioPlayerEvent;
    c.Name("Zurad", "AdvScenarioPlayerEvent")
        .Parent<RovedEngine::PersistentEvent1<AdvScenarioPlayer*>>()
        .Serializable();
    c.Constructor<&Self::Ctor>();
}

void AdvCommandEvent::Describe(ClassBuilder<AdvCommandEvent>& c)
{
    using Self = AdvCommandEvent;
    c.Name("Zurad", "AdvCommandEvent").Parent<RovedEngine::PersistentEvent1<AdvCommand*>>().Serializable();
    c.Constructor<&Self::Ctor>();
}

void AdvScenarioPlayer::Ctor()
{
    MonoBehaviour::Ctor();
    _maxFilePreload = kDefaultMaxFilePreload;
    // The list starts empty rather than null, because UpdatePreloadFiles and ReleasePreloadFiles
    // walk it without a check.
    _preloadFileList = New<AssetFileList>();
    _onEndScenario = New<AdvScenarioPlayerEvent>();
    _onPauseScenario = New<AdvScenarioPlayerEvent>();
    _onEndOrPauseScenario = New<AdvScenarioPlayerEvent>();
    _onBeginCommand = New<AdvCommandEvent>();
    _onUpdatePreWaitingCommand = New<AdvCommandEvent>();
    _onUpdateWaitingCommand = New<AdvCommandEvent>();
    _onEndCommand = New<AdvCommandEvent>();
    _gallerySceneLabel = StringEmpty();
    _ifManager = New<AdvIfManager>();
    _jumpManager = New<AdvJumpManager>();
}

AdvEngine* AdvScenarioPlayer::get_Engine()
{
    // The component is looked up on first use and then kept. A failed lookup is not remembered, so
    // the next call tries again.
    if (_engine == nullptr)
        _engine = GetComponent<AdvEngine>();
    return _engine;
}

// ---- Control ----

void AdvScenarioPlayer::StartScenario(String* label, int32_t pageNo)
{
    // Clear comes first because it stops the running coroutines; otherwise two runs would walk
    // pages at the same time. It leaves the pause and end flags alone, so they are set here.
    Clear();
    _isPausing = false;
    _isEndScenario = false;
    StartCoroutine(RunScenario(label, pageNo, nullptr));
}

// Restores a save in a fixed order: Clear empties the gallery label and the jump manager, and only
// then are they refilled from the save. Clearing later would throw the restored state away.
void AdvScenarioPlayer::StartFromSaveData(AdvSaveData* saveData)
{
    Clear();
    _isEndScenario = false;
    _gallerySceneLabel = OrEmpty(saveData->get_SceneGalleryLabel());
    // A save of version 2 sets this flag and one of version 3 does not. While it is set,
    // RunPageCommands passes over the resumed page's commands until one of a page-end type;
    // RunScenario drops it after that page.
    _isResumingOldSave = saveData->get_FileVersion() < 3;
    ByteArray* jumpBuffer = saveData->get_Buffer(AdvSaveBuffer::IfState);
    // A save without this buffer leaves the jump manager as Clear left it.
    if (jumpBuffer != nullptr)
        BinaryBufferUtil::ReadBuffer(jumpBuffer, [this](BinaryReader* reader) { ReadJumpManagerBuffer(reader); });
    auto saveManager = get_Engine()->get_SaveManager();
    if (saveManager != nullptr)
    {
        saveData->get_CustomSaveDataA()->ReadCustomData(saveManager->GetCustomSaveDataObjects());
        saveData->get_CustomSaveDataB()->ReadCustomData(saveManager->get_CustomSaveDataList());
    }
    StartCoroutine(RunScenario(saveData->get_ScenarioLabel(), saveData->get_PageNo(), nullptr));
}

void AdvScenarioPlayer::ReadJumpManagerBuffer(BinaryReader* reader)
{
    _jumpManager->Read(get_Engine(), reader);
}

// The full reset before a new start. Beyond ClearOnJump it forgets the pending gallery scene and
// the jump manager's whole state and stops the coroutines. It raises no end event; only
// EndScenario does that.
void AdvScenarioPlayer::Clear()
{
    _isPlaying = false;
    ClearOnJump();
    _gallerySceneLabel = StringEmpty();
    _jumpManager->Clear();
    StopAllCoroutines();
}

// Resets what belongs to one run but keeps the pending gallery label, so a gallery scene may span
// jumps. RunScenario calls it once its label has loaded, so an end or a break requested before
// that moment is dropped.
void AdvScenarioPlayer::ClearOnJump()
{
    _isReservedEndScenario = false;
    _isBreakCommandLoop = false;
    _isWaitLoading = false;
    _ifManager->set_CurrentIfData(nullptr);
    _jumpManager->ClearOnJump();
    ReleasePreloadFiles();
}

// Listeners are called before the engine is cleared and before the flags change, so they still
// read the old play and end state. No coroutine is stopped here; RunScenario returns by itself
// right after calling this.
void AdvScenarioPlayer::EndScenario()
{
    _onEndScenario->Invoke(this);
    _onEndOrPauseScenario->Invoke(this);
    get_Engine()->ClearOnEndScenario();
    _isPlaying = false;
    _isEndScenario = true;
}

// Only raises a flag, which RunPageCommands reads after executing a command and before waiting on
// it. If the pause comes while one command is waiting, that wait can finish and the next unskipped
// command is loaded and executed before play holds.
void AdvScenarioPlayer::Pause()
{
    _isPausing = true;
    _onPauseScenario->Invoke(this);
    _onEndOrPauseScenario->Invoke(this);
}

void AdvScenarioPlayer::JumpToReservedLabel()
{
    StopAllCoroutines();
    // A subroutine return goes before a plain jump: it resumes at a given page and command, while
    // a label jump starts at page 0 with its first command. The target is read here, before the
    // new run calls ClearOnJump on the jump manager.
    AdvSubroutineInfo* info = _jumpManager->get_SubroutineReturnInfo();
    if (info != nullptr)
        StartCoroutine(RunScenario(info->get_ResumeLabel(), info->get_ResumePage(), info->get_ResumeCommand()));
    else
        StartCoroutine(RunScenario(_jumpManager->get_Label(), 0, nullptr));
}

// Adds the pending gallery scene to the system save and then forgets it, so a second call without
// a new scene logs an error. Without a system save nothing is added, yet the label is still
// cleared.
void AdvScenarioPlayer::MarkSceneGallery(AdvEngine* engine)
{
    if (String::IsNullOrEmpty(_gallerySceneLabel))
    {
        RovedEngine::Debug::LogError(LanguageAdvMessages::Format(LanguageAdvMessage::NoGallerySceneToClose, {}));
        return;
    }
    if (AdvSystemSaveData* systemSave = engine->get_SystemSaveData())
        systemSave->get_GalleryData()->AddSceneLabel(_gallerySceneLabel);
    _gallerySceneLabel = StringEmpty();
}

void AdvScenarioPlayer::UpdateSceneGallery(String* label, AdvEngine* engine)
{
    // A project without a scene-gallery sheet has an empty table: no label is a gallery scene.
    AdvSceneGallerySetting* gallery = engine->get_DataManager()->get_SettingDataManager()->get_SceneGallerySetting();
    // Meeting the pending label again, for instance in a loop, is no conflict. With A pending,
    // reaching gallery scene B logs an error and B takes its place, so A is not added to the
    // gallery by a later MarkSceneGallery.
    if (gallery == nullptr || !gallery->Contains(label) || TextEquals(label, _gallerySceneLabel))
        return;
    if (!String::IsNullOrEmpty(_gallerySceneLabel))
        RovedEngine::Debug::LogError(
            LanguageAdvMessages::Format(LanguageAdvMessage::GallerySceneAlreadyPending, {_gallerySceneLabel, label}));
    _gallerySceneLabel = label;
}

// ---- Running ----

bool AdvScenarioPlayer::IsLabelLoaded(String* label)
{
    auto data = get_Engine()->get_DataManager();
    // After the first failed poll the label is remembered, and later polls ask only whether the
    // scenario data has appeared, which keeps a long wait from repeating the report. A null label
    // never takes this path. RunScenario resets the memory before its wait, so a new run can
    // report again.
    if (label != nullptr && _reportedMissingLabel != nullptr && TextEquals(label, _reportedMissingLabel))
        return data->FindScenarioData(label) != nullptr;
    if (data->IsLoadEndScenarioLabel(label))
        return true;
    _reportedMissingLabel = label;
    return false;
}

void AdvScenarioPlayer::LogCommand(const char* what, AdvCommand* command, AdvScenarioPageData* page)
{
    AdvScenarioLabelData* label = page->get_ScenarioLabelData();
    // Gives lines such as "run AdvCommandText Start page 2": what happened, the command's type,
    // the label and the page number. Missing label data leaves the label out.
    RovedEngine::Debug::Log(
        Concat({Str(what), Str(" "), CommandTypeName(command), Str(" "),
                label != nullptr ? label->get_ScenarioLabel() : nullptr, Str(" page "), ToText(page->get_PageNo())}));
}

// Managed exceptions end here, so the caller still unloads the command and goes through its wait
// loop. Other C++ exceptions pass through. The row, if there is one, adds its place in the
// scenario to the message.
void AdvScenarioPlayer::DoCommandSafely(AdvCommand* command)
{
    try
    {
        CallVirtual<&AdvCommand::DoCommand>(command, get_Engine());
    }
    catch (const Ri2VarExceptionWrapper& error)
    {
        StringGridRow* row = command->get_RowData();
        String* message = error.GetException()->get_Message();
        RovedEngine::Debug::LogError(row != nullptr ? row->ToErrorString(message) : message);
    }
}

bool AdvScenarioPlayer::WaitSafely(AdvCommand* command)
{
    try
    {
        return CallVirtual<&AdvCommand::Wait>(command, get_Engine());
    }
    catch (const Ri2VarExceptionWrapper& error)
    {
        StringGridRow* row = command->get_RowData();
        String* message = error.GetException()->get_Message();
        RovedEngine::Debug::LogError(row != nullptr ? row->ToErrorString(message) : message);
        // A wait that throws counts as finished. Reporting it as still waiting would ask it again
        // in the next frame and could hold the page for good.
        return false;
    }
}

ri2var::Coroutine AdvScenarioPlayer::RunScenario(String* label, int32_t pageNo, AdvCommand* startCommand)
{
    _isPlaying = true;
    if (IsDebug(AdvScenarioPlayerDebug::Log))
        RovedEngine::Debug::Log(Concat({Str("start "), label, Str(" page "), ToText(pageNo)}));
    while (get_Engine()->get_IsLoading())
        co_yield WaitOneFrame();
    // Raised only for the label's own load, not for the engine's loading above, and lowered again
    // before the first page.
    _isWaitLoading = true;
    _reportedMissingLabel = nullptr;
    while (!IsLabelLoaded(label))
        co_yield WaitOneFrame();
    _isWaitLoading = false;
    // Done after the wait, so the files of the previous window stay in use while the new label
    // loads. It must also come before the if manager is prepared below.
    ClearOnJump();
    // A page of -1 becomes 0 and starts normally. Page 2 sets the mid-label flag, which makes
    // RunPageCommands ask the page for its first index, since the commands above it have not run.
    if (pageNo < 0)
        pageNo = 0;
    else if (pageNo > 0)
        _ifManager->set_IsMidLabelStart(true);

    auto data = get_Engine()->get_DataManager();
    AdvScenarioLabelData* labelData = data->FindScenarioLabelData(label);
    while (true)
    {
        // Reached for an unknown start label and also when no label follows the last one; both end
        // the scenario normally.
        if (labelData == nullptr)
        {
            EndScenario();
            co_return;
        }
        UpdateSceneGallery(labelData->get_ScenarioLabel(), get_Engine());
        AdvScenarioPageData* page = labelData->GetPageData(pageNo);
        while (page != nullptr)
        {
            // The window moves before any command of the page runs, so the files are already
            // requested when the commands call Load.
            UpdatePreloadFiles(labelData->get_ScenarioLabel(), pageNo);
            get_Engine()->get_PageController()->BeginPage(page);
            // Yielding the inner coroutine holds this one until the page's commands have finished
            // or stopped early.
            co_yield StartCoroutine(RunPageCommands(labelData, page, startCommand));
            // A broken command loop leaves the scenario stopped where it is.
            if (_isBreakCommandLoop)
                co_return;
            // A broken loop returns above this line, so its last command stays the current one,
            // the page is not ended and the player still counts as playing.
            _currentCommand = nullptr;
            // The start command belongs to the first page only. If it were kept, the search on the
            // next page would not find it, would run past the last command, and the page would be
            // passed over.
            startCommand = nullptr;
            while (AdvManagerCalls::IsEffectPageWaiting(get_Engine()->get_EffectManager()))
                co_yield WaitOneFrame();
            _isResumingOldSave = false;
            // The page is closed before a jump or an end is carried out, so the page controller is
            // finished with it when the next run begins.
            get_Engine()->get_PageController()->EndPage();
            if (IsJumpOrEndReserved())
            {
                // A reserved end wins over a reserved jump. Either way this coroutine must return,
                // because JumpToReservedLabel has already started its successor.
                if (_isReservedEndScenario)
                    EndScenario();
                else
                    JumpToReservedLabel();
                co_return;
            }
            ++pageNo;
            page = labelData->GetPageData(pageNo);
        }
        // Inside the page loop a reservation returns at once, so this covers a label that had no
        // page at this number.
        if (_isReservedEndScenario)
        {
            EndScenario();
            co_return;
        }
        // Past the last page: the scenario falls through into its next label.
        _ifManager->set_IsMidLabelStart(false);
        labelData = data->NextScenarioLabelData(labelData->get_ScenarioLabel());
        // The number has counted past the last page: after pages 0 to 2 it is 3, and the next
        // label would begin there without this reset.
        pageNo = 0;
    }
}

ri2var::Coroutine AdvScenarioPlayer::RunPageCommands(AdvScenarioLabelData* labelData, AdvScenarioPageData* page,
                                                     AdvCommand* startCommand)
{
    (void)labelData;
    int32_t index = 0;
    AdvCommand* command = page->GetCommand(0);
    // The command is matched by identity. If it is not on this page, the search ends with a null
    // command and an index past the last one.
    if (startCommand != nullptr)
    {
        while (command != nullptr && command != startCommand)
            command = page->GetCommand(++index);
    }
    if (_ifManager->get_IsMidLabelStart())
    {
        index = page->GetIfSkipIndex(index);
        command = page->GetCommand(index);
    }
    // The step is in the loop header, so each continue below also moves on to the next command.
    for (; command != nullptr; command = page->GetCommand(++index))
    {
        if (_isBreakCommandLoop)
            co_return;
        if (command->get_IsEntityType())
        {
            // The row serves as a template: the command made from it replaces it for the rest of
            // this pass. IsCurrentCommand and the events therefore see the created command, not
            // the one stored in the page.
            command = command->CreateEntityCommand(get_Engine());
            if (command == nullptr)
                continue; // the row with its values made no command
        }
        if (_isResumingOldSave && !CallVirtual<&AdvCommand::IsTypePageEnd>(command))
            continue;
        // A skipped command is neither loaded nor executed, raises no events and never becomes the
        // current command.
        if (_ifManager->CheckSkip(command))
        {
            if (IsDebug(AdvScenarioPlayerDebug::Log))
                LogCommand("skip", command, page);
            continue;
        }
        // Set before loading, so IsCurrentCommand already holds while the files are awaited.
        _currentCommand = command;
        command->Load();
        while (!command->IsLoadEnd())
        {
            _isWaitLoading = true;
            co_yield WaitOneFrame();
        }
        _isWaitLoading = false;
        if (IsDebug(AdvScenarioPlayerDebug::Log))
            LogCommand("run", command, page);
        _onBeginCommand->Invoke(command);
        DoCommandSafely(command);
        // Called before the waiting starts, and also when DoCommand threw a managed exception,
        // which keeps it paired with Load.
        command->Unload();
        while (_isPausing)
            co_yield WaitOneFrame();
        while (!_isBreakCommandLoop)
        {
            // Raised before Wait is asked, so a listener can release the command within the same
            // frame. A command that waits for two frames raises this event three times and the
            // waiting event twice; one that does not wait still raises this one once.
            _onUpdatePreWaitingCommand->Invoke(command);
            if (!WaitSafely(command))
                break;
            if (IsDebug(AdvScenarioPlayerDebug::Waiting))
                RovedEngine::Debug::Log(Concat({Str("wait "), CommandTypeName(command)}));
            _onUpdateWaitingCommand->Invoke(command);
            co_yield WaitOneFrame();
        }
        if (IsDebug(AdvScenarioPlayerDebug::CommandEnd))
            LogCommand("end", command, page);
        _onEndCommand->Invoke(command);
        auto ui = get_Engine()->get_UiManager();
        if (RovedEngine::Object::op_Implicit(ui))
        {
            // Done after each finished command, so a press meant for it does not carry over to the
            // next one.
            ui->ClearPointerDown();
        }
        // The rest of the page is dropped. RunScenario carries out the jump or end after the page
        // effects have finished.
        if (IsJumpOrEndReserved())
            co_return;
    }
}

// ---- Preloading ----

void AdvScenarioPlayer::UpdatePreloadFiles(String* label, int32_t pageNo)
{
    // The old list is kept for comparison. Going from files A and B to B and C, C gains a use, B
    // keeps its one and A loses its one. New uses are taken before old ones are given back.
    AssetFileList* oldList = _preloadFileList;
    AssetFileList* newList = get_Engine()->get_DataManager()->MakePreloadFileList(label, pageNo, _maxFilePreload);
    // An empty list stands in for none, so the field is never null for the loops here and in
    // ReadAhead.
    if (newList == nullptr)
        newList = New<AssetFileList>();
    _preloadFileList = newList;
    for (AssetFile* file : *newList)
    {
        // A file the window already held keeps its one use by the player.
        if (!oldList->Contains(file))
            file->Use(this);
        AssetFileManager::PreloadFile(file);
    }
    for (AssetFile* file : *oldList)
        if (!newList->Contains(file))
            file->Unuse(this);
    // Starts at once on the new window instead of waiting for the next Update.
    ReadAhead();
}

void AdvScenarioPlayer::ReleasePreloadFiles()
{
    for (AssetFile* file : *_preloadFileList)
        file->Unuse(this);
    // Emptying the list keeps the uses balanced: a second release, as when Clear is followed by a
    // new run, finds nothing to give back.
    _preloadFileList->Clear();
    _readAheadFile = nullptr;
}

// Runs each frame from Update and after each window change, and starts at most one load per call.
void AdvScenarioPlayer::ReadAhead()
{
    // A failed load counts as settled too; otherwise one broken file would block reading ahead for
    // the rest of the window.
    const auto isSettled = [](AssetFile* file) { return file->get_IsLoadEnd() || file->get_IsLoadError(); };
    // This also holds for a file that has left the window since: its load is awaited before
    // another is started.
    if (_readAheadFile != nullptr && !isSettled(_readAheadFile))
        return;
    _readAheadFile = nullptr;
    AssetFile* next = nullptr;
    for (AssetFile* file : *_preloadFileList)
        if (!isSettled(file))
        {
            next = file;
            break;
        }
    // Reaching the limit already counts as full: with 100 units to keep, reading goes on at 99 in
    // use and stops at 100. It is tried again in later frames, as memory in use may have dropped.
    if (next == nullptr || AssetFileManager::GetUsingMemorySize() >= AssetFileManager::GetKeepMemorySize())
        return;
    // The player's one use of the file was counted as it entered the window.
    AssetFileManager::Lookahead(next, nullptr);
    _readAheadFile = next;
}

void AdvScenarioPlayer::Describe(ClassBuilder<AdvScenarioPlayer>& c)
{
    using Self = AdvScenarioPlayer;
    // The fields are registered as private although the C++ struct leaves them public.
    // JumpToReservedLabel and MarkSceneGallery are not among the registered methods.
    c.Name("Zurad", "AdvScenarioPlayer")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Internal/ScenarioPlayer")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_sendMessageTarget, kFieldPrivate)
        .RI2VAR_FIELD(_debugOutput, kFieldPrivate)
        .RI2VAR_FIELD(_maxFilePreload, kFieldPrivate)
        .RI2VAR_FIELD(_preloadFileList, kFieldPrivate)
        .RI2VAR_FIELD(_readAheadFile, kFieldPrivate)
        .RI2VAR_FIELD(_onEndScenario, kFieldPrivate)
        .RI2VAR_FIELD(_onPauseScenario, kFieldPrivate)
        .RI2VAR_FIELD(_onEndOrPauseScenario, kFieldPrivate)
        .RI2VAR_FIELD(_onBeginCommand, kFieldPrivate)
        .RI2VAR_FIELD(_onUpdatePreWaitingCommand, kFieldPrivate)
        .RI2VAR_FIELD(_onUpdateWaitingCommand, kFieldPrivate)
        .RI2VAR_FIELD(_onEndCommand, kFieldPrivate)
        .RI2VAR_FIELD(_gallerySceneLabel, kFieldPrivate)
        .RI2VAR_FIELD(_isWaitLoading, kFieldPrivate)
        .RI2VAR_FIELD(_isEndScenario, kFieldPrivate)
        .RI2VAR_FIELD(_ifManager, kFieldPrivate)
        .RI2VAR_FIELD(_jumpManager, kFieldPrivate)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_isReservedEndScenario, kFieldPrivate)
        .RI2VAR_FIELD(_currentCommand, kFieldPrivate)
        .RI2VAR_FIELD(_isPausing, kFieldPrivate)
        .RI2VAR_FIELD(_isPlaying, kFieldPrivate)
        .RI2VAR_FIELD(_isResumingOldSave, kFieldPrivate)
        .RI2VAR_FIELD(_isBreakCommandLoop, kFieldPrivate)
        .RI2VAR_FIELD(_reportedMissingLabel, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(StartScenario)
        .RI2VAR_METHOD(StartFromSaveData)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(EndScenario)
        .RI2VAR_METHOD(Pause)
        .RI2VAR_METHOD(Resume)
        .RI2VAR_METHOD(ReserveEndScenario)
        .RI2VAR_METHOD(BreakCommandLoop)
        .RI2VAR_METHOD(get_IsBreakCommandLoop)
        .RI2VAR_METHOD(IsJumpOrEndReserved)
        .RI2VAR_METHOD(RunScenario)
        .RI2VAR_METHOD(RunPageCommands)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(get_IsPlaying)
        .RI2VAR_METHOD(get_IsEndScenario);
}
} // namespace Zurad
