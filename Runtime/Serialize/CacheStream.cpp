/*
 * Moves bytes between callers' buffers and block-wise sources and sinks. Reader and writer each
 * hold one locked block with pointers into it; the absolute position is not stored but computed
 * from the block index and the pointer offset, so those have to change together. Init comes first
 * and takes a lock, which End or Complete gives back. A read that does not fit in the locked block
 * passes CheckBounds and then lets SetPosition swap blocks, while ReadDirect hands whole blocks to
 * the source. On the writing side, Write swaps blocks itself.
 */
#include "Runtime/Serialize/CacheStream.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <cstddef>

bool CacheStreamReader::CheckBounds(uint64_t position, uint64_t n)
{
    if (m_Failed)
        return false;

    // Written so that no sum can wrap around, whatever position a caller asks for.
    const uint64_t length = m_FileLength;
    // A position equal to the end passes with n = 0, so the cursor may rest right behind the last
    // byte. With a length of 100, position 98 accepts n = 2 and refuses n = 3.
    const bool outside[] = {position > length || n > length - position,
                            position > m_RangeEnd || n > m_RangeEnd - position, position < m_RangeStart};
    for (bool violated : outside)
    {
        if (violated)
            LogOutOfBounds();
    }
    if (outside[0] || outside[1] || outside[2])
        MarkFailed();
    return !m_Failed;
}

void CacheStreamReader::LogOutOfBounds() const
{
    LogMessage("The file '" + m_Source->GetPathName() +
                   "' is corrupted! Remove it and launch roved again!\n[Position out of bounds!]",
               kLogModeCorruptedFile);
}

void CacheStreamReader::MarkFailed()
{
    m_Failed = true;
    // Every later read, inline ones included, now takes the zero-filling path.
    m_BlockEnd = m_Current;
}

void CacheStreamReader::ReportOutOfBounds()
{
    if (m_Failed)
        return;
    LogOutOfBounds();
    MarkFailed();
}

void CacheStreamReader::Init(CacheReaderBase& source, uint64_t position, uint64_t size)
{
    m_Source = &source;
    m_FileLength = source.GetFileLength();
    m_BlockSize = source.GetCacheSize();
    m_BlockIndex = int32_t(position / m_BlockSize);
    m_RangeStart = position;
    m_RangeEnd = position + size;
    m_Failed = false;
    source.LockCacheBlock(m_BlockIndex, &m_BlockBegin, &m_BlockEnd);
    m_Current = m_BlockBegin;
    uint64_t blockStart = uint64_t(m_BlockIndex) * m_BlockSize;
    // Ends the inline fast path at the range: with 256-byte blocks and a range end of 300, block 1
    // keeps 44 bytes.
    if (m_RangeEnd < blockStart + uint64_t(m_BlockEnd - m_BlockBegin))
        m_BlockEnd = m_BlockBegin + (m_RangeEnd - blockStart);
    SetPosition(position);
}

void CacheStreamReader::SetPosition(uint64_t position)
{
    if (!CheckBounds(position, 0))
        return;
    int32_t block = int32_t(position / m_BlockSize);
    if (block != m_BlockIndex)
    {
        // End leaves -1 here, meaning that no block is held to release.
        if (m_BlockIndex != -1)
            m_Source->UnlockCacheBlock(m_BlockIndex);
        m_BlockIndex = block;
        m_Source->LockCacheBlock(block, &m_BlockBegin, &m_BlockEnd);
    }
    m_Current = m_BlockBegin + (position - uint64_t(block) * m_BlockSize);
}

uint64_t CacheStreamReader::End()
{
    uint64_t position = GetPosition();
    // Align moves the cursor without a check, so an overrun it caused is reported here at the
    // latest.
    CheckBounds(position, 0);
    if (m_BlockIndex != -1)
        m_Source->UnlockCacheBlock(m_BlockIndex);
    m_BlockIndex = -1;
    m_Current = m_BlockBegin = m_BlockEnd = nullptr;
    return position;
}

void CacheStreamReader::Read(void* buffer, uint64_t n)
{
    if (n > m_BlockSize)
    {
        ReadDirect(buffer, n);
        return;
    }
    uint64_t position = GetPosition();
    if (!CheckBounds(position, n))
    {
        memset(buffer, 0, n);
        return;
    }

    // Locks the block the position really lies in, as the cursor may stand at or past the end of
    // the locked one after an inline read, Align or ReadDirect.
    SetPosition(position);
    uint64_t available = uint64_t(std::max<std::ptrdiff_t>(m_BlockEnd - m_Current, 0));
    if (n <= available)
    {
        memcpy(buffer, m_Current, n);
        m_Current += n;
        return;
    }

    memcpy(buffer, m_Current, available);
    // With 16-byte blocks, 4 bytes at position 14 take 2 from block 0; moving to 18 locks block 1
    // with the cursor 2 bytes in, so the rest lies just behind it.
    SetPosition(position + n);
    uint64_t rest = n - available;
    uint8_t* restOut = static_cast<uint8_t*>(buffer) + available;
    // The rest starts the next block; a source that served a short block in the
    // middle of its data gives zeros instead of bytes from before that block.
    if (uint64_t(m_Current - m_BlockBegin) >= rest)
        memcpy(restOut, m_Current - rest, rest);
    else
        memset(restOut, 0, rest);
}

