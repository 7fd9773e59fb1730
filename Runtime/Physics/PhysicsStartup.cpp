/*
 * Starts and stops the physics kit, owns its scenes and runs their steps. InitializePhysics builds
 * the foundation, the SDK, cooking and the main scene in that order, and CleanupPhysics takes them
 * down. The pointers are globals behind getters, and a null SDK pointer marks physics as absent.
 * SimulateAndWait runs one step: the kit's tasks go to the engine's job system, and the waiting
 * thread helps until a completion task reports the end. The cloth scene is separate, made on first
 * request and stepped by PhysicsClothHook.
 */
#include "Runtime/Physics/PhysicsStartup.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Physics/CharacterControllerGlue.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/PhysicsTypes.h"
#include "Runtime/Physics/PhysicsVehicles.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"

#include <atomic>
#include <thread>

using namespace PhysicsKit;

namespace
{
// ---- Engine services given to the kit ------------------------------------------------

class NovodexAllocator final : public AllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        // The kit requires memory aligned to 16 bytes. deallocate must use the same label.
        return AllocateWithOptions(size, 16, kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
    }
    void deallocate(void* pointer) override
    {
        if (pointer != nullptr)
            FreeWithLabel(pointer, kMemPhysics);
    }
};

class ErrorStream final : public ErrorCallback
{
public:
    void reportError(int32_t code, const char* message, const char* file, int line) override
    {
        // Repeats in code what kErrorLevel asks of the foundation, so these two kinds stay silent
        // even if the level changes.
        if (code == kDebugWarning || code == kPerfWarning)
            return;
        if (code == kDebugInfo)
            LogMessage(message, 0, "", 0, kLogModeLog);
        else
            LogMessage(message, 0, file, line, kLogModeError);
    }
};

class PhysxJobDispatcher final : public CpuDispatcher
{
public:
    void submitTask(Task& task) override
    {
        // Without a job queue the task runs inside this call, so a step still finishes, on the
        // thread that submitted it.
        if (GetJobSystemQueue() == nullptr)
        {
            RunTask(&task);
            return;
        }
        JobGroupFence fence;
        QueueJob(fence, &RunTask, &task, kJobQueueDeferred);
    }
    uint32_t getWorkerCount() const override { return uint32_t(GetJobSystemThreadCount()); }

private:
    static void RunTask(void* userData)
    {
        Task* task = static_cast<Task*>(userData);
        // run comes before release, because release is what lets the tasks waiting on this one
        // start.
        task->run();
        task->release();
    }
};

// Signals the end of a step: set on the thread that runs it, polled by the main
// thread, so the flag is atomic.
class CompletionTask final : public Task
{
public:
    void run() override { m_Done.store(true, std::memory_order_release); }
    const char* getName() const override { return "Completion Task"; }
    // Does nothing because the two completion tasks are globals, reused for later steps.
    void release() override {}
    void Prepare(TaskManager* manager)
    {
        setContinuation(manager, nullptr);
        // This one reference is the caller's. It keeps the task from running until SimulateAndWait
        // drops it, after simulate has taken the kit's own.
        setReferenceCount(1);
        m_Done.store(false, std::memory_order_relaxed);
    }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_Done{false};
};

NovodexAllocator gAllocator;
ErrorStream gErrorStream;
PhysxJobDispatcher gDispatcher;
CompletionTask gSceneCompletion;
CompletionTask gClothCompletion;

Foundation* gFoundation = nullptr;
Physics* gPhysics = nullptr;
Cooking* gCooking = nullptr;
Scene* gScene = nullptr;
Scene* gClothScene = nullptr;

// -131 has every bit set except 2 and 128, as it is the complement of 130.
constexpr uint32_t kErrorLevel = uint32_t(-131); // all but debug and performance warnings

