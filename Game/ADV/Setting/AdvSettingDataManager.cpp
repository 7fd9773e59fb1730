#include "Game/ADV/Setting/AdvSettingDataManager.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Scenario/AdvChapterData.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
void AdvSettingDataManager::Ctor()
{
    _bootSetting = New<AdvBootSetting>();
    _defaultParam = New<AdvParamManager>();
    _layerSetting = New<AdvLayerSetting>();
    _characterSetting = New<AdvCharacterSetting>();
    _localizeSetting = New<AdvLocalizeSetting>();
    _chapters = New<AdvChapterList>();
}

void AdvSettingDataManager::BootInit(String* resourceDir)
{
    _bootSetting->BootInit(resourceDir);
}

AdvChapterData* AdvSettingDataManager::FindChapter(String* name)
{
    for (AdvChapterData* chapter : *_chapters)
        if (TextEquals(chapter->get_Name(), name))
            return chapter;
    return nullptr;
}

void AdvSettingDataManager::ImportChapterSettings(AdvChapterData* chapter)
{
    chapter->MakeGridList();
    for (StringGrid* grid : *chapter->get_SettingList())
    {
        AdvSettingBase* setting = FindSettingFromSheetName(grid->get_SheetName());
        if (setting != nullptr)
            CallVirtual<&AdvSettingBase::ParseGrid>(setting, grid, _bootSetting);
    }
}

bool AdvSettingDataManager::IsReservedSheetName(String* sheetName)
{
    if (sheetName == nullptr)
        return false;
    std::string name = Utf8(sheetName);
    for (std::string_view reserved : AdvVocabulary::kReservedSheetNames)
        if (name == reserved)
            return true;
    return false;
}

bool AdvSettingDataManager::IsSettingSheetName(String* sheetName)
{
    if (sheetName == nullptr)
        return false;
    std::string name = Utf8(sheetName);
    if (name == AdvVocabulary::kReservedSheetNames[1])
        return true;
    for (std::string_view table : AdvVocabulary::kSettingTableNames)
        if (name == table)
            return true;
    return AdvParamManager::IsParamSheetName(sheetName);
}

AdvSettingBase* AdvSettingDataManager::FindSettingFromSheetName(String* sheetName)
{
    std::string name = Utf8(sheetName);
    if (name == AdvVocabulary::kCharacterSheetName)
        return _characterSetting;
    if (name == AdvVocabulary::kLayerSheetName)
        return _layerSetting;
    if (name == AdvVocabulary::kLocalizeSheetName)
        return _localizeSetting;
    if (AdvParamManager::IsParamSheetName(sheetName))
        return _defaultParam;
    // The texture, sound and scene-gallery tables read their sheets
    // once they join the setting data.
    return nullptr;
}

void AdvSettingDataManager::Describe(ClassBuilder<AdvSettingDataManager>& c)
{
    using Self = AdvSettingDataManager;
    c.Name("Zurad", "AdvSettingDataManager")
        .RI2VAR_FIELD(_bootSetting, kFieldPrivate)
        .RI2VAR_FIELD(_defaultParam, kFieldPrivate)
        .RI2VAR_FIELD(_layerSetting, kFieldPrivate)
        .RI2VAR_FIELD(_characterSetting, kFieldPrivate)
        .RI2VAR_FIELD(_localizeSetting, kFieldPrivate)
        .RI2VAR_FIELD(_chapters, kFieldPrivate)
        .RI2VAR_FIELD(_scenarioBooksAsset, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_BootSetting)
        .RI2VAR_METHOD(get_DefaultParam)
        .RI2VAR_METHOD(get_LayerSetting)
        .RI2VAR_METHOD(BootInit)
        .RI2VAR_METHOD(FindChapter)
        .RI2VAR_METHOD(ImportChapterSettings)
        .RI2VAR_METHOD(IsSettingSheetName)
        .RI2VAR_METHOD(IsReservedSheetName);
}
} // namespace Zurad
