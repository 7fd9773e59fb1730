/*
 * Parses older archive headers into the header, block table and node structures of
 * ArchiveFormat.h. The caller puts the signature into header.signature first; the header readers
 * return 0 on success, 1 for a failed read or an inconsistent count, and -1 for data that is no
 * container they accept, while codes from ReadArchiveText are passed on. ReadRovedArchive builds
 * on ReadLegacyHeader and ReadLegacyDirectory for the stored variant. Apart from explicit seeks
 * reading is sequential, so even fields of no interest must be read.
 */
#include "Runtime/Files/Archive/LegacyArchive.h"

#include "Runtime/Files/Compression.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/PathUtility.h"

namespace
{
constexpr uint32_t kRovedArchiveFormatVersion = 5;

// Gives 0 at or past the end; a bare unsigned subtraction would wrap to a huge number there and
// defeat the count checks made with it.
uint64_t BytesLeft(FileAccessor& file)
{
    uint64_t length = file.GetLength();
    uint64_t position = file.Tell();
    return length > position ? length - position : 0;
}
} // namespace

bool IsArchiveSignature(FileAccessor& file)
{
    std::string text;
    text.reserve(64);
    // Reads up to the first zero byte or the end of the data and leaves the position there. The
    // length test keeps a large file without zero bytes from being read through.
    for (;;)
    {
        char c;
        uint64_t count = 0;
        if (!file.Read(1, &c, &count) || count != 1 || c == '\0')
            break;
        if (text.size() > 64)
            return false; // longer than any signature
        text.push_back(c);
    }
    return text == kRovedFSSignature || text == kRovedWebSignature || text == kRovedRawSignature ||
           text == kRovedArchiveSignature;
}

uint32_t GetLegacyNodeFlags(const std::string& path)
{
    // Only the last path component counts: "data.v1/level0" has no extension and gets the flag,
    // "level0.resource" does not.
    std::string extension = GetPathExtension(GetLastPathComponent(path));
    if (extension.empty() || extension == "assets" || extension == "sharedAssets")
        return kArchiveNodeSerializedFile;
    return 0;
}

int ReadLegacyHeader(FileAccessor& file, ArchiveStorageHeader& header, ArchiveBlocksTable& table)
{
    bool web = header.signature == kRovedWebSignature;
    if (!web && header.signature != kRovedRawSignature)
        return -1;

    uint32_t streamVersion = 0;
    uint32_t ignored = 0;
    if (ReadArchiveU32(file, streamVersion) != 0)
        return 1;
    header.formatVersion = streamVersion;
    int result;
    if ((result = ReadArchiveText(file, header.playerVersion)) != 0 ||
        (result = ReadArchiveText(file, header.engineVersion)) != 0)
        return result;
    // The version decides which fields exist: the hash and a u32 from 4 on, the file size from 2,
    // another u32 from 3. A wrong condition would shift every later read.
    if (streamVersion >= 4)
    {
        uint8_t hash[kArchiveHashSize];
        if (ReadArchiveBytes(file, hash, sizeof(hash)) != 0 || ReadArchiveU32(file, ignored) != 0)
            return 1;
    }
    uint32_t headerSize = 0;
    uint32_t firstCount = 0;
    uint32_t pairCount = 0;
    if (ReadArchiveU32(file, ignored) != 0 || ReadArchiveU32(file, headerSize) != 0 ||
        ReadArchiveU32(file, firstCount) != 0 || ReadArchiveU32(file, pairCount) != 0)
        return 1;
    if (firstCount > pairCount)
        return 1;
    uint32_t compressedEnd = 0;
    uint32_t uncompressedEnd = 0;
    // The pairs are running end positions, so the last one gives the totals: (100, 300) and (250,
    // 900) become one block of 250 compressed and 900 uncompressed bytes. With no pairs both stay
    // 0.
    for (uint32_t i = 0; i < pairCount; ++i)
    {
        if (ReadArchiveU32(file, compressedEnd) != 0 || ReadArchiveU32(file, uncompressedEnd) != 0)
            return 1;
    }
    uint32_t fileSize = 0;
    if (streamVersion >= 2 && ReadArchiveU32(file, fileSize) != 0)
        return 1;
    if (streamVersion >= 3 && ReadArchiveU32(file, ignored) != 0)
        return 1;

    // fileSize is still 0 below version 2. Both info sizes take the header's size, which
    // ReadRovedArchive uses as the distance from the archive start to the directory.
    header.archiveSize = fileSize;
    header.compressedBlocksInfoSize = headerSize;
    header.uncompressedBlocksInfoSize = headerSize;
    header.flags = 0;
    StorageBlock block;
    block.uncompressedSize = uncompressedEnd;
    block.compressedSize = compressedEnd;
    block.flags = uint16_t(kBlockStreamed | (web ? uint32_t(kCompressionLzma) : 0u));
    table.blocks.assign(1, block);
    return 0;
}

int ReadLegacyDirectory(FileAccessor& file, std::vector<ArchiveNode>& nodes)
{
    uint32_t count = 0;
    if (ReadArchiveU32(file, count) != 0)
        return 1;
    // No room is reserved from the count: entries arrive as the bytes do, and a count
    // larger than the data ends in a short read.
    nodes.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveNode node;
        uint32_t offset = 0;
        uint32_t size = 0;
        int result = ReadArchiveText(file, node.path);
        if (result != 0)
            return result;
        if (ReadArchiveU32(file, offset) != 0 || ReadArchiveU32(file, size) != 0)
            return 1;
        node.offset = offset;
        node.size = size;
        // The entry stores no flags, so they are derived from the path.
        node.flags = GetLegacyNodeFlags(node.path);
        nodes.push_back(std::move(node));
    }
    return 0;
}

