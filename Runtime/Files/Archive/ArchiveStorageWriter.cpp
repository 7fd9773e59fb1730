/*
 * Packs byte runs into an archive on disk block by block, keeping the table that describes them in
 * memory until the end. Calls go Open, BeginBlock or BeginStreamedBlock, AddData, then Finish;
 * AddNode just records ranges and may come anywhere between Open and Finish. Both block kinds pass
 * through BeginKind and EndKind, with m_Current as the entry being built and m_Compressor kept
 * while the method stays the same. FlushBlock and WriteStreamPiece advance the CRC, m_DataSize and
 * the table together, and Finish relies on these totals to place and check everything.
 */
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/Compression.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <algorithm>

namespace
{
// Level for the blocks info, and the value m_Level holds until BeginKind replaces it.
constexpr uint32_t kDefaultLevel = 5;
// Room for the output of one CompressStreamChunk call; longer output comes out over several rounds
// of the loop in WriteStreamPiece.
constexpr uint64_t kStreamOutputSize = 0x20000;
constexpr uint64_t kCopyPieceSize = 0x8000;
constexpr uint64_t kMaxBlockEntrySize = 0xFFFFFFFF;
constexpr uint32_t kBlocksInfoCompression = kCompressionLz4HC;
} // namespace

// ---- Opening ----

ArchiveStorageWriter::ArchiveStorageWriter()
    : m_BlocksInfoFirst(false), m_UncompressedTotal(0), m_DataSize(0), m_HeaderAndInfoSize(0), m_Crc(CRCBegin()),
      m_Level(kDefaultLevel), m_BlockSize(0), m_Compressor(nullptr), m_StreamState(nullptr),
      m_Pending(kMemDynamicArray), m_Packed(kMemDynamicArray), m_BlockOpen(false)
{
}

ArchiveStorageWriter::~ArchiveStorageWriter()
{
    // The stream state belongs to the compressor, so it has to be ended before that compressor is
    // deleted.
    if (m_Compressor != nullptr && m_StreamState != nullptr)
        m_Compressor->EndStream(m_StreamState);
    DeleteCompressor(m_Compressor, kMemFile);
}

bool ArchiveStorageWriter::Open(const char* path, bool blocksInfoFirst)
{
    m_Path = path;
    m_BlocksInfoFirst = blocksInfoFirst;
    m_NodeNames.clear();
    m_NodeRanges.clear();
    m_Nodes.clear();
    m_Table = ArchiveBlocksTable();
    m_Header = ArchiveStorageHeader();
    if (!blocksInfoFirst)
        m_Header.flags |= kArchiveBlocksInfoAtEnd;
    m_UncompressedTotal = m_DataSize = m_HeaderAndInfoSize = 0;
    m_Crc = CRCBegin();
    m_Pending.clear();

    m_TemporaryPath = AppendPathExtension(m_Path, "tmp");
    const std::string& target = blocksInfoFirst ? m_TemporaryPath : m_Path;
    ROVED_CHECK(m_File.OpenPath(target.c_str(), kFileWriteMode), false, "Unable to open archive file for writing: '%s'",
                target.c_str());
    // In direct mode the data starts right behind the header, so its space is reserved now and
    // filled by Finish once the sizes are known. The temporary file gets no such gap: it holds
    // nothing but block data, which CopyTemporaryData compares with m_DataSize.
    if (!blocksInfoFirst)
    {
        ROVED_CHECK(m_File.SetLength(GetArchiveHeaderSize(m_Header)) && m_File.Seek(0, kFileOriginEnd), false,
                    "Unable to reserve header in the archive file: '%s'", m_Path.c_str());
    }
    return true;
}

// ---- Blocks ----

bool ArchiveStorageWriter::BeginBlock(uint32_t method, uint32_t level, uint32_t blockSize)
{
    return BeginKind(false, method, level, blockSize);
}

bool ArchiveStorageWriter::BeginStreamedBlock(uint32_t method, uint32_t level)
{
    return BeginKind(true, method, level, kStreamedBlockSize);
}

