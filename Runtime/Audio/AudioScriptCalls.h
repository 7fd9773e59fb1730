#pragma once

// The managed side of script-made clips: the engine asks the clip's managed
// reader for samples and tells it new read positions (any thread; a kit thread is
// attached to the managed runtime for the call).

#include <cstdint>

class AudioClip;

// Fills count floats through the clip's reader; false (the buffer untouched) when
// it threw or there is no managed runtime.
bool InvokeScriptPCMReader(AudioClip& clip, float* samples, uint32_t count);
void InvokeScriptPCMSetPosition(AudioClip& clip, uint32_t position);

// The internal calls of RovedEngine.AudioClip and RovedEngine.AudioSource.
void RegisterAudioInternalCalls();
