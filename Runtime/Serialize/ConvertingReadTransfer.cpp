/*
 * Reads an object whose stored field layout, given as a type tree, may differ from the layout the
 * code asks for. Callers name each field through BeginField, which finds it among the children of
 * the field on top of m_Fields, computes its absolute position and tells whether it can be copied,
 * walked or converted. SkipStoredField provides the positions by stepping over stored fields, and
 * ElementPosition does so for array elements through m_Arrays. SetupRead comes first, and each
 * successful BeginField or BeginArray needs its EndField or EndArray.
 */
#include "Runtime/Serialize/ConvertingReadTransfer.h"

#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <climits>

namespace
{
constexpr uint32_t kAlignFlags = kFieldAlignAfterFlag | kFieldChildAlignsFlag;
constexpr size_t kReservedStackDepth = 64;

StaticObjectHolder<FieldRenameTable> gFieldRenames(kMemSerialization, "FieldRenames", "Serialize",
                                                   StaticObjectCreation::InStaticInitialization);

using ConversionKey = std::pair<const char*, const char*>;
struct ConversionKeyLess
{
    bool operator()(const ConversionKey& a, const ConversionKey& b) const
    {
        // Compares the text, not the pointers, so equal names from different places match. The
        // keys keep only the pointers, so registered names must outlive the table.
        const int first = strcmp(a.first, b.first);
        return first != 0 ? first < 0 : strcmp(a.second, b.second) < 0;
    }
};
using ConversionTable = std::map<ConversionKey, ConversionFunction, ConversionKeyLess,
                                 LabelledStlAllocator<std::pair<const ConversionKey, ConversionFunction>>>;
ConversionTable* gConversions;

// A stored field's fixed size that can be stepped over by multiplication.
bool IsPlainFixedSize(const TypeTreeNode& node)
{
    // Padding would break the multiplication: a 3-byte element that aligns afterwards takes 4
    // bytes from an aligned start. A negative size marks a variable one.
    return node.m_ByteSize >= 0 && (node.m_MetaFlag & kAlignFlags) == 0;
}

// The least number of bytes one stored element can take: a variable-size element
// holds at least one array count.
uint64_t MinimumStoredSize(const TypeTreeNode& node)
{
    if (node.m_ByteSize > 0)
        return uint64_t(node.m_ByteSize);
    // A zero-size element is charged one byte, or any count would pass CheckStoredCount.
    return node.m_ByteSize == 0 ? 1 : 4;
}

// Follows the plain C++ conversion: a stored int of 300 becomes 44 as UInt8, and 16777217 becomes
// 16777216 as float. For bool, any nonzero value gives true.
template <class Source, class Target> bool ConvertBasicValue(void* destination, ConvertingReadTransfer& transfer)
{
    const Source stored = transfer.ReadStoredScalar<Source>();
    Target converted;
    if constexpr (std::is_same_v<Target, bool>)
        converted = stored != 0;
    else
        converted = static_cast<Target>(stored);
    memcpy(destination, &converted, sizeof(Target));
    return true;
}

template <class Source> void RegisterConversionsFrom(const char* sourceName)
{
    RegisterConversionFunction(sourceName, CommonString("UInt64"), &ConvertBasicValue<Source, uint64_t>);
    RegisterConversionFunction(sourceName, CommonString("SInt64"), &ConvertBasicValue<Source, int64_t>);
    RegisterConversionFunction(sourceName, CommonString("int"), &ConvertBasicValue<Source, int32_t>);
    RegisterConversionFunction(sourceName, CommonString("unsigned int"), &ConvertBasicValue<Source, uint32_t>);
    RegisterConversionFunction(sourceName, CommonString("UInt16"), &ConvertBasicValue<Source, uint16_t>);
    RegisterConversionFunction(sourceName, CommonString("SInt16"), &ConvertBasicValue<Source, int16_t>);
    RegisterConversionFunction(sourceName, CommonString("UInt8"), &ConvertBasicValue<Source, uint8_t>);
    RegisterConversionFunction(sourceName, CommonString("SInt8"), &ConvertBasicValue<Source, int8_t>);
    RegisterConversionFunction(sourceName, CommonString("bool"), &ConvertBasicValue<Source, bool>);
}
} // namespace

// ---- Field renames ----

FieldRenameTable::FieldRenameTable(MemoryLabel label)
    : m_Label(label), m_Entries(KeyLess(), LabelledStlAllocator<std::pair<const Key, NameSet>>(label))
{
}

