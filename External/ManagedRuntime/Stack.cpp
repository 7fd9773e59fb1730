/*
 * Keeps object references in an array whose first _size slots are live, the newest at _size - 1.
 * Push doubles a full array (10, 20, 40) and copies just the live slots. Pop and Clear null what
 * they release, and Pop and Peek go through one shared empty check before they index. Ctor must
 * run first, since Push, Pop, Peek and Clear use _array without a null test.
 */
#include "External/ManagedRuntime/Stack.h"

#include <algorithm>
#include <cstring>

using namespace ri2var;

namespace System::Collections
{
namespace
{
constexpr int32_t kInitialStackCapacity = 10;

void RequireItems(const Stack* stack)
{
    if (stack->_size == 0)
        Throw<InvalidOperationException>("Stack empty.");
}
} // namespace

void Stack::Ctor()
{
    _array = NewArray<Object*>(kInitialStackCapacity);
    _size = 0;
}

void Stack::Push(Object* item)
{
    if (_size == _array->get_Length())
    {
        auto* grown = NewArray<Object*>(uintptr_t(std::max(1, _size * 2)));
        std::memcpy(grown->Data(), _array->Data(), size_t(_size) * sizeof(Object*));
        _array = grown;
    }
    _array->Data()[_size++] = item;
}

Object* Stack::Pop()
{
    // Must come before the decrement: on an empty stack --_size would give index -1.
    RequireItems(this);
    Object* item = _array->Data()[--_size];
    _array->Data()[_size] = nullptr; // no longer kept alive by the stack
    return item;
}

Object* Stack::Peek()
{
    RequireItems(this);
    return _array->Data()[_size - 1];
}

void Stack::Clear()
{
    std::fill_n(_array->Data(), _size, nullptr);
    _size = 0;
}

void Stack::Describe(ClassBuilder<Stack>& c)
{
    using Self = Stack;
    c.Name("System.Collections", "Stack")
        .Serializable()
        .RI2VAR_FIELD(_array, kFieldPrivate)
        .RI2VAR_FIELD(_size, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Count)
        .RI2VAR_METHOD(Push)
        .RI2VAR_METHOD(Pop)
        .RI2VAR_METHOD(Peek)
        .RI2VAR_METHOD(Clear);
}
} // namespace System::Collections
