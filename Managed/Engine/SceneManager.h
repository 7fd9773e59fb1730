#pragma once

// RovedEngine.SceneManagement: the scene value managed code holds, and the internal
// calls of the scene manager and of scenes.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine
{
struct AsyncOperation;
}

namespace RovedEngine::SceneManagement
{
// A scene: the engine's scene handle, 0 for no scene.
struct Scene
{
    int32_t handle;

    static void Describe(ri2var::ClassBuilder<Scene>& c);
};

namespace SceneManagerCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal("
                              "System.String,System.Int32,System.Boolean,System.Boolean)",
                              AsyncOperation*(System::String*, int32_t, bool, bool)>
    LoadSceneAsyncNameIndexInternal;
// The active scene is written into the scene passed by reference.
inline constexpr InternalCall<"RovedEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene("
                              "RovedEngine.SceneManagement.Scene&)",
                              void(Scene*)>
    INTERNAL_CALL_GetActiveScene;
} // namespace SceneManagerCalls

namespace SceneCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.SceneManagement.Scene::GetNameInternal(System.Int32)",
                                      System::String*(int32_t)>
    GetNameInternal;
}
} // namespace RovedEngine::SceneManagement
