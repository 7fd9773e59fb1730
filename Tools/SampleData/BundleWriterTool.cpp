#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Misc/EngineClassList.h"
#include "Tools/SampleData/SampleBundle.h"

#include <cstdarg>
#include <cstdio>

int RunBundleWriterTool(int argc, char** argv, BundleWriter write)
{
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-')
    {
        std::fprintf(stderr, "Usage: %s <bundle folder>\nWrites the bundle's Info.txt and Data folder there.\n",
                     argv[0]);
        return 2;
    }
    SetCommandLine(1, argv);
    SetCurrentThreadAsMainThread();
    MemoryManager::SetupMainThreadTempAllocator();
    ExecuteInitializations();
    RegisterAllClasses();
    RunClassRegistrations();
    // The objects live here only to be written: the scripts they name are not
    // loaded, and what the engine says about that is of no use. The tool
    // reports its own failures.
    SetConsoleOutputHook([](int, const char*, va_list) { return false; });

    std::string error;
    const bool written = write(argv[1], error);
    if (!written)
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());

    ExecuteCleanup();
    MemoryManager::ReleaseMainThreadTempAllocator();
    return written ? 0 : 1;
}
