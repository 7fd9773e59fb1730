/*
 * Moves archive bytes from a ring buffer to an output file in resumable rounds. Feed appends to
 * the ring; Process, called by Feed or by the worker, reads the header, asks the listener for an
 * output, reports the directory, then copies or re-encodes as far as the input reaches. Progress
 * lives in members, so a round that returns 1 continues where it stopped when the next one runs.
 * OpenOutput has to succeed inside OnHeaderRead, because the same round goes on to use the output.
 * Finish joins the worker and runs a last round on the caller's thread before it completes the
 * file.
 */
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"

#include "External/Platform/Semaphore.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/Archive/LegacyArchive.h"
#include "Runtime/Files/Compression.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/IFileAdapter.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/MemoryFileData.h"

#include <algorithm>

namespace
{
constexpr uint64_t kConvertBufferSize = 0x8000;
constexpr uint64_t kSmallestProbe = 12; // no header is recognised from fewer bytes
constexpr uint32_t kOutputLevel = 1;
} // namespace

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_Ring(NewWithLabel<RingBufferMemoryFileData>(kMemFile, kMemFile, kRingChunkSize)),
      m_BytesReceived(0), m_Consumed(0), m_Input(nullptr), m_Reader(nullptr), m_HeaderBytesNeeded(0), m_Processed(0),
      m_Total(0), m_HeaderRead(false), m_DirectoryReported(false), m_CopyOutput(nullptr), m_Writer(nullptr),
      m_Buffer(kMemFile), m_BlockSize(0), m_InputArrived(NewWithLabel<Semaphore>(kMemFile)), m_Threaded(threaded),
      m_WorkerStarted(false), m_Failed(false)
{
    // The input file holds the ring's only reference.
    m_Input = NewWithLabel<MemoryFile>(kMemFile, kMemFile, m_Ring, kFileReadMode);
    m_Ring->Release(kMemFile);
    m_Worker.SetName("ArchiveConverter");
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    // The worker uses everything deleted below, so it is joined first. The reader goes before
    // m_Input, which it reads from, and m_Input goes last of the two because it holds the ring.
    StopWorker();
    if (m_CopyOutput != nullptr)
    {
        m_CopyOutput->Close();
        DeleteWithLabel(m_CopyOutput, kMemFile);
    }
    if (m_Writer != nullptr)
        DeleteWithLabel(m_Writer, kMemFile);
    if (m_Reader != nullptr)
    {
        m_Reader->CloseFile();
        m_Reader->Release(kMemFile);
    }
    DeleteWithLabel(m_Input, kMemFile);
    DeleteWithLabel(m_InputArrived, kMemFile);
}

void ArchiveStorageConverter::SetPriority(int32_t priority)
{
    m_Worker.SetPriority(priority);
}

void ArchiveStorageConverter::StopWorker()
{
    // The quit flag is set before the signal: a worker woken first could find no flag, do an empty
    // round and wait again, and the join would never return.
    m_Worker.SignalQuit();
    m_InputArrived->Signal();
    m_Worker.Join(true);
}

void ArchiveStorageConverter::MarkFailed()
{
    // Set before the ring stops blocking, so that a feeder released from its wait finds the
    // failure when Feed checks it after the write.
    m_Failed.store(true);
    // The feeder may be waiting for ring space that this side will never release
    // again: from now on writes go through at once, and the next feed reports the
    // failure.
    m_Ring->SetBlocking(false);
}

void* ArchiveStorageConverter::WorkerLoop(void* self)
{
    ArchiveStorageConverter* converter = static_cast<ArchiveStorageConverter*>(self);
    // The first round needs no signal, since Feed starts the worker after its first write. A
    // signal that arrives while Process runs is kept by the semaphore, so the next wait returns at
    // once and no input is overlooked.
    while (!converter->m_Worker.IsQuitSignaled())
    {
        int result = converter->Process();
        if (result < 0)
        {
            converter->MarkFailed();
            break;
        }
        // Nothing to do until more bytes arrive or the conversion finishes.
        converter->m_InputArrived->Wait();
    }
    return nullptr;
}

int ArchiveStorageConverter::Feed(const void* data, uint64_t size)
{
    // The ring is addressed by absolute stream offset, so m_BytesReceived is both the count so far
    // and the place of the next byte. In threaded mode this call may wait for the worker to
    // release space.
    uint64_t written = m_Ring->Write(m_BytesReceived, size, data);
    if (written < size)
        return -1;
    m_BytesReceived += size;
    if (!m_Threaded)
    {
        int result = Process();
        if (result < 0)
            MarkFailed();
        return result;
    }
    if (m_Failed.load())
        return -1;
    if (!m_WorkerStarted)
    {
        m_WorkerStarted = true;
        m_Worker.Start(&WorkerLoop, this);
    }
    else
    {
        m_InputArrived->Signal();
    }
    return 0;
}