void CreatePhysicsScene(bool adaptiveForce)
{
    SceneDesc desc;
    desc.gravity = Vec3{0.0f, -9.81f, 0.0f};
    desc.filterShader = &PhysicsFilterShader;
    desc.cpuDispatcher = &gDispatcher;
    desc.flags = adaptiveForce ? 20 : 4;
    gScene = gPhysics->createScene(desc);
    // False at first start, where InitializePhysics creates the controller manager after the
    // scene; true when the scene is replaced later.
    if (GetControllerManager() != nullptr)
        RecreateControllerManager();
    gScene->setGravity(desc.gravity);
    gClothScene = nullptr;
    // Materials belong to the SDK and outlive a scene, so a replaced scene resets the first one
    // and does not add another.
    if (Material* first = gPhysics->getMaterial(0))
    {
        first->staticFriction = 1.0f;
        first->dynamicFriction = 1.0f;
        first->restitution = 0.01f;
    }
    else
        gPhysics->createMaterial(1.0f, 1.0f, 0.01f);
    PrepareVehicleState();
}

void ReleasePhysicsScene()
{
    ReleaseVehicleState();
    if (gClothScene != nullptr)
    {
        gClothScene->fetchResults(false);
        gClothScene->release();
        gClothScene = nullptr;
    }
    if (gScene != nullptr)
    {
        gScene->release();
        gScene = nullptr;
    }
}

} // namespace

void InitializePhysics()
{
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    // Installed before the kit starts, so the interface exists even when startup fails; its
    // queries then find no SDK and report no hits.
    CreatePhysXRaycast();
    gFoundation = CreateFoundation(kVersion, gAllocator, gErrorStream);
    if (gFoundation != nullptr)
    {
        gFoundation->setErrorLevel(kErrorLevel);
        gPhysics = CreatePhysics(kVersion, *gFoundation, TolerancesScale());
    }
    if (gPhysics == nullptr)
    {
        LogMessage("Couldn't load physics", 0, __FILE__, __LINE__, 32785);
        // A foundation without an SDK is given back here, because CleanupPhysics returns early
        // when gPhysics is null.
        if (gFoundation != nullptr)
            gFoundation->release();
        gFoundation = nullptr;
        return;
    }
    if (!InitExtensions(*gPhysics))
        LogMessage("PxInitExtensions failed!", 0, __FILE__, __LINE__, 32785);
    gCooking = CreateCooking(kVersion, *gFoundation, CookingParams());
    InitVehicleSDK(*gPhysics);
    CreatePhysicsScene(false);
    CreateControllerManager();
    GetGlobalCallbacks().previousSceneUnloaded.Register(&RecreateSceneIfEmpty);
}

void CleanupPhysics()
{
    DestroyPhysXRaycast();
    if (gPhysics == nullptr)
        return;
    GetGlobalCallbacks().previousSceneUnloaded.Unregister(&RecreateSceneIfEmpty);
    // Dependants go first: the controllers and scenes before the SDK that made them, and the
    // foundation last, since everything else was built on it.
    ReleaseControllerManager();
    ReleasePhysicsScene();
    gCooking->release();
    CloseExtensions();
    CloseVehicleSDK();
    gPhysics->release();
    gFoundation->release();
    gCooking = nullptr;
    gPhysics = nullptr;
    gFoundation = nullptr;
}

Physics* GetPhysicsSDK()
{
    return gPhysics;
}
Scene* GetPhysicsScene()
{
    return gScene;
}
Cooking* GetCooking()
{
    return gCooking;
}

// Creates the scene on first use and returns null when the kit is not running. Code that just
// wants to look should call GetExistingClothScene, which creates nothing.
Scene* GetClothScene()
{
    if (gClothScene != nullptr || gPhysics == nullptr)
        return gClothScene;
    SceneDesc desc;
    desc.cpuDispatcher = &gDispatcher;
    desc.flags = 0;
    gClothScene = gPhysics->createScene(desc);
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        gClothScene->setGravity(ToKit(manager->GetGravity()));
    return gClothScene;
}

Scene* GetExistingClothScene()
{
    return gClothScene;
}

void ReleaseClothScene()
{
    if (gClothScene != nullptr)
        gClothScene->release();
    gClothScene = nullptr;
}

