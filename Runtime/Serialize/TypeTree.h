#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

// One field of a type tree. The same 24 bytes in memory and in the blob encoding
// of serialized files.
struct TypeTreeNode
{
    int16_t m_Version = 1;   // serialization version of the field's type
    uint8_t m_Level = 0;     // 0 for the root, parent + 1 for a child
    uint8_t m_IsArray = 0;   // an array's children are "size" then the element
    uint32_t m_Type = 0;     // type-name string offset
    uint32_t m_Name = 0;     // field-name string offset
    int32_t m_ByteSize = -1; // whole field, -1 when variable
    int32_t m_Index = -1;    // running field index in walk order, -1 when none
    uint32_t m_MetaFlag = 0;
};
static_assert(sizeof(TypeTreeNode) == 24, "the node layout is the stored layout");

class TypeTree;

// A node of a tree: (tree, node index); an iterator without tree is "none".
// Nodes are a flat array in depth-first order, so every step is a scan over it.
class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTree* tree, int32_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }
    const TypeTree* GetTree() const { return m_Tree; }
    int32_t GetIndex() const { return m_Index; }
    const TypeTreeNode& GetNode() const;

    // The next node when it is one level deeper, else none.
    TypeTreeIterator FirstChild() const;
    // The first following node that is not deeper: at the same level it is the
    // sibling, shallower means none.
    TypeTreeIterator NextSibling() const;
    TypeTreeIterator Parent() const;
    TypeTreeIterator LastChild() const;
    const char* GetName() const;
    const char* GetType() const;
    // Offset of the field in the object the tree was generated from, or -1.
    int32_t GetByteOffset() const;

    friend bool operator==(const TypeTreeIterator& a, const TypeTreeIterator& b)
    {
        return a.m_Tree == b.m_Tree && (a.m_Tree == nullptr || a.m_Index == b.m_Index);
    }

private:
    const TypeTree* m_Tree = nullptr;
    int32_t m_Index = 0;
};

// The serialized layout of one class, as its field walk produces it: one node per
// field in walk order. Names are offsets: with the top bit set into the common
// string table (costing nothing), otherwise into the tree's own string buffer.
class TypeTree
{
public:
    static constexpr uint32_t kCommonStringBit = 0x80000000u;

    // A tree holding one root node.
    explicit TypeTree(MemoryLabel label = kMemTypeTree);

    // Back to a single root node, without strings or offsets.
    void Reset();

    TypeTreeIterator Root() const { return m_Nodes.empty() ? TypeTreeIterator() : TypeTreeIterator(this, 0); }
    TypeTreeNode& GetNode(int32_t index) { return m_Nodes[size_t(index)]; }
    const TypeTreeNode& GetNode(int32_t index) const { return m_Nodes[size_t(index)]; }
    int32_t GetNodeCount() const { return int32_t(m_Nodes.size()); }
    dynamic_array<TypeTreeNode>& GetNodes() { return m_Nodes; }
    const dynamic_array<TypeTreeNode>& GetNodes() const { return m_Nodes; }
    dynamic_array<char>& GetStringBuffer() { return m_Strings; }
    const dynamic_array<char>& GetStringBuffer() const { return m_Strings; }
    MemoryLabel GetMemoryLabel() const { return m_Nodes.get_label(); }

    // Appends a child under the parent (level + 1, version 1, variable size, no
    // index). Children must be added while their parent is the last open subtree.
    TypeTreeIterator AddChildNode(TypeTreeIterator parent);
    void SetTypeString(TypeTreeIterator node, const char* text)
    {
        GetNode(node.GetIndex()).m_Type = InternString(text);
    }
    void SetNameString(TypeTreeIterator node, const char* text)
    {
        GetNode(node.GetIndex()).m_Name = InternString(text);
    }
    // A common name becomes its table offset with the top bit set; any other text
    // is stored once in the buffer.
    uint32_t InternString(const char* text);
    // The text of a string offset; "" for an offset that points nowhere.
    const char* GetString(uint32_t offset) const;

    // Byte offsets by field index (-1 when unknown).
    void SetByteOffset(int32_t fieldIndex, int32_t offset);
    int32_t GetByteOffset(int32_t fieldIndex) const;

private:
    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_Strings;
    dynamic_array<int32_t> m_ByteOffsets;
};

// The descendant named by a dotted path ("m_Curve.Array"): each part names a
// child of the previous one exactly; none when a part is missing.
TypeTreeIterator FindTypeTreeNodeByPath(TypeTreeIterator node, const char* path);

// Equal when byte size, version, name, type name and the align-after metaflag of
// the nodes match and their children are equal pairwise; array flags, indices and
// the other metaflags are not compared.
bool IsSameTypeTree(TypeTreeIterator a, TypeTreeIterator b);

// Decodes a stored tree at cursor (which advances) in the encoding of the file
// format version: the blob encoding for versions 10 and 12 on, the recursive one
// for versions up to 9 and 11. swap: the data has the other byte order. False on
// any failure (the tree is then in an unspecified state).
bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int32_t formatVersion, bool swap);

// Whether a file format version stores trees in the blob encoding.
inline bool UsesBlobTypeTreeEncoding(int32_t formatVersion)
{
    return formatVersion == 10 || formatVersion >= 12;
}
