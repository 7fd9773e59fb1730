#include "Runtime/Files/Archive/ArchiveStorageReader.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Files/Archive/LegacyArchive.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/IFileAdapter.h"
#include "Runtime/Files/LocalFileSystemPosix.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/MemoryFileData.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>

namespace
{
constexpr uint32_t kFreeBlock = UINT32_MAX;
// Bytes of the LZMA-alone size field that a web archive's stream carries after its
// 5 property bytes.
constexpr uint64_t kWebLzmaSizeFieldOffset = 5;
constexpr uint64_t kWebLzmaSizeFieldLength = 8;
// An LZ4 block cannot expand more than this (every byte of a match length adds at
// most 255 output bytes).
constexpr uint64_t kLz4MaxRatio = 255;

// Waits until a record being decoded by another thread is ready: spins briefly
// (blocks decode in tens of microseconds), then sleeps.
void WaitUntilIdle(const std::atomic<int>& busy)
{
    for (int spin = 0; busy.load(std::memory_order_acquire) != 0; ++spin)
    {
        if (spin < 2000)
            CpuYield();
        else
            ThreadSleep(0.0005);
    }
}
} // namespace

// ---- Construction ----

struct ArchiveStorageReader::DecodedBlock
{
    uint32_t blockIndex = kFreeBlock;
    uint32_t windowStart = kFreeBlock;
    dynamic_array<uint8_t> window{kMemFile};
    std::atomic<int> readers{0};
    std::atomic<int> busy{0};
    int stamp = 0;
    void* stream = nullptr;
    uint32_t streamMethod = 0;
    dynamic_array<uint8_t> input{kMemFile};
    uint32_t inputUsed = 0;
    uint32_t compressedRead = 0;
};

ArchiveStorageReader::ArchiveStorageReader()
    : m_BlockStarts(kMemDynamicArray), m_BlockFileStarts(kMemDynamicArray), m_DirectoryFile(nullptr),
      m_DirectoryRead(false), m_DataStart(0), m_BytesRead(0), m_KnownLength(0), m_Mapping(nullptr), m_MappedLength(0),
      m_MappedDevice(0), m_MappedInode(0), m_OpenCount(0), m_WebLzmaHeader(false), m_Cache(kMemFile),
      m_NextStamp(0), m_Decoders{}
{
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    if (m_DirectoryFile != nullptr)
        DeleteWithLabel(m_DirectoryFile, kMemFile);
    FreeCache();
    for (IDecompressor*& decoder : m_Decoders)
    {
        DeleteDecompressor(decoder, kMemFile);
        decoder = nullptr;
    }
    if (m_OpenCount > 0)
        m_File.Close();
    Unmap();
}

// ---- Header and block table ----

int ArchiveStorageReader::ReadHeader(const char* path, uint64_t archiveOffset)
{
    FileSystemEntry entry(path);
    return ReadHeader(entry, archiveOffset);
}

int ArchiveStorageReader::ReadHeader(const FileSystemEntry& entry, uint64_t archiveOffset)
{
    m_Entry.CopyFrom(entry);
    m_Path = entry.Path();
    if (!OpenFile())
        return -1;

    int result = ReadHeaderAndBlocksInfo(archiveOffset);
    if (result != 0)
    {
        if (result < 0)
            ErrorString(Format("Unable to read header from archive file: %s", m_Path.c_str()));
        CloseFile();
        return result;
    }

    size_t count = m_Table.blocks.size();
    m_BlockStarts.resize_uninitialized(count + 1);
    m_BlockFileStarts.resize_uninitialized(count + 1);
    m_BlockStarts[0] = 0;
    m_BlockFileStarts[0] = 0;
    for (size_t i = 0; i < count; ++i)
    {
        m_BlockStarts[i + 1] = m_BlockStarts[i] + m_Table.blocks[i].uncompressedSize;
        m_BlockFileStarts[i + 1] = m_BlockFileStarts[i] + m_Table.blocks[i].compressedSize;
    }
    return 0;
}

