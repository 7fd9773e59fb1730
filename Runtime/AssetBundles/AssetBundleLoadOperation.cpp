/*
 * Turns an archive, streamed in pieces, found in the cache or opened from a path, into a
 * registered AssetBundle, and then serves asset requests from it. Streamed bytes pass through a
 * converter into a data folder, which is committed to the cache or kept in memory, and the
 * resulting file is opened as an archive reader. The main thread then mounts that reader,
 * registers its serialized files and creates the bundle object, which takes over both reader and
 * folder. All stages share one result code: the first failure is kept, and later stages stop when
 * they see it.
 */
#include "Runtime/AssetBundles/AssetBundleLoadOperation.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/Compression.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Hash/CRC32.h"
#include "Runtime/Utilities/URLForLog.h"

#include <algorithm>

namespace
{
// The checksum is fed in pieces of this size, so checking a large archive needs only one small
// buffer.
constexpr uint64_t kCrcPieceSize = 32768;
constexpr uint32_t kCacheBlockSize = 131072;
constexpr const char* kStreamDataFileName = "__data";
constexpr const char* kStreamLockFileName = "__lock";
// Device backups leave downloaded bundles out.
constexpr uint32_t kExcludeFolderFromBackup = 3;

std::string CrcMismatchText(uint32_t expected, uint32_t computed, const std::string& bundleName)
{
    return Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", expected,
                  computed, bundleName.c_str());
}
} // namespace

// ---- Result state ----

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const std::string& bundleName)
    : m_DataFolderInCache(false), m_Reader(nullptr), m_AssetBundleID(0), m_ExpectedCRC(0),
      m_ResultCode(kBundleLoadPending), m_BundleName(bundleName),
      m_CheckFlags(kBundleCheckTypeHashes | kBundleCheckRuntimeCompatibility)
{
    // The owner's reference and the one it hands on.
    AddRef();
}

// Cleans up only what no bundle took over: on success the reader and folder were handed on and the
// fields cleared. The reader goes first, so the archive is released before its folder is deleted.
// A cache folder is merely released for later use, while any other folder belongs to this load
// alone and is removed.
AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    DestroyReader();
    if (!m_DataFolder.empty())
    {
        if (m_DataFolderInCache)
            GetCachingManager().ReleaseInUse(m_DataFolder);
        else
            DeleteIfExists(m_DataFolder, true);
    }
}

std::string AssetBundleLoadFromAsyncOperation::GetResultMessage(int32_t code, const std::string& bundleName)
{
    const char* name = bundleName.c_str();
    switch (code)
    {
    case kBundleLoadPending:
        return std::string();
    case kBundleLoadCancelled:
        return Format("Cancelled loading AssetBundle '%s'.", name);
    case kBundleLoadInvalidCRC:
        return Format("AssetBundle '%s' has invalid crc!", name);
    case kBundleLoadCacheFailed:
        return Format("Failed to initialize cache for the AssetBundle '%s'.", name);
    case kBundleLoadNotValidBundle:
        return Format("The '%s' file is not a valid AssetBundle.", name);
    case kBundleLoadNoSerializedData:
        return Format("The AssetBundle '%s' can't be loaded because it doesn't have serialized data.", name);
    case kBundleLoadIncompatible:
        return Format("The AssetBundle '%s' can't be loaded because it was not built with the right version or build "
                      "target.",
                      name);
    case kBundleLoadAlreadyLoaded:
        return Format("The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already "
                      "loaded.",
                      name);
    case kBundleLoadReadFailed:
        return Format("Failed to read data for the AssetBundle '%s'.", name);
    case kBundleLoadDecompressFailed:
        return Format("Failed to decompress data for the AssetBundle '%s'.", name);
    default:
        return Format("The AssetBundle '%s' can't be loaded because of internal error.", name);
    }
}

// Null text selects the standard message for the code. Passing the pending code does nothing, so a
// result can never be reset. Example: a checksum mismatch sets kBundleLoadInvalidCRC, and the
// kBundleLoadDecompressFailed that FinishData then reports is dropped, so the more exact cause
// survives.
void AssetBundleLoadFromAsyncOperation::SetResult(int32_t code, const char* text)
{
    int32_t expected = kBundleLoadPending;
    // The first failure wins; its code is visible before its message.
    if (code == kBundleLoadPending || !m_ResultCode.compare_exchange_strong(expected, code, std::memory_order_seq_cst))
        return;
    std::lock_guard<std::mutex> lock(m_MessageMutex);
    m_ResultMessage = text != nullptr ? std::string(text) : GetResultMessage(code, m_BundleName);
}

