#include "Game/ADV/Asset/AssetFileManager.h"

#include "Game/ADV/Asset/CustomLoadManager.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/Asset/StaticAssets.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/File/AdvSystemDialog.h"
#include "Game/ADV/File/EngineApiWrapper.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Mono/Coroutine.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Loading/Resources.h"
#include "Managed/Engine/BaseClasses/Time.h"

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
constexpr System::EnumMember kAssetFileUnloadTypeMembers[] = {{u"None", 0}, {u"WhenObjectUnloaded", 1}, {u"Always", 2}};

// Files are the same file only when they are the same object; comparing
// addresses spares a call per entry on long lists.
int32_t IndexOfFile(AssetFileList* list, AssetFile* file)
{
    int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
        if (list->get_Item(i) == file)
            return i;
    return -1;
}

constexpr int32_t kLoadPriorityCount = 4; // Default, Lookahead, Background, Preload

String* FileVersionText(AssetFile* file)
{
    return Concat({FilePathUtil::ForLog(file->get_FileName()), Str(" version "), ToText(file->get_Version())});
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
    _autoRetryCountOnDonwloadError = 5;
    _loadFileMax = 5;
    _rangeOfFilesOnTheMemoryMB = 64.0f;
    _unloadSizeMB = 32.0f;
    _cacheDirectoryName = Str("assets");
    _cacheTableFileName = Str("assets.cache");
    _unloadType = AssetFileUnloadType::WhenObjectUnloaded;
    _settings = ri2var::New<AssetFileManagerSettings>();
    _dummySettings = ri2var::New<AssetFileDummySettings>();
    _loadingList = ri2var::New<AssetFileList>();
    _waitingList = ri2var::New<AssetFileList>();
    _waitingFiles = ri2var::New<AssetFileSizes>();
    _waitingPriorities = ri2var::New<PriorityList>();
    _waitingPriorityCounts = ri2var::NewArray<int32_t>(kLoadPriorityCount);
    _usingList = ri2var::New<AssetFileList>();
    _unusedList = ri2var::New<AssetFileList>();
    _runningList = ri2var::New<AssetFileList>();
    _usingSizes = ri2var::New<AssetFileSizes>();
    _unusedSizes = ri2var::New<AssetFileSizes>();
    _fileTable = ri2var::New<AssetFileTable>();
}

void AssetFileManager::Awake()
{
    if (!RovedEngine::Object::op_Implicit(s_Instance))
        s_Instance = this;
    // Sounds read by the framework become engine clips unless a factory of the
    // application's own was installed first.
    if (EngineApiWrapper::s_ClipFactory == nullptr)
        EngineApiWrapper::InstallClipFactory(ri2var::New<EngineAudioClipFactory>());
    Boot();
}

void AssetFileManager::Boot()
{
    get_CacheTable()->Boot(_settings, get_ConvertFileListManager());
}

// Rewriting the whole table after each of thousands of downloads made caching
// them quadratic; the table now takes the frame's cache writes at once when no
// load runs, and at least every second while loads go on. A run cut short
// loses at most that second's records, whose files are then fetched again.
void AssetFileManager::LateUpdate()
{
    if (_cacheTable == nullptr || !_cacheTable->get_IsSavePending())
        return;
    if (_runningList->get_Count() == 0 ||
        RovedEngine::Time::get_realtimeSinceStartup() - _lastCacheTableSaveTime >= kCacheTableSaveIntervalSeconds)
        SaveCacheTable();
}

// Deactivation (the error dialog's pause, the end of the scene) keeps what was cached.
void AssetFileManager::OnDisable()
{
    if (_cacheTable != nullptr && _cacheTable->get_IsSavePending())
        SaveCacheTable();
}

void AssetFileManager::SaveCacheTable()
{
    _cacheTable->SavePending();
    _lastCacheTableSaveTime = RovedEngine::Time::get_realtimeSinceStartup();
}

