#pragma once

// What every part of the Marot2D core shares: the array and list types of the
// object graph, managed text from the vocabulary's UTF-8 texts, and the
// runtime's log (Marot2DLog) with composite formatting.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Declare.h"

#include <climits>
#include <cstdint>
#include <string>

namespace Marot2D
{
using System::String;
using FloatArray = ri2var::Array<float>;
using IntArray = ri2var::Array<int32_t>;
using ShortArray = ri2var::Array<int16_t>;
using BoolArray = ri2var::Array<bool>;
using ObjectArray = ri2var::Array<System::Object*>;
template <typename T> using List = System::Collections::Generic::List<T>;
template <typename K, typename V> using Dictionary = System::Collections::Generic::Dictionary<K, V>;
using ObjectList = List<System::Object*>;

inline String* Str(const char* utf8)
{
    return ri2var::StringNew(utf8);
}
inline std::string Utf8(String* text)
{
    return text == nullptr ? std::string() : ri2var::StringToUTF8(text);
}

// A number truncated to an int32 as the processor converts it: outside the
// range (and NaN) it gives the integer indefinite, INT32_MIN.
inline int32_t TruncateToInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return int32_t(value);
}

// Log lines of the runtime: the format's items replaced by the arguments' texts,
// written as an information line (MonoBehaviour.print).
struct Marot2DLog : System::Object
{
    static void Print(String* format, ObjectArray* arguments);
    // The same with the line-end text appended to the format.
    static void PrintLine(String* format, ObjectArray* arguments);

    // C++ callers: values are boxed, managed references passed as they are.
    template <typename... A> static void Print(const char* format, const A&... arguments)
    {
        Print(Str(format), Arguments(arguments...));
    }
    // The formatted text alone.
    template <typename... A> static String* Format(const char* format, const A&... arguments)
    {
        return String::Format(Str(format), Arguments(arguments...));
    }
    template <typename... A> static ObjectArray* Arguments(const A&... arguments)
    {
        ObjectArray* array = ri2var::NewArray<System::Object*>(sizeof...(A));
        [[maybe_unused]] size_t index = 0;
        ((array->Data()[index++] = ri2var::Box(arguments)), ...);
        return array;
    }

    static void Describe(ri2var::ClassBuilder<Marot2DLog>& c);
};

// Raises System.Exception, the runtime's format error, with the formatted message.
template <typename... A> [[noreturn]] void ThrowFormatError(const char* format, const A&... arguments)
{
    String* message = Marot2DLog::Format(format, arguments...);
    ri2var::Raise(reinterpret_cast<System::Exception*>(
        ri2var::ExceptionNew(ri2var::ClassOf<System::Exception>(), Utf8(message).c_str())));
}
} // namespace Marot2D
