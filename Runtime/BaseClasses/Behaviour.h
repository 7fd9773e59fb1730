#pragma once

#include "Runtime/BaseClasses/Component.h"

#include <cstdint>

// The base of every component that can be switched on and off. An enabled
// behaviour on a game object that is active in the hierarchy is registered with
// its managers (AddToManagers); UpdateEnabledState is the one place that decides.
class Behaviour : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(Behaviour, Roved::Component, ClassID::Behaviour)
    ROVED_DECLARE_TRANSFER()
public:
    Behaviour(MemoryLabel label, ObjectCreationMode mode);
    ~Behaviour() override;

    // The component's awake, then registration by the game object's state.
    void AwakeAfterLoad(int32_t awakeMode) override;
    void OnGameObjectDeactivated(int32_t deactivationMode) override;

    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void SetEnabled(bool enabled);
    virtual void AddToManagers() = 0;
    virtual void RemoveFromManagers() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManagers() const { return m_AddedToManagers != 0; }
    // Registers when enabled and active, unregisters otherwise; nothing when the
    // registration already matches.
    void UpdateEnabledState(bool gameObjectActive);

private:
    uint8_t m_Enabled = 1; // serialized as "m_Enabled" (UInt8), then aligned to 4
    uint8_t m_AddedToManagers = 0;
};

// Class initialiser and cleanup of Behaviour: the four update managers.
void InitializeBehaviourClass();
void CleanupBehaviourClass();
