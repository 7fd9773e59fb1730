#pragma once

// Save slots: where the scenario stands (label and page), the page's text, a
// thumbnail, the date and the state buffers of the engine's components and of
// application components (IAdvSaveData). AdvSaveManager owns the automatic,
// quick and numbered slots and their files.

#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/Texture2D.h"

namespace Zurad
{
enum class AdvSaveDataType : int32_t
{
    Default = 0,
    Quick = 1,
    Auto = 2,
};
std::span<const System::EnumMember> EnumMembers(AdvSaveDataType);
void Describe(ri2var::ClassBuilder<AdvSaveDataType>& c);

// An application component's part of a save.
struct IAdvSaveData : System::Object
{
    String* get_SaveKey();
    void OnClear();
    void OnWrite(BinaryWriter* writer);
    void OnRead(BinaryReader* reader);
    static void Describe(ri2var::ClassBuilder<IAdvSaveData>& c);
};
using AdvSaveDataComponentList = System::Collections::Generic::List<IAdvSaveData*>;

// The state buffers a slot keeps for the engine's own components.
enum class AdvSaveBuffer : int32_t
{
    Param = 0,
    Graphic = 1,
    Sound = 2,
    Selection = 3,
    IfState = 4,
};
void Describe(ri2var::ClassBuilder<AdvSaveBuffer>& c);

// What a save takes from the running scenario and gives back on loading (the
// scenario player, page controller, parameters, graphics, sound and selections).
struct IAdvSaveEngine : System::Object
{
    String* get_ScenarioLabel();
    // The page index within the label (0 when there is no current page).
    int32_t get_PageNo();
    String* get_SceneGalleryLabel();
    String* get_PageText();
    // The current page is page 0 of a label marked as a save point.
    bool get_IsSavePoint();
    ByteArray* ToSaveBuffer(AdvSaveBuffer buffer);
    void ReadSaveBuffer(AdvSaveBuffer buffer, ByteArray* bytes);
    static void Describe(ri2var::ClassBuilder<IAdvSaveEngine>& c);
};

// Bytes by save key, written in the order the keys were added.
struct AdvCustomSaveData : System::Object
{
    StringList* _keys;
    System::Collections::Generic::Dictionary<String*, ByteArray*>* _buffers;

    void Ctor();
    int32_t get_Count() { return _keys->get_Count(); }
    bool TryGetBuffer(String* key, ByteArray*& bytes);
    // Each component's OnWrite under its key; a key seen twice is logged and skipped.
    void WriteCustomData(AdvSaveDataComponentList* components);
    // OnRead for every component whose key is present.
    void ReadCustomData(AdvSaveDataComponentList* components);
    AdvCustomSaveData* Clone();
    void Write(BinaryWriter* writer);
    void Read(BinaryReader* reader);
    static void Describe(ri2var::ClassBuilder<AdvCustomSaveData>& c);

private:
    void Set(String* key, ByteArray* bytes);
};

struct AdvSaveData : System::Object
{
    AdvSaveDataType _type;
    String* _scenarioLabel;
    int32_t _pageNo;
    String* _sceneGalleryLabel;
    ByteArray* _thumbnailPng; // the thumbnail as PNG, null when none
    ByteArray* _paramBuffer;
    ByteArray* _graphicBuffer;
    ByteArray* _soundBuffer;
    ByteArray* _selectionBuffer;
    System::DateTime _date;
    String* _pageText;
    String* _path;
    int32_t _fileVersion;
    ByteArray* _ifStateBuffer;
    AdvCustomSaveData* _customSaveDataA;
    AdvCustomSaveData* _customSaveDataB;
    // The thumbnail decoded for display, and the bytes it was decoded from.
    RovedEngine::Texture2D* _texture;
    ByteArray* _texturePng;

    static constexpr int32_t kVersion = 6;
    static constexpr int32_t MagicID = FileIOManager::ToMagicID(u'S', u'a', u'v', u'e');

    void Ctor(AdvSaveDataType type, String* path);
    AdvSaveDataType get_Type() { return _type; }
    String* get_Path() { return _path; }
    bool get_IsSaved() { return !String::IsNullOrEmpty(_scenarioLabel); }
    String* get_ScenarioLabel() { return _scenarioLabel; }
    int32_t get_PageNo() { return _pageNo; }
    String* get_SceneGalleryLabel() { return _sceneGalleryLabel; }
    // The page text saved with the slot, shown as its title.
    String* get_Title() { return _pageText; }
    System::DateTime get_Date() { return _date; }
    int32_t get_FileVersion() { return _fileVersion; }
    ByteArray* get_ThumbnailPng() { return _thumbnailPng; }
    // The thumbnail as a texture, decoded on first use after it changed; null when
    // the slot has none or its bytes are no picture.
    RovedEngine::Texture2D* get_Texture();
    ByteArray* get_Buffer(AdvSaveBuffer buffer);
    AdvCustomSaveData* get_CustomSaveDataA() { return _customSaveDataA; }
    AdvCustomSaveData* get_CustomSaveDataB() { return _customSaveDataB; }