AssetFileManager* AssetFileManager::GetInstance()
{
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
        // An instance of its own, so that cache writes skip the disk flush that
        // saves keep; but the key is the project's, set on the object's file I/O
        // component, with which the converted files on the server are encoded.
        _fileIOManager = ri2var::New<FileIOManager>();
        RovedEngine::GameObject* owner = get_gameObject();
        FileIOManager* companion =
            RovedEngine::Object::op_Implicit(owner) ? owner->GetComponent<FileIOManager>() : nullptr;
        if (RovedEngine::Object::op_Implicit(companion) && !String::IsNullOrEmpty(companion->get_CryptKey()))
            _fileIOManager->set_CryptKey(companion->get_CryptKey());
        _fileIOManager->InitCryptKeyBytes();
        _fileIOManager->set_IsFlushToDisk(false); // cache files are fetched again when lost
    }
    return _fileIOManager;
}

AssetFileCacheTable* AssetFileManager::get_CacheTable()
{
    if (_cacheTable == nullptr)
    {
        AssetFileCacheOptions options;
        options.skipCacheTable = _skipCacheTable;
        options.debugLog = _isDebugLog;
        options.readableCacheNames = _isReadableCacheNames;
        options.deleteAllCachesAtStart = _isDeleteAllCachesAtStart;
        options.deleteTypedCachesAtStart = _isDeleteTypedCachesAtStart;
        options.deferWriteSaves = true; // saved by LateUpdate
        _cacheTable =
            ri2var::New<AssetFileCacheTable>(get_FileIOManager(), _cacheDirectoryName, _cacheTableFileName, options);
    }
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

int32_t AssetFileManager::CompareUnloadOrder(AssetFile* a, AssetFile* b)
{
    return a->get_UnloadOrder() - b->get_UnloadOrder();
}

CustomLoadManager* AssetFileManager::GetCustomLoadManager()
{
    if (!RovedEngine::Object::op_Implicit(_customLoadManager))
        _customLoadManager = ToolKit::GetComponentCreateIfMissing<CustomLoadManager>(get_gameObject());
    return _customLoadManager;
}

bool AssetFileManager::ContainsStaticAsset(RovedEngine::Object* asset)
{
    return GetInstance()->get_StaticAssetManager()->Contains(asset);
}

AssetFileAction* AssetFileManager::get_LoadErrorCallback()
{
    if (_loadErrorCallback == nullptr)
        _loadErrorCallback = ri2var::MakeDelegate<AssetFileAction, &AssetFileManager::OnLoadError>(this);
    return _loadErrorCallback;
}

// ---- Files by path ----

namespace
{
void WarnOfForbiddenPathText(String* path)
{
    if (AssetFileNames::HasForbiddenText(path))
        RovedEngine::Debug::LogWarning(Concat({Str("The file path "), path,
                                               Str(" holds a backslash: write '/' between folders, or the file is "
                                                   "loaded a second time under another name.")}));
}
} // namespace

AssetFile* AssetFileManager::GetFileCreateIfMissing(String* path, StringGridRow* settingData)
{
    // Tools checking the sheets load nothing, but hear of the paths that are wrong.
    if (s_IsEditorErrorCheck)
    {
        WarnOfForbiddenPathText(path);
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
    if (path != nullptr && _fileTable->TryGetValue(path, file))
        return file;
    WarnOfForbiddenPathText(path);
    if (StaticAssetFile* found = get_StaticAssetManager()->FindAssetFile(path, _settings, settingData))
        return AddFile(path, found);
    if (AssetFile* custom = GetCustomLoadManager()->CreateFile(path, _settings, settingData))
        return AddFile(path, custom);
    LoadableAssetFile* created =
        get_CacheTable()->GetFileCreateIfMissing(path, _settings, settingData, get_ConvertFileListManager());
    String* key = created->get_FileName();
    if (path == nullptr)
        return AddFile(key, created);
    _fileTable->Add(key, created); // the key is the path's text, which the table lacks
    return created;
}

AssetFile* AssetFileManager::AddFile(String* path, AssetFile* file)
{
    AssetFile* known = nullptr;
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
    AddToUsing(file);
    file->ReadyToLoad(priority, user);
    TryStartLoad(file);
    return file;
}

void AssetFileManager::RequestPreload(AssetFile* file)
{
    if (file == nullptr || (!file->get_IsNeedDownload() && file->get_LoadCallbackSecond() == nullptr))
        return;
    file->ReadyToLoad(int32_t(AssetFileLoadPriority::Preload), nullptr);
    TryStartLoad(file);
}

void AssetFileManager::AddToUsing(AssetFile* file)
{
    if (!_usingSizes->ContainsKey(file) && ri2var::As<LoadableAssetFile>(file) == nullptr)
        ++_otherFilesInUse;
    int32_t counted = 0;
    if (_unusedSizes->TryGetValue(file, counted))
    {
        // A released file comes back into use, counted as it was.
        _unusedList->RemoveAt(IndexOfFile(_unusedList, file));
        _unusedSizes->Remove(file);
        _usingList->Add(file);
        _usingSizes->set_Item(file, counted);
        _usingMemorySize += counted;
    }
    else if (!_usingSizes->ContainsKey(file))
    {
        _usingList->Add(file);
        _usingSizes->set_Item(file, 0);
    }
    RecountMemory(file);
}

AssetFileList* AssetFileManager::get_WaitingList()
{
    DropTakenWaiting();
    return _waitingList;
}

void AssetFileManager::DropTakenWaiting()
{
    if (_waitingHead == 0)
        return;
    _waitingList->RemoveRange(0, _waitingHead);
    _waitingPriorities->RemoveRange(0, _waitingHead);
    _waitingHead = 0;
}

void AssetFileManager::AddToWaiting(AssetFile* file)
{
    if (_waitingFiles->ContainsKey(file))
    {
        int32_t index = IndexOfFile(_waitingList, file);
        // Asked again, maybe at a lower value: it keeps its place among equals.
        CountWaitingPriority(_waitingPriorities->get_Item(index), -1);
        _waitingPriorities->set_Item(index, file->get_Priority());
        CountWaitingPriority(file->get_Priority(), 1);
        return;
    }
    _waitingList->Add(file);
    _waitingFiles->set_Item(file, 0);
    _waitingPriorities->Add(file->get_Priority());
    CountWaitingPriority(file->get_Priority(), 1);
}

bool AssetFileManager::RemoveFromWaiting(AssetFile* file)
{
    if (!_waitingFiles->ContainsKey(file))
        return false;
    RemoveFromWaitingAt(IndexOfFile(_waitingList, file));
    return true;
}

void AssetFileManager::RemoveFromWaitingAt(int32_t index)
{
    CountWaitingPriority(_waitingPriorities->get_Item(index), -1);
    _waitingFiles->Remove(_waitingList->get_Item(index));
    if (index != _waitingHead)
    {
        _waitingList->RemoveAt(index);
        _waitingPriorities->RemoveAt(index);
        return;
    }
    _waitingList->set_Item(index, nullptr);
    ++_waitingHead;
    // Dropping the taken entries once they fill half the list moves each
    // waiting file at most once per file taken.
    if (_waitingHead * 2 >= _waitingList->get_Count())
        DropTakenWaiting();
}

void AssetFileManager::CountWaitingPriority(int32_t priority, int32_t change)
{
    if (priority >= 0 && priority < kLoadPriorityCount)
        (*_waitingPriorityCounts)[priority] += change;
    else
        _waitingOtherPriorityCount += change;
}

void AssetFileManager::TryStartLoad(AssetFile* file)
{
    if (file->get_IsLoadEndOwn())
    {
        RecountMemory(file);
        return;
    }
    // A file asked for again while it loads keeps its one load: queueing it as
    // well would load it a second time once a slot frees.
    if (IndexOfFile(_loadingList, file) >= 0)
    {
        RecountMemory(file);
        return;
    }
    if (_loadingList->get_Count() < _loadFileMax)
    {
        _loadingList->Add(file);
        if (_isDebugLog)
            RovedEngine::Debug::Log(Concat(
                {Str("Load start "), FileVersionText(file), Str(" cache version "), ToText(file->get_CacheVersion())}));
        StartLoadRoutine(file);
    }
    else
        AddToWaiting(file);
    RecountMemory(file);
}

void AssetFileManager::StartNextWaiting()
{
    // Files change priority only when asked again, which updates the kept values.
    // The lowest value waiting is known from the counts; the first file of it
    // is the earliest asked.
    if (CountWaiting() == 0)
        return;
    int32_t count = _waitingPriorities->get_Count();
    int32_t nextIndex = _waitingHead;
    if (_waitingOtherPriorityCount == 0)
    {
        int32_t lowest = 0;
        while ((*_waitingPriorityCounts)[lowest] == 0)
            ++lowest;
        while (_waitingPriorities->get_Item(nextIndex) != lowest)
            ++nextIndex;
    }
    else
    {
        for (int32_t i = nextIndex + 1; i < count; ++i)
            if (_waitingPriorities->get_Item(i) < _waitingPriorities->get_Item(nextIndex))
                nextIndex = i;
    }
    AssetFile* next = _waitingList->get_Item(nextIndex);
    RemoveFromWaitingAt(nextIndex);
    TryStartLoad(next);
}

void AssetFileManager::StartLoadRoutine(AssetFile* file)
{
    if (IndexOfFile(_runningList, file) >= 0)
        return; // one load of a file at a time
    _runningList->Add(file);
    StartCoroutine(CreateLoadRoutine(file));
}

ri2var::Coroutine AssetFileManager::CreateLoadRoutine(AssetFile* file)
{
    // The file's load steps run within this coroutine, their waits handed on as
    // they come: the same frames and waits as a coroutine of their own (which
    // the engine would resume this one from as it ends, or stop with it), at
    // one coroutine per load instead of two. Steps done at once are taken up
    // the next frame, as the engine does with a coroutine that ends at its start.
    System::Collections::IEnumerator* steps = file->LoadAsync(_timeOutDownload);
    if (steps == nullptr || !steps->MoveNext())
        co_yield nullptr;
    else
    {
        do
            co_yield steps->get_Current();
        while (steps->MoveNext());
    }
    _runningList->RemoveAt(IndexOfFile(_runningList, file));
    auto* loadable = ri2var::As<LoadableAssetFile>(file);
    if (file->get_IsLoadError() && _dummySettings->_isUseDummy && loadable != nullptr)
    {
        if (_dummySettings->_isOutPutErrorLog)
            RovedEngine::Debug::LogError(
                Concat({Str("Using a dummy for "), FileVersionText(file), Str(": "), file->get_LoadErrorMsg()}));
        loadable->SetDummyAsset(_dummySettings);
    }
    if (file->get_IsLoadError())
    {
        OnFileLoadError(file);
        co_return;
    }
    file->OnLoadEnd();
    RecountMemory(file);
    if (file->get_IsReloadNeeded())
    {
        StartLoadRoutine(file);
        co_return;
    }
    if (_isDebugLog)
        RovedEngine::Debug::Log(Concat({Str("Load end "), FileVersionText(file)}));
    _loadingList->RemoveAt(IndexOfFile(_loadingList, file));
    StartNextWaiting();
    UnloadUnusedIfOverBudget();
}

void AssetFileManager::OnFileLoadError(AssetFile* file)
{
    RovedEngine::Debug::LogError(
        Concat({Str("Load failed "), FileVersionText(file), Str(": "), file->get_LoadErrorMsg()}));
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
    _errorFile = file;
    String* message = Concat({file->get_LoadErrorMsg(), Str(" : "), file->get_FileName()});
    RovedEngine::Debug::LogError(message);
    if (IAdvSystemDialog* dialog = AdvSystemDialogs::get_Instance())
    {
        dialog->OpenDialog1Button(message, LanguageSystemTexts::GetText(LanguageSystemText::Ok),
                                  ri2var::MakeDelegate<System::Action<>, &AssetFileManager::OnErrorDialogClosed>(this));
        // Every load coroutine runs on this object: deactivating it stops them all.
        get_gameObject()->SetActive(false);
        _runningList->Clear();
        return;
    }
    int32_t failures = std::max(0, file->get_RetryCount() - _autoRetryCountOnDonwloadError);
    float delay = std::min(kMaxErrorRetryDelaySeconds, std::ldexp(1.0f, std::min(failures, 8)));
    StartCoroutine(RetryAfterDelay(file, delay));
}

void AssetFileManager::OnErrorDialogClosed()
{
    get_gameObject()->SetActive(true);
    // The failed file keeps its slot; the others' loads were cut off by the pause.
    std::vector<AssetFile*> loading(_loadingList->begin(), _loadingList->end());
    for (AssetFile* file : loading)
        StartLoadRoutine(file);
    if (_errorFile != nullptr && IndexOfFile(_loadingList, _errorFile) < 0)
        RetryLoad(_errorFile);
    _errorFile = nullptr;
}

ri2var::Coroutine AssetFileManager::RetryAfterDelay(AssetFile* file, float seconds)
{
    co_yield ri2var::New<RovedEngine::WaitForSeconds>(seconds);
    RetryLoad(file);
}

void AssetFileManager::RetryLoad(AssetFile* file)
{
    if (IndexOfFile(_loadingList, file) >= 0)
        StartLoadRoutine(file); // it keeps its slot
    else
    {
        RemoveFromWaiting(file);
        TryStartLoad(file);
    }
}

// ---- Load state ----

bool AssetFileManager::IsLoadEnd(int32_t maxPriority)
{
    for (AssetFileList* list : {_loadingList, _waitingList})
        for (AssetFile* file : *list)
            if (file != nullptr && file->get_Priority() <= maxPriority && !file->get_IsLoadEnd())
                return false; // (null: a waiting entry already taken)
    return true;
}

int32_t AssetFileManager::CountLoading(int32_t maxPriority)
{
    int32_t count = 0;
    for (AssetFileList* list : {_loadingList, _waitingList})
        for (AssetFile* file : *list)
            count += file != nullptr && file->get_Priority() <= maxPriority && !file->get_IsLoadEnd() ? 1 : 0;
    return count;
}

// ---- Memory ----

int32_t AssetFileManager::GetMaxMemorySize()
{
    return int32_t(GetInstance()->_rangeOfFilesOnTheMemoryMB * (1024.0f * 1024.0f));
}

int32_t AssetFileManager::GetKeepMemorySize()
{
    return int32_t(GetInstance()->_unloadSizeMB) << 20;
}

void AssetFileManager::RecalcMemorySize()
{
    _usingMemorySize = 0;
    _totalMemorySize = 0;
    for (auto [list, sizes] : {std::pair{_usingList, _usingSizes}, std::pair{_unusedList, _unusedSizes}})
    {
        sizes->Clear();
        for (AssetFile* file : *list)
        {
            int32_t size = file->get_MemorySize();
            sizes->set_Item(file, size);
            _totalMemorySize += size;
            if (list == _usingList)
                _usingMemorySize += size;
        }
    }
}

void AssetFileManager::RecountMemory(AssetFile* file)
{
    int32_t counted = 0;
    bool inUse = _usingSizes->TryGetValue(file, counted);
    if (!inUse && !_unusedSizes->TryGetValue(file, counted))
        return;
    int32_t size = file->get_MemorySize();
    if (size == counted)
        return;
    _totalMemorySize += size - counted;
    if (inUse)
    {
        _usingMemorySize += size - counted;
        _usingSizes->set_Item(file, size);
    }
    else
        _unusedSizes->set_Item(file, size);
}

void AssetFileManager::CollectUnusedFiles()
{
    // Asking thousands of files in use after every load made loading them
    // quadratic; a loadable file can only become unused through a notice.
    if (_isUnusedWalkDone && _otherFilesInUse == 0 && _unusedNoticesSeen == LoadableAssetFile::s_UnusedNoticeCount)
        return;
    _unusedNoticesSeen = LoadableAssetFile::s_UnusedNoticeCount;
    _isUnusedWalkDone = true;
    _otherFilesInUse = 0;
    // One pass keeps the files in use in their order; the others move over in
    // the order met, each asked once.
    std::vector<AssetFile*> unused;
    int32_t kept = 0;
    int32_t count = _usingList->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        AssetFile* file = _usingList->get_Item(i);
        if (file->CheckUnused())
            unused.push_back(file);
        else
        {
            _usingList->set_Item(kept++, file);
            _otherFilesInUse += ri2var::As<LoadableAssetFile>(file) == nullptr ? 1 : 0;
        }
    }
    if (unused.empty())
        return;
    while (_usingList->get_Count() > kept)
        _usingList->RemoveAt(_usingList->get_Count() - 1);
    for (AssetFile* file : unused)
    {
        int32_t counted = 0;
        _usingSizes->TryGetValue(file, counted);
        _usingSizes->Remove(file);
        _usingMemorySize -= counted;
        _unusedList->Add(file);
        _unusedSizes->set_Item(file, counted);
        RecountMemory(file);
    }
}

void AssetFileManager::UnloadUnusedIfOverBudget()
{
    CollectUnusedFiles();
    if (_totalMemorySize <= GetMaxMemorySize())
        return;
    UnloadUnusedFiles(_totalMemorySize - GetKeepMemorySize());
}

void AssetFileManager::UnloadAllUnused()
{
    CollectUnusedFiles();
    UnloadUnusedFiles(INT_MAX);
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
    std::vector<AssetFile*> sorted(_unusedList->begin(), _unusedList->end());
    std::sort(sorted.begin(), sorted.end(), [](AssetFile* a, AssetFile* b) { return CompareUnloadOrder(a, b) < 0; });
    int64_t released = 0;
    size_t count = 0;
    bool objectUnloaded = false;
    for (AssetFile* file : sorted)
    {
        if (_isDebugLog)
            RovedEngine::Debug::Log(Concat({Str("Unload "), FileVersionText(file)}));
        objectUnloaded |= file->get_FileType() == AssetFileType::RovedObject;
        int32_t size = file->get_MemorySize();
        file->Unload();
        ++count;
        released += size;
        if (released >= bytesToRelease)
            break;
    }
    if (_unloadType == AssetFileUnloadType::Always ||
        (_unloadType == AssetFileUnloadType::WhenObjectUnloaded && objectUnloaded))
    {
        if (_isDebugLog)
            RovedEngine::Debug::Log(Str("Unloading unused engine assets"));
        RovedEngine::Resources::UnloadUnusedAssets();
        ++_engineSweepCount;
    }
    // The unloaded files leave the lists and the sums; the rest stay in unload order.
    _unusedList->Clear();
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        if (i >= count)
        {
            _unusedList->Add(sorted[i]);
            continue;
        }
        int32_t counted = 0;
        _unusedSizes->TryGetValue(sorted[i], counted);
        _unusedSizes->Remove(sorted[i]);
        _totalMemorySize -= counted;
    }
}