int ArchiveStorageReader::ReadHeaderAndBlocksInfo(uint64_t archiveOffset)
{
    if (archiveOffset > INT64_MAX || !m_File.Seek(int64_t(archiveOffset), kFileOriginBegin))
        return 1;
    int result = ReadArchiveSignature(m_File, m_Header);
    if (result != 0)
        return result;

    if (m_Header.signature == kRovedRawSignature || m_Header.signature == kRovedArchiveSignature)
    {
        result = ReadRovedArchive(m_File, m_Header, m_Table, m_Nodes, archiveOffset);
        m_DirectoryRead.store(result == 0);
    }
    else if (m_Header.signature == kRovedWebSignature)
    {
        // The directory is the beginning of the compressed data: it is collected as
        // the first bytes are read.
        result = ReadLegacyHeader(m_File, m_Header, m_Table);
        m_DirectoryRead.store(false);
    }
    else
    {
        result = ReadRovedFSBlocksInfo(archiveOffset);
    }
    if (result != 0)
        return result;

    // Data that would start past the file's end has not arrived yet (a local file
    // seeks past its end, a memory file does not).
    m_DataStart = archiveOffset + GetArchiveDataOffset(m_Header);
    if (m_DataStart > INT64_MAX || m_DataStart > m_File.GetLength() ||
        !m_File.Seek(int64_t(m_DataStart), kFileOriginBegin))
        return 1;
    m_BytesRead = m_File.Tell();

    if (m_Header.signature == kRovedWebSignature && !m_Table.blocks.empty() &&
        m_Table.blocks[0].compressedSize > kWebLzmaSizeFieldLength)
    {
        m_WebLzmaHeader = true;
        m_Table.blocks[0].compressedSize -= uint32_t(kWebLzmaSizeFieldLength);
    }
    return ValidateBlocks();
}

int ArchiveStorageReader::ReadRovedFSBlocksInfo(uint64_t archiveOffset)
{
    int result = ReadRovedFSHeader(m_File, m_Header);
    if (result != 0)
        return result;
    uint64_t infoOffset = GetBlocksInfoOffset(m_Header);
    if (infoOffset == UINT64_MAX || archiveOffset + infoOffset > INT64_MAX ||
        !m_File.Seek(int64_t(archiveOffset + infoOffset), kFileOriginBegin))
        return 1;

    uint64_t compressedSize = m_Header.compressedBlocksInfoSize;
    uint64_t uncompressedSize = m_Header.uncompressedBlocksInfoSize;
    uint32_t method = m_Header.flags & kArchiveCompressionMask;
    bool hasDirectory = (m_Header.flags & kArchiveHasDirectory) != 0;

    // Nothing is allocated for bytes the file does not hold.
    uint64_t length = m_File.GetLength();
    uint64_t position = m_File.Tell();
    if (length < position || length - position < compressedSize)
        return 1;

    auto parse = [&](FileAccessor& source, uint64_t available)
    {
        int parsed = ReadBlocksTable(source, m_Table, available);
        if (parsed != 0)
            return parsed;
        if (!hasDirectory)
        {
            m_Nodes.clear();
            return 0;
        }
        return ReadArchiveDirectory(source, m_Header, m_Nodes,
                                    available - (kArchiveHashSize + 4) - 10 * uint64_t(m_Table.blocks.size()));
    };

    if (method == kCompressionNone)
    {
        result = parse(m_File, std::max(compressedSize, uncompressedSize));
    }
    else
    {
        IDecompressor* decoder = CreateDecompressor(method, kMemTempAlloc);
        if (decoder == nullptr)
            return -1;
        uint8_t* compressed = static_cast<uint8_t*>(ROVED_MALLOC(kMemTempAlloc, std::max<uint64_t>(compressedSize, 1)));
        uint8_t* uncompressed =
            static_cast<uint8_t*>(ROVED_MALLOC(kMemTempAlloc, std::max<uint64_t>(uncompressedSize, 1)));
        result = ReadArchiveBytes(m_File, compressed, compressedSize);
        if (result == 0)
        {
            size_t sourceSize = compressedSize;
            size_t outputSize = uncompressedSize;
            // Every byte of the blocks info is there: one that does not decode to its
            // stated size is corrupt, and more bytes cannot mend it.
            if (!decoder->Decompress(compressed, &sourceSize, uncompressed, &outputSize) ||
                outputSize != uncompressedSize)
                result = -1;
        }
        if (result == 0)
        {
            FileSystemEntry view;
            CreateMemoryFileEntry(view, kMemTempAlloc, kFileReadMode, uncompressed, uncompressedSize, false);
            FileAccessor accessor;
            result = accessor.Open(view, kFileReadMode) ? parse(accessor, uncompressedSize) : 1;
            accessor.Close();
        }
        ROVED_FREE(kMemTempAlloc, compressed);
        ROVED_FREE(kMemTempAlloc, uncompressed);
        DeleteDecompressor(decoder, kMemTempAlloc);
    }
    m_DirectoryRead.store(result == 0);
    return result;
}

