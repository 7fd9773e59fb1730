/*
 * Keeps downloaded asset bundles as folders on disk and tracks them in m_Index, a list sorted from
 * the least to the most recently used. Cache::Start resets the index and starts a thread that
 * measures the folders under the root and passes them to AddEntry, while FreeSpace walks the same
 * list from the front to evict. Entry details live in small text files named "__info", written
 * with retries and parsed line by line. m_Mutex guards the index, the byte count and the set of
 * folders in use. A process-wide manager creates and starts the default cache on first use.
 */
#include "Runtime/AssetBundles/BundleCache.h"

#include "External/Platform/PlatformFolders.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Files/PathUtility.h"
#include "External/Platform/ConfinedPath.h"
#include "Runtime/Utilities/Hash/GUID.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

namespace
{
constexpr const char* kCacheInfoFileName = "__info";
constexpr const char* kCacheLockFileName = "__lock";
constexpr int kInfoWriteAttempts = 5;
// Device backups leave cached bundles out.
constexpr uint32_t kExcludeFromBackupMask = 10;

int64_t CacheNow()
{
    return int64_t(std::time(nullptr));
}

std::mutex& CacheFolderCreationMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Lines of a text file, empty ones dropped.
std::vector<std::string> SplitInfoLines(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // A last line without a newline counts as well: for "a\nb" the second pass sets end to 3, adds
    // "b" and moves start to 4, which ends the loop.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

int64_t ParseInfoNumber(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

bool WriteInfoText(const std::string& path, const std::string& text)
{
    // Five attempts have four pauses between them, so a file that stays unwritable holds the
    // caller for at least 800 ms.
    for (int attempt = 0; attempt < kInfoWriteAttempts; ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (WritePathBytes(text.data(), text.size(), path.c_str()))
        {
            SetPathAttributes(path.c_str(), kExcludeFromBackupMask, kExcludeFromBackupMask);
            return true;
        }
    }
    return false;
}

int64_t FolderSize(const std::string& folder)
{
    dynamic_array<FileEntryInfo> children(kMemTempAlloc);
    if (!GetFileSystem()->Enumerate(folder.c_str(), children, true, 0))
        return 0;
    int64_t total = 0;
    for (const FileEntryInfo& child : children)
    {
        if (!child.isDirectory)
            total += int64_t(GetPathLength(child.path));
    }
    return total;
}

CachingManager* gCachingManager = nullptr;
std::mutex gCachingManagerMutex;
} // namespace

std::string GetCacheBaseFolder()
{
    const std::string library = GetLibraryDirectory();
    return library.empty() ? std::string() : JoinPath(library, "RovedCache");
}

// ---- Cache ----

Cache::Cache()
    : m_ExpirationTime(2147483647), m_UsedBytes(0), m_MaximumAvailableSpace(kUnlimitedSpace),
      m_ExpirationDelay(kDefaultExpirationDelay), m_IndexReady(false)
{
}

Cache::~Cache()
{
    // A set m_IndexReady makes ScanIndex stop before its next folder. The join has to follow,
    // since the thread uses m_Index and m_Mutex of this object until it returns.
    m_IndexReady = true;
    m_IndexThread.Join(true);
}

std::string Cache::GetCacheFolderName(const std::string& url, const Hash128& hash)
{
    std::string text = GetLastPathComponent(url);
    // Cutting the query makes "b.bundle?x=1" and "b.bundle?x=2" share one entry. The hash's text
    // is added after the cut, so another version of the same bundle gets another folder.
    const size_t query = text.find('?');
    if (query != std::string::npos)
        text.resize(query);
    if (hash != Hash128())
        text += Hash128ToString(hash);

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        return std::string();
    std::string name;
    char hex[3];
    for (unsigned int i = 0; i < length; ++i)
    {
        std::snprintf(hex, sizeof(hex), "%02x", digest[i]);
        name += hex;
    }
    return name;
}

std::string Cache::GetCachePath(const std::string& name, bool create) const
{
    const std::string base = GetCacheBaseFolder();
    if (base.empty())
        return std::string();
    // A name reaches load operations from outside (a URL's hash, as a rule): none
    // may name a folder outside the cache.
    const std::optional<std::string> confined = ConfinePath(JoinPath(base, m_RootPath), name);
    if (!confined)
        return std::string();
    const std::string& path = *confined;
    if (create && !IsPathDirectory(path.c_str()))
    {
        std::lock_guard<std::mutex> lock(CacheFolderCreationMutex());
        if (!CreateDirectoryRecursive(path))
            return std::string();
    }
    return path;
}

std::string Cache::CreateTempFolder() const
{
    const std::string base = GetCacheBaseFolder();
    const std::string temp = base.empty() ? std::string() : JoinPath(base, "Temp");
    bool ready = false;
    if (!temp.empty())
    {
        std::lock_guard<std::mutex> lock(CacheFolderCreationMutex());
        ready = IsPathDirectory(temp.c_str()) || CreateDirectoryRecursive(temp);
    }
    ROVED_CHECK(ready, std::string(), "Failed to get Caching Temp directory!");
    return CreateTemporaryCacheDirectory(temp + "/", 100);
}

int64_t Cache::GetUsedBytes()
{
    MutexLock lock(m_Mutex);
    return m_UsedBytes;
}

int64_t Cache::GetFreeSpace()
{
    MutexLock lock(m_Mutex);
    return m_UsedBytes > m_MaximumAvailableSpace ? 0 : m_MaximumAvailableSpace - m_UsedBytes;
}

bool Cache::FreeSpace(int64_t needed)
{
    MutexLock lock(m_Mutex);
    if (m_MaximumAvailableSpace - m_UsedBytes >= needed)
        return true;
    // Walks from the oldest entry and stops as soon as enough is free. With a maximum of 100, 90
    // used and 30 needed, evicting an entry of 15 leaves 25 free, which is too little; evicting
    // the next one of 10 leaves 35 and ends the loop.
    for (auto it = m_Index.begin(); it != m_Index.end() && m_MaximumAvailableSpace - m_UsedBytes < needed;)
    {
        // The order of the tests matters: DeletePath stands last, so it runs only for an existing
        // folder that is neither marked in use nor locked.
        const bool evictable = IsPathDirectory(it->folder.c_str()) && m_InUse.count(it->folder) == 0 &&
                               !IsPathLocked(it->folder.c_str()) && DeletePath(it->folder.c_str());
        if (!evictable)
        {
            ++it;
            continue;
        }
        m_UsedBytes -= it->size;
        it = m_Index.erase(it);
    }
    return m_MaximumAvailableSpace - m_UsedBytes >= needed;
}

void Cache::AddEntry(const std::string& folder, int64_t size)
{
    int64_t time = 0;
    // ReadEntryInfo can fill in the time and still fail, so the time is reset. An entry with time
    // 0 is not treated as expired; it sorts to the front, where FreeSpace tries it first.
    if (!ReadEntryInfo(folder, &time, nullptr))
        time = 0;
    if (time > 0 && time < CacheNow() - m_ExpirationDelay)
    {
        DeletePath(folder.c_str());
        return;
    }
    MutexLock lock(m_Mutex);
    m_UsedBytes += size;
    auto position = m_Index.begin();
    while (position != m_Index.end() && position->time <= time)
        ++position;
    m_Index.insert(position, Entry{folder, size, time});
}

void Cache::UpdateEntryTime(const std::string& folder, int64_t time)
{
    MutexLock lock(m_Mutex);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->folder != folder)
            continue;
        // The entry is copied because erase destroys it, then put back by its new time to keep the
        // list ascending. With times 10, 20 and 30, moving the first to 20 gives 20, 20, 30 with
        // the moved entry second. An unknown folder changes nothing.
        Entry entry = *it;
        entry.time = time;
        m_Index.erase(it);
        auto position = m_Index.begin();
        while (position != m_Index.end() && position->time <= time)
            ++position;
        m_Index.insert(position, entry);
        return;
    }
}

