#pragma once

#include <cstdint>
#include <cstring>

// The header shared by the default allocator's blocks and the heap allocator's
// large blocks: one 64-bit word right before the user pointer holding the
// requested size × 2, bit 0 set when a gap precedes the header. The gap aligns the
// user pointer; its bytes are filled with 0xAA and the 32-bit word just before the
// header holds its length.
namespace HeapBlockHeader
{
constexpr uint64_t kHeaderSize = 8;

inline uint64_t& Word(const void* user)
{
    return reinterpret_cast<uint64_t*>(const_cast<void*>(user))[-1];
}

inline uint64_t SizeOf(const void* user)
{
    return Word(user) >> 1;
}

inline uint32_t GapOf(const void* user)
{
    if ((Word(user) & 1) == 0)
        return 0;
    uint32_t gap;
    std::memcpy(&gap, static_cast<const char*>(user) - kHeaderSize - sizeof(uint32_t), sizeof gap);
    return gap;
}

// The smallest gap that aligns the user pointer of a raw block.
inline uint32_t GapFor(const void* raw, int alignment)
{
    return uint32_t(uintptr_t(alignment - 1) & (uintptr_t(0) - reinterpret_cast<uintptr_t>(raw) - kHeaderSize));
}

// Raw size needed for a block of this size and alignment.
inline uint64_t RawSizeFor(uint64_t size, int alignment)
{
    return size + uint64_t(alignment) - 1 + kHeaderSize;
}

inline char* RawOf(const void* user)
{
    return const_cast<char*>(static_cast<const char*>(user)) - GapOf(user) - kHeaderSize;
}

// Writes gap and header into a raw block; returns the user pointer.
inline void* Write(void* raw, uint64_t size, int alignment)
{
    uint32_t gap = GapFor(raw, alignment);
    char* user = static_cast<char*>(raw) + gap + kHeaderSize;
    if (gap != 0)
    {
        std::memset(raw, 0xAA, gap);
        std::memcpy(user - kHeaderSize - sizeof(uint32_t), &gap, sizeof gap);
    }
    Word(user) = size * 2 + (gap != 0 ? 1 : 0);
    return user;
}
} // namespace HeapBlockHeader
