#pragma once

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <atomic>
#include <cstdint>
#include <vector>

class ArchiveStorageConverter;
class ArchiveStorageReader;
class ArchiveStorageWriter;
class FileAccessor;
class MemoryFile;
class RingBufferMemoryFileData;
class Semaphore;
struct ArchiveNode;

// What the owner of a conversion decides: where the output goes, and whether the
// archive's directory is acceptable. Either answer false stops the conversion.
class IArchiveStorageConverterListener
{
public:
    // Must call ArchiveStorageConverter::OpenOutput.
    virtual bool OnHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) = 0;
    virtual bool OnDirectoryRead(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) = 0;

protected:
    ~IArchiveStorageConverterListener() = default;
};

// Converts an archive that arrives as a byte stream while it arrives: the bytes are
// buffered in a bounded ring, the header is recognised as soon as it is there, and
// the archive is then either copied unchanged or decoded block by block and written
// again as a RovedFS archive with LZ4 (or stored) blocks that can be read in place.
// In threaded mode a worker does the conversion and the feeding thread only buffers;
// once the header is known the feeder waits while the ring is full. A failure of
// the worker never leaves the feeder waiting: the ring stops blocking.
class ArchiveStorageConverter
{
public:
    static constexpr uint64_t kRingChunkSize = 65536;

    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    void SetPriority(int32_t priority);
    // Appends received bytes; negative on failure. Not threaded: the result of one
    // round of work (0 done, 1 more input needed, -1 failure).
    int Feed(const void* data, uint64_t size);
    // From OnHeaderRead: method 2 (LZ4 blocks of blockSize) or 0 (stored).
    bool OpenOutput(const char* path, uint32_t method, uint32_t blockSize);
    // One round of work: 0 all work done, 1 more input needed, -1 failure.
    int Process();
    // Completes the output once the stream has ended. The CRC-32 of the uncompressed
    // data of a re-encoding; 0 for a copy.
    bool Finish(uint32_t* crc);

    // Null until the reader's directory is known.
    const std::vector<ArchiveNode>* GetDirectory() const;
    uint64_t GetArchiveSize() const;
    uint64_t GetRequiredSpace() const;
    float GetProgress() const;
    bool HasFailed() const { return m_Failed.load(); }

private:
    int ReadHeader();
    int CopyArchive();
    int ReencodeArchive();
    void StopWorker();
    void MarkFailed();
    static void* WorkerLoop(void* self);

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Ring;
    uint64_t m_BytesReceived;
    uint64_t m_Consumed;
    MemoryFile* m_Input;
    ArchiveStorageReader* m_Reader;
    uint64_t m_HeaderBytesNeeded;
    // Written by the worker, read by the owner for progress.
    std::atomic<uint64_t> m_Processed;
    std::atomic<uint64_t> m_Total;
    std::atomic<bool> m_HeaderRead;
    bool m_DirectoryReported;
    FileAccessor* m_CopyOutput;
    ArchiveStorageWriter* m_Writer;
    dynamic_array<uint8_t> m_Buffer;
    uint32_t m_BlockSize;
    Thread m_Worker;
    Semaphore* m_InputArrived;
    bool m_Threaded;
    bool m_WorkerStarted;
    std::atomic<bool> m_Failed;
};
