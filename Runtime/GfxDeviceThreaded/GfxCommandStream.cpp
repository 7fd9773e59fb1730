#include "Runtime/GfxDeviceThreaded/GfxCommandStream.h"

#include <algorithm>
#include <cstring>

namespace
{
size_t PaddedTo4(size_t size)
{
    return (size + 3) & ~size_t(3);
}

// A bytes-long field after the cursor, with the 4-byte gap an aligned field needs.
bool NeedsGap(int32_t offset, int32_t alignment)
{
    return alignment == 8 && (offset & 7) != 0;
}

// Zeroes returned for reads past the end of a recording, so a truncated
// command reads as zeros rather than as foreign memory.
alignas(16) const uint8_t kZeroes[64] = {};
} // namespace

bool IsUnusedGfxCommand(uint32_t id)
{
    switch (id)
    {
    case 10002:
    case 10022:
    case 10023:
    case 10024:
    case 10025:
    case 10028:
    case 10029:
    case 10039:
    case 10044:
    case 10103:
    case 10111:
        return true;
    default:
        return (id >= 10118 && id <= 10123) || (id >= 10129 && id <= 10137) || id == 10161;
    }
}

// ---- Writer ----

void* GfxCommandWriter::Reserve(size_t size, int32_t alignment)
{
    if (NeedsGap(m_Stream->GetWriterOffset(), alignment))
        std::memset(Reserve(4, 4), 0, 4);
    // The reader releases space only after commands it has to see: publish
    // before waiting for room, or a ring full of unpublished commands would
    // leave both sides waiting for each other.
    if (m_Stream->GetMode() == StreamRingBuffer::kModeThreaded &&
        m_Stream->GetWriterOffset() + int32_t(size) > m_Stream->GetWriterLimit())
        m_Stream->PublishWrites();
    return m_Stream->ReserveWrite(int32_t(size));
}

void* GfxCommandWriter::ReserveBlock(size_t size)
{
    const size_t padded = PaddedTo4(size);
    auto* destination = static_cast<uint8_t*>(Reserve(padded, 4));
    if (padded != size)
        std::memset(destination + size, 0, padded - size);
    return destination;
}

void GfxCommandWriter::WriteBlock(const void* bytes, size_t size)
{
    // An empty block may come without storage (a null pointer), which memcpy
    // may not be given even for no bytes.
    void* destination = ReserveBlock(size);
    if (size != 0)
        std::memcpy(destination, bytes, size);
}

void GfxCommandWriter::WriteAlignedBlock(const void* bytes, size_t size)
{
    const size_t padded = PaddedTo4(size);
    auto* destination = static_cast<uint8_t*>(Reserve(padded, 8));
    if (size != 0)
        std::memcpy(destination, bytes, size);
    if (padded != size)
        std::memset(destination + size, 0, padded - size);
}

void GfxCommandWriter::WriteText(const char* text)
{
    const size_t length = std::strlen(text);
    WriteU32(uint32_t(length + 1));
    WriteBlock(text, length + 1);
}

void GfxCommandWriter::WriteStreamed(const void* bytes, uint32_t size)
{
    m_Stream->PublishWrites();
    m_Stream->WriteStreamingData(bytes, size, 4, kGfxStreamChunkSize);
}

void GfxCommandWriter::WriteBulk(const void* bytes, size_t size, bool byReference)
{
    if (byReference)
    {
        WritePointer(bytes);
        Publish();
        return;
    }
    if (!m_Recording && size > size_t(m_Stream->GetSize() / 2))
    {
        WriteStreamed(bytes, uint32_t(size));
        return;
    }
    Publish();
    WriteData(bytes, size);
    Publish();
}

void GfxCommandWriter::Publish()
{
    m_Stream->PublishWrites();
}

// ---- Reader ----

const void* GfxCommandReader::Reserve(size_t size, int32_t alignment)
{
    if (NeedsGap(m_Stream->GetReaderOffset(), alignment))
        Reserve(4, 4);
    const void* bytes = m_Stream->ReserveRead(int32_t(size));
    if (bytes == nullptr)
    {
        m_Overrun = true;
        return size <= sizeof(kZeroes) ? kZeroes : nullptr;
    }
    return bytes;
}

const void* GfxCommandReader::ReadBlock(size_t size)
{
    return Reserve(PaddedTo4(size), 4);
}

const void* GfxCommandReader::ReadAlignedBlock(size_t size)
{
    return Reserve(PaddedTo4(size), 8);
}

const char* GfxCommandReader::ReadText()
{
    const uint32_t length = ReadU32();
    const char* text = static_cast<const char*>(ReadBlock(length));
    return text != nullptr && length > 0 && text[length - 1] == '\0' ? text : "";
}

void GfxCommandReader::ReadStreamed(std::vector<uint8_t>& destination)
{
    // The size word is read again by ReadStreamingData; peek at it here.
    const int32_t start = m_Stream->GetReaderOffset();
    int32_t end = start + 4;
    int32_t begin = start;
    if (end > m_Stream->GetReaderLimit())
        m_Stream->WaitForReadableData(begin, end);
    if (end > m_Stream->GetReaderLimit())
    {
        m_Overrun = true;
        destination.clear();
        return;
    }
    uint32_t size;
    std::memcpy(&size, m_Stream->GetBuffer() + begin, 4);
    destination.resize(size);
    m_Stream->ReadStreamingData(destination.data(), size, 4, kGfxStreamChunkSize);
}

const void* GfxCommandReader::ReadBulk(size_t size, bool byReference, bool playingList,
                                       std::vector<uint8_t>& temporary)
{
    if (byReference)
    {
        const void* bytes = ReadPointer<const void>();
        Release();
        return bytes;
    }
    if (!playingList && size > size_t(m_Stream->GetSize() / 2))
    {
        ReadStreamed(temporary);
        return temporary.data();
    }
    Release();
    return ReadBlock(size);
}
