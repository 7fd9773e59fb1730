/*
 * Reads and writes an archive's header, blocks table and directory, and computes from a header
 * where those parts lie. Numbers are big-endian and texts end with a zero byte. The readers
 * defined here return 0 on success, 1 when bytes could not be read and -1 when the content is
 * refused, and they hand an inner result on unchanged. ReadArchiveSignature has to run before
 * ReadRovedFSHeader, which relies on the signature and flags it leaves in the header. Writers
 * gather a whole part in memory and write it with one call.
 */
#include "Runtime/Files/Archive/ArchiveFormat.h"

#include "Runtime/Files/Archive/LegacyArchive.h"
#include "Runtime/Files/FileAccessor.h"

#include <cstring>

namespace
{
// Collects big-endian fields and writes them with one call.
class BigEndianBuffer
{
public:
    void U16(uint16_t value) { Number(value, 2); }
    void U32(uint32_t value) { Number(value, 4); }
    void U64(uint64_t value) { Number(value, 8); }
    // The extra byte copied is the terminating zero that ReadArchiveText stops at, so "ab" takes
    // three bytes. A zero inside the text would end it early when read back.
    void Text(const std::string& text) { m_Bytes.insert(m_Bytes.end(), text.c_str(), text.c_str() + text.size() + 1); }
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }
    bool WriteTo(FileAccessor& file) const
    {
        uint64_t written = 0;
        // A partial write counts as a failure.
        return file.Write(m_Bytes.size(), m_Bytes.data(), &written) && written == m_Bytes.size();
    }

private:
    void Number(uint64_t value, int size)
    {
        // Highest byte first: 0x1234 in two bytes is written as 0x12, then 0x34.
        for (int i = size - 1; i >= 0; --i)
            m_Bytes.push_back(uint8_t(value >> (8 * i)));
    }
    std::vector<uint8_t> m_Bytes;
};

int ReadNumber(FileAccessor& file, uint64_t& value, int size)
{
    // Bounds the size to 8 bytes; the callers ask for 2, 4 or 8.
    uint8_t bytes[8];
    if (ReadArchiveBytes(file, bytes, uint64_t(size)) != 0)
        return 1;
    value = 0;
    // Each step moves the earlier bytes up by eight bits: 0x12 and 0x34 become 0x1234. After a
    // failed read this is not reached and the value stays as the caller had it.
    for (int i = 0; i < size; ++i)
        value = value << 8 | bytes[i];
    return 0;
}
} // namespace

int ReadArchiveBytes(FileAccessor& file, void* buffer, uint64_t size)
{
    // Nothing to read is there whatever the file holds (a local file's read of no
    // bytes fails, a memory file's succeeds).
    if (size == 0)
        return 0;
    uint64_t count = 0;
    // A short read is a failure too, so a caller never sees a partly filled buffer reported as
    // success.
    if (!file.Read(size, buffer, &count) || count != size)
        return 1;
    return 0;
}

int ReadArchiveU16(FileAccessor& file, uint16_t& value)
{
    uint64_t wide = 0;
    int result = ReadNumber(file, wide, 2);
    // Assigned even when the read failed, in which case the caller's value becomes 0; only the
    // result tells that from a stored 0.
    value = uint16_t(wide);
    return result;
}

int ReadArchiveU32(FileAccessor& file, uint32_t& value)
{
    uint64_t wide = 0;
    int result = ReadNumber(file, wide, 4);
    value = uint32_t(wide);
    return result;
}

int ReadArchiveU64(FileAccessor& file, uint64_t& value)
{
    return ReadNumber(file, value, 8);
}

int ReadArchiveText(FileAccessor& file, std::string& text)
{
    text.clear();
    for (;;)
    {
        // Read byte by byte so that the file position ends right behind the zero, where the next
        // field starts.
        char c;
        uint64_t count = 0;
        if (!file.Read(1, &c, &count) || count != 1)
            return 1;
        if (c == '\0')
            return 0;
        // Tested after the check for the zero byte, so a text of exactly the maximum length is
        // accepted and one more character is refused. This bounds the memory that a file without a
        // zero byte can claim.
        if (text.size() == kMaxArchiveTextLength)
            return -1;
        text.push_back(c);
    }
}

int ReadArchiveSignature(FileAccessor& file, ArchiveStorageHeader& header)
{
    int result = ReadArchiveText(file, header.signature);
    if (result != 0)
        return result;
    if (header.signature == kRovedFSSignature)
        return 0;
    if (header.signature == kRovedWebSignature)
    {
        // The version is only peeked at to tell the two layouts behind this signature apart. The
        // position is restored because the version belongs to the fields that follow and has to be
        // read again.
        uint64_t position = file.Tell();
        uint32_t version = 0;
        if (ReadArchiveU32(file, version) != 0)
            return 1;
        if (!file.Seek(int64_t(position), kFileOriginBegin))
            return 1;
        header.flags &= ~0x7Fu;
        if (version == kArchiveFormatVersion)
        {
            // A RovedFS archive written with the older signature.
            header.signature = kRovedFSSignature;
            header.flags |= kArchiveOldWebSignature;
        }
        return 0;
    }
    if (header.signature == kRovedRawSignature || header.signature == kRovedArchiveSignature)
    {
        // These signatures bring no flags field of their own through this reader, so the low seven
        // bits are cleared and the directory flag is set by hand.
        header.flags = (header.flags & ~0x7Fu) | kArchiveHasDirectory;
        return 0;
    }
    return -1;
}