void Cache::MarkInUse(const std::string& folder)
{
    MutexLock lock(m_Mutex);
    // m_InUse is a set and not a counter: a folder marked twice is free again after a single
    // ReleaseInUse.
    m_InUse.insert(folder);
}

void Cache::ReleaseInUse(const std::string& folder)
{
    MutexLock lock(m_Mutex);
    m_InUse.erase(folder);
}

bool Cache::IsInUse(const std::string& folder)
{
    MutexLock lock(m_Mutex);
    return m_InUse.count(folder) != 0;
}

std::vector<Cache::Entry> Cache::GetIndex()
{
    MutexLock lock(m_Mutex);
    return std::vector<Entry>(m_Index.begin(), m_Index.end());
}

bool Cache::MoveCacheFolder(const std::string& from, const std::string& to)
{
    ROVED_CHECK(!PathExists(to.c_str()), false, "Unable to move cache folder '%s' to '%s': destination exists",
                from.c_str(), to.c_str());
    FileSystemEntry source(from.c_str());
    FileSystemEntry destination(to.c_str());
    ROVED_CHECK(FileSystemEntry::Move(source, destination, 0), false,
                "Unable to move cache folder '%s' to '%s': error code - %d", from.c_str(), to.c_str(),
                int(source.ErrorCode()));
    return true;
}

