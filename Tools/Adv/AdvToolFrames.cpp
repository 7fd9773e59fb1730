/*
 * Brings the engine up far enough to run player-loop frames and counts what a settled frame
 * allocates. StartAdvFrames has to come first, because the frames rely on the managers it creates
 * and puts in their slots; it aborts when the graphics side does not start.
 */
#include "Tools/Adv/AdvToolFrames.h"

#include "Game/ADV/AdvAssembly.h"
#include "External/ManagedRuntime/Runtime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Mono/MonoManager.h"
#include "Tools/Adv/AdvToolStartup.h"

#include <cstdlib>

namespace
{
template <class T> T* CreateManager(int32_t classID, int slot)
{
    auto* manager = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(slot, manager);
    return manager;
}
} // namespace

void StartAdvFrames(const char* name)
{
    StartAdvTool(name, nullptr);
    if (!InitializeEngineGraphics())
        std::abort();
    auto* time = CreateManager<TimeManager>(ClassID::TimeManager, kTimeManagerSlot);
    time->ResetTime(true);
    CreateManager<DelayedCallManager>(ClassID::DelayedCallManager, kDelayedCallManagerSlot);
    auto* scripts = CreateManager<MonoManager>(ClassID::MonoManager, kMonoManagerSlot);
    // The assembly names are set before the manager is awakened, so they are in place when it
    // loads.
    scripts->SetAssemblyNames({EngineString(Zurad::kAdvAssemblyName)});
    scripts->AwakeAfterLoad(kAwakeFromCode);
}

void RunAdvFrame()
{
    PlayerLoop(false);
}

// The first frame runs uncounted, so that one-off allocations fall outside the result. Both
// counters are per thread and read as differences: 3 engine blocks and 2 managed ones give 5.
int64_t AdvBlocksPerSteadyFrame()
{
    RunAdvFrame();
    const uint64_t engineBefore = MemoryManager::GetThreadAllocationCount();
    const int64_t managedBefore = ri2var::ThreadManagedAllocationCount();
    RunAdvFrame();
    return int64_t(MemoryManager::GetThreadAllocationCount() - engineBefore) +
           (ri2var::ThreadManagedAllocationCount() - managedBefore);
}
