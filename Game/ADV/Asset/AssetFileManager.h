#pragma once

// The one place asset files come from: a file per path, load requests queued by
// priority with a few loads at a time, retries of failed loads, and unloading
// of files no object uses once the loaded files pass a memory ceiling.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/AdvText.h"
#include "Game/ADV/Asset/AssetFile.h"
#include "Game/ADV/Asset/AssetFileCacheTable.h"
#include "Game/ADV/Asset/ConvertFileList.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

#include <span>

namespace Zurad
{
struct CustomLoadManager;
struct StaticAssetManager;

enum class AssetFileUnloadType : int32_t
{
    None = 0,
    WhenObjectUnloaded = 1,
    Always = 2,
};
std::span<const System::EnumMember> EnumMembers(AssetFileUnloadType);
void Describe(ri2var::ClassBuilder<AssetFileUnloadType>& c);

using AssetFileTable = System::Collections::Generic::Dictionary<String*, AssetFile*>;
using AssetFileSizes = System::Collections::Generic::Dictionary<AssetFile*, int32_t>;
using PriorityList = System::Collections::Generic::List<int32_t>;

// What a file that failed takes instead, when the game wants to go on.
struct AssetFileDummySettings : System::Object
{
    bool _isUseDummy;
    bool _isOutPutErrorLog;
    IAdvTexture* _texture;
    IAdvAudioClip* _sound;
    String* _text;
    ByteArray* _bytes;
    RovedEngine::Object* _object;

    void Ctor()
    {
        _isOutPutErrorLog = true;
        _bytes = ri2var::NewArray<uint8_t>(0);
    }
    static void Describe(ri2var::ClassBuilder<AssetFileDummySettings>& c);
};

struct AssetFileManager : RovedEngine::MonoBehaviour
{
    static constexpr const char* kInstanceObjectName = "AssetFileManager";
    static constexpr float kMaxErrorRetryDelaySeconds = 30.0f;
    // While loads go on, cache writes reach the table file at most this often.
    static constexpr float kCacheTableSaveIntervalSeconds = 1.0f;
    static inline AssetFileManager* s_Instance; // static storage: seen by the collector
    static inline bool s_IsEditorErrorCheck;

    // ---- Settings ----
    FileIOManager* _fileIOManager;
    float _timeOutDownload;
    int32_t _autoRetryCountOnDonwloadError;
    int32_t _loadFileMax;
    float _rangeOfFilesOnTheMemoryMB;
    float _unloadSizeMB;
    bool _skipCacheTable;
    String* _cacheDirectoryName;
    String* _cacheTableFileName;
    AssetFileUnloadType _unloadType;
    bool _isDebugLog;
    bool _isReadableCacheNames;
    bool _isDeleteTypedCachesAtStart;
    bool _isDeleteAllCachesAtStart;
    AssetFileManagerSettings* _settings;
    AssetFileDummySettings* _dummySettings;

    // ---- Run-time state ----
    int32_t _totalMemorySize;
    int32_t _usingMemorySize;
    AssetFileList* _loadingList;
    // Files taken from the front of the waiting list are cleared in place and
    // dropped in batches, so that taking the next file moves no other: entries
    // before the head are empty (null).
    AssetFileList* _waitingList;
    int32_t _waitingHead;
    AssetFileSizes* _waitingFiles;    // the waiting files, for membership without a walk
    PriorityList* _waitingPriorities; // the priority of each waiting file, in the same order
    // Waiting files of each of the four priorities, and of any other value.
    ri2var::Array<int32_t>* _waitingPriorityCounts;
    int32_t _waitingOtherPriorityCount;
    AssetFileList* _usingList;
    AssetFileList* _unusedList;
    AssetFileList* _runningList; // files whose load coroutine runs now: never two at once
    // The size each file of the using and unused lists was last counted at, so
    // that a change recounts one file rather than all of them.
    AssetFileSizes* _usingSizes;
    AssetFileSizes* _unusedSizes;
    // The walk for unused files is skipped while no loadable file can have
    // become unused since the last one (see LoadableAssetFile's notice count)
    // and every file in use is a loadable one.
    uint32_t _unusedNoticesSeen;
    bool _isUnusedWalkDone;
    int32_t _otherFilesInUse; // files of the using list that are not loadable files
    AssetFileTable* _fileTable;
    AssetFileCacheTable* _cacheTable;
    AssetFileAction* _loadErrorCallback;
    AssetFile* _errorFile; // the file whose failure the dialog shows
    ConvertFileListManager* _convertFileListManager;
    StaticAssetManager* _staticAssetManager;
    CustomLoadManager* _customLoadManager;
    int32_t _engineSweepCount;
    float _lastCacheTableSaveTime; // real time since start-up
    // The asset-bundle manifests to read first, with their version (set by the launchers).
    StringList* _manifestPaths;
    int32_t _manifestVersion;

