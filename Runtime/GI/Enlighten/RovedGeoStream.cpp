/*
 * Serves the kit's reads and writes at a 64-bit position, passing small transfers through one
 * window buffer and large ones straight to the file. Position, window and ok flag are shared by
 * both directions, and the position advances only after a transfer succeeds in full. Failures show
 * up as a short count and a cleared ok flag.
 */
#include "Runtime/GI/Enlighten/RovedGeoStream.h"

#include "Runtime/Files/FileAccessor.h"

#include <cstring>

RovedGeoStream::RovedGeoStream(FileAccessor& accessor) : m_Accessor(&accessor) {}

bool RovedGeoStream::InWindow(uint64_t position, uint64_t length) const
{
    // Tests against the bytes really loaded, not the window's capacity. Read has already made sure
    // that position + length cannot overflow.
    return position >= m_WindowStart && position + length <= m_WindowStart + m_WindowFill;
}

uint64_t RovedGeoStream::Read(void* buffer, uint64_t size, uint64_t count)
{
    // Dividing first detects a product that would wrap to a small length and pass the later
    // checks.
    if (size != 0 && count > UINT64_MAX / size)
    {
        m_Ok = false;
        return 0;
    }
    const uint64_t length = size * count;
    if (length == 0)
        return 0;
    if (m_Position > UINT64_MAX - length)
    {
        m_Ok = false;
        return 0;
    }
    if (!InWindow(m_Position, length))
    {
        // Rounds down to a multiple of the window size, which works because 4096 is a power of
        // two. Position 5000 gives base 4096, so 100 bytes fit in the window; 10 bytes at 8190
        // would end at 8200, past 8192, and are read directly.
        const uint64_t base = m_Position & ~(kWindowSize - 1);
        if (m_Position + length <= base + kWindowSize)
        {
            uint64_t read = 0;
            if (!m_Accessor->ReadAt(base, kWindowSize, m_Window, &read))
            {
                m_WindowFill = 0;
                m_Ok = false;
                return 0;
            }
            m_WindowStart = base;
            m_WindowFill = read;
        }
    }
    // Tested again because a load near the end of the file may fill only part of the window. The
    // direct read below then finds out how much is there.
    if (InWindow(m_Position, length))
    {
        std::memcpy(buffer, m_Window + (m_Position - m_WindowStart), length);
        m_Position += length;
        return count;
    }
    uint64_t read = 0;
    if (!m_Accessor->ReadAt(m_Position, length, buffer, &read) || read < length)
    {
        m_Ok = false;
        // Counts whole elements only: 10 bytes read with size 4 return 2. The position stays put,
        // and size cannot be 0 here because length is not.
        return read / size;
    }
    m_Position += length;
    return count;
}

uint64_t RovedGeoStream::Write(const void* data, uint64_t size, uint64_t count)
{
    if (size != 0 && count > UINT64_MAX / size)
    {
        m_Ok = false;
        return 0;
    }
    const uint64_t length = size * count;
    if (m_Position > UINT64_MAX - length)
    {
        m_Ok = false;
        return 0;
    }
    // A write may start inside the filled bytes or right at their end. Starting further on would
    // leave a gap of unset bytes in the window, so it begins a new window, as does a write that
    // would overrun the capacity.
    if (m_Position < m_WindowStart || m_Position + length > m_WindowStart + kWindowSize ||
        m_Position > m_WindowStart + m_WindowFill)
    {
        if (m_WindowFill != 0)
        {
            uint64_t written = 0;
            const bool flushed = m_Accessor->WriteAt(m_WindowStart, m_WindowFill, m_Window, &written) &&
                                 written == m_WindowFill;
            m_WindowFill = 0;
            if (!flushed)
            {
                m_Ok = false;
                return 0;
            }
        }
        m_WindowStart = m_Position;
    }
    if (m_Position + length <= m_WindowStart + kWindowSize)
    {
        std::memcpy(m_Window + (m_Position - m_WindowStart), data, length);
        const uint64_t end = m_Position + length - m_WindowStart;
        // Overwriting earlier bytes must not shrink the fill: 20 bytes at offset 50 of a window
        // holding 100 leave it at 100.
        if (end > m_WindowFill)
            m_WindowFill = end;
        m_Position += length;
        return count;
    }
    uint64_t written = 0;
    if (!m_Accessor->WriteAt(m_Position, length, data, &written) || written != length)
    {
        m_Ok = false;
        return 0;
    }
    m_Position += length;
    return count;
}

bool RovedGeoStream::SetPosition(uint64_t position)
{
    m_Position = position;
    return true;
}

uint64_t RovedGeoStream::GetBytesLeft() const
{
    const uint64_t length = m_Accessor->GetLength();
    // A position past the end gives 0, where the unsigned subtraction would wrap to a huge number.
    return m_Position < length ? length - m_Position : 0;
}