void FieldRenameTable::Add(const char* className, const char* formerName, const char* currentName)
{
    // Keyed by the current name, because a lookup starts from the name the code asks for. A second
    // former name joins the existing set; the set keeps the pointer, so the string must outlive
    // it.
    auto entry =
        m_Entries.try_emplace(Key(className, currentName), CStringLess(), LabelledStlAllocator<const char*>(m_Label));
    entry.first->second.insert(formerName);
}

const FieldRenameTable::NameSet* FieldRenameTable::Find(const char* className, const char* fieldName) const
{
    auto found = m_Entries.find(Key(className, fieldName));
    return found != m_Entries.end() ? &found->second : nullptr;
}

FieldRenameTable& GetFieldRenameTable()
{
    return *gFieldRenames.Get();
}

void RegisterFieldRename(const char* className, const char* formerName, const char* currentName)
{
    GetFieldRenameTable().Add(className, formerName, currentName);
}

const FieldRenameTable::NameSet* FindFieldRenames(const FieldRenameTable* table, const char* className,
                                                  const char* fieldName)
{
    return table != nullptr ? table->Find(className, fieldName) : nullptr;
}

// ---- Conversion functions ----

void RegisterConversionFunction(const char* storedType, const char* requestedType, ConversionFunction function)
{
    // The table is made by the first registration. Registering a pair again replaces its function.
    if (gConversions == nullptr)
        gConversions = NewWithLabel<ConversionTable>(kMemSerialization, ConversionKeyLess(),
                                                     ConversionTable::allocator_type(kMemSerialization));
    (*gConversions)[ConversionKey(storedType, requestedType)] = function;
}

ConversionFunction FindConversionFunction(const char* storedType, const char* requestedType)
{
    if (gConversions == nullptr)
        return nullptr;
    auto found = gConversions->find(ConversionKey(storedType, requestedType));
    return found != gConversions->end() ? found->second : nullptr;
}

void RegisterBasicTypeConversions()
{
    RegisterConversionFunction(CommonString("float"), CommonString("double"), &ConvertBasicValue<float, double>);
    RegisterConversionFunction(CommonString("double"), CommonString("float"), &ConvertBasicValue<double, float>);
    RegisterConversionFunction(CommonString("int"), CommonString("float"), &ConvertBasicValue<int32_t, float>);
    RegisterConversionsFrom<uint64_t>(CommonString("UInt64"));
    RegisterConversionsFrom<int32_t>(CommonString("int"));
    RegisterConversionsFrom<uint32_t>(CommonString("unsigned int"));
    RegisterConversionsFrom<uint16_t>(CommonString("UInt16"));
    RegisterConversionsFrom<int16_t>(CommonString("SInt16"));
    RegisterConversionsFrom<uint8_t>(CommonString("UInt8"));
    RegisterConversionsFrom<int8_t>(CommonString("SInt8"));
    RegisterConversionsFrom<bool>(CommonString("bool"));
}

void ClearConversionFunctions()
{
    DeleteWithLabel(gConversions, kMemSerialization);
    gConversions = nullptr;
}

// ---- Setting up a read ----

ConvertingReadTransfer::ConvertingReadTransfer() : m_Fields(kMemTempAlloc), m_Arrays(kMemTempAlloc)
{
    m_Fields.reserve(kReservedStackDepth);
    m_Arrays.reserve(kReservedStackDepth);
}

ConvertingReadTransfer::~ConvertingReadTransfer() = default;

// Stores the range and resets the walk, but leaves the returned cursor untouched: it has to be
// initialised on the source before the first field is read. Positions are absolute in that source.
// A rename table set for an earlier read is dropped, so one for this read has to be set
// afterwards.
CacheStreamReader& ConvertingReadTransfer::SetupRead(TypeTreeIterator storedRoot, uint64_t start, uint64_t size,
                                                     uint32_t options, MemoryLabel label)
{
    m_OldBaseType = storedRoot;
    m_Start = int64_t(start);
    m_Size = int64_t(size);
    m_Options = options;
    m_MemoryLabel = label;
    m_Fields.clear();
    m_Arrays.clear();
    m_Renames = nullptr;
    return m_Cursor;
}

// ---- Walking the stored tree ----

