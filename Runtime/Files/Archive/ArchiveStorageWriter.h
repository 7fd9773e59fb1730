#pragma once

#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <map>
#include <string>
#include <vector>

class ICompressor;

// Writes a RovedFS archive from data handed over in order: begin a block kind (LZ4
// blocks of a fixed size, or one stored streamed block), add the uncompressed bytes
// and the nodes (named ranges of them), finish. Blocks that compression cannot
// shrink are stored. Finish writes the blocks info (always with the directory) and
// the header and gives the CRC-32 of all bytes added. Every failure is logged once
// and answered with false; a failed archive is left as written.
class ArchiveStorageWriter
{
public:
    static constexpr uint32_t kStreamedBlockSize = 0xFFFFFFFF;

    ArchiveStorageWriter();
    ~ArchiveStorageWriter();
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;

    // blocksInfoFirst false: the blocks info goes to the end and the file is written
    // directly. True: blocks go to path + ".tmp" first and are copied behind the
    // blocks info at the end.
    bool Open(const char* path, bool blocksInfoFirst);
    bool BeginBlock(uint32_t method, uint32_t level, uint32_t blockSize);
    bool BeginStreamedBlock(uint32_t method, uint32_t level);
    bool AddData(const void* data, uint64_t size);
    bool AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size);
    bool Finish(uint32_t* crc);

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const std::vector<StorageBlock>& GetBlocks() const { return m_Table.blocks; }
    const std::vector<ArchiveNode>& GetNodes() const { return m_Nodes; }
    uint64_t GetHeaderAndInfoSize() const { return m_HeaderAndInfoSize; }

private:
    bool BeginKind(bool streamed, uint32_t method, uint32_t level, uint32_t blockSize);
    bool EndKind(bool final);
    bool FlushBlock(const uint8_t* data, uint64_t size);
    bool WriteStreamPiece(const uint8_t* data, uint64_t size, bool final);
    bool WriteBlocksInfo();
    bool CopyTemporaryData();
    bool IsStreamed() const { return (m_Current.flags & kBlockStreamed) != 0; }

    std::string m_Path;
    std::string m_TemporaryPath;
    bool m_BlocksInfoFirst;
    FileAccessor m_File;
    std::map<std::string, uint32_t> m_NodeNames;
    std::map<uint64_t, uint32_t> m_NodeRanges; // offset -> index, non-empty nodes only
    ArchiveStorageHeader m_Header;
    ArchiveBlocksTable m_Table;
    std::vector<ArchiveNode> m_Nodes;
    uint64_t m_UncompressedTotal;
    uint64_t m_DataSize;
    uint64_t m_HeaderAndInfoSize;
    uint32_t m_Crc;
    uint32_t m_Level;
    uint64_t m_BlockSize;
    ICompressor* m_Compressor;
    void* m_StreamState;
    dynamic_array<uint8_t> m_Pending;
    dynamic_array<uint8_t> m_Packed;
    StorageBlock m_Current;
    bool m_BlockOpen;
};
