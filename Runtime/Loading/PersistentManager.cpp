// The persistent manager's registry half: instance IDs of stored objects, the
// table of registered paths and open files, redirections and closing. Reading
// objects is in PersistentManagerLoading.cpp.

#include "Runtime/Loading/PersistentManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <climits>

namespace
{
// Null until CreatePathNamePersistentManager or SetPersistentManager installs a manager, and again
// after DestroyPersistentManager.
PersistentManager* gPersistentManager;

// The engine's manager is the object registry's store of file objects as well.
void InstallPersistentManager(PersistentManager* manager)
{
    gPersistentManager = manager;
    SetPersistentObjectStore(manager);
}

bool IsBuiltinResourcePath(const std::string& path)
{
    return StrICmp(path.c_str(), kDefaultResourcesPath) == 0 || StrICmp(path.c_str(), kEditorResourcesPath) == 0;
}

// The order pathRemap is kept in. SetPathRemap and RemapPath both search with it, so insertion and
// lookup have to agree on ignoring case.
bool PathNameLess(const std::pair<std::string, std::string>& entry, const char* pathName)
{
    return StrICmp(entry.first.c_str(), pathName) < 0;
}
} // namespace

// ---- ObjectIdentifierMap ----

bool ObjectIdentifierMap::InstanceIDToKey(int32_t instanceID, GlobalObjectKey& key) const
{
    // IDs of the open block are not in the maps; they are computed, both bounds included. With
    // blockFirst 100, ID 106 gives local ID 3.
    if (blockFile != -1 && instanceID >= blockFirst && instanceID <= blockLast)
    {
        key = GlobalObjectKey{blockFile, (instanceID - blockFirst) / 2};
        return true;
    }
    auto found = idToKey.find(instanceID);
    if (found == idToKey.end())
    {
        // A miss leaves file index -1 in the key, which GetOrCreateInstanceID turns back into ID
        // 0.
        key = GlobalObjectKey{-1, 0};
        return false;
    }
    key = found->second;
    return true;
}

// Answers from the open block first, then from the maps, and hands out a new ID last. With a block
// of 100 to 106, local IDs 0 to 3 of its file give 100, 102, 104 and 106; local ID 4 falls through
// to the maps.
int32_t ObjectIdentifierMap::GetOrCreateInstanceID(const GlobalObjectKey& key)
{
    if (key.serializedFileIndex == -1)
        return 0;
    // A local ID beyond the block would name an ID that is handed out again
    // later: only the block's own range is answered arithmetically.
    if (key.serializedFileIndex == blockFile && key.localIdentifierInFile >= 0 &&
        key.localIdentifierInFile <= (int64_t(blockLast) - blockFirst) / 2)
        return blockFirst + int32_t(2 * key.localIdentifierInFile);

    auto found = keyToID.find(key);
    if (found != keyToID.end())
        return found->second;
    // The step of two keeps IDs even as long as lastID is: the pending table's hash drops bit 0.
    // Both maps get the pair together, since every removal goes from one to the other.
    lastID += 2;
    keyToID.emplace(key, lastID);
    idToKey.emplace(lastID, key);
    return lastID;
}

// Keys sort by file and then by local ID, so the two extreme local IDs enclose the file's whole
// range. IDs answered from an open block have no entries and are not reported.
void ObjectIdentifierMap::RemoveFile(int32_t fileIndex, dynamic_array<int32_t>& removedIDs)
{
    const auto first = keyToID.lower_bound(GlobalObjectKey{fileIndex, INT64_MIN});
    const auto last = keyToID.upper_bound(GlobalObjectKey{fileIndex, INT64_MAX});
    for (auto i = first; i != last; ++i)
    {
        // The map orders keys by file first: only a broken order could put another file here.
        if (i->first.serializedFileIndex != fileIndex) [[unlikely]]
            ReportCheck(kLogModeError, 0, __FILE__, __LINE__, "i->first.serializedFileIndex != serializedFileIndex");
        idToKey.erase(i->second);
        removedIDs.push_back(i->second);
    }
    // The range is erased only after the walk, because the loop still reads its nodes.
    keyToID.erase(first, last);
}

// Does nothing for an ID without a map entry, which includes those of an open block. The key is
// read out of the found entry, so that entry has to be erased last.
void ObjectIdentifierMap::RemoveInstanceID(int32_t instanceID)
{
    auto found = idToKey.find(instanceID);
    if (found == idToKey.end())
        return;
    keyToID.erase(found->second);
    idToKey.erase(found);
}