void ConvertingReadTransfer::PushField(TypeTreeIterator node, const char* requestedType, int64_t position)
{
    // The expected version is 1 until SetVersion changes it, and the child scan starts at the
    // field's own position.
    m_Fields.push_back(FieldEntry{node, requestedType, position, 1, position, node.FirstChild()});
}

int32_t ConvertingReadTransfer::ReadStoredInt32(int64_t position)
{
    // Leaves the cursor right behind the value, which TransferTypelessDataSize relies on. A failed
    // cursor gives 0.
    int32_t value = 0;
    m_Cursor.Read4BytesAt(uint64_t(position), &value);
    if (HasOption(kTransferSwapEndianness))
        SwapEndianBytes(value);
    return value;
}

uint64_t ConvertingReadTransfer::BytesLeftAt(int64_t position) const
{
    const int64_t end = m_Start + m_Size;
    return position < end ? uint64_t(end - position) : 0;
}

bool ConvertingReadTransfer::CheckStoredCount(int64_t position, int32_t count, TypeTreeIterator element)
{
    // The position is the first byte after the count. With 100 bytes left, 25 elements of 4 bytes
    // pass and 26 do not; the product of two 31-bit values cannot overflow 64 bits.
    const uint64_t minimum = element.IsNull() ? 1 : MinimumStoredSize(element.GetNode());
    if (count >= 0 && uint64_t(count) * minimum <= BytesLeftAt(position))
        return true;
    // Reported like any read past the object's bytes; the cursor then yields zeros.
    m_Cursor.ReportOutOfBounds();
    return false;
}

// Returns the position right after the field, its padding included. Counts inside it are read
// through the cursor, which may therefore have moved; callers go by the returned position.
int64_t ConvertingReadTransfer::SkipStoredField(TypeTreeIterator node, int64_t position)
{
    const TypeTreeNode& stored = node.GetNode();
    // Where a child aligns, the padding depends on the position the field starts at, so the size
    // alone is not enough and the children are walked.
    if (stored.m_ByteSize >= 0 && (stored.m_MetaFlag & kFieldChildAlignsFlag) == 0)
    {
        position += stored.m_ByteSize;
    }
    else if (stored.m_IsArray)
    {
        const int32_t count = ReadStoredInt32(position);
        position += 4;
        const TypeTreeIterator first = node.FirstChild();
        // The first child of an array is its count, the second describes an element.
        const TypeTreeIterator element = first.IsNull() ? first : first.NextSibling();
        if (!element.IsNull() && count > 0)
        {
            if (!CheckStoredCount(position, count, element))
                return m_Start + m_Size;
            if (IsPlainFixedSize(element.GetNode()))
            {
                position += int64_t(count) * element.GetNode().m_ByteSize;
            }
            else
            {
                // Stops once past the object's end, so that damaged elements cannot keep the loop
                // going for the full count.
                for (int32_t i = 0; i < count && position <= m_Start + m_Size; ++i)
                    position = SkipStoredField(element, position);
            }
        }
    }
    else
    {
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
            position = SkipStoredField(child, position);
    }
    // Rounds the absolute position, not the offset within the field: 13 becomes 16, and 16 stays.
    if ((stored.m_MetaFlag & kFieldAlignAfterFlag) != 0)
        position = (position + 3) & ~int64_t(3);
    return position;
}

int64_t ConvertingReadTransfer::ElementPosition(TypeTreeIterator element, int64_t firstPosition)
{
    ArrayCursor& array = m_Arrays.back();
    // Each call hands out the next element. With 12-byte elements from position 100, index 3 lies
    // at 136.
    const int32_t index = array.nextIndex++;
    if (IsPlainFixedSize(element.GetNode()))
        return firstPosition + int64_t(index) * element.GetNode().m_ByteSize;

    // Variable-size elements: step forward from the last element reached (or
    // from the first), so a forward element loop stays linear.
    int32_t at = 0;
    int64_t position = firstPosition;
    if (index >= array.cachedIndex)
    {
        at = array.cachedIndex;
        position = array.cachedPosition;
    }
    for (; at < index && position <= m_Start + m_Size; ++at)
        position = SkipStoredField(element, position);
    array.cachedIndex = index;
    array.cachedPosition = position;
    return position;
}

// ---- Fields and arrays ----

