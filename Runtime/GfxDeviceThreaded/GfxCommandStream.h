#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/Jobs/StreamRingBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Field placement shared by the writer and the reader of the command stream.
// Every field takes a multiple of 4 bytes; pointers and 64-bit counts sit at the
// next multiple of 8; a field never straddles the end of the ring (it restarts at
// offset 0 on both sides, since both reserve the same sizes in the same order).
// Bulk data larger than half the ring travels in 4,096-byte chunks, each followed
// by a marker, so a blob bigger than the whole ring still passes.

constexpr int32_t kGfxStreamChunkSize = 4096;

// Payload records both sides share.
struct TextureParamsPayload
{
    TextureID texture;
    int32_t dimension, filterMode, wrapMode, anisoLevel;
    float mipBias;
    uint32_t hasMipMap;
    int32_t colorSpace, usageMode;
};
static_assert(sizeof(TextureParamsPayload) == 36);

// A staged chunk's data: the counts actually written, then the main thread's
// handle that later draws name; the vertex and index bytes follow streamed.
struct DynamicChunkDataPayload
{
    uint32_t stride, vertexCount, indexCount;
    int32_t topology;
    DynamicVBOChunkHandle chunk;
};
static_assert(sizeof(DynamicChunkDataPayload) == 40);

// A chunk's draw, followed by rangeCount ChunkDrawRange records (20 bytes each).
struct DynamicChunkDrawPayload
{
    ChannelAssigns channels;
    uint32_t channelMask;
    VertexDeclaration* declaration; // the client's proxy
    DynamicVBOChunkHandle chunk;
    uint32_t rangeCount;
    uint32_t padding;
};
static_assert(sizeof(DynamicChunkDrawPayload) == 80);

struct UploadTextureCubePayload
{
    TextureID texture;
    uint32_t size;
    int32_t faceDataSize, edgeSize, format, mipCount;
    uint32_t uploadFlags; // bit 0: the bytes travel by reference
    int32_t colorSpace;
};
static_assert(sizeof(UploadTextureCubePayload) == 32);

struct UploadTexture3DPayload
{
    TextureID texture;
    uint32_t size;
    int32_t width, height, depth, format, mipCount;
    uint32_t uploadFlags;
};
static_assert(sizeof(UploadTexture3DPayload) == 32);

struct UploadTexture2DArrayPayload
{
    TextureID texture;
    uint32_t padding;
    uint64_t sliceSize;
    int32_t width, height, depth, format, mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
    uint32_t padding2;
};
static_assert(sizeof(UploadTexture2DArrayPayload) == 48);

struct CreateSparseTexturePayload
{
    TextureID texture;
    int32_t width, height, format, mipCount, spare;
    SparseTextureInfo* result;
};
static_assert(sizeof(CreateSparseTexturePayload) == 32);

struct SparseTileHeader
{
    TextureID texture;
    int32_t tileX, tileY, mip;
    uint32_t size;
    int32_t rowPitch;
};
static_assert(sizeof(SparseTileHeader) == 24);

struct GrabPayload
{
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    int32_t x, y, width, height;
};
static_assert(sizeof(GrabPayload) == 32);

// Surface records and debug names: the record, then the name's length word.
struct NamedObjectHeader
{
    void* object;
    int32_t length; // characters + 1
    int32_t padding;
};
static_assert(sizeof(NamedObjectHeader) == 16);

struct SkinOnGPUPayload
{
    VertexStreamSource source;
    GfxBuffer* sourceBuffer;
    GPUSkinPoseBuffer* poses;
    GfxBuffer* destination;
    int32_t vertexCount, bonesPerVertex;
    uint32_t channelMask;
    uint32_t lastThisFrame;
};
static_assert(sizeof(SkinOnGPUPayload) == 56);

struct BeginDynamicBatchingPayload
{
    ChannelAssigns channels;
    uint32_t channelMask;
    uint32_t stride;
    const VertexDeclaration* declaration;
    uint64_t maxVertices, maxIndices;
    int32_t topology;
};
static_assert(sizeof(BeginDynamicBatchingPayload) == 80);

// The vertex description takes a 96-byte slot; the index data travels as its
// pointer and the range drawn from it.
struct DynamicBatchMeshPayload
{
    Matrix4x4f matrix;
    VertexBufferData vertices; // the caller's bytes, read where they are
    uint8_t verticesPadding[96 - sizeof(VertexBufferData)];
    uint32_t firstVertex, vertexCount;
    const uint16_t* indices;
    uint32_t firstIndex, indexCount;
};
static_assert(sizeof(DynamicBatchMeshPayload) == 184);
static_assert(offsetof(DynamicBatchMeshPayload, firstVertex) == 160);

