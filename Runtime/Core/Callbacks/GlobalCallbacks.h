#pragma once

#include "Runtime/Core/Callbacks/FixedCallbackList.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdint>
#include <string>

class AwakeOrderQueue;
class BaseRenderer;
class Camera;
struct CullResults;
struct Matrix4x4f;
struct SceneCullingParameters;

// One list per engine-wide event. The code that raises an event owns
// its list and its meaning; modules register into the lists at start-up.
// Constant-initialised static storage: usable before any static constructor runs.
struct GlobalCallbacks
{
    // The event lists come in the block's order: scene loading and unloading, start-up,
    // shutdown, the player's state, cameras and culling, then one list per renderer type,
    // then the scene, light-probe and device events; the lists of the texture, device
    // resource, camera overlay and log events follow.

    // ---- Scenes: loading and unloading ----
    // A single-mode scene load was activated: its objects are integrated, before the
    // time manager's update.
    FixedCallbackList<> levelLoaded;
    // A scene's objects were unloaded, once per unloaded scene: (scene handle).
    FixedCallbackList<int32_t> sceneUnloaded;
    // The scene-change unload destroyed the previous scenes' objects, once per step
    // (before it prints its "UnloadTime").
    FixedCallbackList<> previousSceneUnloaded;
    // The loading thread woke up, before it looks at its queue (on that thread).
    FixedCallbackList<> loadingThreadWoke;
    // A scene load's objects are registered and about to be awoken, then awoken:
    // (scene handle, the loaded objects, load mode).
    FixedCallbackList<int32_t, AwakeOrderQueue&, int32_t> sceneObjectsLoaded;
    FixedCallbackList<int32_t, AwakeOrderQueue&, int32_t> sceneObjectsAwoken;
    // The unused-asset collection asks for its roots: (mark function, collector);
    // a hook marks each object it keeps alive with mark(instanceID, collector).
    FixedCallbackList<void (*)(int32_t, void*), void*> collectUnloadRoots;
    // The clean-up after a scene load begins (before temporary render textures are
    // freed and the quality level is applied again).
    FixedCallbackList<> levelWasLoadedCleanup;

    // ---- Start-up ----
    FixedCallbackList<> afterFirstGlobalManagersLoaded;
    // Graphics device creation is about to begin (unless the caller creates a device
    // without installing it).
    FixedCallbackList<> beforeGfxDeviceInitialized;
    // A device was created and its capabilities filled, before their derived flags
    // are computed (graphicsCapsReady follows).
    FixedCallbackList<> afterGfxDeviceCreated;
    FixedCallbackList<> initializedEngineGraphics;
    FixedCallbackList<> initializedPlayerGraphics;
    // The capabilities' derived flags were computed again.
    FixedCallbackList<> graphicsCapsReady;

    // ---- Shutdown ----
    FixedCallbackList<> beforeCleanupAllObjects;
    FixedCallbackList<> cleanupAfterFirstDeletePass;

    // ---- The player's state ----
    // Audio: the output configuration changed (a restart, another device).
    FixedCallbackList<> audioConfigurationChanged;
    // The cloud services' application session changed: (state 0 stop, 1 start,
    // 2 pause, 3 resume; session id; milliseconds played in the session).
    FixedCallbackList<int32_t, uint64_t, uint64_t> sessionStateChanged;
    FixedCallbackList<bool> playerPauseChanged; // true when the new pause state is 2
    FixedCallbackList<> beforePlayerQuit;
    // The player leaves play mode (at quit): clips whose data scripts changed are restored.
    FixedCallbackList<> exitPlayMode;
    FixedCallbackList<> beforeFirstLevelLoad;

    // ---- Cameras and culling ----
    // A camera starts rendering (its own frame render, or one asked for by a script
    // before it is culled): (camera).
    FixedCallbackList<Camera&> beforeCameraRender;
    FixedCallbackList<Camera&> beforeCameraRenderFromScript;
    // A camera's culling jobs finished: (its results, the scene culling parameters).
    FixedCallbackList<CullResults&, const SceneCullingParameters&> renderersCulled;
    // One list per renderer type for renderer kinds that draw or cull themselves:
    // (visible renderers of that type, count, camera, camera's world-to-camera matrix).
    static constexpr int kRendererTypeListCount = 10;
    FixedCallbackList<BaseRenderer* const*, int32_t, Camera&, const Matrix4x4f&> rendererTypeVisible[kRendererTypeListCount];

    // ---- Scene, light-probe and device events ----
    // (previous active scene's handle or 0, new active scene's handle).
    FixedCallbackList<int32_t, int32_t> activeSceneChanged;
    // A light-probe asset was loaded, saved, cloned or remapped, or its realtime
    // lighting was attached or detached.
    FixedCallbackList<> lightProbesUpdated;
    // Native plug-ins' device events: the event type (0 created, 1 shutting down).
    FixedCallbackList<int32_t> pluginDeviceEvent;

    // ---- Textures, device resources, camera overlays, logs ----
    // Every texture was unloaded and/or uploaded again (all textures reloaded, or
    // the master texture limit changed with reloading): (unloaded, uploaded).
    // Procedural materials reload theirs; sprites rebuild their render data.
    FixedCallbackList<bool, bool> texturesReloaded;
    // The device's resources were made again after a lost context: device buffers
    // their owners filled before hold nothing now.
    FixedCallbackList<> gfxResourcesReloaded;
    // A camera has rendered (an enabled camera, or a render asked for explicitly):
    // (camera). Debug overlays draw here.
    FixedCallbackList<Camera&> afterCameraRender;
    // Log listeners: (message, stack trace, log type, called on the main thread).
    FixedCallbackList<const std::string&, const std::string&, LogType, bool> logMessageReceived;
};

GlobalCallbacks& GetGlobalCallbacks();
