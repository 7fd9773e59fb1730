/*
 * Gives the memory-address query a default that logs an error and returns null, and reads
 * arbitrary byte ranges from a block-based reader. ReadCacheReaderAt splits the range at block
 * borders, holds one lock at a time and fills whatever the reader can't supply with zeros.
 */
#include "Runtime/Serialize/CacheReaderBase.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <cstring>

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void ReadCacheReaderAt(CacheReaderBase& reader, void* destination, uint64_t position, uint64_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint64_t blockSize = reader.GetCacheSize();
    const uint64_t length = reader.GetFileLength();
    while (size > 0)
    {
        const uint64_t block = position / blockSize;
        const uint64_t intoBlock = position - block * blockSize;
        // With 256-byte blocks, 20 bytes from position 250 become 6 from block 0 and 14 from block
        // 1.
        const uint64_t piece = std::min(size, blockSize - intoBlock);
        uint64_t available = 0;
        if (position < length)
        {
            uint8_t* begin;
            uint8_t* end;
            reader.LockCacheBlock(int32_t(block), &begin, &end);
            const uint64_t blockBytes = uint64_t(end - begin);
            // A locked block may be shorter than blockSize; the comparison keeps the unsigned
            // subtraction from wrapping when the position lies past its end.
            available = intoBlock < blockBytes ? std::min(piece, blockBytes - intoBlock) : 0;
            if (available != 0)
                memcpy(out, begin + intoBlock, available);
            reader.UnlockCacheBlock(int32_t(block));
        }
        memset(out + available, 0, piece - available);
        // Advances by the full piece, zeros included, so the loop also ends for ranges beyond the
        // file's length.
        out += piece;
        position += piece;
        size -= piece;
    }
}