void ObjectIdentifierMap::CollectLiveIDsOfFile(int32_t fileIndex, std::vector<int32_t>& instanceIDs) const
{
    for (auto i = keyToID.lower_bound(GlobalObjectKey{fileIndex, INT64_MIN});
         i != keyToID.end() && i->first.serializedFileIndex == fileIndex; ++i)
        instanceIDs.push_back(i->second);
}

// Sets aside one consecutive run of IDs for local IDs 0 to the highest. With lastID 100 and a
// highest local ID of 3, the block is 102 to 108 and the next single ID is 110. A negative highest
// counts as 0, so the block holds at least one ID.
void ObjectIdentifierMap::OpenBlock(int32_t fileIndex, int64_t highestLocalID)
{
    const int64_t highest = std::max<int64_t>(highestLocalID, 0);
    blockFirst = lastID + 2;
    lastID = blockFirst + int32_t(2 * highest);
    blockLast = lastID;
    blockFile = fileIndex;
}

// Turns off the arithmetic lookups in both directions. lastID stays past the block, so its IDs are
// not handed out a second time; from here on they resolve only through map entries.
void ObjectIdentifierMap::CloseBlock()
{
    blockFirst = 0;
    blockLast = 0;
    blockFile = -1;
}

// ---- Construction ----

PersistentManager::PersistentManager()
    : streams(kMemDynamicArray), identifiers(NewWithLabel<ObjectIdentifierMap>(kMemSerialization))
{
    // Undone by ClearConversionFunctions at the end of the destructor.
    RegisterBasicTypeConversions();
}

// The two mutexes are taken one after the other, not nested. Files are released under the manager
// mutex, then the pending table is emptied under the integration mutex.
PersistentManager::~PersistentManager()
{
    {
        MutexLock lock(m_ManagerMutex);
        for (int32_t i = 0; i < int32_t(streams.size()); ++i)
            CloseStreamRecord(i, true);
        DeleteWithLabel(identifiers, kMemSerialization);
        identifiers = nullptr;
    }
    {
        // Objects still waiting for integration die with the manager.
        MutexLock lock(m_IntegrationMutex);
        m_Pending.ForEach([](PendingObject& entry) { DestroyUnregisteredObject(entry.object); });
        m_Pending.Clear();
    }
    ClearConversionFunctions();
}

// The three tables run in parallel, indexed by file index, and must grow together. Growing may
// move the records, so a StreamRecord reference must not be held across a call that can register a
// path.
void PersistentManager::AddStreamRecord()
{
    streams.push_back(StreamRecord());
    globalToLocal.emplace_back();
    localToGlobal.emplace_back();
}

int32_t PersistentManager::InsertPathNameForFile(const FileIdentifier& identifier, bool create)
{
    return InsertPathName(identifier.path.c_str(), create);
}

// ---- Index maps ----

const int32_t* PersistentManager::FindIndex(const IndexMap& map, int32_t key)
{
    // Binary search over pairs sorted by key. The result points into the map, so it has to be read
    // before the map changes.
    auto found = std::lower_bound(map.begin(), map.end(), key,
                                  [](const std::pair<int32_t, int32_t>& entry, int32_t k) { return entry.first < k; });
    return found != map.end() && found->first == key ? &found->second : nullptr;
}

// Overwrites the value of a present key, otherwise inserts at the lower bound, which keeps the
// order FindIndex searches by.
void PersistentManager::SetIndex(IndexMap& map, int32_t key, int32_t value)
{
    auto found = std::lower_bound(map.begin(), map.end(), key,
                                  [](const std::pair<int32_t, int32_t>& entry, int32_t k) { return entry.first < k; });
    if (found != map.end() && found->first == key)
        found->second = value;
    else
        map.insert(found, {key, value});
}