struct ResolveComputeResourcesPayload
{
    void* program; // the handle's object: the client's proxy
    ComputeKernelDescription* kernel;
    std::vector<ComputeConstantBufferLayout>* layouts;
    ComputeProgramResources* resources;
    uint32_t preResolved;
    uint32_t padding;
};
static_assert(sizeof(ResolveComputeResourcesPayload) == 40);

struct SyncAsyncUploadRequest
{
    void* request;
    uint64_t spare;
};
static_assert(sizeof(SyncAsyncUploadRequest) == 16);

constexpr int32_t kGfxLiveRingSize = 8 * 1024 * 1024;

class GfxCommandWriter
{
public:
    void SetStream(StreamRingBuffer* stream, bool recording)
    {
        m_Stream = stream;
        m_Recording = recording;
    }
    StreamRingBuffer* GetStream() const { return m_Stream; }
    bool IsRecording() const { return m_Recording; }

    void WriteCommand(GfxCommand id) { WriteU32(id); }
    void WriteU32(uint32_t value) { WriteBlock(&value, 4); }
    void WriteI32(int32_t value) { WriteBlock(&value, 4); }
    void WriteF32(float value) { WriteBlock(&value, 4); }
    void WriteBool(bool value) { WriteU32(value ? 1u : 0u); }
    void WritePointer(const void* pointer) { WriteAlignedBlock(&pointer, 8); }
    void WriteA64(uint64_t value) { WriteAlignedBlock(&value, 8); }
    // A record copied whole at the current position; its size is padded to 4.
    void WriteBlock(const void* bytes, size_t size);
    // The same at the next multiple of 8.
    void WriteAlignedBlock(const void* bytes, size_t size);
    template <typename T> void WriteValue(const T& value) { WriteBlock(&value, sizeof(T)); }
    template <typename T> void WriteAlignedValue(const T& value) { WriteAlignedBlock(&value, sizeof(T)); }
    // Room for n bytes (padded to 4, padding zeroed) the caller fills in place.
    void* ReserveBlock(size_t size);
    // n bytes at the current position, padded to 4.
    void WriteData(const void* bytes, size_t size) { WriteBlock(bytes, size); }
    // A length word (characters + 1) then the characters with their NUL.
    void WriteText(const char* text);
    // A u32 size then the bytes in chunks of 4,096, each followed by the marker 1234.
    void WriteStreamed(const void* bytes, uint32_t size);
    // Buffer, texture and bone data: by reference a pointer only; larger than half
    // the live ring (and not recording) streamed; otherwise inline after
    // publishing what is pending.
    void WriteBulk(const void* bytes, size_t size, bool byReference);
    void Publish();

private:
    void* Reserve(size_t size, int32_t alignment);

    StreamRingBuffer* m_Stream = nullptr;
    bool m_Recording = false;
};

class GfxCommandReader
{
public:
    explicit GfxCommandReader(StreamRingBuffer* stream) : m_Stream(stream) {}
    StreamRingBuffer* GetStream() const { return m_Stream; }

    uint32_t ReadU32() { return *static_cast<const uint32_t*>(ReadBlock(4)); }
    int32_t ReadI32() { return *static_cast<const int32_t*>(ReadBlock(4)); }
    float ReadF32() { return *static_cast<const float*>(ReadBlock(4)); }
    bool ReadBool() { return *static_cast<const uint8_t*>(ReadBlock(4)) != 0; }
    template <typename T> T* ReadPointer() { return *static_cast<T* const*>(ReadAlignedBlock(8)); }
    uint64_t ReadA64() { return *static_cast<const uint64_t*>(ReadAlignedBlock(8)); }
    // The bytes stay in the stream until the read position is released.
    const void* ReadBlock(size_t size);
    const void* ReadAlignedBlock(size_t size);
    template <typename T> const T& ReadValue() { return *static_cast<const T*>(ReadBlock(sizeof(T))); }
    template <typename T> const T& ReadAlignedValue() { return *static_cast<const T*>(ReadAlignedBlock(sizeof(T))); }
    const char* ReadText();
    void ReadStreamed(std::vector<uint8_t>& destination);
    // The counterpart of WriteBulk; streamed data lands in temporary.
    const void* ReadBulk(size_t size, bool byReference, bool playingList, std::vector<uint8_t>& temporary);
    // Lets the writer reuse what was read.
    void Release() { m_Stream->PublishReads(); }
    // True when a read ran past the end of a recorded or read-only stream.
    bool HasOverrun() const { return m_Overrun; }

private:
    const void* Reserve(size_t size, int32_t alignment);

    StreamRingBuffer* m_Stream;
    bool m_Overrun = false;
};
