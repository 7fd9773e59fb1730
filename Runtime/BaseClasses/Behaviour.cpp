/*
 * Keeps a behaviour's registration with its managers in step with two conditions: its own enabled
 * switch and its game object being active. Awake and SetEnabled both go through
 * UpdateEnabledState, while deactivation unregisters directly. Derived classes do the actual
 * linking in AddToManagers and RemoveFromManagers.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(Behaviour, "Behaviour", true)

namespace
{
constexpr uint32_t kEnabledFieldFlags = 0x101;
}

template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, CommonString("m_Enabled"), kEnabledFieldFlags);
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(Behaviour)

Behaviour::Behaviour(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}

Behaviour::~Behaviour() = default;

void Behaviour::Update() {}
void Behaviour::FixedUpdate() {}
void Behaviour::LateUpdate() {}

void Behaviour::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    UpdateEnabledState(IsActiveInHierarchy());
}

void Behaviour::OnGameObjectDeactivated(int32_t deactivationMode)
{
    Super::OnGameObjectDeactivated(deactivationMode);
    if (m_AddedToManagers == 0)
        return;
    // Cleared before the call, so a nested deactivation or state update finds nothing left to
    // remove.
    m_AddedToManagers = 0;
    RemoveFromManagers();
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsActiveInHierarchy());
}

void Behaviour::UpdateEnabledState(bool gameObjectActive)
{
    if (!gameObjectActive)
    {
        if (m_AddedToManagers != 0)
        {
            m_AddedToManagers = 0;
            RemoveFromManagers();
        }
        return;
    }
    // Enabled 1 and added 1 returns here, so a repeated awake does not add twice; enabled 0 and
    // added 1 goes on to the removal.
    if ((m_AddedToManagers != 0) == (m_Enabled != 0))
        return;
    if (m_Enabled != 0)
    {
        m_AddedToManagers = 1;
        AddToManagers();
    }
    else
    {
        m_AddedToManagers = 0;
        RemoveFromManagers();
    }
}

void InitializeBehaviourClass()
{
    CreateBehaviourManagers();
}

void CleanupBehaviourClass()
{
    DestroyBehaviourManagers();
}