int ArchiveStorageReader::ValidateBlocks() const
{
    uint64_t compressedTotal = 0;
    for (const StorageBlock& block : m_Table.blocks)
    {
        compressedTotal += block.compressedSize;
        bool stored = block.Method() == kCompressionNone || block.compressedSize == block.uncompressedSize;
        if (stored || block.IsStreamed())
            continue;
        // A block decoded in one piece is held whole in memory.
        if (block.uncompressedSize > kMaxWholeBlockSize)
            return -1;
        if ((block.Method() == kCompressionLz4 || block.Method() == kCompressionLz4HC) &&
            block.uncompressedSize > uint64_t(block.compressedSize) * kLz4MaxRatio + 64)
            return -1;
    }
    // The blocks must fit into the archive they claim to be part of.
    if (m_Header.signature == kRovedFSSignature && m_Header.archiveSize != 0)
    {
        uint64_t dataOffset = GetArchiveDataOffset(m_Header);
        uint64_t room = m_Header.archiveSize > dataOffset ? m_Header.archiveSize - dataOffset : 0;
        if (m_Header.flags & kArchiveBlocksInfoAtEnd)
            room = room > m_Header.compressedBlocksInfoSize ? room - m_Header.compressedBlocksInfoSize : 0;
        if (compressedTotal > room)
            return -1;
    }
    return 0;
}

// ---- Opening and closing ----

bool ArchiveStorageReader::OpenFile()
{
    MutexLock lock(m_FileMutex);
    if (m_OpenCount++ > 0)
        return true;
    if (m_File.Open(m_Entry, kFileReadMode))
    {
        MapFile();
        return true;
    }
    m_OpenCount = 0;
    ErrorString(Format("Unable to open archive file: %s", m_Path.c_str()));
    return false;
}

void ArchiveStorageReader::CloseFile()
{
    MutexLock lock(m_FileMutex);
    if (m_OpenCount == 0)
        return;
    if (--m_OpenCount > 0)
        return;
    m_File.Close();
    FreeCache();
}

// ---- Mapping ----

// Maps a local archive file whole and read-only: its blocks are then decoded
// straight from the page cache, with no system call and no copy of the compressed
// bytes. The mapping ends at the length the file had when it was opened; an archive
// file is not cut shorter while it is open (a mapped page past its new end would
// fault). It outlives a close: the archive file system closes an archive between
// the nodes it opens, and reopening the same file at the same length finds its
// pages mapped already; a replaced or grown file is mapped anew. Only files of the
// device's own handler are mapped: a handler layered over local files keeps its
// reads. A file that cannot be mapped is read through the accessor.
void ArchiveStorageReader::MapFile()
{
    FileSystem* fileSystem = GetFileSystem();
    bool deviceFile = fileSystem != nullptr && m_File.Entry().Opener() == fileSystem->GetLocalHandler();
    int descriptor = deviceFile ? LocalFileSystemPosix::DescriptorOf(m_File.Entry()) : -1;
    struct stat status;
    if (descriptor < 0 || fstat(descriptor, &status) != 0)
    {
        Unmap();
        return;
    }
    if (m_Mapping != nullptr && status.st_dev == m_MappedDevice && status.st_ino == m_MappedInode &&
        uint64_t(status.st_size) == m_MappedLength)
        return;
    Unmap();
    if (status.st_size <= 0 || uint64_t(status.st_size) > SIZE_MAX)
        return;
    void* mapping = mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_SHARED, descriptor, 0);
    if (mapping == MAP_FAILED)
        return;
    m_Mapping = static_cast<const uint8_t*>(mapping);
    m_MappedLength = uint64_t(status.st_size);
    m_MappedDevice = uint64_t(status.st_dev);
    m_MappedInode = uint64_t(status.st_ino);
}

