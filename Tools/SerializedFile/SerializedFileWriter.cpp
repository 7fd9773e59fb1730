/*
 * Collects objects, types, script types and externals in memory and lays them out as one
 * serialized file. AddObject runs an object's own walk and passes the bytes and tree to
 * AddRawObject, which puts the bytes in the file's order at once and ties the object to a type.
 * Build then sorts the objects, fixes their starts, has BuildMetadata encode the tables and joins
 * header, metadata and data. FixtureReferenceTable answers reference lookups during the walks, so
 * it must be filled before AddObject, not merely before Build.
 */
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/SerializedReferences.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace
{
// Four 32-bit words, the byte-order byte and three zero bytes: 16 + 1 + 3.
constexpr uint32_t kHeaderSize = 20;
// Format versions below 9 place the objects after a padded header.
constexpr uint32_t kOldFormatDataStart = 32;

// ---- Byte output ----

// Appends values in a chosen byte order; alignment counts from where it started.
class ByteSink
{
public:
    // Keeps a reference to the output, which must outlive the sink. The base is the size at
    // construction, so bytes already there do not count towards Align.
    ByteSink(std::vector<uint8_t>& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian), m_Base(out.size()) {}

    template <class T> void Write(T value)
    {
        // The value is the function's own copy, so swapping it leaves the caller's untouched. The
        // little-endian case writes the bytes as they lie in memory, which presumes a
        // little-endian host.
        if (m_BigEndian)
            SwapEndianBytes(value);
        Bytes(&value, sizeof(T));
    }
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Out.insert(m_Out.end(), bytes, bytes + size);
    }
    // The extra byte is the terminating zero, which is how the text's end is marked, as no length
    // is written: "abc" takes four bytes.
    void Text(const std::string& text) { Bytes(text.c_str(), text.size() + 1); }
    void Align()
    {
        while ((m_Out.size() - m_Base) % 4 != 0)
            m_Out.push_back(0);
    }

private:
    std::vector<uint8_t>& m_Out;
    bool m_BigEndian;
    size_t m_Base;
};

// ---- Type trees and byte order ----

void AppendRecursiveNode(const TypeTreeIterator node, uint32_t formatVersion, ByteSink& sink)
{
    const TypeTreeNode& stored = node.GetNode();
    sink.Text(node.GetType());
    sink.Text(node.GetName());
    sink.Write<int32_t>(stored.m_ByteSize);
    // The set of words depends on the version: format 2 has one extra after the size, and format 3
    // has neither index nor flags. A word too many or too few would shift everything after it.
    if (formatVersion == 2)
        sink.Write<int32_t>(0);
    if (formatVersion != 3)
        sink.Write<int32_t>(stored.m_Index);
    sink.Write<int32_t>(stored.m_IsArray);
    sink.Write<int32_t>(stored.m_Version);
    if (formatVersion != 3)
        sink.Write<uint32_t>(stored.m_MetaFlag);
    // The child count stands before the children, so they are counted in a pass of their own
    // before the recursion writes them.
    int32_t children = 0;
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        ++children;
    sink.Write<int32_t>(children);
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        AppendRecursiveNode(child, formatVersion, sink);
}