int ReadRovedArchive(FileAccessor& file, ArchiveStorageHeader& header, ArchiveBlocksTable& table,
                     std::vector<ArchiveNode>& nodes, uint64_t archiveOffset)
{
    // Stored data lets the directory be read in place. A "RovedWeb" archive, whose directory lies
    // inside the LZMA stream, gets -1 below.
    if (header.signature == kRovedRawSignature)
    {
        int result = ReadLegacyHeader(file, header, table);
        if (result != 0)
            return result;
        if (!file.Seek(int64_t(archiveOffset + header.compressedBlocksInfoSize), kFileOriginBegin))
            return 1;
        return ReadLegacyDirectory(file, nodes);
    }
    if (header.signature != kRovedArchiveSignature)
        return -1;

    uint64_t headerPosition = 0;
    if (ReadArchiveU64(file, headerPosition) != 0)
        return 1;
    // Seek takes a signed offset, so a position above INT64_MAX would turn negative in the cast.
    if (headerPosition > INT64_MAX || !file.Seek(int64_t(headerPosition), kFileOriginBegin))
        return 1;
    if (ReadArchiveU32(file, header.formatVersion) != 0)
        return 1;
    if (header.formatVersion != kRovedArchiveFormatVersion)
        return -1;
    int result;
    if ((result = ReadArchiveText(file, header.playerVersion)) != 0 ||
        (result = ReadArchiveText(file, header.engineVersion)) != 0)
        return result;
    uint8_t hash[kArchiveHashSize];
    uint32_t ignored = 0;
    uint32_t directoryPosition = 0;
    if (ReadArchiveBytes(file, hash, sizeof(hash)) != 0 || ReadArchiveU32(file, ignored) != 0 ||
        ReadArchiveU32(file, ignored) != 0 || ReadArchiveU32(file, directoryPosition) != 0)
        return 1;
    // The directory position counts from the header: 1000 and 50 lead to 1050.
    if (!file.Seek(int64_t(headerPosition + directoryPosition), kFileOriginBegin))
        return 1;

    uint32_t dataOffset = 0;
    uint32_t nodeCount = 0;
    if (ReadArchiveU32(file, dataOffset) != 0 || ReadArchiveU32(file, nodeCount) != 0)
        return 1;
    // The smallest node takes 21 bytes: 8 for the offset, 8 for the size, 4 for the flags and at
    // least 1 for the path. A count of 1000 needs 21000 bytes left, so an absurd count is refused
    // before reserve allocates for it. The 64-bit product cannot wrap.
    if (uint64_t(nodeCount) * 21 > BytesLeft(file))
        return -1;
    nodes.clear();
    nodes.reserve(nodeCount);
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        ArchiveNode node;
        if (ReadArchiveU64(file, node.offset) != 0 || ReadArchiveU64(file, node.size) != 0 ||
            ReadArchiveU32(file, node.flags) != 0)
            return 1;
        if ((result = ReadArchiveText(file, node.path)) != 0)
            return result;
        nodes.push_back(std::move(node));
    }

    uint32_t blockCount = 0;
    if (ReadArchiveU32(file, blockCount) != 0)
        return 1;
    table.blocks.clear();
    if (blockCount > 0)
    {
        // N blocks are described by N + 1 boundaries of 24 bytes each, spread over two tables: 8
        // for the uncompressed offset, then 8 for the compressed one, 4 for the method and 4 for
        // the streamed mark. Two blocks need 72 bytes.
        if ((uint64_t(blockCount) + 1) * 24 > BytesLeft(file))
            return -1;
        std::vector<uint64_t> uncompressed(size_t(blockCount) + 1);
        for (uint64_t& offset : uncompressed)
        {
            if (ReadArchiveU64(file, offset) != 0)
                return 1;
        }
        std::vector<uint64_t> compressed(size_t(blockCount) + 1);
        std::vector<uint16_t> flags(size_t(blockCount) + 1);
        for (size_t i = 0; i <= blockCount; ++i)
        {
            uint32_t method = 0;
            uint32_t streamed = 0;
            if (ReadArchiveU64(file, compressed[i]) != 0 || ReadArchiveU32(file, method) != 0 ||
                ReadArchiveU32(file, streamed) != 0)
                return 1;
            // The entry at blockCount merely closes the last block; its flags are read but not
            // used.
            flags[i] = uint16_t((method & kBlockCompressionMask) | ((streamed & 1) ? kBlockStreamed : 0));
        }
        table.blocks.reserve(blockCount);
        for (uint32_t i = 0; i < blockCount; ++i)
        {
            // Boundaries 0, 100 and 250 give sizes 100 and 150. A backward pair wraps here, which
            // is well defined for unsigned values, and is refused before the sizes are used.
            uint64_t uncompressedSize = uncompressed[i + 1] - uncompressed[i];
            uint64_t compressedSize = compressed[i + 1] - compressed[i];
            // Offsets that go backwards or blocks beyond 32 bits are no archive.
            if (uncompressed[i + 1] < uncompressed[i] || compressed[i + 1] < compressed[i] ||
                uncompressedSize > UINT32_MAX || compressedSize > UINT32_MAX)
                return -1;
            StorageBlock block;
            block.uncompressedSize = uint32_t(uncompressedSize);
            block.compressedSize = uint32_t(compressedSize);
            block.flags = flags[i];
            table.blocks.push_back(block);
        }
    }
    // This path leaves header.archiveSize as the caller passed it.
    header.compressedBlocksInfoSize = dataOffset;
    header.uncompressedBlocksInfoSize = dataOffset;
    header.flags = kArchiveHasDirectory;
    return 0;
}
