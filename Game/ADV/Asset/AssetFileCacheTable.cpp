/*
 * Keeps one AssetFileInfo record for each registered path and stores the cached ones in a table
 * file between runs. Boot fills the table from that file, GetFileCreateIfMissing looks up or makes
 * the record behind each new loadable file, and WriteCacheFile stores downloaded bytes and updates
 * the record. The records hold the paths of the cache files, so deletions go through the records
 * before these are dropped. Writes may leave the table file behind until SavePending; deletions
 * save at once.
 */
#include "Game/ADV/Asset/AssetFileCacheTable.h"

#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/File/EngineApiWrapper.h"

#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Core/Debug.h"

#include <vector>

namespace Zurad
{
using ri2var::ClassBuilder;

// Only sets up paths and an empty list; Boot has to run before records from an earlier run are
// known.
void AssetFileCacheTable::Ctor(FileIOManager* fileIO, String* cacheFolderName, String* tableFileName,
                               AssetFileCacheOptions options)
{
    SerializableDictionaryBase::Ctor();
    _list = ri2var::New<KeyValueList>();
    _fileIO = fileIO;
    _cacheFolder = FilePathUtil::Combine({FileIOManagerBase::get_SdkTemporaryCachePath(), cacheFolderName});
    _tablePath = FilePathUtil::Combine({FileIOManagerBase::get_SdkTemporaryCachePath(), tableFileName});
    _options = options;
}

// ---- The table file ----

void AssetFileCacheTable::Boot(AssetFileManagerSettings* settings, ConvertFileListManager* convertFiles)
{
    // Starts from an empty table, so a second Boot does not mix old records with those read. With
    // skipCacheTable the file is not read at all.
    Clear();
    if (!_options.skipCacheTable &&
        !_fileIO->ReadDecode(_tablePath, [&](BinaryReader* reader) { Read(reader, settings, convertFiles); }))
        Clear(); // no half-read table
    // Comes after reading, because the files to delete are found through the records. Deleting
    // everything takes precedence over deleting by type.
    if (_options.deleteAllCachesAtStart)
        DeleteCacheAll();
    else if (_options.deleteTypedCachesAtStart)
        for (AssetFileType type : {AssetFileType::Text, AssetFileType::Bytes, AssetFileType::Csv})
            DeleteCacheByType(type);
}

void AssetFileCacheTable::Read(BinaryReader* reader, AssetFileManagerSettings* settings,
                               ConvertFileListManager* convertFiles)
{
    // Checked before any field changes, so a foreign file leaves the cache number as it was.
    if (reader->ReadInt32() != MagicID)
        ri2var::Throw<System::IO::IOException>("Not an asset cache table: the file does not start with its magic id.");
    // Both record layouts can be read, but Write puts out kVersion alone, so an old table takes
    // the new form at its next save.
    int32_t version = reader->ReadInt32();
    if (version != kVersion && version != kVersionOldRecords)
        ri2var::Throw<System::IO::IOException>(
            Utf8(LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)})).c_str());
    _cacheNumber = reader->ReadInt32();
    // Records follow one another without lengths or separators, so each reader must consume
    // exactly the fields of its version.
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        AssetFileInfo* info = version == kVersion ? AssetFileInfo::ReadFrom(reader, settings, convertFiles)
                                                  : AssetFileInfo::ReadOld(reader, settings, convertFiles);
        // The table is a file like any other: a copy it places outside the cache
        // folder is neither read nor deleted.
        if (info->ConfineCachePath(_cacheFolder))
            Add(info);
    }
}

void AssetFileCacheTable::Write(BinaryWriter* writer)
{
    writer->Write(MagicID);
    writer->Write(kVersion);
    writer->Write(_cacheNumber);
    // Counts with the same test as the writing loop below, since Read trusts this number: of five
    // records with three cached, it writes 3 and three records. Those without a copy are left out
    // and made again when their path is asked for.
    int32_t count = 0;
    for (SerializableDictionaryKeyValue* entry : *get_List())
        count += static_cast<AssetFileInfo*>(entry)->get_IsCached() ? 1 : 0;
    writer->Write(count);
    for (SerializableDictionaryKeyValue* entry : *get_List())
        if (static_cast<AssetFileInfo*>(entry)->get_IsCached())
            static_cast<AssetFileInfo*>(entry)->Write(writer);
}

void AssetFileCacheTable::SavePending()
{
    if (_isSavePending)
        Save();
}

void AssetFileCacheTable::Save()
{
    // Save writes the whole table, so it covers a deferred cache write too and the mark can go.
    _isSavePending = false;
    _fileIO->CreateDirectory(_tablePath);
    _fileIO->WriteEncode(_tablePath, [this](BinaryWriter* writer) { Write(writer); });
    EngineApiWrapper::SetNoBackupFlag(_tablePath);
}

// ---- Records and cache files ----

AssetFileInfo* AssetFileCacheTable::FindInfo(String* key)
{
    // Keys are stored without credentials, so an address with a user name and password finds the
    // same record as the one without. A null key gives null.
    SerializableDictionaryKeyValue* entry = nullptr;
    return key != nullptr && TryGetEntry(FilePathUtil::WithoutCredentials(key), entry)
               ? static_cast<AssetFileInfo*>(entry)
               : nullptr;
}