// Reverses one field and all below it, and returns the position just after it. Once covered turns
// false the loops stop, and the fields already passed stay reversed.
size_t SwapField(TypeTreeIterator node, std::vector<uint8_t>& bytes, size_t position, bool& covered)
{
    const TypeTreeNode& stored = node.GetNode();
    const TypeTreeIterator first = node.FirstChild();
    if (stored.m_IsArray)
    {
        if (position + 4 > bytes.size())
        {
            covered = false;
            return bytes.size();
        }
        int32_t count;
        // The count is read before its bytes are reversed, because the loop below needs it in
        // native order.
        memcpy(&count, bytes.data() + position, 4);
        std::reverse(bytes.begin() + long(position), bytes.begin() + long(position) + 4);
        position += 4;
        // An array node's first child describes the count just handled; the second describes an
        // element and is walked again for each one. Three 32-bit numbers thus move the position by
        // 4 + 3 * 4 = 16. A count of zero or less walks no element.
        const TypeTreeIterator element = first.IsNull() ? first : first.NextSibling();
        for (int32_t i = 0; i < count && covered && !element.IsNull(); ++i)
            position = SwapField(element, bytes, position, covered);
    }
    else if (first.IsNull())
    {
        // A negative stored size is taken as zero, so such a leaf moves nothing. Leaves of other
        // sizes than 2, 4 or 8 are stepped over unchanged.
        const size_t size = size_t(std::max(stored.m_ByteSize, 0));
        if (position + size > bytes.size())
        {
            covered = false;
            return bytes.size();
        }
        // A packed colour's word is its bytes r, g, b, a in either byte order.
        const TypeTreeIterator parent = node.Parent();
        const bool packedColour =
            !parent.IsNull() && strcmp(parent.GetType(), "ColorRGBA") == 0 && strcmp(node.GetName(), "rgba") == 0;
        if ((size == 2 || size == 4 || size == 8) && !packedColour)
            std::reverse(bytes.begin() + long(position), bytes.begin() + long(position + size));
        position += size;
    }
    else
    {
        for (TypeTreeIterator child = first; !child.IsNull() && covered; child = child.NextSibling())
            position = SwapField(child, bytes, position, covered);
    }
    // The padding follows the whole field, children included, and is counted from the object's
    // first byte: position 5 becomes 8, and 8 stays 8.
    if ((stored.m_MetaFlag & kFieldAlignAfterFlag) != 0)
        position = (position + 3) & ~size_t(3);
    return position;
}

size_t AlignUp(size_t value, size_t alignment)
{
    // Integer division does the rounding, so the alignment need not be a power of two, only
    // nonzero: 13 to 8 gives 16, and 16 stays 16.
    return (value + alignment - 1) / alignment * alignment;
}
// Same fields, names and kinds: two objects of these trees are read alike.
bool IsSameTree(const TypeTree& a, const TypeTree& b)
{
    if (a.GetNodeCount() != b.GetNodeCount())
        return false;
    for (int32_t i = 0; i < a.GetNodeCount(); ++i)
    {
        const TypeTreeNode& x = a.GetNode(i);
        const TypeTreeNode& y = b.GetNode(i);
        // Names and types are compared as text through the iterators, not by m_Name and m_Type,
        // because each tree has its own string buffer. m_Index is not compared.
        if (x.m_Version != y.m_Version || x.m_Level != y.m_Level || x.m_IsArray != y.m_IsArray ||
            x.m_ByteSize != y.m_ByteSize || x.m_MetaFlag != y.m_MetaFlag ||
            std::strcmp(TypeTreeIterator(&a, i).GetName(), TypeTreeIterator(&b, i).GetName()) != 0 ||
            std::strcmp(TypeTreeIterator(&a, i).GetType(), TypeTreeIterator(&b, i).GetType()) != 0)
            return false;
    }
    return true;
}
} // namespace

void AppendTypeTree(const TypeTree& tree, uint32_t formatVersion, bool bigEndian, std::vector<uint8_t>& out)
{
    ByteSink sink(out, bigEndian);
    if (!UsesBlobTypeTreeEncoding(int32_t(formatVersion)))
    {
        AppendRecursiveNode(tree.Root(), formatVersion, sink);
        return;
    }
    // Both sizes come first, so that a reader knows where the nodes end and how long the string
    // buffer after them is.
    sink.Write<int32_t>(tree.GetNodeCount());
    sink.Write<int32_t>(int32_t(tree.GetStringBuffer().size()));
    for (const TypeTreeNode& node : tree.GetNodes())
    {
        // Write takes its width from the member's type, so changing a type in TypeTreeNode changes
        // the file format. The order of these lines is the stored order.
        sink.Write(node.m_Version);
        sink.Write(node.m_Level);
        sink.Write(node.m_IsArray);
        sink.Write(node.m_Type);
        sink.Write(node.m_Name);
        sink.Write(node.m_ByteSize);
        sink.Write(node.m_Index);
        sink.Write(node.m_MetaFlag);
    }
    sink.Bytes(tree.GetStringBuffer().data(), tree.GetStringBuffer().size());
}

