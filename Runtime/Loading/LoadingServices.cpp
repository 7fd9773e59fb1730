/*
 * Holds four process-wide pointers through which the graphics device, the procedural-material
 * system, the platform layer and the scripting layer plug into loading, and hands loading's
 * internal calls to the scripting runtime during static initialization. Each setter publishes with
 * a release store and the matching read is an acquire load, so a thread that sees a pointer also
 * sees what the installer wrote before it. The pointers are not owned: nothing here deletes a
 * service that is replaced, and null means none is installed.
 */
#include "Runtime/Loading/LoadingServices.h"

#include "Runtime/Loading/LoadingBindings.h"
#include "Runtime/Loading/ScriptingLoadingServices.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingRuntime.h"

// Joins the scripting layer when the program starts (this file is linked wherever
// loading is): the internal calls of loading and scenes, and the scripting side of
// loading.
[[maybe_unused]] const bool gScriptingJoined = (AddModuleInternalCalls(&RegisterAsyncOperationInternalCalls),
                                                AddModuleInternalCalls(&RegisterSceneManagerInternalCalls),
                                                AddModuleInternalCalls(&RegisterResourcesInternalCalls),
                                                (InstallScriptingLoadingServices(), true));

namespace
{
// Constant-initialized, so these are ready before the initializer above runs.
std::atomic<IAsyncUploadService*> gUploadService{nullptr};
std::atomic<ISubstanceSystem*> gSubstanceSystem{nullptr};
std::atomic<IScriptingLoadingServices*> gScriptingServices{nullptr};
std::atomic<OnScreenKeyboardHider> gKeyboardHider{nullptr};
} // namespace

void SetAsyncUploadService(IAsyncUploadService* service)
{
    gUploadService.store(service, std::memory_order_release);
}

IAsyncUploadService* GetAsyncUploadService()
{
    return gUploadService.load(std::memory_order_acquire);
}

void SetSubstanceSystem(ISubstanceSystem* system)
{
    gSubstanceSystem.store(system, std::memory_order_release);
}

ISubstanceSystem* GetSubstanceSystem()
{
    return gSubstanceSystem.load(std::memory_order_acquire);
}

void SetOnScreenKeyboardHider(OnScreenKeyboardHider hide)
{
    gKeyboardHider.store(hide, std::memory_order_release);
}

void HideOnScreenKeyboard()
{
    // Loaded once into a local, so the pointer tested is the one called even if it is replaced in
    // between.
    if (OnScreenKeyboardHider hide = gKeyboardHider.load(std::memory_order_acquire))
        hide();
}

void SetScriptingLoadingServices(IScriptingLoadingServices* services)
{
    gScriptingServices.store(services, std::memory_order_release);
}

IScriptingLoadingServices* GetScriptingLoadingServices()
{
    return gScriptingServices.load(std::memory_order_acquire);
}
