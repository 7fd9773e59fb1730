#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/SerializedFile/SerializeFixtures.h"
#include "Tools/SerializedFile/SerializedFileDump.h"

#include <cstdio>

// roved-serialized-dump <file>...: prints each serialized file's header, stored
// types with their trees and object table. Files of any engine version are shown.
int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <serialized file>...\n", argv[0]);
        return 2;
    }
    SetCommandLine(1, argv);
    SetCurrentThreadAsMainThread();
    MemoryManager::SetupMainThreadTempAllocator();
    ExecuteInitializations();
    CreateFileSystem();
    CreateAsyncReadManager();
    RegisterRuntimeBaseClasses();
    RunClassRegistrations();
    RegisterSerializeFixtureClasses();

    int status = 0;
    for (int i = 1; i < argc; ++i)
    {
        SerializedFile* file = SerializedFile::Create();
        const int32_t result = file->InitializeRead(argv[i], ResourceFileGroup(), SerializedFile::kDefaultCacheSize,
                                                    kTransferBuiltinResources);
        if (result == SerializedFile::kInitializeSucceeded)
        {
            printf("%s\n%s", argv[i], DescribeSerializedFile(*file).c_str());
        }
        else
        {
            fprintf(stderr, "%s: %s\n", argv[i],
                    result == SerializedFile::kInitializeTooNew ? "format version newer than 17" : "not readable");
            status = 1;
        }
        file->Release();
    }

    DestroyAsyncReadManager();
    DestroyFileSystem();
    ExecuteCleanup();
    MemoryManager::ReleaseMainThreadTempAllocator();
    return status;
}