// Translates between the file numbers used inside one file and the manager's indices. Inside a
// file, 0 is the file itself and externals count from 1. If file 5 has externals registered as 2
// and 7, localToGlobal holds 0 to 5, 1 to 2 and 2 to 7, and globalToLocal holds the reverse.
void PersistentManager::BuildFileIndexMaps(int32_t fileIndex)
{
    // Registering an external may append records: index into the tables every time.
    SerializedFile* file = streams[size_t(fileIndex)].file;
    const auto& externals = file->GetExternals();
    for (size_t k = 1; k <= externals.size(); ++k)
    {
        const int32_t global = InsertPathNameForFile(externals[k - 1], true);
        SetIndex(localToGlobal[size_t(fileIndex)], int32_t(k), global);
        SetIndex(globalToLocal[size_t(fileIndex)], global, int32_t(k));
    }
    // Written last, so an external that names the file itself still maps back to 0.
    SetIndex(globalToLocal[size_t(fileIndex)], fileIndex, 0);
    SetIndex(localToGlobal[size_t(fileIndex)], 0, fileIndex);
}

// ---- Identifiers ----

bool PersistentManager::InstanceIDToGlobalKey(int32_t instanceID, GlobalObjectKey& key)
{
    MutexLock lock(m_ManagerMutex);
    return identifiers->InstanceIDToKey(instanceID, key);
}

// Turns a reference read from a file into an instance ID, creating the ID when it is new. Takes no
// lock itself, unlike InstanceIDToGlobalKey. With the maps of file 5 above, the key of file 2 and
// local ID 40 becomes local ID 40 in file 7.
int32_t PersistentManager::LocalKeyToInstanceID(int32_t fileIndex, const LocalObjectKey& key)
{
    // Local ID 0 is the null reference.
    if (key.localIdentifierInFile == 0)
        return 0;
    int32_t global = fileIndex;
    if (key.serializedFileIndex != 0)
    {
        if (fileIndex < 0 || fileIndex >= int32_t(localToGlobal.size()))
            return 0;
        // The map is filled when the file opens and cleared when it closes, so references to
        // externals resolve only while it is open; an unknown number yields the null ID.
        const int32_t* mapped = FindIndex(localToGlobal[size_t(fileIndex)], key.serializedFileIndex);
        if (mapped == nullptr)
            return 0;
        global = *mapped;
    }
    return identifiers->GetOrCreateInstanceID(GlobalObjectKey{global, key.localIdentifierInFile});
}

LocalObjectKey PersistentManager::InstanceIDToLocalKey(int32_t instanceID)
{
    GlobalObjectKey key;
    if (instanceID == 0 || !identifiers->InstanceIDToKey(instanceID, key))
        return LocalObjectKey{};
    return GlobalKeyToLocalKey(key);
}

LocalObjectKey PersistentManager::GlobalKeyToLocalKey(const GlobalObjectKey& key)
{
    // Only meaningful while a file is written; the player writes none.
    const int32_t writing = writingFileIndex;
    // A writingFileIndex outside the table gives the default key, the same answer as for a null
    // reference.
    if (writing < 0 || writing >= int32_t(streams.size()))
        return LocalObjectKey{};
    if (const int32_t* local = FindIndex(globalToLocal[size_t(writing)], key.serializedFileIndex))
        return LocalObjectKey{*local, key.localIdentifierInFile};
    SerializedFile* file = streams[size_t(writing)].file;
    if (file == nullptr)
        return LocalObjectKey{};
    FileIdentifier identifier;
    PathIndexToFileIdentifier(key.serializedFileIndex, identifier);
    // Externals count from 1, so the count after the addition is the new external's number. Both
    // maps record it, and the next reference to that file finds it instead of adding a second
    // external.
    file->AddExternalRef(identifier);
    const int32_t local = int32_t(file->GetExternals().size());
    SetIndex(globalToLocal[size_t(writing)], key.serializedFileIndex, local);
    SetIndex(localToGlobal[size_t(writing)], local, key.serializedFileIndex);
    return LocalObjectKey{local, key.localIdentifierInFile};
}

// Registers the path and creates the ID without opening the file, so an ID says nothing about
// whether the object exists.
int32_t PersistentManager::GetInstanceIDForPath(const char* path, int64_t localID)
{
    MutexLock lock(m_ManagerMutex);
    const int32_t index = InsertPathName(path, true);
    return identifiers->GetOrCreateInstanceID(GlobalObjectKey{index, localID});
}

// ---- Files ----