bool SwapObjectBytes(const TypeTree& tree, std::vector<uint8_t>& bytes)
{
    bool covered = true;
    SwapField(tree.Root(), bytes, 0, covered);
    return covered;
}

// ---- Object bytes ----

std::vector<uint8_t> WriteObjectBytes(Object& object, uint32_t options)
{
    dynamic_array<uint8_t> output;
    MemoryCacheWriter sink(output);
    BinaryWriteTransfer transfer(options);
    // The cursor is bound to the memory sink before the walk and completed before the output is
    // copied; the steps must stay in this order.
    transfer.GetCursor().Init(sink);
    object.TransferWrite(transfer);
    transfer.GetCursor().Complete();
    return std::vector<uint8_t>(output.begin(), output.end());
}

// ---- Collecting objects ----

SerializedFileWriter::SerializedFileWriter(SerializedFileWriteSettings settings) : m_Settings(std::move(settings)) {}

SerializedFileWriter::~SerializedFileWriter() = default;

void SerializedFileWriter::AddObject(int64_t localID, Object& object, int32_t storedClassID, int16_t scriptTypeIndex)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    // The stored class changes only the label: a SerializeFixtureOldLayout added with 326 keeps
    // its old fields and old tree but is filed as a SerializeFixture. Any negative value means the
    // object's own class.
    const int32_t classID = storedClassID < 0 ? object.GetDynamicClassID() : storedClassID;
    AddRawObject(localID, classID, WriteObjectBytes(object, m_Settings.transferOptions), &tree, scriptTypeIndex);
}

void SerializedFileWriter::AddRawObject(int64_t localID, int32_t classID, std::vector<uint8_t> bytes,
                                        const TypeTree* tree, int16_t scriptTypeIndex)
{
    // Swapped here once, since Build copies object bytes as they are. Without a tree the field
    // borders are unknown, so the bytes go in as given.
    if (m_Settings.bigEndian && tree != nullptr)
        SwapObjectBytes(*tree, bytes);
    const size_t ordinal = FindOrAddType(classID, scriptTypeIndex, tree);
    // FindOrAddType may have given the behaviour a script type index of its own; the object must
    // carry the same one as its type.
    if (classID == ClassID::MonoBehaviour)
        scriptTypeIndex = m_Types[ordinal].scriptTypeIndex;
    m_Objects.push_back(StoredObject{localID, classID, scriptTypeIndex, ordinal, std::move(bytes)});
}

void SerializedFileWriter::AddScriptType(int32_t localFileIndex, int64_t localID)
{
    // Entries are written in the order they were added, and only from format 11 on.
    m_ScriptTypes.emplace_back(localFileIndex, localID);
}

void SerializedFileWriter::AddExternal(const std::string& path, const uint32_t guid[4], int32_t type)
{
    External external{path, {guid[0], guid[1], guid[2], guid[3]}, type};
    m_Externals.push_back(external);
}

