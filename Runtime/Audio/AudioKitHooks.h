#pragma once

// The engine's hooks into the kit, installed at start-up: memory from the
// engine's allocators (labelled by the kit's memory type), files through the
// engine's file system, the system's events, the 3D rolloff of sources.

#include "External/SoundSystem/SoundSystem.h"

void* AudioKitAllocate(uint32_t size, uint32_t type);
void* AudioKitReallocate(void* pointer, uint32_t size, uint32_t type);
void AudioKitFree(void* pointer, uint32_t type);

// 23 for a file that cannot be opened; a read that delivers fewer bytes than
// asked answers 22; 33 without a handle, 19 when the file fails.
SoundSystem::Result AudioKitFileOpen(const char* name, uint32_t* fileSize, void** handle, void* userData);
SoundSystem::Result AudioKitFileClose(void* handle, void* userData);
SoundSystem::Result AudioKitFileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void* userData);
SoundSystem::Result AudioKitFileSeek(void* handle, uint32_t position, void* userData);

// A device list that changed selects the last device again (a restart when that
// fails); a query (kind 7) on the main thread with data answers 37.
SoundSystem::Result AudioKitSystemCallback(SoundSystem::System* system, int32_t kind, void* data1, void* data2);
// The source's rolloff gain (1 without a source, or when a spatializer attenuates).
float AudioRolloffCallback(SoundSystem::Channel* channel, float distance);
