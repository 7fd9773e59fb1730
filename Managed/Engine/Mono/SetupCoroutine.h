#pragma once

// The static helpers through which the engine steps a managed coroutine and calls
// a behaviour method by name when it cannot pass the argument itself.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
struct SetupCoroutine : System::Object
{
    // Stores MoveNext's result as one byte at the address.
    static void InvokeMoveNext(System::Collections::IEnumerator* enumerator, void* returnValueAddress);
    // Calls the instance method of that name (public or not) on the behaviour with
    // the argument (none for null) and returns its result; the argument is
    // converted the way the class library's default binder does.
    static System::Object* InvokeMember(System::Object* behaviour, System::String* name, System::Object* variable);

    static void Describe(ri2var::ClassBuilder<SetupCoroutine>& c);
};
} // namespace RovedEngine
