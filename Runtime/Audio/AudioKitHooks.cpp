/*
 * Adapts the engine's memory, files and audio objects to the plain function pointers the kit
 * calls. AudioManager installs these hooks when it starts the system: memory before the system is
 * created, files right after, events and rolloff once the output is open. A file handle is a heap
 * FileAccessor that lives from a successful open to its close. The event and rolloff hooks hold no
 * state and look up the manager or the source on each call.
 */
#include "Runtime/Audio/AudioKitHooks.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Files/FileAccessor.h"

using namespace SoundSystem;

namespace
{
MemoryLabel LabelOfKitMemory(uint32_t type)
{
    // The low 16 bits alone pick the label; higher bits of the type are ignored.
    switch (type & 0xFFFFu)
    {
    case kMemoryStreamFile:
    case kMemoryStreamDecode:
        return kMemFMODStream;
    case kMemorySampleData:
        return kMemFMODSample;
    case kMemoryDSPBuffer:
        return kMemFMODExtraDSP;
    default:
        return kMemFMOD;
    }
}
} // namespace

void* AudioKitAllocate(uint32_t size, uint32_t type)
{
    return AllocateWithOptions(size, 16, LabelOfKitMemory(type), kAllocateOptionMayFail, __FILE__, __LINE__);
}

void* AudioKitReallocate(void* pointer, uint32_t size, uint32_t type)
{
    return ReallocateWithOptions(pointer, size, 16, LabelOfKitMemory(type), kAllocateOptionMayFail, __FILE__,
                                 __LINE__);
}

void AudioKitFree(void* pointer, uint32_t type)
{
    // The label is derived from the type again, so it matches the allocation's only if the kit
    // passes the same kind of memory.
    FreeWithLabel(pointer, LabelOfKitMemory(type));
}

Result AudioKitFileOpen(const char* name, uint32_t* fileSize, void** handle, void*)
{
    auto* file = NewWithLabel<FileAccessor>(kMemAudio);
    if (file == nullptr)
        return kErrMemory;
    if (!file->OpenPath(name, kFileReadMode))
    {
        // The kit gets no handle from a failed open and so has nothing to close: the accessor must
        // go here.
        DeleteWithLabel(file, kMemAudio);
        return kErrFileNotFound;
    }
    // The kit's sizes are 32 bits wide. A longer file reports kFileSizeUnknown instead of a length
    // with its upper bits cut off.
    const uint64_t length = file->GetLength();
    *fileSize = length < kFileSizeUnknown ? uint32_t(length) : kFileSizeUnknown;
    *handle = file;
    return kOK;
}

Result AudioKitFileClose(void* handle, void*)
{
    auto* file = static_cast<FileAccessor*>(handle);
    if (file == nullptr)
        return kErrFileBad;
    const bool closed = file->Close();
    // Deleted even when closing failed, so the handle is dead after this call whatever it answers.
    DeleteWithLabel(file, kMemAudio);
    return closed ? kOK : kErrFileBad;
}

Result AudioKitFileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void*)
{
    auto* file = static_cast<FileAccessor*>(handle);
    if (file == nullptr)
        return kErrFileNoHandle;
    uint64_t count = 0;
    if (!file->Read(size, buffer, &count))
        return kErrFileBad;
    *bytesRead = uint32_t(count);
    // With 100 bytes asked and 60 left, bytesRead is 60 and the answer is kErrFileEOF; a full 100
    // answers kOK, even if they were the last.
    return count < size ? kErrFileEOF : kOK;
}

Result AudioKitFileSeek(void* handle, uint32_t position, void*)
{
    auto* file = static_cast<FileAccessor*>(handle);
    if (file == nullptr)
        return kErrFileNoHandle;
    return file->Seek(int64_t(position), kFileOriginBegin) ? kOK : kErrFileBad;
}

Result AudioKitSystemCallback(SoundSystem::System* system, int32_t kind, void*, void* data2)
{
    if (kind == kSystemCallbackDeviceListChanged)
    {
        int32_t drivers = 0;
        const Result counted = system->getNumDrivers(&drivers);
        if (counted != kOK || drivers == 0)
            return counted;
        AudioManager* manager = FindAudioManager();
        if (manager == nullptr)
            return kOK;
        if (!manager->SelectOutputDriverByGUID(manager->GetSelectedDriverGUID()))
        {
            WarningString(Format("Default audio device was changed, but the audio system failed to initialize it "
                                 "(%s). Attempting to reset sound system.",
                                 ErrorString(manager->GetLastError())));
            // The restart itself is left to the manager's FrameUpdate, after the kit's update, so
            // the system is not closed from inside its own callback.
            manager->RequestRestart();
        }
        return kOK;
    }
    if (kind == kSystemCallbackQuery)
        return CurrentThreadIsMainThread() && data2 != nullptr ? kErrInvalidParam : kOK;
    return kOK;
}

float AudioRolloffCallback(Channel* channel, float)
{
    void* userData = nullptr;
    channel->getUserData(&userData);
    auto* instance = SoundUserDataOwner<SoundChannelInstance>(userData, SoundChannelUserDataTag());
    SoundChannelOwner* source = instance != nullptr ? instance->m_Owner : nullptr;
    if (source == nullptr || source->HasSpatializer())
        return 1.0f;
    // The distance the kit passes in is not used; the source supplies the gain.
    return source->RolloffGain();
}

