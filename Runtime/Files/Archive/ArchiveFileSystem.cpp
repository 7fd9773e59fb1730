/*
 * Serves files out of archives through one sorted map from inner name to archive node. Mounting or
 * adding an archive fills the map, Open looks a name up and binds an ArchiveReadFile to the entry,
 * and that file then reads its node's range through the archive's reader. The mutex guards the map
 * and the archive list, while reads of an opened file run without it. The map holds plain pointers
 * into the readers' node lists, so a reader has to outlive its entries; an open file keeps its own
 * reference.
 */
#include "Runtime/Files/Archive/ArchiveFileSystem.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/IFileAdapter.h"
#include "Runtime/Files/PathUtility.h"

#include <algorithm>

// The prefix is stored without its trailing slash because RelativeName skips the slash separately
// and EnumerateDirectory adds one when it joins names.
ArchiveFileSystem::ArchiveFileSystem(const char* prefix) : IFileForwarding(WithoutTrailingSlash(prefix)) {}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // Only readers created by MountArchive are released; those passed to AddArchive belong to
    // their callers.
    for (auto& [path, reader] : m_MountedByPath)
        reader->Release(kMemFile);
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* innerPrefix)
{
    ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
    if (reader->ReadHeader(archivePath) != 0)
    {
        reader->Release(kMemFile);
        return false;
    }
    // Has to come before AddNodes, which builds the map keys from this prefix.
    reader->SetInnerPrefix(innerPrefix);
    {
        MutexLock lock(m_Mutex);
        // A path mounted before keeps its first reader and nodes; the new reader is dropped before
        // it adds anything.
        if (!m_MountedByPath.emplace(archivePath, reader).second)
        {
            reader->Release(kMemFile);
            return false;
        }
        AddNodes(reader);
    }
    // Closed until a node is opened.
    reader->CloseFile();
    return true;
}

bool ArchiveFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    MutexLock lock(m_Mutex);
    AddNodes(reader);
    return true;
}

void ArchiveFileSystem::AddNodes(ArchiveStorageReader* reader)
{
    m_Archives.push_back(reader);
    // Stores the address of the reader's own list element, so that list must not be rebuilt while
    // the map refers to it. An inner prefix "a/" and a node "b.txt" give the key "a/b.txt".
    for (const ArchiveNode& node : reader->GetNodes())
        m_Nodes[reader->GetInnerPrefix() + node.path] = NodeRef{reader, &node};
}

bool ArchiveFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    MutexLock lock(m_Mutex);
    auto found = std::find(m_Archives.begin(), m_Archives.end(), reader);
    // An archive that was never added counts as removed.
    if (found == m_Archives.end())
        return true;
    for (const ArchiveNode& node : reader->GetNodes())
        m_Nodes.erase(reader->GetInnerPrefix() + node.path);
    m_Archives.erase(found);
    return true;
}

bool ArchiveFileSystem::HasArchives()
{
    MutexLock lock(m_Mutex);
    return !m_Archives.empty();
}

std::string ArchiveFileSystem::RelativeName(const char* path) const
{
    const char* relative = path;
    // With the prefix "Data", "Data/level0" becomes "/level0" and then "level0". A path without
    // the prefix is taken as relative already.
    if (StartsWithPrefix(path))
        relative += m_Prefix.size();
    if (*relative == '/')
        ++relative;
    return relative;
}

const ArchiveFileSystem::NodeRef* ArchiveFileSystem::FindNode(const char* path)
{
    // The result points into the map: call this with m_Mutex held and do not use the pointer after
    // releasing it.
    auto found = m_Nodes.find(RelativeName(path));
    return found == m_Nodes.end() ? nullptr : &found->second;
}

