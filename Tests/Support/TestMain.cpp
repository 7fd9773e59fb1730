#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

#include <gtest/gtest.h>

// Tests check that impossible requests fail with a null result and a report;
// under a sanitizer that needs its allocator to return null too.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}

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
