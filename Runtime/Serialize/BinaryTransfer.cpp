/*
 * Handles the binary fields that need more than a plain copy: object references, raw byte blobs
 * and streaming info. References have one fixed layout whose meaning depends on
 * kTransferFileReferences, so reader and writer must agree on that option. Blobs move in two
 * calls, size first and bytes second.
 */
#include "Runtime/Serialize/BinaryTransfer.h"

#include "Runtime/BaseClasses/SerializedReferences.h"

int32_t StoredReferenceToInstanceID(uint32_t options, int32_t fileID, int64_t pathID)
{
    // Without the option the first number already is the instance ID, and pathID is ignored.
    if ((options & kTransferFileReferences) == 0)
        return fileID;
    // No file object has path ID 0: (0, 0) is the null reference.
    int32_t instanceID = 0;
    if (fileID != 0 || pathID != 0)
        FileAndLocalIDToInstanceID(SerializedObjectIdentifier{fileID, pathID}, instanceID);
    return instanceID;
}

void BinaryWriteTransfer::TransferPPtrInstanceID(int32_t& instanceID)
{
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    if (HasOption(kTransferFileReferences))
    {
        SerializedObjectIdentifier identifier;
        // Null skips the lookup and writes the identifier's default values.
        if (instanceID != 0)
            InstanceIDToFileAndLocalID(instanceID, identifier);
        fileID = identifier.serializedFileIndex;
        pathID = identifier.localIdentifierInFile;
    }
    // Both modes write 4 + 8 bytes, the same amount the reader consumes; without file references,
    // instance ID 42 goes out as (42, 0).
    m_Cursor.Write(fileID);
    m_Cursor.Write(pathID);
}

void BinaryWriteTransfer::TransferTypelessDataSize(int32_t& size, const char*, uint32_t)
{
    m_Cursor.Write(size);
}

void BinaryWriteTransfer::TransferTypelessDataBytes(int32_t size, const void* data)
{
    if (size > 0)
        m_Cursor.WriteDirect(data, uint64_t(size));
    m_Cursor.Align();
}

void BinaryWriteTransfer::TransferStreamingInfo(const char*, StreamingInfo& info)
{
    info.Transfer(*this);
    Align();
}

template <class Derived, bool kSwap>
void BinaryReadTransferBase<Derived, kSwap>::TransferPPtrInstanceID(int32_t& instanceID)
{
    int32_t fileID;
    int64_t pathID;
    TransferBasicData(fileID);
    TransferBasicData(pathID);
    instanceID = StoredReferenceToInstanceID(GetOptions(), fileID, pathID);
}

template <class Derived, bool kSwap>
void BinaryReadTransferBase<Derived, kSwap>::TransferTypelessDataSize(int32_t& size, const char*, uint32_t)
{
    TransferBasicData(size);
    // A size the cursor rejects becomes 0, and TransferTypelessDataBytes given that 0 returns
    // without touching the stream.
    if (!m_Cursor.CheckCount(size, 1))
        size = 0;
}

template <class Derived, bool kSwap>
void BinaryReadTransferBase<Derived, kSwap>::TransferTypelessDataBytes(int32_t size, void* data)
{
    if (size <= 0)
        return;
    if (data != nullptr)
        m_Cursor.ReadDirect(data, uint64_t(size));
    else
        m_Cursor.Skip(uint64_t(size));
    m_Cursor.Align();
}

template <class Derived, bool kSwap>
void BinaryReadTransferBase<Derived, kSwap>::TransferStreamingInfo(const char*, StreamingInfo& info)
{
    info.Transfer(Self());
    Align();
}

// The header declares these two instantiations extern and leaves these member bodies to this
// source, so without them users of the readers would fail to link.
template class BinaryReadTransferBase<BinaryReadTransfer, false>;
template class BinaryReadTransferBase<SwappedBinaryReadTransfer, true>;