StreamRecord& PersistentManager::GetStream(int32_t fileIndex)
{
    // Opens the file on first use. Each failure below returns the record with a null file, which
    // callers have to test; the next call then tries again. The index must be in range.
    if (streams[size_t(fileIndex)].file != nullptr)
        return streams[size_t(fileIndex)];

    const std::string path = PathIndexToPathName(fileIndex);
    if (path.empty())
        return streams[size_t(fileIndex)];
    const std::string filePath = RemapPath(path.c_str());
    if (!IsPathFile(filePath.c_str()))
        return streams[size_t(fileIndex)];

    // Tested on the registered name, because the remapped path no longer matches the built-in
    // names.
    const uint32_t options = IsBuiltinResourcePath(path) ? kBuiltinResourcesOption : 0;
    // The first two companion resource files are kept in memory with the file;
    // streamed data ("resS") is reached through the file's own path records.
    ResourceFileGroup resources;
    const char* const kResourceExtensions[] = {"resG", "res"};
    for (int i = 0; i < 2; ++i)
    {
        const std::string resourcePath = AppendPathExtension(filePath, kResourceExtensions[i]);
        if (IsPathFile(resourcePath.c_str()))
            resources.images[i] = NewWithLabel<MemoryFileBlock>(kMemResource, resourcePath);
    }

    SerializedFile* file = SerializedFile::Create();
    const int32_t result = file->InitializeRead(filePath, resources, kCacheBlockSize, options);
    // Kept for failures too: DescribeLoadError reads it afterwards.
    streams[size_t(fileIndex)].lastResult = result;
    if (result != SerializedFile::kInitializeSucceeded)
    {
        file->Release();
        return streams[size_t(fileIndex)];
    }
    // Has to be stored before the maps are built, since BuildFileIndexMaps takes the file from the
    // record. The record is indexed afresh for the return because registering externals may have
    // moved it.
    streams[size_t(fileIndex)].file = file;
    BuildFileIndexMaps(fileIndex);
    return streams[size_t(fileIndex)];
}

bool PersistentManager::IsLocalIDRemoved(const StreamRecord& record, int64_t localID) const
{
    if (record.removedLocalIDs == nullptr)
        return false;
    return std::find(record.removedLocalIDs->begin(), record.removedLocalIDs->end(), localID) !=
           record.removedLocalIDs->end();
}

// The common test for whether an object can be read: the file is open, it contains the local ID,
// and the object was not marked removed. The range check also catches the -1 of an unregistered
// path. With openFile false, a closed file stays closed and counts as not holding the object.
SerializedFile* PersistentManager::FindStreamHoldingObject(int32_t fileIndex, int64_t localID, bool openFile)
{
    if (fileIndex < 0 || fileIndex >= int32_t(streams.size()))
        return nullptr;
    StreamRecord& record = openFile ? GetStream(fileIndex) : streams[size_t(fileIndex)];
    if (record.file == nullptr || !record.file->IsAvailable(localID) || IsLocalIDRemoved(record, localID))
        return nullptr;
    return record.file;
}

SerializedFile* PersistentManager::GetSerializedFileForPath(const char* path)
{
    const int32_t index = InsertPathName(path, true);
    return index == -1 ? nullptr : GetStream(index).file;
}

// Looks the path up without creating a record, so asking leaves the table unchanged.
bool PersistentManager::IsStreamOpen(const char* path)
{
    MutexLock lock(m_ManagerMutex);
    const int32_t index = InsertPathName(path, false);
    return index != -1 && streams[size_t(index)].file != nullptr;
}

// Opens filePath under the name pathName, optionally from a range inside a larger file. Unlike
// GetStream it applies no remapping and looks for no companion resource files. It fails when the
// name already has an open file.
bool PersistentManager::AttachExternalStream(const char* pathName, const char* filePath, uint32_t options,
                                             uint32_t baseOffset, int64_t length)
{
    MutexLock lock(m_ManagerMutex);
    const int32_t index = InsertPathName(pathName, true);
    if (index == -1)
        return false;
    ROVED_CHECK(streams[size_t(index)].file == nullptr, false, "Tryng to load a stream which is already loaded.");
    if (!IsPathFile(filePath))
        return false;
    SerializedFile* file = SerializedFile::Create();
    const int32_t result =
        file->InitializeRead(filePath, ResourceFileGroup(), kCacheBlockSize, options, baseOffset, length);
    streams[size_t(index)].lastResult = result;
    if (result != SerializedFile::kInitializeSucceeded)
    {
        file->Release();
        return false;
    }
    streams[size_t(index)].file = file;
    streams[size_t(index)].attached = true;
    BuildFileIndexMaps(index);
    // Taken inside the manager mutex, in the same order as in CloseStream. The separate mutex lets
    // IsAttachedStream answer without waiting for the manager mutex.
    MutexLock attachedLock(m_AttachedMutex);
    attachedPaths.insert(pathName);
    return true;
}

