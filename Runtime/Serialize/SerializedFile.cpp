#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MetadataReader.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/EngineVersion.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
constexpr uint32_t kHeaderSize = 20;
constexpr const char* kDefaultResourcesPath = "library/roved default resources";
constexpr int64_t kDefaultResourcesScriptLocalID = 12000;
constexpr uint32_t kAllHideFlags = 0x3F;

ScriptClassNameProvider gScriptClassNameProvider;

// The smallest stored record of each metadata table, to refuse counts that the
// bytes left cannot hold before anything is sized from them.
constexpr uint64_t kMinimumTypeRecordSize = 4;
constexpr uint64_t kMinimumObjectRecordSize = 16;
constexpr uint64_t kMinimumScriptTypeSize = 8;
constexpr uint64_t kMinimumExternalSize = 1;

bool IsScriptType(uint32_t formatVersion, int32_t classID)
{
    return formatVersion >= 17 ? classID == ClassID::MonoBehaviour : classID < 0;
}

int32_t FixedClassID(int32_t classID)
{
    switch (classID)
    {
    case 241:
        return 240;
    case 243:
        return 273;
    case 245:
        return 272;
    case 1012:
        return 1011;
    default:
        return classID;
    }
}
} // namespace

// ---- Serialized types ----

SerializedType::SerializedType(SerializedType&& other) noexcept
{
    *this = std::move(other);
}

SerializedType& SerializedType::operator=(SerializedType&& other) noexcept
{
    if (this != &other)
    {
        DeleteWithLabel(tree, kMemTypeTree);
        memcpy(scriptID, other.scriptID, sizeof(scriptID));
        memcpy(typeHash, other.typeHash, sizeof(typeHash));
        tree = other.tree;
        comparison = other.comparison;
        classID = other.classID;
        stripped = other.stripped;
        scriptTypeIndex = other.scriptTypeIndex;
        other.tree = nullptr;
    }
    return *this;
}

SerializedType::~SerializedType()
{
    DeleteWithLabel(tree, kMemTypeTree);
}

void SerializedType::SetComparisonResult(const TypeTree& current)
{
    comparison = tree != nullptr && IsSameTypeTree(tree->Root(), current.Root()) ? kSameAsCurrent : kDiffersFromCurrent;
}

// ---- Lifetime ----

SerializedFile* SerializedFile::Create()
{
    void* memory = ROVED_MALLOC(kMemSerialization, sizeof(SerializedFile));
    return memory != nullptr ? new (memory) SerializedFile() : nullptr;
}

SerializedFile::SerializedFile() : m_ScriptTypes(kMemDynamicArray) {}

SerializedFile::~SerializedFile()
{
    DeleteWithLabel(m_Reader, kMemFile);
    for (MemoryFileBlock* image : m_ResourceFiles.images)
        DeleteWithLabel(image, kMemResource);
}

void SerializedFile::Release()
{
    if (m_RefCount.fetch_sub(1) == 1) // a full barrier: the last owner sees every write
    {
        this->~SerializedFile();
        ROVED_FREE(kMemSerialization, this);
    }
}

std::string SerializedFile::GetPathName() const
{
    return m_Reader != nullptr ? m_Reader->GetPathName() : std::string();
}

int32_t SerializedFile::InitializeRead(const std::string& path, const ResourceFileGroup& resourceFiles,
                                       uint64_t cacheSize, uint32_t options, uint32_t baseOffset, int64_t length)
{
    return InitializeRead(NewWithLabel<FileCacherRead>(kMemFile, path, cacheSize), resourceFiles, options, baseOffset,
                          length);
}

int32_t SerializedFile::InitializeRead(CacheReaderBase* reader, const ResourceFileGroup& resourceFiles,
                                       uint32_t options, uint32_t baseOffset, int64_t length)
{
    m_Reader = reader;
    m_ReadableLength = length < 0 ? reader->GetFileLength() : uint64_t(length);
    m_ResourceFiles = resourceFiles;
    m_BaseOffset = baseOffset;
    m_Options = options | kTransferFromSerializedFile;
    m_Swap = (options & kTransferSwapEndianness) != 0;
    return ReadHeader();
}

// ---- Header ----

