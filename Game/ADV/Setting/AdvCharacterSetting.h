#pragma once

// The characters: one entry per character name and pattern (an expression or
// pose), the first pattern of a name being its default, with the name shown in
// message windows. A scenario's name and pattern cells become an AdvCharacterInfo.

#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Setting/AdvSettingBase.h"

namespace Zurad
{
struct AdvCharacterSettingData : AdvSettingDictionaryItem
{
    String* _name;
    String* _pattern;
    String* _nameText;
    GraphicInfoList* _graphic;
    // Turns the graphic's file names into paths under the character folder.
    GraphicInfoPathCallback* _pathCallback;
    AdvBootSetting* _bootSetting;

    // An integration's folder for the files of its data type (instead of the
    // character folder).
    static inline AdvTextureDirectoryHook* CallbackGetFileDir = nullptr; // static storage: seen by the collector
    // An integration's load callback for the graphic files of its data type,
    // attached at boot beside the graphic list's own file-type hooks.
    static inline GraphicInfoFileTypeHook* CallbackGetFileLoader = nullptr; // static storage: seen by the collector
    static constexpr const char* kFileLoaderWarning =
        "AdvCharacterSettingData.CallbackGetFileLoader is set: its callback runs on the character's graphic files.";

    // The setting kind of a character's graphic list.
    static constexpr const char* kGraphicSettingKind = "Character";
    // The entry key of a name and pattern.
    static constexpr const char* kKeyFormat = "{0},{1}";
    static String* MakeKey(String* name, String* pattern);

    void Init(String* name, String* pattern, String* nameText, StringGridRow* row);
    String* get_Name() { return _name; }
    String* get_Pattern() { return _pattern; }
    String* get_NameText() { return _nameText; }
    GraphicInfoList* get_Graphic() { return _graphic; }
    void AddGraphicInfo(StringGridRow* row) { _graphic->AddFromRow(row); }
    // Makes the files of the pictures not made yet (nothing without a boot setting).
    void BootInit(AdvBootSetting* bootSetting);
    // The path of a graphic's file: in the hook's folder for its data type, else
    // in the character folder.
    String* FileNameToPath(String* fileName, AdvBootSetting* bootSetting);

    static AdvTextureDirectoryHook* get_DirectoryHook() { return CallbackGetFileDir; }
    static void set_DirectoryHook(AdvTextureDirectoryHook* hook) { CallbackGetFileDir = hook; }
    static GraphicInfoFileTypeHook* get_FileLoaderHook() { return CallbackGetFileLoader; }
    static void set_FileLoaderHook(GraphicInfoFileTypeHook* hook) { CallbackGetFileLoader = hook; }

    static void Describe(ri2var::ClassBuilder<AdvCharacterSettingData>& c);

private:
    String* BootSettingPath(String* fileName) { return FileNameToPath(fileName, _bootSetting); }
    void AttachFileLoader();
};

struct AdvCharacterInfo : System::Object
{
    String* _label;
    GraphicInfoList* _graphic;
    String* _errorMsg;
    bool _isHide;
    bool _isDefaultPattern;
    String* _nameText;
    String* _pattern;

    String* get_Label() { return _label; }
    // The pictures of the label and pattern; null for a hidden or unknown character.
    GraphicInfoList* get_Graphic() { return _graphic; }
    void set_Graphic(GraphicInfoList* graphic) { _graphic = graphic; }
    String* get_ErrorMsg() { return _errorMsg; }
    void set_ErrorMsg(String* message) { _errorMsg = message; }
    bool get_IsHide() { return _isHide; }
    bool get_IsDefaultPattern() { return _isDefaultPattern; }
    String* get_NameText() { return _nameText; }
    void set_NameText(String* text) { _nameText = text; }
    // The pattern the info resolved to (the default one's for an empty pattern).
    String* get_Pattern() { return _pattern; }

    static void Describe(ri2var::ClassBuilder<AdvCharacterInfo>& c);
};

struct AdvCharacterSetting : AdvSettingDictionaryBase<AdvCharacterSettingData>
{
    SerializableDictionaryString* _defaultKeys;

    // In a pattern cell: <Off> hides the character, <Character=label> names it.
    static constexpr const char* kHideTag = "Off";
    static constexpr const char* kCharacterTag = "Character";

    void Ctor();
    // A row without name and pattern is one more graphic of the entry before it.
    bool TryContinueRow(AdvSettingDictionaryItem* last, StringGridRow* row, AdvBootSetting* bootSetting);
    AdvSettingDictionaryItem* ParseFromRow(AdvSettingDictionaryItem* last, StringGridRow* row,
                                           AdvBootSetting* bootSetting);
    // Queues every graphic file of every entry for download.
    void DownloadAll();
    bool Contains(String* name) { return _defaultKeys->ContainsKey(name); }
    AdvCharacterSettingData* FindData(String* key) { return Find(key); }
    // The graphics of an entry key; a full address or a key no entry has is
    // taken as the file path itself.
    GraphicInfoList* KeyToGraphicInfo(String* key);
    // The graphics of the first entry (in sheet order) holding a file of that
    // path, or null.
    GraphicInfoList* FindGraphicInfoByFilePath(String* path);
    AdvCharacterInfo* ParseCharacterInfo(String* nameText, String* patternText, String*& errorMsg);
    AdvCharacterInfo* ParseCharacterInfo(String* nameText, String* label, String* pattern, bool hide);

    static void Describe(ri2var::ClassBuilder<AdvCharacterSetting>& c);
};
} // namespace Zurad
