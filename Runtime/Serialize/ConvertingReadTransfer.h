#pragma once

#include "Runtime/Core/Allocator/LabelledStlAllocator.h"
#include "Runtime/Serialize/CacheStream.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstring>
#include <map>
#include <set>
#include <utility>

class ConvertingReadTransfer;

// Reads the stored value of the current field, converts it and stores it at the
// destination (which has the requested type).
using ConversionFunction = bool (*)(void* destination, ConvertingReadTransfer& transfer);

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

// Former names of fields, by (class or type name, current field name). Keeps the
// name pointers as given: register static texts.
class FieldRenameTable
{
public:
    using NameSet = std::set<const char*, CStringLess, LabelledStlAllocator<const char*>>;

    explicit FieldRenameTable(MemoryLabel label = kMemSerialization);
    void Add(const char* className, const char* formerName, const char* currentName);
    const NameSet* Find(const char* className, const char* fieldName) const;

private:
    using Key = std::pair<const char*, const char*>;
    struct KeyLess
    {
        bool operator()(const Key& a, const Key& b) const
        {
            const int first = strcmp(a.first, b.first);
            return first != 0 ? first < 0 : strcmp(a.second, b.second) < 0;
        }
    };
    MemoryLabel m_Label;
    std::map<Key, NameSet, KeyLess, LabelledStlAllocator<std::pair<const Key, NameSet>>> m_Entries;
};

// The process-wide rename table, created at start-up; engine classes register
// their renames while the engine starts.
void RegisterFieldRename(const char* className, const char* formerName, const char* currentName);
const FieldRenameTable::NameSet* FindFieldRenames(const FieldRenameTable* table, const char* className,
                                                  const char* fieldName);
FieldRenameTable& GetFieldRenameTable();

// The process-wide conversion table, by (stored type name, requested type name).
// Filled on the main thread when the persistent manager starts and read-only
// while files are read.
void RegisterConversionFunction(const char* storedType, const char* requestedType, ConversionFunction function);
ConversionFunction FindConversionFunction(const char* storedType, const char* requestedType);
// float <-> double, int -> float, and every integer width (and bool) to every other.
void RegisterBasicTypeConversions();
void ClearConversionFunctions();