int32_t SerializedFile::ReadHeader()
{
    if (m_ReadableLength < kHeaderSize)
        return kInitializeFailed;

    uint32_t words[5];
    ReadCacheReaderAt(*m_Reader, words, m_BaseOffset, kHeaderSize);
    for (int i = 0; i < 4; ++i)
        words[i] = __builtin_bswap32(words[i]);
    m_Header.metadataSize = words[0];
    m_Header.fileSize = words[1];
    m_Header.formatVersion = words[2];
    m_Header.dataOffset = words[3];
    m_Header.endianness = uint8_t(words[4] & 0xFF);

    const uint32_t version = m_Header.formatVersion;
    if (m_Header.metadataSize == 0xFFFFFFFF || version == 1)
        return kInitializeFailed;
    if (version > kNewestFormatVersion)
        return kInitializeTooNew;

    const uint64_t fileEnd = uint64_t(m_BaseOffset) + m_Header.fileSize;
    uint64_t metadataStart;
    uint64_t metadataSize;
    uint64_t objectDataLimit;
    uint8_t endianness;
    if (version >= 9)
    {
        if (m_Header.dataOffset > m_Header.fileSize || fileEnd > m_ReadableLength || m_Header.fileSize == 0 ||
            m_Header.fileSize == 0xFFFFFFFF)
            return kInitializeFailed;
        // The metadata lies inside the file: a size beyond it is a damaged header,
        // never a reason to allocate.
        if (uint64_t(kHeaderSize) + m_Header.metadataSize > m_Header.fileSize)
            return kInitializeFailed;
        endianness = m_Header.endianness;
        metadataStart = kHeaderSize;
        metadataSize = m_Header.metadataSize;
        objectDataLimit = m_Header.fileSize;
    }
    else
    {
        if (m_Header.metadataSize == 0 || m_Header.metadataSize > m_Header.fileSize || fileEnd > m_ReadableLength)
            return kInitializeFailed;
        m_Header.dataOffset = 0;
        const uint64_t endiannessPosition = uint64_t(m_Header.fileSize) - m_Header.metadataSize;
        ReadCacheReaderAt(*m_Reader, &endianness, m_BaseOffset + endiannessPosition, 1);
        metadataStart = endiannessPosition + 1;
        metadataSize = m_Header.metadataSize - 1;
        objectDataLimit = endiannessPosition;
    }
    if (endianness > 1)
        return kInitializeFailed;
    m_Header.endianness = endianness;
    m_Swap = endianness != 0;

    dynamic_array<uint8_t> metadata(kMemSerialization);
    metadata.resize_uninitialized(size_t(metadataSize));
    ReadCacheReaderAt(*m_Reader, metadata.data(), m_BaseOffset + metadataStart, metadataSize);
    MetadataReader reader(metadata.data(), metadata.data() + metadata.size(), m_Swap);
    if (!ReadMetadata(reader, objectDataLimit))
        return kInitializeFailed;
    if (version <= 10 && !ExtractScriptReferences())
        return kInitializeFailed;
    FixClassIDs();
    return kInitializeSucceeded;
}

// ---- Metadata ----

bool SerializedFile::ReadMetadata(MetadataReader& reader, uint64_t objectDataLimit)
{
    const uint32_t version = m_Header.formatVersion;
    if (version >= 7)
        m_EngineVersion = std::string(reader.ReadText());
    if (version >= 8)
    {
        m_TargetPlatform = reader.Read<uint32_t>();
        if (reader.HasFailed())
            return false;
        ROVED_CHECK(m_TargetPlatform == kPlayerTargetPlatform, false,
                    "The file can not be loaded because it was created for another build target that is not "
                    "compatible with this platform.\nPlease make sure to build AssetBundles using the build target "
                    "platform that it is used by.\nFile's Build target is: %d\n",
                    int32_t(m_TargetPlatform));
    }
    if (!ReadTypes(reader))
        return false;
    if (version >= 7 && version <= 13)
        reader.Read<int32_t>();
    if (!ReadObjectTable(reader, objectDataLimit) || !ReadScriptTypes(reader) || !ReadExternals(reader))
        return false;
    if (version >= 5)
        reader.ReadText();
    return !reader.HasFailed() && CheckEngineVersion();
}

