#pragma once

// RovedEngine.Behaviour: a component that can be switched on and off.

#include "Managed/Engine/BaseClasses/Component.h"

namespace RovedEngine
{
struct Behaviour;
namespace BehaviourCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Behaviour::get_enabled()", bool(Behaviour*)> get_enabled;
inline constexpr InternalCall<"RovedEngine.Behaviour::set_enabled(System.Boolean)", void(Behaviour*, bool)> set_enabled;
inline constexpr InternalCall<"RovedEngine.Behaviour::get_isActiveAndEnabled()", bool(Behaviour*)>
    get_isActiveAndEnabled;
} // namespace BehaviourCalls

struct Behaviour : Component
{
    void Ctor() { Component::Ctor(); }

    bool get_enabled() { return BehaviourCalls::get_enabled(this); }
    void set_enabled(bool value) { BehaviourCalls::set_enabled(this, value); }
    // Enabled and on a game object active in the hierarchy.
    bool get_isActiveAndEnabled() { return BehaviourCalls::get_isActiveAndEnabled(this); }

    static void Describe(ri2var::ClassBuilder<Behaviour>& c);
};
} // namespace RovedEngine
