#include "Runtime/Networking/RegisterNetworkingClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkBindings.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"

namespace NetworkingClasses
{
// Joins the scripting layer's lists when the program starts (this file is always
// linked: the class list calls it).
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterNetworkingInternalCalls), true);
} // namespace NetworkingClasses

void RegisterRuntimeNetworkingClasses()
{
    RegisterClassCallback(NetworkManager::kClassID, &NetworkManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(MasterServerInterface::kClassID, &MasterServerInterface::RegisterClass, nullptr, nullptr,
                          nullptr);
    RegisterClassCallback(NetworkView::kClassID, &NetworkView::RegisterClass, &NetworkView::InitializeClass, nullptr,
                          &NetworkView::CleanupClass);
}