bool SerializedFile::ReadTypes(MetadataReader& reader)
{
    const uint32_t version = m_Header.formatVersion;
    if (version >= 13)
        m_HasTypeTrees = reader.Read<uint8_t>() != 0;
    const int32_t count = reader.Read<int32_t>();
    if (!reader.CheckCount(count, kMinimumTypeRecordSize))
        return false;
    if (version < 13)
        m_HasTypeTrees = count > 0;

    for (int32_t ordinal = 0; ordinal < count; ++ordinal)
    {
        SerializedType type;
        type.classID = reader.Read<int32_t>();
        int32_t key = type.classID;
        if (version >= 17)
        {
            type.stripped = reader.Read<uint8_t>();
            type.scriptTypeIndex = reader.Read<int16_t>();
            key = ordinal;
            ROVED_CHECK(reader.HasFailed() || uint32_t(type.classID) < 65536, false,
                        "Invalid serialized file version. File: \"%s\" uses new 32-bit ClassIDs and cannot be loaded "
                        "with this version anymore.",
                        GetPathName().c_str());
        }
        if (version >= 13)
        {
            if (IsScriptType(version, type.classID))
                reader.ReadBytes(type.scriptID, sizeof(type.scriptID));
            reader.ReadBytes(type.typeHash, sizeof(type.typeHash));
        }
        if (m_HasTypeTrees && !reader.HasFailed())
        {
            type.tree = NewWithLabel<TypeTree>(kMemTypeTree, kMemTypeTree);
            const uint8_t* cursor = reader.Cursor();
            if (!ReadTypeTree(*type.tree, cursor, reader.End(), int32_t(version), m_Swap))
                return false; // the type frees its tree
            reader.SetCursor(cursor);
        }
        if (reader.HasFailed())
            return false;
        m_Types.try_emplace(key, std::move(type));
    }
    return true;
}

bool SerializedFile::ReadObjectTable(MetadataReader& reader, uint64_t objectDataLimit)
{
    const uint32_t version = m_Header.formatVersion;
    const int32_t count = reader.Read<int32_t>();
    if (!reader.CheckCount(count, kMinimumObjectRecordSize))
        return false;
    m_Objects.reserve(size_t(count));
    // Objects of one type come in runs: the type is looked up when it changes.
    const SerializedType* lastType = nullptr;
    int32_t lastTypeKey = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        ObjectInfo info;
        if (version >= 14)
        {
            reader.Align();
            info.localID = reader.Read<int64_t>();
        }
        else
        {
            info.localID = reader.Read<int32_t>();
        }
        const uint32_t start = reader.Read<uint32_t>();
        info.byteSize = reader.Read<uint32_t>();
        info.typeKey = reader.Read<int32_t>();
        if (version < 17)
        {
            info.classID = reader.Read<uint16_t>();
            const int16_t scriptTypeIndex = reader.Read<int16_t>();
            if (version >= 11)
                info.scriptTypeIndex = scriptTypeIndex;
            if (version == 15 || version == 16)
                info.stripped = reader.Read<uint8_t>();
        }
        else
        {
            if (lastType == nullptr || info.typeKey != lastTypeKey)
            {
                auto type = m_Types.find(info.typeKey);
                if (info.typeKey < 0 || type == m_Types.end())
                    return false;
                lastType = &type->second;
                lastTypeKey = info.typeKey;
            }
            info.classID = lastType->classID;
            info.scriptTypeIndex = lastType->scriptTypeIndex;
            info.stripped = lastType->stripped;
        }
        if (reader.HasFailed())
            return false;
        // Objects are found by binary search: a repeated or out-of-order local ID
        // would answer for another object.
        ROVED_CHECK(m_Objects.empty() || info.localID > m_Objects.back().localID, false,
                    "The objects of the serialized file \"%s\" are not in local ID order (%lld after %lld).",
                    GetPathName().c_str(), static_cast<long long>(info.localID),
                    static_cast<long long>(m_Objects.back().localID));
        const uint64_t absoluteStart = uint64_t(start) + m_Header.dataOffset;
        if (absoluteStart + info.byteSize > objectDataLimit)
            return false;
        info.byteStart = uint32_t(absoluteStart);
        m_Objects.push_back(info);
    }
    return true;
}

