#pragma once

// The marker attributes of the component model: a component of which a game
// object holds at most one, and a component that also runs outside play mode. The
// attribute lookups of the engine read them from a class's attributes.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
struct SingleInstanceComponentAttribute : System::Attribute
{
    void Ctor() {}
    static void Describe(ri2var::ClassBuilder<SingleInstanceComponentAttribute>& c);
};

struct RunsInEditModeAttribute : System::Attribute
{
    void Ctor() {}
    static void Describe(ri2var::ClassBuilder<RunsInEditModeAttribute>& c);
};
} // namespace RovedEngine
