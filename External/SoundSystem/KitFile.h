#pragma once

// The bytes of one sound: a file read through the sound's own file hooks, the
// system's hooks or the C library, or a block of memory; seen through the window
// the extended info gives (an offset and a length into the file).

#include "External/SoundSystem/KitMemory.h"

#include <atomic>
#include <cstdint>

namespace SoundSystem::Kit
{
struct FileHooks
{
    FileOpenCallback open = nullptr;
    FileCloseCallback close = nullptr;
    FileReadCallback read = nullptr;
    FileSeekCallback seek = nullptr;
};

class KitFile
{
public:
    KitFile() = default;
    KitFile(const KitFile&) = delete;
    KitFile& operator=(const KitFile&) = delete;
    ~KitFile() { Close(); }

    // Opens what createSound was given. With kModeOpenMemory the name is the data
    // and exinfo->length its size (copied, so the caller may free it).
    Result Open(const char* nameOrData, Mode mode, const CreateSoundExInfo* exinfo, const FileHooks& systemHooks);
    // A file over bytes the kit already holds (not copied; they must outlive it).
    void OpenBytes(const uint8_t* data, uint64_t size);
    void Close();

    // Reads up to size bytes at the position; fewer only at the end of the window.
    // A file that says its bytes are not there yet (kErrNotReady) is asked again
    // while the wait hook says so, else the read answers kErrNotReady.
    Result Read(void* buffer, uint32_t size, uint32_t* bytesRead);
    Result Seek(uint64_t position);
    // A C-library style seek (SEEK_SET, SEEK_CUR, SEEK_END) for the decoders'
    // callbacks: the new position, or -1 when it cannot be reached.
    int64_t SeekFrom(int64_t offset, int whence);
    uint64_t Tell() const { return m_Position; }
    // The window's length; kUnknownSize when the file does not know its size.
    uint64_t Size() const { return m_Size; }
    bool IsSeekable() const { return m_Seekable; }
    // Reads the whole window into kit memory (memory type given).
    Result ReadAll(uint8_t** data, uint64_t* size, uint32_t type);

    // Called while a read waits for bytes that are not there yet: true to wait on
    // (the stream thread, until the stream is released), false to give up.
    using WaitHook = bool (*)(void* userData);
    void SetWaitHook(WaitHook hook, void* userData)
    {
        m_WaitHook = hook;
        m_WaitUserData = userData;
    }

    static constexpr uint64_t kUnknownSize = ~uint64_t(0);

private:
    Result RawRead(void* buffer, uint32_t size, uint32_t* bytesRead);
    Result RawSeek(uint64_t absolute);

    // Hooked or C-library file.
    FileHooks m_Hooks;
    void* m_Handle = nullptr;
    void* m_FileUserData = nullptr;
    void* m_StdFile = nullptr;
    // Memory: owned (copied) or borrowed.
    uint8_t* m_Memory = nullptr;
    bool m_OwnsMemory = false;

    uint64_t m_Start = 0;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
    uint64_t m_RawPosition = 0; // where the underlying file is
    bool m_Open = false;
    bool m_Seekable = true;
    WaitHook m_WaitHook = nullptr;
    void* m_WaitUserData = nullptr;
};
} // namespace SoundSystem::Kit