bool SerializedFile::ReadScriptTypes(MetadataReader& reader)
{
    const uint32_t version = m_Header.formatVersion;
    if (version < 11)
        return true;
    const int32_t count = reader.Read<int32_t>();
    if (!reader.CheckCount(count, kMinimumScriptTypeSize))
        return false;
    m_ScriptTypes.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptTypeReference script;
        script.localFileIndex = reader.Read<int32_t>();
        if (version >= 14)
        {
            reader.Align();
            script.localID = reader.Read<int64_t>();
        }
        else
        {
            script.localID = reader.Read<int32_t>();
        }
        m_ScriptTypes.push_back(script);
    }
    return !reader.HasFailed();
}

bool SerializedFile::ReadExternals(MetadataReader& reader)
{
    const uint32_t version = m_Header.formatVersion;
    const int32_t count = reader.Read<int32_t>();
    if (!reader.CheckCount(count, kMinimumExternalSize))
        return false;
    for (int32_t i = 0; i < count && !reader.HasFailed(); ++i)
    {
        FileIdentifier external;
        if (version >= 6)
            reader.ReadText();
        if (version >= 5)
        {
            for (uint32_t& word : external.guid)
                word = reader.Read<uint32_t>();
            external.type = reader.Read<int32_t>();
        }
        external.path = reader.ReadText();
        m_Externals.push_back(std::move(external));
    }
    return !reader.HasFailed();
}

bool SerializedFile::CheckEngineVersion()
{
    if (m_Objects.empty() || m_HasTypeTrees || (m_Options & kTransferBuiltinResources) != 0)
        return true;
    const size_t lineBreak = m_EngineVersion.find('\n');
    const bool matches = lineBreak != std::string::npos
                             ? m_EngineVersion.compare(lineBreak + 1, std::string::npos, "2") == 0
                             : m_EngineVersion == kEngineVersionString;
    ROVED_CHECK(matches, false,
                "Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                GetPathName().c_str(), kEngineVersionString, m_EngineVersion.c_str());
    return true;
}

// ---- Fixing up after reading ----

bool SerializedFile::ExtractScriptReferences()
{
    for (ObjectInfo& info : m_Objects)
    {
        if (info.classID != ClassID::MonoBehaviour)
            continue;

        auto type = m_Types.find(info.typeKey);
        const TypeTree* tree = type != m_Types.end() ? type->second.tree : nullptr;
        // The script reference lies at a fixed offset only when every field
        // before it has a fixed size.
        int64_t offset = -1;
        if (tree != nullptr)
        {
            int64_t position = 0;
            for (TypeTreeIterator child = tree->Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            {
                if (strcmp(child.GetName(), "m_Script") == 0)
                {
                    offset = position;
                    break;
                }
                if (child.GetNode().m_ByteSize < 0)
                    break;
                position += child.GetNode().m_ByteSize;
                if ((child.GetNode().m_MetaFlag & kFieldAlignAfterFlag) != 0)
                    position = (position + 3) & ~int64_t(3);
            }
        }
        ROVED_CHECK(offset >= 0 && uint64_t(offset) + 8 <= info.byteSize, false, "Script extraction failure");

        int32_t reference[2];
        ReadCacheReaderAt(*m_Reader, reference, m_BaseOffset + uint64_t(info.byteStart) + uint64_t(offset),
                          sizeof(reference));
        if (m_Swap)
        {
            SwapEndianBytes(reference[0]);
            SwapEndianBytes(reference[1]);
        }
        const ScriptTypeReference script{reference[0], reference[1]};
        auto found =
            std::find_if(m_ScriptTypes.begin(), m_ScriptTypes.end(),
                         [&](const ScriptTypeReference& entry)
                         { return entry.localFileIndex == script.localFileIndex && entry.localID == script.localID; });
        if (found == m_ScriptTypes.end())
        {
            m_ScriptTypes.push_back(script);
            found = m_ScriptTypes.end() - 1;
        }
        info.scriptTypeIndex = int16_t(found - m_ScriptTypes.begin());
    }
    return true;
}

void SerializedFile::FixClassIDs()
{
    for (ObjectInfo& info : m_Objects)
    {
        info.classID = FixedClassID(info.classID);
        if (info.classID != ClassID::MonoBehaviour || info.scriptTypeIndex < 0 ||
            size_t(info.scriptTypeIndex) >= m_ScriptTypes.size())
            continue;
        const ScriptTypeReference& script = m_ScriptTypes[size_t(info.scriptTypeIndex)];
        if (script.localFileIndex <= 0 || size_t(script.localFileIndex) > m_Externals.size() ||
            script.localID != kDefaultResourcesScriptLocalID)
            continue;
        // A script component of the built-in resources whose script was replaced
        // by a native class.
        const FileIdentifier& external = m_Externals[size_t(script.localFileIndex) - 1];
        const bool builtin =
            (external.guid[0] == 0 && external.guid[1] == 0 && external.guid[2] == 14 && external.guid[3] == 0) ||
            external.path == kDefaultResourcesPath;
        if (builtin)
        {
            info.classID = 218;
            info.scriptTypeIndex = -1;
        }
    }
}

// ---- Object table queries ----

const ObjectInfo* SerializedFile::FindObject(int64_t localID) const
{
    // The table is strictly increasing by local ID (checked on reading), and most
    // files number their objects consecutively: the position that numbering gives
    // is tried before searching (a million objects would take twenty scattered
    // probes each).
    if (!m_Objects.empty())
    {
        const uint64_t guess = uint64_t(localID) - uint64_t(m_Objects.front().localID);
        if (guess < m_Objects.size() && m_Objects[size_t(guess)].localID == localID)
            return &m_Objects[size_t(guess)];
    }
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
                                  [](const ObjectInfo& info, int64_t id) { return info.localID < id; });
    return found != m_Objects.end() && found->localID == localID ? &*found : nullptr;
}

int32_t SerializedFile::GetClassID(int64_t localID) const
{
    const ObjectInfo* info = FindObject(localID);
    return info != nullptr ? info->classID : -1;
}

bool SerializedFile::GetObjectInfo(int64_t localID, int32_t& classID, ScriptTypeReference& scriptType,
                                   MemoryLabel& label) const
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
        return false;
    classID = info->classID;
    label = m_ObjectMemoryLabel;
    if (info->scriptTypeIndex >= 0 && size_t(info->scriptTypeIndex) < m_ScriptTypes.size())
        scriptType = m_ScriptTypes[size_t(info->scriptTypeIndex)];
    else
        scriptType = ScriptTypeReference{-1, 0};
    return true;
}

