/*
 * Each setter checks its value, stores it, and writes it into the kit cloth when one is attached;
 * without a cloth the stored value waits. Attach takes the cloth pointer and replays the stored
 * settings through ApplySettings, so values set earlier still reach it. The pointer is borrowed:
 * no method here releases the cloth, and attaching null turns the setters back into plain stores.
 */
#include "Runtime/Physics/ClothGlue.h"

#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
constexpr const char* kAtLeastZero = "value must be greater than or equal to 0";
constexpr const char* kAboveZero = "value must be greater than 0";
constexpr const char* kAtMostOne = "value must be smaller than or equal to 1";
constexpr const char* kAtLeastOne = "value must be greater than or equal to 1";

// Out-of-range values are logged (without object) and replaced by the bound.
float CheckedUnit(float value, bool zeroAllowed)
{
    // A failed check returns the bound at once, so -0.2 gives 0 and 1.5 passes this line and gives
    // 1 at the next. NaN fails the comparison here and becomes 0.
    ROVED_CHECK(zeroAllowed ? value >= 0.0f : value > 0.0f, 0.0f, "%s", zeroAllowed ? kAtLeastZero : kAboveZero);
    ROVED_CHECK(value <= 1.0f, 1.0f, "%s", kAtMostOne);
    return value;
}

float CheckedAtLeast(float value, float bound, const char* message)
{
    ROVED_CHECK(value >= bound, bound, "%s", message);
    return value;
}
} // namespace

void ClothSettings::SetBendingStiffness(float value)
{
    m_BendingStiffness = CheckedUnit(value, true);
    if (m_Cloth != nullptr)
        m_Cloth->stretch[3].stiffness = m_BendingStiffness;
}

void ClothSettings::SetStretchingStiffness(float value)
{
    m_StretchingStiffness = CheckedUnit(value, false);
    if (m_Cloth != nullptr)
        m_Cloth->stretch[1].stiffness = m_Cloth->stretch[2].stiffness = m_StretchingStiffness;
}

void ClothSettings::SetUseTethers(bool value)
{
    m_UseTethers = value;
    if (m_Cloth != nullptr)
    {
        // Tethers take effect only with fixed particles to hang from. SetHasFixedParticles just
        // stores its flag, so it has to be called before Attach, or be followed by this setter or
        // ApplySettings.
        m_Cloth->tetherStiffness = value && m_HasFixedParticles ? 1.0f : 0.0f;
        m_Cloth->tetherStretchLimit = 1.0f;
    }
}

void ClothSettings::SetUseGravity(bool value)
{
    m_UseGravity = value;
    // The bit has the opposite sense to the setting: 2 set means no gravity, so turning gravity on
    // clears it. The other actor flags are kept.
    if (m_Cloth != nullptr)
        m_Cloth->actorFlags = value ? (m_Cloth->actorFlags & ~2u) : (m_Cloth->actorFlags | 2u);
}

void ClothSettings::SetDamping(float value)
{
    m_Damping = CheckedUnit(value, true);
    if (m_Cloth != nullptr)
        m_Cloth->damping = PhysicsKit::Vec3{m_Damping, m_Damping, m_Damping};
}

void ClothSettings::SetFriction(float value)
{
    m_Friction = CheckedUnit(value, true);
    if (m_Cloth != nullptr)
        m_Cloth->frictionCoefficient = m_Friction;
}

void ClothSettings::SetCollisionMassScale(float value)
{
    m_CollisionMassScale = CheckedAtLeast(value, 0.0f, kAtLeastZero);
    if (m_Cloth != nullptr)
        m_Cloth->collisionMassScale = m_CollisionMassScale;
}

void ClothSettings::SetUseContinuousCollision(bool value)
{
    m_UseContinuousCollision = value;
    if (m_Cloth != nullptr)
        m_Cloth->clothFlags = value ? (m_Cloth->clothFlags | 2u) : (m_Cloth->clothFlags & ~2u);
}

void ClothSettings::SetSolverFrequency(float value)
{
    m_SolverFrequency = CheckedAtLeast(value, 1.0f, kAtLeastOne);
    if (m_Cloth != nullptr)
        m_Cloth->solverFrequency = m_SolverFrequency;
}

void ClothSettings::SetSleepThreshold(float value)
{
    m_SleepThreshold = CheckedAtLeast(value, 0.0f, kAtLeastZero);
    if (m_Cloth != nullptr)
        m_Cloth->sleepLinearVelocity = m_SleepThreshold;
}

void ClothSettings::Attach(PhysicsKit::Cloth* cloth)
{
    m_Cloth = cloth;
    ApplySettings();
}

void ClothSettings::ApplySettings()
{
    if (m_Cloth == nullptr)
        return;
    // Going through the setters keeps the mapping onto kit fields in one place; a new setting
    // needs a line here, or a newly attached cloth will miss it.
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    SetUseContinuousCollision(m_UseContinuousCollision);
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}
