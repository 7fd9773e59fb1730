#pragma once

// The process-wide objects of the physics kit (foundation, physics, cooking), the
// main scene and the cloth scene, and the engine services the kit uses: memory,
// error reports, a dispatcher that runs the kit's tasks as engine jobs, and the
// task that signals the end of a step.

#include "External/PhysicsKit/PhysicsKit.h"

#include <vector>

// Module start-up, from the class initialisation of the physics manager.
void InitializePhysics();
// Module shutdown, from the class cleanup of the physics manager.
void CleanupPhysics();

// Null when start-up failed ("Couldn't load physics").
PhysicsKit::Physics* GetPhysicsSDK();
PhysicsKit::Scene* GetPhysicsScene();
PhysicsKit::Cooking* GetCooking();
// Made on first request.
PhysicsKit::Scene* GetClothScene();
PhysicsKit::Scene* GetExistingClothScene();
void ReleaseClothScene();
PhysicsKit::ControllerManager* GetControllerManager();

// Runs one step of the scene as the kit's task and waits for it, the main thread
// running queued jobs meanwhile; then fetches the results (the events go out).
void SimulateAndWait(PhysicsKit::Scene& scene, float timeStep, bool clothScene = false);

// After a scene unload: a scene left with no actor is made anew.
void RecreateSceneIfEmpty();

// The player loop's physics hooks (the player installs them): poses restored before
// a frame's first fixed step, the fixed step, interpolation after the fixed steps.
void PhysicsFirstFixedStepHook();
void PhysicsFixedStepHook();
void PhysicsAfterFixedStepsHook();

// The cloth scene's frame: ClothPreStep steps it (SimulateClothScene) or releases
// it when no cloth is left; ClothPostStep finishes the renderers. The per-frame
// cloth hook runs both.
void SimulateClothScene();
void ClothPreStep();
void ClothPostStep();
void PhysicsClothHook();

// The skinned-mesh code's part of the cloth frame; it lies above physics and sets
// these when its classes register. PrepareSkinnedCloth skins the renderers that
// carry a cloth, hands their vertices to their cloths and lists them;
// FinishSkinnedCloth writes the simulated vertices of the listed renderers into
// their output buffers and updates their bounds.
class SkinnedMeshRenderer;
using SkinnedClothRendererList = std::vector<SkinnedMeshRenderer*>;
struct SkinnedClothHooks
{
    void (*prepareSkinnedCloth)(SkinnedClothRendererList& renderers) = nullptr;
    void (*finishSkinnedCloth)(const SkinnedClothRendererList& renderers) = nullptr;
};
void SetSkinnedClothHooks(const SkinnedClothHooks& hooks);
