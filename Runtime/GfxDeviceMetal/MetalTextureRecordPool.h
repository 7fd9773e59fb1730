#pragma once

#include "External/Metal/MetalStandIn.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Eight sampler bytes: four zero bytes, filter, wrap, anisotropy, flags (bit 0
// mips; 2 marks a texture registered from outside).
struct MetalSamplerKey
{
    uint8_t zero[4] = {};
    uint8_t filter = 0;
    uint8_t wrap = 0;
    uint8_t anisotropy = 0;
    uint8_t flags = 0;
    bool operator<(const MetalSamplerKey& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
};

// What the device keeps under a TextureID: the texture and its sampler bytes.
struct MetalTextureRecord
{
    metal::MetalRef<metal::Texture> texture;
    MetalSamplerKey sampler;
};
static_assert(sizeof(MetalTextureRecord) == 16);

// Texture records without a heap block each: 4,096-byte chunks (label GfxDevice)
// of 255 records and a trailer (the next chunk, the head of the chunk's free
// list and its free count). A free record holds the index of the next free one
// in its first byte. Device thread only.
class MetalTextureRecordPool
{
public:
    static constexpr size_t kChunkBytes = 4096;
    static constexpr uint32_t kRecordsPerChunk = 255;

    MetalTextureRecordPool() = default;
    ~MetalTextureRecordPool();
    MetalTextureRecordPool(const MetalTextureRecordPool&) = delete;
    MetalTextureRecordPool& operator=(const MetalTextureRecordPool&) = delete;

    // A new record (no texture, zero sampler bytes): from the chunk allocated
    // from last while it has room, else the first chunk with room, else a new chunk.
    MetalTextureRecord* Allocate();
    // Destroys the record (its texture reference goes) and gives its place back.
    void Free(MetalTextureRecord* record);

    size_t ChunkCount() const;
    size_t FreeCount() const;

private:
    struct Chunk
    {
        alignas(16) uint8_t records[kRecordsPerChunk][sizeof(MetalTextureRecord)];
        Chunk* next;
        uint8_t freeHead;
        uint8_t freeCount;
    };
    static_assert(sizeof(Chunk) == kChunkBytes);

    Chunk* NewChunk();
    Chunk* OwnerOf(const MetalTextureRecord* record);
    static bool Holds(const Chunk& chunk, const MetalTextureRecord* record);

    Chunk* m_First = nullptr;
    Chunk* m_LastAllocated = nullptr;
    Chunk* m_LastFreed = nullptr;
};

// The process's pool, made as the process starts and freed by its static cleanup.
MetalTextureRecordPool& GetMetalTextureRecordPool();