void ArchiveStorageReader::Unmap()
{
    if (m_Mapping != nullptr)
        munmap(const_cast<uint8_t*>(m_Mapping), size_t(m_MappedLength));
    m_Mapping = nullptr;
    m_MappedLength = 0;
}

// ---- Reading ----

bool ArchiveStorageReader::HasCompressedStreamedBlocks() const
{
    for (const StorageBlock& block : m_Table.blocks)
    {
        if (block.Method() != kCompressionNone && block.IsStreamed())
            return true;
    }
    return false;
}

size_t ArchiveStorageReader::BlockIndexAt(uint64_t offset) const
{
    // The first start beyond the offset, minus one: empty blocks are skipped.
    return size_t(std::upper_bound(m_BlockStarts.begin(), m_BlockStarts.end(), offset) - m_BlockStarts.begin()) - 1;
}

bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* count)
{
    *count = 0;
    if (m_Table.blocks.empty() || offset >= GetUncompressedSize())
        return false;
    uint8_t* output = static_cast<uint8_t*>(buffer);
    uint64_t delivered = 0;
    for (size_t block = BlockIndexAt(offset); block < m_Table.blocks.size() && delivered < size; ++block)
    {
        uint64_t blockSize = m_Table.blocks[block].uncompressedSize;
        if (blockSize == 0)
            continue;
        uint64_t position = delivered == 0 ? offset - m_BlockStarts[block] : 0;
        uint64_t wanted = std::min(size - delivered, blockSize - position);
        int64_t got = ReadFromBlock(uint32_t(block), uint32_t(position), uint32_t(wanted), output + delivered);
        if (got < 0)
            return false;
        delivered += uint64_t(got);
        // A block that is not complete yet ends the read: the bytes of the next block
        // belong after the missing ones.
        if (uint64_t(got) < wanted)
            break;
    }
    if (delivered > 0 && !IsDirectoryRead())
        CollectDirectory(offset, output, delivered);
    *count = delivered;
    return true;
}

int64_t ArchiveStorageReader::ReadFromBlock(uint32_t block, uint32_t position, uint32_t count, uint8_t* destination)
{
    const StorageBlock& info = m_Table.blocks[block];
    if (info.Method() == kCompressionNone)
    {
        uint64_t delivered = 0;
        if (!RawRead(m_BlockFileStarts[block] + position, count, destination, &delivered))
            return -2;
        return int64_t(delivered);
    }

    // A whole block that no record holds is decoded straight into the caller's
    // buffer: sequential readers of large ranges skip the copy out of the cache.
    if (!info.IsStreamed() && position == 0 && count == info.uncompressedSize &&
        info.compressedSize != info.uncompressedSize && !IsBlockCached(block))
    {
        int result = DecodeBlockInto(block, destination);
        return result == 0 ? int64_t(count) : result > 0 ? 0 : result;
    }

    DecodedBlock* record = FindCachedBlock(block, position);
    if (record == nullptr)
    {
        int code = 0;
        record = AcquireBlock(block, &code);
        if (record == nullptr)
            return code < 0 ? code : 0;
    }

    uint32_t copied = 0;
    while (copied < count)
    {
        uint64_t wanted = uint64_t(position) + copied;
        uint64_t windowEnd = uint64_t(record->windowStart) + record->window.size();
        if (wanted >= record->windowStart && wanted < windowEnd)
        {
            uint32_t piece = uint32_t(std::min<uint64_t>(count - copied, windowEnd - wanted));
            memcpy(destination + copied, record->window.data() + (wanted - record->windowStart), piece);
            copied += piece;
        }
        else if (!info.IsStreamed() || DecodeNextWindow(record) != 0 || record->window.empty())
        {
            break;
        }
    }
    ReleaseBlock(record);
    return copied;
}

