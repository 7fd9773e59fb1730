#pragma once

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"

class Object;

// Describes a walk as a type tree: every field becomes a node under the field that
// encloses it, with its type name, name, metaflags, byte size and field index, and
// the offset of its data inside the object when the data lies there.
class TypeTreeTransfer : public TransferBase
{
public:
    static constexpr bool kIsTypeTree = true;

    // object/objectSize: the native object the tree describes (offsets are
    // recorded relative to it); scriptInstance/scriptInstanceSize: its managed
    // instance, when it has one.
    TypeTreeTransfer(TypeTree& tree, uint32_t options, const void* object, int32_t objectSize,
                     const void* scriptInstance = nullptr, int32_t scriptInstanceSize = 0);

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        BeginField(name, SerializeTraits<T>::GetTypeString(), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndField();
    }

    template <class T> void TransferBasicData(T&) { SetCurrentByteSize(int32_t(sizeof(T))); }

    template <class Container> void TransferSTLStyleArray(Container&, uint32_t metaFlags = 0)
    {
        int32_t size = 0;
        BeginArray(CommonString("Array"), CommonString("Array"), &size, metaFlags);
        SerializeContainer::Element<Container> element{};
        Transfer(element, CommonString("data"));
        EndArray();
    }

    void TransferPPtrInstanceID(int32_t& instanceID);

    void BeginField(const char* name, const char* typeName, const void* data, uint32_t metaFlags);
    void EndField();
    // A field marked as array, holding "size" ("int"); the walk then describes one
    // element ("data").
    void BeginArray(const char* name, const char* typeName, const void* size, uint32_t metaFlags);
    void EndArray();
    void SetVersion(int16_t version);
    // ORs flags into the open field's metaflags.
    void AddMetaFlag(uint32_t flags);
    // Marks the last child of the current field as aligned after.
    void Align();

    void TransferTypelessDataSize(int32_t& size, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessDataBytes(int32_t, const void*) {}
    void TransferStreamingInfo(const char* name, StreamingInfo& info) { Transfer(info, name); }

private:
    void SetCurrentByteSize(int32_t size) { m_Tree.GetNode(m_Current).m_ByteSize = size; }
    void RecordByteOffset(TypeTreeNode& node, const void* data);

    TypeTree& m_Tree;
    int32_t m_Current = -1; // node index of the open field; -1 before the root
    const uint8_t* m_Object;
    int32_t m_ObjectSize;
    const uint8_t* m_ScriptInstance;
    int32_t m_ScriptInstanceSize;
    int32_t m_NextIndex = 0;
};

// Resets the tree and describes the object's current layout with its walk, under
// a root "Base" named after its class.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t options);