size_t SerializedFileWriter::FindOrAddType(int32_t classID, int16_t scriptTypeIndex, const TypeTree* tree)
{
    // Behaviours without a script type index are matched by layout when trees are stored. With
    // trees off they go on below, where the tree only tells layouts apart.
    if (classID == ClassID::MonoBehaviour && scriptTypeIndex < 0 && m_Settings.typeTrees && tree != nullptr)
        return FindOrAddBehaviourType(*tree);
    const int16_t scriptKey = classID == ClassID::MonoBehaviour ? scriptTypeIndex : int16_t(-1);
    // Behaviours of different scripts store different fields: from format 17 on,
    // where objects name their type by its place, each layout gets a type of its
    // own, so that a reader following the stored trees reads each script's fields.
    const bool byLayout =
        classID == ClassID::MonoBehaviour && scriptKey < 0 && tree != nullptr && m_Settings.formatVersion >= 17;
    // Other classes match by class ID alone and keep the first tree given, so objects stored under
    // one class should share a layout.
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
        if (m_Types[i].classID == classID && m_Types[i].scriptTypeIndex == scriptKey &&
            (!byLayout || m_Types[i].tree == nullptr || IsSameTree(*m_Types[i].tree, *tree)))
            return i;
    }
    m_Types.push_back(StoredType{classID, scriptKey, tree != nullptr ? std::make_unique<TypeTree>(*tree) : nullptr});
    return m_Types.size() - 1;
}

// Behaviours of different scripts store different fields: with type trees each
// layout is a type of its own, keyed by a script type index of its own, so that a
// behaviour is never read with another script's tree.
size_t SerializedFileWriter::FindOrAddBehaviourType(const TypeTree& tree)
{
    // Layouts are compared by their encoded bytes, so two trees count as equal when this format
    // version would store them alike. The byte order does not matter as long as both sides use the
    // same one.
    std::vector<uint8_t> layout;
    AppendTypeTree(tree, m_Settings.formatVersion, false, layout);
    int16_t nextScriptTypeIndex = 0;
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
        const StoredType& type = m_Types[i];
        if (type.classID != ClassID::MonoBehaviour || type.tree == nullptr)
            continue;
        std::vector<uint8_t> stored;
        AppendTypeTree(*type.tree, m_Settings.formatVersion, false, stored);
        if (stored == layout)
            return i;
        // Ends one above the highest index in use among behaviour types that have a tree: with 0
        // and 1 taken, a new layout gets 2. The first one gets 0.
        nextScriptTypeIndex = std::max<int16_t>(nextScriptTypeIndex, int16_t(type.scriptTypeIndex + 1));
    }
    m_Types.push_back(StoredType{ClassID::MonoBehaviour, nextScriptTypeIndex, std::make_unique<TypeTree>(tree)});
    return m_Types.size() - 1;
}

int32_t SerializedFileWriter::TypeKey(const StoredObject& object) const
{
    const uint32_t version = m_Settings.formatVersion;
    // The ordinal is the type's place in m_Types, which BuildMetadata writes in that same order,
    // so types must not be reordered once objects refer to them.
    if (version >= 17)
        return int32_t(object.typeOrdinal);
    // Formats 13 to 16 key script types by a negative number.
    if (version >= 13 && m_Types[object.typeOrdinal].scriptTypeIndex >= 0)
        return -1 - m_Types[object.typeOrdinal].scriptTypeIndex;
    return object.classID;
}

// ---- Building the file ----

