#pragma once

// StateMachineBehaviour: the base of scripts attached to animator states. The
// animation system finds the class by name at start-up and calls a script's
// state messages by name through its method cache; a script defines the ones it
// wants, and one that defines none receives nothing.

#include "Managed/Engine/ScriptableObject.h"

namespace RovedEngine
{
struct StateMachineBehaviour : ScriptableObject
{
    // Binds a native object, as every scriptable object made with new.
    void Ctor() { ScriptableObject::Ctor(); }

    static void Describe(ri2var::ClassBuilder<StateMachineBehaviour>& c);
};
} // namespace RovedEngine
