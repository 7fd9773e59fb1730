#include "Game/ADV/Setting/AdvSoundSetting.h"

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/ExtensionUtil.h"
#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Setting/AdvBootSetting.h"

#include <array>

using namespace ri2var;

namespace Zurad
{
namespace SoundSettingDetail
{
constexpr std::array<System::EnumMember, 3> kSoundTypes{{{u"Bgm", 0}, {u"Se", 1}, {u"Ambience", 2}}};
} // namespace SoundSettingDetail

std::span<const System::EnumMember> EnumMembers(AdvSoundType)
{
    return SoundSettingDetail::kSoundTypes;
}

void Describe(ClassBuilder<AdvSoundType>& c)
{
    c.Name("Zurad", "AdvSoundSettingData/Type");
}

// ---- AdvSoundSettingData ----

bool AdvSoundSettingData::ReadRow(StringGridRow* row, AdvBootSetting* bootSetting)
{
    if (row->get_IsEmptyOrCommentOut())
        return false;
    _rowData = row;
    String* label = AdvParser::ParseCell<String*>(row, AdvColumnName::Label);
    if (String::IsNullOrEmpty(label))
        return false;
    set_Key(label);
    _type = AdvParser::ParseCell<AdvSoundType>(row, AdvColumnName::Type);
    _fileName = AdvParser::ParseCell<String*>(row, AdvColumnName::FileName);
    _isStreaming = AdvParser::ParseCellOptional<bool>(row, AdvColumnName::Streaming, false);
    _version = AdvParser::ParseCellOptional<int32_t>(row, AdvColumnName::Version, 0);
    _title = AdvParser::ParseCellOptional<String*>(row, AdvColumnName::Title, StringEmpty());
    _filePath = FileNameToPath(_fileName, bootSetting);
    AssetFile* file = AssetFileManager::GetFileCreateIfMissing(_filePath, row);
    if (file == nullptr)
        return true;
    file->set_Version(_version);
    if (_isStreaming)
        file->AddLoadFlags(AssetFileLoadFlags::Streaming);
    return true;
}

String* AdvSoundSettingData::FileNameToPath(String* fileName, AdvBootSetting* bootSetting)
{
    switch (_type)
    {
    case AdvSoundType::Se:
        return bootSetting->get_SeDirInfo()->FileNameToPath(fileName);
    case AdvSoundType::Ambience:
        return bootSetting->get_AmbienceDirInfo()->FileNameToPath(fileName);
    default:
        return bootSetting->get_BgmDirInfo()->FileNameToPath(fileName);
    }
}

void AdvSoundSettingData::Describe(ClassBuilder<AdvSoundSettingData>& c)
{
    using Self = AdvSoundSettingData;
    c.Name("Zurad", "AdvSoundSettingData")
        .Parent<AdvSettingDictionaryItem>()
        .Nested<AdvSoundType>()
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .RI2VAR_FIELD(_title, kFieldPrivate)
        .RI2VAR_FIELD(_fileName, kFieldPrivate)
        .RI2VAR_FIELD(_filePath, kFieldPrivate)
        .RI2VAR_FIELD(_isStreaming, kFieldPrivate)
        .RI2VAR_FIELD(_version, kFieldPrivate)
        .RI2VAR_METHOD(get_Type)
        .RI2VAR_METHOD(get_Title)
        .RI2VAR_METHOD(get_FilePath)
        .RI2VAR_METHOD(get_IsStreaming)
        .RI2VAR_METHOD(get_Version)
        .RI2VAR_METHOD(set_RowData)
        .RI2VAR_OVERRIDE(ReadRow, kMethodFamily)
        .RI2VAR_METHOD(FileNameToPath);
}

// ---- AdvSoundSetting ----

void AdvSoundSetting::DownloadAll()
{
    for (AdvSettingDictionaryItem* item : *_list)
        AssetFileManager::Preload(static_cast<AdvSoundSettingData*>(item)->get_FilePath());
}

bool AdvSoundSetting::Contains(String* label)
{
    return FilePathUtil::IsUri(label) || Find(label) != nullptr;
}

String* AdvSoundSetting::LabelToFilePath(String* label)
{
    if (FilePathUtil::IsUri(label))
        return ExtensionUtil::ChangeSoundExtension(label);
    if (AdvSoundSettingData* data = Find(label))
        return data->get_FilePath();
    return label;
}

StringGridRow* AdvSoundSetting::LabelToRowData(String* label)
{
    AdvSoundSettingData* data = Find(label);
    return data != nullptr ? data->get_RowData() : nullptr;
}

AdvSoundSettingDataList* AdvSoundSetting::GetSoundRoomList()
{
    auto* sounds = New<AdvSoundSettingDataList>();
    for (AdvSettingDictionaryItem* item : *_list)
    {
        auto* data = static_cast<AdvSoundSettingData*>(item);
        if (!String::IsNullOrEmpty(data->get_Title()))
            sounds->Add(data);
    }
    return sounds;
}

void AdvSoundSetting::Describe(ClassBuilder<AdvSoundSetting>& c)
{
    using Self = AdvSoundSetting;
    c.Name("Zurad", "AdvSoundSetting")
        .Parent<AdvSettingDictionaryBase<AdvSoundSettingData>>()
        .RI2VAR_OVERRIDE(DownloadAll)
        .RI2VAR_METHOD(FindData)
        .RI2VAR_METHOD(Contains)
        .RI2VAR_METHOD(LabelToFilePath)
        .RI2VAR_METHOD(LabelToRowData)
        .RI2VAR_METHOD(GetSoundRoomList);
}

// ---- AdvSceneGallerySettingData ----

bool AdvSceneGallerySettingData::ReadRow(StringGridRow* row, AdvBootSetting* bootSetting)
{
    set_Key(AdvParser::ParseScenarioLabel(row, AdvColumnName::ScenarioLabel));
    _title = AdvParser::ParseCellOptional<String*>(row, AdvColumnName::Title, StringEmpty());
    _thumbnailName = AdvParser::ParseCell<String*>(row, AdvColumnName::Thumbnail);
    _thumbnailVersion = AdvParser::ParseCellOptional<int32_t>(row, AdvColumnName::ThumbnailVersion, 0);
    _category = AdvParser::ParseCellOptional<String*>(row, AdvColumnName::GalleryCategory, StringEmpty());
    _rowData = row;
    // A row without a scenario label has been reported by the read; it makes no entry and no files.
    if (get_Key() == nullptr)
        return false;
    _thumbnailPath = OrEmpty(bootSetting->get_ThumbnailDirInfo()->FileNameToPath(_thumbnailName));
    if (AssetFile* file = AssetFileManager::GetFileCreateIfMissing(_thumbnailPath))
        file->set_Version(_thumbnailVersion);
    return true;
}

void AdvSceneGallerySettingData::Describe(ClassBuilder<AdvSceneGallerySettingData>& c)
{
    using Self = AdvSceneGallerySettingData;
    c.Name("Zurad", "AdvSceneGallerySettingData")
        .Parent<AdvSettingDictionaryItem>()
        .RI2VAR_FIELD(_title, kFieldPrivate)
        .RI2VAR_FIELD(_category, kFieldPrivate)
        .RI2VAR_FIELD(_thumbnailName, kFieldPrivate)
        .RI2VAR_FIELD(_thumbnailPath, kFieldPrivate)
        .RI2VAR_FIELD(_thumbnailVersion, kFieldPrivate)
        .RI2VAR_METHOD(get_ScenarioLabel)
        .RI2VAR_METHOD(get_Title)
        .RI2VAR_METHOD(get_Category)
        .RI2VAR_METHOD(get_ThumbnailPath)
        .RI2VAR_METHOD(get_ThumbnailVersion)
        .RI2VAR_METHOD(set_RowData)
        .RI2VAR_OVERRIDE(ReadRow, kMethodFamily);
}

// ---- AdvSceneGallerySetting ----

void AdvSceneGallerySetting::DownloadAll()
{
    for (AdvSettingDictionaryItem* item : *_list)
        AssetFileManager::Preload(static_cast<AdvSceneGallerySettingData*>(item)->get_ThumbnailPath());
}

AdvSceneGallerySettingDataList* AdvSceneGallerySetting::CreateGalleryList(String* category)
{
    auto* scenes = New<AdvSceneGallerySettingDataList>();
    for (AdvSettingDictionaryItem* item : *_list)
    {
        auto* data = static_cast<AdvSceneGallerySettingData*>(item);
        if (TextEquals(data->get_Category(), category))
            scenes->Add(data);
    }
    return scenes;
}

StringList* AdvSceneGallerySetting::CreateCategoryList()
{
    auto* categories = New<StringList>();
    for (AdvSettingDictionaryItem* item : *_list)
    {
        auto* data = static_cast<AdvSceneGallerySettingData*>(item);
        if (!String::IsNullOrEmpty(data->get_ThumbnailPath()) && !categories->Contains(data->get_Category()))
            categories->Add(data->get_Category());
    }
    return categories;
}

void AdvSceneGallerySetting::Describe(ClassBuilder<AdvSceneGallerySetting>& c)
{
    using Self = AdvSceneGallerySetting;
    c.Name("Zurad", "AdvSceneGallerySetting")
        .Parent<AdvSettingDictionaryBase<AdvSceneGallerySettingData>>()
        .RI2VAR_OVERRIDE(DownloadAll)
        .RI2VAR_METHOD(Contains)
        .RI2VAR_METHOD(CreateGalleryList)
        .RI2VAR_METHOD(CreateCategoryList);
}
} // namespace Zurad
