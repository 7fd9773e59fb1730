/*
 * Finds, loads, retries and unloads asset files through one shared manager. A path becomes one
 * AssetFile in _fileTable, and a request puts that file in _usingList and then either gives it a
 * slot in _loadingList or parks it in _waitingList. LoadRoutine carries the load to its end, frees
 * the slot, starts the next waiting file and then checks the memory budget. Files found unused
 * move to _unusedList, from which they are unloaded in order until enough bytes are released.
 */
#include "Game/ADV/File/AssetFileManager.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/LoadableAssetFile.h"
#include "Game/ADV/File/StaticAssets.h"
#include "Managed/Engine/Coroutine.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/GameObject.h"
#include "Managed/Engine/Resources.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace Zurad
{
using ri2var::ClassBuilder;
using ri2var::kFieldPrivate;
using ri2var::kMethodPrivate;

namespace
{
// The numbers are the enum's underlying values, so they have to change together with
// AssetFileUnloadType.
constexpr System::EnumMember kAssetFileUnloadTypeMembers[] = {{u"None", 0}, {u"WhenObjectUnloaded", 1}, {u"Always", 2}};

String* FileVersionText(AssetFile* file)
{
    // A file named "bg" at version 3 reads "bg version 3" in the logs.
    return Concat({file->get_FileName(), Str(" version "), ToText(file->get_Version())});
}
} // namespace

std::span<const System::EnumMember> EnumMembers(AssetFileUnloadType)
{
    return kAssetFileUnloadTypeMembers;
}
void Describe(ClassBuilder<AssetFileUnloadType>& c)
{
    c.Name("Zurad", "AssetFileUnloadType");
}

// ---- Life ----

void AssetFileManager::Ctor()
{
    MonoBehaviour::Ctor();
    _timeOutDownload = 10.0f;
    // Counts immediate retries, not attempts: with 5, a file can fail six times before
    // OnLoadFailed is called.
    _autoRetryCountOnDonwloadError = 5;
    // Upper limit on files in _loadingList; further requests wait.
    _loadFileMax = 5;
    // Unloading starts above this total and then aims for the lower _unloadSizeMB, so the two form
    // a band. With equal values, nearly every load past the limit would trigger another unload.
    _rangeOfFilesOnTheMemoryMB = 64.0f;
    _unloadSizeMB = 32.0f;
    _cacheDirectoryName = Str("assets");
    _cacheTableFileName = Str("assets.cache");
    _unloadType = AssetFileUnloadType::WhenObjectUnloaded;
    _settings = ri2var::New<AssetFileManagerSettings>();
    _dummySettings = ri2var::New<AssetFileDummySettings>();
    _loadingList = ri2var::New<AssetFileList>();
    _waitingList = ri2var::New<AssetFileList>();
    _usingList = ri2var::New<AssetFileList>();
    _unusedList = ri2var::New<AssetFileList>();
    _runningList = ri2var::New<AssetFileList>();
    _fileTable = ri2var::New<AssetFileTable>();
}

void AssetFileManager::Awake()
{
    // The first manager keeps the shared place. A later one does not replace it, but still boots
    // its own cache table.
    if (!RovedEngine::Object::op_Implicit(s_Instance))
        s_Instance = this;
    Boot();
}

void AssetFileManager::Boot()
{
    get_CacheTable()->Boot(_settings, get_ConvertFileListManager());
}

AssetFileManager* AssetFileManager::GetInstance()
{
    // Tries the cheapest source first: the remembered manager, then one already in the scene, and
    // only then a new game object made to carry it.
    if (RovedEngine::Object::op_Implicit(s_Instance))
        return s_Instance;
    s_Instance = RovedEngine::Object::FindObjectOfType<AssetFileManager>();
    if (!RovedEngine::Object::op_Implicit(s_Instance))
        s_Instance = ri2var::New<RovedEngine::GameObject>(Str(kInstanceObjectName))->AddComponent<AssetFileManager>();
    return s_Instance;
}

FileIOManager* AssetFileManager::get_FileIOManager()
{
    if (_fileIOManager == nullptr)
    {
        // The key bytes are set up here, before the object can reach the cache table or a file.
        _fileIOManager = ri2var::New<FileIOManager>();
        _fileIOManager->InitCryptKeyBytes();
    }
    return _fileIOManager;
}

AssetFileCacheTable* AssetFileManager::get_CacheTable()
{
    if (_cacheTable == nullptr)
    {
        // The options are gathered when the table is first needed, so changing the debug, naming
        // or delete settings after that has no effect on an existing table.
        AssetFileCacheOptions options;
        options.skipCacheTable = _skipCacheTable;
        options.debugLog = _isDebugLog;
        options.readableCacheNames = _isReadableCacheNames;
        options.deleteAllCachesAtStart = _isDeleteAllCachesAtStart;
        options.deleteTypedCachesAtStart = _isDeleteTypedCachesAtStart;
        _cacheTable =
            ri2var::New<AssetFileCacheTable>(get_FileIOManager(), _cacheDirectoryName, _cacheTableFileName, options);
    }
    // Unlike the other options, this one is written again on every access, so a later change of
    // _skipCacheTable is picked up.
    _cacheTable->get_Options().skipCacheTable = _skipCacheTable;
    return _cacheTable;
}

ConvertFileListManager* AssetFileManager::get_ConvertFileListManager()
{
    if (!RovedEngine::Object::op_Implicit(_convertFileListManager))
        _convertFileListManager = ToolKit::GetComponentCreateIfMissing<ConvertFileListManager>(get_gameObject());
    return _convertFileListManager;
}

StaticAssetManager* AssetFileManager::get_StaticAssetManager()
{
    if (!RovedEngine::Object::op_Implicit(_staticAssetManager))
        _staticAssetManager = ToolKit::GetComponentCreateIfMissing<StaticAssetManager>(get_gameObject());
    return _staticAssetManager;
}

bool AssetFileManager::ContainsStaticAsset(RovedEngine::Object* asset)
{
    return GetInstance()->get_StaticAssetManager()->Contains(asset);
}

AssetFileAction* AssetFileManager::get_LoadErrorCallback()
{
    // Without a callback already set, OnLoadError is bound and kept, so a file that has used up
    // its immediate retries goes on to delayed ones.
    if (_loadErrorCallback == nullptr)
        _loadErrorCallback = ri2var::MakeDelegate<AssetFileAction, &AssetFileManager::OnLoadError>(this);
    return _loadErrorCallback;
}

// ---- Files by path ----

AssetFile* AssetFileManager::GetFileCreateIfMissing(String* path, StringGridRow* settingData)
{
    // In this mode the path is only checked: the result is null even for a good path, and neither
    // a manager nor a file is created.
    if (s_IsEditorErrorCheck)
    {
        if (OrEmpty(path)->Contains(Str(kForbiddenPathText)))
            RovedEngine::Debug::LogWarning(Concat({Str("The asset path "), path, Str(" climbs out of its folder")}));
        return nullptr;
    }
    return GetInstance()->FindOrCreateFile(path, settingData);
}

AssetFile* AssetFileManager::LoadByPath(String* path, System::Object* user)
{
    AssetFileManager* manager = GetInstance();
    return manager->RequestLoad(manager->FindOrCreateFile(path), user);
}

AssetFile* AssetFileManager::LoadByPathAndVersion(String* path, int32_t version, System::Object* user)
{
    AssetFileManager* manager = GetInstance();
    AssetFile* file = manager->FindOrCreateFile(path);
    // The version has to be set before the request, because RequestLoad may start the load at
    // once.
    file->set_Version(version);
    return manager->RequestLoad(file, user);
}

void AssetFileManager::Preload(String* path)
{
    AssetFileManager* manager = GetInstance();
    manager->RequestPreload(manager->FindOrCreateFile(path));
}

AssetFile* AssetFileManager::FindOrCreateFile(String* path, StringGridRow* settingData)
{
    AssetFile* file = nullptr;
    // The common case: a known path returns the same object, so all users of a path share one load
    // and one memory entry. settingData is ignored then.
    if (path != nullptr && _fileTable->TryGetValue(path, file))
        return file;
    if (OrEmpty(path)->Contains(Str(kForbiddenPathText)))
        RovedEngine::Debug::LogWarning(Concat({Str("The asset path "), path, Str(" climbs out of its folder")}));
    // Static assets take precedence over the cache and are stored under the path as given.
    if (StaticAssetFile* found = get_StaticAssetManager()->FindAssetFile(path, _settings, settingData))
        return AddFile(path, found);
    // This call also makes sure that _cacheTable exists, which the next statement uses directly.
    AssetFileInfo* info = get_CacheTable()->GetInfoCreateIfMissing(path, _settings, get_ConvertFileListManager());
    // The file is stored under the key of its cache info, not under the path argument, which is
    // why AddFile looks in the table again.
    return AddFile(info->get_Key(), ri2var::New<LoadableAssetFile>(_cacheTable, info, settingData, get_FileIOManager()));
}

AssetFile* AssetFileManager::AddFile(String* path, AssetFile* file)
{
    AssetFile* known = nullptr;
    // When the key is already taken, the earlier file wins and the one passed in is dropped.
    // Callers must go on with the returned file.
    if (_fileTable->TryGetValue(path, known))
        return known;
    _fileTable->Add(path, file);
    return file;
}

// ---- Queue ----

AssetFile* AssetFileManager::Request(AssetFile* file, int32_t priority, System::Object* user)
{
    if (file == nullptr)
        return nullptr;
    // The order matters: the file is in use before anything can collect it, and ReadyToLoad
    // receives the priority before TryStartLoad may queue the file, since StartNextWaiting
    // compares priorities.
    AddToUsing(file);
    file->ReadyToLoad(priority, user);
    TryStartLoad(file);
    return file;
}

void AssetFileManager::RequestPreload(AssetFile* file)
{
    // A file that needs no download is skipped unless it has a second load callback. A preload
    // does not enter _usingList, so it adds nothing to the memory totals until it is requested.
    if (file == nullptr || (!file->get_IsNeedDownload() && file->get_LoadCallbackSecond() == nullptr))
        return;
    file->ReadyToLoad(int32_t(AssetFileLoadPriority::Preload), nullptr);
    TryStartLoad(file);
}

void AssetFileManager::AddToUsing(AssetFile* file)
{
    if (!_usingList->Contains(file))
        _usingList->Add(file);
    _unusedList->Remove(file); // a released file comes back into use
    RecalcMemorySize();
}

void AssetFileManager::TryStartLoad(AssetFile* file)
{
    // A file that has finished its own load needs no slot; only the totals are refreshed.
    if (file->get_IsLoadEndOwn())
    {
        RecalcMemorySize();
        return;
    }
    // A file asked for again while it loads keeps its one load: queueing it as
    // well would load it a second time once a slot frees.
    if (_loadingList->Contains(file))
    {
        RecalcMemorySize();
        return;
    }
    if (_loadingList->get_Count() < _loadFileMax)
    {
        // The slot is taken before the routine starts, because LoadRoutine releases it by removing
        // the file from this list.
        _loadingList->Add(file);
        if (_isDebugLog)
            RovedEngine::Debug::Log(Concat(
                {Str("Load start "), FileVersionText(file), Str(" cache version "), ToText(file->get_CacheVersion())}));
        StartLoadRoutine(file);
    }
    else if (!_waitingList->Contains(file))
        _waitingList->Add(file);
    RecalcMemorySize();
}

void AssetFileManager::StartNextWaiting()
{
    if (_waitingList->get_Count() == 0)
        return;
    // The smallest number is the most urgent. The strict comparison keeps the earliest file among
    // equals: with priorities 2, 1, 1 the second file is chosen.
    AssetFile* next = _waitingList->get_Item(0);
    for (AssetFile* file : *_waitingList)
        if (file->get_Priority() < next->get_Priority())
            next = file;
    // Taken out of the queue first, so the file is never both waiting and loading.
    _waitingList->Remove(next);
    TryStartLoad(next);
}

void AssetFileManager::StartLoadRoutine(AssetFile* file)
{
    if (_runningList->Contains(file))
        return; // one load of a file at a time
    _runningList->Add(file);
    StartCoroutine(LoadRoutine(file));
}

ri2var::Coroutine AssetFileManager::LoadRoutine(AssetFile* file)
{
    // Resumes once the file's own load routine has ended, whether it succeeded or failed.
    co_yield StartCoroutine(file->LoadAsync(_timeOutDownload));
    // This must come before the retry and reload paths below. StartLoadRoutine refuses a file that
    // is still in _runningList, so a later removal would leave the file stuck.
    _runningList->Remove(file);
    auto* loadable = ri2var::As<LoadableAssetFile>(file);
    // The dummy needs SetDummy, which is called on LoadableAssetFile, so a failed file of another
    // class goes straight to the error path.
    if (file->get_IsLoadError() && _dummySettings->_isUseDummy && loadable != nullptr)
    {
        if (_dummySettings->_isOutPutErrorLog)
            RovedEngine::Debug::LogError(
                Concat({Str("Using a dummy for "), FileVersionText(file), Str(": "), file->get_LoadErrorMsg()}));
        loadable->SetDummy(_dummySettings->_text, _dummySettings->_bytes, _dummySettings->_texture,
                           _dummySettings->_sound, _dummySettings->_object);
    }
    // The error is read again after the dummy step, so the failure path runs only if an error
    // still stands. The file then stays in _loadingList and holds its slot while it is retried.
    if (file->get_IsLoadError())
    {
        OnFileLoadError(file);
        co_return;
    }
    file->OnLoadEnd();
    // A reload runs under the same slot, so no waiting file can slip in between.
    if (file->get_IsReloadNeeded())
    {
        StartLoadRoutine(file);
        co_return;
    }
    if (_isDebugLog)
        RovedEngine::Debug::Log(Concat({Str("Load end "), FileVersionText(file)}));
    // The slot is freed first, because TryStartLoad, reached through StartNextWaiting, compares
    // the list's count with _loadFileMax.
    _loadingList->Remove(file);
    StartNextWaiting();
    UnloadUnusedIfOverBudget();
}

void AssetFileManager::OnFileLoadError(AssetFile* file)
{
    RovedEngine::Debug::LogError(
        Concat({Str("Load failed "), FileVersionText(file), Str(": "), file->get_LoadErrorMsg()}));
    // The count before this failure decides. With a limit of 5, failures one to five see 0 to 4
    // and retry at once; the sixth sees 5 and falls through to OnLoadFailed.
    int32_t tries = file->get_RetryCount();
    file->set_RetryCount(tries + 1);
    if (tries < _autoRetryCountOnDonwloadError)
    {
        if (_isDebugLog)
            RovedEngine::Debug::Log(Concat({Str("Retry "), ToText(tries + 1), Str(" of "), FileVersionText(file)}));
        StartLoadRoutine(file);
        return;
    }
    file->OnLoadFailed(get_LoadErrorCallback(),
                       ri2var::MakeDelegate<AssetFileAction, &AssetFileManager::RetryLoad>(this));
}

void AssetFileManager::OnLoadError(AssetFile* file)
{
    RovedEngine::Debug::LogError(Concat({file->get_LoadErrorMsg(), Str(" : "), file->get_FileName()}));
    // Doubles the wait with each failure past the immediate retries. With a limit of 5 and a retry
    // count of 6, failures is 1 and the delay 2 seconds; a count of 7 gives 4 seconds. The
    // exponent stops at 8, and kMaxErrorRetryDelaySeconds caps the result.
    int32_t failures = std::max(0, file->get_RetryCount() - _autoRetryCountOnDonwloadError);
    float delay = std::min(kMaxErrorRetryDelaySeconds, std::ldexp(1.0f, std::min(failures, 8)));
    StartCoroutine(RetryAfterDelay(file, delay));
}

ri2var::Coroutine AssetFileManager::RetryAfterDelay(AssetFile* file, float seconds)
{
    co_yield ri2var::New<RovedEngine::WaitForSeconds>(seconds);
    RetryLoad(file);
}

void AssetFileManager::RetryLoad(AssetFile* file)
{
    // A file with a slot is restarted directly, because TryStartLoad would return as soon as it
    // found the file in _loadingList. One without a slot leaves the queue first, so it cannot wait
    // and load at once.
    if (_loadingList->Contains(file))
        StartLoadRoutine(file); // it keeps its slot
    else
    {
        _waitingList->Remove(file);
        TryStartLoad(file);
    }
}

// ---- Load state ----

bool AssetFileManager::IsLoadEnd(int32_t maxPriority)
{
    // The limit is inclusive: with maxPriority 1, an unfinished file of priority 2 does not hold
    // up the answer. Two empty lists count as finished.
    for (AssetFileList* list : {_loadingList, _waitingList})
        for (AssetFile* file : *list)
            if (file->get_Priority() <= maxPriority && !file->get_IsLoadEnd())
                return false;
    return true;
}

int32_t AssetFileManager::CountLoading(int32_t maxPriority)
{
    int32_t count = 0;
    for (AssetFileList* list : {_loadingList, _waitingList})
        for (AssetFile* file : *list)
            count += file->get_Priority() <= maxPriority && !file->get_IsLoadEnd() ? 1 : 0;
    return count;
}

// ---- Memory ----

int32_t AssetFileManager::GetMaxMemorySize()
{
    // The default of 64 gives 67,108,864 bytes.
    return int32_t(GetInstance()->_rangeOfFilesOnTheMemoryMB * (1024.0f * 1024.0f));
}

int32_t AssetFileManager::GetKeepMemorySize()
{
    // Fractions are cut before the shift, so 32.5 keeps 32 MB, which is 33,554,432 bytes.
    return int32_t(GetInstance()->_unloadSizeMB) << 20;
}

void AssetFileManager::RecalcMemorySize()
{
    // Both totals are summed afresh from the lists instead of being adjusted, so a file whose size
    // changed during its load is counted correctly.
    _usingMemorySize = 0;
    for (AssetFile* file : *_usingList)
        _usingMemorySize += file->get_MemorySize();
    _totalMemorySize = _usingMemorySize;
    for (AssetFile* file : *_unusedList)
        _totalMemorySize += file->get_MemorySize();
}

void AssetFileManager::CollectUnusedFiles()
{
    // The files are gathered first because removing them from _usingList while looping over it
    // would disturb the loop.
    std::vector<AssetFile*> unused;
    for (AssetFile* file : *_usingList)
        if (file->CheckUnused())
            unused.push_back(file);
    for (AssetFile* file : unused)
    {
        _usingList->Remove(file);
        _unusedList->Add(file);
    }
    RecalcMemorySize();
}

void AssetFileManager::UnloadUnusedIfOverBudget()
{
    CollectUnusedFiles();
    if (_totalMemorySize <= GetMaxMemorySize())
        return;
    // Aims at the keep size, not at the limit. With 70 MB held, a limit of 64 and a keep size of
    // 32, it asks for 38 MB and not 6.
    UnloadUnusedFiles(_totalMemorySize - GetKeepMemorySize());
    RecalcMemorySize();
}

void AssetFileManager::UnloadAllUnused()
{
    CollectUnusedFiles();
    // The largest int serves as a target that the released sum is not expected to reach, so the
    // loop runs through the whole list.
    UnloadUnusedFiles(INT_MAX);
    RecalcMemorySize();
}

void AssetFileManager::UnloadUnusedFiles(int32_t bytesToRelease)
{
    if (_unusedList->get_Count() == 0)
        return;
    if (bytesToRelease <= 0)
    {
        RovedEngine::Debug::LogWarning(Concat({Str("Nothing to release: "), ToText(bytesToRelease)}));
        bytesToRelease = 0;
    }
    // Works on a sorted copy, lowest unload order first; _unusedList itself is rebuilt at the end.
    std::vector<AssetFile*> sorted(_unusedList->begin(), _unusedList->end());
    std::sort(sorted.begin(), sorted.end(),
              [](AssetFile* a, AssetFile* b) { return a->get_UnloadOrder() < b->get_UnloadOrder(); });
    int64_t released = 0;
    size_t count = 0;
    bool objectUnloaded = false;
    for (AssetFile* file : sorted)
    {
        if (_isDebugLog)
            RovedEngine::Debug::Log(Concat({Str("Unload "), FileVersionText(file)}));
        objectUnloaded |= file->get_FileType() == AssetFileType::RovedObject;
        // The size is read before Unload, which may change what the file reports.
        int32_t size = file->get_MemorySize();
        file->Unload();
        ++count;
        released += size;
        // Whole files are released, so the sum may pass the target: for sizes 20, 10 and 15 MB and
        // a target of 25 MB, the first two go and the third stays.
        if (released >= bytesToRelease)
            break;
    }
    // One engine sweep serves the whole batch, and in the WhenObjectUnloaded mode it is skipped
    // unless a RovedObject file was among those unloaded.
    if (_unloadType == AssetFileUnloadType::Always ||
        (_unloadType == AssetFileUnloadType::WhenObjectUnloaded && objectUnloaded))
    {
        if (_isDebugLog)
            RovedEngine::Debug::Log(Str("Unloading unused engine assets"));
        RovedEngine::Resources::UnloadUnusedAssets();
        ++_engineSweepCount;
    }
    // The first count files of the sorted copy were unloaded, so only the rest go back into the
    // list.
    _unusedList->Clear();
    for (size_t i = count; i < sorted.size(); ++i)
        _unusedList->Add(sorted[i]);
}

void AssetFileManager::StartConvertFileLists(std::span<String* const> paths, int32_t version)
{
    // The lists are handed over with a callback; the cache table takes up the new information only
    // when OnConvertFileListsLoaded runs.
    get_ConvertFileListManager()->Load(
        paths, version, ri2var::MakeDelegate<System::Action<>, &AssetFileManager::OnConvertFileListsLoaded>(this));
}

void AssetFileManager::OnConvertFileListsLoaded()
{
    get_CacheTable()->RefreshConvertFileInfos(get_ConvertFileListManager());
}

void AssetFileDummySettings::Describe(ClassBuilder<AssetFileDummySettings>& c)
{
    using Self = AssetFileDummySettings;
    c.Name("Zurad", "AssetFileDummySettings")
        .RI2VAR_FIELD(_isUseDummy, kFieldPrivate)
        .RI2VAR_FIELD(_isOutPutErrorLog, kFieldPrivate)
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .RI2VAR_FIELD(_bytes, kFieldPrivate);
}

void AssetFileManager::Describe(ClassBuilder<AssetFileManager>& c)
{
    using Self = AssetFileManager;
    // Besides Awake, the registered methods are the ones that MakeDelegate binds in this class.
    c.Name("Zurad", "AssetFileManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_timeOutDownload, kFieldPrivate)
        .RI2VAR_FIELD(_autoRetryCountOnDonwloadError, kFieldPrivate)
        .RI2VAR_FIELD(_loadFileMax, kFieldPrivate)
        .RI2VAR_FIELD(_rangeOfFilesOnTheMemoryMB, kFieldPrivate)
        .RI2VAR_FIELD(_unloadSizeMB, kFieldPrivate)
        .RI2VAR_FIELD(_skipCacheTable, kFieldPrivate)
        .RI2VAR_FIELD(_cacheDirectoryName, kFieldPrivate)
        .RI2VAR_FIELD(_cacheTableFileName, kFieldPrivate)
        .RI2VAR_FIELD(_isDebugLog, kFieldPrivate)
        .RI2VAR_FIELD(_isReadableCacheNames, kFieldPrivate)
        .RI2VAR_FIELD(_isDeleteTypedCachesAtStart, kFieldPrivate)
        .RI2VAR_FIELD(_isDeleteAllCachesAtStart, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(OnLoadError)
        .RI2VAR_METHOD(OnConvertFileListsLoaded)
        .RI2VAR_METHOD(RetryLoad);
}
} // namespace Zurad
