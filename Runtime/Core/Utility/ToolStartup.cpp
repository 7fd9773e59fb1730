#include "Runtime/Core/Utility/ToolStartup.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

void StartEngineForTool(const char* name)
{
    // Held for the life of the process: the command line keeps the pointers.
    static const char* arguments[1];
    arguments[0] = name;
    StartEngineForTool(1, arguments);
}

void StartEngineForTool(int argc, const char* const* argv)
{
    SetCommandLine(argc, argv);
    SetCurrentThreadAsMainThread();
    MemoryManager::SetupMainThreadTempAllocator();
    ExecuteInitializations();
}
