#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Misc/EngineClassList.h"
#include "Tests/ScriptPlayer/LifeCycleBundle.h"

#include <cstdarg>
#include <cstdio>
#include <string>

// roved-lifecycle-bundle <bundle folder>: writes the life-cycle fixture scene
// (see LifeCycleBundle.h) for the script player.
int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-')
    {
        std::fprintf(stderr, "Usage: %s <bundle folder>\n", argv[0]);
        return 2;
    }
    SetCommandLine(1, argv);
    SetCurrentThreadAsMainThread();
    MemoryManager::SetupMainThreadTempAllocator();
    ExecuteInitializations();
    RegisterAllClasses();
    RunClassRegistrations();
    // The scripts are not loaded here: what the engine says about that is of no use.
    SetConsoleOutputHook([](int, const char*, va_list) { return false; });

    std::string error;
    const bool written = WriteLifeCycleBundle(argv[1], error);
    if (!written)
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());

    ExecuteCleanup();
    MemoryManager::ReleaseMainThreadTempAllocator();
    return written ? 0 : 1;
}
