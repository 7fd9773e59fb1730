// Internal calls backed by the scene manager, and the scene events it passes on to
// managed code (RovedEngine.SceneManagement.SceneManager's Internal_* methods).

#include "Managed/Engine/Loading/AsyncOperation.h"
#include "Managed/Engine/SceneManager/SceneManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/AsyncOperationBindings.h"
#include "Runtime/Loading/LoadingBindings.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
using ManagedScene = RovedEngine::SceneManagement::Scene;

// Resolves the scene by name or build index, begins the load and wraps the resulting operation in
// a managed object. Null goes back when there is no manager, the scene does not resolve, the load
// does not begin or no managed object could be made.
ScriptingObjectPtr SceneManager_LoadSceneAsyncNameIndexInternal(ScriptingStringPtr name, int32_t buildIndex,
                                                                bool additive, bool mustCompleteNow)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    if (manager == nullptr)
        return nullptr;
    const std::string sceneName = ICallStringToUTF8(&name);
    SceneLoadPaths paths;
    if (!manager->ResolveSceneForLoad(sceneName.c_str(), buildIndex, paths))
        return nullptr;
    RuntimeScene* scene = nullptr;
    PreloadManagerOperation* operation =
        manager->BeginSceneLoad(paths, additive ? kSceneLoadAdditive : kSceneLoadSingle, mustCompleteNow, &scene);
    // The scene pointer is an out parameter of BeginSceneLoad, so it is used only after this check
    // has shown that a load began.
    if (operation == nullptr)
        return nullptr;
    // An index of -1 means the request rests on the name alone, so the scene takes the caller's
    // name. With an index such as 2 the name is left as the load set it.
    if (buildIndex == -1)
        scene->SetSceneName(sceneName.c_str());
    const CoreScriptingClasses* classes = GetCoreScriptingClassesIfBuilt();
    ScriptingObjectPtr managed =
        CreateManagedAsyncOperation(classes != nullptr ? classes->asyncOperation : nullptr, operation);
    // Without a managed object nothing on the managed side can own the operation, so the reference
    // held here is given up instead of being leaked.
    if (managed == nullptr)
        operation->Release();
    return managed;
}

// The result goes out through the caller's struct. Handle 0 stands for no active scene and is also
// written when there is no manager, so the struct is filled on every path.
void SceneManager_INTERNAL_CALL_GetActiveScene(ManagedScene* scene)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    RuntimeScene* active = manager != nullptr ? manager->GetActiveScene() : nullptr;
    scene->handle = active != nullptr ? active->GetHandle() : 0;
}

ScriptingStringPtr Scene_GetNameInternal(int32_t handle)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    RuntimeScene* scene = manager != nullptr ? manager->FindSceneByHandle(handle) : nullptr;
    // An unknown handle gives a null string, not an empty one, so callers can tell a missing scene
    // from an unnamed one.
    return scene != nullptr ? ScriptingStringNew(scene->GetName().c_str()) : nullptr;
}

void Object_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    // The managed object is turned into an instance ID first; ID 0 skips the lookup, and a target
    // that yields no native object is ignored.
    const int32_t instanceID = ScriptingGetInstanceIDOrZero(target);
    Object* object = instanceID != 0 ? DereferenceOrLoad(instanceID) : nullptr;
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    if (object != nullptr && manager != nullptr)
        manager->DontDestroyOnLoad(object);
}

// Calls a static method of the managed scene manager when the core classes know it.
template <typename AddArguments>
void InvokeSceneEvent(ScriptingMethodPtr CoreScriptingClasses::*method, AddArguments&& addArguments)
{
    const CoreScriptingClasses* classes = GetCoreScriptingClassesIfBuilt();
    // The pointer to member picks which cached method to call. Events that arrive before the core
    // classes are built, or whose method was not found, are dropped and not queued.
    if (classes == nullptr || classes->*method == nullptr)
        return;
    ScriptingInvocation invocation(classes->*method);
    addArguments(invocation.arguments);
    // A managed exception is delivered into this local, so the native code that raised the event
    // is not told of it.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void OnSceneLoaded(int32_t handle, AwakeOrderQueue&, int32_t loadMode)
{
    // The struct is passed by address, so it has to live in this frame until the call is over.
    // InvokeSceneEvent runs the lambda and the call before it returns, which also makes capturing
    // by reference valid.
    ManagedScene scene{handle};
    InvokeSceneEvent(&CoreScriptingClasses::sceneManagerInternalSceneLoaded,
                     [&](ScriptingArguments& arguments)
                     {
                         arguments.AddStruct(&scene);
                         arguments.AddEnum(loadMode);
                     });
}

void OnSceneUnloaded(int32_t handle)
{
    ManagedScene scene{handle};
    InvokeSceneEvent(&CoreScriptingClasses::sceneManagerInternalSceneUnloaded,
                     [&](ScriptingArguments& arguments) { arguments.AddStruct(&scene); });
}

void OnActiveSceneChanged(int32_t previousHandle, int32_t newHandle)
{
    ManagedScene previous{previousHandle};
    ManagedScene next{newHandle};
    InvokeSceneEvent(&CoreScriptingClasses::sceneManagerInternalActiveSceneChanged,
                     [&](ScriptingArguments& arguments)
                     {
                         // Arguments are positional: the previous scene goes first, then the new
                         // one.
                         arguments.AddStruct(&previous);
                         arguments.AddStruct(&next);
                     });
}
} // namespace

void RegisterSceneManagerInternalCalls()
{
    using namespace RovedEngine::SceneManagement;
    RegisterInternalCall(SceneManagerCalls::LoadSceneAsyncNameIndexInternal,
                         &SceneManager_LoadSceneAsyncNameIndexInternal);
    RegisterInternalCall(SceneManagerCalls::INTERNAL_CALL_GetActiveScene, &SceneManager_INTERNAL_CALL_GetActiveScene);
    RegisterInternalCall(SceneCalls::GetNameInternal, &Scene_GetNameInternal);
    RegisterInternalCall(RovedEngine::ObjectCalls::DontDestroyOnLoad, &Object_DontDestroyOnLoad);

    // Scene events reach managed code from the moment the runtime runs it.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The managed loaded event hangs on the callback for awoken scene objects, so its handlers run
    // at that point of the load.
    callbacks.sceneObjectsAwoken.Register(&OnSceneLoaded);
    callbacks.sceneUnloaded.Register(&OnSceneUnloaded);
    callbacks.activeSceneChanged.Register(&OnActiveSceneChanged);
}