    void Ctor();
    void Awake();
    void Boot();
    void LateUpdate();
    void OnDisable();

    // ---- Static facade ----
    static AssetFileManager* GetInstance();
    static AssetFile* GetFileCreateIfMissing(String* path) { return GetFileCreateIfMissing(path, nullptr); }
    // The row that names the file travels with a file made here as its setting data.
    static AssetFile* GetFileCreateIfMissing(String* path, StringGridRow* settingData);
    static AssetFile* Load(AssetFile* file, System::Object* user) { return GetInstance()->RequestLoad(file, user); }
    static AssetFile* LoadByPath(String* path, System::Object* user);
    static AssetFile* LoadByPathAndVersion(String* path, int32_t version, System::Object* user);
    static void Lookahead(AssetFile* file, System::Object* user) { GetInstance()->RequestLookahead(file, user); }
    static void LookaheadByPath(String* path, System::Object* user)
    {
        Lookahead(GetFileCreateIfMissing(path), user);
    }
    static AssetFile* BackgroundLoadByPath(String* path, System::Object* user)
    {
        return BackgroundLoad(GetFileCreateIfMissing(path), user);
    }
    static AssetFile* BackgroundLoad(AssetFile* file, System::Object* user)
    {
        return GetInstance()->RequestBackground(file, user);
    }
    static void PreloadFile(AssetFile* file) { GetInstance()->RequestPreload(file); }
    static void Preload(String* path);
    static bool IsLoadEndForeground() { return GetInstance()->IsLoadEnd(1); }
    static bool IsLoadEndAll() { return GetInstance()->IsLoadEnd(3); }
    // The file failed more often than the automatic retries: only a retry after a
    // delay (or the player's answer to the error dialog) may still bring it in.
    static bool IsLoadGivenUp(AssetFile* file)
    {
        return file->get_IsLoadError() && file->get_RetryCount() > GetInstance()->_autoRetryCountOnDonwloadError;
    }
    static int32_t CountLoadingForeground() { return GetInstance()->CountLoading(1); }
    static int32_t CountLoadingAll() { return GetInstance()->CountLoading(3); }
    static int32_t GetMaxMemorySize();
    static int32_t GetKeepMemorySize();
    static int32_t GetTotalMemorySize() { return GetInstance()->_totalMemorySize; }
    static int32_t GetUsingMemorySize() { return GetInstance()->_usingMemorySize; }
    static void SetSkipCacheTable(bool skip) { GetInstance()->_skipCacheTable = skip; }
    static void SetResourceLoadType(AssetFileLoadType type) { GetInstance()->_settings->set_LoadType(type); }
    // Keeps the manifest paths and starts reading them as convert-file lists.
    static void InitManifests(StringList* paths, int32_t version);
    StringList* get_ManifestPaths() { return _manifestPaths; }
    int32_t get_ManifestVersion() { return _manifestVersion; }
    static void AddExtensions(AssetFileType type, std::span<String* const> extensions)
    {
        GetInstance()->_settings->AddExtensions(type, extensions);
    }
    static bool IsConvertFileListReady() { return GetInstance()->get_ConvertFileListManager()->get_IsLoadEnd(); }
    static void SetLoadErrorCallback(AssetFileAction* callback) { GetInstance()->_loadErrorCallback = callback; }
    static bool get_IsEditorErrorCheck() { return s_IsEditorErrorCheck; }
    static void set_IsEditorErrorCheck(bool value) { s_IsEditorErrorCheck = value; }
    static void DeleteCacheFile(String* path) { GetInstance()->get_CacheTable()->DeleteCache(path); }
    static void DeleteCacheFileByType(AssetFileType type) { GetInstance()->get_CacheTable()->DeleteCacheByType(type); }
    static void DeleteCacheFileAll() { GetInstance()->get_CacheTable()->DeleteCacheAll(); }
    static void ReloadFile(AssetFile* file) { GetInstance()->RetryLoad(file); }