// Boots wait until the lists are read (an empty list is read at once): a list
// that nobody started reading would keep them waiting for ever.
void AssetFileManager::InitManifests(StringList* paths, int32_t version)
{
    AssetFileManager* manager = GetInstance();
    manager->_manifestPaths = paths;
    manager->_manifestVersion = version;
    std::vector<String*> list;
    for (String* path : *paths)
        list.push_back(path);
    manager->StartConvertFileLists(list, version);
}

void AssetFileManager::StartConvertFileLists(std::span<String* const> paths, int32_t version)
{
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
    using RovedEngine::SerializeField;
    // The texture and sound dummies are the framework's wrappers of engine
    // objects, made at run time: only the plain values and the object are stored.
    c.Name("Zurad", "AssetFileDummySettings")
        .Serializable()
        .RI2VAR_FIELD(_isUseDummy, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_isOutPutErrorLog, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_texture, kFieldPrivate | ri2var::kFieldNotSerialized)
        .RI2VAR_FIELD(_sound, kFieldPrivate | ri2var::kFieldNotSerialized)
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_bytes, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_object, kFieldPrivate)
        .Attribute<SerializeField>()
        .Constructor<&Self::Ctor>();
}

void AssetFileManager::Describe(ClassBuilder<AssetFileManager>& c)
{
    using Self = AssetFileManager;
    c.Name("Zurad", "AssetFileManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/File/AssetFileManager")
        // The settings are stored with the component; the run-time state is not.
        .RI2VAR_FIELD(_timeOutDownload, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_autoRetryCountOnDonwloadError, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_loadFileMax, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_rangeOfFilesOnTheMemoryMB, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_unloadSizeMB, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_skipCacheTable, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_cacheDirectoryName, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_cacheTableFileName, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_unloadType, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isDebugLog, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isReadableCacheNames, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isDeleteTypedCachesAtStart, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isDeleteAllCachesAtStart, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_settings, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_dummySettings, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(OnDisable, kMethodPrivate)
        .RI2VAR_METHOD(get_UnloadType)
        .RI2VAR_METHOD(set_UnloadType)
        .RI2VAR_METHOD(OnLoadError)
        .RI2VAR_METHOD(OnErrorDialogClosed)
        .RI2VAR_METHOD(OnConvertFileListsLoaded)
        .RI2VAR_METHOD(RetryLoad);
}
} // namespace Zurad
