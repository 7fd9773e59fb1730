/*
 * Keeps a game object's component list, its layer and tag, and whether it counts as active in the
 * scene. Activation changes go through UpdateActivation, which walks the subtree by way of the
 * installed transform tree, refreshes cached states, tells components of a deactivation on the
 * spot and queues those to awaken until the walk is over. The same cached state decides whether a
 * game object is linked into the tagged or the untagged list. Messages run over the component
 * list, which also yields the combined message mask, so AddComponentInternal and
 * RemoveComponentAtIndex recompute it.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(GameObject, "GameObject", false)

namespace
{
// A component list entry as stored: the ClassID and the reference.
using StoredComponentPair = std::pair<int32_t, PPtr<Roved::Component>>;
} // namespace

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(int16_t(kSerializedVersion));
    // A clone gets its components from the cloning code itself.
    if (!transfer.HasOption(kTransferCloning))
        TransferComponentList(transfer);
    if constexpr (TransferFunction::kIsRemapping)
        return; // nothing else holds references

    transfer.Transfer(m_Layer, "m_Layer");
    // Through a temporary string: read names are stored with the string label.
    TempEngineString name(m_Name.c_str());
    transfer.Transfer(name, CommonString("m_Name"));
    if constexpr (TransferFunction::kIsReading)
        m_Name.AssignText(name.c_str(), kMemString);
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");

    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // The stored flag was already read above and is overruled here: a persistent game object
        // of version 3 with a stored false ends up active, while one of version 4 keeps its false.
        if (IsPersistent() && transfer.StoredVersionAtMost(kLastVersionWithoutActiveFlag))
            m_IsActive = true;
    }
}

// The list is stored as (ClassID, reference) pairs; reading resolves every
// reference to its component (null when it does not resolve, which the
// consistency check repairs), and a remap that writes back resolves the new IDs.
template <class TransferFunction> void GameObject::TransferComponentList(TransferFunction& transfer)
{
    dynamic_array<StoredComponentPair> stored(kMemTempAlloc);
    if constexpr (!TransferFunction::kIsReading)
    {
        stored.reserve(m_Component.size());
        for (const ComponentPair& pair : m_Component)
            stored.push_back(StoredComponentPair(pair.classID, PPtr<Roved::Component>(pair.component)));
    }
    // When the field is absent, or this pass does not resolve references, the live list stays as
    // it was.
    if (!TransferReportingPresence(transfer, stored, "m_Component", Roved::Component::kGameObjectLinkFlags) ||
        !ResolvesTransferredReferences(transfer))
        return;
    // Leaving the new entries uninitialized is fine only because the loop below writes both fields
    // of each one.
    m_Component.resize_uninitialized(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
    {
        m_Component[i].classID = stored[i].first;
        m_Component[i].component =
            ResolveTransferredReference<Roved::Component>(transfer, stored[i].second.GetInstanceID());
    }
}

ROVED_IMPLEMENT_TRANSFER(GameObject)

namespace
{
// Null before the first use and again after CleanupGameObjectClass; GetActiveGameObjectLists
// creates the lists on demand.
ActiveGameObjectLists* gActiveLists;
ActivationAwakeFunction gActivationAwake;
ConflictingClassesFunction gConflictingClasses;
ITransformTree* gTransformTree;

// Awakes in collection order, skipping objects an earlier awake call destroyed.
void AwakeInCollectedOrder(const dynamic_array<Object*>& collected, int32_t awakeMode)
{
    // The IDs are gathered before the first awake call, while all the pointers are still valid.
    // Later a pointer is only compared with what the map holds for its ID, and is dereferenced
    // only when the two match.
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    instanceIDs.reserve(collected.size());
    for (Object* object : collected)
        instanceIDs.push_back(object->GetInstanceID());
    for (size_t i = 0; i < collected.size(); ++i)
    {
        if (GetInstanceIDMap().Find(instanceIDs[i]) == collected[i])
            collected[i]->AwakeAfterLoad(awakeMode);
    }
}
} // namespace

void SetActivationAwakeFunction(ActivationAwakeFunction function)
{
    gActivationAwake = function;
}

void SetConflictingClassesFunction(ConflictingClassesFunction function)
{
    gConflictingClasses = function;
}

void SetTransformTree(ITransformTree* tree)
{
    gTransformTree = tree;
}

ITransformTree* GetTransformTree()
{
    return gTransformTree;
}

ActiveGameObjectLists& GetActiveGameObjectLists()
{
    if (gActiveLists == nullptr)
        InitializeGameObjectClass();
    return *gActiveLists;
}

void InitializeGameObjectClass()
{
    if (gActiveLists != nullptr)
        return;
    gActiveLists = NewWithLabel<ActiveGameObjectLists>(kMemBaseObject);
    gActiveLists->tagged.MakeEmptyHead();
    gActiveLists->untagged.MakeEmptyHead();
}

void CleanupGameObjectClass()
{
    if (gActiveLists != nullptr)
    {
        // Whatever is still linked forgets its list.
        for (GameObject::ActiveListNode* head : {&gActiveLists->tagged, &gActiveLists->untagged})
        {
            // Each removal changes head->next, so the loop ends when the head is alone. The nodes
            // live inside their game objects and must be unlinked before the heads they point to
            // are freed.
            while (!head->IsEmptyHead())
                head->next->RemoveFromList();
        }
        DeleteWithLabel(gActiveLists, kMemBaseObject);
        gActiveLists = nullptr;
    }
    DestroyMessageDispatchTable();
}

GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode), m_Component(label)
{
    m_ActiveLink.owner = this;
}

// A game object deleted while still listed as active leaves no dangling node: its
// list node unlinks itself.
GameObject::~GameObject() = default;

// Objects are deleted one at a time in any order (a whole file unloaded, a writer
// freeing what it wrote): the components still attached outlive the game object,
// so they are detached here and their own cleanup never reads it.
void GameObject::CleanupBeforeDelete()
{
    UnlinkFromActiveList();
    for (const ComponentPair& pair : m_Component)
    {
        // A component that by now belongs to another game object keeps that link.
        if (pair.component != nullptr && pair.component->GetGameObjectPtr() == this)
            pair.component->SetGameObjectInternal(nullptr);
    }
    m_Component.clear();
    Super::CleanupBeforeDelete();
}

void GameObject::ResetToDefaults()
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::CopyStateForClone(const GameObject& source)
{
    m_Layer = source.m_Layer;
    m_Tag = source.m_Tag;
    m_IsActive = source.m_IsActive;
    // The source's cached state would be wrong for a clone under a different parent, so the first
    // query works it out afresh.
    m_ActiveCache = kActiveCacheUnknown;
    m_Name.AssignShared(source.m_Name);
}

void GameObject::SetName(const char* name)
{
    m_Name.AssignText(name != nullptr ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t hideFlags)
{
    SetHideFlagsBits(hideFlags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component->SetHideFlags(hideFlags);
}

void GameObject::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    UpdateSupportedMessages();
    if (IsActiveInHierarchy())
        LinkIntoActiveList();
    else
        UnlinkFromActiveList();
}

void GameObject::PrefetchLinkedMemory(int32_t depth) const
{
    // The pairs can only be walked once their array is in memory, so depth 0 fetches the array and
    // any other depth reads it to fetch the components.
    if (depth == 0)
    {
        __builtin_prefetch(m_Component.data());
        return;
    }
    for (const ComponentPair& pair : m_Component)
        __builtin_prefetch(pair.component);
}

// ---- Component list ----

Roved::Component* GameObject::QueryComponentExactClassID(int32_t classID) const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.classID == classID)
            return pair.component;
    }
    return nullptr;
}

Roved::Component* GameObject::QueryComponentDerivedFrom(int32_t classID) const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (Object::IsDerivedFromClassID(pair.classID, classID))
            return pair.component;
    }
    return nullptr;
}

int32_t GameObject::CountDerivedComponents(int32_t classID) const
{
    int32_t count = 0;
    for (const ComponentPair& pair : m_Component)
    {
        if (Object::IsDerivedFromClassID(pair.classID, classID))
            ++count;
    }
    return count;
}

Roved::Component* GameObject::FindConflictingComponent(int32_t classID) const
{
    const dynamic_array<int32_t>* conflicts = gConflictingClasses != nullptr ? gConflictingClasses(classID) : nullptr;
    if (conflicts == nullptr || conflicts->empty())
        return nullptr;
    // Components form the outer loop, so list order decides the result, not the order of the
    // conflicts: with conflicts {A, B} and a list holding a B before an A, the B is returned.
    for (const ComponentPair& pair : m_Component)
    {
        for (int32_t conflicting : *conflicts)
        {
            if (Object::IsDerivedFromClassID(pair.classID, conflicting))
                return pair.component;
        }
    }
    return nullptr;
}

int32_t GameObject::GetComponentIndex(const Roved::Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == component)
            return int32_t(i);
    }
    return -1;
}

void GameObject::AttachComponentNoAwake(Roved::Component* component)
{
    m_Component.push_back(ComponentPair{component->GetClassIDFromFlags(), component});
    component->SetGameObjectInternal(this);
}

void GameObject::AddComponentInternal(Roved::Component* component)
{
    AttachComponentNoAwake(component);
    component->SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
    // Awaking comes last so that the component already finds its game object, hide flags and the
    // new message mask in place.
    component->AwakeAfterLoad(IsActiveInHierarchy() ? kAwakeActivation : kAwakeDefault);
}

void GameObject::RemoveComponentAtIndex(size_t index)
{
    Roved::Component* component = m_Component[index].component;
    // The entry goes before the message is sent, so the removed component does not receive it,
    // though handlers can still use the pointer in the data. Removing index 1 from [T, A, B]
    // leaves [T, B], so a caller looping upwards must not advance after a removal.
    m_Component.erase(m_Component.begin() + index);
    component->SetGameObjectInternal(nullptr);
    MessageData data = MessageData::ObjectOfClass(component, ClassID::Component);
    SendMessage(kOnDidRemoveComponent, data);
    UpdateSupportedMessages();
}

void GameObject::ForgetDeletedComponent(Roved::Component& component)
{
    const int32_t index = GetComponentIndex(&component);
    if (index < 0)
        return;
    m_Component.erase(m_Component.begin() + index);
}

// ---- Messages ----

void GameObject::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    // Size and entries are read through the callbacks instead of a held pointer or iterator,
    // because a handler may add or remove components and so move the array.
    GetMessageDispatchTable().SendToComponents(
        [this] { return m_Component.size(); },
        [this](size_t i) {
            return std::pair{m_Component[i].classID, static_cast<Object*>(m_Component[i].component)};
        },
        message, data);
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    return GetMessageDispatchTable().WillAnyComponentHandle(
        [this] { return m_Component.size(); },
        [this](size_t i) {
            return std::pair{m_Component[i].classID, static_cast<Object*>(m_Component[i].component)};
        },
        message);
}

void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    dynamic_array<int32_t> gameObjects(kMemTempAlloc);
    Object::CollectInstanceIDsOfClass(ClassID::GameObject, gameObjects, false);
    for (int32_t instanceID : gameObjects)
    {
        Object* object = GetInstanceIDMap().Find(instanceID);
        if (object == nullptr)
            continue;
        auto* gameObject = static_cast<GameObject*>(object);
        // Activity is tested at delivery, not at collection: a game object switched off by an
        // earlier receiver is skipped, and one switched on before its turn is reached. Game
        // objects created during the broadcast are not in the collected IDs.
        if (gameObject->IsActiveInHierarchy())
            gameObject->SendMessage(message, data);
    }
}

void GameObject::UpdateSupportedMessages()
{
    // Kept to detect a change: if the old mask is 5 and the component that supplied bit 4 is gone,
    // the new mask is 1 and the remaining components are told.
    const uint32_t previous = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    // A game object still being loaded may list entries its load could not fill:
    // they stay empty until its own load-time check removes them.
    uint32_t mask = 0;
    for (const ComponentPair& pair : m_Component)
        if (pair.component != nullptr)
            mask |= pair.component->GetSupportedMessageMask();
    m_SupportedMessages = mask;
    if (mask == previous)
        return;
    for (const ComponentPair& pair : m_Component)
        if (pair.component != nullptr)
            pair.component->SupportedMessagesChanged(mask);
}

// ---- Activation ----

bool GameObject::ComputeActiveInHierarchy()
{
    // A game object that belongs to a file is never active.
    bool active = m_IsActive && !IsPersistent();
    // This value is final when the game object is itself inactive or has no parent. Otherwise the
    // parent's answer replaces it: an enabled child of an inactive parent is set to 1 here and to
    // 0 below. Asking the parent fills its cache too, up the chain as far as needed.
    m_ActiveCache = active ? 1 : 0;
    if (!active)
        return false;
    GameObject* parent = gTransformTree != nullptr ? gTransformTree->GetParent(*this) : nullptr;
    if (parent != nullptr)
    {
        active = parent->IsActiveInHierarchy();
        m_ActiveCache = active ? 1 : 0;
    }
    return active;
}

void GameObject::Activate()
{
    // Besides the early exit, this query makes sure the cache is known, so the pass that follows
    // can compare old and new state. Under an inactive parent the flag is stored but the state
    // stays 0, so no component is awoken.
    if (IsActiveInHierarchy())
        return;
    m_IsActive = true;
    UpdateActivation(0);
}

void GameObject::Deactivate(int32_t deactivationMode)
{
    if (!IsActiveInHierarchy())
    {
        // The cached state is already 0 and stays right, so storing the flag is enough and no pass
        // is run.
        m_IsActive = false;
        return;
    }
    m_IsActive = false;
    UpdateActivation(deactivationMode);
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::RefreshActivation()
{
    // With an unknown state there is nothing to compare or correct; the next query computes it
    // under the new parent.
    if (m_ActiveCache != kActiveCacheUnknown)
        UpdateActivation(0);
}

void GameObject::UpdateActivation(int32_t deactivationMode)
{
    dynamic_array<Object*> awakeQueue(kMemTempAlloc);
    // The walk has finished and cleared its m_IsActivating marks before the first awake call, so
    // an awake call may itself activate or deactivate game objects of this subtree.
    ActivateRecursively(deactivationMode, awakeQueue);
    if (gActivationAwake != nullptr)
        gActivationAwake(awakeQueue, kAwakeActivation);
    else
        AwakeInCollectedOrder(awakeQueue, kAwakeActivation);
}

void GameObject::ActivateRecursively(int32_t deactivationMode, dynamic_array<Object*>& awakeQueue)
{
    if (m_IsActivating)
    {
        LogMessage("GameObject is already being activated or deactivated.", 0, __FILE__, __LINE__, kLogModeError,
                   GetInstanceID());
        return;
    }
    // Set for the whole visit, children included, so a component that reacts to its deactivation
    // by starting another pass over this game object ends in the error above.
    m_IsActivating = true;

    // Stays true when no state was cached: the first pass over a game object counts as a change
    // and reaches its components either way.
    bool changed = true;
    bool active;
    if (m_ActiveCache == kActiveCacheUnknown)
    {
        active = IsActiveInHierarchy();
    }
    else
    {
        const uint8_t previous = m_ActiveCache;
        // Without this reset IsActiveInHierarchy would just return the old value. The reset also
        // has to come before the children are visited, since they work out their state from this
        // one. For a root being switched on, previous is 0 and the new state 1, so changed is
        // true.
        m_ActiveCache = kActiveCacheUnknown;
        active = IsActiveInHierarchy();
        changed = (active ? 1 : 0) != previous;
    }

    if (gTransformTree != nullptr)
    {
        // By index: a child's activation may not reshape the list, but reading the
        // count each time keeps the walk safe if it does.
        for (size_t i = 0; i < gTransformTree->GetChildCount(*this); ++i)
        {
            if (GameObject* child = gTransformTree->GetChild(*this, i))
                child->ActivateRecursively(deactivationMode, awakeQueue);
        }
    }

    // Runs after the recursion, so components of children are queued or told of the deactivation
    // before those of their parent. A game object whose state stayed the same does nothing here,
    // though its children were still visited.
    if (changed)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Roved::Component* component = m_Component[i].component;
            if (active)
            {
                component->SetGameObjectInternal(this);
                awakeQueue.push_back(component);
            }
            else
            {
                component->OnGameObjectDeactivated(deactivationMode);
            }
        }
        if (active)
            LinkIntoActiveList();
        else
            UnlinkFromActiveList();
    }
    m_IsActivating = false;
}

void GameObject::LinkIntoActiveList()
{
    // Joining takes the node out of the other list first.
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    // Tag 0 selects the untagged list and any other value the tagged one. Calling this for a game
    // object already listed moves it to the front, which makes it the most recent one for
    // ForEachActiveGameObject.
    ActiveListNode& head = m_Tag != 0 ? lists.tagged : lists.untagged;
    head.InsertAfter(m_ActiveLink);
}

void GameObject::UnlinkFromActiveList()
{
    // Also reached for game objects that are in neither list, such as an inactive one being
    // awoken, so RemoveFromList has to accept an unlinked node.
    m_ActiveLink.RemoveFromList();
}

// ---- Layer, tag, destruction ----

void GameObject::SetLayer(uint32_t layer)
{
    // Layer 31 is the last one accepted; 32 leaves the old layer in place and sends no message.
    ROVED_CHECK_VOID(layer < kLayerCount,
                     "A game object can only be in one layer. The layer needs to be in the range [0...31]");
    m_Layer = layer;
    MessageData data;
    SendMessage(kOnLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // An inactive game object is in neither list, so only the tag is stored; the list is picked
    // from it when the game object becomes active.
    if (IsActiveInHierarchy())
        LinkIntoActiveList();
    MessageData data;
    SendMessage(kOnLayersChanged, data);
}

void GameObject::WillDestroyGameObject()
{
    // Set before the components are told, so that any mask update they cause from here on yields 0
    // and does not notify the others.
    m_IsDestroying = true;
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component->WillDestroyComponent();
}

void GameObject::MarkReferences(MarkReferenceFunction mark, void* collector) const
{
    // Hands over instance IDs, not pointers, and covers the component list alone; the other fields
    // hold no object references.
    for (const ComponentPair& pair : m_Component)
        mark(pair.component->GetInstanceID(), collector);
}
