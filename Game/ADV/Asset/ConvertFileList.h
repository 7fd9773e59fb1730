#pragma once

// Lists of converted files (asset bundles and encoded files) with their versions,
// content hashes and dependencies per bundle target platform, and the lookup
// of the entry that belongs to a path.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/IO.h"
#include "Game/ADV/AdvText.h"
#include "Game/ADV/Asset/AssetFileSettings.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Managed/Engine/AssetBundles/AssetBundle.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Utilities/Hash128.h"

#include <span>
#include <string>

namespace Zurad
{
struct ConvertFileInfoDictionary;
struct ConvertFileList;

struct ConvertFileInfo : System::Object
{
    String* _name;
    int32_t _version;
    RovedEngine::Hash128 _hash;
    StringArray* _allDependencies;
    StringArray* _directDependencies;
    ConvertFileInfoDictionary* _owner;

    void Ctor() {}
    // Version 0, a zero hash and no dependencies.
    void Ctor(String* name, ConvertFileInfoDictionary* owner);
    // Version 0 with the manifest's hash and dependencies of the name.
    void Ctor(String* name, RovedEngine::AssetBundleManifest* manifest, ConvertFileInfoDictionary* owner);
    void Ctor(BinaryReader* reader, ConvertFileInfoDictionary* owner);

    String* get_Name() { return _name; }
    void set_Name(String* name) { _name = name; }
    int32_t get_Version() { return _version; }
    void set_Version(int32_t version) { _version = version; }
    RovedEngine::Hash128 get_Hash() { return _hash; }
    void set_Hash(RovedEngine::Hash128 hash) { _hash = hash; }
    StringArray* get_AllDependencies() { return _allDependencies; }
    void set_AllDependencies(StringArray* names) { _allDependencies = names; }
    StringArray* get_DirectDependencies() { return _directDependencies; }
    void set_DirectDependencies(StringArray* names) { _directDependencies = names; }
    ConvertFileInfoDictionary* get_Owner() { return _owner; }
    void set_Owner(ConvertFileInfoDictionary* owner) { _owner = owner; }
    // The owner list's folder combined with the name.
    String* get_FilePath();
    void IncrementVersion() { ++_version; }
    // The manifest's hash of the entry's name: when it changed, the version goes
    // up by one and the hash and both dependency lists are taken from it.
    bool UpdateFromManifest(RovedEngine::AssetBundleManifest* manifest);

    void Read(BinaryReader* reader);
    void Write(BinaryWriter* writer);
    void AppendSummary(std::u16string& text);
    void AppendDetails(std::u16string& text);

    static void Describe(ri2var::ClassBuilder<ConvertFileInfo>& c);
};

using ConvertFileInfoList = System::Collections::Generic::List<ConvertFileInfo*>;
using ConvertFileInfoLookup = System::Collections::Generic::Dictionary<String*, ConvertFileInfo*>;

// Entries by name, enumerated in the order they were added.
struct ConvertFileInfoDictionary : System::Object
{
    ConvertFileInfoList* _values;
    ConvertFileInfoLookup* _lookup;
    ConvertFileList* _ownerList;
    String* _platform;

    void Ctor(ConvertFileList* ownerList, String* platform);
    ConvertFileList* get_OwnerList() { return _ownerList; }
    String* get_Platform() { return _platform; }
    String* get_DirectoryPath();
    ConvertFileInfoList* get_Values() { return _values; }
    int32_t get_Count() { return _values->get_Count(); }
    // A name already present raises ArgumentException.
    void Add(ConvertFileInfo* info);
    bool TryGetValue(String* name, ConvertFileInfo*& info);

    void Read(BinaryReader* reader);
    void Write(BinaryWriter* writer);
    void AppendSummary(std::u16string& text);
    void AppendDetails(std::u16string& text);

    static void Describe(ri2var::ClassBuilder<ConvertFileInfoDictionary>& c);
};

using ConvertFileInfoDictionaryList = System::Collections::Generic::List<ConvertFileInfoDictionary*>;

struct ConvertFileList : System::Object
{
    static constexpr int32_t MagicID = FileIOManager::ToMagicID(u'c', u'n', u'f', u'l');

    ConvertFileInfoDictionaryList* _dictionaries;
    String* _filePath;
    String* _directory;

    void Ctor(String* filePath);
    ConvertFileInfoDictionaryList* get_Dictionaries() { return _dictionaries; }
    String* get_FilePath() { return _filePath; }
    String* get_Directory() { return _directory; }
    ConvertFileInfoDictionary* FindDictionary(String* platform);
    // A platform already present raises ArgumentException.
    void AddDictionary(ConvertFileInfoDictionary* dictionary);
    bool TryGetConvertFileInfo(String* path, AssetFileConversion conversion, ConvertFileInfo*& info);

    // A wrong magic or version raises an exception; the dictionaries read before stay.
    void Read(BinaryReader* reader);
    void Write(BinaryWriter* writer);
    String* ToDebugString(bool details);

    static void Describe(ri2var::ClassBuilder<ConvertFileList>& c);
};

using ConvertFileListList = System::Collections::Generic::List<ConvertFileList*>;

struct ConvertFileListManager : RovedEngine::MonoBehaviour
{
    StringList* _urlList;
    StringList* _localList;
    ConvertFileListList* _lists;
    bool _isLoadEnd;
    System::Collections::Generic::List<System::Object*>* _loadingFiles; // AssetFile objects

    void Ctor();
    // Adds the paths, then reads every list; the callback runs when all are read.
    void Load(std::span<String* const> paths, int32_t version, System::Action<>* onLoaded);
    void StartLoad(int32_t version, System::Action<>* onLoaded);
    bool IsLoading();
    bool get_IsLoadEnd() { return _isLoadEnd; }
    void set_IsLoadEnd(bool value) { _isLoadEnd = value; }
    StringList* get_UrlList() { return _urlList; }
    StringList* get_LocalList() { return _localList; }
    ConvertFileListList* get_Lists() { return _lists; }
    // Splits the non-empty paths into addresses and streaming-assets paths.
    void AddPaths(std::span<String* const> paths);
    // Reads one list from its bytes and keeps it; a bad list throws and is not kept.
    ConvertFileList* ReadList(String* filePath, ByteArray* bytes);
    // The first read list that has an entry for the path answers.
    bool TryGetConvertFileInfo(String* path, AssetFileConversion conversion, ConvertFileInfo*& info);

    static void Describe(ri2var::ClassBuilder<ConvertFileListManager>& c);

private:
    ri2var::Coroutine LoadAsync(int32_t version, System::Action<>* onLoaded);
};
} // namespace Zurad
