#pragma once

// Where the files named in the sheets live: the resource root and, for each kind
// of resource, a folder under it and the extension of names written without one.
// A name that would leave the resource root is refused.

#include "Game/ADV/AdvText.h"

namespace Zurad
{
struct AdvBootSetting : System::Object
{
    struct DefaultDirInfo : System::Object
    {
        String* defaultDir;
        String* defaultExt;

        void Ctor(String* dir, String* ext)
        {
            defaultDir = dir;
            defaultExt = ext;
        }
        String* get_DefaultDir() { return defaultDir; }
        String* get_DefaultExt() { return defaultExt; }
        String* FileNameToPath(String* fileName) { return FileNameToPath(fileName, ri2var::StringEmpty()); }
        // The folder, the sub-folder text, '/', the name (with the default
        // extension when it has none); a URI as it is; then the sound extension
        // the platform plays. A name climbing out of the folder gives "" (logged).
        String* FileNameToPath(String* fileName, String* subFolder);

        static void Describe(ri2var::ClassBuilder<DefaultDirInfo>& c);
    };

    String* _resourceDir;
    DefaultDirInfo* _characterDirInfo;
    DefaultDirInfo* _bgDirInfo;
    DefaultDirInfo* _eventDirInfo;
    DefaultDirInfo* _spriteDirInfo;
    DefaultDirInfo* _thumbnailDirInfo;
    DefaultDirInfo* _bgmDirInfo;
    DefaultDirInfo* _seDirInfo;
    DefaultDirInfo* _ambienceDirInfo;
    DefaultDirInfo* _voiceDirInfo;

    static constexpr const char* kCharacterDir = "Texture/Character";
    static constexpr const char* kBgDir = "Texture/BG";
    static constexpr const char* kEventDir = "Texture/Event";
    static constexpr const char* kSpriteDir = "Texture/Sprite";
    static constexpr const char* kThumbnailDir = "Texture/Thumbnail";
    static constexpr const char* kBgmDir = "Sound/BGM";
    static constexpr const char* kSeDir = "Sound/SE";
    static constexpr const char* kAmbienceDir = "Sound/Ambience";
    static constexpr const char* kVoiceDir = "Sound/Voice";
    static constexpr const char* kImageExtension = ".png";
    static constexpr const char* kPhotoExtension = ".jpg";
    static constexpr const char* kSoundExtension = ".ogg";

    // The folders under an empty root until the boot names one: rows read before a
    // boot (tools, fuzzing) still get paths, never a missing folder.
    void Ctor() { BootInit(ri2var::StringEmpty()); }
    void BootInit(String* resourceDir);
    String* get_ResourceDir() { return _resourceDir; }
    DefaultDirInfo* get_CharacterDirInfo() { return _characterDirInfo; }
    DefaultDirInfo* get_BgDirInfo() { return _bgDirInfo; }
    DefaultDirInfo* get_EventDirInfo() { return _eventDirInfo; }
    DefaultDirInfo* get_SpriteDirInfo() { return _spriteDirInfo; }
    DefaultDirInfo* get_ThumbnailDirInfo() { return _thumbnailDirInfo; }
    DefaultDirInfo* get_BgmDirInfo() { return _bgmDirInfo; }
    DefaultDirInfo* get_SeDirInfo() { return _seDirInfo; }
    DefaultDirInfo* get_AmbienceDirInfo() { return _ambienceDirInfo; }
    DefaultDirInfo* get_VoiceDirInfo() { return _voiceDirInfo; }
    // The resource folder joined with the directory and the file name (either may
    // be empty), each kept inside what comes before it; "" (logged) when a part
    // written in a sheet would lead out.
    String* UnderResourceDir(String* directory, String* fileName);
    // The voice's path in the current language's voice folder (unless voices are
    // not localised).
    String* GetLocalizeVoiceFilePath(String* fileName);

    static void Describe(ri2var::ClassBuilder<AdvBootSetting>& c);
};
} // namespace Zurad
