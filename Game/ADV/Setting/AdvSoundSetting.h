#pragma once

// The sound sheet (labels of music, sound effects and ambience with their files,
// streaming flag and sound-room title) and the scene-gallery sheet (the scenes
// the gallery replays, keyed by the scenario label where each starts).

#include "Game/ADV/Setting/AdvSettingBase.h"

#include <span>

namespace Zurad
{
enum class AdvSoundType : int32_t
{
    Bgm = 0,
    Se = 1,
    Ambience = 2,
};
std::span<const System::EnumMember> EnumMembers(AdvSoundType);
void Describe(ri2var::ClassBuilder<AdvSoundType>& c);

struct AdvSoundSettingData : AdvSettingDictionaryItem
{
    using Type = AdvSoundType; // the managed nested enumeration
    AdvSoundType _type;
    String* _title;
    String* _fileName;
    String* _filePath;
    bool _isStreaming;
    int32_t _version;

    AdvSoundType get_Type() { return _type; }
    String* get_Title() { return _title; }
    String* get_FilePath() { return _filePath; }
    bool get_IsStreaming() { return _isStreaming; }
    int32_t get_Version() { return _version; }
    void set_RowData(StringGridRow* row) { _rowData = row; }

    // A row without a label is rejected; otherwise its file is made at once.
    bool ReadRow(StringGridRow* row, AdvBootSetting* bootSetting);
    // The folder of the type (music for any type it does not know).
    String* FileNameToPath(String* fileName, AdvBootSetting* bootSetting);

    static void Describe(ri2var::ClassBuilder<AdvSoundSettingData>& c);
};

using AdvSoundSettingDataList = System::Collections::Generic::List<AdvSoundSettingData*>;

struct AdvSoundSetting : AdvSettingDictionaryBase<AdvSoundSettingData>
{
    void DownloadAll();
    AdvSoundSettingData* FindData(String* label) { return Find(label); }
    bool Contains(String* label);
    // A URI as it is (with the playable extension), a label's file path, or the
    // label itself when no row has it.
    String* LabelToFilePath(String* label);
    StringGridRow* LabelToRowData(String* label);
    // The entries with a title, for the sound room.
    AdvSoundSettingDataList* GetSoundRoomList();

    static void Describe(ri2var::ClassBuilder<AdvSoundSetting>& c);
};

struct AdvSceneGallerySettingData : AdvSettingDictionaryItem
{
    String* _title;
    String* _category;
    String* _thumbnailName;
    String* _thumbnailPath;
    int32_t _thumbnailVersion;

    String* get_ScenarioLabel() { return get_Key(); }
    String* get_Title() { return _title; }
    String* get_Category() { return _category; }
    String* get_ThumbnailPath() { return _thumbnailPath; }
    int32_t get_ThumbnailVersion() { return _thumbnailVersion; }
    void set_RowData(StringGridRow* row) { _rowData = row; }

    // Never rejects a row by itself; a row without a scenario label makes no entry.
    bool ReadRow(StringGridRow* row, AdvBootSetting* bootSetting);

    static void Describe(ri2var::ClassBuilder<AdvSceneGallerySettingData>& c);
};

using AdvSceneGallerySettingDataList = System::Collections::Generic::List<AdvSceneGallerySettingData*>;

struct AdvSceneGallerySetting : AdvSettingDictionaryBase<AdvSceneGallerySettingData>
{
    void DownloadAll();
    bool Contains(String* scenarioLabel) { return Find(scenarioLabel) != nullptr; }
    AdvSceneGallerySettingDataList* CreateGalleryList(String* category);
    // The categories of the entries with a thumbnail, each once, in first-appearance
    // order (the empty category included).
    StringList* CreateCategoryList();

    static void Describe(ri2var::ClassBuilder<AdvSceneGallerySetting>& c);
};
} // namespace Zurad
