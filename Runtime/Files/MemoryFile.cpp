/*
 * Gives one open file its own position and mode over reference-counted content that other files
 * may share. Read and Write run through ReadAt and WriteAt at the current position, and those two
 * move it past the bytes transferred. The position has no lock here; only the content guards
 * itself.
 */
#include "Runtime/Files/MemoryFile.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/IFileAdapter.h"
#include "Runtime/Files/MemoryFileData.h"

MemoryFile::MemoryFile(MemoryLabel label, MemoryFileData* data, int32_t mode)
    : m_Data(data), m_Mode(mode), m_Label(label), m_Position(0)
{
    // Existing data gains a reference; new data already carries its creator's, which the file
    // keeps.
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data = NewWithLabel<MultiBlocksMemoryFileData>(label, label, MultiBlocksMemoryFileData::kDefaultBlockSize);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
        m_Data->Release(m_Data->GetLabel());
    // Clearing the pointer lets the destructor call Close again without a second Release.
    m_Data = nullptr;
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    if (m_Data == nullptr || m_Mode == kFileWriteMode || m_Mode == kFileAppendMode)
        return false;
    *count = 0;
    // At or past the end a read succeeds with a count of 0 and leaves the position alone.
    if (position >= m_Data->GetSize())
        return true;
    *count = m_Data->Read(position, size, buffer);
    m_Position = position + *count;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* count)
{
    return ReadAt(m_Position, size, buffer, count);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* count)
{
    if (m_Data == nullptr || m_Mode == kFileReadMode)
        return false;
    *count = m_Data->Write(position, size, data);
    m_Position = position + *count;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* count)
{
    return WriteAt(m_Position, size, data, count);
}

bool MemoryFile::Seek(int64_t offset, int32_t origin)
{
    uint64_t size = GetLength();
    uint64_t target;
    // From the end the offset counts backwards: size 100 and offset 10 give 90, while -10 gives
    // 110 and fails.
    if (origin == kFileOriginEnd)
        target = size - uint64_t(offset);
    else if (origin == kFileOriginCurrent)
        target = m_Position + uint64_t(offset);
    else
        target = uint64_t(offset);
    // A negative target wraps to a huge value and fails here like one past the end.
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (m_Data == nullptr || m_Mode == kFileReadMode)
        return false;
    m_Data->SetSize(length);
    return true;
}

uint64_t MemoryFile::GetLength()
{
    return m_Data != nullptr ? m_Data->GetSize() : 0;
}

void CreateMemoryFileEntry(FileSystemEntry& entry, MemoryLabel label, int32_t mode, void* data, uint64_t size,
                           bool takeOwnership)
{
    SingleBlockMemoryFileData* content =
        NewWithLabel<SingleBlockMemoryFileData>(label, label, data, size, takeOwnership);
    MemoryFile* file = NewWithLabel<MemoryFile>(label, label, content, mode);
    IFileAdapter::BindEntry(entry, file, true, label);
    // Drops the creating reference; this has to follow the MemoryFile constructor, whose AddRef
    // keeps the content alive.
    content->Release(label);
}