std::string AssetBundleLoadFromAsyncOperation::GetResultText()
{
    std::lock_guard<std::mutex> lock(m_MessageMutex);
    return m_ResultMessage;
}

void AssetBundleLoadFromAsyncOperation::LogResultError()
{
    // Pending is silent too, because a cache miss reaches this point without a reader and without
    // a failure code.
    const int32_t code = GetResultCode();
    if (code != kBundleLoadPending && code != kBundleLoadCancelled)
        ErrorString(GetResultText());
}

bool AssetBundleLoadFromAsyncOperation::IsDone()
{
    // A failure counts as done at once, without waiting for integration; success counts only after
    // the main thread has integrated the operation.
    return GetResultCode() != kBundleLoadPending || GetLoadingState() == kIntegrated;
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    if (!CreateAssetBundle())
        LogResultError();
}

// Hands the operation to the preload manager and drops the extra reference taken in the
// constructor. An operation ends through either this or CompleteNow, not both, since each gives up
// that same reference. Nothing may touch the object after Release, which can destroy it.
void AssetBundleLoadFromAsyncOperation::QueueForIntegration()
{
    GetPreloadManager().AddToQueue(this);
    Release();
}

// The synchronous counterpart of QueueForIntegration: it creates the bundle right here, so it must
// run on the main thread. The state is set even after a failure, so nobody goes on waiting.
void AssetBundleLoadFromAsyncOperation::CompleteNow()
{
    if (!CreateAssetBundle())
        LogResultError();
    SetLoadingState(kIntegrated);
    Release();
}

void AssetBundleLoadFromAsyncOperation::DestroyReader()
{
    if (m_Reader == nullptr)
        return;
    m_Reader->Release(kMemFile);
    m_Reader = nullptr;
}

// ---- Opening and checking the archive ----

int AssetBundleLoadFromAsyncOperation::OpenArchive(const std::string& path, uint64_t offset)
{
    // Any earlier reader is dropped first, and each failure below drops the new one, so m_Reader
    // is non-null only for an archive that passed every check.
    DestroyReader();
    m_Reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
    if (m_Reader->ReadHeader(path.c_str(), offset) != 0)
    {
        DestroyReader();
        return -1;
    }
    // Such an archive has to go through the converter before data can be read from it at will,
    // hence the separate return value.
    if (!m_Reader->IsDirectoryRead() || m_Reader->HasCompressedStreamedBlocks())
    {
        DestroyReader();
        return 1;
    }
    // The check reads the data, so it has to come before the file is closed.
    if (!VerifyCRC())
    {
        DestroyReader();
        return -1;
    }
    // Opened again when data is read.
    m_Reader->CloseFile();
    return 0;
}

// Computes the checksum over the uncompressed contents, so it does not depend on how the blocks
// are compressed. An expected value of 0 means no check was asked for.
bool AssetBundleLoadFromAsyncOperation::VerifyCRC()
{
    if (m_Reader == nullptr)
        return false;
    if (m_ExpectedCRC == 0)
        return true;
    uint64_t total = 0;
    for (const StorageBlock& block : m_Reader->GetBlocks())
        total += block.uncompressedSize;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(kCrcPieceSize);
    uint32_t crc = CRCBegin();
    // With 70000 bytes in total the pieces are 32768, 32768 and 4464. A failed or empty read ends
    // the loop, which also prevents endless repetition; the checksum then covers only what was
    // read and is compared as usual.
    for (uint64_t offset = 0; offset < total;)
    {
        uint64_t count = 0;
        if (!m_Reader->Read(offset, std::min(kCrcPieceSize, total - offset), buffer.data(), &count) || count == 0)
            break;
        crc = CRCFeed(crc, buffer.data(), size_t(count));
        offset += count;
    }
    crc = CRCDone(crc);
    if (crc == m_ExpectedCRC)
        return true;
    SetResult(kBundleLoadInvalidCRC, CrcMismatchText(m_ExpectedCRC, crc, m_BundleName).c_str());
    return false;
}

