#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Compression.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <atomic>
#include <string>
#include <vector>

class MemoryFile;

// One opened archive (RovedFS or a legacy format): its header, block table and
// directory, and reads of any range of its uncompressed data. Compressed blocks are
// decoded into a small cache shared by every thread that reads the archive: a block
// is decoded once while other readers of it wait, and records are reused least
// recently used first. Streamed (LZMA) blocks are decoded front to back in
// 131,072-byte windows, one thread per record. An archive in a local file is mapped
// read-only, and its blocks are decoded where they lie in the mapping; bytes beyond
// the mapping (a file still growing) and archives of other handlers are read
// through the file accessor. Reference-counted; released with label File.
class ArchiveStorageReader : public ThreadSharedObject
{
public:
    static constexpr uint32_t kStreamWindowSize = 0x20000;

    ArchiveStorageReader();
    ~ArchiveStorageReader() override;

    // Opens the file and reads header, block table and, where it can, the directory.
    // 0 success (the file stays open, one user); 1 the file ended first (nothing
    // logged; a growing stream may complete later); -1 the file cannot be opened or
    // is no supported archive ("Unable to read header from archive file: %s").
    int ReadHeader(const FileSystemEntry& entry, uint64_t archiveOffset = 0);
    int ReadHeader(const char* path, uint64_t archiveOffset = 0);

    // Counted opening and closing of the shared file; closing the last user frees the
    // decoded blocks. A local file's mapping stays until the reader is destroyed or
    // the file is opened again changed (replaced, grown).
    bool OpenFile();
    void CloseFile();

    // Copies uncompressed bytes from offset. The count is smaller than asked at the
    // end of the data or where a block's bytes are not in the file yet. False at or
    // past the end, or when a block cannot be read or decoded.
    bool Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* count);

    bool HasCompressedStreamedBlocks() const;

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const std::vector<StorageBlock>& GetBlocks() const { return m_Table.blocks; }
    const std::vector<ArchiveNode>& GetNodes() const { return m_Nodes; }
    bool IsDirectoryRead() const { return m_DirectoryRead.load(std::memory_order_acquire); }
    uint64_t GetUncompressedSize() const { return m_BlockStarts.empty() ? 0 : m_BlockStarts.back(); }
    uint64_t GetDataStart() const { return m_DataStart; }
    // Bytes read from the file: the header's end, then every block byte read or
    // decoded in place.
    uint64_t GetBytesRead() const { return m_BytesRead.load(std::memory_order_relaxed); }

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    // The prefix under which an archive file system shows this archive's nodes.
    const std::string& GetInnerPrefix() const { return m_InnerPrefix; }
    void SetInnerPrefix(const char* prefix) { m_InnerPrefix = prefix != nullptr ? prefix : ""; }
    const std::string& GetPath() const { return m_Path; }

private:
    struct DecodedBlock;

    int ReadHeaderAndBlocksInfo(uint64_t archiveOffset);
    int ReadRovedFSBlocksInfo(uint64_t archiveOffset);
    int ValidateBlocks() const;
    size_t BlockIndexAt(uint64_t offset) const;

    // Bytes copied, or a negative code.
    int64_t ReadFromBlock(uint32_t block, uint32_t position, uint32_t count, uint8_t* destination);
    bool IsBlockCached(uint32_t block);
    // Decodes a whole block of a compression method into the destination (a block of
    // equal sizes is copied).
    int DecodeBlockInto(uint32_t block, uint8_t* destination);
    DecodedBlock* FindCachedBlock(uint32_t block, uint32_t position);
    DecodedBlock* FindCachedBlockLocked(uint32_t block, uint32_t position);
    DecodedBlock* AcquireBlock(uint32_t block, int* code);
    void AssignBlock(DecodedBlock* record, uint32_t block);
    void ReleaseBlock(DecodedBlock* record);
    int DecodeWholeBlock(DecodedBlock* record);
    int DecodeNextWindow(DecodedBlock* record);
    void FreeCache();
    void FreeRecord(DecodedBlock* record);
    IDecompressor* GetDecoder(uint32_t method);

    void MapFile();
    void Unmap();
    // The file offset of block bytes at an offset from the data start.
    uint64_t FileOffsetOf(uint64_t offset) const;
    // Block bytes at an offset from the data start where they lie in the mapping;
    // null when the mapping does not hold all of them in one piece.
    const uint8_t* MappedBytes(uint64_t offset, uint64_t count) const;
    // Reads block bytes at an offset from the data start; false when the read failed.
    bool RawRead(uint64_t offset, uint64_t count, void* destination, uint64_t* delivered);
    // Reads all count bytes: 0, 1 while the file does not hold them yet, -2 when the
    // read failed.
    int RawReadWhole(uint64_t offset, uint64_t count, uint8_t* destination);
    // Whether the file holds count bytes at this offset after the data start.
    bool HasRawBytes(uint64_t offset, uint64_t count);

    void CollectDirectory(uint64_t offset, const uint8_t* bytes, uint64_t count);
    bool ParseDirectoryFrom(FileSystemEntry& entry);

    ArchiveStorageHeader m_Header;
    ArchiveBlocksTable m_Table;
    std::vector<ArchiveNode> m_Nodes;
    dynamic_array<uint64_t> m_BlockStarts;
    dynamic_array<uint64_t> m_BlockFileStarts;
    MemoryFile* m_DirectoryFile;
    std::atomic<bool> m_DirectoryRead;
    Mutex m_DirectoryMutex;

    FileSystemEntry m_Entry;
    FileAccessor m_File;
    std::string m_Path;
    uint64_t m_DataStart;
    std::atomic<uint64_t> m_BytesRead;
    uint64_t m_KnownLength;
    const uint8_t* m_Mapping;
    uint64_t m_MappedLength;
    uint64_t m_MappedDevice;
    uint64_t m_MappedInode;
    int m_OpenCount;
    Mutex m_FileMutex;

    std::string m_Name;
    std::string m_InnerPrefix;
    bool m_WebLzmaHeader;

    dynamic_array<DecodedBlock*> m_Cache;
    Mutex m_CacheMutex;
    int m_NextStamp;
    IDecompressor* m_Decoders[kCompressionMethodCount];
    Mutex m_DecoderMutex;
};
