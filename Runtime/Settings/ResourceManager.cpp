#include "Runtime/Settings/ResourceManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(ResourceManager, "ResourceManager", false)

template <class TransferFunction> void ResourceManager::Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}
ROVED_INSTANTIATE_TRANSFER(ResourceManager::Dependency)

ResourceManager::ResourceManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

ResourceManager::~ResourceManager() = default;

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsRemapping)
        SortDependentAssets();
}

ROVED_IMPLEMENT_TRANSFER(ResourceManager)

void ResourceManager::SortDependentAssets()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const Dependency& a, const Dependency& b)
                     { return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID(); });
}

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(ToLower(path));
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    std::set<int32_t> scriptsVisited;
    LoadDependencies(instanceID, scriptsVisited, true);
    std::set<int32_t> visited;
    LoadDependencies(instanceID, visited, false);
}

void ResourceManager::LoadDependencies(int32_t instanceID, std::set<int32_t>& visited, bool scriptsOnly)
{
    if (visited.count(instanceID) != 0)
        return;
    auto record = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                                   [](const Dependency& dependency, int32_t id)
                                   { return dependency.m_Object.GetInstanceID() < id; });
    if (record == m_DependentAssets.end() || record->m_Object.GetInstanceID() != instanceID)
        return;
    visited.insert(instanceID);
    // Copied: loading may run code that changes the records.
    const std::vector<PPtr<Object>> dependencies = record->m_Dependencies;
    for (const PPtr<Object>& dependency : dependencies)
    {
        const int32_t id = dependency.GetInstanceID();
        if (scriptsOnly)
        {
            int32_t classID = -1;
            if (Object* live = GetInstanceIDMap().Find(id))
                classID = live->GetClassIDFromFlags();
            else if (PersistentManager* manager = GetPersistentManagerPtr())
                classID = manager->GetStoredClassID(id);
            if (classID == ClassID::MonoScript)
                DereferenceInstanceID(id);
        }
        else
        {
            DereferenceInstanceID(id);
        }
        LoadDependencies(id, visited, scriptsOnly);
    }
}

ResourceManager* GetResourceManager()
{
    GameManager* manager = GetManagerPtrBySlot(kResourceManagerSlot);
    return manager != nullptr && manager->IsDerivedFrom(ClassID::ResourceManager)
               ? static_cast<ResourceManager*>(manager)
               : nullptr;
}
