/*
 * Brings up the engine for the tween tools and steps it by hand. The engine's time and the sound
 * system both read gClock, which only RunTweenFrame moves, so the length of a frame does not
 * depend on how fast the machine is. StartTweenEngine has to run first: it sets the frame time and
 * creates the managers that the player loop works with.
 */
#include "Tools/Tween/TweenToolEngine.h"

#include "External/SoundSystem/SoundSystem.h"
#include "Game/Tween/TweenAssembly.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
double gClock = 0.0;
double gFrameSeconds = 0.02;

double ToolClock()
{
    return gClock;
}

double SoundClock(void*)
{
    return gClock;
}

bool SilenceConsole(int, const char*, va_list)
{
    return false;
}

// Not the start-up's report of engine members without a class.
void PrintLogRecord(void*, const std::string& message, const std::string&, LogType type, bool)
{
    // rfind from position 0 tests how the message begins and looks no further into it. Plain log
    // messages are dropped as well.
    if (type != kLogTypeLog && message.rfind("Unable to find ", 0) != 0)
        std::fprintf(stderr, "%s\n", message.c_str());
}

template <class T> T* CreateManager(int32_t classID, int slot)
{
    // The cast is unchecked, so T has to be the class that classID names.
    auto* manager = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(slot, manager);
    return manager;
}
} // namespace

void StartTweenEngine(const char* name, double frameSeconds)
{
    // Static, so the array outlives this call. The name is stored as a pointer and not copied, so
    // the caller's string has to last as well, as argv[0] does.
    static const char* arguments[] = {nullptr, "-batchmode"};
    arguments[0] = name;
    gFrameSeconds = frameSeconds;
    RuntimeInitialize(2, arguments);
    SetConsoleOutputHook(&SilenceConsole);
    ri2var::RegisterAssembly(Zurad::kTweenAssembly);
    CreatePathNamePersistentManager();
    // Sound tweens drive audio sources; clip shots play on a sound system that mixes
    // on the tool's clock into no device.
    RegisterAudioModule();
    if (!StartScriptingRuntime("Managed", "Managed", 1, arguments) || !InitializeEngineNoGraphics())
    {
        std::fprintf(stderr, "%s: the engine did not start\n", name);
        std::exit(1);
    }
    RegisterAudioInternalCalls();
    GetGlobalCallbacks().logMessageReceived.Register(&PrintLogRecord, nullptr);
    auto* time = CreateManager<TimeManager>(ClassID::TimeManager, kTimeManagerSlot);
    // The clock is replaced before ResetTime, so that the reset already works on the tool's time.
    time->SetMonotonicClock(&ToolClock);
    time->ResetTime(true);
    CreateManager<DelayedCallManager>(ClassID::DelayedCallManager, kDelayedCallManagerSlot);
    // Set before the audio manager is created and given its settings just below.
    SoundSystem::ConfigureNoSoundOutput(&SoundClock, nullptr, nullptr);
    auto* audio = CreateManager<AudioManager>(ClassID::AudioManager, kAudioManagerSlot);
    audio->ResetToDefaults();
    audio->ApplySettings();
    auto* scripts = CreateManager<MonoManager>(ClassID::MonoManager, kMonoManagerSlot);
    scripts->SetAssemblyNames({EngineString(Zurad::kTweenAssemblyName)});
    scripts->AwakeAfterLoad(kAwakeFromCode);
    // These two frames leave the clock at twice the frame time (0.04 for 0.02), so a caller has to
    // measure from a start time of its own.
    RunTweenFrame();
    RunTweenFrame();
}

void RunTweenFrame()
{
    // The clock moves before the loop runs, so the frame already sees its new time.
    gClock += gFrameSeconds;
    PlayerLoop(false);
}
