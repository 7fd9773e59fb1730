#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

#include <gtest/gtest.h>

// Starts the engine's foundation the way the player does before any test runs:
// the main thread is recorded, the labelled allocators are installed and the
// static initialisers have run.
int main(int argc, char** argv)
{
    SetCurrentThreadAsMainThread();
    static const char* const kArguments[] = {"tests"};
    SetCommandLine(1, kArguments);
    MemoryManager::SetupMainThreadTempAllocator();
    ExecuteInitializations();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