bool ArchiveStorageWriter::BeginKind(bool streamed, uint32_t method, uint32_t level, uint32_t blockSize)
{
    // Switching kinds closes the running block first, while m_Current, m_Compressor and m_Pending
    // still describe it. The first call has nothing to close, and EndKind would refuse it.
    if (m_BlockOpen && !EndKind(true))
        return false;

    if (m_Compressor != nullptr)
    {
        bool sameMethod = m_Compressor->GetCompressionMethod() == method;
        // An unchanged method keeps the compressor, and a streamed block hands the existing state
        // to BeginStream again. If that fails, only the state is dropped and the BeginStream
        // further down tries again from null; a different method drops both. Changing to
        // kCompressionNone therefore ends with no compressor, which the write functions take as a
        // request to store.
        bool keep = sameMethod && (!streamed || m_Compressor->BeginStream(&m_StreamState, int32_t(level)));
        if (!keep)
        {
            if (m_StreamState != nullptr)
                m_Compressor->EndStream(m_StreamState);
            m_StreamState = nullptr;
            if (!sameMethod)
            {
                DeleteCompressor(m_Compressor, kMemFile);
                m_Compressor = nullptr;
            }
        }
    }
    m_BlockSize = blockSize;
    m_Level = level;
    if (method != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(method, kMemFile);
        if (m_Compressor == nullptr)
            return false;
    }
    if (streamed && m_StreamState == nullptr && m_Compressor != nullptr &&
        !m_Compressor->BeginStream(&m_StreamState, int32_t(level)))
        return false;

    // For plain blocks m_Current is a template that FlushBlock copies; for a stream it is the
    // running tally that WriteStreamPiece adds to. IsStreamed reads its streamed bit, so the flags
    // set here choose the path taken by AddData and EndKind.
    m_Current = StorageBlock();
    m_Current.flags = uint16_t((streamed ? kBlockStreamed : 0) | (method & kBlockCompressionMask));
    m_BlockOpen = true;
    return true;
}

// ---- Data ----

bool ArchiveStorageWriter::AddData(const void* data, uint64_t size)
{
    ROVED_CHECK(m_BlockOpen, false, "BeginBlock must be called before adding any data to the archive '%s'!",
                m_Path.c_str());
    const uint8_t* bytes = static_cast<const uint8_t*>(data);

    if (IsStreamed())
    {
        // m_Pending serves plain blocks. EndKind passes it to WriteStreamPiece, so bytes left in
        // it would land behind the streamed data, out of order.
        ROVED_CHECK(m_Pending.empty(), false, "Compression buffer must not be used for the streamed block!");
        // A block entry counts at most 32 bits of bytes: a longer stream goes on in
        // a new block.
        while (size > 0)
        {
            // With 0xFFFFFFF0 bytes counted and 0x20 more coming, room is 0xF: those 15 bytes are
            // written as final, which records the entry and resets the tally, and the other 17
            // count towards the next entry.
            uint64_t room = kMaxBlockEntrySize - m_Current.uncompressedSize;
            uint64_t piece = std::min(size, room);
            if (!WriteStreamPiece(bytes, piece, piece == room))
                return false;
            bytes += piece;
            size -= piece;
        }
        return true;
    }

    while (size > 0)
    {
        // Takes what still fits into the current block. With a block size of 100, 30 bytes pending
        // and 250 coming, the steps are 70 (fills and flushes m_Pending), 100 (a whole block, not
        // copied) and 80 (kept for the next call or EndKind).
        uint64_t step = std::min(size, m_BlockSize - m_Pending.size());
        if (m_Pending.empty() && step == m_BlockSize)
        {
            // A whole block straight from the caller's memory.
            if (!FlushBlock(bytes, step))
                return false;
        }
        else
        {
            m_Pending.insert(m_Pending.end(), bytes, bytes + step);
            if (m_Pending.size() == m_BlockSize)
            {
                if (!FlushBlock(m_Pending.data(), m_Pending.size()))
                    return false;
                m_Pending.clear();
            }
        }
        bytes += step;
        size -= step;
    }
    return true;
}

