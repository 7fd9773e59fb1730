/*
 * FixedUpdate counts physics steps in m_FixedSteps, and the first valid collision logs that count
 * with the name of the object hit. m_Landed then shuts the collision handler, while the counting
 * goes on.
 */
#include "Game/Sample/Die.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Runtime.h"
#include "Managed/Engine/Core/Debug.h"

#include <string>

using namespace ri2var;

namespace Sample
{
void Die::FixedUpdate()
{
    ++m_FixedSteps;
}

void Die::OnCollisionEnter(RovedEngine::Collision* collision)
{
    // A collision without a usable collider returns before m_Landed is set, so it doesn't use up
    // the single report.
    if (m_Landed || collision == nullptr || !RovedEngine::Object::op_Implicit(collision->m_Collider))
        return;
    m_Landed = true;
    const std::string other = StringToUTF8(collision->m_Collider->get_gameObject()->get_name());
    RovedEngine::Debug::Log(
        StringNew(("Die: landed on " + other + " at fixed step " + std::to_string(m_FixedSteps)).c_str()));
}

void Die::Describe(ClassBuilder<Die>& c)
{
    using Self = Die;
    c.Name("Sample", kDieClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_FixedSteps, kFieldPrivate)
        .RI2VAR_FIELD(m_Landed, kFieldPrivate)
        .RI2VAR_METHOD(FixedUpdate)
        .RI2VAR_METHOD(OnCollisionEnter);
}
} // namespace Sample