void SimulateAndWait(Scene& scene, float timeStep, bool clothScene)
{
    CompletionTask& completion = clothScene ? gClothCompletion : gSceneCompletion;
    // Must precede simulate: a flag left over from the previous step would end the wait at once.
    completion.Prepare(scene.getTaskManager());
    scene.simulate(timeStep, &completion);
    completion.removeReference();
    while (!completion.IsDone())
    {
        // Running queued jobs while waiting keeps the step moving even when no worker thread is
        // free.
        if (!ExecuteOneJobIfAvailable())
            std::this_thread::yield();
    }
    scene.fetchResults(true);
}

void RecreateSceneIfEmpty()
{
    if (gPhysics == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    // Done before the body count is checked, so the pairs are dropped even when the scene is kept.
    if (manager != nullptr)
        manager->ClearTriggerPairs();
    gScene->fetchResults(true);
    const SimulationStatistics statistics = gScene->getSimulationStatistics();
    if (statistics.nbDynamicBodies > 0 || statistics.nbStaticBodies > 0)
        return;
    ReleasePhysicsScene();
    CreatePhysicsScene(manager != nullptr && manager->GetEnableAdaptiveForce());
    if (manager != nullptr)
    {
        // The callback belongs to the old scene, so the new one has to be given it again.
        gScene->setSimulationEventCallback(&manager->GetEventCallback());
        manager->AwakeAfterLoad(0);
    }
}

void PhysicsFirstFixedStepHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->RestoreBodyPoses();
}

void PhysicsFixedStepHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->FixedUpdate();
}

void PhysicsAfterFixedStepsHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->UpdateInterpolation();
}

// ---- Cloth, once per frame -------------------------------------------------------
// Cloth renderers hand their skinned buffers to their cloth through
// IPhysics::UpdateClothFromSkinning; the step then moves every cloth of the cloth
// scene and each writes its result back into those buffers. The scene goes when
// its last cloth has.

void SimulateClothScene()
{
    TimeManager* time = GetTimeManager();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // With no time passed the step is skipped, but the current cloth state is still written to the
    // buffers below. The caller must have checked that the cloth scene exists.
    if (deltaTime > 0.0f)
        SimulateAndWait(*gClothScene, deltaTime, true);
    gClothScene->fetchResults(true);
    std::vector<PhysicsKit::Cloth*> cloths(gClothScene->getNbCloths());
    gClothScene->getCloths(cloths.data(), uint32_t(cloths.size()));
    for (PhysicsKit::Cloth* cloth : cloths)
    {
        if (cloth->userData != nullptr)
            static_cast<::Cloth*>(cloth->userData)->WriteBack();
    }
}

namespace
{
SkinnedClothHooks gSkinnedClothHooks;
SkinnedClothRendererList gSkinnedClothRenderers;
} // namespace

void SetSkinnedClothHooks(const SkinnedClothHooks& hooks)
{
    gSkinnedClothHooks = hooks;
}

void ClothPreStep()
{
    if (gClothScene == nullptr)
        return;
    if (gSkinnedClothHooks.prepareSkinnedCloth != nullptr)
        gSkinnedClothHooks.prepareSkinnedCloth(gSkinnedClothRenderers);
    // Counted after the prepare hook has run, so cloths added or removed there are taken into
    // account.
    if (gClothScene->getNbCloths() == 0)
    {
        ReleaseClothScene();
        return;
    }
    SimulateClothScene();
}

// The skinning jobs of the cloth renderers were waited for when their vertices
// were handed to the cloths, so the list is complete here.
void ClothPostStep()
{
    if (gSkinnedClothHooks.finishSkinnedCloth != nullptr && !gSkinnedClothRenderers.empty())
        gSkinnedClothHooks.finishSkinnedCloth(gSkinnedClothRenderers);
    // Emptied every frame, even when no finish hook is set, so a renderer is not finished twice.
    gSkinnedClothRenderers.clear();
}

void PhysicsClothHook()
{
    ClothPreStep();
    ClothPostStep();
}

