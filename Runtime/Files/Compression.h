#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

// Compression method numbers, shared by archive headers, block flags and the
// codec factories.
enum CompressionMethod : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3, // decoded as LZ4
    kCompressionMethodCount = 5,
};

// Finish modes of a streamed decode: whether the output may end without the
// stream's end marker.
enum DecompressFinishMode : int32_t
{
    kDecompressFinishAny = 0,
    kDecompressFinishEnd = 1,
};

// LZMA data as the codecs take it: the 5 property bytes (properties byte, then the
// little-endian dictionary size), directly followed by the raw stream.
constexpr size_t kLzmaPropertiesSize = 5;

// Block compressor. Codec objects are stateless and may be shared by threads.
class ICompressor
{
public:
    virtual ~ICompressor() = default;
    virtual uint32_t GetCompressionMethod() const = 0;
    // Worst-case output size for a source of this size; 0 when too large.
    virtual size_t GetMaxCompressedSize(size_t sourceSize) const = 0;
    // Compresses the whole source as one block; destinationSize is the capacity in,
    // the compressed length out. The level is a hint.
    virtual bool Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                          int32_t level = 0) const = 0;
    virtual bool BeginStream(void** state, int32_t level = 0) const = 0;
    virtual void EndStream(void* state) const = 0;
    virtual bool CompressStreamChunk(void* state, const void* input, size_t* inputSize, void* output,
                                     size_t* outputSize, bool endOfInput) const = 0;
};

// Block decompressor. A stream state belongs to one stream: BeginStream, any number
// of DecompressStreamChunk calls (each given the unconsumed source again), EndStream.
class IDecompressor
{
public:
    virtual ~IDecompressor() = default;
    virtual uint32_t GetCompressionMethod() const = 0;
    // sourceSize in: bytes given; out: bytes consumed. destinationSize in: capacity;
    // out: bytes produced.
    virtual bool Decompress(const void* source, size_t* sourceSize, void* destination,
                            size_t* destinationSize) const = 0;
    virtual bool BeginStream(void** state) const = 0;
    virtual void EndStream(void* state) const = 0;
    virtual bool DecompressStreamChunk(void* state, const void* source, size_t* sourceSize, void* destination,
                                       size_t* destinationSize, int32_t finishMode) const = 0;
};

class Lz4Compressor : public ICompressor
{
public:
    uint32_t GetCompressionMethod() const override { return kCompressionLz4; }
    size_t GetMaxCompressedSize(size_t sourceSize) const override;
    bool Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                  int32_t level = 0) const override;
    bool BeginStream(void**, int32_t = 0) const override { return false; }
    void EndStream(void*) const override {}
    bool CompressStreamChunk(void*, const void*, size_t*, void*, size_t*, bool) const override { return false; }
};

class Lz4Decompressor : public IDecompressor
{
public:
    uint32_t GetCompressionMethod() const override { return kCompressionLz4; }
    bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) const override;
    bool BeginStream(void**) const override { return false; }
    void EndStream(void*) const override {}
    bool DecompressStreamChunk(void*, const void*, size_t*, void*, size_t*, int32_t) const override { return false; }
};

class LzmaDecompressor : public IDecompressor
{
public:
    uint32_t GetCompressionMethod() const override { return kCompressionLzma; }
    bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) const override;
    bool BeginStream(void** state) const override;
    void EndStream(void* state) const override;
    bool DecompressStreamChunk(void* state, const void* source, size_t* sourceSize, void* destination,
                               size_t* destinationSize, int32_t finishMode) const override;
};

// LZMA blocks as the decoder reads them: the 5 property bytes, then the data. A
// stream gathers its input and encodes it once the input ends (the builders of
// test bundles use it, never the player).
class LzmaCompressor : public ICompressor
{
public:
    uint32_t GetCompressionMethod() const override { return kCompressionLzma; }
    size_t GetMaxCompressedSize(size_t sourceSize) const override;
    bool Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                  int32_t level = 0) const override;
    bool BeginStream(void** state, int32_t level = 0) const override;
    void EndStream(void* state) const override;
    bool CompressStreamChunk(void* state, const void* input, size_t* inputSize, void* output, size_t* outputSize,
                             bool endOfInput) const override;
};

// Null for a method without a compressor (LZ4 and LZMA compress here).
ICompressor* CreateCompressor(uint32_t method, MemoryLabel label);
// Null for an unknown method or method 0.
IDecompressor* CreateDecompressor(uint32_t method, MemoryLabel label);
// Frees a codec made by the factories with the label given to them.
void DeleteCompressor(ICompressor* compressor, MemoryLabel label);
void DeleteDecompressor(IDecompressor* decompressor, MemoryLabel label);

// Lowers the dictionary size in LZMA properties to what an output of at most
// maxOutput bytes can use. A stream decoder allocates its dictionary from these
// bytes, so data from outside must not be able to ask for gigabytes; the decoded
// bytes stay the same because no match can reach further back than the output.
void ClampLzmaDictionarySize(uint8_t* properties, uint64_t maxOutput);
