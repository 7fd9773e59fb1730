#pragma once

// System.Text.StringBuilder: text built by appending, its characters in a managed
// array that doubles when full.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace System::Text
{
struct StringBuilder : Object
{
    ri2var::Array<char16_t>* _chars;
    int32_t _length;

    void Ctor() { Ctor(16); }
    // A negative capacity raises ArgumentOutOfRangeException.
    void Ctor(int32_t capacity);
    StringBuilder* Append(String* value);
    StringBuilder* Append(int32_t value);
    StringBuilder* Append(char16_t value);
    int32_t get_Length() { return _length; }
    String* ToString();

    static void Describe(ri2var::ClassBuilder<StringBuilder>& c);
};
} // namespace System::Text
