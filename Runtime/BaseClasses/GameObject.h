#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/RefCountedString.h"
#include "Runtime/Utilities/Containers/ListNode.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Transform;

// The scene object: a named container of components with a layer, a tag and an
// active flag. Every game object holds exactly one transform (a Transform or a
// RectTransform), kept first in its component list; the transform hierarchy
// gives game objects their parents and children. Main thread only.
class GameObject : public EditorExtension
{
    ROVED_DECLARE_OBJECT_CLASS(GameObject, EditorExtension, ClassID::GameObject)
    ROVED_DECLARE_TRANSFER()
public:
    struct ComponentPair
    {
        int32_t classID;
        Roved::Component* component;
    };
    // A node of one of the two active lists; owner leads back to the game object.
    using ActiveListNode = ListNode<GameObject>;

    static constexpr uint8_t kActiveCacheUnknown = 255;
    static constexpr uint32_t kLayerCount = 32;
    // The version of the stored field layout (m_Component, m_Layer, m_Name, m_Tag, m_IsActive).
    static constexpr int32_t kSerializedVersion = 4;
    // Data of this version or older predates the stored active flag's meaning:
    // a game object read from such a file is active.
    static constexpr int32_t kLastVersionWithoutActiveFlag = 3;

    GameObject(MemoryLabel label, ObjectCreationMode mode);
    ~GameObject() override;

    // Leaves the active list at teardown, on the main thread: a batched deletion
    // runs the destructor on the deletion thread.
    void CleanupBeforeDelete() override;

    // Recomputes the message mask and relinks the game object into the active list
    // that matches its state.
    void AwakeAfterLoad(int32_t awakeMode) override;
    void ResetToDefaults() override;
    const char* GetName() const override { return m_Name.c_str(); }
    // Stores the text with the game object's memory label, even when equal.
    void SetName(const char* name) override;
    // Stores the flags and passes them to every component.
    void SetHideFlags(uint32_t hideFlags) override;
    // The repair of a component list read from a file: repeated entries,
    // components that could not be loaded or belong elsewhere, and exactly one
    // transform, kept first. Every repair is logged.
    void CheckConsistency() override;
    // The component list, then the components.
    void PrefetchLinkedMemory(int32_t depth) const override;

    // Leaves the game object with exactly one transform, at index 0: surplus
    // transforms are merged into the kept one and deleted (which one is kept, see
    // GameObjectRepair.cpp); without any, a Transform is added. True when there
    // was exactly one or one was added; false when there were several, and
    // without allowPrefab a game object of a file is then left as it is.
    static bool EnsureUniqueTransform(GameObject& gameObject, bool laterWins, bool allowPrefab);

    // ---- Component list ----
    size_t GetComponentCount() const { return m_Component.size(); }
    const ComponentPair& GetComponentPairAtIndex(size_t index) const { return m_Component[index]; }
    Roved::Component& GetComponentAtIndex(size_t index) const { return *m_Component[index].component; }
    int32_t GetComponentClassIDAtIndex(size_t index) const { return m_Component[index].classID; }

    // The first component whose ClassID is Transform or RectTransform, or null.
    // Defined by the transform module (GameObjectTransform.cpp): the object model
    // knows Transform by name only.
    Transform* GetTransform() const;
    Roved::Component* QueryComponentExactClassID(int32_t classID) const;
    Roved::Component* QueryComponentDerivedFrom(int32_t classID) const;
    int32_t CountDerivedComponents(int32_t classID) const;
    // The first component whose class derives from a class that conflicts with classID.
    Roved::Component* FindConflictingComponent(int32_t classID) const;
    int32_t GetComponentIndex(const Roved::Component* component) const;

    // Attaches an existing component: appended, hide flags passed on, message mask
    // recomputed, then awoken (activation mode when the game object is active in
    // the hierarchy, else the default mode).
    void AddComponentInternal(Roved::Component* component);
    // Appends the pair and sets the component's game object, nothing else.
    void AttachComponentNoAwake(Roved::Component* component);
    // The load-time repair of a component whose game object does not list it:
    // attached as AddComponentInternal does, but not awoken, for the load awakes
    // it after its checks. A transform takes the place of the one the game
    // object's own check made for it when it found none listed.
    void AttachRepairedComponent(Roved::Component& component);
    // Loading fills the list directly; CheckConsistency repairs it.
    dynamic_array<ComponentPair>& GetComponentListInternal() { return m_Component; }
    // Detaches one entry (later entries move down) without destroying it, sends
    // "OnDidRemoveComponent" with the component, then recomputes the message mask.
    void RemoveComponentAtIndex(size_t index);
    // Takes a component that is being deleted out of the list. Nothing is told: the
    // others may be mid-deletion too, and a mask bit left over only costs a lookup.
    void ForgetDeletedComponent(Roved::Component& component);

    // ---- Activation ----
    bool IsSelfActive() const { return m_IsActive; }
    // The cached answer inline: every behaviour update asks it.
    bool IsActiveInHierarchy()
    {
        return m_ActiveCache != kActiveCacheUnknown ? m_ActiveCache != 0 : ComputeActiveInHierarchy();
    }
    void Activate();
    void Deactivate(int32_t deactivationMode);
    void SetActive(bool active);
    // One activation pass over the subtree: children first, then this game
    // object's components; all awake calls of the pass run after the whole
    // subtree was visited.
    void UpdateActivation(int32_t deactivationMode);
    // Runs an activation pass when the active state was ever computed (after the
    // transform changed parent).
    void RefreshActivation();
    bool IsActivating() const { return m_IsActivating; }
    bool IsDestroying() const { return m_IsDestroying; }
    uint8_t GetActiveCache() const { return m_ActiveCache; }