bool ArchiveFileSystem::Open(FileSystemEntry& entry, int32_t mode, int32_t)
{
    if (mode != kFileReadMode)
        return false;
    ArchiveReadFile* file;
    {
        MutexLock lock(m_Mutex);
        const NodeRef* found = FindNode(entry.Path());
        if (found == nullptr)
            return false;
        // Created under the lock so that its constructor takes a reference on the reader before
        // another thread can remove the archive.
        file = NewWithLabel<ArchiveReadFile>(kMemFile, found->reader, found->node);
    }
    // The name exists but its archive file could not be opened, which is reported as an error
    // code; an unknown name only returns false.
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

bool ArchiveFileSystem::Close(FileSystemEntry& entry)
{
    IFile* file = OpenIFileOf(entry);
    if (file == nullptr)
        return false;
    DeleteWithLabel(file, kMemFile);
    entry.SetErrorCode(kFileErrorNone);
    entry.SetOpenData(nullptr);
    return true;
}

uint64_t ArchiveFileSystem::GetLength(FileSystemEntry& entry)
{
    // An open file answers from its node without the lock. Otherwise the path is looked up, and an
    // unknown name gives 0, just as an empty file does.
    if (IFile* file = OpenIFileOf(entry))
        return file->GetLength();
    MutexLock lock(m_Mutex);
    const NodeRef* found = FindNode(entry.Path());
    return found != nullptr ? found->node->size : 0;
}

bool ArchiveFileSystem::GetParent(const char* path, std::string& parent)
{
    parent = RemoveLastPathComponent(path);
    MutexLock lock(m_Mutex);
    // The parent text is filled in even when the answer is false. It is true only if the archive
    // lists the folder as a node of its own.
    return FindNode(parent.c_str()) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FileSystemEntry& entry)
{
    MutexLock lock(m_Mutex);
    const NodeRef* found = FindNode(entry.Path());
    return found != nullptr && (found->node->flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystem::Exists(FileSystemEntry& entry)
{
    MutexLock lock(m_Mutex);
    return FindNode(entry.Path()) != nullptr;
}

bool ArchiveFileSystem::EnumerateDirectory(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                                           void*, uint32_t flags)
{
    std::string name = RelativeName(entry.Path());
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    bool absolute = StartsWithPrefix(entry.Path());

    MutexLock lock(m_Mutex);
    auto it = m_Nodes.begin();
    size_t childOffset = 0;
    if (!name.empty())
    {
        auto folder = m_Nodes.find(name);
        if (folder == m_Nodes.end())
            return false;
        // The map is sorted, so everything that starts with the folder's name follows it in one
        // run; the folder itself is skipped.
        it = std::next(folder);
        childOffset = name.size() + 1;
    }
    for (; it != m_Nodes.end() && it->first.starts_with(name); ++it)
    {
        const std::string& key = it->first;
        // The index is in range: keys are unique and the folder was skipped, so a key starting
        // with its name is longer. The loop has to go on rather than stop, as '.' sorts before '/'
        // and "a.txt" comes ahead of "a/b".
        if (!name.empty() && key[name.size()] != '/')
            continue; // a sibling named like the folder ("a.txt" beside "a")
        // For the folder "a" the search starts at 2: "a/b" has no further slash and is listed,
        // "a/b/c" has one at 3 and is left out.
        if (!recursive && key.find('/', childOffset) != std::string::npos)
            continue;
        std::string path = absolute ? m_Prefix + "/" + key : key;
        AppendVirtualFileEntry(list, path, (it->second.node->flags & kArchiveNodeDirectory) != 0, flags);
    }
    return true;
}

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node)
    : m_Reader(reader), m_Node(node), m_Position(0)
{
    m_Reader->AddRef();
    // On failure the reference is given back and the null reader makes IsOpen answer false; the
    // creator has to test that.
    if (!m_Reader->OpenFile())
    {
        m_Reader->Release(kMemFile);
        m_Reader = nullptr;
    }
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Close()
{
    if (m_Reader != nullptr)
    {
        // The file is closed before the release, which may be the last one. Clearing the pointer
        // makes the destructor's call harmless after an explicit Close.
        m_Reader->CloseFile();
        m_Reader->Release(kMemFile);
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    *count = 0;
    if (m_Reader == nullptr || position > m_Node->size)
        return false;
    // Cuts the read at the node's end: for a node of 100 bytes, 20 bytes asked at 90 become 10. A
    // position of exactly 100 succeeds with a count of 0.
    uint64_t wanted = std::min(size, m_Node->size - position);
    if (wanted == 0)
    {
        m_Position = position;
        return true;
    }
    uint64_t offset = m_Node->offset + position;
    if (offset < m_Node->offset)
        return false; // a node that ends beyond every offset
    bool read = m_Reader->Read(offset, wanted, buffer, count);
    // Advances by the bytes delivered, not those asked for; after a failed read the position is
    // the one requested.
    m_Position = read ? position + *count : position;
    return read;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* count)
{
    return ReadAt(m_Position, size, buffer, count);
}

bool ArchiveReadFile::Seek(int64_t offset, int32_t origin)
{
    uint64_t target;
    // An offset from the end counts backwards: 10 in a node of 100 bytes gives 90.
    if (origin == kFileOriginEnd)
        target = m_Node->size - uint64_t(offset);
    else if (origin == kFileOriginCurrent)
        target = m_Position + uint64_t(offset);
    else
        target = uint64_t(offset);
    // Negative results wrap to huge unsigned values, so this one test catches both sides: from 50,
    // an offset of -10 gives 40, while -60 wraps and is refused. A refused seek leaves the
    // position as it was.
    if (target >= m_Node->size)
        return false;
    m_Position = target;
    return true;
}

uint64_t ArchiveReadFile::GetLength()
{
    return m_Node->size;
}
