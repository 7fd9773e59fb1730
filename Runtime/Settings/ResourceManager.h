#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The assets of the project's Resources folders by path, and for each asset the
// objects that must be loaded with it. Read from "globalgamemanagers" (slot 12).
class ResourceManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager, ClassID::ResourceManager)
    ROVED_DECLARE_TRANSFER()
public:
    // The objects an asset needs loaded with it.
    struct Dependency
    {
        PPtr<Object> m_Object;
        std::vector<PPtr<Object>> m_Dependencies;

        static const char* GetTypeString() { return "ResourceManager_Dependency"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    // Lower-case paths, compared bytewise; equal paths keep their stored order.
    using Container = std::multimap<std::string, PPtr<Object>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    ResourceManager(MemoryLabel label, ObjectCreationMode mode);
    ~ResourceManager() override;

    // Only names assets: the unused-asset collection never follows it.
    bool IsReferenceScanExempt() const override { return true; }

    // The entries of the path (ASCII letters lowered first).
    Range GetPathRange(const std::string& path) const;
    // Loads the scripts the asset depends on, then everything it depends on,
    // following the records recursively; each pass visits each record once.
    void PreloadDependencies(int32_t instanceID);

    Container& GetContainer() { return m_Container; }
    std::vector<Dependency>& GetDependentAssets() { return m_DependentAssets; }
    // Restores the order lookups need (by the instance ID of m_Object).
    void SortDependentAssets();

private:
    void LoadDependencies(int32_t instanceID, std::set<int32_t>& visited, bool scriptsOnly);

    Container m_Container;
    std::vector<Dependency> m_DependentAssets;
};

// The manager in slot 12, or null.
ResourceManager* GetResourceManager();
