#include "Managed/Engine/SceneManager/SceneManager.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Loading/AsyncOperation.h"

using namespace ri2var;

namespace RovedEngine::SceneManagement
{
namespace
{
template <typename D> void AddHandler(D*& event, D* handler)
{
    event = reinterpret_cast<D*>(System::Delegate::Combine(event, handler));
}

template <typename D> void RemoveHandler(D*& event, D* handler)
{
    event = reinterpret_cast<D*>(System::Delegate::Remove(event, handler));
}
} // namespace

System::String* Scene::get_name()
{
    return SceneCalls::GetNameInternal(handle);
}

bool Scene::Equals(System::Object* other)
{
    if (other == nullptr || ObjectGetClass(other) != ClassOf<Scene>())
        return false;
    return Unbox<Scene>(other).handle == handle;
}

void Scene::Describe(ClassBuilder<Scene>& c)
{
    using Self = Scene;
    c.Name("RovedEngine.SceneManagement", "Scene")
        .RI2VAR_FIELD(handle, kFieldPrivate)
        .RI2VAR_METHOD(get_handle)
        .RI2VAR_METHOD(get_name)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(Equals);
}

void Describe(ClassBuilder<LoadSceneMode>& c)
{
    c.Name("RovedEngine.SceneManagement", "LoadSceneMode");
}

Scene SceneManager::GetActiveScene()
{
    Scene scene{0};
    SceneManagerCalls::INTERNAL_CALL_GetActiveScene(&scene);
    return scene;
}

void SceneManager::LoadScene(System::String* sceneName)
{
    LoadSceneAsyncNameIndexInternal(sceneName, -1, false, true);
}

void SceneManager::LoadScene(System::String* sceneName, LoadSceneMode mode)
{
    LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode::Additive, true);
}

void SceneManager::LoadScene(int32_t sceneBuildIndex)
{
    LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, false, true);
}

void SceneManager::LoadScene(int32_t sceneBuildIndex, LoadSceneMode mode)
{
    LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, mode == LoadSceneMode::Additive, true);
}

void SceneManager::add_sceneLoaded(Events::RovedAction<Scene, LoadSceneMode>* handler)
{
    AddHandler(sceneLoaded, handler);
}

void SceneManager::remove_sceneLoaded(Events::RovedAction<Scene, LoadSceneMode>* handler)
{
    RemoveHandler(sceneLoaded, handler);
}

void SceneManager::add_sceneUnloaded(Events::RovedAction<Scene>* handler)
{
    AddHandler(sceneUnloaded, handler);
}

void SceneManager::remove_sceneUnloaded(Events::RovedAction<Scene>* handler)
{
    RemoveHandler(sceneUnloaded, handler);
}

void SceneManager::add_activeSceneChanged(Events::RovedAction<Scene, Scene>* handler)
{
    AddHandler(activeSceneChanged, handler);
}

void SceneManager::remove_activeSceneChanged(Events::RovedAction<Scene, Scene>* handler)
{
    RemoveHandler(activeSceneChanged, handler);
}

void SceneManager::Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
{
    if (sceneLoaded != nullptr)
        sceneLoaded->Invoke(scene, mode);
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    if (sceneUnloaded != nullptr)
        sceneUnloaded->Invoke(scene);
}

void SceneManager::Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene)
{
    if (activeSceneChanged != nullptr)
        activeSceneChanged->Invoke(previousActiveScene, newActiveScene);
}

void SceneManager::Describe(ClassBuilder<SceneManager>& c)
{
    using Self = SceneManager;
    c.Name("RovedEngine.SceneManagement", "SceneManager")
        .RI2VAR_STATIC_FIELD(sceneLoaded, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(sceneUnloaded, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(activeSceneChanged, kFieldPrivate)
        .RI2VAR_METHOD(GetActiveScene)
        .RI2VAR_OVERLOAD(LoadScene, void(System::String*))
        .RI2VAR_OVERLOAD(LoadScene, void(System::String*, LoadSceneMode))
        .RI2VAR_OVERLOAD(LoadScene, void(int32_t))
        .RI2VAR_OVERLOAD(LoadScene, void(int32_t, LoadSceneMode))
        .RI2VAR_METHOD(LoadSceneAsyncNameIndexInternal)
        .RI2VAR_METHOD(add_sceneLoaded)
        .RI2VAR_METHOD(remove_sceneLoaded)
        .RI2VAR_METHOD(add_sceneUnloaded)
        .RI2VAR_METHOD(remove_sceneUnloaded)
        .RI2VAR_METHOD(add_activeSceneChanged)
        .RI2VAR_METHOD(remove_activeSceneChanged)
        .RI2VAR_METHOD(Internal_SceneLoaded, kMethodPrivate)
        .RI2VAR_METHOD(Internal_SceneUnloaded, kMethodPrivate)
        .RI2VAR_METHOD(Internal_ActiveSceneChanged, kMethodPrivate);
}
} // namespace RovedEngine::SceneManagement
