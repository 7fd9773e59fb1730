/*
 * Supplies the kit's base services: counted aligned allocation, logging, a growable in-memory
 * stream and a texture that loads and saves itself as tagged chunks. Allocations go through one
 * process-wide allocator pointer, or the C library while none is set, and texture objects, their
 * texels and the blocks that ReadAll returns all come from there. MemoryStream keeps its bytes in
 * plain malloc memory, outside that count. Texture loading checks the chunk structure through the
 * stream interface before it allocates texels. The allocator, log handler and live count are
 * atomics shared by all threads.
 */
#include "External/GIKit/GeoCore.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Geo
{
// ---- Allocator ----
namespace
{
std::atomic<int64_t> s_LiveAllocations{0};
std::atomic<LogHandler> s_LogHandler{nullptr};
std::atomic<IGeoMemoryAllocator*> s_Allocator{nullptr};
} // namespace

void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char* /*description*/)
{
    // Small alignments are met by malloc itself; a zero size becomes one byte, so null can only
    // mean failure.
    if (alignment < 8)
        return std::malloc(size == 0 ? 1 : size);
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    void* block = nullptr;
    return posix_memalign(&block, alignment, size == 0 ? alignment : size) == 0 ? block : nullptr;
}

void AnsiAllocator::Free(void* pointer, const char* /*description*/)
{
    std::free(pointer);
}

void* AnsiAllocator::Reallocate(void* pointer, size_t size, size_t /*alignment*/, const char* /*description*/)
{
    return std::realloc(pointer, size);
}

void SetMemoryAllocator(IGeoMemoryAllocator* allocator)
{
    s_Allocator.store(allocator);
}

IGeoMemoryAllocator* GetMemoryAllocator()
{
    return s_Allocator.load();
}