LoadableAssetFile* AssetFileCacheTable::GetFileCreateIfMissing(String* path, AssetFileManagerSettings* settings,
                                                               StringGridRow* settingData,
                                                               ConvertFileListManager* convertFiles)
{
    AssetFileInfo* info = FindInfo(path);
    if (info == nullptr)
    {
        // The error is only logged: a null or empty path still gets a record and a file, so the
        // caller receives an object in every case.
        if (path == nullptr || path->get_Length() == 0)
            RovedEngine::Debug::LogError(OrEmpty(path));
        info = ri2var::New<AssetFileInfo>(OrEmpty(path), settings, convertFiles);
        Add(info);
    }
    else if (path != nullptr && !String::op_Equality(info->get_FileName(), path))
        info->UseFileName(path); // a record read from the table file carries no credentials
    return ri2var::New<LoadableAssetFile>(this, info, settingData, _fileIO);
}

bool AssetFileCacheTable::WriteCacheFile(LoadableAssetFile* file)
{
    AssetFileInfo* info = file->get_FileInfo();
    ByteArray* bytes = file->get_CacheBytes();
    // The bytes are required even for a plain sound, though its clip is what gets written.
    if (_options.skipCacheTable || bytes == nullptr)
        return false;
    if (_options.debugLog)
        RovedEngine::Debug::Log(
            Concat({Str("Writing the cache of "), info->get_Key(), Str(" version "), ToText(info->get_Version()),
                    Str(" over cached version "), ToText(info->get_CacheVersion())}));
    // Compares the record itself, not just the key, so the table ends up holding the one this file
    // uses.
    if (FindInfo(info->get_Key()) != info)
        Add(info); // a record dropped with its bad copy comes back with the new one
    // Raised before the name is made and not lowered on failure, so a number is not handed out
    // twice before a reset: after 7, this write takes 8 even if it fails.
    ++_cacheNumber;
    file->SetCachePath(_cacheNumber, _cacheFolder, _options.readableCacheNames);
    String* path = info->get_CachePath();
    // SetCachePath leaves the path empty when the file's source is not the server; there is
    // nothing to write then.
    if (path->get_Length() == 0)
        return false;
    _fileIO->CreateDirectory(path);
    bool written = false;
    // Plain data is encoded on its way to disk: textures without compression, sounds from the
    // clip, other types from the bytes. A sound without a clip counts as a failed write.
    if (info->get_Conversion() == AssetFileConversion::Plain)
    {
        if (info->get_FileType() == AssetFileType::Texture)
            written = _fileIO->WriteEncodeNoCompress(path, bytes);
        else if (info->get_FileType() == AssetFileType::Sound)
            written = file->_sound != nullptr && _fileIO->WriteSound(path, file->_sound);
        else
            written = _fileIO->WriteEncode(path, bytes);
    }
    else
        written = _fileIO->Write(path, bytes); // converted data is already encoded
    EngineApiWrapper::SetNoBackupFlag(path);
    if (!written)
    {
        if (_options.debugLog)
            RovedEngine::Debug::LogError(Concat({Str("The cache file could not be written: "), path}));
        return false;
    }
    if (_options.deferWriteSaves)
        _isSavePending = true;
    else
        Save();
    // Reached only after the new copy is written, so a failed write leaves the old file on disk.
    file->DeleteOldCache();
    return true;
}

void AssetFileCacheTable::DeleteCache(String* key)
{
    if (AssetFileInfo* info = FindInfo(key))
    {
        info->DeleteCache();
        Remove(key);
    }
    // Runs even when no record matched, which also brings a deferred cache write into the table
    // file.
    Save();
}

void AssetFileCacheTable::DeleteCacheByType(AssetFileType type)
{
    // The keys are gathered first because Remove changes the list that the loop walks.
    std::vector<String*> keys;
    for (SerializableDictionaryKeyValue* entry : *get_List())
        if (static_cast<AssetFileInfo*>(entry)->get_FileType() == type)
            keys.push_back(entry->get_Key());
    for (String* key : keys)
    {
        FindInfo(key)->DeleteCache();
        Remove(key);
    }
    Save();
}

void AssetFileCacheTable::DeleteCacheAll()
{
    // The files go first: once the records are cleared, their paths are lost.
    ResetCacheFiles();
    Clear();
    Save();
}

void AssetFileCacheTable::ResetCacheFiles()
{
    // The records stay in the table, each reset to having no copy, and the next cache write is
    // number 1 again. The table file is not saved here.
    for (SerializableDictionaryKeyValue* entry : *get_List())
        static_cast<AssetFileInfo*>(entry)->DeleteCache();
    _cacheNumber = 0;
}

void AssetFileCacheTable::RefreshConvertFileInfos(ConvertFileListManager* convertFiles)
{
    // Records made before the convert-file list was loaded skipped this lookup in Init, so they
    // catch up here.
    for (SerializableDictionaryKeyValue* entry : *get_List())
        static_cast<AssetFileInfo*>(entry)->RefreshConvertFileInfo(convertFiles);
}

void AssetFileCacheTable::Describe(ClassBuilder<AssetFileCacheTable>& c)
{
    c.Name("Zurad", "AssetFileCacheTable").Parent<SerializableDictionaryBase>();
}
} // namespace Zurad
