#include "Runtime/Serialize/MemoryCacheWriter.h"

#include <algorithm>
#include <cstring>

MemoryCacheWriter::MemoryCacheWriter(dynamic_array<uint8_t>& output, uint64_t blockSize)
    : m_Output(output), m_BlockSize(blockSize)
{
}

bool MemoryCacheWriter::InitWriting(uint64_t size)
{
    m_Output.resize_uninitialized(size);
    return true;
}

void MemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    // The writer holds one block at a time, so growing (and moving) the array
    // here never invalidates a block it still writes to.
    const uint64_t blockEnd = (uint64_t(block) + 1) * m_BlockSize;
    if (m_Output.size() < blockEnd)
    {
        // Geometric growth: a large write moves each byte a bounded number of times.
        if (m_Output.capacity() < blockEnd)
            m_Output.reserve(std::max<size_t>(blockEnd, 2 * m_Output.capacity()));
        m_Output.resize(blockEnd, 0);
    }
    *begin = m_Output.data() + uint64_t(block) * m_BlockSize;
    *end = *begin + m_BlockSize;
}

MemoryCacheReader::MemoryCacheReader(const uint8_t* data, uint64_t size, uint64_t blockSize)
    : m_Data(data), m_Size(size), m_BlockSize(blockSize)
{
}

void MemoryCacheReader::DirectRead(void* buffer, uint64_t position, uint64_t size)
{
    const uint64_t available = position < m_Size ? std::min(size, m_Size - position) : 0;
    if (available != 0)
        memcpy(buffer, m_Data + position, available);
    memset(static_cast<uint8_t*>(buffer) + available, 0, size - available);
}

void MemoryCacheReader::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    const uint64_t start = std::min(uint64_t(block < 0 ? 0 : block) * m_BlockSize, m_Size);
    *begin = const_cast<uint8_t*>(m_Data) + start;
    *end = *begin + std::min(m_BlockSize, m_Size - start);
}