// ---- Creating the bundle (main thread) ----

bool AssetBundleLoadFromAsyncOperation::CreateAssetBundle()
{
    // A cancellation or an earlier failure may have arrived while the operation waited in the
    // queue.
    if (GetResultCode() != kBundleLoadPending)
    {
        DestroyReader();
        return false;
    }
    // Reached after a cache miss: no code is set, so nothing is logged and the bundle ID stays 0.
    if (m_Reader == nullptr)
        return false;

    const std::vector<ArchiveNode>& nodes = m_Reader->GetNodes();
    const std::string firstName = nodes.empty() ? std::string() : nodes.front().path;
    // Both the inner prefix and the mount path derive from the first node's name, so the paths
    // built below resolve inside this archive once it is mounted.
    m_Reader->SetInnerPrefix(GetArchiveMountName(firstName).c_str());
    const std::string mountPath = GetArchiveMountPath(firstName);
    std::vector<std::string> files;
    for (const ArchiveNode& node : nodes)
    {
        if ((node.flags & kArchiveNodeSerializedFile) != 0)
            files.push_back(JoinPath(mountPath, node.path));
    }
    if (files.empty())
    {
        SetResult(kBundleLoadNoSerializedData);
        DestroyReader();
        return false;
    }

    PersistentManager& manager = GetPersistentManager();
    // Held from the test for open streams until all files are registered, so no other load can
    // register the same paths in between. Every way out has to unlock.
    manager.Lock();
    for (const std::string& path : files)
    {
        // Paths come from names inside the archive, so a second copy of the same bundle collides
        // here even when it was loaded from another location.
        if (manager.IsStreamOpen(path.c_str()))
        {
            manager.Unlock();
            SetResult(kBundleLoadAlreadyLoaded);
            DestroyReader();
            return false;
        }
    }
    AssetBundleFileSystem::Get()->MountArchive(m_Reader);
    // Undoes in reverse order: files are unregistered, then the archive is unmounted, and the
    // reader is released last because unmounting still needs it. Null text gives the standard
    // message.
    auto fail = [&](const std::vector<std::string>& registered, const char* text)
    {
        manager.Unlock();
        SetResult(kBundleLoadIncompatible, text);
        UnloadSerializedFiles(registered);
        AssetBundleFileSystem::Get()->UnmountArchive(m_Reader);
        DestroyReader();
        return false;
    };
    std::vector<std::string> registered;
    for (const std::string& path : files)
    {
        const int32_t index = manager.InsertPathName(path.c_str(), true);
        if (index == -1 || manager.GetStream(index).file == nullptr)
            return fail(registered, nullptr);
        // Added only after its stream was checked, so a failure at the third file unregisters just
        // the first two.
        registered.push_back(path);
    }
    if ((m_CheckFlags & kBundleCheckTypeHashes) != 0)
    {
        for (const std::string& path : files)
        {
            std::string error;
            if (!CheckTypeHashes(path, m_BundleName, error))
                return fail(registered, error.c_str());
        }
    }
    manager.Unlock();
    return CreateAssetBundleObject(files);
}

