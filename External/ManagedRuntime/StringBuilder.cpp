/*
 * Gathers UTF-16 text in a growing array and turns it into a string on request. The Append
 * overloads reduce their argument to a pointer and a count and hand them to one helper, which
 * alone grows the array and moves _length. They return the builder itself, so calls can be
 * chained. A constructor must run first, because appending reads _chars at once.
 */
#include "External/ManagedRuntime/StringBuilder.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace ri2var;

namespace System::Text
{
namespace
{
void AppendCharacters(StringBuilder* builder, const char16_t* characters, int32_t count)
{
    const int32_t needed = builder->_length + count;
    if (needed > builder->_chars->get_Length())
    {
        // The larger of the two sizes covers a long append and also a capacity of 0, which
        // doubling leaves at 0. With 10 units in 16 slots, adding 30 needs 40, more than 32, so 40
        // are made.
        auto* grown = NewArray<char16_t>(uintptr_t(std::max(needed, builder->_chars->get_Length() * 2)));
        std::memcpy(grown->Data(), builder->_chars->Data(), size_t(builder->_length) * sizeof(char16_t));
        builder->_chars = grown;
    }
    std::memcpy(builder->_chars->Data() + builder->_length, characters, size_t(count) * sizeof(char16_t));
    builder->_length = needed;
}
} // namespace

void StringBuilder::Ctor(int32_t capacity)
{
    if (capacity < 0)
        Throw<ArgumentOutOfRangeException>("Capacity must be positive.");
    _chars = NewArray<char16_t>(uintptr_t(capacity));
    _length = 0;
}

StringBuilder* StringBuilder::Append(String* value)
{
    if (value != nullptr)
        AppendCharacters(this, value->Chars(), value->get_Length());
    return this;
}

StringBuilder* StringBuilder::Append(int32_t value)
{
    const std::string digits = std::to_string(value);
    // Digits and the minus sign are ASCII, so widening char by char gives correct UTF-16.
    std::u16string text(digits.begin(), digits.end());
    AppendCharacters(this, text.data(), int32_t(text.size()));
    return this;
}

StringBuilder* StringBuilder::Append(char16_t value)
{
    AppendCharacters(this, &value, 1);
    return this;
}

String* StringBuilder::ToString()
{
    return StringNewUTF16(_chars->Data(), _length);
}

void StringBuilder::Describe(ClassBuilder<StringBuilder>& c)
{
    using Self = StringBuilder;
    c.Name("System.Text", "StringBuilder")
        .Sealed()
        .RI2VAR_FIELD(_chars, kFieldPrivate)
        .RI2VAR_FIELD(_length, kFieldPrivate)
        .Constructor<Overload<StringBuilder, void()>(&StringBuilder::Ctor)>()
        .Constructor<Overload<StringBuilder, void(int32_t)>(&StringBuilder::Ctor)>()
        .RI2VAR_OVERLOAD(Append, StringBuilder*(String*))
        .RI2VAR_OVERLOAD(Append, StringBuilder*(int32_t))
        .RI2VAR_OVERLOAD(Append, StringBuilder*(char16_t))
        .RI2VAR_METHOD(get_Length)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace System::Text
