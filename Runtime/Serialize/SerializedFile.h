#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/CacheStream.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/EngineString.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class CacheReaderBase;
class MetadataReader;
class Object;
class TypeTree;

// The fixed 20 bytes at the start of every serialized file, big-endian whatever
// the byte order of the rest.
struct SerializedFileHeader
{
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t formatVersion = 0;
    uint32_t dataOffset = 0; // format 9 and above
    uint8_t endianness = 0;  // format 9 and above: 0 little, 1 big
};

// One entry of the object table.
struct ObjectInfo
{
    int64_t localID = 0;
    uint32_t byteStart = 0; // absolute in the serialized file (data offset included)
    uint32_t byteSize = 0;
    int32_t typeKey = 0; // the key of its type record
    int32_t classID = 0;
    int16_t scriptTypeIndex = -1; // -1: none
    uint8_t stripped = 0;
};

// A script the objects of the file use: (local file index, local ID); index 0 is
// this file, n is external n - 1.
struct ScriptTypeReference
{
    int32_t localFileIndex = 0;
    int64_t localID = 0;
};

// A reference to another file.
struct FileIdentifier
{
    EngineString path;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

// One stored type: its hashes, its stored tree (none when the file has no trees)
// and how it compares with the class's current tree.
struct SerializedType
{
    enum Comparison : int32_t
    {
        kNotCompared = -1,
        kSameAsCurrent = 0,
        kDiffersFromCurrent = 1,
    };

    SerializedType() = default;
    SerializedType(SerializedType&& other) noexcept;
    SerializedType& operator=(SerializedType&& other) noexcept;
    SerializedType(const SerializedType&) = delete;
    SerializedType& operator=(const SerializedType&) = delete;
    ~SerializedType();

    // kSameAsCurrent when a stored tree exists and equals the current one.
    void SetComparisonResult(const TypeTree& current);

    uint8_t scriptID[16] = {};
    uint8_t typeHash[16] = {};
    TypeTree* tree = nullptr; // owned
    int32_t comparison = kNotCompared;
    // Format 17 keeps these in the type record rather than per object.
    int32_t classID = 0;
    uint8_t stripped = 0;
    int16_t scriptTypeIndex = -1;
};

// One open serialized file: a header, a metadata block (engine version, target
// platform, stored types, the object table, scripts and references to other files)
// and the objects' bytes, each written by its field walk. Formats up to 17 in
// either byte order are read. Reference-counted; opened and read under the
// persistent manager's lock, on the main or the loading thread.
class SerializedFile
{
public:
    enum InitializeResult : int32_t
    {
        kInitializeSucceeded = 0,
        kInitializeTooNew = 1, // a format newer than 17
        kInitializeFailed = -1,
    };
    static constexpr uint32_t kNewestFormatVersion = 17;
    static constexpr uint64_t kDefaultCacheSize = 7168;
    static constexpr int32_t kPlayerTargetPlatform = 9;
    // Read mode of ReadObject for reads on the loading thread.
    static constexpr int32_t kReadOnLoadingThread = 1;

    // A new file with reference count 1 (memory label Serialization).
    static SerializedFile* Create();

    // Opens the file at the path through a block-cached reader with the given
    // block size; length -1 takes the reader's length. The resource files are
    // handed over (freed with the file, label Resource).
    int32_t InitializeRead(const std::string& path, const ResourceFileGroup& resourceFiles, uint64_t cacheSize,
                           uint32_t options, uint32_t baseOffset = 0, int64_t length = -1);
    // The same over a block source the file takes over (freed with NewWithLabel's
    // counterpart, label File).
    int32_t InitializeRead(CacheReaderBase* reader, const ResourceFileGroup& resourceFiles, uint32_t options,
                           uint32_t baseOffset = 0, int64_t length = -1);

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops a reference; the last one destroys and frees the file.
    void Release();