    // ---- Layer, tag, destruction ----
    uint32_t GetLayer() const { return m_Layer; }
    // Layers of 32 or more are refused with an error; otherwise "OnLayersChanged" is sent.
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    // Stores the tag, moves the game object to the matching active list and sends
    // "OnLayersChanged".
    void SetTag(uint16_t tag);
    // A clone's own state taken from its source: layer, tag, active flag and the
    // shared name; the active state in the hierarchy is left to be computed.
    void CopyStateForClone(const GameObject& source);
    // Marks destruction as begun and tells every component.
    void WillDestroyGameObject();
    // The unused-asset collector's marking: each component is reachable.
    void MarkReferences(MarkReferenceFunction mark, void* collector) const;

    // ---- Messages ----
    // Delivers to every component whose class handles the message; components
    // added by a handler are reached.
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    // Whether any component would act on the message.
    bool WillHandleMessage(const MessageIdentifier& message);
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    // Clears the mask and ORs every component's mask; on a change every
    // component hears of the new mask. A game object being destroyed keeps 0.
    void UpdateSupportedMessages();

    const ActiveListNode& GetActiveListNode() const { return m_ActiveLink; }
    bool IsInActiveList() const { return m_ActiveLink.next != nullptr; }

private:
    template <class TransferFunction> void TransferComponentList(TransferFunction& transfer);
    // Works the answer out from this game object and its parents, and caches it.
    bool ComputeActiveInHierarchy();
    void ActivateRecursively(int32_t deactivationMode, dynamic_array<Object*>& awakeQueue);
    void LinkIntoActiveList();
    void UnlinkFromActiveList();

    dynamic_array<ComponentPair> m_Component;
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    bool m_IsActive = false;
    uint8_t m_ActiveCache = kActiveCacheUnknown;
    bool m_IsDestroying = false;
    bool m_IsActivating = false;
    uint32_t m_SupportedMessages = 0;
    RefCountedString m_Name;
    ActiveListNode m_ActiveLink;
};

// The two lists of game objects active in the hierarchy: tagged (tag not 0) and
// untagged. Each is circular with a sentinel head; a game object joins at the
// front, so walking backwards from the head visits game objects in the order in
// which they became active. Created by the game-object class initialiser.
struct ActiveGameObjectLists
{
    GameObject::ActiveListNode tagged;
    GameObject::ActiveListNode untagged;
};
ActiveGameObjectLists& GetActiveGameObjectLists();

// Sends the message to every game object that is active in the hierarchy, each
// looked up again before it is sent to (a receiver may destroy others).
void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data);

// Visits the game objects of one active list in the order they became active.
template <typename Visitor> void ForEachActiveGameObject(const GameObject::ActiveListNode& head, Visitor&& visit)
{
    for (const GameObject::ActiveListNode* node = head.prev; node != &head && node != nullptr;)
    {
        const GameObject::ActiveListNode* previous = node->prev;
        if (!visit(*node->owner))
            return;
        node = previous;
    }
}

// Awakes the objects an activation pass collected, with the given awake mode.
// The serialization layer installs its class-ordered awake queue here; until then
// objects awake in the order they were collected. Objects destroyed by an earlier
// awake call of the same pass are skipped either way.
using ActivationAwakeFunction = void (*)(const dynamic_array<Object*>& collected, int32_t awakeMode);
void SetActivationAwakeFunction(ActivationAwakeFunction function);

// The ClassIDs that conflict with a class on one game object, filled by the
// game-object utility's requirement tables; without them nothing conflicts.
using ConflictingClassesFunction = const dynamic_array<int32_t>* (*)(int32_t classID);
void SetConflictingClassesFunction(ConflictingClassesFunction function);

// Merges the transform from into into: into takes from's place in the tree and
// its children (and with copyLocalValues its local position, rotation and
// scale). The transform module installs it; without it surplus transforms are
// only removed.
using TransformMergeFunction = void (*)(Roved::Component& from, Roved::Component& into, bool copyLocalValues);
void SetTransformMergeFunction(TransformMergeFunction function);

// The transform tree as activation and the scripting bridge's queries walk it: the
// game objects of a game object's transform's parent and children. The transform
// module installs it; without it every game object is a root without children.
class ITransformTree
{
public:
    virtual ~ITransformTree() = default;
    // Null for a root, or a parent without a game object.
    virtual GameObject* GetParent(GameObject& gameObject) = 0;
    // 0 without a transform.
    virtual size_t GetChildCount(GameObject& gameObject) = 0;
    // Null for a child without a game object.
    virtual GameObject* GetChild(GameObject& gameObject, size_t index) = 0;
};
void SetTransformTree(ITransformTree* tree);
// Null until the transform module installed it.
ITransformTree* GetTransformTree();

// Class initialiser and cleanup of GameObject (the active lists; the cleanup also
// destroys the message dispatch table).
void InitializeGameObjectClass();
void CleanupGameObjectClass();