int ReadRovedFSHeader(FileAccessor& file, ArchiveStorageHeader& header)
{
    if (header.signature != kRovedFSSignature)
        return -1;
    int result;
    if ((result = ReadArchiveU32(file, header.formatVersion)) != 0)
        return result;
    // Older versions are accepted; only a newer one is refused.
    if (header.formatVersion > kArchiveFormatVersion)
        return -1;
    if ((result = ReadArchiveText(file, header.playerVersion)) != 0)
        return result;
    if ((result = ReadArchiveText(file, header.engineVersion)) != 0)
        return result;
    if ((result = ReadArchiveU64(file, header.archiveSize)) != 0)
        return result;
    if ((result = ReadArchiveU32(file, header.compressedBlocksInfoSize)) != 0)
        return result;
    if ((result = ReadArchiveU32(file, header.uncompressedBlocksInfoSize)) != 0)
        return result;
    // Compression may leave the size unchanged but must not enlarge it.
    if (header.uncompressedBlocksInfoSize < header.compressedBlocksInfoSize)
        return -1;
    uint32_t flags = 0;
    if ((result = ReadArchiveU32(file, flags)) != 0)
        return result;
    // The old-signature bit describes how this file was read, so the stored copy of it is ignored
    // and the one set by ReadArchiveSignature is kept. GetArchiveHeaderSize would be one byte off
    // without it.
    header.flags = (flags & ~uint32_t(kArchiveOldWebSignature)) | (header.flags & kArchiveOldWebSignature);

    // A blocks info too large for any real archive is refused before anything is
    // allocated for it.
    if (header.uncompressedBlocksInfoSize > kMaxBlocksInfoSize)
        return -1;
    // A blocks info reaching past the bytes the archive states it has is read as a
    // file that ended early: a stream arriving in pieces sees exactly this, and the
    // bytes to come decide.
    if (header.archiveSize != 0 &&
        GetArchiveHeaderSize(header) + uint64_t(header.compressedBlocksInfoSize) > header.archiveSize)
        return 1;
    return 0;
}

bool WriteRovedFSHeader(FileAccessor& file, const ArchiveStorageHeader& header)
{
    BigEndianBuffer buffer;
    buffer.Text(header.signature);
    buffer.U32(header.formatVersion);
    buffer.Text(header.playerVersion);
    buffer.Text(header.engineVersion);
    buffer.U64(header.archiveSize);
    buffer.U32(header.compressedBlocksInfoSize);
    buffer.U32(header.uncompressedBlocksInfoSize);
    // The signature is written as held in memory, so the bit that marks the longer one on disk
    // must not go out with it.
    buffer.U32(header.flags & ~uint32_t(kArchiveOldWebSignature));
    return buffer.WriteTo(file);
}

int ReadBlocksTable(FileAccessor& file, ArchiveBlocksTable& table, uint64_t available)
{
    int result;
    if ((result = ReadArchiveBytes(file, table.hash, kArchiveHashSize)) != 0)
        return result;
    uint32_t count = 0;
    if ((result = ReadArchiveU32(file, count)) != 0)
        return result;
    // A block takes 4 + 4 + 2 = 10 bytes, so a count of 3 needs the hash, 4 and 30 bytes. Checking
    // against the available bytes before the reserve keeps a damaged count from causing a huge
    // allocation; the 64-bit product cannot wrap.
    if (kArchiveHashSize + 4 + uint64_t(count) * 10 > available)
        return -1;
    table.blocks.clear();
    table.blocks.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        StorageBlock block;
        if ((result = ReadArchiveU32(file, block.uncompressedSize)) != 0 ||
            (result = ReadArchiveU32(file, block.compressedSize)) != 0 ||
            (result = ReadArchiveU16(file, block.flags)) != 0)
            return result;
        // A read that fails midway leaves the blocks gathered so far in the table, so it must not
        // be used unless the result is 0.
        table.blocks.push_back(block);
    }
    return 0;
}

bool WriteBlocksTable(FileAccessor& file, const ArchiveBlocksTable& table)
{
    BigEndianBuffer buffer;
    // The field order and widths here must stay those of ReadBlocksTable and of GetBlocksInfoSize.
    buffer.Bytes(table.hash, kArchiveHashSize);
    buffer.U32(uint32_t(table.blocks.size()));
    for (const StorageBlock& block : table.blocks)
    {
        buffer.U32(block.uncompressedSize);
        buffer.U32(block.compressedSize);
        buffer.U16(block.flags);
    }
    return buffer.WriteTo(file);
}