// Reads an object whose stored layout differs from the one the current code walks:
// every field the walk asks for is looked up by name in the stored tree and read
// from where the tree puts it. Fields the tree does not have are left as they are
// (the object was reset to its defaults before), changed basic types go through
// the conversion table, and renamed fields are found under their former names.
// Positions are absolute stream positions.
class ConvertingReadTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsConvertingRead = true;

    // BeginField results.
    enum FieldMatch : int32_t
    {
        kFieldConvert = -1, // the stored type differs: apply the returned conversion (if any)
        kFieldAbsent = 0,   // not stored: nothing is read
        kFieldWalk = 1,     // walk into it
        kFieldDirect = 2,   // same type, fixed size, no alignment inside: read it directly
    };

    ConvertingReadTransfer();
    ~ConvertingReadTransfer();
    ConvertingReadTransfer(const ConvertingReadTransfer&) = delete;
    ConvertingReadTransfer& operator=(const ConvertingReadTransfer&) = delete;

    // The caller opens the returned cursor over the stored bytes at (start, size).
    CacheStreamReader& SetupRead(TypeTreeIterator storedRoot, uint64_t start, uint64_t size, uint32_t options,
                                 MemoryLabel label);
    CacheStreamReader& GetCursor() { return m_Cursor; }
    MemoryLabel GetMemoryLabel() const { return m_MemoryLabel; }
    // Former field names consulted before the global table; none by default.
    void SetRenameTable(const FieldRenameTable* table) { m_Renames = table; }

    int32_t BeginField(const char* name, const char* typeName, ConversionFunction* conversion, bool ignoreTypeName);
    // Closes a field opened with a nonzero BeginField result.
    void EndField();
    // False when the array is not stored (size untouched); otherwise size is the
    // stored count when the array stores one.
    bool BeginArray(const char* name, const char* typeName, int32_t& size);
    void EndArray();
    // Whether the stored array just opened can hold count elements in the bytes
    // left (reports corrupt data when it cannot).
    bool AcceptStoredElementCount(int32_t count);

    // The version the code expects for the current field's type.
    void SetVersion(int16_t version);
    bool StoredVersionIsCurrent() const;
    bool StoredVersionEquals(int32_t version) const;
    bool StoredVersionAtMost(int32_t version) const;
    // Replaces the requested type name of the current field (the key of renames
    // registered for its children).
    void SetCurrentTypeName(const char* typeName);

    // True when the field is stored (walks that must know test it; the other
    // kinds return nothing).
    template <class T> bool Transfer(T& data, const char* name, uint32_t /*metaFlags*/ = 0)
    {
        return TransferField(data, name, kAcceptsAnyStoredTypeName<T>);
    }

    // The same, accepting the stored field whatever type name it was stored under
    // (structures and lists whose type was renamed between layouts).
    template <class T> bool TransferAnyStoredType(T& data, const char* name) { return TransferField(data, name, true); }

    template <class T> bool TransferField(T& data, const char* name, bool anyStoredTypeName)
    {
        ConversionFunction conversion = nullptr;
        const int32_t match = BeginField(name, SerializeTraits<T>::GetTypeString(), &conversion, anyStoredTypeName);
        if (match == kFieldAbsent)
            return false;
        if (match > 0)
            SerializeTraits<T>::Transfer(data, *this);
        else if (conversion != nullptr)
            conversion(&data, *this);
        EndField();
        return true;
    }

    template <class T> void TransferBasicData(T& data) { data = ReadStoredScalar<T>(); }

    template <class Container> void TransferSTLStyleArray(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        using T = SerializeContainer::Element<Container>;
        int32_t count = -1;
        if (!BeginArray(CommonString("Array"), CommonString("Array"), count))
            return;
        if (count >= 0 && AcceptStoredElementCount(count))
        {
            data.resize(size_t(count));
            bool read = false;
            if constexpr (kIsBulkCopyable<T>)
                read = ReadStoredElementsDirect(SerializeContainer::Data(data), size_t(count), sizeof(T),
                                                SerializeTraits<T>::GetTypeString());
            if (!read)
            {
                for (T& element : data)
                    Transfer(element, CommonString("data"));
            }
        }
        else if (count >= 0)
        {
            data.clear();
        }
        EndArray();
    }

    void TransferPPtrInstanceID(int32_t& instanceID);
    // Positions come from the stored tree; there is nothing to align.
    void Align() {}

    // Opens the "TypelessData" array by name and reads its size (0 when absent).
    void TransferTypelessDataSize(int32_t& size, const char* name, uint32_t metaFlags = 0);
    // Reads the bytes right after the count, when size > 0 and data is given.
    void TransferTypelessDataBytes(int32_t size, void* data);
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    // For conversion functions: the current field's stored node, and its value
    // read with the stored width (byte-swapped when the data has the other order).
    TypeTreeIterator GetStoredNode() const { return m_Fields.back().node; }
    template <class T> T ReadStoredScalar()
    {
        const uint64_t position = uint64_t(m_Fields.back().position);
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte = 0;
            m_Cursor.Read1ByteAt(position, &byte);
            return byte != 0;
        }
        else
        {
            T value{};
            if constexpr (sizeof(T) == 1)
                m_Cursor.Read1ByteAt(position, &value);
            else if constexpr (sizeof(T) == 2)
                m_Cursor.Read2BytesAt(position, &value);
            else if constexpr (sizeof(T) == 4)
                m_Cursor.Read4BytesAt(position, &value);
            else if constexpr (sizeof(T) == 8)
                m_Cursor.Read8BytesAt(position, &value);
            else
                m_Cursor.ReadAt(position, &value, sizeof(T));
            if (HasOption(kTransferSwapEndianness))
                SwapEndianBytes(value);
            return value;
        }
    }

private:
    struct FieldEntry
    {
        TypeTreeIterator node;     // the stored node matched for this field
        const char* requestedType; // the key for renames of its children
        int64_t position;
        int32_t expectedVersion;
        int64_t scanPosition;
        TypeTreeIterator scanChild; // where the next name search starts
    };
    struct ArrayCursor
    {
        int32_t nextIndex;
        int64_t cachedPosition;
        int32_t cachedIndex;
        size_t fieldDepth; // the field-stack entry of the array node
    };

    void PushField(TypeTreeIterator node, const char* requestedType, int64_t position);
    int64_t ElementPosition(TypeTreeIterator element, int64_t firstPosition);
    int64_t SkipStoredField(TypeTreeIterator node, int64_t position);
    int32_t ReadStoredInt32(int64_t position);
    // Bytes left between a position and the end of the object's bytes.
    uint64_t BytesLeftAt(int64_t position) const;
    bool CheckStoredCount(int64_t position, int32_t count, TypeTreeIterator element);
    bool ReadStoredElementsDirect(void* destination, size_t count, size_t elementSize, const char* elementType);

    MemoryLabel m_MemoryLabel = kMemBaseObject;
    CacheStreamReader m_Cursor;
    int64_t m_Start = 0;
    int64_t m_Size = 0;
    TypeTreeIterator m_OldBaseType;
    dynamic_array<FieldEntry> m_Fields;
    dynamic_array<ArrayCursor> m_Arrays;
    const FieldRenameTable* m_Renames = nullptr;
};
