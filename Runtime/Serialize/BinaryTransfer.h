#pragma once

#include "Runtime/Serialize/CacheStream.h"
#include "Runtime/Serialize/SerializeTraits.h"

// The binary kinds: a field is just its value in walk order, with no names, tags,
// lengths or padding of its own; arrays are a count and the elements; Align pads
// to a multiple of 4 counted from the start of the stream. Every scalar goes
// through the cursor's inline path; strings and arrays of plain scalars move their
// payload with one block copy.

// Appends every field to the stream in native byte order.
class BinaryWriteTransfer : public TransferBase
{
public:
    static constexpr bool kIsWriting = true;
    // The target platform of data written for the running player.
    static constexpr int32_t kCurrentTargetPlatform = -2;

    explicit BinaryWriteTransfer(uint32_t options = 0, int32_t targetPlatform = kCurrentTargetPlatform)
        : TransferBase(options), m_TargetPlatform(targetPlatform)
    {
    }

    // The caller opens the cursor over its sink before the walk and completes it after.
    CacheStreamWriter& GetCursor() { return m_Cursor; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }

    template <class T> void Transfer(T& data, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
            m_Cursor.WriteByte(data ? 1 : 0);
        else if constexpr (sizeof(T) == 1)
            m_Cursor.WriteByte(static_cast<uint8_t>(data));
        else
            m_Cursor.Write(data);
    }

    template <class Container> void TransferSTLStyleArray(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        using T = SerializeContainer::Element<Container>;
        int32_t count = int32_t(data.size());
        m_Cursor.Write(count);
        if constexpr (kIsBulkCopyable<T>)
        {
            m_Cursor.WriteDirect(SerializeContainer::Data(data), uint64_t(count) * sizeof(T));
        }
        else
        {
            for (T& element : data)
                Transfer(element, "data");
        }
    }

    void TransferPPtrInstanceID(int32_t& instanceID);
    void Align() { m_Cursor.Align(); }

    void TransferTypelessDataSize(int32_t& size, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessDataBytes(int32_t size, const void* data);
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

private:
    CacheStreamWriter m_Cursor;
    int32_t m_TargetPlatform;
};

// The two readers: native byte order, and the other one, where every scalar of 2,
// 4 or 8 bytes is reversed (single bytes and raw blobs are not).
template <class Derived, bool kSwap> class BinaryReadTransferBase : public TransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kSwapsBytes = kSwap;

    explicit BinaryReadTransferBase(uint32_t options = 0, MemoryLabel label = kMemBaseObject)
        : TransferBase(options), m_MemoryLabel(label)
    {
    }

    // The caller opens the cursor over the object's bytes before the walk.
    CacheStreamReader& GetCursor() { return m_Cursor; }
    MemoryLabel GetMemoryLabel() const { return m_MemoryLabel; }

    template <class T> void Transfer(T& data, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        SerializeTraits<T>::Transfer(data, Self());
    }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
            data = m_Cursor.ReadByte() != 0;
        else if constexpr (sizeof(T) == 1)
            data = static_cast<T>(m_Cursor.ReadByte());
        else if constexpr (kSwap)
            Self().TransferSwapped(data);
        else
            m_Cursor.Read(data);
    }

    template <class Container> void TransferSTLStyleArray(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        using T = SerializeContainer::Element<Container>;
        int32_t count;
        TransferBasicData(count);
        if (!m_Cursor.CheckCount(count, SerializeTraits<T>::kMinimumSerializedSize))
        {
            data.clear();
            return;
        }
        SerializeContainer::ResizeForRead(data, size_t(count));
        if constexpr (kIsBulkCopyable<T>)
        {
            m_Cursor.ReadDirect(SerializeContainer::Data(data), uint64_t(count) * sizeof(T));
            if constexpr (kSwap && sizeof(T) > 1)
            {
                for (T& element : data)
                    SwapEndianBytes(element);
            }
        }
        else
        {
            for (T& element : data)
                Transfer(element, "data");
        }
    }

    void TransferPPtrInstanceID(int32_t& instanceID);
    void Align() { m_Cursor.Align(); }
    void ReadDirect(void* destination, uint64_t size) { m_Cursor.ReadDirect(destination, size); }

    void TransferTypelessDataSize(int32_t& size, const char* name, uint32_t metaFlags = 0);
    // Reads size bytes into data, or skips them when data is null, then aligns; a
    // size of 0 reads nothing and does not align.
    void TransferTypelessDataBytes(int32_t size, void* data);
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

private:
    Derived& Self() { return static_cast<Derived&>(*this); }

    MemoryLabel m_MemoryLabel;
    CacheStreamReader m_Cursor;
};

class BinaryReadTransfer final : public BinaryReadTransferBase<BinaryReadTransfer, false>
{
public:
    using BinaryReadTransferBase::BinaryReadTransferBase;
};

class SwappedBinaryReadTransfer final : public BinaryReadTransferBase<SwappedBinaryReadTransfer, true>
{
public:
    using BinaryReadTransferBase::BinaryReadTransferBase;

    // Each reads the next scalar and reverses its bytes.
    void TransferInt16(int16_t& data) { ReadSwapped(data); }
    void TransferInt32(int32_t& data) { ReadSwapped(data); }
    void TransferUInt32(uint32_t& data) { ReadSwapped(data); }
    void TransferInt64(int64_t& data) { ReadSwapped(data); }
    void TransferFloat(float& data) { ReadSwapped(data); }

    // Every scalar wider than a byte, through the reader of its width and kind.
    template <class T> void TransferSwapped(T& data)
    {
        if constexpr (std::is_same_v<T, float>)
            TransferFloat(data);
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 2)
            TransferInt16(reinterpret_cast<int16_t&>(data));
        else if constexpr (std::is_same_v<T, uint32_t>)
            TransferUInt32(data);
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 4)
            TransferInt32(reinterpret_cast<int32_t&>(data));
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
            TransferInt64(reinterpret_cast<int64_t&>(data));
        else
            ReadSwapped(data);
    }

private:
    template <class T> void ReadSwapped(T& data)
    {
        GetCursor().Read(data);
        SwapEndianBytes(data);
    }
};

extern template class BinaryReadTransferBase<BinaryReadTransfer, false>;
extern template class BinaryReadTransferBase<SwappedBinaryReadTransfer, true>;
