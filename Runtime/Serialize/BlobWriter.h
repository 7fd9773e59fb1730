#pragma once

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <deque>

// Lays a tree of plain structures out as one contiguous, position-independent
// block: every structure goes into a growing byte array, and every pointer field
// becomes the distance from the pointer's own position to the data it points to,
// so the finished block works wherever it is copied. The walks that drive it
// (and the size pass before each pushed structure) belong to their users:
//
//     1. with the new-block flag set, Push(size of S, &S, 16);
//     2. AlignCursor to the field's alignment (16 for structures, the natural
//        size for scalars);
//     3. write each field (WriteValue), a pointer through WriteRelativePointer,
//        after which the pointed-to data is written (it pushes its own block at
//        the offset just stored);
//     4. Pop what step 1 pushed.
class BlobWriter
{
public:
    struct Block
    {
        int64_t offset;     // of the block in the output
        int64_t cursor;     // write position inside the block
        const void* source; // the structure the block is built from
        int64_t size;
    };

    BlobWriter(dynamic_array<uint8_t>& output, uint32_t options, int32_t targetPlatform);

    // Starts a block at the output's end rounded up to the alignment; the output
    // grows by the block, zero-filled.
    void Push(int64_t size, const void* source, int64_t alignment);
    void Pop();
    // Writes the relative offset at the write position: the distance to the
    // output's end rounded up to the alignment when there is a target (the
    // target then becomes the next pushed block), 0 for none.
    void WriteRelativePointer(bool hasTarget, int64_t alignment);
    void PatchRelativePointer(int64_t position, int64_t value);

    void AlignCursor(int64_t alignment);
    // A scalar at the write position (byte-swapped under option kTransferSwapEndianness).
    template <class T> void WriteValue(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (m_Swap)
            SwapEndianBytes(value);
        WriteBytes(&value, sizeof(T));
    }

    // Called between fields by the walks; a blob has nothing to do there.
    bool IsReading() const { return false; }
    void SetVersion(int16_t) {}

    bool NeedsNewBlock() const { return m_NewBlock; }
    bool UsesWidePointers() const { return m_WidePointers; }
    int64_t GetPointerSize() const { return m_WidePointers ? 8 : 4; }
    const Block& Top() const { return m_Blocks.back(); }
    size_t GetBlockDepth() const { return m_Blocks.size(); }
    uint32_t GetOptions() const { return m_Options; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }

private:
    void WriteBytes(const void* data, int64_t size);

    uint32_t m_Options;
    dynamic_array<uint8_t>& m_Output;
    int32_t m_TargetPlatform;
    bool m_NewBlock = true;
    bool m_WidePointers;
    bool m_Swap;
    std::deque<Block> m_Blocks;
};
