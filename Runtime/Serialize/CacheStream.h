#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"

#include <cstdint>
#include <cstring>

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

    uint8_t* m_Current = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Source = nullptr;
    int32_t m_BlockIndex = -1;
    uint64_t m_BlockSize = 0;
    uint64_t m_RangeStart = 0;
    uint64_t m_RangeEnd = 0;
    bool m_Failed = false;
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