const TypeTree* SerializedFile::GetTypeTreeOfObject(int64_t localID) const
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
        return nullptr;
    auto type = m_Types.find(info->typeKey);
    return type != m_Types.end() ? type->second.tree : nullptr;
}

void SerializedFile::ListObjects(std::vector<int64_t>& localIDs, std::vector<int32_t>* classIDs) const
{
    localIDs.reserve(localIDs.size() + m_Objects.size());
    if (classIDs != nullptr)
        classIDs->reserve(classIDs->size() + m_Objects.size());
    // A file holds runs of a few classes: the class of the previous object is
    // looked up only when it changes.
    int32_t lastClassID = -1;
    bool lastListed = false;
    for (const ObjectInfo& info : m_Objects)
    {
        if (info.classID != lastClassID || lastClassID == -1)
        {
            const RTTI* type = Object::GetRTTIByClassID(info.classID);
            lastClassID = info.classID;
            lastListed = type != nullptr && !type->isAbstract;
        }
        if (!lastListed)
            continue;
        localIDs.push_back(info.localID);
        if (classIDs != nullptr)
            classIDs->push_back(info.classID);
    }
}

std::bitset<327> SerializedFile::GetClassIDBitset() const
{
    std::bitset<327> classes;
    for (const ObjectInfo& info : m_Objects)
    {
        if (info.classID >= 0 && info.classID < int32_t(classes.size()))
            classes.set(size_t(info.classID));
    }
    return classes;
}

void SerializedFile::AddExternalRef(const FileIdentifier& identifier)
{
    m_Externals.push_back(identifier);
}

// ---- Reading objects ----

