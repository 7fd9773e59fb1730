#include "Runtime/Files/Compression.h"

#include "External/Compression/LzmaSdk.h"
#include "Runtime/Core/Allocator/Memory.h"

#include <algorithm>
#include <lz4.h>
#include <new>

namespace
{
constexpr size_t kLz4MaxInputSize = 0x7E000000;
constexpr size_t kLz4CompressLimit = 0x7FFFFFFF;   // source and capacity must be below
constexpr size_t kLz4DecompressLimit = 0x7FFFFFFE; // source and capacity must be at most
constexpr uint32_t kLzmaMinimumDictionary = 1u << 12;

// The decoder's tables come from the labelled allocators like every engine allocation.
void* LzmaAlloc(void*, size_t size)
{
    return size == 0 ? nullptr : ROVED_MALLOC_ALIGNED(kMemFile, size, 16);
}

void LzmaFree(void*, void* address)
{
    if (address != nullptr)
        ROVED_FREE(kMemFile, address);
}

ISzAlloc gLzmaAllocator = {LzmaAlloc, LzmaFree};

struct LzmaStreamState
{
    CLzmaDec decoder;
    bool begun;
};

ELzmaFinishMode ToLzmaFinishMode(int32_t finishMode)
{
    return finishMode == kDecompressFinishAny ? LZMA_FINISH_ANY : LZMA_FINISH_END;
}
} // namespace

size_t Lz4Compressor::GetMaxCompressedSize(size_t sourceSize) const
{
    if (sourceSize > kLz4MaxInputSize)
        return 0;
    return sourceSize + sourceSize / 255 + 16;
}

bool Lz4Compressor::Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                             int32_t /*level*/) const
{
    if (sourceSize >= kLz4CompressLimit || *destinationSize >= kLz4CompressLimit)
        return false;
    int compressed = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                          int(sourceSize), int(*destinationSize));
    *destinationSize = size_t(std::max(compressed, 0));
    return compressed > 0;
}

bool Lz4Decompressor::Decompress(const void* source, size_t* sourceSize, void* destination,
                                 size_t* destinationSize) const
{
    if (*sourceSize > kLz4DecompressLimit || *destinationSize > kLz4DecompressLimit)
        return false;
    int decoded = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                      int(*sourceSize), int(*destinationSize));
    // A negative length marks corrupt input; it is not a size.
    *destinationSize = size_t(std::max(decoded, 0));
    return decoded > 0;
}

bool LzmaDecompressor::Decompress(const void* source, size_t* sourceSize, void* destination,
                                  size_t* destinationSize) const
{
    if (*sourceSize < kLzmaPropertiesSize)
        return false;
    const Byte* bytes = static_cast<const Byte*>(source);
    SizeT inputSize = *sourceSize - kLzmaPropertiesSize;
    SizeT outputSize = *destinationSize;
    ELzmaStatus status;
    SRes result = LzmaDecode(static_cast<Byte*>(destination), &outputSize, bytes + kLzmaPropertiesSize, &inputSize,
                             bytes, kLzmaPropertiesSize, LZMA_FINISH_ANY, &status, &gLzmaAllocator);
    if (result != SZ_OK)
        return false;
    *sourceSize = inputSize + kLzmaPropertiesSize;
    *destinationSize = outputSize;
    return true;
}

bool LzmaDecompressor::BeginStream(void** statePointer) const
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(*statePointer);
    if (state == nullptr)
    {
        state = NewWithLabel<LzmaStreamState>(kMemFile);
        *statePointer = state;
    }
    else if (state->begun)
    {
        LzmaDec_Free(&state->decoder, &gLzmaAllocator);
    }
    LzmaDec_Construct(&state->decoder);
    state->begun = false;
    return true;
}

void LzmaDecompressor::EndStream(void* statePointer) const
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(statePointer);
    if (state == nullptr)
        return;
    if (state->begun)
        LzmaDec_Free(&state->decoder, &gLzmaAllocator);
    DeleteWithLabel(state, kMemFile);
}

bool LzmaDecompressor::DecompressStreamChunk(void* statePointer, const void* source, size_t* sourceSize,
                                             void* destination, size_t* destinationSize, int32_t finishMode) const
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(statePointer);
    if (state == nullptr)
        return false;
    const Byte* input = static_cast<const Byte*>(source);
    Byte* output = static_cast<Byte*>(destination);
    size_t consumed = 0;
    size_t produced = 0;

    if (!state->begun)
    {
        if (*sourceSize < kLzmaPropertiesSize)
            return false;
        if (LzmaDec_Allocate(&state->decoder, input, kLzmaPropertiesSize, &gLzmaAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&state->decoder);
        state->begun = true;
        consumed = kLzmaPropertiesSize;
    }

    while (produced < *destinationSize)
    {
        SizeT outputSize = *destinationSize - produced;
        SizeT inputSize = *sourceSize - consumed;
        ELzmaStatus status;
        SRes result = LzmaDec_DecodeToBuf(&state->decoder, output + produced, &outputSize, input + consumed, &inputSize,
                                          ToLzmaFinishMode(finishMode), &status);
        if (result != SZ_OK)
            return false;
        consumed += inputSize;
        produced += outputSize;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        if (inputSize == 0 && outputSize == 0)
            break;
    }
    *sourceSize = consumed;
    *destinationSize = produced;
    return true;
}

ICompressor* CreateCompressor(uint32_t method, MemoryLabel label)
{
    if (method == kCompressionLz4)
        return NewWithLabel<Lz4Compressor>(label);
    return nullptr;
}

IDecompressor* CreateDecompressor(uint32_t method, MemoryLabel label)
{
    switch (method)
    {
    case kCompressionLzma:
        return NewWithLabel<LzmaDecompressor>(label);
    case kCompressionLz4:
    case kCompressionLz4HC:
        return NewWithLabel<Lz4Decompressor>(label);
    default:
        return nullptr;
    }
}

void DeleteCompressor(ICompressor* compressor, MemoryLabel label)
{
    if (compressor != nullptr)
        DeleteWithLabel(compressor, label);
}

void DeleteDecompressor(IDecompressor* decompressor, MemoryLabel label)
{
    if (decompressor != nullptr)
        DeleteWithLabel(decompressor, label);
}

void ClampLzmaDictionarySize(uint8_t* properties, uint64_t maxOutput)
{
    uint32_t dictionary = uint32_t(properties[1]) | uint32_t(properties[2]) << 8 | uint32_t(properties[3]) << 16 |
                          uint32_t(properties[4]) << 24;
    uint64_t limit = std::max<uint64_t>(maxOutput, kLzmaMinimumDictionary);
    if (dictionary <= limit)
        return;
    dictionary = uint32_t(limit);
    for (int i = 0; i < 4; ++i)
        properties[1 + i] = uint8_t(dictionary >> (8 * i));
}