std::vector<uint8_t> SerializedFileWriter::BuildMetadata(const std::vector<const StoredObject*>& objects,
                                                         const std::vector<uint32_t>& objectStarts) const
{
    const uint32_t version = m_Settings.formatVersion;
    const bool big = m_Settings.bigEndian;
    std::vector<uint8_t> out;
    ByteSink sink(out, big);

    if (version >= 7)
        sink.Text(m_Settings.engineVersion);
    if (version >= 8)
        sink.Write<uint32_t>(m_Settings.targetPlatform);

    const bool trees = m_Settings.typeTrees;
    if (version >= 13)
        sink.Write<uint8_t>(trees ? 1 : 0);
    // Below format 13 a type entry exists only to carry its tree, so without trees the list is
    // written with a count of zero.
    const bool writeTypes = version >= 13 || trees;
    sink.Write<int32_t>(writeTypes ? int32_t(m_Types.size()) : 0);
    for (size_t ordinal = 0; writeTypes && ordinal < m_Types.size(); ++ordinal)
    {
        const StoredType& type = m_Types[ordinal];
        const bool script = type.scriptTypeIndex >= 0;
        if (version >= 17)
        {
            sink.Write<int32_t>(type.classID);
            sink.Write<uint8_t>(0);
            sink.Write<int16_t>(type.scriptTypeIndex);
        }
        else
        {
            sink.Write<int32_t>(version >= 13 && script ? -1 - type.scriptTypeIndex : type.classID);
        }
        if (version >= 13)
        {
            uint8_t hash[16] = {};
            // Not a computed hash: only the low byte of the class ID is filled in, so 326 gives 70
            // and the other fifteen bytes stay zero.
            hash[0] = uint8_t(type.classID);
            // From format 17 on every behaviour type has the script hash, with or
            // without a script type; before, the types keyed by script do.
            if (version >= 17 ? type.classID == ClassID::MonoBehaviour : script)
                sink.Bytes(hash, sizeof(hash));
            sink.Bytes(hash, sizeof(hash));
        }
        if (trees)
        {
            TypeTree empty;
            // Appends straight to the vector the sink also writes to. That works because the sink
            // holds no write position, only the reference and its base.
            AppendTypeTree(type.tree != nullptr ? *type.tree : empty, version, big, out);
        }
    }
    if (version >= 7 && version <= 13)
        sink.Write<int32_t>(0);

    sink.Write<int32_t>(int32_t(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const StoredObject& object = *objects[i];
        if (version >= 14)
        {
            // Padding counts from the start of the metadata. That also aligns it in the file,
            // because the metadata then starts at offset 20, a multiple of four.
            sink.Align();
            sink.Write<int64_t>(object.localID);
        }
        else
        {
            // Formats below 14 have 32 bits for a local ID, so IDs used with them must fit.
            sink.Write<int32_t>(int32_t(object.localID));
        }
        sink.Write<uint32_t>(objectStarts[i]);
        sink.Write<uint32_t>(uint32_t(object.bytes.size()));
        sink.Write<int32_t>(TypeKey(object));
        if (version < 17)
        {
            sink.Write<uint16_t>(uint16_t(object.classID));
            // The field exists in every format below 17, but carries the index only from 11 on.
            sink.Write<int16_t>(version >= 11 ? object.scriptTypeIndex : int16_t(0));
            if (version == 15 || version == 16)
                sink.Write<uint8_t>(0);
        }
    }

    if (version >= 11)
    {
        sink.Write<int32_t>(int32_t(m_ScriptTypes.size()));
        for (const auto& [fileIndex, localID] : m_ScriptTypes)
        {
            sink.Write<int32_t>(fileIndex);
            if (version >= 14)
            {
                sink.Align();
                sink.Write<int64_t>(localID);
            }
            else
            {
                sink.Write<int32_t>(int32_t(localID));
            }
        }
    }

    sink.Write<int32_t>(int32_t(m_Externals.size()));
    for (const External& external : m_Externals)
    {
        if (version >= 6)
            sink.Text("");
        if (version >= 5)
        {
            for (uint32_t word : external.guid)
                sink.Write<uint32_t>(word);
            sink.Write<int32_t>(external.type);
        }
        sink.Text(external.path);
    }
    if (version >= 5)
        sink.Text(m_Settings.userInformation);
    return out;
}

std::vector<uint8_t> SerializedFileWriter::Build() const
{
    // The reader finds objects by binary search: the table is in local ID order.
    std::vector<const StoredObject*> objects;
    for (const StoredObject& object : m_Objects)
        objects.push_back(&object);
    // Sorts pointers, so the stored objects stay where they are. Being stable, it keeps objects
    // with equal local IDs in the order they were added.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const StoredObject* a, const StoredObject* b) { return a->localID < b->localID; });

    const uint32_t version = m_Settings.formatVersion;
    const bool oldLayout = version < 9;
    // Object starts: relative to the data offset, or absolute below format 9.
    std::vector<uint32_t> starts;
    size_t dataSize = 0;
    for (const StoredObject* object : objects)
    {
        // Each object starts on an eight-byte boundary within the data: sizes 5 and 12 give starts
        // 0 and 8 and a data size of 20. Below format 9 the starts are 32 and 40.
        dataSize = AlignUp(dataSize, 8);
        starts.push_back(uint32_t(dataSize + (oldLayout ? kOldFormatDataStart : 0)));
        dataSize += object->bytes.size();
    }
    const std::vector<uint8_t> metadata = BuildMetadata(objects, starts);

    // Below format 9 the metadata (after its endianness byte) ends the file;
    // from 9 on it follows the header and the data starts at the data offset.
    const size_t metadataStart = oldLayout ? kOldFormatDataStart + dataSize + 1 : kHeaderSize;
    // With 100 bytes of metadata, 20 + 100 = 120 is rounded up to a data offset of 128. The starts
    // do not depend on this, which is why the metadata holding them can be built first.
    const uint32_t dataOffset = oldLayout ? 0 : uint32_t(AlignUp(kHeaderSize + metadata.size(), 16));
    const uint32_t metadataSize = uint32_t(metadata.size() + (oldLayout ? 1 : 0));
    const size_t fileSize = oldLayout ? metadataStart + metadata.size() : dataOffset + dataSize;
    std::vector<uint8_t> file(fileSize, 0);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // One expression serves both layouts: below format 9 the data offset is 0 and the starts
        // are already absolute. Gaps between objects keep the zeros the vector was filled with.
        if (!objects[i]->bytes.empty())
            memcpy(file.data() + dataOffset + starts[i], objects[i]->bytes.data(), objects[i]->bytes.size());
    }
    if (oldLayout)
        file[metadataStart - 1] = m_Settings.bigEndian ? 1 : 0;
    if (!metadata.empty())
        memcpy(file.data() + metadataStart, metadata.data(), metadata.size());

    // The header words are big-endian whatever the setting, so they are always swapped from the
    // host's little-endian order.
    const uint32_t header[4] = {__builtin_bswap32(metadataSize), __builtin_bswap32(uint32_t(file.size())),
                                __builtin_bswap32(version), __builtin_bswap32(dataOffset)};
    memcpy(file.data(), header, sizeof(header));
    // Below format 9 this byte stays 0, as the byte order is then given just before the metadata.
    file[16] = !oldLayout && m_Settings.bigEndian ? 1 : 0;
    return file;
}