// Finds or makes the bundle object, hands it the archive and folder, runs the remaining checks and
// publishes it.
bool AssetBundleLoadFromAsyncOperation::CreateAssetBundleObject(const std::vector<std::string>& files)
{
    PersistentManager& manager = GetPersistentManager();
    const std::string& first = files.front();
    AssetBundle* bundle = nullptr;
    // The stored bundle object is looked for under local IDs 1 and 2 of the first file only. The
    // class is checked before loading, so an object of another class is not loaded for nothing.
    for (int64_t localID : {int64_t(1), int64_t(2)})
    {
        if (manager.GetStoredClassIDForPath(first.c_str(), localID) != ClassID::AssetBundle)
            continue;
        Object* object = DereferenceInstanceID(manager.GetInstanceIDForPath(first.c_str(), localID));
        if (object != nullptr && object->GetClassIDFromFlags() == ClassID::AssetBundle)
            bundle = static_cast<AssetBundle*>(object);
        break;
    }
    // An archive without a usable stored object still gets a bundle, with an empty table of assets
    // and compatibility 0, so its files have an owner that can unload them.
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(
            Object::CreateByClassID(ClassID::AssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
        bundle->ResetToDefaults();
        bundle->AwakeAfterLoad(kAwakeFromCode);
        bundle->SetRuntimeCompatibility(0);
    }
    // Ownership moves here. Clearing the fields keeps this operation's destructor from releasing
    // the same reader and folder again; from now on a failure must clean up through
    // UnloadAssetBundle.
    bundle->SetArchiveReader(m_Reader);
    bundle->SetStorageFolder(m_DataFolder, m_DataFolderInCache);
    m_Reader = nullptr;
    m_DataFolder.clear();
    m_DataFolderInCache = false;

    if (bundle->IsStoredTableMissing())
    {
        SetResult(kBundleLoadNotValidBundle);
        UnloadAssetBundle(*bundle, true);
        return false;
    }
    std::string error;
    bool passed = true;
    if ((m_CheckFlags & kBundleCheckRuntimeCompatibility) != 0)
        passed = CheckRuntimeCompatibility(*bundle, m_BundleName, error);
    if (passed && (m_CheckFlags & kBundleCheckClassVersions) != 0)
    {
        if (SerializedFile* file = manager.GetSerializedFileForPath(first.c_str()))
            passed = CheckClassVersions(*bundle, file->GetClassIDBitset(), m_BundleName, error);
    }
    // The bundle is not registered with the bundle manager yet, but its files are mounted and
    // registered, so it takes a full unload to withdraw it.
    if (!passed)
    {
        SetResult(kBundleLoadIncompatible, error.c_str());
        UnloadAssetBundle(*bundle, true);
        return false;
    }
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    // Stored last: whoever sees a non-zero ID finds a bundle that is complete and registered.
    m_AssetBundleID.store(bundle->GetInstanceID(), std::memory_order_seq_cst);
    return true;
}

// ---- Streaming ----

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const std::string& bundleName)
    : AssetBundleLoadFromAsyncOperation(bundleName), m_Converter(nullptr), m_ConverterProgress(0.0f),
      m_LockFileOpen(false), m_ThreadedConversion(true)
{
}

// Runs before the base destructor, so the converter is gone and the lock is released by the time
// the data folder is deleted or released.
AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    delete m_Converter;
    CloseLockFile();
}

