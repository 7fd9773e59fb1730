#pragma once

// RovedEngine.ObjectStack: the stack the immediate-mode GUI keeps its nested
// states on; the class library's stack under a name of its own.

#include "External/ManagedRuntime/Stack.h"

namespace RovedEngine
{
struct ObjectStack : System::Collections::Stack
{
    void Ctor() { Stack::Ctor(); }
    static void Describe(ri2var::ClassBuilder<ObjectStack>& c);
};
} // namespace RovedEngine