int ArchiveStorageConverter::ReadHeader()
{
    while (m_HeaderBytesNeeded == 0)
    {
        // At least 13 bytes are required: the longest known signature, "RovedArchive", takes 12
        // and its terminating NUL one more. A signature still unfinished at that length is none of
        // the known ones, which is why any nonzero result below is a failure and not a request for
        // input.
        if (m_Input->GetLength() <= kSmallestProbe)
            return 1;
        if (!m_Input->Seek(0, kFileOriginBegin))
            return -1;
        FileSystemEntry probe;
        IFileAdapter::BindEntry(probe, m_Input, false, kMemTempAlloc);
        FileAccessor accessor;
        if (!accessor.Open(probe, kFileReadMode))
            return -1;
        ArchiveStorageHeader header;
        if (ReadArchiveSignature(accessor, header) != 0)
            return -1;
        ArchiveBlocksTable table;
        int result =
            header.IsLegacyStream() ? ReadLegacyHeader(accessor, header, table) : ReadRovedFSHeader(accessor, header);
        if (result != 0)
            return result;
        // Kept across rounds, so the probe is not repeated while the block table is still
        // arriving. Zero leaves the loop condition true, and the next round parses the header
        // again from byte 0.
        m_HeaderBytesNeeded = GetArchiveBytesNeeded(header);
        if (m_HeaderBytesNeeded == 0)
            return 1;
    }
    if (m_Input->GetLength() < m_HeaderBytesNeeded)
        return 1;

    if (!m_Input->Seek(0, kFileOriginBegin))
        return -1;
    ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
    FileSystemEntry entry;
    IFileAdapter::BindEntry(entry, m_Input, false, kMemFile);
    int result = reader->ReadHeader(entry, 0);
    if (result != 0)
    {
        // Also taken for result 1: the half-read reader is dropped and a later round starts with a
        // new one.
        reader->Release(kMemFile);
        return result;
    }
    m_Reader = reader;
    m_Consumed = m_Input->GetPosition();
    m_Processed = 0;
    m_Total = m_Reader->GetUncompressedSize();
    m_HeaderRead = true;
    // Only a worker frees ring space while the feeder waits: a feeder that converts
    // on its own thread must never wait for itself.
    if (m_Threaded)
        m_Ring->SetBlocking(true);
    return 0;
}

int ArchiveStorageConverter::Process()
{
    if (!m_HeaderRead)
    {
        int result = ReadHeader();
        if (result != 0)
            return result;
        // Asked once per conversion, as ReadHeader has just set m_HeaderRead. In threaded mode the
        // listener is normally called on the worker's thread.
        if (m_Listener != nullptr && !m_Listener->OnHeaderRead(this, m_Reader))
            return -1;
    }
    // A RovedFS directory is known with the header and is reported before any data is converted.
    // That of a "RovedWeb" archive is collected while ReencodeArchive reads, so it is reported at
    // the start of a later round, at the latest the one run by Finish.
    if (!m_DirectoryReported && m_Reader->IsDirectoryRead())
    {
        m_DirectoryReported = true;
        if (m_Listener != nullptr && !m_Listener->OnDirectoryRead(this, m_Reader))
            return -1;
    }
    if (m_CopyOutput != nullptr)
        return CopyArchive();
    if (m_Writer != nullptr)
        return ReencodeArchive();
    return -1;
}

int ArchiveStorageConverter::CopyArchive()
{
    m_Buffer.resize_uninitialized(kConvertBufferSize);
    for (;;)
    {
        if (m_Processed >= m_Total)
            return 0;
        uint64_t wanted = std::min(m_Total - m_Processed, kConvertBufferSize);
        uint64_t count = 0;
        // Counts file bytes from 0, header included; this works because nothing in the ring is
        // released before the output is chosen. An archive of 100000 bytes goes out as three
        // pieces of 32768 and one of 1696.
        if (!m_Input->ReadAt(m_Processed, wanted, m_Buffer.data(), &count))
            return -1;
        if (count == 0)
            return 1;
        uint64_t written = 0;
        if (!m_CopyOutput->Write(count, m_Buffer.data(), &written) || written != count)
            return -1;
        m_Processed += count;
        m_Consumed = m_Processed;
        m_Ring->ReleaseBefore(m_Processed);
    }
}

int ArchiveStorageConverter::ReencodeArchive()
{
    m_Buffer.resize_uninitialized(m_BlockSize);
    for (;;)
    {
        // Here m_Processed counts uncompressed bytes. The test must precede the read, because the
        // reader answers false, not zero bytes, for an offset at the end of the data.
        if (m_Processed >= m_Total)
            return 0;
        uint64_t wanted = std::min<uint64_t>(m_Total - m_Processed, m_BlockSize);
        uint64_t count = 0;
        if (!m_Reader->Read(m_Processed, wanted, m_Buffer.data(), &count))
            return -1;
        if (count == 0)
            return 1;
        if (!m_Writer->AddData(m_Buffer.data(), count))
            return -1;
        m_Processed += count;
        // The reader has read the ring up to the input's position. It reads a block
        // decoded in one piece only once all its bytes are there, and a streamed block
        // keeps what it has read in its own buffer: nothing before is needed again.
        m_Consumed = m_Input->GetPosition();
        m_Ring->ReleaseBefore(m_Consumed);
    }
}

