/*
 * Holds a class layout as one array of nodes whose nesting is implied by order and m_Level alone,
 * and rebuilds such a tree from either of two stored encodings. Iterators carry just a tree
 * pointer and an index, and find relatives by comparing the levels of nearby nodes. Names go in
 * through InternString and come back through GetString, so equal texts can have different offsets
 * in different trees. ReadTypeTree ties this together: it resets the tree, runs the decoder for
 * the format version, then accepts the result only if its structure passes a check.
 */
#include "Runtime/Serialize/TypeTree.h"

#include "Runtime/BaseClasses/CommonString.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/MetadataReader.h"

#include <cstring>
#include <string>

namespace
{
// Limits of the recursive encoding; data beyond them is treated as a damaged header.
constexpr uint32_t kMaxRecursiveChildCount = 5000;
// The root is read at depth 0, so depths 0 to 49 pass and 50 is refused. This bounds the call
// stack of the recursive decoder and keeps m_Level far from its 8-bit limit.
constexpr int32_t kMaxRecursiveDepth = 50;
constexpr const char* kInvalidHeader = "Fatal error while reading file. Header is invalid!";
} // namespace

const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    // Needs an iterator that is not none. The reference points into the node array, so adding a
    // node may invalidate it, while the iterator, being an index, stays usable.
    return m_Tree->GetNode(m_Index);
}

TypeTreeIterator TypeTreeIterator::FirstChild() const
{
    const int32_t next = m_Index + 1;
    // With levels 0,1,2,1, node 1 has node 2 as first child, but node 2 has none because the level
    // after it is 1, not 3.
    if (next >= m_Tree->GetNodeCount() || m_Tree->GetNode(next).m_Level != GetNode().m_Level + 1)
        return TypeTreeIterator();
    return TypeTreeIterator(m_Tree, next);
}

