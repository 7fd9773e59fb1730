/*
 * Builds the blob with a stack of open blocks over one growing byte array. Fields go to the top
 * block at its cursor, and Pop resumes the parent where it stopped. WriteRelativePointer stores
 * the distance to where the next Push will land, so that Push must use the same alignment and come
 * before anything else makes the output grow.
 */
#include "Runtime/Serialize/BlobWriter.h"

#include <cstring>

namespace
{
int64_t RoundUp(int64_t value, int64_t alignment)
{
    // 20 at alignment 8 gives 24; alignments of 0 and 1 leave the value alone, which also avoids
    // dividing by zero.
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

// Targets whose offset pointers are 8 bytes wide.
bool HasWidePointers(int32_t targetPlatform)
{
    return targetPlatform == -2 || targetPlatform == 19 || targetPlatform == 20 || targetPlatform == 25;
}
} // namespace

BlobWriter::BlobWriter(dynamic_array<uint8_t>& output, uint32_t options, int32_t targetPlatform)
    : m_Options(options), m_Output(output), m_TargetPlatform(targetPlatform),
      m_WidePointers(HasWidePointers(targetPlatform)), m_Swap((options & kTransferSwapEndianness) != 0)
{
}

void BlobWriter::Push(int64_t size, const void* source, int64_t alignment)
{
    const int64_t offset = RoundUp(int64_t(m_Output.size()), alignment);
    m_Blocks.push_back(Block{offset, 0, source, size});
    m_Output.resize(size_t(offset + size), 0);
    m_NewBlock = false;
}

void BlobWriter::Pop()
{
    // Only the bookkeeping goes; the block's bytes stay in the output.
    m_Blocks.pop_back();
}

void BlobWriter::AlignCursor(int64_t alignment)
{
    Block& top = m_Blocks.back();
    // Alignment is counted from the block's start, so it holds in the whole output when the
    // block's offset is a multiple of it too.
    top.cursor = RoundUp(top.cursor, alignment);
}

void BlobWriter::WriteBytes(const void* data, int64_t size)
{
    Block& top = m_Blocks.back();
    const int64_t position = top.offset + top.cursor;
    // A walk whose size pass fell short still writes inside the output.
    if (size_t(position + size) > m_Output.size())
        m_Output.resize(size_t(position + size), 0);
    memcpy(m_Output.data() + position, data, size_t(size));
    top.cursor += size;
}

void BlobWriter::WriteRelativePointer(bool hasTarget, int64_t alignment)
{
    Block& top = m_Blocks.back();
    const int64_t position = top.offset + top.cursor;
    // With 40 bytes of output, alignment 16 and the pointer at 8, the target lands at 48 and 40 is
    // stored.
    const int64_t value = hasTarget ? RoundUp(int64_t(m_Output.size()), alignment) - position : 0;
    PatchRelativePointer(position, value);
    // PatchRelativePointer leaves the cursor alone, so it is advanced here.
    top.cursor += GetPointerSize();
    if (hasTarget)
        m_NewBlock = true;
}

void BlobWriter::PatchRelativePointer(int64_t position, int64_t value)
{
    const int64_t width = GetPointerSize();
    if (size_t(position + width) > m_Output.size())
        m_Output.resize(size_t(position + width), 0);
    uint8_t* target = m_Output.data() + position;
    if (m_WidePointers)
    {
        int64_t wide = value;
        if (m_Swap)
            SwapEndianBytes(wide);
        memcpy(target, &wide, 8);
    }
    else
    {
        // A 4-byte pointer needs a distance that fits in a signed 32-bit integer.
        int32_t narrow = int32_t(value);
        if (m_Swap)
            SwapEndianBytes(narrow);
        memcpy(target, &narrow, 4);
    }
}
