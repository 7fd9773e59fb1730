/*
 * Brings the engine up for tools that work on serialized files and takes it down again. The two
 * functions form a pair: the caller passes the same flag to both, so the file layer is destroyed
 * exactly when it was created.
 */
#include "Tools/SerializedFile/ToolStartup.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Tools/SerializedFile/SerializeFixtures.h"

void StartSerializedFileTool(const char* name, bool withFileLayer)
{
    // Held for the life of the process: the command line keeps the pointers.
    StartEngineForTool(name);
    if (withFileLayer)
    {
        CreateFileSystem();
        CreateAsyncReadManager();
    }
    RegisterRuntimeBaseClasses();
    RunClassRegistrations();
    RegisterSerializeFixtureClasses();
}

void StopSerializedFileTool(bool withFileLayer)
{
    if (withFileLayer)
    {
        // Opposite order to creation, so the file system still exists while the read manager goes
        // away.
        DestroyAsyncReadManager();
        DestroyFileSystem();
    }
    ExecuteCleanup();
    MemoryManager::ReleaseMainThreadTempAllocator();
}