// Writes one plain block and appends its entry. Entries are given sizes and no offsets here, so
// their order in the table must be the order of writing.
bool ArchiveStorageWriter::FlushBlock(const uint8_t* data, uint64_t size)
{
    // EndKind passes whatever is left, which is nothing when the data ended on a block boundary;
    // that must not add an empty entry.
    if (size == 0)
        return true;
    // The checksum runs over the uncompressed bytes, so the same data gives the same value
    // whatever method or block size is used.
    m_Crc = CRCFeed(m_Crc, data, size_t(size));

    const uint8_t* output = data;
    uint64_t outputSize = size;
    uint32_t method = kCompressionNone;
    if (m_Compressor != nullptr)
    {
        // The buffer is no larger than the input, since a result that is not smaller is dropped
        // anyway. A failed Compress is no error either: output, outputSize and method then keep
        // their values for storing the bytes as they are.
        m_Packed.resize_uninitialized(size_t(size));
        size_t packedSize = size_t(size);
        if (m_Compressor->Compress(data, size_t(size), m_Packed.data(), &packedSize, int32_t(m_Level)) &&
            packedSize < size)
        {
            output = m_Packed.data();
            outputSize = packedSize;
            method = m_Compressor->GetCompressionMethod();
        }
    }

    uint64_t written = 0;
    ROVED_CHECK(m_File.Write(outputSize, output, &written) && written == outputSize, false,
                "Failed to write compressed chunk to the archive '%s'!", m_Path.c_str());
    m_UncompressedTotal += size;
    m_DataSize += outputSize;
    StorageBlock block = m_Current;
    block.uncompressedSize = uint32_t(size);
    block.compressedSize = uint32_t(outputSize);
    // Records the method really used, which can differ from block to block: 1000 bytes packed to
    // 600 carry the compressor's method, 1000 packed to 1000 carry kCompressionNone.
    block.flags = uint16_t((m_Current.flags & ~kBlockCompressionMask) | method);
    m_Table.blocks.push_back(block);
    return true;
}