bool ArchiveStorageConverter::OpenOutput(const char* path, uint32_t method, uint32_t blockSize)
{
    if (m_CopyOutput != nullptr || m_Writer != nullptr || m_Reader == nullptr)
        return false;

    bool reencode = false;
    uint64_t largestWholeBlock = 0;
    // A copy is enough when every block can stay as it is. For LZ4 output, stored, LZ4 and LZ4HC
    // blocks may stay, while one LZMA block forces a re-encoding; for stored output, any
    // compressed block does. Compressed streamed blocks are always re-encoded, as they decode only
    // front to back.
    for (const StorageBlock& block : m_Reader->GetBlocks())
    {
        uint32_t blockMethod = block.Method();
        if (block.IsStreamed() && blockMethod != kCompressionNone)
            reencode = true;
        else if (method == kCompressionLz4)
            reencode |=
                blockMethod != kCompressionNone && blockMethod != kCompressionLz4 && blockMethod != kCompressionLz4HC;
        else
            reencode |= blockMethod != method;
        // The compressed size counts, since that is what the ring holds. With a largest block of
        // 1000000 bytes the limit becomes 1000000 + 2 * 65536 = 1131072.
        if (!block.IsStreamed() && blockMethod != kCompressionNone)
            largestWholeBlock = std::max<uint64_t>(largestWholeBlock, block.compressedSize);
    }

    if (reencode)
    {
        // A block decoded in one piece needs all its bytes in the ring at once: the
        // feeder must not wait for space before they are there.
        m_Ring->SetHeldLimit(largestWholeBlock + 2 * kRingChunkSize);
        m_BlockSize = blockSize;
        m_Writer = NewWithLabel<ArchiveStorageWriter>(kMemFile);
        bool begun = m_Writer->Open(path, false) &&
                     (method == kCompressionLz4 ? m_Writer->BeginBlock(kCompressionLz4, kOutputLevel, blockSize)
                                                : m_Writer->BeginStreamedBlock(method, kOutputLevel));
        if (!begun)
        {
            DeleteWithLabel(m_Writer, kMemFile);
            m_Writer = nullptr;
        }
        return begun;
    }

    m_CopyOutput = NewWithLabel<FileAccessor>(kMemFile);
    if (m_CopyOutput->OpenPath(path, kFileWriteMode))
    {
        // Replaces the uncompressed size set by ReadHeader, because a copy measures its progress
        // in file bytes.
        m_Total = m_Reader->GetHeader().archiveSize;
        return true;
    }
    DeleteWithLabel(m_CopyOutput, kMemFile);
    m_CopyOutput = nullptr;
    ErrorString(Format("Unable to open archive file for writing: '%s'", path));
    return false;
}

bool ArchiveStorageConverter::Finish(uint32_t* crc)
{
    StopWorker();
    if (m_Failed.load())
        return false;
    // Converts what arrived after the worker's last round. A result of 1 means the stream ended
    // before the archive did, and that fails too.
    if (Process() != 0)
        return false;

    if (m_CopyOutput != nullptr)
    {
        bool closed = m_CopyOutput->Close();
        DeleteWithLabel(m_CopyOutput, kMemFile);
        m_CopyOutput = nullptr;
        ROVED_CHECK(closed, false, "Failed to close archive file after conversion");
        if (crc != nullptr)
            *crc = 0;
        return true;
    }
    if (m_Writer == nullptr)
        return true;
    if (!m_Reader->IsDirectoryRead())
        return false;
    // Node offsets refer to the uncompressed range, which re-encoding leaves unchanged, so they
    // are carried over as they stand.
    for (const ArchiveNode& node : m_Reader->GetNodes())
        m_Writer->AddNode(node.path.c_str(), node.flags, node.offset, node.size);
    return m_Writer->Finish(crc);
}

const std::vector<ArchiveNode>* ArchiveStorageConverter::GetDirectory() const
{
    if (m_Reader == nullptr || !m_Reader->IsDirectoryRead())
        return nullptr;
    return &m_Reader->GetNodes();
}

uint64_t ArchiveStorageConverter::GetArchiveSize() const
{
    return m_HeaderRead ? m_Reader->GetHeader().archiveSize : 0;
}

uint64_t ArchiveStorageConverter::GetRequiredSpace() const
{
    if (m_Reader == nullptr || !m_HeaderRead)
        return 0;
    // An estimate for a re-encoding: data counted at its uncompressed size, and a blocks info
    // sized for the source's block count and the nodes known so far.
    return m_Total + GetArchiveHeaderSize(m_Reader->GetHeader()) +
           GetBlocksInfoSize(m_Reader->GetBlocks().size(), m_Reader->GetNodes());
}

float ArchiveStorageConverter::GetProgress() const
{
    // Also keeps an archive without data from dividing by zero.
    if (!m_HeaderRead || m_Total == 0)
        return 0.0f;
    return float(double(m_Processed) / double(m_Total));
}
