/*
 * Wraps LZ4 and the LZMA SDK behind common codec interfaces, with factories that pick the codec by
 * method number. Most size arguments go both ways: capacity or bytes given on entry, bytes
 * produced or used on success. LZ4 works on whole blocks only, while LZMA also streams: its
 * decoder keeps tables and dictionary in a state between chunks, and its encoder gathers the input
 * and encodes it as one block at the end. The decoder allocates its dictionary from the leading
 * property bytes, so ClampLzmaDictionarySize takes effect only when it runs on them before
 * decoding.
 */
#include "Runtime/Files/Compression.h"

#include "External/Compression/LzmaSdk.h"
#include "Runtime/Core/Allocator/Memory.h"

#include <algorithm>
#include <cstring>
#include <lz4.h>
#include <new>
#include <vector>

namespace
{
constexpr size_t kLz4MaxInputSize = 0x7E000000;
// The LZ4 functions take int lengths. These limits keep the casts from size_t from turning a large
// size negative.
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
    // The SDK also passes null, for tables that it never allocated.
    if (address != nullptr)
        ROVED_FREE(kMemFile, address);
}

ISzAlloc gLzmaAllocator = {LzmaAlloc, LzmaFree};

// State of one LZMA decode between chunks. While begun is false the decoder holds no tables; they
// are allocated from the property bytes of the first chunk, and only then is there something to
// free.
struct LzmaStreamState
{
    CLzmaDec decoder;
    bool begun;
};

// State of one LZMA encode. input grows until the end of the input, then encoded holds the
// complete block and delivered counts how much of it has been handed out; delivered never exceeds
// the size of encoded.
struct LzmaEncodeStreamState
{
    std::vector<uint8_t> input;
    std::vector<uint8_t> encoded;
    size_t delivered = 0;
    bool finished = false;
    int32_t level = 0;
};

constexpr uint32_t kLzmaEncodeDictionary = 1u << 20;

// The property bytes followed by the encoded data; false when it does not fit.
bool EncodeLzmaBlock(const void* source, size_t sourceSize, uint8_t* destination, size_t* destinationSize,
                     int32_t level)
{
    // This check must come before the subtraction below, which would otherwise wrap around to a
    // huge capacity.
    if (*destinationSize < LZMA_PROPS_SIZE)
        return false;
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    // Levels outside the range are pulled to its ends: 12 becomes 9, -1 becomes 0.
    props.level = std::clamp(level, 0, 9);
    // A fixed dictionary of 1 MiB, whatever the level. The decoder has to allocate the size named
    // in the property bytes, so a larger value costs memory on the reading side too.
    props.dictSize = kLzmaEncodeDictionary;
    props.numThreads = 1;
    SizeT outputSize = *destinationSize - LZMA_PROPS_SIZE;
    SizeT propsSize = LZMA_PROPS_SIZE;
    // The 0 after the property size asks for no end marker. The data does not say where it ends,
    // so a reader has to know the decoded size or the length of the data.
    SRes result = LzmaEncode(destination + LZMA_PROPS_SIZE, &outputSize, static_cast<const Byte*>(source), sourceSize,
                             &props, destination, &propsSize, 0, nullptr, &gLzmaAllocator, &gLzmaAllocator);
    if (result != SZ_OK || propsSize != LZMA_PROPS_SIZE)
        return false;
    *destinationSize = outputSize + LZMA_PROPS_SIZE;
    return true;
}

ELzmaFinishMode ToLzmaFinishMode(int32_t finishMode)
{
    // Any value other than kDecompressFinishAny selects the strict mode.
    return finishMode == kDecompressFinishAny ? LZMA_FINISH_ANY : LZMA_FINISH_END;
}
} // namespace

size_t Lz4Compressor::GetMaxCompressedSize(size_t sourceSize) const
{
    if (sourceSize > kLz4MaxInputSize)
        return 0;
    // LZ4's worst case for data that does not compress: 65536 bytes give 65536 + 257 + 16 = 65809.
    return sourceSize + sourceSize / 255 + 16;
}

bool Lz4Compressor::Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                             int32_t /*level*/) const
{
    if (sourceSize >= kLz4CompressLimit || *destinationSize >= kLz4CompressLimit)
        return false;
    // LZ4 returns 0 when the result does not fit the capacity, which is reported as false with a
    // length of 0.
    int compressed = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                          int(sourceSize), int(*destinationSize));
    *destinationSize = size_t(std::max(compressed, 0));
    return compressed > 0;
}

size_t LzmaCompressor::GetMaxCompressedSize(size_t sourceSize) const
{
    // A generous bound that also leaves room for tiny sources: 1000 bytes give 1000 + 500 + 4096 +
    // 5 = 5601, and an empty source still gets 4101.
    return sourceSize + sourceSize / 2 + 4096 + LZMA_PROPS_SIZE;
}

bool LzmaCompressor::Compress(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                              int32_t level) const
{
    return EncodeLzmaBlock(source, sourceSize, static_cast<uint8_t*>(destination), destinationSize, level);
}

