/*
 * Keeps in-memory files and folders in one sorted map from normalised path to entry; which folder
 * an entry lies in follows from its key text alone. A path goes through KeyOf, the map is searched
 * under m_Mutex, and opening wraps the entry's data in a MemoryFile stored in the caller's
 * FileSystemEntry. The entry's state refuses conflicting opens, and Close resets it once the
 * data's reference count shows that no other file is left. The root folder, key "", is made by the
 * constructor and refused by Delete and Move, so it stays until destruction.
 */
#include "Runtime/Files/MemoryFileSystem.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Files/IFileAdapter.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/MemoryFileData.h"
#include "Runtime/Files/PathUtility.h"

#include <cstring>

MemoryFileSystem::MemoryFileSystem(const char* prefix) : IFileForwarding(WithoutTrailingSlash(prefix))
{
    CreateEntry("", true);
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& [key, entry] : m_Entries)
        FreeEntry(entry);
    m_Entries.clear();
}

// Drops the prefix and the slashes after it, then one trailing slash, then lowers ASCII letters
// only. With the prefix "mem:", "mem:/Dir/File.bin/" becomes "Dir/File.bin/" and then
// "dir/file.bin"; "mem:/" becomes "", the root's key. The prefix itself is compared with case.
std::string MemoryFileSystem::KeyOf(const char* path) const
{
    // Only a path that starts with the root name is this file system's own; any
    // other text is taken as a key as it stands.
    std::string key = SkipPathPrefix(path, m_Prefix.c_str(), m_Prefix.size(), true);
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

// Callers hold m_Mutex, and the pointer is good only while the entry stays in the map.
MemoryFileSystem::MemoryFileEntry* MemoryFileSystem::Find(const std::string& key)
{
    auto found = m_Entries.find(key);
    return found == m_Entries.end() ? nullptr : found->second;
}

// Assigns over whatever the key held without freeing it, so callers first check with Find that the
// key is unused. Parent folders are neither required nor made.
MemoryFileSystem::MemoryFileEntry* MemoryFileSystem::CreateEntry(const std::string& key, bool directory)
{
    MemoryFileEntry* entry = NewWithLabel<MemoryFileEntry>(kMemFile);
    entry->data = directory ? nullptr
                            : NewWithLabel<MultiBlocksMemoryFileData>(kMemFile, kMemFile,
                                                                      MultiBlocksMemoryFileData::kDefaultBlockSize);
    entry->state = kClosed;
    m_Entries[key] = entry;
    return entry;
}

// Drops the entry's own reference to its data, which lives on if an open file holds another. The
// map still has the pointer afterwards: the caller erases the key.
void MemoryFileSystem::FreeEntry(MemoryFileEntry* entry)
{
    if (entry->data != nullptr)
        entry->data->Release(kMemFile);
    DeleteWithLabel(entry, kMemFile);
}

bool MemoryFileSystem::IsEmpty()
{
    MutexLock lock(m_Mutex);
    return m_Entries.size() == 1;
}

bool MemoryFileSystem::Open(FileSystemEntry& entry, int32_t mode, int32_t)
{
    std::string key = KeyOf(entry.Path());
    MemoryFile* file = nullptr;
    {
        MutexLock lock(m_Mutex);
        MemoryFileEntry* found = Find(key);
        if (mode == kFileReadMode)
        {
            if (found == nullptr || found->state == kOpenForWriting)
                return false;
            found->state = kOpenForReading;
            file = NewWithLabel<MemoryFile>(kMemFile, kMemFile, found->data, mode);
        }
        else if (mode >= kFileWriteMode && mode <= kFileAppendMode)
        {
            // A file that does not exist is created by any of the write modes; a folder, whose
            // data is null, is refused just below.
            if (found == nullptr)
                found = CreateEntry(key, false);
            if (found->data == nullptr || found->state == kOpenForWriting)
                return false;
            found->state = kOpenForWriting;
            file = NewWithLabel<MemoryFile>(kMemFile, kMemFile, found->data, mode);
        }
        else
        {
            return false;
        }
    }

    // Write mode starts from an empty file and append mode from its end. A failure closes the
    // file, so that the one IsOpen test below covers every case.
    if (mode == kFileWriteMode && !file->SetLength(0))
        file->Close();
    else if (mode == kFileAppendMode && !file->Seek(0, kFileOriginEnd))
        file->Close();

    if (!file->IsOpen())
    {
        DeleteWithLabel(file, kMemFile);
        entry.SetErrorCode(kFileErrorOther);
        return false;
    }
    entry.Bind(this, this);
    entry.SetOpenData(static_cast<IFile*>(file));
    return true;
}

bool MemoryFileSystem::Close(FileSystemEntry& entry)
{
    IFile* file = OpenIFileOf(entry);
    if (file == nullptr)
        return false;
    // The file has to go before the count is read: while it holds its reference, the count cannot
    // fall to the entry's single one.
    DeleteWithLabel(file, kMemFile);
    entry.SetErrorCode(kFileErrorNone);
    entry.SetOpenData(nullptr);

    MutexLock lock(m_Mutex);
    MemoryFileEntry* found = Find(KeyOf(entry.Path()));
    // Other open files keep the state: the entry is closed when it alone holds its data.
    if (found != nullptr && (found->data == nullptr || found->data->GetRefCount() == 1))
        found->state = kClosed;
    return true;
}

uint64_t MemoryFileSystem::GetLength(FileSystemEntry& entry)
{
    if (IFile* file = OpenIFileOf(entry))
        return file->GetLength();
    MutexLock lock(m_Mutex);
    MemoryFileEntry* found = Find(KeyOf(entry.Path()));
    return found != nullptr && found->data != nullptr ? found->data->GetSize() : 0;
}

bool MemoryFileSystem::GetParent(const char* path, std::string& parent)
{
    // The text is filled in either way; the result tells whether that parent exists. "mem:/a"
    // gives "mem:", whose key is the root's, so it is found.
    parent = RemoveLastPathComponent(path);
    MutexLock lock(m_Mutex);
    return Find(KeyOf(parent.c_str())) != nullptr;
}

const char* MemoryFileSystem::LastPathComponent(const char* path)
{
    // A backslash counts only when there is no '/': "a\b/c" gives "c" and "a\b" gives "b".
    const char* slash = strrchr(path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = strrchr(path, '\\');
    return backslash != nullptr ? backslash + 1 : path;
}

bool MemoryFileSystem::IsDirectory(FileSystemEntry& entry)
{
    MutexLock lock(m_Mutex);
    MemoryFileEntry* found = Find(KeyOf(entry.Path()));
    return found != nullptr && found->data == nullptr;
}

FileTimeStamp MemoryFileSystem::GetTimeStamp(FileSystemEntry&)
{
    return FileTimeStamp();
}

bool MemoryFileSystem::IsLocked(FileSystemEntry& entry)
{
    MutexLock lock(m_Mutex);
    MemoryFileEntry* found = Find(KeyOf(entry.Path()));
    return found != nullptr && found->data != nullptr && found->state == kOpenForWriting;
}

bool MemoryFileSystem::CreateAsFile(FileSystemEntry& entry)
{
    std::string key = KeyOf(entry.Path());
    MutexLock lock(m_Mutex);
    if (Find(key) != nullptr)
        return false;
    CreateEntry(key, false);
    return true;
}

bool MemoryFileSystem::CreateAsDirectory(FileSystemEntry& entry)
{
    std::string key = KeyOf(entry.Path());
    MutexLock lock(m_Mutex);
    if (Find(key) != nullptr)
        return false;
    CreateEntry(key, true);
    return true;
}

bool MemoryFileSystem::Delete(FileSystemEntry& entry, bool recursive)
{
    std::string key = KeyOf(entry.Path());
    if (key.empty())
        return false;
    MutexLock lock(m_Mutex);
    auto found = m_Entries.find(key);
    if (found == m_Entries.end())
        return false;
    if (found->second->data == nullptr)
    {
        // Siblings such as "a.txt" sort between "a" and "a/...": find the children
        // as the range of keys that start with "a/".
        std::string childPrefix = key + "/";
        // The children are contiguous in key order. With "a", "a.txt", "a/b" and "a/b/c", deleting
        // "a" covers the last two as children and leaves "a.txt", because '.' sorts before '/'.
        auto first = m_Entries.lower_bound(childPrefix);
        auto last = first;
        while (last != m_Entries.end() && last->first.starts_with(childPrefix))
            ++last;
        if (first != last && !recursive)
            return false;
        for (auto it = first; it != last; ++it)
            FreeEntry(it->second);
        m_Entries.erase(first, last);
        found = m_Entries.find(key);
    }
    FreeEntry(found->second);
    m_Entries.erase(found);
    return true;
}

bool MemoryFileSystem::Lock(FileSystemEntry&, int32_t)
{
    MutexLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Sync(FileSystemEntry&)
{
    MutexLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Move(FileSystemEntry& from, FileSystemEntry& to)
{
    std::string fromKey = KeyOf(from.Path());
    std::string toKey = KeyOf(to.Path());
    if (fromKey.empty())
        return false;
    MutexLock lock(m_Mutex);
    MemoryFileEntry* source = Find(fromKey);
    if (source == nullptr || source->data == nullptr)
        return false;
    MemoryFileEntry* target = Find(toKey);
    if (target != nullptr)
    {
        // Files only: a folder is refused as source above and as target here, and so is a target
        // open for writing.
        if (target == source || target->data == nullptr || target->state == kOpenForWriting)
            return false;
        target->data->Release(kMemFile);
    }
    else
    {
        // Made as a folder only so that no data is allocated that the next step would overwrite.
        target = CreateEntry(toKey, true);
    }
    target->data = source->data;
    // Cleared first, or FreeEntry would release the reference the target has just taken over.
    source->data = nullptr;
    FreeEntry(source);
    m_Entries.erase(fromKey);
    return true;
}

bool MemoryFileSystem::EnumerateDirectory(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                                          void*, uint32_t flags)
{
    bool absolute = StartsWithPrefix(entry.Path());
    std::string key = KeyOf(entry.Path());
    MutexLock lock(m_Mutex);
    auto folder = m_Entries.find(key);
    if (folder == m_Entries.end())
        return false;
    // Siblings such as "a.txt" sort between "a" and "a/...": start at the children.
    std::string childPrefix = key.empty() ? std::string() : key + "/";
    // For the root the prefix is "", and upper_bound steps over the root's own key, which
    // lower_bound would list.
    for (auto it = m_Entries.upper_bound(childPrefix); it != m_Entries.end() && it->first.starts_with(childPrefix);
         ++it)
    {
        // A further '/' marks a deeper level: under "dir/", "dir/sub/b" is skipped and "dir/sub"
        // is kept.
        if (!recursive && it->first.find('/', childPrefix.size()) != std::string::npos)
            continue;
        // Paths come back absolute or relative as they were asked for, but in lower case, as the
        // keys are.
        std::string path = absolute ? m_Prefix + "/" + it->first : it->first;
        AppendVirtualFileEntry(list, path, it->second->data == nullptr, flags);
    }
    return true;
}

bool MemoryFileSystem::Exists(FileSystemEntry& entry)
{
    MutexLock lock(m_Mutex);
    return Find(KeyOf(entry.Path())) != nullptr;
}