// ---- Block cache ----

bool ArchiveStorageReader::IsBlockCached(uint32_t block)
{
    MutexLock lock(m_CacheMutex);
    for (DecodedBlock* record : m_Cache)
    {
        if (record->blockIndex == block)
            return true;
    }
    return false;
}

int ArchiveStorageReader::DecodeBlockInto(uint32_t block, uint8_t* destination)
{
    const StorageBlock& info = m_Table.blocks[block];
    IDecompressor* decoder = GetDecoder(info.Method());
    if (decoder == nullptr)
        return -1;
    uint64_t fileOffset = m_BlockFileStarts[block];
    // Taken as stored whatever its method says.
    if (info.compressedSize == info.uncompressedSize)
        return RawReadWhole(fileOffset, info.uncompressedSize, destination);

    if (!HasRawBytes(fileOffset, info.compressedSize))
        return 1;
    // The decoder reads a mapped block where it lies; other blocks are read once into
    // a buffer each thread keeps.
    const uint8_t* source = MappedBytes(fileOffset, info.compressedSize);
    if (source != nullptr)
    {
        m_BytesRead.fetch_add(info.compressedSize, std::memory_order_relaxed);
    }
    else
    {
        thread_local std::vector<uint8_t> input;
        input.resize(info.compressedSize);
        int read = RawReadWhole(fileOffset, info.compressedSize, input.data());
        if (read != 0)
            return read;
        source = input.data();
    }
    size_t sourceSize = info.compressedSize;
    size_t outputSize = info.uncompressedSize;
    if (!decoder->Decompress(source, &sourceSize, destination, &outputSize) || outputSize != info.uncompressedSize)
        return -1;
    return 0;
}

ArchiveStorageReader::DecodedBlock* ArchiveStorageReader::FindCachedBlock(uint32_t block, uint32_t position)
{
    MutexLock lock(m_CacheMutex);
    return FindCachedBlockLocked(block, position);
}

// With the cache mutex held; it is let go while waiting for a block being decoded.
ArchiveStorageReader::DecodedBlock* ArchiveStorageReader::FindCachedBlockLocked(uint32_t block, uint32_t position)
{
    bool streamed = m_Table.blocks[block].IsStreamed();
    for (DecodedBlock* record : m_Cache)
    {
        if (record->blockIndex != block)
            continue;
        if (!streamed)
        {
            record->readers.fetch_add(1);
            if (record->busy.load() != 0)
            {
                m_CacheMutex.Unlock();
                WaitUntilIdle(record->busy);
                m_CacheMutex.Lock();
                if (record->blockIndex != block)
                {
                    // Its decoding failed meanwhile.
                    record->readers.fetch_sub(1);
                    return nullptr;
                }
            }
            record->stamp = ++m_NextStamp;
            return record;
        }
        int idle = 0;
        if (!record->busy.compare_exchange_strong(idle, 1))
            continue;
        uint64_t windowEnd = uint64_t(record->windowStart) + record->window.size();
        if (position < record->windowStart || position > windowEnd)
        {
            record->busy.store(0);
            continue;
        }
        record->readers.fetch_add(1);
        record->stamp = ++m_NextStamp;
        return record;
    }
    return nullptr;
}