// The live count rises only on success, and GeoAlignedFree lowers it only for non-null pointers,
// so the two stay balanced. A block is released through whichever allocator is installed at that
// moment, so the allocator must not change while blocks are live.
void* GeoAlignedMalloc(size_t size, size_t alignment, const char* description)
{
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    void* block = nullptr;
    if (IGeoMemoryAllocator* allocator = s_Allocator.load())
        block = allocator->Allocate(size, alignment, description);
    else
    {
        // aligned_alloc wants a size that is a multiple of the alignment: 20 bytes at alignment 16
        // become 32, and zero bytes become one full alignment unit.
        const size_t rounded = (size + alignment - 1) / alignment * alignment;
        block = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
    }
    if (block != nullptr)
        s_LiveAllocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void GeoAlignedFree(void* pointer, const char* description)
{
    if (pointer == nullptr)
        return;
    s_LiveAllocations.fetch_sub(1, std::memory_order_relaxed);
    if (IGeoMemoryAllocator* allocator = s_Allocator.load())
        allocator->Free(pointer, description);
    else
        std::free(pointer);
}

int64_t GetLiveAllocationCount()
{
    return s_LiveAllocations.load(std::memory_order_relaxed);
}

// ---- Log ----
void SetLogHandler(LogHandler handler)
{
    s_LogHandler.store(handler);
}

// Text beyond 1023 characters is cut off. Without a handler, info messages are dropped and other
// levels go to stderr.
void GeoLog(int32_t level, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Loaded once into a local, so a handler replaced meanwhile cannot turn null between the test
    // and the call.
    if (LogHandler handler = s_LogHandler.load())
        handler(level, text);
    else if (level != eLogInfo)
        std::fprintf(stderr, "%s\n", text);
}

// ---- Stream ----
void* IGeoStream::ReadAll(u64* length)
{
    *length = 0;
    const u64 left = GetBytesLeft();
    if (left == 0 || left == UINT64_MAX)
        return nullptr;
    void* block = GeoAlignedMalloc(size_t(left), 16, "IGeoStream::ReadAll");
    if (block == nullptr)
        return nullptr;
    if (Read(block, 1, left) != left)
    {
        GeoAlignedFree(block, "IGeoStream::ReadAll");
        return nullptr;
    }
    *length = left;
    return block;
}

MemoryStream::MemoryStream(const void* data, u64 length)
{
    if (length != 0)
        Write(data, 1, length);
    m_Position = 0;
}

MemoryStream::~MemoryStream()
{
    std::free(m_Data);
}

u64 MemoryStream::Write(const void* data, u64 size, u64 count)
{
    // The division tests for overflow before size and count are multiplied. A zero size writes
    // nothing and counts as success.
    if (size == 0 || count > UINT64_MAX / size)
    {
        m_Ok = size == 0;
        return 0;
    }
    const u64 length = size * count;
    if (m_Position + length > m_Capacity)
    {
        u64 capacity = m_Capacity == 0 ? 256 : m_Capacity;
        // Capacity doubles from 256 until the data fits: a first write of 600 bytes goes 256, 512,
        // 1024.
        while (capacity < m_Position + length)
            capacity *= 2;
        u8* grown = static_cast<u8*>(std::realloc(m_Data, size_t(capacity)));
        // realloc leaves the old block intact on failure, so the members change only after this
        // test and the earlier contents survive.
        if (grown == nullptr)
        {
            m_Ok = false;
            return 0;
        }
        m_Data = grown;
        m_Capacity = capacity;
    }
    // SetPosition accepts positions past the end; the gap is zeroed here so that it never exposes
    // uninitialised bytes.
    if (m_Position > m_Length)
        std::memset(m_Data + m_Length, 0, size_t(m_Position - m_Length));
    std::memcpy(m_Data + m_Position, data, size_t(length));
    m_Position += length;
    if (m_Position > m_Length)
        m_Length = m_Position;
    return count;
}

u64 MemoryStream::Read(void* buffer, u64 size, u64 count)
{
    if (size == 0 || count == 0)
        return 0;
    const u64 left = GetBytesLeft();
    // Only whole items are read: with 10 bytes left, 3 items of 4 bytes give 2, leave 2 bytes
    // unread and clear the ok mark. Dividing avoids overflow in size times count.
    const u64 items = count > left / size ? left / size : count;
    std::memcpy(buffer, m_Data + m_Position, size_t(items * size));
    m_Position += items * size;
    if (items != count)
        m_Ok = false;
    return items;
}

bool MemoryStream::SetPosition(u64 position)
{
    m_Position = position;
    return true;
}

// ---- RGBX texture ----
GeoRGBXTexture* GeoRGBXTexture::Create()
{
    void* memory = GeoAlignedMalloc(sizeof(GeoRGBXTexture), 16, "GeoRGBXTexture");
    return memory == nullptr ? nullptr : new (memory) GeoRGBXTexture();
}

// Create uses placement new on a kit block, so the destructor is run by hand before the block is
// freed; the object is gone afterwards.
void GeoRGBXTexture::Release()
{
    this->~GeoRGBXTexture();
    GeoAlignedFree(this, "GeoRGBXTexture");
}

GeoRGBXTexture::~GeoRGBXTexture()
{
    Clear();
}

void GeoRGBXTexture::Clear()
{
    GeoAlignedFree(m_Texels, "GeoRGBXTexture texels");
    m_Texels = nullptr;
    m_Width = 0;
    m_Height = 0;
}

bool GeoRGBXTexture::Resize(s32 width, s32 height)
{
    Clear();
    if (width < 0 || height < 0)
        return false;
    const u64 count = u64(width) * u64(height);
    // An empty area succeeds without texels, and both dimensions stay 0, even for 5 by 0.
    if (count == 0)
        return true;
    m_Texels = static_cast<u32*>(GeoAlignedMalloc(size_t(count * 4), 16, "GeoRGBXTexture texels"));
    if (m_Texels == nullptr)
        return false;
    std::memset(m_Texels, 0, size_t(count * 4));
    m_Width = width;
    m_Height = height;
    return true;
}

namespace
{
bool ReadWord(IGeoStream& stream, u32& value)
{
    return stream.Read(&value, 4, 1) == 1;
}
} // namespace

bool GeoRGBXTexture::Load(IGeoStream& stream, int32_t /*platform*/)
{
    Clear();
    // The form's length is the rest of the file: a file cut short or with bytes
    // after the form is not one the kit wrote.
    u32 tag = 0, length = 0, formType = 0;
    // The order matters: the length is compared with the bytes left before the form type is read,
    // because the form type counts towards it.
    if (!ReadWord(stream, tag) || !ReadWord(stream, length) || tag != kTagForm || length != stream.GetBytesLeft() ||
        !ReadWord(stream, formType) || formType != kFormType)
        return false;
    u32 version = 0;
    if (!ReadWord(stream, tag) || !ReadWord(stream, length) || tag != kTagVersion || length != 4 ||
        !ReadWord(stream, version) || version != kVersion)
        return false;
    // Chunks with other tags are skipped until the body appears; running out of data ends the loop
    // with failure.
    for (;;)
    {
        if (!ReadWord(stream, tag) || !ReadWord(stream, length))
            return false;
        if (length > stream.GetBytesLeft())
            return false;
        if (tag != kTagBody)
        {
            stream.SetPosition(stream.GetPosition() + length);
            continue;
        }
        s32 header[4];
        if (length < sizeof(header) || stream.Read(header, 4, 4) != 4 || header[0] < 0 || header[1] < 0 ||
            header[2] != 0 || header[3] != 0)
            return false;
        const u64 count = u64(header[0]) * u64(header[1]);
        // The header test above guarantees at least 16 bytes, so the subtraction cannot wrap. The
        // dimensions must account for the body exactly before anything is allocated.
        if (count * 4 != length - sizeof(header) || !Resize(header[0], header[1]))
            return false;
        if (count != 0 && stream.Read(m_Texels, 4, count) != count)
        {
            Clear();
            return false;
        }
        return stream.IsOk();
    }
}

bool GeoRGBXTexture::Save(IGeoStream& stream) const
{
    const u32 bodyLength = u32(16 + u64(m_Width) * u64(m_Height) * 4);
    // The form length covers the form type (4), the version chunk (12), the body's tag and length
    // (8) and the body. A 2 by 2 texture has a body of 32 and a form length of 56, which Load
    // compares with the bytes left.
    const u32 form[3] = {kTagForm, 4 + 12 + 8 + bodyLength, kFormType};
    const u32 version[3] = {kTagVersion, 4, kVersion};
    const u32 body[2] = {kTagBody, bodyLength};
    const s32 header[4] = {m_Width, m_Height, 0, 0};
    const u64 count = u64(m_Width) * u64(m_Height);
    return stream.Write(form, 4, 3) == 3 && stream.Write(version, 4, 3) == 3 && stream.Write(body, 4, 2) == 2 &&
           stream.Write(header, 4, 4) == 4 && (count == 0 || stream.Write(m_Texels, 4, count) == count);
}
} // namespace Geo
