/*
 * Forwards the enabled switch and the active state of a component to the engine, and registers the
 * class under Component. No copy of either is kept here, so each read asks the engine again.
 */
#include "Managed/Engine/Behaviour.h"

#include "External/ManagedRuntime/InternalCall.h"

using namespace ri2var;

namespace RovedEngine
{
bool Behaviour::get_enabled()
{
    return ICALL("RovedEngine.Behaviour::get_enabled()", bool(Behaviour*))(this);
}

void Behaviour::set_enabled(bool value)
{
    ICALL("RovedEngine.Behaviour::set_enabled(System.Boolean)", void(Behaviour*, bool))(this, value);
}

bool Behaviour::get_isActiveAndEnabled()
{
    // Not derived from get_enabled, which says nothing about the game object.
    return ICALL("RovedEngine.Behaviour::get_isActiveAndEnabled()", bool(Behaviour*))(this);
}

void Behaviour::Describe(ClassBuilder<Behaviour>& c)
{
    using Self = Behaviour;
    c.Name("RovedEngine", "Behaviour")
        .Parent<Component>()
        .Constructor<&Self::Ctor>()
        .Method<&Self::get_enabled>("get_enabled")
        .Method<&Self::set_enabled>("set_enabled")
        .Method<&Self::get_isActiveAndEnabled>("get_isActiveAndEnabled");
}
} // namespace RovedEngine