void SerializedFile::CountDamagedRead(const CacheStreamReader& cursor)
{
    if (cursor.HasFailed())
        m_DamagedObjectReads.fetch_add(1, std::memory_order_relaxed);
}

void SerializedFile::ReadObject(int64_t localID, int32_t readMode, bool persistent, const TypeTree** storedTree,
                                bool* converted, Object& object)
{
    *converted = false;
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
    {
        *storedTree = nullptr;
        return;
    }

    SerializedType& type = m_Types[info->typeKey];
    // Compared once per stored type: later objects of the type read directly
    // when their layout is the current one.
    if (m_HasTypeTrees && object.GetDynamicClassID() == info->typeKey &&
        type.comparison == SerializedType::kNotCompared)
    {
        TypeTree current(kMemTypeTree);
        GenerateTypeTree(object, current, m_Options | kTransferBuildingComparisonTree);
        type.SetComparisonResult(current);
    }

    uint32_t options = m_Options | kTransferFileReferences;
    if (m_Swap)
        options |= kTransferSwapEndianness;
    if (readMode == kReadOnLoadingThread)
        options |= kTransferOnLoadingThread;
    object.SetPersistentFlag(persistent);

    const uint64_t position = uint64_t(m_BaseOffset) + info->byteStart;
    const uint64_t size = info->byteSize;
    const MemoryLabel label = object.GetMemoryLabel();
    if (type.tree != nullptr && type.comparison != SerializedType::kSameAsCurrent)
    {
        ConvertingReadTransfer transfer;
        CacheStreamReader& cursor = transfer.SetupRead(type.tree->Root(), position, size, options, label);
        cursor.Init(*m_Reader, position, size);
        object.ResetToDefaults();
        object.TransferConvertingRead(transfer);
        const uint64_t bytesRead = cursor.End() - position;
        if (bytesRead > size)
            ReportSerializationSizeMismatch(object.GetDynamicClassID(), int64_t(size), int64_t(bytesRead), object);
        CountDamagedRead(cursor);
        *converted = true;
    }
    else if (m_Swap)
    {
        SwappedBinaryReadTransfer transfer(options, label);
        transfer.GetCursor().Init(*m_Reader, position, size);
        object.TransferSwappedRead(transfer);
        const uint64_t bytesRead = transfer.GetCursor().End() - position;
        if (bytesRead != size)
            ReportSerializationSizeMismatch(object.GetDynamicClassID(), int64_t(size), int64_t(bytesRead), object);
        CountDamagedRead(transfer.GetCursor());
    }
    else
    {
        BinaryReadTransfer transfer(options, label);
        transfer.GetCursor().Init(*m_Reader, position, size);
        transfer.GetCursor().SetResourceFileGroup(m_ResourceFiles);
        object.TransferRead(transfer);
        const uint64_t bytesRead = transfer.GetCursor().End() - position;
        if (bytesRead != size)
            ReportSerializationSizeMismatch(object.GetDynamicClassID(), int64_t(size), int64_t(bytesRead), object);
        CountDamagedRead(transfer.GetCursor());
    }
    *storedTree = type.tree;

    if ((m_Options & kTransferBuiltinResources) != 0)
        object.SetHideFlags(object.GetHideFlags() | kAllHideFlags);
}

// ---- Size mismatch reports ----

void ReportSerializationSizeMismatch(int32_t classID, int64_t storedSize, int64_t bytesRead, Object& object)
{
    if (classID == ClassID::MonoBehaviour)
    {
        std::string script = "script unknown or not yet loaded";
        std::string className;
        if (gScriptClassNameProvider != nullptr && gScriptClassNameProvider(object, className))
            script = Format("probably %s?", className.c_str());
        ErrorString(Format("A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes "
                           "but expected %d bytes)\nDid you #ifdef ROVED_EDITOR a section of your serialized "
                           "properties in any of your scripts?",
                           script.c_str(), int32_t(bytesRead), int32_t(storedSize)));
        return;
    }
    ErrorString(Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                       Object::GetClassNameByClassID(classID), int32_t(bytesRead), int32_t(storedSize)));
}

void SetScriptClassNameProvider(ScriptClassNameProvider provider)
{
    gScriptClassNameProvider = provider;
}
