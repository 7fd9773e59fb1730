#pragma once

// The texture sheet: every label of a background, event picture or sprite with
// its alternative pictures (a row with an empty label adds one to the label
// above), an optional thumbnail for the CG gallery and a gallery category. The
// CG gallery's pages group consecutive event pictures of one thumbnail.

#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Save/AdvGallerySaveData.h"
#include "Game/ADV/Setting/AdvSettingBase.h"

#include <span>

namespace Zurad
{
enum class AdvTextureType : int32_t
{
    Bg = 0,
    Event = 1,
    Sprite = 2,
};
std::span<const System::EnumMember> EnumMembers(AdvTextureType);
void Describe(ri2var::ClassBuilder<AdvTextureType>& c);

struct AdvTextureSettingData : AdvSettingDictionaryItem
{
    using Type = AdvTextureType; // the managed nested enumeration
    AdvTextureType _type;
    GraphicInfoList* _graphic;
    String* _thumbnailName;
    String* _thumbnailPath;
    int32_t _thumbnailVersion;
    String* _category;
    // Turns the file names of the graphic into paths (made once, with the boot setting).
    GraphicInfoPathCallback* _pathCallback;
    AdvBootSetting* _bootSetting;

    static inline AdvTextureDirectoryHook* DirectoryHook = nullptr; // static storage: seen by the collector

    AdvTextureType get_Type() { return _type; }
    GraphicInfoList* get_Graphic() { return _graphic; }
    String* get_ThumbnailName() { return _thumbnailName; }
    String* get_ThumbnailPath() { return _thumbnailPath; }
    int32_t get_ThumbnailVersion() { return _thumbnailVersion; }
    String* get_Category() { return _category; }
    void set_RowData(StringGridRow* row) { _rowData = row; }

    // The label's first row; always accepted once its cells are read.
    bool ReadRow(StringGridRow* row, AdvBootSetting* bootSetting);
    void AddGraphicInfo(StringGridRow* row) { _graphic->AddFromRow(row); }
    // Makes the files of the graphic and of the thumbnail.
    void BootInit(AdvBootSetting* bootSetting);
    String* FileNameToPath(String* fileName, AdvBootSetting* bootSetting);

    static AdvTextureDirectoryHook* get_DirectoryHook() { return DirectoryHook; }
    static void set_DirectoryHook(AdvTextureDirectoryHook* hook) { DirectoryHook = hook; }

    static void Describe(ri2var::ClassBuilder<AdvTextureSettingData>& c);

private:
    String* BootSettingPath(String* fileName) { return FileNameToPath(fileName, _bootSetting); }
};

using AdvTextureSettingDataList = System::Collections::Generic::List<AdvTextureSettingData*>;

// One page of the CG gallery: the event pictures under one thumbnail.
struct AdvCgGalleryData : System::Object
{
    AdvTextureSettingDataList* _list;
    String* _thumbnailPath;
    AdvGallerySaveData* _saveData;

    void Ctor(String* thumbnailPath, AdvGallerySaveData* saveData);
    String* get_ThumbnailPath() { return _thumbnailPath; }
    AdvTextureSettingDataList* get_List() { return _list; }
    void AddTextureData(AdvTextureSettingData* data) { _list->Add(data); }
    int32_t get_NumTotal() { return _list->get_Count(); }
    // The pictures the player has seen.
    int32_t get_NumOpen();
    // The index-th seen picture in page order, or null.
    AdvTextureSettingData* GetDataOpened(int32_t index);

    static void Describe(ri2var::ClassBuilder<AdvCgGalleryData>& c);
};

using AdvCgGalleryDataList = System::Collections::Generic::List<AdvCgGalleryData*>;

struct AdvTextureSetting : AdvSettingDictionaryBase<AdvTextureSettingData>
{
    // A row with an empty label is one more picture of the entry above.
    bool TryContinueRow(AdvSettingDictionaryItem* last, StringGridRow* row, AdvBootSetting* bootSetting);
    void DownloadAll();
    AdvTextureSettingData* FindData(String* label) { return Find(label); }
    bool Contains(String* label);
    // The label's graphic; a label no row defines is taken as a path (a new list each call).
    GraphicInfoList* LabelToGraphic(String* label);
    GraphicInfoList* FindGraphicFromPath(String* path);
    AdvCgGalleryDataList* CreateCgGalleryList(AdvGallerySaveData* saveData)
    {
        return CreateCgGalleryList(saveData, ri2var::StringEmpty());
    }
    AdvCgGalleryDataList* CreateCgGalleryList(AdvGallerySaveData* saveData, String* category);
    StringList* CreateCgGalleryCategoryList();

    static void Describe(ri2var::ClassBuilder<AdvTextureSetting>& c);
};
} // namespace Zurad