    // ---- Instance operations ----
    FileIOManager* get_FileIOManager();
    AssetFileCacheTable* get_CacheTable();
    ConvertFileListManager* get_ConvertFileListManager();
    StaticAssetManager* get_StaticAssetManager();
    // The game's file maker, made when missing.
    CustomLoadManager* GetCustomLoadManager();
    // Unload order: the file made unused first goes first.
    static int32_t CompareUnloadOrder(AssetFile* a, AssetFile* b);
    static bool ContainsStaticAsset(RovedEngine::Object* asset);
    AssetFileManagerSettings* get_Settings() { return _settings; }
    // When unloading unused files also sweeps the engine's unused assets.
    AssetFileUnloadType get_UnloadType() { return _unloadType; }
    void set_UnloadType(AssetFileUnloadType type) { _unloadType = type; }
    AssetFileDummySettings* get_DummySettings() { return _dummySettings; }
    // Reads the convert-file lists (addresses or streaming-assets paths); every
    // known file looks its entry up again when they are read.
    void StartConvertFileLists(std::span<String* const> paths, int32_t version);
    static void LoadConvertFileLists(std::span<String* const> paths, int32_t version)
    {
        GetInstance()->StartConvertFileLists(paths, version);
    }
    AssetFileAction* get_LoadErrorCallback();
    void set_LoadErrorCallback(AssetFileAction* callback) { _loadErrorCallback = callback; }
    AssetFileList* get_LoadingList() { return _loadingList; }
    AssetFileList* get_WaitingList();
    AssetFileList* get_UsingList() { return _usingList; }
    AssetFileList* get_UnusedList() { return _unusedList; }
    int32_t get_EngineSweepCount() { return _engineSweepCount; }

    AssetFile* FindOrCreateFile(String* path, StringGridRow* settingData = nullptr);
    // Registers a file made elsewhere under its path; a registered path keeps its file.
    AssetFile* AddFile(String* path, AssetFile* file);
    AssetFile* RequestLoad(AssetFile* file, System::Object* user) { return Request(file, 0, user); }
    AssetFile* RequestLookahead(AssetFile* file, System::Object* user) { return Request(file, 1, user); }
    AssetFile* RequestBackground(AssetFile* file, System::Object* user) { return Request(file, 2, user); }
    void RequestPreload(AssetFile* file);
    bool IsLoadEnd(int32_t maxPriority);
    int32_t CountLoading(int32_t maxPriority);
    void CollectUnusedFiles();
    void UnloadUnusedIfOverBudget();
    void UnloadAllUnused();
    void UnloadUnusedFiles(int32_t bytesToRelease);
    // Counts every file of the using and unused lists afresh.
    void RecalcMemorySize();
    void OnConvertFileListsLoaded();
    // Shows the failure in the system dialog and pauses every load until it is
    // closed. Without a dialog the file is tried again after a delay that doubles
    // with each failure, so a file that keeps failing does not spin.
    void OnLoadError(AssetFile* file);
    // Loading goes on: the failed file is tried again, and the files whose loads
    // the pause stopped start theirs again.
    void OnErrorDialogClosed();
    AssetFile* get_ErrorFile() { return _errorFile; }
    // Tries the file again: in its slot when it holds one, else through the queue.
    void RetryLoad(AssetFile* file);

    static void Describe(ri2var::ClassBuilder<AssetFileManager>& c);

private:
    AssetFile* Request(AssetFile* file, int32_t priority, System::Object* user);
    void AddToUsing(AssetFile* file);
    void AddToWaiting(AssetFile* file);
    bool RemoveFromWaiting(AssetFile* file);
    void RemoveFromWaitingAt(int32_t index);
    int32_t CountWaiting() { return _waitingList->get_Count() - _waitingHead; }
    void DropTakenWaiting();
    void CountWaitingPriority(int32_t priority, int32_t change);
    // Brings the sums up to date with the file's present size (a file of neither list counts nothing).
    void RecountMemory(AssetFile* file);
    void TryStartLoad(AssetFile* file);
    void StartNextWaiting();
    void StartLoadRoutine(AssetFile* file);
    ri2var::Coroutine CreateLoadRoutine(AssetFile* file);
    ri2var::Coroutine RetryAfterDelay(AssetFile* file, float seconds);
    void OnFileLoadError(AssetFile* file);
    void SaveCacheTable();
};
} // namespace Zurad