bool PersistentManager::IsAttachedStream(const char* pathName)
{
    MutexLock lock(m_AttachedMutex);
    return attachedPaths.count(pathName) != 0;
}

// Releases the file but keeps its record and path, so the file index and existing instance IDs
// stay valid and GetStream can open it again. Keeping the removed list makes removed objects stay
// hidden after such a reopening. Callers hold the manager mutex and look after attachedPaths.
void PersistentManager::CloseStreamRecord(int32_t fileIndex, bool dropRemovedList)
{
    StreamRecord& record = streams[size_t(fileIndex)];
    if (dropRemovedList)
    {
        DeleteWithLabel(record.removedLocalIDs, kMemSerialization);
        record.removedLocalIDs = nullptr;
    }
    if (record.file != nullptr)
        record.file->Release();
    record.file = nullptr;
    record.attached = false;
    globalToLocal[size_t(fileIndex)].clear();
    localToGlobal[size_t(fileIndex)].clear();
}

void PersistentManager::CloseStream(const char* path, bool dropRemovedList)
{
    MutexLock lock(m_ManagerMutex);
    const int32_t index = InsertPathName(path, false);
    // Returns before the removed list is considered: for a file that is not open, dropRemovedList
    // has no effect.
    if (index == -1 || streams[size_t(index)].file == nullptr)
        return;
    CloseStreamRecord(index, dropRemovedList);
    MutexLock attachedLock(m_AttachedMutex);
    attachedPaths.erase(path);
}

void PersistentManager::UnloadIdleStreams()
{
    MutexLock lock(m_ManagerMutex);
    int32_t closed = 0;
    int32_t open = 0;
    for (int32_t i = 0; i < int32_t(streams.size()); ++i)
    {
        StreamRecord& record = streams[size_t(i)];
        if (record.file == nullptr)
            continue;
        // Files with removed objects stay open: closing them here would drop the list, and the
        // objects would reappear at the next opening. Attached files stay because GetStream would
        // look them up by name and not by the path and range they were attached with.
        const bool hasRemoved = record.removedLocalIDs != nullptr && !record.removedLocalIDs->empty();
        if (record.attached || hasRemoved)
        {
            ++open;
            continue;
        }
        CloseStreamRecord(i, true);
        ++closed;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, open);
}

// Tries to open the file if it is closed, then words the stored result. Success and results
// without a message of their own give an empty string.
std::string PersistentManager::DescribeLoadError(const char* path)
{
    const int32_t index = InsertPathName(path, true);
    const int32_t result = index == -1 ? -1 : GetStream(index).lastResult;
    if (result == SerializedFile::kInitializeTooNew)
        return Format("Failed to load '%s' because its serialized file version is higher than what this version of "
                      "Roved supports.",
                      path);
    if (result == -1)
        return Format("Unknown error occurred while loading '%s'.", path);
    return std::string();
}

// A null or empty filePath removes the mapping. A name already mapped keeps its target until it is
// removed that way.
void PersistentManager::SetPathRemap(const char* pathName, const char* filePath)
{
    auto found = std::lower_bound(pathRemap.begin(), pathRemap.end(), pathName, PathNameLess);
    const bool present = found != pathRemap.end() && StrICmp(found->first.c_str(), pathName) == 0;
    if (filePath == nullptr || filePath[0] == '\0')
    {
        if (present)
            pathRemap.erase(found);
        return;
    }
    if (!present)
        pathRemap.insert(found, {pathName, filePath});
}

// A mapped target is returned exactly as it was set; only unmapped paths are made absolute.
std::string PersistentManager::RemapPath(const char* path)
{
    auto found = std::lower_bound(pathRemap.begin(), pathRemap.end(), path, PathNameLess);
    if (found != pathRemap.end() && StrICmp(found->first.c_str(), path) == 0)
        return found->second;
    return MakePathAbsolute(path);
}

void LoadBuiltinResourceFiles(PersistentManager& manager, const std::string& dataFolder)
{
    manager.SetPathRemap(kDefaultResourcesPath, JoinPath(dataFolder, "Data/roved default resources").c_str());
    // Mapping the path to itself makes RemapPath return it unchanged instead of making it
    // absolute.
    manager.SetPathRemap(kExtraResourcesPath, kExtraResourcesPath);
}

