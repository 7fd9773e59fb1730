#pragma once

// How the audio module reports a kit call that failed: the error
// "<unit>(<line>) : Error executing <call> (<kit text>)", where the unit is the
// reporting source's path without its extension; the caller then goes on.

#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"

// True when the result is kOK; otherwise logs the failure and answers false.
bool CheckKitCall(SoundSystem::Result result, const char* callText, SourceLocation where = SourceLocation::Current());

// The audio objects' main-thread check: false (with the error "Function %s may only
// be called from main thread!") off the main thread; debug builds also stop there
// unless the engine runs its native tests ("runNativeTests").
bool CheckAudioMainThread(const char* signature);