int32_t ConvertingReadTransfer::BeginField(const char* name, const char* typeName, ConversionFunction* conversion,
                                           bool ignoreTypeName)
{
    if (conversion != nullptr)
        *conversion = nullptr;

    if (m_Fields.empty())
    {
        if (m_OldBaseType.IsNull())
            return kFieldAbsent;
        if (strcmp(m_OldBaseType.GetName(), name) != 0)
            ErrorString("name != m_OldBaseType.Name ()");
        PushField(m_OldBaseType, typeName, m_Start);
        return kFieldWalk;
    }

    FieldEntry& parent = m_Fields.back();
    TypeTreeIterator found;
    int64_t position = parent.scanPosition;
    // Starts at the field found last, so fields asked for in stored order are found in one pass;
    // those not asked for are stepped over to keep the position right.
    for (TypeTreeIterator child = parent.scanChild; !child.IsNull(); child = child.NextSibling())
    {
        if (strcmp(child.GetName(), name) == 0)
        {
            found = child;
            break;
        }
        position = SkipStoredField(child, position);
    }

    if (found.IsNull())
    {
        // Reordered or renamed: search every child again, accepting former names.
        const FieldRenameTable::NameSet* local = FindFieldRenames(m_Renames, parent.requestedType, name);
        // Renames are looked up under the type name requested for the parent, not the stored one.
        const FieldRenameTable::NameSet* global = FindFieldRenames(&GetFieldRenameTable(), parent.requestedType, name);
        position = parent.position;
        for (TypeTreeIterator child = parent.node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        {
            const char* childName = child.GetName();
            if (strcmp(childName, name) == 0 || (local != nullptr && local->count(childName) != 0) ||
                (global != nullptr && global->count(childName) != 0))
            {
                found = child;
                break;
            }
            position = SkipStoredField(child, position);
        }
        // Nothing has been pushed and the parent's scan is unchanged, so the caller must not call
        // EndField.
        if (found.IsNull())
            return kFieldAbsent;
    }

    // Keeps the found child itself, not its successor: an array asks for the same element child
    // repeatedly, and the position kept here must stay that of the first element.
    parent.scanChild = found;
    parent.scanPosition = position;
    // The first child, one index after its parent, is the count and must not use up an element.
    // The depth test makes sure the innermost array cursor belongs to this parent.
    const bool isElement = parent.node.GetNode().m_IsArray && found.GetIndex() != parent.node.GetIndex() + 1 &&
                           !m_Arrays.empty() && m_Arrays.back().fieldDepth == m_Fields.size() - 1;
    if (isElement)
        position = ElementPosition(found, position);

    // May reallocate the stack, so parent must not be used from here on.
    PushField(found, typeName, position);
    const TypeTreeNode& stored = found.GetNode();
    if (ignoreTypeName || strcmp(found.GetType(), typeName) == 0)
    {
        if (stored.m_ByteSize < 0)
            return kFieldWalk;
        return (stored.m_MetaFlag & kAlignFlags) != 0 ? kFieldWalk : kFieldDirect;
    }
    // The function stays null when no conversion is registered. The field is pushed all the same,
    // so EndField is still due.
    if (conversion != nullptr)
        *conversion = FindConversionFunction(found.GetType(), typeName);
    return kFieldConvert;
}

void ConvertingReadTransfer::EndField()
{
    // The parent keeps its scan point, so a field need not be read to its end; the next BeginField
    // steps over it by the stored tree.
    m_Fields.pop_back();
}

bool ConvertingReadTransfer::BeginArray(const char* name, const char* typeName, int32_t& size)
{
    if (BeginField(name, typeName, nullptr, false) == kFieldAbsent)
        return false;

    // size keeps the caller's value when the count is absent or has no conversion, so callers
    // should set it beforehand.
    ConversionFunction conversion = nullptr;
    const int32_t match = BeginField(CommonString("size"), CommonString("int"), &conversion, false);
    if (match > 0)
        size = ReadStoredInt32(m_Fields.back().position);
    else if (match == kFieldConvert && conversion != nullptr)
        conversion(&size, *this);
    if (match != kFieldAbsent)
        EndField();

    // The count field is popped by now, so the depth is that of the array itself. INT32_MAX as
    // cached index keeps the first element from using the unset cached position.
    m_Arrays.push_back(ArrayCursor{0, -1, INT32_MAX, m_Fields.size() - 1});
    return true;
}

void ConvertingReadTransfer::EndArray()
{
    m_Arrays.pop_back();
    m_Fields.pop_back();
}

bool ConvertingReadTransfer::AcceptStoredElementCount(int32_t count)
{
    const FieldEntry& array = m_Fields.back();
    const TypeTreeIterator first = array.node.FirstChild();
    const TypeTreeIterator element = first.IsNull() ? first : first.NextSibling();
    if (element.IsNull())
        return false;
    // The elements begin 4 bytes in, after the count. This works only between BeginArray and
    // EndArray, while the array is on top.
    return CheckStoredCount(array.position + 4, count, element);
}

bool ConvertingReadTransfer::ReadStoredElementsDirect(void* destination, size_t count, size_t elementSize,
                                                      const char* elementType)
{
    const FieldEntry& array = m_Fields.back();
    const TypeTreeIterator first = array.node.FirstChild();
    const TypeTreeIterator element = first.IsNull() ? first : first.NextSibling();
    if (element.IsNull() || count == 0)
        return count == 0;
    const TypeTreeNode& stored = element.GetNode();
    // False means that nothing was read and the elements have to be read one at a time.
    if (stored.m_ByteSize != int32_t(elementSize) || (stored.m_MetaFlag & kAlignFlags) != 0 ||
        strcmp(element.GetType(), elementType) != 0)
        return false;

    // The elements follow the stored count, one block of count x size bytes.
    const int64_t firstPosition = SkipStoredField(first, array.position);
    m_Cursor.SetPosition(uint64_t(firstPosition));
    m_Cursor.ReadDirect(destination, uint64_t(count) * elementSize);
    // Reverses each element as a whole, so with swapping the elements must be single scalars: 01
    // 02 03 04 becomes 04 03 02 01, and a pair of 2-byte values would also change places.
    if (HasOption(kTransferSwapEndianness) && elementSize > 1)
    {
        uint8_t* bytes = static_cast<uint8_t*>(destination);
        for (size_t i = 0; i < count; ++i)
        {
            uint8_t* value = bytes + i * elementSize;
            std::reverse(value, value + elementSize);
        }
    }
    return true;
}

// ---- Versions ----

void ConvertingReadTransfer::SetVersion(int16_t version)
{
    // Applies to the innermost open field, so it belongs after its BeginField and before
    // StoredVersionIsCurrent.
    m_Fields.back().expectedVersion = version;
}

bool ConvertingReadTransfer::StoredVersionIsCurrent() const
{
    const FieldEntry& field = m_Fields.back();
    return field.node.GetNode().m_Version == field.expectedVersion;
}

bool ConvertingReadTransfer::StoredVersionEquals(int32_t version) const
{
    return m_Fields.back().node.GetNode().m_Version == version;
}

bool ConvertingReadTransfer::StoredVersionAtMost(int32_t version) const
{
    return m_Fields.back().node.GetNode().m_Version <= version;
}

// ---- Special values ----

void ConvertingReadTransfer::SetCurrentTypeName(const char* typeName)
{
    // Children opened from now on look up their renames under this name.
    m_Fields.back().requestedType = typeName;
}

void ConvertingReadTransfer::TransferPPtrInstanceID(int32_t& instanceID)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID");
    Transfer(pathID, "m_PathID");
    instanceID = StoredReferenceToInstanceID(GetOptions(), fileID, pathID);
}

void ConvertingReadTransfer::TransferTypelessDataSize(int32_t& size, const char* name, uint32_t)
{
    // Stays 0 when the field is absent, empty or claims more bytes than the range holds.
    size = 0;
    int32_t stored = 0;
    if (!BeginArray(name, CommonString("TypelessData"), stored))
        return;
    // The cursor stands right after the count, where the bytes begin.
    if (stored > 0 && m_Cursor.CheckCount(stored, 1))
        size = stored;
    EndArray();
}

void ConvertingReadTransfer::TransferTypelessDataBytes(int32_t size, void* data)
{
    // Reads from where TransferTypelessDataSize left the cursor, so no other field may be opened
    // in between. With null data the cursor stays put, and the next BeginField works out its own
    // position anyway.
    if (size > 0 && data != nullptr)
        m_Cursor.ReadDirect(data, uint64_t(size));
}

void ConvertingReadTransfer::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    // Accepts whatever type name is stored; the members are then matched by name.
    if (BeginField(name, "StreamingInfo", nullptr, true) == kFieldAbsent)
        return;
    Transfer(info.offset, "offset");
    Transfer(info.size, "size");
    Transfer(info.path, "path");
    EndField();
}
