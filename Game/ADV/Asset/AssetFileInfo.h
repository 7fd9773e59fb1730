#pragma once

// One record per asset path: where it loads from, how its address is built, its
// version and its cached copy, and its binary form in the cache table. Also the
// bundle target of the running platform, whose name is the bundles' folder name.

#include "External/ManagedRuntime/IO.h"
#include "Game/ADV/AdvText.h"
#include "Game/ADV/Asset/AssetFileSettings.h"
#include "Game/ADV/Asset/ConvertFileList.h"
#include "Game/ADV/File/BinaryUtil.h"

#include <span>

namespace Zurad
{
enum class AssetFileLoadFlags : int32_t
{
    None = 0,
    Streaming = 1,
    Sound3D = 2,
    TextureMipmap = 4,
    Tsv = 8,
};
std::span<const System::EnumMember> EnumMembers(AssetFileLoadFlags);
void Describe(ri2var::ClassBuilder<AssetFileLoadFlags>& c);
inline AssetFileLoadFlags operator|(AssetFileLoadFlags a, AssetFileLoadFlags b)
{
    return AssetFileLoadFlags(int32_t(a) | int32_t(b));
}
inline bool HasFlag(AssetFileLoadFlags flags, AssetFileLoadFlags flag)
{
    return (int32_t(flags) & int32_t(flag)) != 0;
}

enum class AssetBundleTargetFlags : int32_t
{
    None = 0,
    Android = 1,
    iOS = 2,
    WebPlayer = 4,
    WebGL = 8,
    Windows = 16,
    OSX = 32,
};
std::span<const System::EnumMember> EnumMembers(AssetBundleTargetFlags);
void Describe(ri2var::ClassBuilder<AssetBundleTargetFlags>& c);

struct AssetBundleHelper : System::Object
{
    // The bundle target of an engine platform value; unknown ones log and give 0.
    static AssetBundleTargetFlags GetTarget(int32_t platform);
    static AssetBundleTargetFlags GetCurrentTarget();
    // The member name: the folder of the target's bundles and manifest.
    static String* GetTargetName(AssetBundleTargetFlags target);

    static void Describe(ri2var::ClassBuilder<AssetBundleHelper>& c);
};

struct AssetFileInfo : SerializableDictionaryKeyValue
{
    String* _fileName;
    ConvertFileInfo* _convertFileInfo;
    int32_t _version;
    int32_t _cacheVersion;
    String* _cachePath;
    String* _oldCachePath;
    AssetFileSetting* _setting;
    AssetFileSource _source;
    AssetFileLoadFlags _loadFlags;

    void Ctor(String* path, AssetFileManagerSettings* settings, ConvertFileListManager* convertFiles);
    // The current record: key, cache version, cache path; the rest is recomputed.
    static AssetFileInfo* ReadFrom(BinaryReader* reader, AssetFileManagerSettings* settings,
                                   ConvertFileListManager* convertFiles);
    // The older record: key, an unused int, cache version, cache path, an unused int.
    static AssetFileInfo* ReadOld(BinaryReader* reader, AssetFileManagerSettings* settings,
                                  ConvertFileListManager* convertFiles);
    void Write(BinaryWriter* writer);
    void Init(String* path, AssetFileManagerSettings* settings, ConvertFileListManager* convertFiles);

    String* get_FileName() { return _fileName; }
    // The address to fetch for the same key: a stored record comes back without
    // the user name and password the caller's address carries.
    void UseFileName(String* path) { _fileName = path; }
    ConvertFileInfo* get_ConvertFileInfo() { return _convertFileInfo; }
    int32_t get_Version() { return _version; }
    int32_t get_CacheVersion() { return _cacheVersion; }
    String* get_CachePath() { return _cachePath; }
    String* get_OldCachePath() { return _oldCachePath; }
    AssetFileSetting* get_Setting() { return _setting; }
    AssetFileType get_FileType() { return _setting->get_FileType(); }
    AssetFileSource get_Source() { return _source; }
    AssetFileLoadFlags get_LoadFlags() { return _loadFlags; }
    // The audio type of the file name's extension (13 MPEG, 14 Ogg, 20 WAV).
    int32_t get_AudioType();
    void AddLoadFlags(AssetFileLoadFlags flags) { _loadFlags = _loadFlags | flags; }
    bool get_IsSound3D() { return HasFlag(_loadFlags, AssetFileLoadFlags::Sound3D); }
    bool get_IsTextureMipmap() { return HasFlag(_loadFlags, AssetFileLoadFlags::TextureMipmap); }
    bool get_IsTsv() { return HasFlag(_loadFlags, AssetFileLoadFlags::Tsv); }

    // A negative version sticks: such a file is never taken from the cache.
    void MergeVersion(int32_t version);
    void RefreshConvertFileInfo(ConvertFileListManager* convertFiles);

    AssetFileConversion get_Conversion();
    bool get_IsAssetBundle() { return get_Conversion() == AssetFileConversion::AssetBundle; }
    bool get_IsServer() { return _source == AssetFileSource::Server || _source == AssetFileSource::ServerNoCache; }
    bool get_IsStreaming();
    bool get_IsCached() { return _cacheVersion >= 0 && View(_cachePath).size() > 0; }
    bool get_UseCache();
    bool get_IsNeedCacheWrite();
    bool get_IsNeedDownload();
    // Where the file is read from; null (logged) when its path leads outside its
    // folder (the streaming assets, the resources, the bundle list's folder).
    String* get_LoadPath();
    // Keeps a cache path read from the table inside the cache folder; false when
    // it leads outside (the record is not to be used).
    bool ConfineCachePath(String* cacheFolder);

    // The copy's path is always inside the cache folder: readable names keep the
    // address's host and path with '.', '..' and unsafe characters taken out.
    void SetCachePath(int32_t number, String* cacheFolder, bool readable);
    void DeleteCache();
    void DeleteOldCache();

    static void Describe(ri2var::ClassBuilder<AssetFileInfo>& c);
};
} // namespace Zurad
