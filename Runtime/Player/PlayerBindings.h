#pragma once

// Registers the internal calls of RovedEngine.Application and of the native end of
// RovedEngine.UnhandledExceptionHandler.
void RegisterApplicationInternalCalls();
// Registers the internal calls of RovedEngine.Profiler, PlayerPrefs.DeleteAll and
// QualitySettings' colour space.
void RegisterDeviceQueryInternalCalls();
