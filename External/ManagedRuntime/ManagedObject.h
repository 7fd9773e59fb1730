#pragma once

// The C++ shapes of the managed objects every managed class builds on: the object
// header, strings, arrays, and the roots of the value types. Managed classes are
// plain C++ structs derived from System::Object: no C++ virtual functions, no
// C++ constructors or destructors that matter (instances come zeroed from the
// collected heap), fields that hold managed references typed as pointers to
// managed classes. Virtual managed methods dispatch through the runtime (see
// Declare.h, CallVirtual).

#include "External/ManagedRuntime/RuntimeTypes.h"

#include <cstddef>
#include <cstdint>

namespace ri2var
{
template <typename T> class ClassBuilder;
template <typename T> struct Array;
}

namespace System
{
struct String;
struct Type;

struct Object
{
    ri2var::Class* klass;
    void* monitor; // kept by the runtime; zero

    void Ctor() {}

    // Virtual in managed code: call them through ri2var::CallVirtual to dispatch.
    String* ToString();
    bool Equals(Object* other);
    int32_t GetHashCode();
    void Finalize();

    // Not virtual.
    Type* GetType();
    static bool ReferenceEquals(Object* a, Object* b) { return a == b; }

    static void Describe(ri2var::ClassBuilder<Object>& c);
};
static_assert(sizeof(Object) == ri2var::kObjectHeaderSize, "the object header is two words");

// Root of the value types and of enumerations; never instantiated from C++.
struct ValueType : Object
{
    static void Describe(ri2var::ClassBuilder<ValueType>& c);
};

struct Enum : ValueType
{
    static void Describe(ri2var::ClassBuilder<Enum>& c);
};

// A 32-bit count after the header, then UTF-16 code units and a terminating zero.
struct String : Object
{
    int32_t m_stringLength;
    char16_t m_firstChar;

    int32_t get_Length() const { return m_stringLength; }
    char16_t get_Chars(int32_t index);
    const char16_t* Chars() const { return &m_firstChar; }
    char16_t* Chars() { return &m_firstChar; }

    // Managed overrides of the Object virtuals.
    String* ToString() { return this; }
    bool Equals(Object* other);
    int32_t GetHashCode();

    static bool op_Equality(String* a, String* b);
    static bool op_Inequality(String* a, String* b) { return !op_Equality(a, b); }
    static bool IsNullOrEmpty(String* value) { return value == nullptr || value->m_stringLength == 0; }
    static String* Concat(String* a, String* b);
    // Composite formatting: "{index[,alignment][:format]}" items replaced by the
    // arguments' text ("{{" and "}}" stand for braces). A format component is
    // accepted and left to the argument's own ToString.
    static String* Format(String* format, ri2var::Array<Object*>* args);

    // ---- Searching and editing (new strings; the receiver never changes) ----
    // A null argument raises ArgumentNullException, an empty search text
    // ArgumentException where the class library does.
    bool StartsWith(String* value);
    bool EndsWith(String* value);
    bool Contains(String* value) { return IndexOf(value) >= 0; }
    int32_t IndexOf(String* value) { return IndexOf(value, 0); }
    int32_t IndexOf(String* value, int32_t startIndex);
    int32_t LastIndexOf(String* value);
    String* Substring(int32_t startIndex);
    String* Substring(int32_t startIndex, int32_t length);
    String* Remove(int32_t startIndex, int32_t count);
    String* Insert(int32_t startIndex, String* value);
    String* Replace(String* oldValue, String* newValue);
    String* Replace(char16_t oldChar, char16_t newChar);
    // White space removed from both ends.
    String* Trim();
    // The class library's white space (Char.IsWhiteSpace): the space, tab to
    // carriage return, the next-line mark and the Unicode space separators.
    static bool IsWhiteSpace(char16_t c);
    // Letters in lower case (the process's character classification; the text
    // itself when nothing changes).
    String* ToLower();
    // The pieces between separators, empty ones kept.
    ri2var::Array<String*>* Split(char16_t separator);

    static void Describe(ri2var::ClassBuilder<String>& c);
};
static_assert(offsetof(String, m_stringLength) == 16 && offsetof(String, m_firstChar) == 20);

// One-dimensional arrays: a 32-byte header whose fourth word holds the length.
struct Array : Object
{
    void* m_bounds; // null for one-dimensional arrays
    uintptr_t m_maxLength;

    int32_t get_Length() const { return int32_t(m_maxLength); }
    void* Elements() { return reinterpret_cast<char*>(this) + ri2var::kArrayHeaderSize; }
    const void* Elements() const { return reinterpret_cast<const char*>(this) + ri2var::kArrayHeaderSize; }

    static void Describe(ri2var::ClassBuilder<Array>& c);
};
static_assert(sizeof(Array) == ri2var::kArrayHeaderSize, "arrays have a 32-byte header");

} // namespace System

namespace ri2var
{
[[noreturn]] void RaiseIndexOutOfRange();

// Typed view of a managed one-dimensional array with elements of C++ type T: a
// managed class pointer for reference elements, the value type otherwise. It adds
// no data to System::Array; its managed class is the array class of T.
template <typename T> struct Array : System::Array
{
    using Element = T;

    uintptr_t Length() const { return m_maxLength; }
    T* Data() { return static_cast<T*>(Elements()); }
    const T* Data() const { return static_cast<const T*>(Elements()); }
    T* begin() { return Data(); }
    T* end() { return Data() + m_maxLength; }

    // Bounds-checked like managed code: raises IndexOutOfRangeException.
    T& operator[](intptr_t index)
    {
        if (uintptr_t(index) >= m_maxLength)
            RaiseIndexOutOfRange();
        return Data()[index];
    }
};
} // namespace ri2var