TypeTreeIterator TypeTreeIterator::NextSibling() const
{
    const uint8_t level = GetNode().m_Level;
    // Deeper nodes are descendants and are skipped. With levels 0,1,2,2,1, node 1 finds node 4,
    // while node 3 meets the shallower node 4 and has no sibling.
    for (int32_t i = m_Index + 1; i < m_Tree->GetNodeCount(); ++i)
    {
        const uint8_t other = m_Tree->GetNode(i).m_Level;
        if (other == level)
            return TypeTreeIterator(m_Tree, i);
        if (other < level)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Parent() const
{
    const uint8_t level = GetNode().m_Level;
    // In depth-first order the nearest earlier node one level up is the parent. The sum is
    // computed as int, so it is at least 1 and can't match a root at level 0, which therefore gets
    // none.
    for (int32_t i = m_Index - 1; i >= 0; --i)
    {
        if (m_Tree->GetNode(i).m_Level + 1 == level)
            return TypeTreeIterator(m_Tree, i);
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::LastChild() const
{
    TypeTreeIterator child = FirstChild();
    if (child.IsNull())
        return child;
    for (TypeTreeIterator next = child.NextSibling(); !next.IsNull(); next = next.NextSibling())
        child = next;
    return child;
}

const char* TypeTreeIterator::GetName() const
{
    return m_Tree->GetString(GetNode().m_Name);
}

const char* TypeTreeIterator::GetType() const
{
    return m_Tree->GetString(GetNode().m_Type);
}

int32_t TypeTreeIterator::GetByteOffset() const
{
    // Offsets are keyed by the stored field index, not by the position in the array, so a node
    // with index -1 has no offset.
    return m_Tree->GetByteOffset(GetNode().m_Index);
}

TypeTree::TypeTree(MemoryLabel label) : m_Nodes(label), m_Strings(label), m_ByteOffsets(label)
{
    Reset();
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_Strings.clear();
    m_ByteOffsets.clear();
    // The root must exist from the start: the recursive decoder and the first BeginField of a walk
    // fill node 0 instead of adding it.
    m_Nodes.emplace_back();
}

TypeTreeIterator TypeTree::AddChildNode(TypeTreeIterator parent)
{
    TypeTreeNode node;
    node.m_Level = uint8_t(GetNode(parent.GetIndex()).m_Level + 1);
    // The node lands at the end of the array whatever parent was passed. With siblings A and B
    // already present, a child added under A would follow B at level 2 and so become a child of B.
    m_Nodes.push_back(node);
    return TypeTreeIterator(this, int32_t(m_Nodes.size()) - 1);
}

uint32_t TypeTree::InternString(const char* text)
{
    // Find returns a pointer into the common table, so the difference is the offset: an entry at
    // 12 becomes 0x8000000C.
    if (const char* common = CommonStringIndex::Find(text))
        return uint32_t(common - CommonStringTable) | kCommonStringBit;

    const size_t length = strlen(text);
    size_t offset = 0;
    // Entries lie back to back, each with its terminator. With "foo" and "bar" stored, looking for
    // "bar" compares at offset 0, steps 3 + 1 and returns 4; "baz" would be appended at 8. Only
    // whole entries match, not the tail of a longer one.
    while (offset < m_Strings.size())
    {
        const char* entry = m_Strings.data() + offset;
        const size_t entryLength = strnlen(entry, m_Strings.size() - offset);
        if (entryLength == length && memcmp(entry, text, length) == 0)
            return uint32_t(offset);
        offset += entryLength + 1;
    }

    const size_t start = m_Strings.size();
    // The extra character copies the terminator, on which both the scan above and GetString
    // depend.
    m_Strings.insert(m_Strings.end(), text, text + length + 1);
    return uint32_t(start);
}

const char* TypeTree::GetString(uint32_t offset) const
{
    // Offsets in a blob come straight from the data, so each of the two tables has its own range
    // check.
    if ((offset & kCommonStringBit) != 0)
    {
        const uint32_t commonOffset = offset & ~kCommonStringBit;
        return commonOffset < kCommonStringTableSize ? CommonStringTable + commonOffset : GetEmptyCommonString();
    }
    // The buffer always ends with a terminator (stored buffers are closed when read).
    return offset < m_Strings.size() ? m_Strings.data() + offset : GetEmptyCommonString();
}

void TypeTree::SetByteOffset(int32_t fieldIndex, int32_t offset)
{
    if (fieldIndex < 0)
        return;
    // Skipped indices are filled with -1: setting index 3 on an empty array makes four entries,
    // with 0 to 2 unknown.
    if (m_ByteOffsets.size() <= size_t(fieldIndex))
        m_ByteOffsets.resize(size_t(fieldIndex) + 1, -1);
    m_ByteOffsets[size_t(fieldIndex)] = offset;
}

int32_t TypeTree::GetByteOffset(int32_t fieldIndex) const
{
    if (fieldIndex < 0 || size_t(fieldIndex) >= m_ByteOffsets.size())
        return -1;
    return m_ByteOffsets[size_t(fieldIndex)];
}

TypeTreeIterator FindTypeTreeNodeByPath(TypeTreeIterator node, const char* path)
{
    // Each pass resolves one part of the path. For "m_Curve.Array" the first looks for the 7
    // characters "m_Curve" among the children, the second for "Array" below the match. Among
    // children of equal name the first wins.
    while (!node.IsNull())
    {
        const char* dot = strchr(path, '.');
        const size_t partLength = dot != nullptr ? size_t(dot - path) : strlen(path);
        TypeTreeIterator child = node.FirstChild();
        for (; !child.IsNull(); child = child.NextSibling())
        {
            const char* name = child.GetName();
            // The terminator test rejects longer names, so "m_Cur" does not find "m_Curve". It is
            // evaluated only after the prefix matched, which proves that the name has at least
            // partLength characters.
            if (strncmp(name, path, partLength) == 0 && name[partLength] == '\0')
                break;
        }
        if (child.IsNull() || dot == nullptr)
            return child;
        node = child;
        path = dot + 1;
    }
    return TypeTreeIterator();
}

bool IsSameTypeTree(TypeTreeIterator a, TypeTreeIterator b)
{
    // Both iterators must refer to a node. Names are compared as text because offsets are
    // particular to each tree's buffer.
    const TypeTreeNode& nodeA = a.GetNode();
    const TypeTreeNode& nodeB = b.GetNode();
    if (nodeA.m_ByteSize != nodeB.m_ByteSize || nodeA.m_Version != nodeB.m_Version ||
        ((nodeA.m_MetaFlag ^ nodeB.m_MetaFlag) & kFieldAlignAfterFlag) != 0 || strcmp(a.GetName(), b.GetName()) != 0 ||
        strcmp(a.GetType(), b.GetType()) != 0)
        return false;

    TypeTreeIterator childA = a.FirstChild();
    TypeTreeIterator childB = b.FirstChild();
    while (!childA.IsNull() && !childB.IsNull())
    {
        if (!IsSameTypeTree(childA, childB))
            return false;
        childA = childA.NextSibling();
        childB = childB.NextSibling();
    }
    // Both lists must end together; a surplus child on either side makes the trees differ.
    return childA.IsNull() && childB.IsNull();
}

namespace
{
bool ReadBlobTypeTree(TypeTree& tree, MetadataReader& reader, bool swap)
{
    const uint32_t nodeCount = reader.Read<uint32_t>();
    const uint32_t stringSize = reader.Read<uint32_t>();
    // Sizes are checked before anything is allocated, so a damaged count can't request more than
    // the data holds. The product needs 64 bits: 178956971 nodes of 24 bytes would wrap to 8 in
    // 32.
    if (reader.HasFailed() || nodeCount == 0 ||
        uint64_t(nodeCount) * sizeof(TypeTreeNode) + stringSize > reader.Remaining())
        return false;

    dynamic_array<TypeTreeNode>& nodes = tree.GetNodes();
    nodes.resize_uninitialized(nodeCount);
    reader.ReadBytes(nodes.data(), uint64_t(nodeCount) * sizeof(TypeTreeNode));
    if (swap)
    {
        // The nodes were copied as raw bytes, so their multi-byte members are swapped here.
        // m_Level and m_IsArray are single bytes and have no byte order.
        for (TypeTreeNode& node : nodes)
        {
            SwapEndianBytes(node.m_Version);
            SwapEndianBytes(node.m_Type);
            SwapEndianBytes(node.m_Name);
            SwapEndianBytes(node.m_ByteSize);
            SwapEndianBytes(node.m_Index);
            SwapEndianBytes(node.m_MetaFlag);
        }
    }

    dynamic_array<char>& strings = tree.GetStringBuffer();
    strings.resize_uninitialized(stringSize);
    reader.ReadBytes(strings.data(), stringSize);
    // Close the buffer so that no name can run past it.
    if (strings.empty() || strings.back() != '\0')
        strings.push_back('\0');
    return !reader.HasFailed();
}

struct RecursiveTreeReader
{
    TypeTree& tree;
    MetadataReader& reader;
    int32_t formatVersion;

    bool ReadNameText(std::string& text)
    {
        bool terminated = false;
        const std::string_view view = reader.ReadText(&terminated);
        text.assign(view.data(), view.size());
        return terminated;
    }

    // The guard counts this call's own nesting, so decodes on several threads
    // never see each other.
    bool ReadNode(TypeTreeIterator node, int32_t depth)
    {
        ROVED_CHECK(depth < kMaxRecursiveDepth, false, "%s", kInvalidHeader);

        std::string typeName;
        std::string fieldName;
        if (!ReadNameText(typeName) || !ReadNameText(fieldName))
            return false;

        // This reference is used only until the children are added, since growing the array may
        // move the nodes.
        TypeTreeNode& stored = tree.GetNode(node.GetIndex());
        stored.m_ByteSize = reader.Read<int32_t>();
        // Version 2 has one more integer here, which must be consumed to keep the following reads
        // in step. Version 3 stores neither index nor metaflags, so those keep their defaults of
        // -1 and 0.
        if (formatVersion == 2)
            reader.Read<int32_t>();
        if (formatVersion != 3)
            stored.m_Index = reader.Read<int32_t>();
        stored.m_IsArray = uint8_t(reader.Read<int32_t>());
        stored.m_Version = int16_t(reader.Read<int32_t>());
        if (formatVersion != 3)
            stored.m_MetaFlag = reader.Read<uint32_t>();
        const uint32_t childCount = reader.Read<uint32_t>();
        if (reader.HasFailed())
            return false;

        // The names are unified before interning. The check after decoding expects an array's
        // "size" child to be typed "int", so an array stored with "SInt32" would otherwise be
        // refused.
        if (typeName == "SInt32")
            typeName = "int";
        else if (typeName == "UInt32")
            typeName = "unsigned int";
        tree.SetTypeString(node, typeName.c_str());
        tree.SetNameString(node, fieldName.c_str());

        ROVED_CHECK(childCount <= kMaxRecursiveChildCount, false, "%s", kInvalidHeader);
        for (uint32_t i = 0; i < childCount; ++i)
        {
            // Each child is completed with its whole subtree before the next is added, which
            // yields the depth-first order that navigation needs.
            if (!ReadNode(tree.AddChildNode(node), depth + 1))
                return false;
        }
        return true;
    }
};
} // namespace

namespace
{
bool IsContainerType(const char* type)
{
    return strcmp(type, "vector") == 0 || strcmp(type, "string") == 0 || strcmp(type, "map") == 0 ||
           strcmp(type, "set") == 0 || strcmp(type, "staticvector") == 0;
}

// A tree as every writer lays it out: one root, each node at most one level below
// the node before it, sizes of -1 (variable) or more, array nodes (and only they) typed "Array" or "TypelessData",
// each with its "int size" child and an element after it, every container
// holding an array. Fields are matched by name and a
// field the tree does not describe keeps its default, so a damaged tree (a node
// renamed or its array flag lost) would otherwise read as a valid object made of
// defaults, without a word.
bool IsWellFormedTypeTree(const TypeTree& tree)
{
    const int32_t count = tree.GetNodeCount();
    if (count == 0 || tree.GetNode(0).m_Level != 0)
        return false;
    for (int32_t i = 1; i < count; ++i)
    {
        const uint8_t level = tree.GetNode(i).m_Level;
        // A level may rise by one or fall by any amount: 0,1,2,1 passes, 0,1,3 does not. Level 0
        // after the first node would be a second root.
        if (level == 0 || level > tree.GetNode(i - 1).m_Level + 1)
            return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const TypeTreeIterator node(&tree, i);
        const TypeTreeIterator first = node.FirstChild();
        if (node.GetNode().m_ByteSize < -1)
            return false;
        const bool arrayType = strcmp(node.GetType(), "Array") == 0 || strcmp(node.GetType(), "TypelessData") == 0;
        if ((node.GetNode().m_IsArray != 0) != arrayType)
            return false;
        // The test for none comes first because reading the type or name of an iterator without a
        // tree would dereference null.
        if (arrayType && (first.IsNull() || strcmp(first.GetType(), "int") != 0 ||
                          strcmp(first.GetName(), "size") != 0 || first.NextSibling().IsNull()))
            return false;
        if (IsContainerType(node.GetType()) && (first.IsNull() || first.GetNode().m_IsArray == 0))
            return false;
    }
    return true;
}
} // namespace

bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int32_t formatVersion, bool swap)
{
    tree.Reset();
    MetadataReader reader(cursor, end, swap);
    bool read;
    if (UsesBlobTypeTreeEncoding(formatVersion))
    {
        read = ReadBlobTypeTree(tree, reader, swap);
    }
    else
    {
        RecursiveTreeReader recursive{tree, reader, formatVersion};
        read = recursive.ReadNode(tree.Root(), 0);
    }
    // The cursor moves on failure too, so a caller that wants to retry has to keep its own start
    // position.
    cursor = reader.Cursor();
    // The structural check runs last and only after a complete read, as a failed one can leave
    // nodes partly filled.
    return read && !reader.HasFailed() && IsWellFormedTypeTree(tree);
}