int ReadArchiveDirectory(FileAccessor& file, const ArchiveStorageHeader& header, std::vector<ArchiveNode>& nodes,
                         uint64_t available)
{
    if (header.signature == kRovedArchiveSignature)
        return -1;
    // Legacy streams have a directory layout of their own; the available size is not passed on to
    // its reader.
    if (header.IsLegacyStream())
        return ReadLegacyDirectory(file, nodes);

    int result;
    uint32_t count = 0;
    if ((result = ReadArchiveU32(file, count)) != 0)
        return result;
    // The smallest node takes 8 + 8 + 4 bytes and the zero of an empty path, 21 in all. A count of
    // 2 therefore needs at least 4 + 42 = 46 bytes, and an impossible count is refused before
    // memory is reserved.
    if (4 + uint64_t(count) * 21 > available)
        return -1;
    nodes.clear();
    nodes.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveNode node;
        if ((result = ReadArchiveU64(file, node.offset)) != 0 || (result = ReadArchiveU64(file, node.size)) != 0 ||
            (result = ReadArchiveU32(file, node.flags)) != 0 || (result = ReadArchiveText(file, node.path)) != 0)
            return result;
        nodes.push_back(std::move(node));
    }
    return 0;
}

bool WriteArchiveDirectory(FileAccessor& file, const std::vector<ArchiveNode>& nodes)
{
    BigEndianBuffer buffer;
    // Mirrors the node loop of ReadArchiveDirectory: count first, then offset, size, flags and
    // path for each node.
    buffer.U32(uint32_t(nodes.size()));
    for (const ArchiveNode& node : nodes)
    {
        buffer.U64(node.offset);
        buffer.U64(node.size);
        buffer.U32(node.flags);
        buffer.Text(node.path);
    }
    return buffer.WriteTo(file);
}

uint64_t GetArchiveHeaderSize(const ArchiveStorageHeader& header)
{
    // The 27 bytes are three text terminators, four 32-bit fields and the 64-bit archive size: 3 +
    // 16 + 8. With version texts of 5 and 6 characters and the signature "RovedFS", the header
    // takes 7 + 5 + 6 + 27 = 45 bytes.
    uint64_t size = header.signature.size() + header.playerVersion.size() + header.engineVersion.size() + 27;
    // Read as "RovedWeb": the signature on disk is one character longer than the
    // "RovedFS" kept in memory, and the blocks info follows the header directly.
    if (header.flags & kArchiveOldWebSignature)
        size += 1;
    return size;
}

uint64_t GetBlocksInfoOffset(const ArchiveStorageHeader& header)
{
    if (header.flags & kArchiveBlocksInfoAtEnd)
    {
        // An archive size of 0 means the end is not known, and one below the info size would make
        // the subtraction wrap. UINT64_MAX tells callers that there is no offset. Otherwise 1000
        // bytes with an info of 80 put it at 920.
        if (header.archiveSize == 0 || header.archiveSize < header.compressedBlocksInfoSize)
            return UINT64_MAX;
        return header.archiveSize - header.compressedBlocksInfoSize;
    }
    return GetArchiveHeaderSize(header);
}

uint64_t GetArchiveDataOffset(const ArchiveStorageHeader& header)
{
    if (header.signature != kRovedFSSignature)
        return header.compressedBlocksInfoSize; // the legacy formats keep their data offset there
    // With the blocks info at the end, the data follows the header directly; otherwise the
    // compressed info lies between them, so a header of 45 and an info of 80 put the data at 125.
    if (header.flags & kArchiveBlocksInfoAtEnd)
        return GetArchiveHeaderSize(header);
    return GetArchiveHeaderSize(header) + header.compressedBlocksInfoSize;
}

uint64_t GetArchiveBytesNeeded(const ArchiveStorageHeader& header)
{
    // For a legacy stream this field is the data offset, so the answer covers everything ahead of
    // the data.
    if (header.IsLegacyStream())
        return header.compressedBlocksInfoSize;
    uint64_t offset = GetBlocksInfoOffset(header);
    // Here 0 stands for an amount that cannot be told, not for an archive that needs nothing.
    if (offset == UINT64_MAX)
        return 0;
    // With the info at the end this comes to the whole archive: 920 + 80 = 1000.
    return offset + header.compressedBlocksInfoSize;
}

uint64_t GetBlocksInfoSize(size_t blockCount, const std::vector<ArchiveNode>& nodes)
{
    // Adds up what WriteBlocksTable and WriteArchiveDirectory produce, uncompressed, and has to
    // change with them. Two blocks and one node with a path of 5 characters give the hash size
    // plus 4 + 20 + 4 + 26 = 54 bytes.
    uint64_t size = kArchiveHashSize + 4 + 10 * uint64_t(blockCount) + 4;
    for (const ArchiveNode& node : nodes)
        size += 21 + node.path.size();
    return size;
}
