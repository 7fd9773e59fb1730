#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>
#include <list>
#include <map>

namespace RovedEngine::CloudWebService
{
class CloudServiceHandler;
}

// Owns one service handler per kind of cloud service and gives the running ones
// their per-frame work. It has no stored fields of its own.
class CloudWebServicesManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(CloudWebServicesManager, GlobalGameManager, ClassID::CloudWebServicesManager)
public:
    using CloudServiceHandler = RovedEngine::CloudWebService::CloudServiceHandler;

    CloudWebServicesManager(MemoryLabel label, ObjectCreationMode mode);
    ~CloudWebServicesManager() override;

    // The handler of the kind, created on first request; null for kinds without one.
    CloudServiceHandler* GetServiceHandler(int32_t kind);
    // The per-frame update of every handler in the update list.
    void Update();

    void AddToUpdates(CloudServiceHandler& handler);
    void RemoveFromUpdates(CloudServiceHandler& handler);
    // A handler being destroyed leaves the map and the update list.
    void Forget(CloudServiceHandler& handler);
    size_t GetUpdateCount() const { return m_Updates.size(); }

private:
    std::map<int32_t, CloudServiceHandler*> m_Handlers;
    std::list<CloudServiceHandler*> m_Updates;
};

// The manager of the current context (null before the global managers load).
CloudWebServicesManager* GetCloudWebServicesManager();
// The player loop's per-frame hook.
void CloudWebServicesUpdateHook();
void RegisterRuntimeCloudServicesClasses();