// ---- Entry "__info" ----

size_t Cache::WriteEntryInfo(const std::string& folder, const std::vector<std::string>& names, int64_t time)
{
    // The leading -1 marks an entry file. Names a and b at time 1700 give the lines -1, 1700, 2,
    // a, b. An empty name would be lost on reading, as SplitInfoLines drops empty lines.
    std::string text = "-1\n" + std::to_string(time) + "\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        text += name + "\n";
    return WriteInfoText(JoinPath(folder, kCacheInfoFileName), text) ? text.size() : 0;
}

int64_t Cache::Now()
{
    return CacheNow();
}

size_t Cache::WriteEntryInfoNow(const std::string& folder, const std::vector<std::string>& names)
{
    return WriteEntryInfo(folder, names, CacheNow());
}

bool Cache::ReadEntryInfo(const std::string& folder, int64_t* time, std::vector<std::string>* names)
{
    std::string text;
    if (!ReadPathText(text, JoinPath(folder, kCacheInfoFileName).c_str()))
        return false;
    const std::vector<std::string> pieces = SplitInfoLines(text);
    // The sign of the first number tells the two kinds of "__info" apart: an entry starts with -1
    // and the root file with its expiration time, so the root folder is not taken for a cached
    // bundle.
    if (pieces.empty() || ParseInfoNumber(pieces[0]) >= 0)
        return false;
    // Times are read as 64-bit numbers; files written with 32-bit times read the same.
    if (pieces.size() > 1 && time != nullptr)
        *time = ParseInfoNumber(pieces[1]);
    if (pieces.size() < 3)
        return false;
    if (names == nullptr)
        return true;
    const int64_t count = ParseInfoNumber(pieces[2]);
    // Checked before the assign below, so that a damaged count cannot ask for a huge allocation.
    // The exact comparison follows once the names are copied.
    if (count < 0 || uint64_t(count) > pieces.size())
        return false;
    names->assign(size_t(count), std::string());
    for (size_t i = 0; i < size_t(count) && 3 + i < pieces.size(); ++i)
        (*names)[i] = pieces[3 + i];
    if (count == 0)
        return pieces.size() > 3;
    return pieces.size() - 3 >= size_t(count);
}

bool Cache::IsVersionCached(const std::string& url, const Hash128& hash)
{
    const std::string folder = GetCachePath(GetCacheFolderName(url, hash), false);
    if (folder.empty())
        return false;
    // Asking for the names makes the check stricter: with a null pointer ReadEntryInfo would
    // accept a file whose list of names is cut short.
    std::vector<std::string> names;
    return ReadEntryInfo(folder, nullptr, &names);
}

// ---- Start-up and the index ----

bool Cache::WriteRootInfo()
{
    const std::string root = GetCachePath(std::string(), false);
    if (root.empty() || !IsPathDirectory(root.c_str()))
        return false;
    int64_t oldest = 0;
    {
        MutexLock lock(m_Mutex);
        if (!m_Index.empty())
            oldest = m_Index.front().time;
    }
    char text[96];
    std::snprintf(text, sizeof(text), "%llu\n%d\n%llu\n", (unsigned long long)m_ExpirationTime, 1,
                  (unsigned long long)oldest);
    return WriteInfoText(JoinPath(root, kCacheInfoFileName), text);
}

