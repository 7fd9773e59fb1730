#pragma once

// All ADV data of a run: the setting data, the macros and every scenario sheet
// (by sheet name, in import order). Loads chapters, imports their sheets, finds
// labels across scenarios, and walks the jump graph from a label to download
// what the story may reach.

#include "Game/ADV/Scenario/AdvChapterData.h"
#include "Game/ADV/Scenario/AdvMacroManager.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
using AdvScenarioDataTable = System::Collections::Generic::Dictionary<String*, AdvScenarioData*>;

struct AdvDataManager : RovedEngine::MonoBehaviour
{
    bool _isBackGroundDownload;
    AdvSettingDataManager* _settingDataManager;
    AdvScenarioDataTable* _scenarioDataTbl;
    AdvMacroManager* _macroManager;

    void Ctor();
    bool get_IsBackGroundDownload() { return _isBackGroundDownload; }
    void set_IsBackGroundDownload(bool value) { _isBackGroundDownload = value; }
    AdvSettingDataManager* get_SettingDataManager() { return _settingDataManager; }
    AdvMacroManager* get_MacroManager() { return _macroManager; }
    AdvScenarioDataTable* get_ScenarioDataTbl() { return _scenarioDataTbl; }
    bool get_IsReadySettingData() { return _settingDataManager != nullptr; }

    void BootInit(String* resourceDir) { _settingDataManager->BootInit(resourceDir); }
    ri2var::Coroutine LoadChapter(String* path, int32_t version);
    void BootInitChapter(String* path);
    void ImportScenarioSheets(AdvChapterData* chapter);
    void BootInitScenario();
    void StartBackGroundDownload(String* label);
    // The walk itself (started by StartBackGroundDownload, not waited for).
    ri2var::Coroutine DownloadScenarioLabel(String* label);

    AdvScenarioData* FindScenarioData(String* label);
    AdvScenarioLabelData* FindScenarioLabelData(String* label);
    AdvScenarioLabelData* NextScenarioLabelData(String* label);
    bool IsLoadEndScenarioLabel(String* label);
    bool CheckJumpData(AdvScenarioJumpData* jump) { return IsLoadEndScenarioLabel(jump->get_JumpLabel()); }

    AssetFileList* MakePreloadFileList(String* label, int32_t pageNo, int32_t maxCount);
    // The point after the index-th subroutine call of the label: the label, page
    // and command that follow it in its scenario; false (nothing set) when the call
    // is missing or ends its scenario.
    bool SetSubroutineReturnInfo(String* label, int32_t index, String*& returnLabel, int32_t& returnPageNo,
                                 AdvCommand*& returnCommand);

    static String* ToChapterName(String* path);
    static void Describe(ri2var::ClassBuilder<AdvDataManager>& c);
};
} // namespace Zurad
