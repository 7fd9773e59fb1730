#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"

#include <cstdint>
#include <cstring>

class MemoryFileBlock;

// The companion resource files of a serialized file, read whole into memory,
// which the plain object read hands to its cursor. Not owned by the cursor.
struct ResourceFileGroup
{
    MemoryFileBlock* images[3] = {nullptr, nullptr, nullptr};
};

// The cursor every binary read walks a stored file with. It keeps one block of
// its source locked and copies inline while the data stays inside it; only reads
// that cross a block boundary leave the fast path. Reading outside the file or
// the given range is reported once, and from then on every read yields zeros, so
// a damaged file never makes the reader look outside its buffers. Belongs to one
// thread.
class CacheStreamReader
{
public:
    CacheStreamReader() = default;
    CacheStreamReader(const CacheStreamReader&) = delete;
    CacheStreamReader& operator=(const CacheStreamReader&) = delete;

    // Reads [position, position + size) of the source.
    void Init(CacheReaderBase& source, uint64_t position, uint64_t size);
    void SetPosition(uint64_t position);
    uint64_t GetPosition() const { return uint64_t(m_Current - m_BlockBegin) + uint64_t(m_BlockIndex) * m_BlockSize; }
    // Releases the block; returns the position reached.
    uint64_t End();
    bool HasFailed() const { return m_Failed; }
    CacheReaderBase* GetSource() const { return m_Source; }
    uint64_t GetRangeStart() const { return m_RangeStart; }
    uint64_t GetRangeEnd() const { return m_RangeEnd; }
    void SetResourceFileGroup(const ResourceFileGroup& group) { m_ResourceFiles = group; }
    const ResourceFileGroup& GetResourceFileGroup() const { return m_ResourceFiles; }

    // A count read from the data is accepted only when count elements of at least
    // minimumElementSize bytes each still fit between the position and the end of
    // the range (and the file); otherwise the stream is reported damaged like a
    // read past its end, so nothing is ever sized from a corrupt count.
    bool CheckCount(int64_t count, uint64_t minimumElementSize)
    {
        return CheckCountAt(GetPosition(), count, minimumElementSize);
    }
    bool CheckCountAt(uint64_t position, int64_t count, uint64_t minimumElementSize)
    {
        if (m_Failed)
            return false;
        const uint64_t end = m_RangeEnd < m_FileLength ? m_RangeEnd : m_FileLength;
        const uint64_t left = end > position ? end - position : 0;
        // count < 2^31 and element sizes are small, so the product cannot overflow.
        if (count < 0 || count > INT32_MAX || uint64_t(count) * minimumElementSize > left)
        {
            ReportOutOfBounds();
            return false;
        }
        return true;
    }
    // Reports the stream as damaged (once) and makes every later read yield zeros.
    void ReportOutOfBounds();
    // Reads n bytes at an absolute position; the cursor ends right after them.
    void ReadAt(uint64_t position, void* buffer, uint64_t n)
    {
        SetPosition(position);
        Read(buffer, n);
    }
    // The positioned scalar reads of the converting read, by width; the caller
    // reverses the bytes for the other byte order.
    void Read1ByteAt(uint64_t position, void* buffer) { ReadAt(position, buffer, 1); }
    void Read2BytesAt(uint64_t position, void* buffer) { ReadAt(position, buffer, 2); }
    void Read4BytesAt(uint64_t position, void* buffer) { ReadAt(position, buffer, 4); }
    void Read8BytesAt(uint64_t position, void* buffer) { ReadAt(position, buffer, 8); }
    // The next single byte (no byte order to mind).
    uint8_t ReadByte()
    {
        uint8_t byte;
        Read(byte);
        return byte;
    }

    template <typename T> void Read(T& data)
    {
        if (m_Current + sizeof(T) <= m_BlockEnd)
        {
            memcpy(&data, m_Current, sizeof(T));
            m_Current += sizeof(T);
        }
        else
        {
            Read(&data, sizeof(T));
        }
    }
    // The next n bytes in place when they lie inside the locked block, the cursor
    // moved past them; null, the cursor unmoved, when they do not (then Read them).
    const uint8_t* TakeInBlock(uint64_t n)
    {
        if (m_Current + n > m_BlockEnd)
            return nullptr;
        const uint8_t* bytes = m_Current;
        m_Current += n;
        return bytes;
    }
    // Any n up to one block.
    void Read(void* buffer, uint64_t n);
    // Any n; whole blocks go straight from the source into the buffer.
    void ReadDirect(void* buffer, uint64_t n);
    void Skip(uint64_t n);
    // Rounds the position up to a multiple of 4.
    void Align();

private:
    // Reports and marks the reader failed when [position, position + n) lies
    // outside the file or the range. False when the reader has failed.
    bool CheckBounds(uint64_t position, uint64_t n);
    void LogOutOfBounds() const;
    void MarkFailed();

    uint8_t* m_Current = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Source = nullptr;
    // A source's length never changes while it is read: asked once per Init, not
    // at every bounds check (a load sets up a cursor for each of a million objects).
    uint64_t m_FileLength = 0;
    int32_t m_BlockIndex = -1;
    uint64_t m_BlockSize = 0;
    uint64_t m_RangeStart = 0;
    uint64_t m_RangeEnd = 0;
    bool m_Failed = false;
    ResourceFileGroup m_ResourceFiles;
};

// The cursor every binary write goes through, over a growable set of blocks.
class CacheStreamWriter
{
public:
    CacheStreamWriter() = default;
    CacheStreamWriter(const CacheStreamWriter&) = delete;
    CacheStreamWriter& operator=(const CacheStreamWriter&) = delete;

    void Init(CacheWriterBase& sink);

    template <typename T> void Write(const T& data)
    {
        if (m_Current + sizeof(T) <= m_BlockEnd)
        {
            memcpy(m_Current, &data, sizeof(T));
            m_Current += sizeof(T);
        }
        else
        {
            Write(&data, sizeof(T));
        }
    }
    void WriteByte(uint8_t byte) { Write(byte); }
    // At most one block; a larger n writes nothing (use WriteDirect).
    void Write(const void* data, uint64_t n);
    // Any n.
    void WriteDirect(const void* data, uint64_t n);
    // Writes zero bytes up to a multiple of 4.
    void Align();
    uint64_t GetPosition() const { return uint64_t(m_Current - m_BlockBegin) + uint64_t(m_BlockIndex) * BlockSize(); }
    // Releases the block and announces the final size to the sink.
    bool Complete();

private:
    uint64_t BlockSize() const { return m_Sink->GetCacheSize(); }

    uint8_t* m_Current = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int32_t m_BlockIndex = 0;
    CacheWriterBase* m_Sink = nullptr;
};
