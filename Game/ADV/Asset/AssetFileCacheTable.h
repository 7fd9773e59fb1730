#pragma once

// The asset cache's bookkeeping: one record per registered path, which of them
// have a downloaded copy in the cache folder (of which version, in which file),
// and the table file that keeps this between runs.

#include "Game/ADV/AdvText.h"
#include "Game/ADV/Asset/AssetFileInfo.h"
#include "Game/ADV/File/AdvAudio.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/FileIOManager.h"

namespace Zurad
{
struct LoadableAssetFile;
struct StringGridRow;

// The owning manager's settings that the table follows.
struct AssetFileCacheOptions
{
    bool skipCacheTable = false;
    bool debugLog = false;
    bool readableCacheNames = false;
    bool deleteAllCachesAtStart = false;
    bool deleteTypedCachesAtStart = false; // Text, Bytes and Csv copies
    // A cache write leaves the table file to the owner's next SavePending
    // rather than rewriting it at once (deletions still save at once).
    bool deferWriteSaves = false;
};

struct AssetFileCacheTable : SerializableDictionaryBase
{
    static constexpr int32_t kVersion = 2;
    static constexpr int32_t kVersionOldRecords = 1;
    static constexpr int32_t MagicID = FileIOManager::ToMagicID(u'C', u'a', u'c', u'h');

    int32_t _cacheNumber;
    bool _isSavePending; // a cache write not yet in the table file
    FileIOManager* _fileIO;
    String* _cacheFolder;
    String* _tablePath;
    AssetFileCacheOptions _options;

    // The folder and table file are named under the framework's temporary-cache folder.
    void Ctor(FileIOManager* fileIO, String* cacheFolderName, String* tableFileName, AssetFileCacheOptions options);
    FileIOManager* get_FileIOManager() { return _fileIO; }
    String* get_CacheFolder() { return _cacheFolder; }
    void set_CacheFolder(String* folder) { _cacheFolder = folder; }
    String* get_TablePath() { return _tablePath; }
    void set_TablePath(String* path) { _tablePath = path; }
    int32_t get_CacheNumber() { return _cacheNumber; }
    AssetFileCacheOptions& get_Options() { return _options; }

    // Reads the table file; a missing or unreadable one leaves the table empty.
    void Boot(AssetFileManagerSettings* settings, ConvertFileListManager* convertFiles);
    void Read(BinaryReader* reader, AssetFileManagerSettings* settings, ConvertFileListManager* convertFiles);
    void Write(BinaryWriter* writer);
    void Save();
    bool get_IsSavePending() { return _isSavePending; }
    // Saves when a deferred cache write is not in the table file yet.
    void SavePending();

    AssetFileInfo* FindInfo(String* key);
    // A new loadable file of the path's record, the record made when missing.
    // The table keeps the records only; the manager keeps the files.
    LoadableAssetFile* GetFileCreateIfMissing(String* path, AssetFileManagerSettings* settings,
                                              StringGridRow* settingData, ConvertFileListManager* convertFiles);
    // Gives the file's record the next cache file and writes the file's
    // downloaded bytes (its clip, for a plain sound) there in the form its
    // conversion asks for; saves the table on success.
    bool WriteCacheFile(LoadableAssetFile* file);
    void DeleteCache(String* key);
    void DeleteCacheByType(AssetFileType type);
    void DeleteCacheAll();
    void ResetCacheFiles();
    void RefreshConvertFileInfos(ConvertFileListManager* convertFiles);

    static void Describe(ri2var::ClassBuilder<AssetFileCacheTable>& c);
};
} // namespace Zurad
