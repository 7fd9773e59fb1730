#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"

#include <cstdint>

class GameObject;
struct MessageIdentifier;
struct MessageData;

// How the unused-asset collector marks an object as reachable (by instance ID).
using MarkReferenceFunction = void (*)(int32_t instanceID, void* collector);

namespace Roved
{
// A part of a game object. A component belongs to at most one game object and is
// never shared; while detached its game object is null.
class Component : public EditorExtension
{
    ROVED_DECLARE_OBJECT_CLASS(Component, EditorExtension, ClassID::Component)
    ROVED_DECLARE_TRANSFER()
public:
    // Metaflags of the stored link between game objects and their components.
    static constexpr uint32_t kGameObjectLinkFlags = 0x10041;

    Component(MemoryLabel label, ObjectCreationMode mode);
    ~Component() override;

    // A component deleted on its own leaves its game object's list, so the list
    // never names freed memory.
    void CleanupBeforeDelete() override;

    // Subclasses call this first from their own AwakeAfterLoad.
    void AwakeAfterLoad(int32_t awakeMode) override;
    // The game object's name; the class name while detached.
    const char* GetName() const override;
    // Renames the game object; nothing while detached.
    void SetName(const char* name) override;
    // A loaded component whose game object does not list it is attached to it.
    void CheckConsistency() override;
    // The game object, whose component list the checks search.
    void PrefetchLinkedMemory(int32_t depth) const override;

    // The bits of the messages this component wants; the game object ORs them.
    virtual uint32_t GetSupportedMessageMask();
    // Called on every component when its game object's mask changes.
    virtual void SupportedMessagesChanged(uint32_t gameObjectMask);
    // Called when destruction of this component or of its game object begins.
    virtual void WillDestroyComponent();
    // Called when the game object stops being active in the hierarchy.
    virtual void OnGameObjectDeactivated(int32_t deactivationMode);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Only the game object's component list sets this.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    bool IsActiveInHierarchy() const;

    // Forwards to the game object; nothing while detached.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    // The unused-asset collector's marking: a component marks its game object.
    void MarkGameObjectReference(MarkReferenceFunction mark, void* collector) const;

private:
    GameObject* m_GameObject = nullptr;
};
} // namespace Roved