bool ArchiveStorageWriter::WriteStreamPiece(const uint8_t* data, uint64_t size, bool final)
{
    // An empty piece matters only as the final one, when output still held by the compressor has
    // to come out.
    if (size == 0 && !final)
        return true;
    m_Crc = CRCFeed(m_Crc, data, size_t(size));

    uint64_t bytesWritten = 0;
    if (m_Compressor == nullptr)
    {
        uint64_t written = 0;
        ROVED_CHECK(size == 0 || (m_File.Write(size, data, &written) && written == size), false,
                    "Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
        bytesWritten = size;
    }
    else
    {
        m_Packed.resize_uninitialized(kStreamOutputSize);
        uint64_t consumed = 0;
        for (;;)
        {
            // Both sizes go in as available and come back as used: input bytes consumed, output
            // bytes produced. A call may take just part of the input, so consumed moves on by what
            // was reported.
            size_t inputSize = size_t(size - consumed);
            size_t outputSize = kStreamOutputSize;
            // The end is announced only in a call with no input left, so a non-empty final piece
            // needs at least one more call after its last byte is taken.
            bool endOfInput = consumed == size;
            ROVED_CHECK(m_Compressor->CompressStreamChunk(m_StreamState, data + consumed, &inputSize, m_Packed.data(),
                                                          &outputSize, endOfInput && final),
                        false, "Failed to compress stream when creating archive '%s'!", m_Path.c_str());
            uint64_t written = 0;
            ROVED_CHECK(outputSize == 0 ||
                            (m_File.Write(outputSize, m_Packed.data(), &written) && written == outputSize),
                        false, "Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
            consumed += inputSize;
            bytesWritten += outputSize;
            if (consumed < size)
                continue;
            // A piece that is not final is done once its input is taken, even if the compressor
            // still holds output back. A final piece goes on until an empty call yields no output;
            // stopping sooner could cut off the end of the stream.
            if (!final || (inputSize == 0 && outputSize == 0))
                break;
        }
    }

    m_UncompressedTotal += size;
    m_DataSize += bytesWritten;
    m_Current.uncompressedSize += uint32_t(size);
    m_Current.compressedSize += uint32_t(bytesWritten);
    // The entry enters the table only now, with the sums of all its pieces. The tally restarts at
    // zero because AddData may go on in another entry with the same flags.
    if (final && m_Current.uncompressedSize > 0)
    {
        m_Table.blocks.push_back(m_Current);
        m_Current.uncompressedSize = 0;
        m_Current.compressedSize = 0;
    }
    return true;
}

bool ArchiveStorageWriter::EndKind(bool final)
{
    ROVED_CHECK(m_BlockOpen, false, "BeginBlock must be called before adding any data to the archive '%s'!",
                m_Path.c_str());
    // The last plain block may be shorter than m_BlockSize. For a stream m_Pending is empty, so
    // the call below adds no bytes and just hands on final.
    if (!IsStreamed())
    {
        bool flushed = FlushBlock(m_Pending.data(), m_Pending.size());
        m_Pending.clear();
        return flushed;
    }
    return WriteStreamPiece(m_Pending.data(), m_Pending.size(), final);
}

// ---- Nodes ----

bool ArchiveStorageWriter::AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size)
{
    ROVED_CHECK(m_NodeNames.count(path) == 0, false, "Node '%s' already exists in the archive", path);
    // Saturates instead of wrapping: a range reaching past the 64-bit limit would otherwise get a
    // small end and miss its neighbours.
    uint64_t end = size > UINT64_MAX - offset ? UINT64_MAX : offset + size;
    // Empty nodes take no part in the range check or in m_NodeRanges, so several of them may share
    // an offset.
    if (size > 0)
    {
        // Non-empty ranges never overlap each other, so only the nearest neighbours
        // on either side can overlap the new one.
        auto after = m_NodeRanges.lower_bound(offset);
        const ArchiveNode* overlapping = nullptr;
        // For a new range from 10 to 15, a node starting at 12 overlaps, and so does an earlier
        // one ending at 11; a node that starts at 15 or ends at 10 merely touches it and passes.
        if (after != m_NodeRanges.end() && after->first < end)
            overlapping = &m_Nodes[after->second];
        if (overlapping == nullptr && after != m_NodeRanges.begin())
        {
            const ArchiveNode& before = m_Nodes[std::prev(after)->second];
            if (before.offset + before.size > offset)
                overlapping = &before;
        }
        ROVED_CHECK(overlapping == nullptr, false, "Node '%s' overlaps with existing node '%s' in the archive", path,
                    overlapping->path.c_str());
    }
    // Both checks come before this point, so a refused node changes nothing. The index ties the
    // two maps to m_Nodes and stays valid because nodes are only appended until Open clears all
    // three.
    uint32_t index = uint32_t(m_Nodes.size());
    m_Nodes.push_back(ArchiveNode{offset, size, flags, path});
    m_NodeNames[path] = index;
    if (size > 0)
        m_NodeRanges[offset] = index;
    return true;
}

// ---- Finishing ----

bool ArchiveStorageWriter::WriteBlocksInfo()
{
    // This size must agree with what the two write calls below produce, because the whole buffer
    // is compressed and stored, not a measured length.
    uint64_t size = GetBlocksInfoSize(m_Table.blocks.size(), m_Nodes);
    uint8_t* buffer = static_cast<uint8_t*>(ROVED_MALLOC(kMemTempAlloc, size));
    bool built;
    {
        // A file view over the buffer lets the table and directory writers work through a
        // FileAccessor as on a real file. View and accessor end with this scope, before the buffer
        // is read and freed.
        FileSystemEntry view;
        CreateMemoryFileEntry(view, kMemTempAlloc, kFileReadWriteMode, buffer, size, false);
        FileAccessor accessor;
        built = accessor.Open(view, kFileWriteMode) && accessor.SetLength(0) && WriteBlocksTable(accessor, m_Table) &&
                WriteArchiveDirectory(accessor, m_Nodes);
        accessor.Close();
    }
    if (!built)
    {
        ROVED_FREE(kMemTempAlloc, buffer);
        return false;
    }

    const uint8_t* output = buffer;
    uint64_t outputSize = size;
    bool compressed = false;
    uint8_t* packed = nullptr;
    if (ICompressor* compressor = CreateCompressor(kBlocksInfoCompression, kMemTempAlloc))
    {
        packed = static_cast<uint8_t*>(ROVED_MALLOC(kMemTempAlloc, size));
        size_t packedSize = size_t(size);
        if (compressor->Compress(buffer, size_t(size), packed, &packedSize, int32_t(kDefaultLevel)) &&
            packedSize < size)
        {
            output = packed;
            outputSize = packedSize;
            compressed = true;
        }
        DeleteCompressor(compressor, kMemTempAlloc);
    }

    uint64_t written = 0;
    bool complete = m_File.Write(outputSize, output, &written) && written == outputSize;
    // The low seven bits are replaced by the method of the blocks info, 0 when packing did not
    // make it smaller.
    m_Header.flags = (m_Header.flags & ~0x7Fu) | kArchiveHasDirectory | (compressed ? kBlocksInfoCompression : 0);
    m_Header.compressedBlocksInfoSize = uint32_t(written);
    m_Header.uncompressedBlocksInfoSize = uint32_t(size);
    // m_DataSize is final by now because Finish has closed the last block. With the blocks info
    // first, the data is counted here although it still sits in the temporary file.
    m_Header.archiveSize = written + GetArchiveHeaderSize(m_Header) + m_DataSize;
    ROVED_FREE(kMemTempAlloc, buffer);
    if (packed != nullptr)
        ROVED_FREE(kMemTempAlloc, packed);
    return complete;
}

bool ArchiveStorageWriter::CopyTemporaryData()
{
    FileAccessor temporary;
    ROVED_CHECK(temporary.OpenPath(m_TemporaryPath.c_str(), kFileReadMode), false,
                "Unable to open temporary archive file for reading: '%s'", m_TemporaryPath.c_str());
    void* buffer = ROVED_MALLOC(kMemTempAlloc, kCopyPieceSize);
    uint64_t copied = 0;
    // End of file, a read error and a failed or short write all just leave the loop; comparing
    // copied with m_DataSize afterwards tells success from failure.
    for (;;)
    {
        uint64_t read = 0;
        if (!temporary.Read(kCopyPieceSize, buffer, &read) || read == 0)
            break;
        uint64_t written = 0;
        if (!m_File.Write(read, buffer, &written))
            break;
        copied += written;
        if (written < read)
            break;
    }
    ROVED_FREE(kMemTempAlloc, buffer);
    temporary.Close();
    ROVED_CHECK(copied == m_DataSize, false, "Copying data failed when creating archive file: '%s'", m_Path.c_str());
    // Reached only after a complete copy; on a mismatch the temporary file stays.
    FileSystemEntry(m_TemporaryPath.c_str()).Delete(true);
    return true;
}

bool ArchiveStorageWriter::Finish(uint32_t* crc)
{
    // Has to come first: the last block still adds to m_DataSize and to the table, and the blocks
    // info needs both.
    ROVED_CHECK(EndKind(true), false, "Unable to process final block of to archive file: '%s'", m_Path.c_str());
    uint64_t headerSize = GetArchiveHeaderSize(m_Header);

    if (m_BlocksInfoFirst)
    {
        ROVED_CHECK(m_File.Close(), false, "Failed to close temporary archive file: '%s'", m_Path.c_str());
        ROVED_CHECK(m_File.OpenPath(m_Path.c_str(), kFileWriteMode), false,
                    "Unable to open final archive file for writing: %s", m_Path.c_str());
        ROVED_CHECK(m_File.SetLength(headerSize) && m_File.Seek(0, kFileOriginEnd), false,
                    "Unable to reserve header in the archive file: '%s'", m_Path.c_str());
    }

    uint32_t finalCrc = CRCDone(m_Crc);
    ROVED_CHECK(WriteBlocksInfo(), false, "Unable to write directory to archive file: '%s'", m_Path.c_str());
    // The copy continues at the position where the blocks info ended, so nothing may seek in
    // m_File between the two.
    if (m_BlocksInfoFirst)
    {
        m_Header.flags &= ~uint32_t(kArchiveBlocksInfoAtEnd);
        if (!CopyTemporaryData())
            return false;
    }

    // The header is written last because its sizes and flags are known only now. It fills the
    // space reserved at the start and must not outgrow it, or it would overwrite what follows.
    ROVED_CHECK(m_File.Seek(0, kFileOriginBegin), false, "Unable to seek archive file: '%s'", m_Path.c_str());
    ROVED_CHECK(WriteRovedFSHeader(m_File, m_Header), false, "Unable to write header to archive file: '%s'",
                m_Path.c_str());

    // With a header of 64 bytes, 200 of blocks info and 10000 of data, the file must be 10264
    // bytes long.
    uint64_t expected = m_DataSize + headerSize + m_Header.compressedBlocksInfoSize;
    uint64_t actual = m_File.GetLength();
    ROVED_CHECK(actual == expected, false, "Mismatching archive size: '%s'. Expected %llu, got %llu", m_Path.c_str(),
                (unsigned long long)expected, (unsigned long long)actual);
    ROVED_CHECK(m_File.Close(), false, "Failed to close archive file: '%s'", m_Path.c_str());

    // This value and the caller's crc are set only after the file has been checked and closed; a
    // failure before leaves both untouched.
    m_HeaderAndInfoSize = headerSize + m_Header.compressedBlocksInfoSize;
    if (crc != nullptr)
        *crc = finalCrc;
    return true;
}
