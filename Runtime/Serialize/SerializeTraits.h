#pragma once

#include "Runtime/BaseClasses/CommonString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Every serializable class describes its stored fields once, as a field walk:
//
//     template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);
//         transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
//         ...
//     }
//
// The walk is instantiated once per transfer kind (write, read, swapped read,
// converting read, type tree, reference remapping), and each kind does its own
// thing with the same sequence of fields. Field and type names are the data
// format: type trees store them, and the converting read finds stored fields by
// them. SerializeTraits<T> tells every kind how to walk a value of type T.

template <typename T> class PPtr;

// The option word every transfer carries. Bits the walks of this layer act on;
// every other bit passes through to the class walks untouched.
enum TransferOptionBits : uint32_t
{
    kTransferNoOptions = 0,
    // References are stored as (file index, path ID) of a serialized file and
    // mapped to and from instance IDs through the persistent manager.
    kTransferFileReferences = 0x1,
    // Type trees: a field whose metaflags carry kFieldUnindexedFlag gets no index.
    kTransferUnindexedFields = 0x20,
    // Set on every read a serialized file performs.
    kTransferFromSerializedFile = 0x100,
    // The stored data has the other byte order.
    kTransferSwapEndianness = 0x200,
    // The type tree being built is compared with a stored one.
    kTransferBuildingComparisonTree = 0x2000,
    // Cloning: components leave out their owning game object.
    kTransferCloning = 0x4000,
    // The read runs on the loading thread.
    kTransferOnLoadingThread = 0x800000,
    // One of the built-in resource files.
    kTransferBuiltinResources = 0x1000000,
    // Set on the read of a clone's data.
    kTransferReadingClone = 0x10000000,
};

// Metaflags, one word per field. Values without a meaning here travel unchanged
// into type trees.
enum FieldMetaFlags : uint32_t
{
    kNoFieldFlags = 0,
    // Carried by the inner array of every string and by both halves of a reference.
    kFieldHiddenFlag = 0x1,
    // A strong reference: reference collection follows it.
    kFieldStrongReferenceFlag = 0x40,
    // Takes no field index under kTransferUnindexedFields.
    kFieldUnindexedFlag = 0x1000,
    // The walk aligns right after this field.
    kFieldAlignAfterFlag = 0x4000,
    // Some descendant aligns, so the declared byte size is not the stored size.
    kFieldChildAlignsFlag = 0x8000,
    // Written as one flow-style line in text forms (small vectors); no meaning here.
    kFieldFlowMappingFlag = 0x200000,
};