    bool IsAvailable(int64_t localID) const { return FindObject(localID) != nullptr; }
    int32_t GetClassID(int64_t localID) const;
    bool GetObjectInfo(int64_t localID, int32_t& classID, ScriptTypeReference& scriptType, MemoryLabel& label) const;
    const TypeTree* GetTypeTreeOfObject(int64_t localID) const;
    int64_t GetHighestLocalID() const { return m_Objects.empty() ? 0 : m_Objects.back().localID; }
    // Local IDs of the objects whose class is registered and can be created, in
    // file order, with their ClassIDs when asked.
    void ListObjects(std::vector<int64_t>& localIDs, std::vector<int32_t>* classIDs = nullptr) const;
    std::bitset<327> GetClassIDBitset() const;
    void AddExternalRef(const FileIdentifier& identifier);

    // Fills the object from the stored bytes of the local ID: the converting read
    // when the stored layout differs from the current one, the swapped read for
    // the other byte order, else the plain read; a walk that does not consume the
    // stored size is reported. storedTree: the type's stored tree (null without
    // one); converted: whether the converting read ran. readMode
    // kReadOnLoadingThread marks the read as running on the loading thread.
    void ReadObject(int64_t localID, int32_t readMode, bool persistent, const TypeTree** storedTree, bool* converted,
                    Object& object);

    // Objects whose read ran past their stored bytes or the file ("is
    // corrupted!"): they keep what was read, the rest zero-filled.
    uint32_t GetDamagedObjectReadCount() const { return m_DamagedObjectReads.load(std::memory_order_relaxed); }

    MemoryLabel GetObjectMemoryLabel() const { return m_ObjectMemoryLabel; }
    void SetObjectMemoryLabel(MemoryLabel label) { m_ObjectMemoryLabel = label; }
    uint32_t GetOptions() const { return m_Options; }
    bool IsSwapped() const { return m_Swap; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    int64_t GetTargetPlatform() const { return m_TargetPlatform; }
    const SerializedFileHeader& GetHeader() const { return m_Header; }
    const std::string& GetEngineVersion() const { return m_EngineVersion; }
    const std::map<int32_t, SerializedType>& GetTypes() const { return m_Types; }
    const std::vector<ObjectInfo>& GetObjects() const { return m_Objects; }
    const dynamic_array<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    const std::deque<FileIdentifier>& GetExternals() const { return m_Externals; }
    std::string GetPathName() const;

private:
    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    const ObjectInfo* FindObject(int64_t localID) const;
    int32_t ReadHeader();
    bool ReadMetadata(MetadataReader& reader, uint64_t objectDataLimit);
    bool ReadTypes(MetadataReader& reader);
    bool ReadObjectTable(MetadataReader& reader, uint64_t objectDataLimit);
    bool ReadScriptTypes(MetadataReader& reader);
    bool ReadExternals(MetadataReader& reader);
    bool CheckEngineVersion();
    bool ExtractScriptReferences();
    void FixClassIDs();
    void CountDamagedRead(const CacheStreamReader& cursor);

    std::map<int32_t, SerializedType> m_Types;
    uint32_t m_BaseOffset = 0;
    uint64_t m_ReadableLength = 0;
    std::vector<ObjectInfo> m_Objects;
    bool m_Swap = false;
    uint32_t m_Options = 0;
    bool m_HasTypeTrees = false;
    int64_t m_TargetPlatform = -2;
    MemoryLabel m_ObjectMemoryLabel = kMemBaseObject;
    dynamic_array<ScriptTypeReference> m_ScriptTypes;
    std::deque<FileIdentifier> m_Externals;
    CacheReaderBase* m_Reader = nullptr; // owned
    ResourceFileGroup m_ResourceFiles;   // owned
    std::atomic<int32_t> m_RefCount{1};
    std::atomic<uint32_t> m_DamagedObjectReads{0};
    SerializedFileHeader m_Header;
    std::string m_EngineVersion;
};

// Reports a walk that did not consume an object's stored size, in words that
// point at the likely cause; the object keeps what was read.
void ReportSerializationSizeMismatch(int32_t classID, int64_t storedSize, int64_t bytesRead, Object& object);

// Names the script of a script component for the size-mismatch report: the full
// class name of its script when that script is already live (looked up without
// loading). The scripting layer installs it; without it the script is unknown.
using ScriptClassNameProvider = bool (*)(Object& behaviour, std::string& fullClassName);
void SetScriptClassNameProvider(ScriptClassNameProvider provider);
