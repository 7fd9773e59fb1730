#pragma once

// RovedEngine.DelegateCompat: delegates made from reflected methods and back, for
// the event family's persistent listeners.

#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/Diagnostics.h"

namespace RovedEngine
{
struct DelegateCompat : System::Object
{
    // A delegate of the type calling the method on the target; raises
    // ArgumentException when the method does not fit the delegate type.
    static System::Delegate* MakeDelegate(System::Reflection::MethodInfo* method, System::Type* delegateType,
                                          System::Object* target);
    static System::Reflection::MethodInfo* MethodOf(System::Delegate* function);

    static void Describe(ri2var::ClassBuilder<DelegateCompat>& c);
};
} // namespace RovedEngine
