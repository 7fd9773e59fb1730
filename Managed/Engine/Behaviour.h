#pragma once

// RovedEngine.Behaviour: a component that can be switched on and off.

#include "Managed/Engine/Component.h"

namespace RovedEngine
{
struct Behaviour : Component
{
    void Ctor() { Component::Ctor(); }

    bool get_enabled();
    void set_enabled(bool value);
    // Enabled and on a game object active in the hierarchy.
    bool get_isActiveAndEnabled();

    static void Describe(ri2var::ClassBuilder<Behaviour>& c);
};
} // namespace RovedEngine