// ---- Stored objects ----

int32_t PersistentManager::GetStoredClassID(int32_t instanceID)
{
    MutexLock lock(m_ManagerMutex);
    GlobalObjectKey key;
    if (!identifiers->InstanceIDToKey(instanceID, key))
        return -1;
    // An ID without a key, a file that cannot be opened and an object removed from its file all
    // end in -1.
    SerializedFile* holder = FindStreamHoldingObject(key.serializedFileIndex, key.localIdentifierInFile);
    return holder != nullptr ? holder->GetClassID(key.localIdentifierInFile) : -1;
}

int32_t PersistentManager::GetStoredClassIDForPath(const char* path, int64_t localID)
{
    MutexLock lock(m_ManagerMutex);
    SerializedFile* holder = FindStreamHoldingObject(InsertPathName(path, true), localID);
    return holder != nullptr ? holder->GetClassID(localID) : -1;
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    // An object of an abstract class could not be produced, so it does not count as available.
    const RTTI* type = Object::GetRTTIByClassID(GetStoredClassID(instanceID));
    return type != nullptr && !type->isAbstract;
}

void PersistentManager::ListStoredObjects(const char* path, std::vector<int64_t>& localIDs)
{
    std::vector<int32_t> classIDs;
    ListStoredObjectsWithClass(path, localIDs, classIDs);
}

// Appends to both lists, which may already hold entries and may differ in length, hence the two
// start positions. If the file adds 10, 11 and 12 to a list of two and 11 is marked removed, the
// list ends with four entries, the last two being 10 and 12.
void PersistentManager::ListStoredObjectsWithClass(const char* path, std::vector<int64_t>& localIDs,
                                                   std::vector<int32_t>& classIDs)
{
    MutexLock lock(m_ManagerMutex);
    const int32_t index = InsertPathName(path, true);
    if (index == -1)
        return;
    const StreamRecord& record = GetStream(index);
    if (record.file == nullptr)
        return;
    const size_t firstID = localIDs.size();
    const size_t firstClass = classIDs.size();
    record.file->ListObjects(localIDs, &classIDs);
    if (record.removedLocalIDs == nullptr)
        return;
    // Compacts both lists in step. kept never passes i, so no entry is overwritten before it is
    // read.
    size_t kept = 0;
    for (size_t i = 0; firstID + i < localIDs.size(); ++i)
    {
        if (IsLocalIDRemoved(record, localIDs[firstID + i]))
            continue;
        localIDs[firstID + kept] = localIDs[firstID + i];
        classIDs[firstClass + kept] = classIDs[firstClass + i];
        ++kept;
    }
    localIDs.resize(firstID + kept);
    classIDs.resize(firstClass + kept);
}

// ---- Objects leaving their files ----

void PersistentManager::MarkStoredObjectRemoved(const GlobalObjectKey& key)
{
    if (key.serializedFileIndex < 0 || key.serializedFileIndex >= int32_t(streams.size()))
        return;
    // The file is opened if need be; when that fails, nothing is recorded.
    StreamRecord& record = GetStream(key.serializedFileIndex);
    if (record.file == nullptr)
        return;
    if (record.removedLocalIDs == nullptr)
        record.removedLocalIDs = NewWithLabel<dynamic_array<int64_t>>(kMemSerialization, kMemSerialization);
    // From here on FindStreamHoldingObject and the listings skip the object, and UnloadIdleStreams
    // leaves the file open.
    record.removedLocalIDs->push_back(key.localIdentifierInFile);
}

// Cuts the tie between an instance ID and its stored object. Mode 1 also marks the stored object
// removed, so it cannot be loaded again from there; other modes only drop the ID's mapping. A live
// object that is not persistent has no such tie, and nothing happens.
void PersistentManager::DetachObjectFromFile(int32_t instanceID, int32_t mode)
{
    Object* live = nullptr;
    {
        // Released before the manager mutex is taken: CollectLoadedObjectsOfFile locks the
        // registry inside that mutex, and the opposite nesting here could deadlock.
        ObjectRegistryLock registry;
        live = GetInstanceIDMap().Find(instanceID);
    }
    if (live != nullptr && !live->IsPersistent())
        return;
    MutexLock lock(m_ManagerMutex);
    GlobalObjectKey key;
    // The key has to be looked up before RemoveInstanceID erases it.
    if (mode == 1 && identifiers->InstanceIDToKey(instanceID, key))
        MarkStoredObjectRemoved(key);
    identifiers->RemoveInstanceID(instanceID);
    if (live != nullptr)
        live->SetPersistentFlag(false);
    else if (mode == 1)
        ForgetQueuedObject(instanceID);
}

