#pragma once

// Shared between the runtime's own translation units; not for managed code.

#include "External/ManagedRuntime/Runtime.h"

#include <vector>

namespace ri2var
{
std::vector<Class*> SnapshotAllClasses();

void InitializeHeap();
// Registers the calling thread with the collector; true when the collector knew it
// already (the thread that started it, which stays registered).
bool RegisterCurrentThreadWithCollector();
void UnregisterCurrentThreadFromCollector();
void StartFinalizerThread(Domain* domain);
void StopFinalizerThread();
// The out-of-memory exception, made in advance: raising it must not allocate.
System::Exception* PreallocatedOutOfMemory();
void PreallocateExceptions();
[[noreturn]] void RaiseOutOfMemory();
// A string of count code units whose characters the caller writes next: only the
// header, the length and the terminator are set (the text is not cleared first).
System::String* StringAllocateUnfilled(int32_t count);
} // namespace ri2var
