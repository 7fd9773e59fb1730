#include "Game/ADV/Setting/AdvTextureSetting.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Setting/AdvBootSetting.h"

#include <array>
#include <string>

using namespace ri2var;

namespace Zurad
{
namespace TextureSettingDetail
{
constexpr std::array<System::EnumMember, 3> kTextureTypes{{{u"Bg", 0}, {u"Event", 1}, {u"Sprite", 2}}};

bool IsGalleryPicture(AdvTextureSettingData* data)
{
    return data->get_Type() == AdvTextureType::Event && !String::IsNullOrEmpty(data->get_ThumbnailPath());
}
} // namespace TextureSettingDetail

std::span<const System::EnumMember> EnumMembers(AdvTextureType)
{
    return TextureSettingDetail::kTextureTypes;
}

void Describe(ClassBuilder<AdvTextureType>& c)
{
    c.Name("Zurad", "AdvTextureSettingData/Type");
}

// ---- AdvTextureSettingData ----

bool AdvTextureSettingData::ReadRow(StringGridRow* row, AdvBootSetting* bootSetting)
{
    _rowData = row;
    set_Key(AdvParser::ParseCell<String*>(row, AdvColumnName::Label));
    // A row without a label has been reported by the read; it makes no entry and no files.
    if (get_Key() == nullptr)
        return false;
    _type = AdvParser::ParseCell<AdvTextureType>(row, AdvColumnName::Type);
    _graphic = New<GraphicInfoList>(Str(std::string(AdvVocabulary::kTextureSheetName)), get_Key(),
                                    AdvParser::ParseCellOptional<String*>(row, AdvColumnName::FileType, StringEmpty()));
    _thumbnailName = AdvParser::ParseCellOptional<String*>(row, AdvColumnName::Thumbnail, StringEmpty());
    _thumbnailVersion = AdvParser::ParseCellOptional<int32_t>(row, AdvColumnName::ThumbnailVersion, 0);
    _category = AdvParser::ParseCellOptional<String*>(row, AdvColumnName::CgCategory, StringEmpty());
    AddGraphicInfo(row);
    BootInit(bootSetting);
    return true;
}

void AdvTextureSettingData::BootInit(AdvBootSetting* bootSetting)
{
    if (_pathCallback == nullptr || _bootSetting != bootSetting)
    {
        _bootSetting = bootSetting;
        _pathCallback = MakeDelegate<GraphicInfoPathCallback, &AdvTextureSettingData::BootSettingPath>(this);
    }
    _graphic->BootInit(_pathCallback);
    // The thumbnail belongs to the label's first row: made once.
    if (_thumbnailPath != nullptr)
        return;
    _thumbnailPath = String::IsNullOrEmpty(_thumbnailName)
                         ? StringEmpty()
                         : OrEmpty(bootSetting->get_ThumbnailDirInfo()->FileNameToPath(_thumbnailName));
    if (String::IsNullOrEmpty(_thumbnailPath))
        return;
    if (AssetFile* file = AssetFileManager::GetFileCreateIfMissing(_thumbnailPath))
        file->set_Version(_thumbnailVersion);
}

String* AdvTextureSettingData::FileNameToPath(String* fileName, AdvBootSetting* bootSetting)
{
    if (String* directory = AdvTextureDirectoryHook::FolderOf(DirectoryHook, _graphic->get_DataType()))
        return bootSetting->UnderResourceDir(directory, fileName);
    if (!_graphic->get_IsDefaultFileType())
        return bootSetting->UnderResourceDir(nullptr, fileName);
    switch (_type)
    {
    case AdvTextureType::Event:
        return bootSetting->get_EventDirInfo()->FileNameToPath(fileName);
    case AdvTextureType::Sprite:
        return bootSetting->get_SpriteDirInfo()->FileNameToPath(fileName);
    default:
        return bootSetting->get_BgDirInfo()->FileNameToPath(fileName);
    }
}

void AdvTextureSettingData::Describe(ClassBuilder<AdvTextureSettingData>& c)
{
    using Self = AdvTextureSettingData;
    c.Name("Zurad", "AdvTextureSettingData")
        .Parent<AdvSettingDictionaryItem>()
        .Nested<AdvTextureType>()
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .RI2VAR_FIELD(_graphic, kFieldPrivate)
        .RI2VAR_FIELD(_thumbnailName, kFieldPrivate)
        .RI2VAR_FIELD(_thumbnailPath, kFieldPrivate)
        .RI2VAR_FIELD(_thumbnailVersion, kFieldPrivate)
        .RI2VAR_FIELD(_category, kFieldPrivate)
        .RI2VAR_FIELD(_pathCallback, kFieldPrivate)
        .RI2VAR_FIELD(_bootSetting, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(DirectoryHook, kFieldPrivate)
        .RI2VAR_METHOD(get_Type)
        .RI2VAR_METHOD(get_Graphic)
        .RI2VAR_METHOD(get_ThumbnailPath)
        .RI2VAR_METHOD(get_ThumbnailVersion)
        .RI2VAR_METHOD(get_Category)
        .RI2VAR_METHOD(set_RowData)
        .RI2VAR_OVERRIDE(ReadRow, kMethodFamily)
        .RI2VAR_METHOD(AddGraphicInfo)
        .RI2VAR_METHOD(BootInit)
        .RI2VAR_METHOD(FileNameToPath)
        .RI2VAR_METHOD(BootSettingPath, kMethodPrivate)
        .RI2VAR_METHOD(get_DirectoryHook)
        .RI2VAR_METHOD(set_DirectoryHook);
}

// ---- AdvCgGalleryData ----

void AdvCgGalleryData::Ctor(String* thumbnailPath, AdvGallerySaveData* saveData)
{
    _list = New<AdvTextureSettingDataList>();
    _thumbnailPath = thumbnailPath;
    _saveData = saveData;
}

int32_t AdvCgGalleryData::get_NumOpen()
{
    if (_saveData == nullptr)
        return 0;
    int32_t count = 0;
    for (AdvTextureSettingData* data : *_list)
        if (_saveData->CheckCgLabel(data->get_Key()))
            ++count;
    return count;
}

AdvTextureSettingData* AdvCgGalleryData::GetDataOpened(int32_t index)
{
    if (_saveData == nullptr)
        return nullptr;
    for (AdvTextureSettingData* data : *_list)
        if (_saveData->CheckCgLabel(data->get_Key()) && index-- == 0)
            return data;
    return nullptr;
}

void AdvCgGalleryData::Describe(ClassBuilder<AdvCgGalleryData>& c)
{
    using Self = AdvCgGalleryData;
    c.Name("Zurad", "AdvCgGalleryData")
        .RI2VAR_FIELD(_list, kFieldPrivate)
        .RI2VAR_FIELD(_thumbnailPath, kFieldPrivate)
        .RI2VAR_FIELD(_saveData, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_ThumbnailPath)
        .RI2VAR_METHOD(AddTextureData)
        .RI2VAR_METHOD(get_NumTotal)
        .RI2VAR_METHOD(get_NumOpen)
        .RI2VAR_METHOD(GetDataOpened);
}

// ---- AdvTextureSetting ----

bool AdvTextureSetting::TryContinueRow(AdvSettingDictionaryItem* last, StringGridRow* row, AdvBootSetting* bootSetting)
{
    if (last == nullptr || !String::IsNullOrEmpty(
                               AdvParser::ParseCellOptional<String*>(row, AdvColumnName::Label, StringEmpty())))
        return false;
    auto* data = static_cast<AdvTextureSettingData*>(last);
    data->AddGraphicInfo(row);
    data->BootInit(bootSetting);
    return true;
}

void AdvTextureSetting::DownloadAll()
{
    for (AdvSettingDictionaryItem* item : *_list)
    {
        auto* data = static_cast<AdvTextureSettingData*>(item);
        data->get_Graphic()->DownloadAll();
        if (!String::IsNullOrEmpty(data->get_ThumbnailPath()))
            AssetFileManager::Preload(data->get_ThumbnailPath());
    }
}

bool AdvTextureSetting::Contains(String* label)
{
    return FilePathUtil::IsUri(label) || Find(label) != nullptr;
}

GraphicInfoList* AdvTextureSetting::LabelToGraphic(String* label)
{
    if (AdvTextureSettingData* data = Find(label))
        return data->get_Graphic();
    return New<GraphicInfoList>(label);
}

GraphicInfoList* AdvTextureSetting::FindGraphicFromPath(String* path)
{
    for (AdvSettingDictionaryItem* item : *_list)
    {
        GraphicInfoList* graphic = static_cast<AdvTextureSettingData*>(item)->get_Graphic();
        if (graphic->FindFromPath(path) != nullptr)
            return graphic;
    }
    return nullptr;
}

AdvCgGalleryDataList* AdvTextureSetting::CreateCgGalleryList(AdvGallerySaveData* saveData, String* category)
{
    auto* pages = New<AdvCgGalleryDataList>();
    AdvCgGalleryData* current = nullptr;
    for (AdvSettingDictionaryItem* item : *_list)
    {
        auto* data = static_cast<AdvTextureSettingData*>(item);
        if (!TextureSettingDetail::IsGalleryPicture(data))
            continue;
        if (!String::IsNullOrEmpty(category) && !TextEquals(data->get_Category(), category))
            continue;
        if (current == nullptr || !TextEquals(current->get_ThumbnailPath(), data->get_ThumbnailPath()))
        {
            current = New<AdvCgGalleryData>(data->get_ThumbnailPath(), saveData);
            pages->Add(current);
        }
        current->AddTextureData(data);
    }
    return pages;
}

StringList* AdvTextureSetting::CreateCgGalleryCategoryList()
{
    auto* categories = New<StringList>();
    for (AdvSettingDictionaryItem* item : *_list)
    {
        auto* data = static_cast<AdvTextureSettingData*>(item);
        if (TextureSettingDetail::IsGalleryPicture(data) && !String::IsNullOrEmpty(data->get_Category()) &&
            !categories->Contains(data->get_Category()))
            categories->Add(data->get_Category());
    }
    return categories;
}

void AdvTextureSetting::Describe(ClassBuilder<AdvTextureSetting>& c)
{
    using Self = AdvTextureSetting;
    c.Name("Zurad", "AdvTextureSetting")
        .Parent<AdvSettingDictionaryBase<AdvTextureSettingData>>()
        .RI2VAR_OVERRIDE(TryContinueRow, kMethodFamily)
        .RI2VAR_OVERRIDE(DownloadAll)
        .RI2VAR_METHOD(FindData)
        .RI2VAR_METHOD(Contains)
        .RI2VAR_METHOD(LabelToGraphic)
        .RI2VAR_METHOD(FindGraphicFromPath)
        .RI2VAR_OVERLOAD(CreateCgGalleryList, AdvCgGalleryDataList * (AdvGallerySaveData*))
        .RI2VAR_OVERLOAD(CreateCgGalleryList, AdvCgGalleryDataList * (AdvGallerySaveData*, String*))
        .RI2VAR_METHOD(CreateCgGalleryCategoryList);
}
} // namespace Zurad