    void Clear();
    void SaveGameData(IAdvSaveEngine* engine, ByteArray* thumbnailPng, AdvSaveDataComponentList* componentsA,
                      AdvSaveDataComponentList* componentsB);
    void CopyFrom(AdvSaveData* source, ByteArray* thumbnailPng);
    // The parameter, graphic, selection and sound buffers back to their owners.
    void LoadGameData(IAdvSaveEngine* engine);
    void Write(BinaryWriter* writer);
    // Raises on a bad magic, an unknown version or a record that does not fit.
    void Read(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvSaveData>& c);
};
using AdvSaveDataList = System::Collections::Generic::List<AdvSaveData*>;

enum class AdvSaveManagerSaveType : int32_t
{
    Default = 0,
    SavePoint = 1,
    Disable = 2,
};
std::span<const System::EnumMember> EnumMembers(AdvSaveManagerSaveType);
void Describe(ri2var::ClassBuilder<AdvSaveManagerSaveType>& c);

// The thumbnail size and the number of numbered slots.
struct AdvSaveManagerSetting : System::Object
{
    int32_t _captureWidth;
    int32_t _captureHeight;
    int32_t _saveMax;

    void Ctor()
    {
        _captureWidth = 256;
        _captureHeight = 256;
        _saveMax = 9;
    }
    int32_t get_CaptureWidth() { return _captureWidth; }
    int32_t get_CaptureHeight() { return _captureHeight; }
    int32_t get_SaveMax() { return _saveMax; }
    void set_SaveMax(int32_t count) { _saveMax = count; }
    void set_CaptureSize(int32_t width, int32_t height)
    {
        _captureWidth = width;
        _captureHeight = height;
    }
    static void Describe(ri2var::ClassBuilder<AdvSaveManagerSetting>& c);
};

struct AdvSaveManager : RovedEngine::MonoBehaviour
{
    FileIOManager* _fileIOManager;
    AdvSaveManagerSaveType _saveType;
    bool _isAutoSave;
    String* _directoryName;
    String* _fileName;
    AdvSaveManagerSetting* _setting;
    // Objects of the scene whose save part is kept in custom data A.
    System::Collections::Generic::List<RovedEngine::GameObject*>* _saveDataObjects;
    AdvSaveDataComponentList* _customSaveDataObjects; // save parts among the manager's children; gathered once
    AdvSaveData* _autoSaveData;
    AdvSaveData* _currentAutoSaveData;
    AdvSaveData* _quickSaveData;
    AdvSaveDataList* _saveDataList;
    RovedEngine::Texture2D* _captureTexture;
    ByteArray* _captureTexturePng;

    // Shared with the language manager's automatic-language marker.
    static constexpr const char* kAutoSaveSuffix = "Auto";
    static constexpr const char* kQuickSaveSuffix = "Quick";

    void Ctor();
    void set_FileIOManager(FileIOManager* manager) { _fileIOManager = manager; }
    // When the automatic slot is refreshed: every page, save points only, or never.
    AdvSaveManagerSaveType get_Type() { return _saveType; }
    void set_Type(AdvSaveManagerSaveType type) { _saveType = type; }
    bool get_IsAutoSave() { return _isAutoSave; }
    void set_IsAutoSave(bool on) { _isAutoSave = on; }
    String* get_DirectoryName() { return _directoryName; }
    void set_DirectoryName(String* name) { _directoryName = name; }
    String* get_FileName() { return _fileName; }
    void set_FileName(String* name) { _fileName = name; }
    AdvSaveManagerSetting* get_Setting() { return _setting; }
    int32_t get_SaveMax() { return _setting->get_SaveMax(); }
    String* get_DirectoryPath();
    String* ToFilePath(String* suffix);
    AdvSaveData* get_AutoSaveData() { return _autoSaveData; }
    AdvSaveData* get_CurrentAutoSaveData() { return _currentAutoSaveData; }
    AdvSaveData* get_QuickSaveData() { return _quickSaveData; }
    AdvSaveDataList* get_SaveDataList() { return _saveDataList; }
    // Application components' save parts. Custom data A: each extra object's first
    // save part, in a new list (an object without one is named in an error).
    // Custom data B: every save part among the manager's children (inactive ones
    // and the manager's own object included), gathered at the first call; parts
    // elsewhere in the scene join that list by hand.
    System::Collections::Generic::List<RovedEngine::GameObject*>* get_SaveDataObjects() { return _saveDataObjects; }
    AdvSaveDataComponentList* GetCustomSaveDataObjects();
    AdvSaveDataComponentList* get_CustomSaveDataList();

    void Init();
    bool IsEnableSave(IAdvSaveEngine* engine);
    void UpdateAutoSave(IAdvSaveEngine* engine);
    // Copies the current automatic snapshot into the slot and writes it.
    bool Save(AdvSaveData* slot);
    bool QuickSave() { return Save(_quickSaveData); }
    // Reads the slot's file; a slot that fails to read is left empty.
    bool ReadSaveData(AdvSaveData* slot);
    bool ReadAutoSaveData();
    bool ReadQuickSaveData() { return ReadSaveData(_quickSaveData); }
    // Reads every slot file again: the automatic slot (when automatic saving is on),
    // the quick slot, then every numbered slot in order.
    void ReadAllSaveData();
    void DeleteSaveData(AdvSaveData* slot);
    void DeleteAllSaveData();
    void WriteAutoSave();
    void OnApplicationQuit() { WriteAutoSave(); }
    void set_CaptureTexturePng(ByteArray* png) { _captureTexturePng = png; }
    // The screenshot that becomes the thumbnail of the next slot written; the one
    // it replaces is destroyed.
    void SetCaptureTexture(RovedEngine::Texture2D* texture);
    RovedEngine::Texture2D* get_CaptureTexture() { return _captureTexture; }
    void ClearCaptureTexture();

    static void Describe(ri2var::ClassBuilder<AdvSaveManager>& c);
};
} // namespace Zurad