ArchiveStorageReader::DecodedBlock* ArchiveStorageReader::AcquireBlock(uint32_t block, int* code)
{
    DecodedBlock* record = nullptr;
    bool streamed = m_Table.blocks[block].IsStreamed();
    {
        MutexLock lock(m_CacheMutex);
        // Another reader may have taken the block since this one looked: a whole
        // block is decoded once, so this reader waits for that one.
        if (!streamed)
        {
            if (DecodedBlock* cached = FindCachedBlockLocked(block, 0))
                return cached;
        }
        for (DecodedBlock* candidate : m_Cache)
        {
            int idle = 0;
            if (!candidate->busy.compare_exchange_strong(idle, 1))
                continue;
            if (candidate->readers.load() != 0 || (record != nullptr && candidate->stamp >= record->stamp))
            {
                candidate->busy.store(0);
                continue;
            }
            if (record != nullptr)
                record->busy.store(0);
            record = candidate;
        }
        if (record == nullptr)
        {
            record = NewWithLabel<DecodedBlock>(kMemFile);
            if (record == nullptr)
            {
                // Out of memory: the read fails like a damaged block.
                *code = -1;
                return nullptr;
            }
            record->busy.store(1);
            record->stamp = ++m_NextStamp;
            m_Cache.push_back(record);
        }
        AssignBlock(record, block);
        record->readers.store(1);
    }

    int result = streamed ? DecodeNextWindow(record) : DecodeWholeBlock(record);
    if (result == 0 || (streamed && result > 0))
    {
        if (!streamed)
            record->busy.store(0, std::memory_order_release);
        return record;
    }

    MutexLock lock(m_CacheMutex);
    record->blockIndex = kFreeBlock;
    record->window.clear();
    record->readers.fetch_sub(1);
    record->busy.store(0);
    *code = result;
    return nullptr;
}

void ArchiveStorageReader::AssignBlock(DecodedBlock* record, uint32_t block)
{
    const StorageBlock& info = m_Table.blocks[block];
    uint32_t method = info.Method();
    bool streamed = info.IsStreamed() && method != kCompressionNone;
    if (record->stream != nullptr && (!streamed || method != record->streamMethod))
    {
        if (IDecompressor* decoder = GetDecoder(record->streamMethod))
            decoder->EndStream(record->stream);
        record->stream = nullptr;
    }
    record->blockIndex = block;
    record->windowStart = 0;
    record->window.clear();
    if (streamed)
    {
        if (IDecompressor* decoder = GetDecoder(method))
        {
            decoder->BeginStream(&record->stream);
            record->streamMethod = method;
        }
    }
    record->input.clear();
    record->inputUsed = 0;
    record->compressedRead = 0;
    record->stamp = ++m_NextStamp;
}

void ArchiveStorageReader::ReleaseBlock(DecodedBlock* record)
{
    bool streamed = m_Table.blocks[record->blockIndex].IsStreamed();
    record->readers.fetch_sub(1);
    if (streamed)
        record->busy.store(0, std::memory_order_release);
}

// ---- Decoding ----

int ArchiveStorageReader::DecodeWholeBlock(DecodedBlock* record)
{
    const StorageBlock& info = m_Table.blocks[record->blockIndex];
    record->windowStart = 0;
    // Blocks without a method are read past the cache, so a record's block has one:
    // a method without a decoder is refused first, and nothing is allocated before
    // the file holds the block's bytes.
    if (GetDecoder(info.Method()) == nullptr)
        return -1;
    if (!HasRawBytes(m_BlockFileStarts[record->blockIndex], info.compressedSize))
        return 1;
    record->window.resize_uninitialized(info.uncompressedSize);
    return DecodeBlockInto(record->blockIndex, record->window.data());
}

