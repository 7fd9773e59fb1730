/*
 * Keeps tag and layer names in maps for lookup by name and by number, with the sorting layers in
 * an ordered list. A read first restores the built-in entries, then adds the stored user tags, the
 * user layers and finally the sorting layers, because registration never overwrites an existing
 * entry. A write goes the other way and collects the user tags and all layer names into plain
 * lists. The sorting layer list and the index of its default entry must change together, since
 * layer values are computed from both.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(TagManager, "TagManager", false)

namespace
{
// Stored layer and tag names may not be animated or edited per object.
constexpr uint32_t kNameListFlags = 0x800;
} // namespace

template <class TransferFunction> void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(uniqueID, "uniqueID");
}
ROVED_INSTANTIATE_TRANSFER(SortingLayerEntry)

template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::kIsReading)
    {
        // The maps must be emptied first: RegisterTag and RegisterLayer keep existing entries, so
        // names from an earlier read would otherwise win over the stored ones.
        ResetToDefaults();
        std::vector<std::string> tags;
        transfer.Transfer(tags, "tags", kNameListFlags);
        RegisterStoredTags(tags);
        TransferStoredLayers(transfer);
        // Reads into a copy, so the member changes only in SetStoredSortingLayers, which also
        // restores the default entry and its index.
        dynamic_array<SortingLayerEntry> sortingLayers = m_SortingLayers;
        transfer.Transfer(sortingLayers, "m_SortingLayers");
        SetStoredSortingLayers(std::move(sortingLayers));
    }
    else if constexpr (!TransferFunction::kIsRemapping) // names hold no references
    {
        std::vector<std::string> tags = GetUserTagsForWrite();
        std::vector<std::string> layers = GetLayerNamesForRead();
        transfer.Transfer(tags, "tags", kNameListFlags);
        transfer.Transfer(layers, "layers", kNameListFlags);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
}

template <class TransferFunction> void TagManager::TransferStoredLayers(TransferFunction& transfer)
{
    // Only converting reads compile the version check; other reads go straight to the list form
    // below.
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Data of version 1 keeps one field per layer.
        if (transfer.StoredVersionEquals(1))
        {
            std::vector<std::string> names = GetLayerNamesForRead();
            std::vector<bool> present(kLayerCount, false);
            for (int32_t index = 0; index < kLayerCount; ++index)
            {
                // The number is the layer index in both forms, so the user fields start at "User
                // Layer 8", not at 0.
                const std::string field = Format(index < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", index);
                present[size_t(index)] = transfer.Transfer(names[size_t(index)], field.c_str());
            }
            RegisterStoredLayerFields(names, present);
            return;
        }
    }
    // The list starts as the current names; the stored count replaces its length.
    std::vector<std::string> layers = GetLayerNamesForRead();
    transfer.Transfer(layers, "layers", kNameListFlags);
    RegisterStoredLayers(layers);
}

ROVED_IMPLEMENT_TRANSFER(TagManager)

TagManager::TagManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // The map objects are allocated under kMemResource, the label the destructor must pass back,
    // while their contents use kMemPermanent.
    m_TagIDsByName = NewWithLabel<TagIDsByName>(kMemResource, TagIDsByName::allocator_type(kMemPermanent));
    m_TagNamesByID = NewWithLabel<TagNamesByID>(kMemResource, TagNamesByID::allocator_type(kMemPermanent));
    m_LayersByName = NewWithLabel<LayersByName>(kMemResource, LayersByName::allocator_type(kMemPermanent));
}

TagManager::~TagManager()
{
    DeleteWithLabel(m_TagIDsByName, kMemResource);
    DeleteWithLabel(m_TagNamesByID, kMemResource);
    DeleteWithLabel(m_LayersByName, kMemResource);
}

void TagManager::ResetToDefaults()
{
    m_TagIDsByName->clear();
    m_TagNamesByID->clear();
    m_LayersByName->clear();
    for (EngineString& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();

    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    m_SortingLayers.push_back(defaultLayer);
    // Matches the single entry just added, so layer values are right even if no stored list
    // follows.
    m_DefaultSortingLayerIndex = 0;

    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    // Indices 3, 6 and 7 stay unnamed. They are still below kFirstUserLayer, so stored data cannot
    // name them either.
    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
    RegisterLayer(5, "UI");
}

void TagManager::RegisterTag(int32_t id, const std::string& name)
{
    // The two maps are filled independently. If a stored user tag repeats "Player" as 20000,
    // StringToTag("Player") still answers 6, while TagToString(20000) answers "Player".
    if (!m_TagIDsByName->emplace(name, id).second && !name.empty())
        LogMessage("Default GameObject Tag: " + name + " already registered", kLogModeLog, GetInstanceID());
    if (!m_TagNamesByID->emplace(id, name).second)
        LogMessage("Default GameObject Tag for name: " + name + " already registered", kLogModeLog, GetInstanceID());
}

void TagManager::RegisterLayer(int32_t index, const std::string& name)
{
    ROVED_CHECK_VOID(index >= 0 && index < kLayerCount, "Layer index out of bounds");
    // Unnamed layers all share the empty key, so only a repeated real name is logged.
    if (!m_LayersByName->emplace(name, index).second && !name.empty())
        LogMessage("Default GameObject BitMask: " + name + " already registered", kLogModeLog, GetInstanceID());
    if (!m_LayerNames[index].empty())
    {
        LogMessage("Default GameObject BitMask for name: " + name + " already registered", kLogModeLog,
                   GetInstanceID());
        return;
    }
    m_LayerNames[index] = name;
}

int32_t TagManager::StringToTag(const std::string& name) const
{
    auto found = m_TagIDsByName->find(name);
    return found != m_TagIDsByName->end() ? found->second : -1;
}

std::string TagManager::TagToString(int32_t id) const
{
    auto found = m_TagNamesByID->find(id);
    return found != m_TagNamesByID->end() ? found->second : std::string();
}

int32_t TagManager::StringToLayer(const std::string& name) const
{
    auto found = m_LayersByName->find(name);
    return found != m_LayersByName->end() ? found->second : -1;
}

std::string TagManager::LayerToString(int32_t index) const
{
    // The unsigned cast turns a negative index into a huge value, so one comparison checks both
    // bounds.
    ROVED_CHECK(uint32_t(index) < uint32_t(kLayerCount), std::string(), "Layer index out of bounds");
    return m_LayerNames[index].str();
}

uint32_t TagManager::GetSortingLayerUniqueIDFromName(const std::string& name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.name.view() == name)
            return entry.uniqueID;
    }
    // An unknown name gives the same answer as the default layer; callers cannot tell the two
    // apart by the ID.
    return 0;
}

// Gives a layer's position relative to the default one, negative for layers listed before it. With
// IDs 5, 0, 9 in that order the default index is 1, so ID 5 gives -1 and ID 9 gives 1. An unknown
// ID gives 0, like the default layer.
int32_t TagManager::GetLayerValueFromID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return int32_t(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    return std::any_of(m_SortingLayers.begin(), m_SortingLayers.end(),
                       [uniqueID](const SortingLayerEntry& entry) { return entry.uniqueID == uniqueID; });
}

void TagManager::RegisterStoredTags(const std::vector<std::string>& tags)
{
    // Empty names use up no ID: "Enemy", "", "Boss" become 20000 and 20001. A tag's number thus
    // depends on its place among the non-empty names.
    int32_t next = kFirstUserTag;
    for (const std::string& name : tags)
    {
        if (!name.empty())
            RegisterTag(next++, name);
    }
}

std::vector<std::string> TagManager::GetLayerNamesForRead() const
{
    std::vector<std::string> names;
    for (const EngineString& name : m_LayerNames)
        names.push_back(name.str());
    return names;
}

void TagManager::RegisterStoredLayers(const std::vector<std::string>& layers)
{
    // Names stored for the built-in layers 0-7 are ignored.
    const int32_t count = int32_t(std::min<size_t>(layers.size(), kLayerCount));
    for (int32_t index = kFirstUserLayer; index < count; ++index)
        RegisterLayer(index, layers[index]);
}

void TagManager::RegisterStoredLayerFields(const std::vector<std::string>& names, const std::vector<bool>& present)
{
    // Taking the smallest size keeps the index inside both vectors and the layer table.
    const int32_t count = int32_t(std::min({names.size(), present.size(), size_t(kLayerCount)}));
    for (int32_t index = kFirstUserLayer; index < count; ++index)
    {
        if (present[index])
            RegisterLayer(index, names[index]);
    }
}

void TagManager::SetStoredSortingLayers(dynamic_array<SortingLayerEntry> sortingLayers)
{
    m_SortingLayers = std::move(sortingLayers);
    // The index must be computed last, because inserting the default entry at the front shifts all
    // other positions.
    EnsureDefaultSortingLayer();
    UpdateDefaultSortingLayerIndex();
}

void TagManager::EnsureDefaultSortingLayer()
{
    const bool hasDefault = std::any_of(m_SortingLayers.begin(), m_SortingLayers.end(),
                                        [](const SortingLayerEntry& entry) { return entry.uniqueID == 0; });
    if (hasDefault)
        return;
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    // With the default in front, the other layers get positive values: IDs 3 and 7 alone become 0,
    // 3, 7, with values 0, 1 and 2.
    m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
}

void TagManager::UpdateDefaultSortingLayerIndex()
{
    // If several entries have ID 0, the first one counts. With none the index would keep its old
    // value, hence the earlier call to EnsureDefaultSortingLayer.
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = int32_t(i);
            return;
        }
    }
}

std::vector<std::string> TagManager::GetUserTagsForWrite() const
{
    std::vector<std::string> tags;
    // The map is ordered by ID, so the walk starts past the built-in tags and yields the order in
    // which RegisterStoredTags numbers them again.
    for (auto it = m_TagNamesByID->lower_bound(kFirstUserTag);
         it != m_TagNamesByID->end() && it->first <= kLastWrittenUserTag; ++it)
        tags.push_back(it->second);
    return tags;
}

TagManager* GetTagManager()
{
    // The cast does not check the type, so the slot must hold a TagManager or null.
    return static_cast<TagManager*>(GetManagerBySlot(kTagManagerSlot));
}
