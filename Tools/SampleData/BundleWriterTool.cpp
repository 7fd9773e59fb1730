/*
 * Turns a command line into one run of the engine that writes a sample bundle. RunBundleWriterTool
 * handles help and the leading options, hands their values to the bundle settings, and requires a
 * single folder to remain. It then passes the caller's write function to WriteBundleWithEngine,
 * which starts the engine, registers the classes, runs the function and shuts everything down
 * again. The settings are therefore made before the engine starts, and the writer's error text
 * comes back to be printed here.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Tools/SampleData/SampleBundle.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// usage.options is printed right up against "[--graphics-apis", so a non-empty one has to end with
// a space, and usage.help has to end with a newline.
void PrintUsage(FILE* to, const char* tool, const BundleWriterUsage& usage)
{
    std::fprintf(to,
                 "Usage: %s %s[--graphics-apis N,N...] [--background-behavior N] <bundle folder>\n"
                 "Writes the bundle's Info.txt and Data folder there.\n\n%s"
                 "  --graphics-apis N,N...\n"
                 "                     the graphics APIs the build settings list, in order (engine\n"
                 "                     renderer numbers: 8 OpenGL ES 2, 11 OpenGL ES 3, 16 Metal; none\n"
                 "                     by default)\n"
                 "  --background-behavior N\n"
                 "                     what the player does when the app resigns active: 0 or 1\n"
                 "                     pauses it (0 is the default), a negative number keeps it running\n"
                 "  --help             this text\n",
                 tool, usage.options, usage.help);
}
} // namespace

// Returns 0 when the bundle is written or help is asked for, 1 when writing fails and 2 for bad
// arguments. The argv array is changed while options are consumed.
int RunBundleWriterTool(int argc, char** argv, BundleWriter write, const BundleWriterUsage& usage)
{
    // Help is looked for in every position first, so it wins over other arguments and no engine is
    // started for it.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            PrintUsage(stdout, argv[0], usage);
            return 0;
        }
    // Options with a value come before the folder: "--graphics-apis 16,11" sets
    // the build settings' list, "--background-behavior -1" the player setting.
    while (argc >= 4 && (std::strcmp(argv[1], "--graphics-apis") == 0 ||
                         std::strcmp(argv[1], "--background-behavior") == 0))
    {
        if (std::strcmp(argv[1], "--graphics-apis") == 0)
        {
            std::vector<int32_t> apis;
            for (const char* at = argv[2]; *at != '\0';)
            {
                char* end = nullptr;
                apis.push_back(int32_t(std::strtol(at, &end, 10)));
                // No digits were read, as for "x" or the second item of "16,,11". Without this
                // exit the loop would stay at the same character forever.
                if (end == at)
                {
                    std::fprintf(stderr, "%s: --graphics-apis needs numbers separated by commas\n", argv[0]);
                    return 2;
                }
                // For "16,11" this steps from the comma to "11"; after the last number it rests on
                // the terminator, which ends the loop.
                at = *end == ',' ? end + 1 : end;
            }
            SetBundleGraphicsAPIs(std::move(apis));
        }
        else
        {
            char* end = nullptr;
            const long behavior = std::strtol(argv[2], &end, 10);
            // The second test refuses trailing text such as "1x", which strtol alone would read as
            // 1.
            if (end == argv[2] || *end != '\0')
            {
                std::fprintf(stderr, "%s: --background-behavior needs a whole number\n", argv[0]);
                return 2;
            }
            SetBundleBackgroundBehavior(int32_t(behavior));
        }
        // Drops the option and its value but keeps the tool's name in argv[0]: {tool,
        // --graphics-apis, 16, out} becomes {tool, out}, with argc going from 4 to 2.
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-')
    {
        if (argc >= 2 && argv[1][0] == '-')
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[1]);
        PrintUsage(stderr, argv[0], usage);
        return 2;
    }
    std::string error;
    const bool written = WriteBundleWithEngine(argv[0], argv[1], write, error);
    if (!written)
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return written ? 0 : 1;
}

bool WriteBundleWithEngine(const char* tool, const std::string& bundleFolder,
                           const std::function<bool(const std::string&, std::string&)>& write, std::string& error)
{
    char* arguments[] = {const_cast<char*>(tool), nullptr};
    StartEngineForTool(1, arguments);
    RegisterAllClasses();
    RunClassRegistrations();
    // The objects live here only to be written: the scripts they name are not
    // loaded, and what the engine says about that is of no use. The tool
    // reports its own failures.
    SetConsoleOutputHook([](int, const char*, va_list) { return false; });

    // The result is kept rather than returned at once, so the shutdown below also runs after a
    // failed write.
    const bool written = write(bundleFolder, error);

    // The runtime the writer started for the behaviours' fields finalizes what
    // is left of its objects, so nothing they own outlives the tool.
    if (MonoManager* manager = GetMonoManagerPtr())
    {
        // The slot is emptied before the delete, so it never holds a pointer to a destroyed
        // manager.
        SetManagerBySlot(kMonoManagerSlot, nullptr);
        DeleteObject(manager);
    }
    // Not every writer needs the runtime; WriteSampleAdvAssets, for one, starts it when needed and
    // leaves it running.
    if (IsScriptingRuntimeRunning())
        StopScriptingRuntime();
    ExecuteCleanup();
    MemoryManager::ReleaseMainThreadTempAllocator();
    return written;
}