bool SerializedFileWriter::WriteFile(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // If the file could not be opened, the stream is already in a failed state, the write does
    // nothing and the result is false.
    return bool(stream);
}

// ---- Reference table ----

FixtureReferenceTable::FixtureReferenceTable() : m_Previous(SetSerializedReferenceResolver(this)) {}

// Puts back the resolver found at construction, so tables that overlap must be destroyed in
// reverse order of creation.
FixtureReferenceTable::~FixtureReferenceTable()
{
    SetSerializedReferenceResolver(m_Previous);
}

void FixtureReferenceTable::Add(int32_t instanceID, int32_t fileIndex, int64_t localID)
{
    // Adding an instance ID again replaces its earlier pair.
    m_Identifiers[instanceID] = SerializedObjectIdentifier{fileIndex, localID};
}

void FixtureReferenceTable::InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier)
{
    // An unknown instance ID leaves the identifier as the caller set it.
    auto found = m_Identifiers.find(instanceID);
    if (found != m_Identifiers.end())
        identifier = found->second;
}

void FixtureReferenceTable::IdentifierToInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    // The map is keyed by instance ID, so the reverse lookup goes through it in ascending order:
    // if two IDs share a pair, the lower one is returned. Without a match instanceID is left
    // unchanged.
    for (const auto& [id, known] : m_Identifiers)
    {
        if (known.serializedFileIndex == identifier.serializedFileIndex &&
            known.localIdentifierInFile == identifier.localIdentifierInFile)
        {
            instanceID = id;
            return;
        }
    }
}
