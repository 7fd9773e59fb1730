/*
 * Implements the component's side of its link to a game object: storing the link, repairing it
 * after loading and dropping it on deletion. Name, active state and messages are passed on to the
 * game object, and each of these has a fallback for a detached component.
 */
#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace Roved
{
ROVED_IMPLEMENT_OBJECT_CLASS(Component, "Component", false)

template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A clone is attached to its game object by the cloning code itself.
    if (!transfer.HasOption(kTransferCloning))
        TransferObjectPointer(transfer, m_GameObject, CommonString("m_GameObject"), kGameObjectLinkFlags);
}

ROVED_IMPLEMENT_TRANSFER(Component)

Component::Component(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

Component::~Component() = default;

void Component::CleanupBeforeDelete()
{
    // The game object is told while the link still stands; the link is cleared before the base
    // class cleans up, so nothing later in deletion can follow it.
    if (m_GameObject != nullptr)
        m_GameObject->ForgetDeletedComponent(*this);
    m_GameObject = nullptr;
    Super::CleanupBeforeDelete();
}

void Component::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
}

const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : Object::GetClassNameOfObject(this);
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    // An index of -1 means the game object does not list this component; a detached or listed
    // component needs no repair.
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) != -1)
        return;
    LogMessage(Format("CheckConsistency: GameObject does not reference component %s. Fixing.",
                      Object::GetClassNameOfObject(this)),
               kLogModeError, m_GameObject->GetInstanceID());
    m_GameObject->AttachRepairedComponent(*this);
}

void Component::PrefetchLinkedMemory(int32_t depth) const
{
    // Only depth 0 fetches anything. A prefetch does not fault on a bad address, so a null game
    // object needs no test.
    if (depth == 0)
        __builtin_prefetch(m_GameObject);
}

// By default a component asks for no messages; subclasses override this to name theirs.
uint32_t Component::GetSupportedMessageMask()
{
    return 0;
}

void Component::SupportedMessagesChanged(uint32_t) {}
void Component::WillDestroyComponent() {}
void Component::OnGameObjectDeactivated(int32_t) {}

bool Component::IsActiveInHierarchy() const
{
    return m_GameObject != nullptr && m_GameObject->IsActiveInHierarchy();
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessage(message, data);
}

void Component::MarkGameObjectReference(MarkReferenceFunction mark, void* collector) const
{
    if (m_GameObject != nullptr)
        mark(m_GameObject->GetInstanceID(), collector);
}
} // namespace Roved
