#pragma once

#include "Runtime/Utilities/EngineVersion.h"

#include <cstdint>
#include <string>
#include <vector>

class FileAccessor;

// The block-compressed archive container ("RovedFS", big-endian): header, blocks
// info (block table and directory of nodes), then the blocks. The uncompressed bytes
// of all blocks form one contiguous range; every node is a part of it. The readers
// here answer 0 on success, 1 when the file ended first (more bytes may still
// come), -1 for a value that is refused.

enum ArchiveHeaderFlags : uint32_t
{
    kArchiveCompressionMask = 0x3F, // method of the blocks info
    kArchiveHasDirectory = 0x40,
    kArchiveBlocksInfoAtEnd = 0x80,
    kArchiveOldWebSignature = 0x100, // in memory only: read as "RovedWeb" version 6
};

enum StorageBlockFlags : uint16_t
{
    kBlockCompressionMask = 0x3F,
    kBlockStreamed = 0x40, // decoded front to back in windows
};

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 1,
    kArchiveNodeSerializedFile = 4,
};

constexpr const char* kRovedFSSignature = "RovedFS";
constexpr const char* kRovedWebSignature = "RovedWeb";
constexpr const char* kRovedRawSignature = "RovedRaw";
constexpr const char* kRovedArchiveSignature = "RovedArchive";
constexpr uint32_t kArchiveFormatVersion = 6;
constexpr size_t kArchiveHashSize = 16;

// Limits on what a header may ask for before anything is allocated. A blocks info
// of 64 MiB holds millions of nodes; a block decoded in one piece is at most 256 MiB
// (blocks are 128 KiB in practice); a streamed LZMA block gets a dictionary of at
// most 64 MiB (a stream that reaches further back fails to decode). Texts longer
// than 16 KiB are no version string and no usable path.
constexpr uint64_t kMaxBlocksInfoSize = 64ull << 20;
constexpr uint64_t kMaxWholeBlockSize = 256ull << 20;
constexpr uint64_t kMaxLzmaDictionarySize = 64ull << 20;
constexpr size_t kMaxArchiveTextLength = 16 << 10;

struct ArchiveStorageHeader
{
    std::string signature = kRovedFSSignature;
    uint32_t formatVersion = kArchiveFormatVersion;
    std::string playerVersion = "5.x.x";
    std::string engineVersion = kEngineVersionString;
    uint64_t archiveSize = 0;
    // For the legacy formats both sizes carry the offset of the data.
    uint32_t compressedBlocksInfoSize = 0;
    uint32_t uncompressedBlocksInfoSize = 0;
    uint32_t flags = 0;

    bool IsLegacyStream() const { return signature == kRovedWebSignature || signature == kRovedRawSignature; }
};

struct StorageBlock
{
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
    uint16_t flags = 0;

    uint32_t Method() const { return flags & kBlockCompressionMask; }
    bool IsStreamed() const { return (flags & kBlockStreamed) != 0; }
};

struct ArchiveNode
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0;
    std::string path;
};

struct ArchiveBlocksTable
{
    uint8_t hash[kArchiveHashSize] = {};
    std::vector<StorageBlock> blocks;
};

// Reading primitives over an accessor: big-endian numbers and NUL-terminated texts.
int ReadArchiveU16(FileAccessor& file, uint16_t& value);
int ReadArchiveU32(FileAccessor& file, uint32_t& value);
int ReadArchiveU64(FileAccessor& file, uint64_t& value);
int ReadArchiveBytes(FileAccessor& file, void* buffer, uint64_t size);
// -1 for a text longer than kMaxArchiveTextLength.
int ReadArchiveText(FileAccessor& file, std::string& text);

int ReadArchiveSignature(FileAccessor& file, ArchiveStorageHeader& header);
int ReadRovedFSHeader(FileAccessor& file, ArchiveStorageHeader& header);
bool WriteRovedFSHeader(FileAccessor& file, const ArchiveStorageHeader& header);
// available: bytes of blocks info left at the file position; a block count that
// does not fit is refused.
int ReadBlocksTable(FileAccessor& file, ArchiveBlocksTable& table, uint64_t available);
bool WriteBlocksTable(FileAccessor& file, const ArchiveBlocksTable& table);
// The RovedFS directory, or the legacy one for "RovedWeb" and "RovedRaw" headers;
// -1 for "RovedArchive". available bounds the node count as above.
int ReadArchiveDirectory(FileAccessor& file, const ArchiveStorageHeader& header, std::vector<ArchiveNode>& nodes,
                         uint64_t available);
bool WriteArchiveDirectory(FileAccessor& file, const std::vector<ArchiveNode>& nodes);

uint64_t GetArchiveHeaderSize(const ArchiveStorageHeader& header);
// UINT64_MAX when the blocks info is at the end of an archive of unknown size.
uint64_t GetBlocksInfoOffset(const ArchiveStorageHeader& header);
uint64_t GetArchiveDataOffset(const ArchiveStorageHeader& header);
// Leading bytes of the file needed before the block table can be read.
uint64_t GetArchiveBytesNeeded(const ArchiveStorageHeader& header);
// Bytes of a blocks info with this table and directory.
uint64_t GetBlocksInfoSize(size_t blockCount, const std::vector<ArchiveNode>& nodes);
