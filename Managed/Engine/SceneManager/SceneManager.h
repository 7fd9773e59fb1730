#pragma once

// RovedEngine.SceneManagement: the scene value managed code holds, and the internal
// calls of the scene manager and of scenes.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine
{
struct AsyncOperation;
}

namespace RovedEngine::Events
{
// The engine's event-callback delegates: every handler runs in the order added.
template <typename... A> struct RovedAction : System::MulticastDelegate
{
    void Invoke(A... arguments) { ri2var::InvokeDelegate<void, A...>(this, arguments...); }

    static void Describe(ri2var::ClassBuilder<RovedAction>& c)
    {
        static constexpr const char* kNames[] = {"RovedAction", "RovedAction`1", "RovedAction`2", "RovedAction`3"};
        c.Name("RovedEngine.Events", kNames[sizeof...(A)]).template Parent<System::MulticastDelegate>().Sealed();
        if constexpr (sizeof...(A) > 0)
            c.template GenericInstance<A...>();
        c.template Method<&RovedAction::Invoke>("Invoke");
    }
};
} // namespace RovedEngine::Events

namespace RovedEngine::SceneManagement
{
// A scene: the engine's scene handle, 0 for no scene.
struct Scene
{
    int32_t handle;

    int32_t get_handle() { return handle; }
    // Null when the handle names no scene.
    System::String* get_name();
    int32_t GetHashCode() { return handle; }
    // A boxed scene with the same handle.
    bool Equals(System::Object* other);

    static void Describe(ri2var::ClassBuilder<Scene>& c);
};

// 0 replaces the loaded scenes, 1 loads in addition to them.
enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};
void Describe(ri2var::ClassBuilder<LoadSceneMode>& c);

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

// Loads scenes by name or build index and passes the engine's scene events on
// to the handlers of its three events.
struct SceneManager : System::Object
{
    static inline Events::RovedAction<Scene, LoadSceneMode>* sceneLoaded; // static storage: seen by the collector
    static inline Events::RovedAction<Scene>* sceneUnloaded;
    static inline Events::RovedAction<Scene, Scene>* activeSceneChanged;

    static Scene GetActiveScene();
    static void LoadScene(System::String* sceneName);
    static void LoadScene(System::String* sceneName, LoadSceneMode mode);
    static void LoadScene(int32_t sceneBuildIndex);
    static void LoadScene(int32_t sceneBuildIndex, LoadSceneMode mode);
    static AsyncOperation* LoadSceneAsyncNameIndexInternal(System::String* sceneName, int32_t sceneBuildIndex,
                                                           bool isAdditive, bool mustCompleteNextFrame)
    {
        return SceneManagerCalls::LoadSceneAsyncNameIndexInternal(sceneName, sceneBuildIndex, isAdditive,
                                                                  mustCompleteNextFrame);
    }

    static void add_sceneLoaded(Events::RovedAction<Scene, LoadSceneMode>* handler);
    static void remove_sceneLoaded(Events::RovedAction<Scene, LoadSceneMode>* handler);
    static void add_sceneUnloaded(Events::RovedAction<Scene>* handler);
    static void remove_sceneUnloaded(Events::RovedAction<Scene>* handler);
    static void add_activeSceneChanged(Events::RovedAction<Scene, Scene>* handler);
    static void remove_activeSceneChanged(Events::RovedAction<Scene, Scene>* handler);

    // Called by the engine by name.
    static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene);

    static void Describe(ri2var::ClassBuilder<SceneManager>& c);
};

namespace SceneCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.SceneManagement.Scene::GetNameInternal(System.Int32)",
                                      System::String*(int32_t)>
    GetNameInternal;
}
} // namespace RovedEngine::SceneManagement