bool LzmaCompressor::BeginStream(void** state, int32_t level) const
{
    // An earlier stream in *state is freed first, so *state must be null or come from a previous
    // BeginStream; an uninitialised pointer would be deleted.
    EndStream(*state);
    LzmaEncodeStreamState* stream = NewWithLabel<LzmaEncodeStreamState>(kMemFile);
    stream->level = level;
    *state = stream;
    return true;
}

void LzmaCompressor::EndStream(void* state) const
{
    if (state != nullptr)
        DeleteWithLabel(static_cast<LzmaEncodeStreamState*>(state), kMemFile);
}

// Takes all input offered until the end is announced, and gives out no bytes before that.
// Afterwards the caller keeps calling to drain the block: 100000 encoded bytes with room for 65536
// arrive as 65536, then 34464, then 0. Input offered after the end is not taken, and *inputSize is
// set to 0.
bool LzmaCompressor::CompressStreamChunk(void* state, const void* input, size_t* inputSize, void* output,
                                         size_t* outputSize, bool endOfInput) const
{
    LzmaEncodeStreamState* stream = static_cast<LzmaEncodeStreamState*>(state);
    if (stream == nullptr)
        return false;
    if (!stream->finished)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(input);
        stream->input.insert(stream->input.end(), bytes, bytes + *inputSize);
    }
    else
    {
        *inputSize = 0;
    }
    if (endOfInput && !stream->finished)
    {
        // size is first the worst-case capacity, then the real length, to which encoded is cut
        // down below. The draining code relies on encoded.size() being the exact length.
        size_t size = GetMaxCompressedSize(stream->input.size());
        stream->encoded.resize(size);
        if (!EncodeLzmaBlock(stream->input.data(), stream->input.size(), stream->encoded.data(), &size, stream->level))
            return false;
        stream->encoded.resize(size);
        // Swapping with an empty vector releases the memory; clear() would keep the capacity for
        // as long as the stream is being drained.
        std::vector<uint8_t>().swap(stream->input);
        stream->finished = true;
    }
    const size_t count = std::min(*outputSize, stream->encoded.size() - stream->delivered);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count != 0)
        std::memcpy(output, stream->encoded.data() + stream->delivered, count);
    stream->delivered += count;
    *outputSize = count;
    return true;
}

bool Lz4Decompressor::Decompress(const void* source, size_t* sourceSize, void* destination,
                                 size_t* destinationSize) const
{
    if (*sourceSize > kLz4DecompressLimit || *destinationSize > kLz4DecompressLimit)
        return false;
    // LZ4 needs the exact compressed length and uses up the whole source, so *sourceSize stays as
    // it was given.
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
    // Blocks made here carry no end marker, so decoding may stop as soon as the output is full. On
    // success inputSize holds the bytes used after the properties, and the 5 property bytes are
    // added back for the caller.
    SRes result = LzmaDecode(static_cast<Byte*>(destination), &outputSize, bytes + kLzmaPropertiesSize, &inputSize,
                             bytes, kLzmaPropertiesSize, LZMA_FINISH_ANY, &status, &gLzmaAllocator);
    if (result != SZ_OK)
        return false;
    *sourceSize = inputSize + kLzmaPropertiesSize;
    *destinationSize = outputSize;
    return true;
}

// Starts a new stream or restarts an existing one. *statePointer must be null or a state from an
// earlier call; a reused state first gives back its tables, because LzmaDec_Construct only resets
// the pointers to them.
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

// Decodes as much as the source and the output room allow. On success the sizes become what was
// used and produced: if 1000 bytes are given and the output is full after 700, *sourceSize becomes
// 700 and the next call must start at byte 700. On failure both sizes keep the values they came in
// with.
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
        // The first chunk must hold all 5 property bytes at once; they are not gathered over
        // several calls.
        if (*sourceSize < kLzmaPropertiesSize)
            return false;
        if (LzmaDec_Allocate(&state->decoder, input, kLzmaPropertiesSize, &gLzmaAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&state->decoder);
        // Set only once the allocation has succeeded, so that EndStream and BeginStream free only
        // tables that exist.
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
        // A round without progress would repeat forever with the same arguments.
        if (inputSize == 0 && outputSize == 0)
            break;
    }
    *sourceSize = consumed;
    *destinationSize = produced;
    return true;
}

ICompressor* CreateCompressor(uint32_t method, MemoryLabel label)
{
    // kCompressionLz4HC gets no compressor, although CreateDecompressor accepts it: its blocks
    // have the plain LZ4 format, so one decoder serves both.
    if (method == kCompressionLz4)
        return NewWithLabel<Lz4Compressor>(label);
    if (method == kCompressionLzma)
        return NewWithLabel<LzmaCompressor>(label);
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
    // A limit of 4096 bytes at least is kept, even for a smaller output.
    uint64_t limit = std::max<uint64_t>(maxOutput, kLzmaMinimumDictionary);
    if (dictionary <= limit)
        return;
    // The limit is below the 32-bit dictionary size here, so the cast loses nothing. A size of 64
    // MiB with maxOutput 100000 (0x186A0) is rewritten as the bytes A0 86 01 00.
    dictionary = uint32_t(limit);
    for (int i = 0; i < 4; ++i)
        properties[1 + i] = uint8_t(dictionary >> (8 * i));
}