template <class T> inline void SwapEndianBytes(T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (sizeof(T) == 2)
    {
        uint16_t bits;
        memcpy(&bits, &value, 2);
        bits = __builtin_bswap16(bits);
        memcpy(&value, &bits, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        bits = __builtin_bswap32(bits);
        memcpy(&value, &bits, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t bits;
        memcpy(&bits, &value, 8);
        bits = __builtin_bswap64(bits);
        memcpy(&value, &bits, 8);
    }
}

// The type name of references to a class: "PPtr<" + class name + ">", kept for
// the life of the process.
const char* GetPPtrTypeString(int32_t classID);

// The instance ID of a stored reference: with kTransferFileReferences the pair is
// (file index, path ID), mapped by the persistent manager ((0, 0) is null);
// otherwise the file ID is the instance ID itself.
int32_t StoredReferenceToInstanceID(uint32_t options, int32_t fileID, int64_t pathID);

// An engine structure: it names its type (static GetTypeString) and walks its own
// fields (member template Transfer).
template <class T, class Enable = void> struct SerializeTraits
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr uint64_t kMinimumSerializedSize = 1;
    static const char* GetTypeString() { return T::GetTypeString(); }
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Scalars are stored with their native width and no padding of their own.
template <class T> struct BasicSerializeTraits
{
    static constexpr bool kIsBasicType = true;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = sizeof(T);
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

#define ROVED_BASIC_SERIALIZE_TRAITS(TYPE, NAME)                                                                       \
    template <> struct SerializeTraits<TYPE> : BasicSerializeTraits<TYPE>                                              \
    {                                                                                                                  \
        static const char* GetTypeString() { return CommonString(NAME); }                                              \
    };

ROVED_BASIC_SERIALIZE_TRAITS(bool, "bool")
ROVED_BASIC_SERIALIZE_TRAITS(char, "char")
ROVED_BASIC_SERIALIZE_TRAITS(signed char, "SInt8")
ROVED_BASIC_SERIALIZE_TRAITS(unsigned char, "UInt8")
ROVED_BASIC_SERIALIZE_TRAITS(short, "SInt16")
ROVED_BASIC_SERIALIZE_TRAITS(unsigned short, "UInt16")
ROVED_BASIC_SERIALIZE_TRAITS(int, "int")
ROVED_BASIC_SERIALIZE_TRAITS(unsigned int, "unsigned int")
ROVED_BASIC_SERIALIZE_TRAITS(long, "SInt64")
ROVED_BASIC_SERIALIZE_TRAITS(unsigned long, "UInt64")
ROVED_BASIC_SERIALIZE_TRAITS(long long, "SInt64")
ROVED_BASIC_SERIALIZE_TRAITS(unsigned long long, "UInt64")
ROVED_BASIC_SERIALIZE_TRAITS(float, "float")
ROVED_BASIC_SERIALIZE_TRAITS(double, "double")
#undef ROVED_BASIC_SERIALIZE_TRAITS
static_assert(sizeof(long) == 8, "long is stored as SInt64");

// A structure declaring "static constexpr bool kAnyStoredTypeName = true" is read
// by the converting read from a stored field of its name whatever type name the
// field was stored under, wherever it is walked (also as an array element).
template <class T> constexpr bool AcceptsAnyStoredTypeName()
{
    if constexpr (requires { T::kAnyStoredTypeName; })
        return T::kAnyStoredTypeName;
    else
        return false;
}
template <class T> inline constexpr bool kAcceptsAnyStoredTypeName = AcceptsAnyStoredTypeName<T>();

// Scalars whose in-memory bytes are their stored bytes, so arrays of them move as
// one block. bool is read byte by byte so that a stored byte other than 0 or 1
// never becomes an invalid bool.
template <class T> inline constexpr bool kIsBulkCopyable = SerializeTraits<T>::kIsBasicType && !std::is_same_v<T, bool>;

// Containers are an int32 element count followed by the elements, each by its own
// walk; in type trees a field node holding an "Array" node of "size" and "data".
template <class Container> struct ArraySerializeTraits
{
    using value_type = typename Container::value_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = SerializeTraits<value_type>::kMayHoldReferences;
    static constexpr uint64_t kMinimumSerializedSize = 4;
    static const char* GetTypeString() { return CommonString("vector"); }
    template <class TransferFunction> static void Transfer(Container& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};

template <class T, class A> struct SerializeTraits<std::vector<T, A>> : ArraySerializeTraits<std::vector<T, A>>
{
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no element storage to read into");
};
template <class T> struct SerializeTraits<dynamic_array<T>> : ArraySerializeTraits<dynamic_array<T>>
{
};

// A string is its byte count and bytes, without terminator, aligned after.
template <class String> struct StringSerializeTraits
{
    using value_type = char;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 4;
    static const char* GetTypeString() { return CommonString("string"); }
    template <class TransferFunction> static void Transfer(String& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kFieldHiddenFlag);
        transfer.Align();
    }
};

template <> struct SerializeTraits<std::string> : StringSerializeTraits<std::string>
{
};
template <MemoryLabel Label>
struct SerializeTraits<BasicEngineString<Label>> : StringSerializeTraits<BasicEngineString<Label>>
{
};

template <class First, class Second> struct SerializeTraits<std::pair<First, Second>>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences =
        SerializeTraits<First>::kMayHoldReferences || SerializeTraits<Second>::kMayHoldReferences;
    static constexpr uint64_t kMinimumSerializedSize = 1;
    static const char* GetTypeString() { return CommonString("pair"); }
    template <class TransferFunction> static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// A map is stored as an array of (key, value) pairs in key order (a multimap's
// equal keys in their order of insertion).
template <class Map> struct MapSerializeTraits
{
    using Key = typename Map::key_type;
    using Value = typename Map::mapped_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences =
        SerializeTraits<Key>::kMayHoldReferences || SerializeTraits<Value>::kMayHoldReferences;
    static constexpr uint64_t kMinimumSerializedSize = 4;
    static const char* GetTypeString() { return CommonString("map"); }
    template <class TransferFunction> static void Transfer(Map& data, TransferFunction& transfer)
    {
        // Keys are constant inside the map: the pairs are walked as a list and
        // the map rebuilt from them. A list that was not read keeps its content.
        std::vector<std::pair<Key, Value>> items(data.begin(), data.end());
        transfer.TransferSTLStyleArray(items);
        if constexpr (TransferFunction::kIsReading || TransferFunction::kIsRemapping)
        {
            data.clear();
            data.insert(items.begin(), items.end());
        }
    }
};

template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator>>
    : MapSerializeTraits<std::map<Key, Value, Compare, Allocator>>
{
};
template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, Value, Compare, Allocator>>
    : MapSerializeTraits<std::multimap<Key, Value, Compare, Allocator>>
{
};

// A set is stored as an array of its elements in set order; reading empties the
// set and inserts each element (duplicates collapse).
template <class Key, class Compare, class Allocator> struct SerializeTraits<std::set<Key, Compare, Allocator>>
{
    using Set = std::set<Key, Compare, Allocator>;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = SerializeTraits<Key>::kMayHoldReferences;
    static constexpr uint64_t kMinimumSerializedSize = 4;
    static const char* GetTypeString() { return CommonString("set"); }
    template <class TransferFunction> static void Transfer(Set& data, TransferFunction& transfer)
    {
        // Elements are constant inside the set: they are walked as a list and the
        // set rebuilt from it (and re-sorted after a remapping pass changed them).
        // A list that was not read keeps its content.
        std::vector<Key> items(data.begin(), data.end());
        transfer.TransferSTLStyleArray(items);
        if constexpr (TransferFunction::kIsReading || TransferFunction::kIsRemapping)
        {
            data.clear();
            data.insert(items.begin(), items.end());
        }
    }
};

// A reference in memory is an instance ID; each kind stores it its own way.
template <class T> struct SerializeTraits<PPtr<T>>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr uint64_t kMinimumSerializedSize = 12;
    static const char* GetTypeString() { return GetPPtrTypeString(T::kClassID); }
    template <class TransferFunction> static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        int32_t instanceID = data.GetInstanceID();
        transfer.TransferPPtrInstanceID(instanceID);
        data.SetInstanceID(instanceID);
    }
};

// Element storage of the containers above, for the array walks.
namespace SerializeContainer
{
template <class Container> using Element = std::remove_cvref_t<decltype(*std::declval<Container&>().data())>;

template <class Container> inline void ResizeForRead(Container& data, size_t count)
{
    using T = Element<Container>;
    if constexpr (std::is_same_v<Container, dynamic_array<T>> && std::is_trivially_copyable_v<T>)
        data.resize_uninitialized(count); // every element is read right away
    else
        data.resize(count);
}
template <class Container> inline auto* Data(Container& data)
{
    return data.data();
}
} // namespace SerializeContainer

// Where a field's payload lies in a companion stream.
struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    EngineString path;

    static const char* GetTypeString() { return "StreamingInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};

// What every transfer record starts with, and the defaults of the operations that
// only some kinds act on.
class TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapping = false;
    static constexpr bool kIsTypeTree = false;
    static constexpr bool kIsConvertingRead = false;

    explicit TransferBase(uint32_t options = 0) : m_Options(options) {}

    uint32_t GetOptions() const { return m_Options; }
    void SetOptions(uint32_t options) { m_Options = options; }
    bool HasOption(uint32_t bits) const { return (m_Options & bits) != 0; }

    // The binary kinds store no versions and no padding decisions of their own.
    void SetVersion(int16_t) {}
    // Metaflags a structure's own walk adds to the field that holds it; only type
    // trees record them.
    void AddMetaFlag(uint32_t) {}

protected:
    uint32_t m_Options;
    void* m_Reserved = nullptr;
};
