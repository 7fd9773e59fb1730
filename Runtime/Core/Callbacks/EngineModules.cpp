/*
 * Keeps one interface pointer for each engine module behind a getter and a setter, and a table of
 * functions through which modules add their create and shutdown callbacks. InitializeEngineModules
 * goes through that table once for a callback block, then runs the static initializations. Table
 * entries must therefore be set before it is called. Nothing here locks or owns the registered
 * modules.
 */
#include "Runtime/Core/Callbacks/EngineModules.h"

#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"

namespace
{
// These start as null, so a getter returns null until the module has been set and callers have to
// allow for that.
IAudio* gAudio;
IPhysics* gPhysics;
IRaycast* gRaycast;
IPhysics2D* gPhysics2D;
IAnimation* gAnimation;
SkinningPoseJobFunction gSkinningPoseJob;
IAnimationStateNetworkProvider* gAnimationStateNetworkProvider;
TextRendering::ITextRendering* gTextRendering;
IIMGUI* gIMGUI;
IEnlighten* gEnlighten;

// Indexed by EngineModule, whose order is also the order of registration. A null entry means the
// module has no work.
EngineModuleRegistration gRegistrations[int(EngineModule::Count)];

// Made on first access, so it does not depend on the order in which static objects of other
// sources are constructed.
StaticObjectHolder<EngineModuleCallbacks> gEngineModuleCallbacks(kMemManager, "EngineModuleCallbacks", "Modules",
                                                                 StaticObjectCreation::OnFirstAccess);

void DoNothing()
{
}

// Registers empty callbacks so that a module without work still takes one place in each of the two
// lists, and the modules after it keep their positions.
void RegisterModuleWithoutWork(EngineModuleCallbacks& block)
{
    block.moduleCreate.Register(&DoNothing);
    block.moduleShutdown.Register(&DoNothing);
}
} // namespace

IAudio* GetIAudio() { return gAudio; }
void SetIAudio(IAudio* module) { gAudio = module; }
IPhysics* GetIPhysics() { return gPhysics; }
void SetIPhysics(IPhysics* module) { gPhysics = module; }
IRaycast* GetIRaycast() { return gRaycast; }
void SetIRaycast(IRaycast* module) { gRaycast = module; }
IPhysics2D* GetIPhysics2D() { return gPhysics2D; }
void SetIPhysics2D(IPhysics2D* module) { gPhysics2D = module; }
IAnimation* GetIAnimation() { return gAnimation; }
void SetIAnimation(IAnimation* module) { gAnimation = module; }
SkinningPoseJobFunction GetSkinningPoseJob() { return gSkinningPoseJob; }
void SetSkinningPoseJob(SkinningPoseJobFunction job) { gSkinningPoseJob = job; }
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider() { return gAnimationStateNetworkProvider; }
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module) { gAnimationStateNetworkProvider = module; }
TextRendering::ITextRendering* GetITextRendering() { return gTextRendering; }
void SetITextRendering(TextRendering::ITextRendering* module) { gTextRendering = module; }
IIMGUI* GetIIMGUI() { return gIMGUI; }
void SetIIMGUI(IIMGUI* module) { gIMGUI = module; }
IEnlighten* GetIEnlighten() { return gEnlighten; }

namespace
{
bool gRealtimeGISynchronous = false;
}
void SetRealtimeGISynchronous(bool synchronous) { gRealtimeGISynchronous = synchronous; }
bool IsRealtimeGISynchronous() { return gRealtimeGISynchronous; }
void SetIEnlighten(IEnlighten* module) { gEnlighten = module; }

// These three have no setter and return null on every call, so callers must be able to do without
// them.
ITerrainModule* GetTerrainModuleInterface() { return nullptr; }
IOcclusionCulling* GetOcclusionCullingInterface() { return nullptr; }
IVRDevice* GetVRDeviceInterface() { return nullptr; }

EngineModuleCallbacks& GetEngineModuleCallbacks()
{
    return *gEngineModuleCallbacks.Get();
}

// Replaces an earlier entry, and null returns the module to having no work. The module must be
// below EngineModule::Count, as the index is not tested.
void SetEngineModuleRegistration(EngineModule module, EngineModuleRegistration registration)
{
    gRegistrations[int(module)] = registration;
}

EngineModuleRegistration GetEngineModuleRegistration(EngineModule module)
{
    return gRegistrations[int(module)];
}

// Every engine module, in module order, adds its creation and shutdown to the
// block; a module of this system without work still takes its places.
void RegisterAllEngineModules(EngineModuleCallbacks& block)
{
    // Calling a registration only lets the module add to the block; the loop itself runs no create
    // or shutdown callback.
    for (EngineModuleRegistration registration : gRegistrations)
    {
        if (registration != nullptr)
            registration(block);
        else
            RegisterModuleWithoutWork(block);
    }
}

void InitializeEngineModules(EngineModuleCallbacks& block)
{
    // The flag belongs to the block, so a repeated call with the same block does not register
    // every callback a second time.
    if (block.modulesInitialized)
        return;
    RegisterAllEngineModules(block);
    // Runs after registration, so the block is already filled when the static initializations
    // execute.
    ExecuteInitializations();
    block.modulesInitialized = true;
}