void CacheStreamReader::ReadDirect(void* buffer, uint64_t n)
{
    if (n == 0)
        return; // an empty array has no data pointer
    if (m_Current + n <= m_BlockEnd)
    {
        memcpy(buffer, m_Current, n);
        m_Current += n;
        return;
    }

    uint64_t position = GetPosition();
    if (!CheckBounds(position, n))
    {
        memset(buffer, 0, n);
        return;
    }

    uint8_t* out = static_cast<uint8_t*>(buffer);
    // Reads up to a block boundary first, so that DirectRead covers whole blocks only. With
    // 16-byte blocks, 50 bytes at position 10 split into a head of 6, two blocks of 16 and a tail
    // of 12.
    uint64_t intoBlock = position % m_BlockSize;
    if (intoBlock != 0)
    {
        uint64_t head = std::min(n, m_BlockSize - intoBlock);
        Read(out, head);
        out += head;
        position += head;
        n -= head;
    }

    uint64_t wholeBlocks = (std::min(m_FileLength, position + n) - position) / m_BlockSize;
    if (wholeBlocks > 0)
    {
        uint64_t bytes = wholeBlocks * m_BlockSize;
        m_Source->DirectRead(out, position, bytes);
        // Past the locked block: the next access locks anew from the position.
        m_Current += bytes;
        out += bytes;
        n -= bytes;
    }

    while (n > 0)
    {
        uint64_t piece = std::min(n, m_BlockSize);
        Read(out, piece);
        out += piece;
        n -= piece;
    }
}

void CacheStreamReader::Skip(uint64_t n)
{
    m_Current += n;
    if (m_Current > m_BlockEnd)
        SetPosition(GetPosition());
}

void CacheStreamReader::Align()
{
    // Rounding the offset equals rounding the position as long as the block size is a multiple of
    // 4.
    uint64_t offset = uint64_t(m_Current - m_BlockBegin);
    m_Current = m_BlockBegin + ((offset + 3) & ~uint64_t(3));
}

void CacheStreamWriter::Init(CacheWriterBase& sink)
{
    m_Sink = &sink;
    m_BlockIndex = 0;
    sink.LockCacheBlock(0, &m_BlockBegin, &m_BlockEnd);
    m_Current = m_BlockBegin;
}

void CacheStreamWriter::Write(const void* data, uint64_t n)
{
    uint64_t blockSize = BlockSize();
    if (n > blockSize)
        return;

    uint64_t position = GetPosition();
    uint64_t available = uint64_t(std::max<std::ptrdiff_t>(m_BlockEnd - m_Current, 0));
    uint64_t head = std::min(n, available);
    // The head has to be copied before the block is unlocked below. As n is at most one block, the
    // remainder fits at the start of the next one; it is empty when everything fitted.
    memcpy(m_Current, data, head);

    uint64_t target = position + n;
    int32_t targetBlock = int32_t(target / blockSize);
    if (targetBlock != m_BlockIndex)
    {
        m_Sink->UnlockCacheBlock(m_BlockIndex);
        m_BlockIndex = targetBlock;
        m_Sink->LockCacheBlock(targetBlock, &m_BlockBegin, &m_BlockEnd);
    }
    m_Current = m_BlockBegin + (target - uint64_t(targetBlock) * blockSize);
    memcpy(m_BlockBegin, static_cast<const uint8_t*>(data) + head, n - head);
}

void CacheStreamWriter::WriteDirect(const void* data, uint64_t n)
{
    if (n == 0)
        return; // an empty array has no data pointer
    if (m_Current + n <= m_BlockEnd)
    {
        memcpy(m_Current, data, n);
        m_Current += n;
        return;
    }
    uint64_t blockSize = BlockSize();
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (n > 0)
    {
        uint64_t piece = std::min(n, blockSize);
        Write(in, piece);
        in += piece;
        n -= piece;
    }
}

void CacheStreamWriter::Align()
{
    static const uint8_t kZero = 0;
    while ((m_Current - m_BlockBegin) % 4 != 0)
        Write(kZero);
}

bool CacheStreamWriter::Complete()
{
    // Taken first, as it is the total size that the sink is told after the last block is released.
    uint64_t position = GetPosition();
    m_Sink->UnlockCacheBlock(m_BlockIndex);
    return m_Sink->InitWriting(position);
}
