#pragma once

// The settings side of the cloth glue: checked setters that store a value and
// push it into a live kit cloth. No cloth component or skinned mesh renderer is
// registered in this player, so no cloth is ever built from a mesh here.

#include "External/PhysicsKit/PhysicsKit.h"

class ClothSettings
{
public:
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetUseTethers(bool value);
    void SetUseGravity(bool value);
    void SetDamping(float value);
    void SetFriction(float value);
    void SetCollisionMassScale(float value);
    void SetUseContinuousCollision(bool value);
    void SetSolverFrequency(float value);
    void SetSleepThreshold(float value);
    void SetHasFixedParticles(bool value) { m_HasFixedParticles = value; }
    // Pushes every setting into the cloth (null: none).
    void Attach(PhysicsKit::Cloth* cloth);
    void ApplySettings();

    float GetBendingStiffness() const { return m_BendingStiffness; }
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    float GetDamping() const { return m_Damping; }
    float GetFriction() const { return m_Friction; }
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    float GetSolverFrequency() const { return m_SolverFrequency; }
    float GetSleepThreshold() const { return m_SleepThreshold; }

private:
    float m_BendingStiffness = 0.0f;
    float m_StretchingStiffness = 1.0f;
    bool m_UseTethers = true;
    bool m_UseGravity = true;
    float m_Damping = 0.0f;
    float m_Friction = 0.5f;
    float m_CollisionMassScale = 0.0f;
    bool m_UseContinuousCollision = true;
    float m_SolverFrequency = 300.0f;
    float m_SleepThreshold = 0.1f;
    bool m_HasFixedParticles = false;
    PhysicsKit::Cloth* m_Cloth = nullptr;
};
