#pragma once

// The values of parameters and expressions: a bool, a 32-bit int, a 32-bit float,
// a string, or nothing.

#include "Game/ADV/AdvText.h"

namespace Zurad
{
enum class ExpressionValueKind : int32_t
{
    Empty = 0,
    Bool = 1,
    Int = 2,
    Float = 3,
    String = 4,
};
void Describe(ri2var::ClassBuilder<ExpressionValueKind>& c);

struct ExpressionValue
{
    ExpressionValueKind kind;
    bool boolValue;
    int32_t intValue;
    float floatValue;
    String* stringValue;

    static ExpressionValue Empty() { return ExpressionValue{}; }
    static ExpressionValue FromBool(bool value) { return {ExpressionValueKind::Bool, value, 0, 0.0f, nullptr}; }
    static ExpressionValue FromInt(int32_t value) { return {ExpressionValueKind::Int, false, value, 0.0f, nullptr}; }
    static ExpressionValue FromFloat(float value) { return {ExpressionValueKind::Float, false, 0, value, nullptr}; }
    static ExpressionValue FromString(String* value)
    {
        return {ExpressionValueKind::String, false, 0, 0.0f, OrEmpty(value)};
    }

    bool IsEmpty() const { return kind == ExpressionValueKind::Empty; }
    bool IsBool() const { return kind == ExpressionValueKind::Bool; }
    bool IsInt() const { return kind == ExpressionValueKind::Int; }
    bool IsFloat() const { return kind == ExpressionValueKind::Float; }
    bool IsString() const { return kind == ExpressionValueKind::String; }
    bool IsNumber() const { return IsInt() || IsFloat(); }

    // A bool as True or False, an int in decimal, a float in the general format
    // with 7 significant digits, a string as it is; "" for nothing.
    String* ToText() const;
    // The class library's name of the value's type ("null" for nothing).
    const char* TypeName() const;

    static void Describe(ri2var::ClassBuilder<ExpressionValue>& c);
};
} // namespace Zurad