void PersistentManager::ForgetQueuedObject(int32_t instanceID)
{
    // Called for an object about to be deleted: a load-time check may delete an
    // object it links to (a surplus transform) while that one still waits here.
    // Reads hold the manager mutex, which the caller holds: none is under way.
    MutexLock integration(m_IntegrationMutex);
    // Only the table entry goes; the object itself is left to the caller.
    if (PendingObject* entry = m_Pending.Find(instanceID))
        m_Pending.Erase(*entry);
}

// Answers whether the path is registered, even if it had no IDs to drop. Live objects are
// untouched, but a later reference to the same stored object gets a new instance ID.
bool PersistentManager::ForgetFileInstanceIDs(const char* path)
{
    MutexLock lock(m_ManagerMutex);
    const int32_t index = InsertPathName(path, false);
    if (index == -1)
        return false;
    dynamic_array<int32_t> removed(kMemTempAlloc);
    identifiers->RemoveFile(index, removed);
    return true;
}

// Adds to the set without clearing it. A mapped ID may belong to an object that was only
// referenced and not loaded, so each is checked against the registry.
void PersistentManager::CollectLoadedObjectsOfFile(const char* path, std::set<int32_t>& instanceIDs)
{
    MutexLock lock(m_ManagerMutex);
    const int32_t index = InsertPathName(path, false);
    if (index == -1)
        return;
    std::vector<int32_t> mapped;
    identifiers->CollectLiveIDsOfFile(index, mapped);
    ObjectRegistryLock registry;
    for (int32_t instanceID : mapped)
    {
        if (GetInstanceIDMap().Find(instanceID) != nullptr)
            instanceIDs.insert(instanceID);
    }
}

// ---- The concrete manager ----

PathNamePersistentManager::~PathNamePersistentManager() = default;

// Gives a path its file index, ignoring case: "Level0" and "level0" share one, and the spelling
// registered first is kept. Callers such as AttachExternalStream already hold the manager mutex,
// so it has to allow the same thread to lock it again.
int32_t PathNamePersistentManager::InsertPathName(const char* path, bool create)
{
    MutexLock lock(GetManagerMutex());
    std::string key = ToLower(path);
    auto found = m_LoweredToIndex.find(key);
    if (found != m_LoweredToIndex.end())
        return found->second;
    if (!create)
        return -1;
    const int32_t index = int32_t(m_Paths.size());
    m_LoweredToIndex.emplace(std::move(key), index);
    m_Paths.emplace_back(path);
    // Adds the stream record at the same position as the path, so one index serves both tables.
    // Entries are not erased here, which keeps indices stable.
    AddStreamRecord();
    return index;
}

std::string PathNamePersistentManager::PathIndexToPathName(int32_t fileIndex)
{
    MutexLock lock(GetManagerMutex());
    if (fileIndex < 0 || fileIndex >= int32_t(m_Paths.size()))
        return std::string();
    return m_Paths[size_t(fileIndex)];
}

void PathNamePersistentManager::PathIndexToFileIdentifier(int32_t fileIndex, FileIdentifier& identifier)
{
    identifier = FileIdentifier();
    // An index out of range gives an identifier with an empty path.
    identifier.path = PathIndexToPathName(fileIndex).c_str();
}

// ---- The engine's manager ----

void CreatePathNamePersistentManager()
{
    InstallPersistentManager(NewWithLabel<PathNamePersistentManager>(kMemManager));
}

void DestroyPersistentManager()
{
    // Deleted with the label it was created with, and before the global is cleared, so the global
    // still names the manager while its destructor runs.
    DeleteWithLabel(gPersistentManager, kMemManager);
    InstallPersistentManager(nullptr);
}

PersistentManager& GetPersistentManager()
{
    // Requires an installed manager; code that may run without one uses GetPersistentManagerPtr
    // and tests for null.
    return *gPersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return gPersistentManager;
}

// Does not delete the previous manager: the caller gets it back to restore or destroy.
PersistentManager* SetPersistentManager(PersistentManager* manager)
{
    PersistentManager* previous = gPersistentManager;
    InstallPersistentManager(manager);
    return previous;
}
