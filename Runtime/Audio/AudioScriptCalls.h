#pragma once

// The managed side of script-made clips: the engine asks the clip's managed
// reader for samples and tells it new read positions (any thread; a kit thread is
// attached to the managed runtime for the call).

#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <cstdint>

class AudioClip;

// The managed reader and position methods of RovedEngine.AudioClip, looked up once
// on the main thread; none before the class library is loaded.
ScriptingMethodPtr ManagedPCMReaderMethod();
ScriptingMethodPtr ManagedPCMSetPositionMethod();

// Fills count floats through the reader bound to the clip; false (the buffer
// untouched) when it threw or the clip has no managed reader.
bool InvokeScriptPCMReader(AudioClip& clip, float* samples, uint32_t count);
void InvokeScriptPCMSetPosition(AudioClip& clip, uint32_t position);

// The internal calls of RovedEngine.AudioClip and RovedEngine.AudioSource.
void RegisterAudioInternalCalls();