int ArchiveStorageReader::DecodeNextWindow(DecodedBlock* record)
{
    const StorageBlock& info = m_Table.blocks[record->blockIndex];
    IDecompressor* decoder = GetDecoder(info.Method());
    uint64_t start = uint64_t(record->windowStart) + record->window.size();
    if (decoder == nullptr || record->stream == nullptr)
        return -1;
    uint32_t windowSize = uint32_t(std::min<uint64_t>(kStreamWindowSize, info.uncompressedSize - start));
    record->windowStart = uint32_t(start);
    record->window.resize_uninitialized(windowSize);
    bool reachesEnd = start + windowSize == info.uncompressedSize;

    uint32_t filled = 0;
    int result = 0;
    while (filled < windowSize)
    {
        if (record->inputUsed == record->input.size() && record->compressedRead < info.compressedSize)
        {
            uint32_t wanted = std::min<uint32_t>(kStreamWindowSize, info.compressedSize - record->compressedRead);
            bool first = record->compressedRead == 0;
            record->input.resize_uninitialized(wanted);
            uint64_t delivered = 0;
            if (!RawRead(m_BlockFileStarts[record->blockIndex] + record->compressedRead, wanted, record->input.data(),
                         &delivered))
            {
                record->input.clear();
                result = -2;
                break;
            }
            if (first && delivered < kLzmaPropertiesSize && delivered < wanted)
            {
                // The stream's properties are not all there yet: read them again
                // from the start once more bytes have arrived.
                record->input.clear();
                result = 1;
                break;
            }
            record->input.resize_uninitialized(size_t(delivered));
            record->inputUsed = 0;
            record->compressedRead += uint32_t(delivered);
            // The decoder allocates the dictionary the stream asks for: no more than
            // this block can use, and never more than the limit.
            if (first && info.Method() == kCompressionLzma && delivered >= kLzmaPropertiesSize)
                ClampLzmaDictionarySize(record->input.data(),
                                        std::min<uint64_t>(info.uncompressedSize, kMaxLzmaDictionarySize));
        }
        bool finalChunk = record->compressedRead == info.compressedSize && reachesEnd;
        if (record->inputUsed == record->input.size() && !finalChunk)
        {
            result = 1;
            break;
        }
        size_t inputCount = record->input.size() - record->inputUsed;
        size_t outputCount = windowSize - filled;
        if (!decoder->DecompressStreamChunk(record->stream, record->input.data() + record->inputUsed, &inputCount,
                                            record->window.data() + filled, &outputCount,
                                            finalChunk ? kDecompressFinishEnd : kDecompressFinishAny))
        {
            result = -1;
            break;
        }
        if (inputCount == 0 && outputCount == 0)
        {
            result = 1;
            break;
        }
        record->inputUsed += uint32_t(inputCount);
        filled += uint32_t(outputCount);
    }
    record->window.resize_uninitialized(filled);
    return result;
}

IDecompressor* ArchiveStorageReader::GetDecoder(uint32_t method)
{
    if (method >= kCompressionMethodCount)
        return nullptr;
    MutexLock lock(m_DecoderMutex);
    if (m_Decoders[method] == nullptr)
        m_Decoders[method] = CreateDecompressor(method, kMemFile);
    return m_Decoders[method];
}

// ---- Freeing the cache ----

void ArchiveStorageReader::FreeRecord(DecodedBlock* record)
{
    if (record->stream != nullptr)
    {
        if (IDecompressor* decoder = GetDecoder(record->streamMethod))
            decoder->EndStream(record->stream);
        record->stream = nullptr;
    }
    DeleteWithLabel(record, kMemFile);
}

void ArchiveStorageReader::FreeCache()
{
    MutexLock lock(m_CacheMutex);
    for (DecodedBlock* record : m_Cache)
        FreeRecord(record);
    m_Cache.clear();
}

// ---- Raw file access ----

uint64_t ArchiveStorageReader::FileOffsetOf(uint64_t offset) const
{
    // A web archive's stream leaves out the size field after its property bytes.
    bool afterSizeField = m_WebLzmaHeader && offset >= kWebLzmaSizeFieldOffset;
    return m_DataStart + offset + (afterSizeField ? kWebLzmaSizeFieldLength : 0);
}

const uint8_t* ArchiveStorageReader::MappedBytes(uint64_t offset, uint64_t count) const
{
    bool acrossSizeField =
        m_WebLzmaHeader && offset < kWebLzmaSizeFieldOffset && offset + count > kWebLzmaSizeFieldOffset;
    if (m_Mapping == nullptr || acrossSizeField)
        return nullptr;
    uint64_t start = FileOffsetOf(offset);
    if (start > m_MappedLength || m_MappedLength - start < count)
        return nullptr;
    return m_Mapping + start;
}