void AssetBundleLoadFromStreamAsyncOperation::CloseLockFile()
{
    if (!m_LockFileOpen)
        return;
    m_LockFile.Lock(kFileLockRelease);
    m_LockFileOpen = false;
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    if (GetAssetBundleID() != 0)
        return 1.0f;
    // Conversion makes up nine tenths and integration the rest: a converter at 0.5 with
    // integration at 0 gives 0.45. The full 1.0 is reported once the bundle exists.
    return 0.9f * m_ConverterProgress.load() + 0.1f * PreloadManagerOperation::GetProgress();
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int32_t priority)
{
    PreloadManagerOperation::SetPriority(priority);
    if (m_Converter != nullptr)
        m_Converter->SetPriority(priority);
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetExpectedSize() const
{
    return m_Converter != nullptr ? m_Converter->GetArchiveSize() : 0;
}

// Takes the next piece of the archive; pieces have to arrive in order. It returns false once the
// load has failed or an archive is open, which tells the caller to stop sending. Null or empty
// input is accepted and only refreshes the progress.
bool AssetBundleLoadFromStreamAsyncOperation::FeedData(const void* bytes, uint64_t count)
{
    if (GetResultCode() != kBundleLoadPending || m_Reader != nullptr)
        return false;
    if (m_Converter == nullptr)
    {
        // Created with the first call, since a load served from the cache needs no converter. A
        // priority set before now was stored in the base class and is passed on here.
        m_Converter = new ArchiveStorageConverter(this, m_ThreadedConversion);
        m_Converter->SetPriority(GetPriority());
    }
    if (bytes != nullptr && count != 0 && m_Converter->Feed(bytes, count) < 0)
    {
        SetResult(kBundleLoadDecompressFailed);
        return false;
    }
    m_ConverterProgress = m_Converter->GetProgress();
    return true;
}

// Chooses where the output goes once the header is known, because the space needed comes from it.
// If the cache cannot take the bundle, the load falls back to a memory folder and fails only when
// that is refused too.
bool AssetBundleLoadFromStreamAsyncOperation::OnHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader*)
{
    if (!PrepareCacheFolder() && !PrepareMemoryFolder())
    {
        SetResult(kBundleLoadCacheFailed);
        return false;
    }
    SetPathAttributes(m_DataFolder.c_str(), kExcludeFolderFromBackup, kExcludeFolderFromBackup);
    const std::string lockPath = JoinPath(m_DataFolder, kStreamLockFileName);
    m_LockFile.SetPath(lockPath.c_str());
    if (!EnsureFile(lockPath))
    {
        SetResult(kBundleLoadCacheFailed);
        return false;
    }
    // The lock tells start-up cleaning in this or another process that the folder
    // is being written; a folder in memory has nobody to tell and takes none.
    m_LockFileOpen = m_LockFile.Lock(kFileLockExclusive);
    const uint32_t method = GetCachingManager().GetCompressionEnabled() ? kCompressionLz4 : kCompressionNone;
    if (!converter->OpenOutput(JoinPath(m_DataFolder, kStreamDataFileName).c_str(), method, kCacheBlockSize))
    {
        SetResult(kBundleLoadDecompressFailed);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnDirectoryRead(ArchiveStorageConverter*, ArchiveStorageReader* reader)
{
    // One serialized file is enough. Without any, no bundle could be created, so the load is
    // rejected here instead of after all data has been converted.
    for (const ArchiveNode& node : reader->GetNodes())
    {
        if ((node.flags & kArchiveNodeSerializedFile) != 0)
            return true;
    }
    SetResult(kBundleLoadNotValidBundle);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishData()
{
    if (GetResultCode() != kBundleLoadPending || m_Reader != nullptr)
        return false;
    // The generic code set here takes effect only if FinishConversion left no more exact one.
    if (!FinishConversion())
    {
        SetResult(kBundleLoadDecompressFailed);
        return false;
    }
    m_ConverterProgress = 1.0f;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishConversion()
{
    // No data was ever fed.
    if (m_Converter == nullptr)
        return false;
    uint32_t crc = 0;
    const bool converted = m_Converter->Finish(&crc);
    // Deleted on success and failure alike, so later calls to SetPriority and GetExpectedSize find
    // null and not a finished converter.
    delete m_Converter;
    m_Converter = nullptr;
    if (!converted || GetResultCode() != kBundleLoadPending)
        return false;
    // If the converter reports no checksum (0), the expected value is kept and OpenArchive checks
    // the written file instead.
    if (m_ExpectedCRC != 0 && crc != 0)
    {
        if (crc != m_ExpectedCRC)
        {
            SetResult(kBundleLoadInvalidCRC, CrcMismatchText(m_ExpectedCRC, crc, m_BundleName).c_str());
            return false;
        }
        // Checked while written: opening it need not read it all again.
        m_ExpectedCRC = 0;
    }
    // Comes before opening, because committing moves the folder and changes m_DataFolder; a path
    // built earlier would point to the old place.
    if (!CommitCacheFolder())
        return false;
    // Needed for a memory folder, where the commit returns early. After a real commit the lock is
    // already released and this does nothing.
    CloseLockFile();
    return OpenArchive(JoinPath(m_DataFolder, kStreamDataFileName), 0) == 0;
}

// ---- Cache folders ----

bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheFolder()
{
    if (m_CacheName.empty())
        return false;
    Cache& cache = GetCachingManager().GetCurrentCache();
    const std::string entry = cache.GetCachePath(m_CacheName, false);
    if (entry.empty())
        return false;
    // An older entry of the same name makes way now, so the finished folder can later be moved
    // into its place.
    ROVED_CHECK_WARNING(!PathExists(entry.c_str()) || DeletePath(entry.c_str()), false,
                        "Couldn't remove existing cached file '%s'.", entry.c_str());
    const int64_t needed = int64_t(m_Converter != nullptr ? m_Converter->GetRequiredSpace() : 0);
    // Other entries are evicted only when the free space falls short, as the second half runs only
    // if the first fails.
    ROVED_CHECK_WARNING(cache.GetFreeSpace() >= needed || cache.FreeSpace(needed), false,
                        "Not enough space in cache to write file.");
    const std::string temporary = cache.CreateTempFolder();
    ROVED_CHECK_WARNING(!temporary.empty() && EnsureDirectory(temporary, true), false,
                        "Couldn't create temporary cache directory '%s'!", temporary.c_str());
    // Set only after every step succeeded, so a refusal leaves no half-chosen folder behind for
    // the memory fallback.
    m_DataFolder = temporary;
    m_DataFolderInCache = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryFolder()
{
    // The empty name marks the load as uncached, which makes CommitCacheFolder succeed without
    // doing anything.
    m_CacheName.clear();
    GetFileSystem()->GetMemoryFileSystem();
    const std::vector<ArchiveNode>* directory = m_Converter != nullptr ? m_Converter->GetDirectory() : nullptr;
    const std::string first =
        directory != nullptr && !directory->empty() ? directory->front().path : "RovedAssetBundle";
    const std::string folder = CreateTemporaryCacheDirectory(JoinPath("mem:/", first), 100);
    if (folder.empty())
        return false;
    m_DataFolder = folder;
    m_DataFolderInCache = false;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::CommitCacheFolder()
{
    if (m_CacheName.empty())
        return true;
    Cache& cache = GetCachingManager().GetCurrentCache();
    const std::string temporary = m_DataFolder;
    // Written into the temporary folder ahead of the move, so the entry appears at its final place
    // with its data and description together. A size of 0 means the write failed.
    const size_t infoSize = cache.WriteEntryInfoNow(temporary, {kStreamDataFileName});
    if (infoSize == 0)
    {
        SetResult(
            kBundleLoadCacheFailed,
            Format("Couldn't write cache header file when caching AssetBundle '%s'.", m_BundleName.c_str()).c_str());
        return false;
    }
    const std::string dataPath = JoinPath(temporary, kStreamDataFileName);
    // Measured before the move, while the temporary path is still valid; the entry is later
    // recorded with the size of both files.
    const uint64_t dataSize = GetPathLength(dataPath.c_str());
    // The lock is released before its file is deleted, and both happen before the move, so no lock
    // file ends up in the finished entry.
    CloseLockFile();
    DeletePath(JoinPath(temporary, kStreamLockFileName).c_str());
    if (cache.GetCachePath(std::string(), true).empty())
    {
        SetResult(kBundleLoadCacheFailed, Format("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                                                 temporary.c_str(), m_BundleName.c_str())
                                              .c_str());
        return false;
    }
    const std::string destination = cache.GetCachePath(m_CacheName, false);
    if (!cache.MoveCacheFolder(temporary, destination))
    {
        SetResult(kBundleLoadCacheFailed,
                  Format("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                         temporary.c_str(), destination.c_str(), m_BundleName.c_str())
                      .c_str());
        return false;
    }
    const std::string committedData = JoinPath(destination, kStreamDataFileName);
    SetPathAttributes(committedData.c_str(), 10, 10);
    cache.MarkInUse(destination);
    cache.AddEntry(destination, int64_t(infoSize + dataSize));
    // From here the folder is the committed one. It was marked in use above, and whoever owns it
    // at the end, this operation or the bundle, has to release that mark.
    m_DataFolder = destination;
    m_DataFolderInCache = true;
    return true;
}

// Returns false on a miss. An entry whose description cannot be read or whose archive does not
// open is deleted, so the next lookup does not trip over it again.
bool AssetBundleLoadFromStreamAsyncOperation::TryLoadFromCache()
{
    if (m_CacheName.empty())
        return false;
    Cache& cache = GetCachingManager().GetCurrentCache();
    const std::string folder = cache.GetCachePath(m_CacheName, false);
    if (folder.empty())
        return false;
    std::vector<std::string> names;
    if (!cache.ReadEntryInfo(folder, nullptr, &names))
    {
        DeleteIfExists(folder, true);
        return false;
    }
    // The entry is the newest in the index even when its "__info" cannot be
    // rewritten.
    const int64_t now = Cache::Now();
    cache.WriteEntryInfo(folder, names, now);
    cache.UpdateEntryTime(folder, now);
    if (OpenArchive(JoinPath(folder, kStreamDataFileName), 0) != 0)
    {
        DeleteIfExists(folder, true);
        return false;
    }
    // Marked only once the archive is open, so the failure paths above can delete the folder
    // without first taking back a mark.
    cache.MarkInUse(folder);
    m_DataFolder = folder;
    m_DataFolderInCache = true;
    return true;
}

// ---- Cache lookups ----

AssetBundleLoadFromCacheAsyncOperation::AssetBundleLoadFromCacheAsyncOperation(const std::string& url,
                                                                               const Hash128& hash)
    : AssetBundleLoadFromStreamAsyncOperation(URLForLog(url)), m_Hash(hash), m_URL(url)
{
}

void AssetBundleLoadFromCacheAsyncOperation::StartCacheLookup()
{
    // Has to be set before the job is scheduled, since the job reads it on another thread.
    SetCacheName(Cache::GetCacheFolderName(m_URL, m_Hash));
    // The job gets a bare pointer; the extra reference from the constructor keeps the operation
    // alive until RunCacheLookup gives it up.
    GetBackgroundJobQueue().ScheduleJob(&AssetBundleLoadFromCacheAsyncOperation::LookupJob, this);
}

void AssetBundleLoadFromCacheAsyncOperation::LookupJob(void* self)
{
    static_cast<AssetBundleLoadFromCacheAsyncOperation*>(self)->RunCacheLookup();
}

void AssetBundleLoadFromCacheAsyncOperation::RunCacheLookup()
{
    if (GetResultCode() != kBundleLoadCancelled)
        TryLoadFromCache();
    // Queued after a hit, a miss and a cancellation alike, so the request always finishes and its
    // extra reference is dropped.
    QueueForIntegration();
}

// ---- Asset loads from a bundle ----

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(AssetBundle& bundle, const std::string& name,
                                                             AssetBundle::AssetMatcher matches)
    : m_BundleID(bundle.GetInstanceID()), m_Preload(kMemTempAlloc), m_Matches(std::move(matches)), m_Done(false)
{
    if (name.empty())
    {
        // Entries are copied by value and the bundle is remembered by ID, so the request holds no
        // pointers into a bundle that may be unloaded before it completes.
        for (const auto& entry : bundle.GetContainer())
            m_Range.push_back(entry.second);
    }
    else
    {
        for (const AssetInfo* info : bundle.GetContainerRange(name))
            m_Range.push_back(*info);
    }
    for (const AssetInfo& info : m_Range)
    {
        for (int32_t i = 0; i < info.preloadSize; ++i)
        {
            // Start 4 and size 3 name entries 4, 5 and 6; in a table of six entries the loop stops
            // after 5. A negative start adds nothing.
            const size_t index = size_t(info.preloadIndex) + size_t(i);
            if (info.preloadIndex < 0 || index >= bundle.GetPreloadTable().size())
                break;
            m_Preload.push_back(bundle.GetPreloadTable()[index].GetInstanceID());
        }
    }
}

// Loads everything the chosen assets need, including objects from the bundles this one depends on.
void AssetBundleLoadAssetOperation::Complete()
{
    // Set first, so the work is tried once only, even if the bundle turns out to be unloaded.
    m_Done = true;
    Object* object = DereferenceInstanceID(m_BundleID);
    if (object == nullptr || object->GetClassIDFromFlags() != ClassID::AssetBundle)
        return;
    auto* bundle = static_cast<AssetBundle*>(object);
    const std::vector<std::string> dependencies = bundle->GetDependencies();
    GetAssetBundleManager().CollectPreloadObjects(bundle, dependencies, false, m_Preload);
    // Called for its effect of loading each object; the returned pointers are not kept.
    for (int32_t instanceID : m_Preload)
        DereferenceInstanceID(instanceID);
}

std::vector<Object*> AssetBundleLoadAssetOperation::GetLoadedAssets(bool firstOnly)
{
    // Completes the request on demand, so asking before it is done still gives a full answer.
    if (!m_Done)
        Complete();
    std::vector<Object*> assets;
    for (const AssetInfo& info : m_Range)
    {
        Object* asset = DereferenceInstanceID(info.asset.GetInstanceID());
        // Skips assets that cannot be loaded or have another type, so the result may be shorter
        // than the range or empty. With firstOnly the search goes on past such entries until one
        // matches.
        if (asset == nullptr || !m_Matches(*asset))
            continue;
        assets.push_back(asset);
        if (firstOnly)
            break;
    }
    return assets;
}
