/*
 * Runs the path from chapter files to playable scenario data. LoadChapter fetches a chapter and
 * registers it, BootInitChapter then takes in its settings and sheets, and BootInitScenario does
 * the sheet work for the chapters known at start. Both boot paths sort sheets into macros and
 * scenarios through ImportScenarioSheets before they initialise scenarios. The label queries, the
 * download walk and the subroutine lookup all read the resulting scenario table, so they find
 * nothing until an import has run.
 */
#include "Game/ADV/Scenario/AdvDataManager.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"

using namespace ri2var;

namespace Zurad
{
// The managers are made here because BootInit and the import methods use them without a null
// check.
void AdvDataManager::Ctor()
{
    MonoBehaviour::Ctor();
    _isBackGroundDownload = true;
    _settingDataManager = New<AdvSettingDataManager>();
    _scenarioDataTbl = New<AdvScenarioDataTable>();
    _macroManager = New<AdvMacroManager>();
}

// LoadChapter and BootInitChapter both key a chapter by this name, so they must be given paths
// that reduce to the same one.
String* AdvDataManager::ToChapterName(String* path)
{
    return FilePathUtil::GetFileNameWithoutDoubleExtension(path);
}

ri2var::Coroutine AdvDataManager::LoadChapter(String* path, int32_t version)
{
    String* name = ToChapterName(path);
    // A chapter already registered is kept, whatever version is asked for.
    if (_settingDataManager->FindChapter(name) != nullptr)
        co_return;
    auto* chapter = New<AdvChapterData>(name);
    co_yield chapter->LoadAsync(path, version);
    // Registered only after the load has been waited for, so until then BootInitChapter logs the
    // chapter as not loaded.
    _settingDataManager->AddChapter(chapter);
}

void AdvDataManager::BootInitChapter(String* path)
{
    AdvChapterData* chapter = _settingDataManager->FindChapter(ToChapterName(path));
    if (chapter == nullptr)
    {
        RovedEngine::Debug::LogError(Concat({path, Str(": this chapter was not loaded.")}));
        return;
    }
    // Keeps a repeated call from importing the same settings and sheets again.
    if (chapter->get_IsInited())
        return;
    _settingDataManager->ImportChapterSettings(chapter);
    ImportScenarioSheets(chapter);
    // Only this chapter's own scenarios are initialised; those of earlier chapters are left as
    // they are.
    for (AdvScenarioData* data : *chapter->get_ScenarioDataList())
        data->Init(_settingDataManager, _macroManager);
}

void AdvDataManager::ImportScenarioSheets(AdvChapterData* chapter)
{
    if (!chapter->get_IsInited())
        chapter->MakeGridList();
    for (StringGrid* grid : *chapter->get_ScenarioList())
    {
        String* sheetName = grid->get_SheetName();
        // A sheet taken as a macro never enters the scenario table, so its labels can't be found
        // as scenarios.
        if (_macroManager->TryAddMacroSheet(sheetName, grid))
            continue;
        // Tested first because Add on a Dictionary throws on a duplicate key.
        if (_scenarioDataTbl->ContainsKey(sheetName))
        {
            RovedEngine::Debug::LogWarning(
                Concat({sheetName, Str(" is already a scenario sheet; the first one stays.")}));
            continue;
        }
        auto* data = New<AdvScenarioData>(sheetName, grid);
        chapter->get_ScenarioDataList()->Add(data);
        _scenarioDataTbl->Add(sheetName, data);
    }
}

void AdvDataManager::BootInitScenario()
{
    AdvScenarioBooksAsset* asset = _settingDataManager->get_ScenarioBooksAsset();
    if (RovedEngine::Object::op_Implicit(asset))
        for (AdvChapterData* chapter : *asset->get_Chapters())
            ImportScenarioSheets(chapter);
    // These come after the asset's chapters, so when both hold a sheet of the same name, the
    // asset's stays.
    for (AdvChapterData* chapter : *_settingDataManager->get_Chapters())
        ImportScenarioSheets(chapter);
    // Init waits until every sheet is sorted: a macro sheet may come after a scenario that is
    // handed the macro manager.
    _scenarioDataTbl->ForEach([this](String*, AdvScenarioData* data)
                              { data->Init(_settingDataManager, _macroManager); });
}

void AdvDataManager::StartBackGroundDownload(String* label)
{
    if (!_isBackGroundDownload)
        return;
    StartCoroutine(static_cast<System::Collections::IEnumerator*>(DownloadScenarioLabel(label).ToManaged()));
    // The tables' pictures and sounds come from the server too, not only the files the scenarios name.
    _settingDataManager->DownloadAll();
}

ri2var::Coroutine AdvDataManager::DownloadScenarioLabel(String* label)
{
    // Drops a leading star, so "*Start" is looked up as "Start"; a lone "*" is kept.
    if (label->get_Length() > 1 && label->Chars()[0] == u'*')
        label = Str(View(label).substr(1));
    AdvScenarioData* data = FindScenarioData(label);
    if (data == nullptr)
    {
        RovedEngine::Debug::LogError(Concat({label, Str(": no scenario holds this label to download from.")}));
        co_return;
    }
    // Jumps can lead back to a scenario already visited; one marked as loaded ends the walk here,
    // its jumps not followed.
    if (data->get_IsAlreadyBackGroundLoad())
        co_return;
    data->Download();
    for (AdvScenarioJumpData* jump : *data->get_JumpDataList())
    {
        // A jump to an unknown label is logged by the check and skipped with an empty yield, and
        // the remaining jumps are still followed.
        if (CheckJumpData(jump))
            co_yield DownloadScenarioLabel(jump->get_JumpLabel());
        else
            co_yield nullptr;
    }
}

AdvScenarioData* AdvDataManager::FindScenarioData(String* label)
{
    AdvScenarioData* found = nullptr;
    _scenarioDataTbl->ForEach(
        [&](String*, AdvScenarioData* data)
        {
            // ForEach can't be left early, so the null test keeps the first match when several
            // sheets hold the label.
            if (found == nullptr && data->IsContainsScenarioLabel(label))
                found = data;
        });
    return found;
}

AdvScenarioLabelData* AdvDataManager::FindScenarioLabelData(String* label)
{
    AdvScenarioData* data = FindScenarioData(label);
    return data != nullptr ? data->FindScenarioLabelData(label) : nullptr;
}

AdvScenarioLabelData* AdvDataManager::NextScenarioLabelData(String* label)
{
    AdvScenarioLabelData* found = nullptr;
    _scenarioDataTbl->ForEach(
        [&](String*, AdvScenarioData* data)
        {
            // Each scenario is asked in turn until one gives a label; null means none did.
            if (found == nullptr)
                found = data->FindNextScenarioLabelData(label);
        });
    return found;
}

// Tells only whether an imported scenario holds the label, not whether its files have arrived.
bool AdvDataManager::IsLoadEndScenarioLabel(String* label)
{
    if (FindScenarioData(label) != nullptr)
        return true;
    RovedEngine::Debug::LogError(LanguageAdvMessages::Format(LanguageAdvMessage::LabelNotLoaded, {label}));
    return false;
}

AssetFileList* AdvDataManager::MakePreloadFileList(String* label, int32_t pageNo, int32_t maxCount)
{
    AdvScenarioData* data = FindScenarioData(label);
    return data != nullptr ? data->MakePreloadFileList(label, pageNo, maxCount) : nullptr;
}

bool AdvDataManager::SetSubroutineReturnInfo(String* label, int32_t index, String*& returnLabel, int32_t& returnPageNo,
                                             AdvCommand*& returnCommand)
{
    AdvScenarioData* scenario = FindScenarioData(label);
    AdvScenarioLabelData* labelData = scenario != nullptr ? scenario->FindScenarioLabelData(label) : nullptr;
    AdvCommand* call = nullptr;
    if (labelData != nullptr)
    {
        int32_t ordinal = 0;
        // The index counts subroutine calls alone, from 0, across all pages of the label. With
        // index 1, the first call compares 0 and raises the ordinal to 1, and the second call
        // matches.
        for (AdvScenarioPageData* page : *labelData->get_PageDataList())
            for (AdvCommand* command : *page->get_CommandList())
                if (call == nullptr && command->get_CommandIndex() == AdvVocabulary::kJumpSubroutineCommandIndex &&
                    ordinal++ == index)
                    call = command;
    }
    if (call == nullptr)
        return false;
    // The command after the call in its scenario's order: the page's next, the next
    // page's first, or the next label's first.
    bool found = false;
    bool passedCall = false;
    // A non-null call implies a non-null scenario, so no further test is needed.
    for (AdvScenarioLabelData* each : *scenario->get_ScenarioLabels())
    {
        for (AdvScenarioPageData* page : *each->get_PageDataList())
        {
            for (AdvCommand* command : *page->get_CommandList())
            {
                if (passedCall && !found)
                {
                    returnLabel = each->get_ScenarioLabel();
                    returnPageNo = page->get_PageNo();
                    returnCommand = command;
                    found = true;
                }
                // Set after the test above, so the call itself is never returned. For commands A,
                // call, B the flag turns true at the call and B is taken; pages without commands
                // are passed over.
                passedCall |= command == call;
            }
        }
    }
    return found;
}

void AdvDataManager::Describe(ClassBuilder<AdvDataManager>& c)
{
    using Self = AdvDataManager;
    c.Name("Zurad", "AdvDataManager")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Internal/DataManager ")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_isBackGroundDownload, kFieldPrivate)
        .RI2VAR_FIELD(_settingDataManager, kFieldPrivate)
        .RI2VAR_FIELD(_scenarioDataTbl, kFieldPrivate)
        .RI2VAR_FIELD(_macroManager, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_SettingDataManager)
        .RI2VAR_METHOD(get_MacroManager)
        .RI2VAR_METHOD(BootInit)
        .RI2VAR_METHOD(LoadChapter)
        .RI2VAR_METHOD(BootInitChapter)
        .RI2VAR_METHOD(BootInitScenario)
        .RI2VAR_METHOD(StartBackGroundDownload)
        .RI2VAR_METHOD(FindScenarioData)
        .RI2VAR_METHOD(FindScenarioLabelData)
        .RI2VAR_METHOD(NextScenarioLabelData)
        .RI2VAR_METHOD(IsLoadEndScenarioLabel);
}
} // namespace Zurad
