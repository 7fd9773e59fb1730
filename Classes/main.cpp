#include "Classes/Shell/HostOptions.h"
#include "Classes/Shell/Roved/MetalStandInDisplay.h"
#include "Classes/Shell/RovedAppController.h"
#include "Classes/Shell/ShellConsole.h"
#include "Classes/Shell/ShellRuntime.h"
#include "Classes/Shell/ShellTimings.h"
#include "External/Foundation/NSBundle.h"
#include "External/Platform/PlatformFolders.h"
#include "External/SoundSystem/SoundSystem.h"
#include "External/UIKit/CADisplayLink.h"
#include "External/UIKit/SDLWindowBackend.h"
#include "External/ManagedRuntime/DateTime.h"
#include "External/UIKit/UIApplication.h"
#include "External/UIKit/UIDevice.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// The managed code compiled into this executable: its assemblies are registered
// here, before the runtime starts.
void RegisterMonoModules();
void RegisterPlugins();

namespace
{
const int kRegisteredModulesMarker = 0;

// Game time follows the display clock, which a free-running headless player
// advances by one period per frame: animations, waits in seconds and fades then
// reach the same point in the same frame on every run, however fast the frames
// really run (with a window, or paced by the clock, it is the process clock).
void UseDisplayClock()
{
    if (TimeManager* time = GetTimeManager())
    {
        time->SetMonotonicClock(&CACurrentMediaTime);
        // Time so far was counted on the process clock.
        time->ResetTime(GetPlayModeFlag());
    }
}

// Blocks of this size and more come from the system and go back to it whole when
// freed. Left to itself the C library raises the bound past the size of each such
// block freed, and from then on what the graphics driver makes and frees again
// now and then (a stream buffer's megabyte of storage each time the device's pool
// swaps one) is cut from the heap, whose holes small blocks fill: the process's
// resident memory grew by about a megabyte every few thousand frames.
constexpr int kSystemBlockBytes = 512 * 1024;

void GiveLargeBlocksBackToTheSystem()
{
    mallopt(M_MMAP_THRESHOLD, kSystemBlockBytes);
}

// A headless run that plays a file of taps replays a story: what an earlier run
// saved (settings, pages read, slots) would change it. Such a run keeps its
// documents in a folder of its own, removed when the process ends.
struct FreshDocumentsFolder
{
    std::string path;
    ~FreshDocumentsFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

bool UseFreshDocumentsFolder(std::string& error)
{
    static FreshDocumentsFolder folder;
    std::error_code failure;
    std::string pattern = (std::filesystem::temp_directory_path(failure) / "roved-documents-XXXXXX").string();
    if (failure || mkdtemp(pattern.data()) == nullptr)
    {
        error = "cannot make a documents folder in the temporary folder";
        return false;
    }
    folder.path = pattern;
    SetDocumentsDirectory(pattern);
    return true;
}
} // namespace

// Process entry: the shell and the engine runtime are prepared, then the
// application loop runs with RovedAppController as the delegate until the app
// terminates.
int main(int argc, char** argv)
{
    GiveLargeBlocksBackToTheSystem();
    RegisterPlugins();
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs(HostOptionsHelp(argv[0]).c_str(), stdout);
        return 0;
    }
    if (!options.bundlePath.empty())
        NSBundle::SetMainBundlePath(options.bundlePath);
    SetDeviceRootFolder(options.deviceRoot.empty() ? DefaultDeviceRootFolder() : options.deviceRoot);
    if (!options.documentsPath.empty())
        SetDocumentsDirectory(options.documentsPath);
    else if (!options.window && options.inputFile && !UseFreshDocumentsFolder(error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    if (options.timings)
        ShellTimings::Enable(options.timingsFrom, options.frameHeapPath);
    if (options.giSynchronous)
        SetRealtimeGISynchronous(true);
    if (options.metalStandIn && !EnableMetalStandIn(options.metalLogPath, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }

    ShellConsoleOptions console;
    console.logFilePath = !options.logFilePath.empty()
                              ? options.logFilePath
                              : ShellConsole::DefaultLogFilePath(NSBundle::MainBundle().BundlePath());
    console.verbose = options.verbose;
    if (const PropertyValue* scripts = NSBundle::MainBundle().ObjectForInfoDictionaryKey(kLogFileOnlyScriptsInfoKey))
        for (const PropertyValue& script : scripts->ArrayValue())
            console.logFileOnlyScripts.push_back(script.StringValue());
    InitShellRuntime(ShellConsole::Start(console));
    {
        ShellTimings::Phase phase(ShellTimings::kRuntime);
        InitEngineRuntime(argc, argv);
    }
    if (options.nowTicks != 0)
        System::SetHostClockOffset(options.nowTicks - System::SystemLocalNow().get_Ticks());
    if (options.pad)
        UIDevice::CurrentDevice().SetUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    std::unique_ptr<UIKitBackend> backend;
    if (options.window)
    {
        backend = SDLWindowBackend::Create(options.headless, error);
        if (!backend)
        {
            ShellLog("%s: --window: %s\n", argv[0], error.c_str());
            ShellConsole::ReportQuit(1);
            return 1;
        }
    }
    else
        backend = std::make_unique<HeadlessBackend>(options.headless);
    runsHeadless = !options.window;
    // A windowed run plays aloud; a headless one mixes by the display clock, so
    // that its audio, like its frames, is the same each run.
    // The terminal shows when each clip was heard, like the story's lines.
    SetAudioPlaybackTrace(true);
    if (options.window)
        SoundSystem::EnableDeviceOutput(true);
    else
        SoundSystem::ConfigureNoSoundOutput([](void*) { return CACurrentMediaTime(); }, nullptr,
                                            options.audioOutPath.empty() ? nullptr : options.audioOutPath.c_str());
    SetScreenshotFrames(options.screenshotPath, options.screenshotFrames, options.screenshotFactor);
    RegisterMonoModules();
    GetGlobalCallbacks().beforeFirstLevelLoad.Register(&UseDisplayClock);
    ShellTrace("-> registered mono modules %p\n", static_cast<const void*>(&kRegisteredModulesMarker));
    SetFeatureFlags();
    std::signal(SIGPIPE, SIG_IGN);

    const int status = UIApplicationMain<RovedAppController>(std::move(backend));
    ShellTimings::Report();
    ShellConsole::ReportQuit(status);
    return status;
}
