#pragma once

// System.Collections.Stack: the class library's non-generic last-in first-out
// collection of object references.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace System::Collections
{
struct Stack : Object
{
    ri2var::Array<Object*>* _array;
    int32_t _size;

    void Ctor();
    int32_t get_Count() { return _size; }
    void Push(Object* item);
    // InvalidOperationException "Stack empty." when there is nothing to take.
    Object* Pop();
    Object* Peek();
    void Clear();

    static void Describe(ri2var::ClassBuilder<Stack>& c);
};
} // namespace System::Collections
