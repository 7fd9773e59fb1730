#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "External/Platform/SystemInfo.h"

// Process entry. Starts the engine's no-graphics foundations (main thread,
// command line, labelled allocators, static initialisers), reports them and
// shuts down again.
int main(int argc, char** argv)
{
    // The command line comes first: installing the allocators asks it for "debugallocator".
    SetCommandLine(argc, argv);
    SetCurrentThreadAsMainThread();
    MemoryManager::SetupMainThreadTempAllocator();
    ExecuteInitializations();

    MemoryManager& memory = GetMemoryManager();
    PrintConsole("Engine foundations started: %d processors, %d MB physical memory%s.\n", GetCPUCount(),
                 GetPhysicalMemoryMB(), IsBatchmode() ? ", batch mode" : "");
    PrintConsole("Allocators (%s):\n", memory.IsDebugAllocatorActive() ? "debug set" : "default set");
    for (int i = 0; i < memory.GetRegisteredAllocatorCount(); ++i)
    {
        BaseAllocator* allocator = memory.GetRegisteredAllocator(i);
        PrintConsole("  %-18s used %llu B, reserved %llu B\n", allocator->GetName(),
                     static_cast<unsigned long long>(allocator->GetAllocatedMemorySize()),
                     static_cast<unsigned long long>(allocator->GetReservedMemorySize()));
    }
    PrintConsole("Static initialisers: %d.\n", GetStaticInitializationCount());

    memory.FrameMaintenance(true);
    ExecuteCleanup();
    MemoryManager::ReleaseMainThreadTempAllocator();
    return 0;
}
