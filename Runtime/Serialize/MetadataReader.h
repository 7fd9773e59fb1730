#pragma once

#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// A cursor over a metadata block in memory, in the block's byte order. Every read
// checks what is left: a read past the end fails the reader (and yields zeros)
// instead of looking outside the block. Alignment is counted from the block start.
class MetadataReader
{
public:
    MetadataReader(const uint8_t* begin, const uint8_t* end, bool swap)
        : m_Begin(begin), m_Cursor(begin), m_End(end), m_Swap(swap)
    {
    }

    bool HasFailed() const { return m_Failed; }
    void Fail() { m_Failed = true; }
    uint64_t Remaining() const { return uint64_t(m_End - m_Cursor); }
    const uint8_t* Cursor() const { return m_Cursor; }
    const uint8_t* End() const { return m_End; }
    void SetCursor(const uint8_t* cursor) { m_Cursor = cursor; }

    template <class T> T Read()
    {
        T value{};
        if (m_Failed || Remaining() < sizeof(T))
        {
            m_Failed = true;
            return value;
        }
        memcpy(&value, m_Cursor, sizeof(T));
        m_Cursor += sizeof(T);
        if (m_Swap)
            SwapEndianBytes(value);
        return value;
    }

    // Raw bytes, never swapped.
    void ReadBytes(void* destination, uint64_t size)
    {
        if (size == 0)
            return;
        if (m_Failed || Remaining() < size)
        {
            m_Failed = true;
            memset(destination, 0, size);
            return;
        }
        memcpy(destination, m_Cursor, size);
        m_Cursor += size;
    }

    // A NUL-terminated text; an unterminated one stops at the end of the block
    // (terminated = false).
    std::string_view ReadText(bool* terminated = nullptr)
    {
        const uint8_t* start = m_Cursor;
        const void* terminator = m_Failed || Remaining() == 0 ? nullptr : memchr(m_Cursor, 0, Remaining());
        const uint8_t* stop = terminator != nullptr ? static_cast<const uint8_t*>(terminator) : m_End;
        if (terminated != nullptr)
            *terminated = terminator != nullptr;
        m_Cursor = terminator != nullptr ? stop + 1 : m_End;
        return std::string_view(reinterpret_cast<const char*>(start), size_t(stop - start));
    }

    // A count of records that need at least minimumRecordSize bytes each: a
    // negative count, or more records than the bytes left can hold, fails.
    bool CheckCount(int32_t count, uint64_t minimumRecordSize)
    {
        if (count < 0 || uint64_t(count) * minimumRecordSize > Remaining())
            m_Failed = true;
        return !m_Failed;
    }

    void Align()
    {
        const uint64_t offset = uint64_t(m_Cursor - m_Begin);
        const uint64_t padding = (4 - offset % 4) % 4;
        if (padding > Remaining())
            m_Failed = true;
        else
            m_Cursor += padding;
    }

private:
    const uint8_t* m_Begin;
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Swap;
    bool m_Failed = false;
};