bool ArchiveStorageReader::RawRead(uint64_t offset, uint64_t count, void* destination, uint64_t* delivered)
{
    *delivered = 0;
    uint8_t* output = static_cast<uint8_t*>(destination);
    while (*delivered < count)
    {
        uint64_t at = offset + *delivered;
        uint64_t piece = count - *delivered;
        if (m_WebLzmaHeader && at < kWebLzmaSizeFieldOffset)
            piece = std::min(piece, kWebLzmaSizeFieldOffset - at);
        uint64_t got = piece;
        if (const uint8_t* mapped = MappedBytes(at, piece))
        {
            memcpy(output + *delivered, mapped, size_t(piece));
        }
        else
        {
            MutexLock lock(m_FileMutex);
            if (!m_File.ReadAt(FileOffsetOf(at), piece, output + *delivered, &got))
                return false;
        }
        *delivered += got;
        m_BytesRead.fetch_add(got, std::memory_order_relaxed);
        if (got < piece)
            break;
    }
    return true;
}

int ArchiveStorageReader::RawReadWhole(uint64_t offset, uint64_t count, uint8_t* destination)
{
    if (!HasRawBytes(offset, count))
        return 1;
    uint64_t delivered = 0;
    if (!RawRead(offset, count, destination, &delivered))
        return -2;
    return delivered < count ? 1 : 0;
}

bool ArchiveStorageReader::HasRawBytes(uint64_t offset, uint64_t count)
{
    if (MappedBytes(offset, count) != nullptr)
        return true;
    MutexLock lock(m_FileMutex);
    uint64_t end = m_DataStart + offset + count +
                   (m_WebLzmaHeader && offset + count > kWebLzmaSizeFieldOffset ? kWebLzmaSizeFieldLength : 0);
    // The length is asked again only when a read goes past what was seen: a file
    // that is still arriving only grows.
    if (end > m_KnownLength)
        m_KnownLength = m_File.GetLength();
    return end <= m_KnownLength;
}

// ---- Directory ----

bool ArchiveStorageReader::ParseDirectoryFrom(FileSystemEntry& entry)
{
    FileAccessor accessor;
    if (!accessor.Open(entry, kFileReadMode) || !accessor.Seek(0, kFileOriginBegin))
        return false;
    std::vector<ArchiveNode> nodes;
    bool parsed = ReadArchiveDirectory(accessor, m_Header, nodes, UINT64_MAX) == 0;
    accessor.Close();
    if (parsed)
        m_Nodes.swap(nodes);
    return parsed;
}

void ArchiveStorageReader::CollectDirectory(uint64_t offset, const uint8_t* bytes, uint64_t count)
{
    MutexLock lock(m_DirectoryMutex);
    if (IsDirectoryRead())
        return;
    if (offset == 0 && m_DirectoryFile == nullptr)
    {
        FileSystemEntry view;
        CreateMemoryFileEntry(view, kMemTempAlloc, kFileReadMode, const_cast<uint8_t*>(bytes), count, false);
        if (ParseDirectoryFrom(view))
        {
            m_DirectoryRead.store(true, std::memory_order_release);
            return;
        }
    }
    if (m_DirectoryFile == nullptr)
        m_DirectoryFile = NewWithLabel<MemoryFile>(kMemFile, kMemFile, nullptr, kFileReadWriteMode);

    // Only bytes that continue what was collected are added; a read further on
    // leaves a gap that would parse as a wrong directory.
    uint64_t collected = m_DirectoryFile->GetLength();
    if (offset > collected || offset + count <= collected)
        return;
    uint64_t skip = collected - offset;
    uint64_t written = 0;
    m_DirectoryFile->WriteAt(collected, count - skip, bytes + skip, &written);

    FileSystemEntry entry;
    IFileAdapter::BindEntry(entry, m_DirectoryFile, false, kMemTempAlloc);
    if (ParseDirectoryFrom(entry))
    {
        m_DirectoryRead.store(true, std::memory_order_release);
        DeleteWithLabel(m_DirectoryFile, kMemFile);
        m_DirectoryFile = nullptr;
    }
}
