#pragma once

#include <cstddef>
#include <cstdint>

// The core of the GI kit: its allocator, its log, the stream interface its readers
// pull data through, GUIDs and the RGBX texture container. The kit is an outside
// component of the engine: it knows nothing of the engine, which plugs into it
// through the interfaces below.
namespace Geo
{
using u8 = uint8_t;
using u16 = uint16_t;
using u32 = uint32_t;
using u64 = uint64_t;
using s32 = int32_t;

// ---- Allocator ----
// Every block the kit hands out or takes back goes through these two, with a text
// that says what the block is for. Blocks are aligned to the given power of two.
void* GeoAlignedMalloc(size_t size, size_t alignment, const char* description);
void GeoAlignedFree(void* pointer, const char* description);
// Blocks allocated and not yet freed (leak checks).
int64_t GetLiveAllocationCount();

// The application may install its own allocator; the kit then allocates and frees
// every block through it (install it before the kit's first block, remove it after
// the last is freed). Without one the kit uses the C library.
class IGeoMemoryAllocator
{
public:
    virtual ~IGeoMemoryAllocator() = default;
    virtual void* Allocate(size_t size, size_t alignment, const char* description) = 0;
    virtual void Free(void* pointer, const char* description) = 0;
    virtual void* Reallocate(void* pointer, size_t size, size_t alignment, const char* description) = 0;
};
void SetMemoryAllocator(IGeoMemoryAllocator* allocator);
IGeoMemoryAllocator* GetMemoryAllocator();

// The C library's allocator: malloc, posix_memalign for alignments of 8 and more,
// free, realloc.
class AnsiAllocator : public IGeoMemoryAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* description) override;
    void Free(void* pointer, const char* description) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment, const char* description) override;
};

// ---- Log ----
enum LogLevel : int32_t
{
    eLogInfo = 1,
    eLogWarning = 2,
    eLogError = 4,
};
// The handler receives each message without a trailing newline. Without one the
// kit writes errors and warnings to stderr.
using LogHandler = void (*)(int32_t level, const char* message);
void SetLogHandler(LogHandler handler);
void GeoLog(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- GUID ----
struct GeoGuid
{
    u64 A = 0;
    u64 B = 0;

    bool operator==(const GeoGuid&) const = default;
    // Ordered by the first word, then the second, both unsigned.
    bool operator<(const GeoGuid& other) const { return A != other.A ? A < other.A : B < other.B; }
    bool IsValid() const { return A != 0 || B != 0; }
};

// ---- Stream ----
// What the kit's readers and writers pull and push bytes through. Read and Write
// move size × count bytes and answer the number of whole items moved.
class IGeoStream
{
public:
    virtual ~IGeoStream() = default;
    virtual u64 Write(const void* data, u64 size, u64 count) = 0;
    virtual u64 Read(void* buffer, u64 size, u64 count) = 0;
    // Reads from the position to the end into a new kit block (description
    // "IGeoStream::ReadAll"); null when nothing could be read.
    virtual void* ReadAll(u64* length);
    virtual u64 GetPosition() const = 0;
    virtual bool SetPosition(u64 position) = 0;
    virtual bool IsEof() const = 0;
    virtual bool IsOk() const = 0;
    // Bytes between the position and the end, or UINT64_MAX when the stream does not
    // know. The readers refuse a length or count that claims more than this.
    virtual u64 GetBytesLeft() const { return UINT64_MAX; }
};

// A stream over bytes in memory (the baker's writer and the kit's own tests).
class MemoryStream : public IGeoStream
{
public:
    MemoryStream() = default;
    MemoryStream(const void* data, u64 length);
    ~MemoryStream() override;
    u64 Write(const void* data, u64 size, u64 count) override;
    u64 Read(void* buffer, u64 size, u64 count) override;
    u64 GetPosition() const override { return m_Position; }
    bool SetPosition(u64 position) override;
    bool IsEof() const override { return m_Position >= m_Length; }
    bool IsOk() const override { return m_Ok; }
    u64 GetBytesLeft() const override { return m_Position < m_Length ? m_Length - m_Position : 0; }

    const u8* GetData() const { return m_Data; }
    u64 GetLength() const { return m_Length; }

private:
    u8* m_Data = nullptr;
    u64 m_Length = 0;
    u64 m_Capacity = 0;
    u64 m_Position = 0;
    bool m_Ok = true;
};

// ---- RGBX texture ----
// A 32-bit-per-texel image in an IFF-style file: a "FORM" chunk of form type
// "RTEX", a "VERS" chunk with the version, then data chunks; "BODY" holds width,
// height, two reserved words and the texels. Unknown chunks are skipped.
class GeoRGBXTexture
{
public:
    static constexpr u32 kTagForm = 0x4d524f46;     // "FORM"
    static constexpr u32 kFormType = 0x58455452;    // "RTEX"
    static constexpr u32 kTagVersion = 0x53524556;  // "VERS"
    static constexpr u32 kTagBody = 0x59444f42;     // "BODY"
    static constexpr u32 kVersion = 1;

    // Through the kit's allocator; release with Release.
    static GeoRGBXTexture* Create();
    void Release();

    // The platform argument is the data platform (-1 this one). False leaves the
    // texture empty.
    bool Load(IGeoStream& stream, int32_t platform);
    bool Save(IGeoStream& stream) const;

    bool Resize(s32 width, s32 height);
    s32 GetWidth() const { return m_Width; }
    s32 GetHeight() const { return m_Height; }
    u32* GetTexels() { return m_Texels; }
    const u32* GetTexels() const { return m_Texels; }

private:
    GeoRGBXTexture() = default;
    ~GeoRGBXTexture();
    void Clear();

    s32 m_Width = 0;
    s32 m_Height = 0;
    u32* m_Texels = nullptr;
};
} // namespace Geo
