#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Allocator/LabelledStlAllocator.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/EngineString.h"

#include <map>
#include <string>
#include <vector>

struct SortingLayerEntry
{
    EngineString name;
    uint32_t uniqueID = 1; // 0 is reserved for the default sorting layer
    uint32_t flags = 0;    // neither stored nor read

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Names the engine's tags, its 32 layers and the ordered sorting layers. Game
// objects keep a tag as a small number and a layer as an index 0-31; the tag
// manager translates between numbers and names. Names compare exactly
// (case-sensitive); lookups of unknown names answer -1 (tags, layers) or 0
// (sorting layers) without logging. Main thread only.
class TagManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager, ClassID::TagManager)
    ROVED_DECLARE_TRANSFER()
public:
    static constexpr int32_t kLayerCount = 32;
    static constexpr int32_t kFirstUserLayer = 8;
    static constexpr int32_t kFirstUserTag = 20000;
    static constexpr int32_t kLastWrittenUserTag = 30000;

    TagManager(MemoryLabel label, ObjectCreationMode mode);
    ~TagManager() override;

    void ResetToDefaults() override;
    bool IsReferenceScanExempt() const override { return true; }
    // A slot of the manager's own that nothing fills.
    virtual void Hook26() {}

    void RegisterTag(int32_t id, const std::string& name);
    void RegisterLayer(int32_t index, const std::string& name);
    int32_t StringToTag(const std::string& name) const;
    std::string TagToString(int32_t id) const;
    int32_t StringToLayer(const std::string& name) const;
    std::string LayerToString(int32_t index) const;

    uint32_t GetSortingLayerUniqueIDFromName(const std::string& name) const;
    int32_t GetLayerValueFromID(uint32_t uniqueID) const;
    bool IsSortingLayerUniqueIDValid(uint32_t uniqueID) const;
    const dynamic_array<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    // The steps of a read, shared by every read transfer, after ResetToDefaults:
    // the stored user tags ("tags")...
    void RegisterStoredTags(const std::vector<std::string>& tags);
    // ... then the layers, either from "layers" (a list that starts as the current
    // names; the stored count replaces its length) ...
    std::vector<std::string> GetLayerNamesForRead() const;
    void RegisterStoredLayers(const std::vector<std::string>& layers);
    // ... or, from data of version 1, the per-layer fields "Builtin Layer %d" /
    // "User Layer %d" (present[i] tells whether field i was stored) ...
    void RegisterStoredLayerFields(const std::vector<std::string>& names, const std::vector<bool>& present);
    // ... and finally "m_SortingLayers".
    void SetStoredSortingLayers(dynamic_array<SortingLayerEntry> sortingLayers);
    // Inserts the "Default" sorting layer (uniqueID 0) at the front when missing.
    void EnsureDefaultSortingLayer();

    // What a write stores: the names of the user tags 20000-30000 in ID order, and
    // the 32 layer names.
    std::vector<std::string> GetUserTagsForWrite() const;
    const EngineString& GetLayerName(int32_t index) const { return m_LayerNames[index]; }

private:
    template <typename Key, typename Value>
    using LabelledMap = std::map<Key, Value, std::less<Key>, LabelledStlAllocator<std::pair<const Key, Value>>>;
    using TagIDsByName = LabelledMap<std::string, int32_t>;
    using TagNamesByID = LabelledMap<int32_t, std::string>;
    using LayersByName = LabelledMap<std::string, int32_t>;

    void UpdateDefaultSortingLayerIndex();
    template <class TransferFunction> void TransferStoredLayers(TransferFunction& transfer);

    TagIDsByName* m_TagIDsByName;
    TagNamesByID* m_TagNamesByID;
    LayersByName* m_LayersByName;
    EngineString m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex = 0;
};

// The manager in manager-context slot 2, or null.
TagManager* GetTagManager();
