/*
 * Lets an IFile be used through a file system entry. Binding creates an adapter as the entry's
 * opener, opening puts the IFile into the entry's open data, and the forwarding functions fetch it
 * from there on each call. Closing ends the adapter's own life, so the order is bind, open, use,
 * close.
 */
#include "Runtime/Files/IFileAdapter.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Files/IFile.h"

void IFileAdapter::BindEntry(FileSystemEntry& entry, IFile* file, bool ownsFile, MemoryLabel label, const char* path)
{
    entry.SetUnboundPath(path);
    // The label is passed twice: first to allocate the adapter, then for the adapter to keep,
    // because it frees itself and an owned file with it.
    entry.Bind(nullptr, NewWithLabel<IFileAdapter>(label, file, ownsFile, label));
}

IFileAdapter::IFileAdapter(IFile* file, bool ownsFile, MemoryLabel label)
    : m_File(file), m_OwnsFile(ownsFile), m_Label(label)
{
}

// Mode and flags have no effect: the IFile must already be open, and its own state decides the
// answer.
bool IFileAdapter::Open(FileSystemEntry& entry, int32_t, int32_t)
{
    entry.SetOpenData(m_File);
    return m_File != nullptr && m_File->IsOpen();
}

bool IFileAdapter::Close(FileSystemEntry& entry)
{
    if (m_OwnsFile && m_File != nullptr)
    {
        m_File->Close();
        DeleteWithLabel(m_File, m_Label);
    }
    // The entry lets go of this opener and of the file before the adapter is deleted; after that
    // deletion no member may be touched.
    entry.Bind(entry.Handler(), nullptr);
    entry.SetOpenData(nullptr);
    DeleteWithLabel(this, m_Label);
    return true;
}

// Asks the adapter's own file rather than the open data, so it also works before Open.
uint64_t IFileAdapter::GetLength(FileSystemEntry&)
{
    return m_File != nullptr ? m_File->GetLength() : 0;
}

// The cast is valid just when the open data was stored as an IFile pointer, so a handler that uses
// these functions must store that type.
IFile* OpenIFileOf(FileSystemEntry& entry)
{
    return static_cast<IFile*>(entry.OpenData());
}

// Without a file, count is left as it was, so callers must check the result before using it.
bool ForwardReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, count);
}

bool ForwardRead(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* count)
{
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->Read(size, buffer, count);
}

bool ForwardWriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* count)
{
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->WriteAt(position, size, data, count);
}

bool ForwardWrite(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* count)
{
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->Write(size, data, count);
}

bool ForwardSeek(FileSystemEntry& entry, int64_t offset, int32_t origin)
{
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t ForwardTell(FileSystemEntry& entry)
{
    IFile* file = OpenIFileOf(entry);
    return file != nullptr ? file->GetPosition() : 0;
}

bool ForwardSetLength(FileSystemEntry& entry, uint64_t length)
{
    IFile* file = OpenIFileOf(entry);
    return file != nullptr && file->SetLength(length);
}
