#include "Runtime/CloudServices/CloudWebServicesManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/CloudServices/CloudServiceHandler.h"
#include "Runtime/CloudServices/HardwareStats.h"
#include "Runtime/CloudServices/RovedConnectSettings.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(CloudWebServicesManager, "CloudWebServicesManager", false)

using RovedEngine::CloudWebService::CloudServiceHandler;
using namespace RovedEngine::CloudWebService;

CloudWebServicesManager::CloudWebServicesManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

CloudWebServicesManager::~CloudWebServicesManager()
{
    // A copy: each handler leaves the map as it is destroyed.
    const auto handlers = m_Handlers;
    for (const auto& [kind, handler] : handlers)
    {
        handler->Stop();
        handler->Release();
    }
    m_Handlers.clear();
    m_Updates.clear();
}

CloudServiceHandler* CloudWebServicesManager::GetServiceHandler(int32_t kind)
{
    if (kind <= kServiceUnknown || kind >= kServiceKindCount)
        return nullptr;
    auto found = m_Handlers.find(kind);
    if (found != m_Handlers.end())
        return found->second;
    auto* handler = new CloudServiceHandler;
    handler->SetKind(kind);
    m_Handlers[kind] = handler;
    return handler;
}

void CloudWebServicesManager::Update()
{
    for (auto it = m_Updates.begin(); it != m_Updates.end();)
    {
        // Update may stop the handler, which unlinks it: step past it first.
        CloudServiceHandler* handler = *it++;
        if (handler->Update())
            RemoveFromUpdates(*handler);
    }
}

void CloudWebServicesManager::AddToUpdates(CloudServiceHandler& handler)
{
    m_Updates.push_front(&handler);
}

void CloudWebServicesManager::RemoveFromUpdates(CloudServiceHandler& handler)
{
    m_Updates.remove(&handler);
}

void CloudWebServicesManager::Forget(CloudServiceHandler& handler)
{
    RemoveFromUpdates(handler);
    for (auto it = m_Handlers.begin(); it != m_Handlers.end();)
        it = it->second == &handler ? m_Handlers.erase(it) : std::next(it);
}

CloudWebServicesManager* GetCloudWebServicesManager()
{
    GameManager* manager = GetManagerPtrBySlot(kCloudWebServicesManagerSlot);
    return manager != nullptr && manager->IsDerivedFrom(ClassID::CloudWebServicesManager)
               ? static_cast<CloudWebServicesManager*>(manager)
               : nullptr;
}

void CloudWebServicesUpdateHook()
{
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->Update();
}

void RegisterRuntimeCloudServicesClasses()
{
    RegisterClassCallback(CloudWebServicesManager::kClassID, &CloudWebServicesManager::RegisterClass, nullptr, nullptr,
                          nullptr);
    // The connect settings' class sets up the device report of the player's start-up.
    RegisterClassCallback(RovedConnectSettings::kClassID, &RovedConnectSettings::RegisterClass,
                          &InitializeHardwareStatsReport, nullptr, &CleanupHardwareStatsReport);
}
