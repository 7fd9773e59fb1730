#include "Runtime/Loading/LoadingServices.h"

namespace
{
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