void Cache::Start()
{
    const std::string root = GetCachePath(std::string(), false);
    if (!root.empty() && IsPathDirectory(root.c_str()))
    {
        // The new expiration time is written to the root file and then read back, so the file has
        // the last word. If the write fails but an older file is readable, its time is used; if
        // nothing can be read, the time computed here stays.
        m_ExpirationTime = CacheNow() + m_ExpirationDelay;
        WriteRootInfo();
    }
    m_ExpirationTime = CacheNow() + m_ExpirationDelay;
    std::string text;
    if (!root.empty() && ReadPathText(text, JoinPath(root, kCacheInfoFileName).c_str()))
    {
        const std::vector<std::string> pieces = SplitInfoLines(text);
        if (!pieces.empty())
            m_ExpirationTime = ParseInfoNumber(pieces[0]);
    }
    // Has to be cleared before the thread starts, since ScanIndex takes a set flag as a request to
    // stop.
    m_IndexReady = false;
    {
        MutexLock lock(m_Mutex);
        m_UsedBytes = 0;
        m_Index.clear();
    }
    m_IndexThread.SetName("ReadCacheIndex");
    m_IndexThread.Start(&Cache::IndexThreadMain, this);
}

void* Cache::IndexThreadMain(void* self)
{
    static_cast<Cache*>(self)->ScanIndex();
    return nullptr;
}

void Cache::ScanIndex()
{
    const std::string root = GetCachePath(std::string(), false);
    std::set<std::string> children;
    if (!root.empty())
        ListPathChildren(root.c_str(), 0, children);
    for (const std::string& child : children)
    {
        if (m_IndexReady.load() || m_IndexThread.IsQuitSignaled())
            break;
        if (IsPathDirectory(child.c_str()))
            AddEntry(child, FolderSize(child));
    }
    // WriteRootInfo locks m_Mutex again on this thread, so Mutex has to allow nested locking. The
    // flag is set last because WaitForIndex goes on as soon as it sees it.
    MutexLock lock(m_Mutex);
    WriteRootInfo();
    m_IndexReady = true;
}

void Cache::WaitForIndex()
{
    // Start has to come first: only the scan and the destructor set the flag, so without a scan
    // this loop would not end.
    while (!m_IndexReady.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_IndexThread.Join(false);
}

// ---- The manager ----

CachingManager::CachingManager() : m_Cache(nullptr), m_Compression(true) {}

CachingManager::~CachingManager()
{
    delete m_Cache;
}

void CachingManager::SelectDefaultCache()
{
    // Deleting the old cache joins its scan thread. A reference taken from GetCurrentCache before
    // this call is invalid afterwards.
    delete m_Cache;
    m_Cache = new Cache();
    m_Cache->SetRootPath(GetSharedFolder());
    m_Cache->SetMaximumAvailableSpace(Cache::kUnlimitedSpace);
    m_Cache->Start();
}

void CleanCacheTempFolders()
{
    const std::string base = GetCacheBaseFolder();
    if (base.empty())
        return;
    std::set<std::string> children;
    ListPathChildren(JoinPath(base, "Temp").c_str(), 0, children);
    for (const std::string& child : children)
    {
        // A download still being written holds its "__lock".
        const std::string lockFile = JoinPath(child, kCacheLockFileName);
        if (!IsPathFile(lockFile.c_str()) || !IsPathLocked(child.c_str()))
            DeletePath(child.c_str());
    }
}

CachingManager& GetCachingManager()
{
    // The lock covers the whole set-up, so a second thread waits until the cache is started.
    // std::mutex is not recursive: nothing called in this block may call GetCachingManager itself.
    std::lock_guard<std::mutex> lock(gCachingManagerMutex);
    if (gCachingManager == nullptr)
    {
        gCachingManager = new CachingManager();
        gCachingManager->SelectDefaultCache();
        CleanCacheTempFolders();
    }
    return *gCachingManager;
}

void DestroyCachingManager()
{
    std::lock_guard<std::mutex> lock(gCachingManagerMutex);
    delete gCachingManager;
    gCachingManager = nullptr;
}
