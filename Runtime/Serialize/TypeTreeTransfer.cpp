/*
 * Builds a type tree from a walk over an object's fields: a node is opened for each field, its
 * contents are described below it, and closing it returns to the enclosing node. The open node is
 * kept in m_Current, so begin and end calls must pair up and nest. Indices and inherited metaflags
 * are settled when a field opens, whereas byte sizes flow up to the parent when it closes. The
 * first field takes over the root that the tree already has, so the tree must be freshly reset.
 */
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include "Runtime/BaseClasses/BaseObject.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, uint32_t options, const void* object, int32_t objectSize,
                                   const void* scriptInstance, int32_t scriptInstanceSize)
    : TransferBase(options), m_Tree(tree), m_Object(static_cast<const uint8_t*>(object)), m_ObjectSize(objectSize),
      m_ScriptInstance(static_cast<const uint8_t*>(scriptInstance)), m_ScriptInstanceSize(scriptInstanceSize)
{
}

void TypeTreeTransfer::RecordByteOffset(TypeTreeNode& node, const void* data)
{
    // A node without an index has no slot to record into. Data outside both ranges, such as a
    // temporary array size or element, simply gets no offset.
    if (data == nullptr || node.m_Index < 0)
        return;
    const uint8_t* address = static_cast<const uint8_t*>(data);
    if (m_Object != nullptr && address >= m_Object && address < m_Object + m_ObjectSize)
        m_Tree.SetByteOffset(node.m_Index, int32_t(address - m_Object));
    else if (m_ScriptInstance != nullptr && address >= m_ScriptInstance &&
             address < m_ScriptInstance + m_ScriptInstanceSize)
        m_Tree.SetByteOffset(node.m_Index, int32_t(uint32_t(address - m_ScriptInstance) | TypeTree::kCommonStringBit));
}

void TypeTreeTransfer::BeginField(const char* name, const char* typeName, const void* data, uint32_t metaFlags)
{
    int32_t index;
    if (m_Current < 0)
    {
        index = 0;
        m_Tree.GetNode(0).m_MetaFlag = metaFlags;
    }
    else
    {
        // Copied by value because AddChildNode may move the node that holds the flags.
        const uint32_t parentFlags = m_Tree.GetNode(m_Current).m_MetaFlag;
        index = m_Tree.AddChildNode(TypeTreeIterator(&m_Tree, m_Current)).GetIndex();
        // A field inherits its parent's flags, except those that describe the
        // parent node alone.
        constexpr uint32_t kNodeOnlyFlags = kFieldChildAlignsFlag | kFieldFlowMappingFlag;
        m_Tree.GetNode(index).m_MetaFlag = (parentFlags | metaFlags) & ~kNodeOnlyFlags;
    }

    const TypeTreeIterator field(&m_Tree, index);
    m_Tree.SetTypeString(field, typeName);
    m_Tree.SetNameString(field, name);
    TypeTreeNode& node = m_Tree.GetNode(index);
    // Starts at 0 instead of the default -1 so that the children's sizes can be added up.
    node.m_ByteSize = 0;
    // Such a field uses up no number, so later fields are numbered as if it were absent. Its
    // children inherit the flag and go unindexed as well.
    if ((node.m_MetaFlag & kFieldUnindexedFlag) != 0 && HasOption(kTransferUnindexedFields))
        node.m_Index = -1;
    else
        node.m_Index = m_NextIndex++;
    RecordByteOffset(node, data);
    m_Current = index;
}

void TypeTreeTransfer::EndField()
{
    const TypeTreeIterator parent = TypeTreeIterator(&m_Tree, m_Current).Parent();
    if (!parent.IsNull())
    {
        const TypeTreeNode& child = m_Tree.GetNode(m_Current);
        TypeTreeNode& node = m_Tree.GetNode(parent.GetIndex());
        // Variable size is sticky: children of 4 and 8 bytes give 12, but one child of -1 makes
        // the parent -1 whatever follows.
        if (node.m_ByteSize == -1 || child.m_ByteSize == -1)
            node.m_ByteSize = -1;
        else
            node.m_ByteSize += child.m_ByteSize;
        // Repeated at each close, this carries the flag up to every enclosing field.
        if ((child.m_MetaFlag & kFieldChildAlignsFlag) != 0)
            node.m_MetaFlag |= kFieldChildAlignsFlag;
    }
    m_Current = parent.IsNull() ? -1 : parent.GetIndex();
}

void TypeTreeTransfer::BeginArray(const char* name, const char* typeName, const void* size, uint32_t metaFlags)
{
    // The array node is given no data address; the address of the count belongs to its "size"
    // child, which is closed again so that the element becomes its sibling.
    BeginField(name, typeName, nullptr, metaFlags);
    m_Tree.GetNode(m_Current).m_IsArray = 1;
    BeginField(CommonString("size"), CommonString("int"), size, 0);
    SetCurrentByteSize(4);
    EndField();
}

void TypeTreeTransfer::EndArray()
{
    // Replaces the sum of "size" and one element, and must precede EndField so that the parent
    // turns variable too.
    SetCurrentByteSize(-1);
    EndField();
}

void TypeTreeTransfer::SetVersion(int16_t version)
{
    m_Tree.GetNode(m_Current).m_Version = version;
}

void TypeTreeTransfer::AddMetaFlag(uint32_t flags)
{
    // Children already opened don't receive these flags, since inheritance happens in BeginField.
    if (m_Current >= 0)
        m_Tree.GetNode(m_Current).m_MetaFlag |= flags;
}

void TypeTreeTransfer::Align()
{
    if (m_Current < 0)
        return;
    // The field to be aligned is already closed, so it is the last child of the open one. Without
    // children there is nothing to mark.
    const TypeTreeIterator lastChild = TypeTreeIterator(&m_Tree, m_Current).LastChild();
    if (lastChild.IsNull())
        return;
    m_Tree.GetNode(lastChild.GetIndex()).m_MetaFlag |= kFieldAlignAfterFlag;
    m_Tree.GetNode(m_Current).m_MetaFlag |= kFieldChildAlignsFlag;
}

void TypeTreeTransfer::TransferPPtrInstanceID(int32_t&)
{
    // The locals serve only to describe the two fields. They lie outside the object, so no offsets
    // are recorded for them.
    int32_t fileID = 0;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID", kFieldHiddenFlag);
    Transfer(pathID, "m_PathID", kFieldHiddenFlag);
}

void TypeTreeTransfer::TransferTypelessDataSize(int32_t& size, const char* name, uint32_t metaFlags)
{
    BeginArray(name, CommonString("TypelessData"), &size, metaFlags);
    BeginField(CommonString("data"), CommonString("UInt8"), nullptr, 0);
    SetCurrentByteSize(1);
    EndField();
    EndArray();
    // Must follow EndArray: only then is the enclosing field open again, with the array as its
    // last child.
    Align();
}

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t options)
{
    tree.Reset();
    const RTTI* type = Object::GetRTTIByClassID(object.GetDynamicClassID());
    // Without type information the size is 0, which makes the range empty and leaves every offset
    // unknown.
    TypeTreeTransfer transfer(tree, options, &object, type != nullptr ? type->size : 0);
    object.TransferTypeTree(transfer);
}
