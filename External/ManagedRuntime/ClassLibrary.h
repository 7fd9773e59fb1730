#pragma once

// The core of the class library ("mscorlib.dll"): type objects, exceptions,
// attributes, the enumerator and disposable interfaces and the collector's
// managed face (the date-time value: DateTime.h). Delegates, coroutines and the generic collections
// have headers of their own.

#include "External/ManagedRuntime/DateTime.h"
#include "External/ManagedRuntime/Declare.h"

namespace System
{
// The managed object standing for a class (one per class, never collected).
struct Type : Object
{
    ri2var::Type* _impl;

    String* get_Name();
    String* get_Namespace();
    String* get_FullName();
    bool IsAssignableFrom(Type* other);
    // The parent class's type; null for System.Object, interfaces and the root.
    Type* get_BaseType();
    // New instances of the class's attributes of attributeType (or derived from
    // it), in declaration order, then those of the base classes when inherit is
    // set; an array whose element class is attributeType.
    ri2var::Array<Object*>* GetCustomAttributes(Type* attributeType, bool inherit);
    String* ToString() { return get_FullName(); }

    static void Describe(ri2var::ClassBuilder<Type>& c);
};

struct Attribute : Object
{
    static void Describe(ri2var::ClassBuilder<Attribute>& c);
};

struct ObsoleteAttribute : Attribute
{
    String* _message;
    bool _error;

    void Ctor(String* message) { _message = message; }
    // error: a use is refused at compile time instead of warned about.
    void Ctor(String* message, bool error)
    {
        _message = message;
        _error = error;
    }
    String* get_Message() { return _message; }
    bool get_IsError() { return _error; }
    static void Describe(ri2var::ClassBuilder<ObsoleteAttribute>& c);
};

struct Exception : Object
{
    String* _message;
    Exception* _innerException;
    String* _stackTraceString;
    int32_t _HResult;

    void Ctor() {}
    void Ctor(String* message) { _message = message; }
    void Ctor(String* message, Exception* innerException)
    {
        _message = message;
        _innerException = innerException;
    }
    // Virtual: the message, or a default naming the class when none was given.
    String* get_Message();
    Exception* get_InnerException() { return _innerException; }
    String* get_StackTrace() { return _stackTraceString; }
    String* ToString();

    static void Describe(ri2var::ClassBuilder<Exception>& c);
};

struct SystemException : Exception
{
    static void Describe(ri2var::ClassBuilder<SystemException>& c);
};

struct ArgumentException : SystemException
{
    String* _paramName;

    void Ctor(String* message, String* paramName)
    {
        _message = message;
        _paramName = paramName;
    }
    String* get_ParamName() { return _paramName; }
    // The message followed by the parameter name when there is one.
    String* get_Message();

    static void Describe(ri2var::ClassBuilder<ArgumentException>& c);
};

struct ArgumentNullException : ArgumentException
{
    static void Describe(ri2var::ClassBuilder<ArgumentNullException>& c);
};

struct ArgumentOutOfRangeException : ArgumentException
{
    static void Describe(ri2var::ClassBuilder<ArgumentOutOfRangeException>& c);
};

#define ROVED_DECLARE_EXCEPTION(Name, Base)                                                                            \
    struct Name : Base                                                                                                 \
    {                                                                                                                  \
        static void Describe(ri2var::ClassBuilder<Name>& c);                                                           \
    }

ROVED_DECLARE_EXCEPTION(NullReferenceException, SystemException);
ROVED_DECLARE_EXCEPTION(InvalidOperationException, SystemException);
ROVED_DECLARE_EXCEPTION(ObjectDisposedException, InvalidOperationException);
ROVED_DECLARE_EXCEPTION(InvalidCastException, SystemException);
ROVED_DECLARE_EXCEPTION(IndexOutOfRangeException, SystemException);
ROVED_DECLARE_EXCEPTION(NotSupportedException, SystemException);
ROVED_DECLARE_EXCEPTION(NotImplementedException, SystemException);
ROVED_DECLARE_EXCEPTION(OutOfMemoryException, SystemException);
ROVED_DECLARE_EXCEPTION(ArithmeticException, SystemException);
ROVED_DECLARE_EXCEPTION(OverflowException, ArithmeticException);
ROVED_DECLARE_EXCEPTION(FormatException, SystemException);
ROVED_DECLARE_EXCEPTION(MemberAccessException, SystemException);
ROVED_DECLARE_EXCEPTION(MissingMemberException, MemberAccessException);
ROVED_DECLARE_EXCEPTION(MissingMethodException, MissingMemberException);
ROVED_DECLARE_EXCEPTION(MissingFieldException, MissingMemberException);
ROVED_DECLARE_EXCEPTION(TypeLoadException, SystemException);
ROVED_DECLARE_EXCEPTION(EntryPointNotFoundException, TypeLoadException);

namespace Security
{
ROVED_DECLARE_EXCEPTION(SecurityException, SystemException);
}
namespace Runtime::InteropServices
{
ROVED_DECLARE_EXCEPTION(MarshalDirectiveException, SystemException);
}
namespace Collections::Generic
{
ROVED_DECLARE_EXCEPTION(KeyNotFoundException, SystemException);
}
namespace Reflection
{
// Wraps the exception a method raised when it was called through reflection.
struct TargetInvocationException : Exception
{
    void Ctor(Exception* inner) { Exception::Ctor(nullptr, inner); }
    static void Describe(ri2var::ClassBuilder<TargetInvocationException>& c);
};
} // namespace Reflection

#undef ROVED_DECLARE_EXCEPTION

struct IDisposable : Object
{
    void Dispose();
    static void Describe(ri2var::ClassBuilder<IDisposable>& c);
};

namespace Collections
{
struct IEnumerator : Object
{
    bool MoveNext();
    Object* get_Current();
    void Reset();
    static void Describe(ri2var::ClassBuilder<IEnumerator>& c);
};

struct IEnumerable : Object
{
    IEnumerator* GetEnumerator();
    static void Describe(ri2var::ClassBuilder<IEnumerable>& c);
};

// The non-generic collections: a list and a dictionary of objects, as the
// class library has them.
struct IList : Object
{
    int32_t get_Count();
    Object* get_Item(int32_t index);
    static void Describe(ri2var::ClassBuilder<IList>& c);
};

// One key and its value, as a dictionary enumerates them.
struct DictionaryEntry
{
    Object* _key;
    Object* _value;

    Object* get_Key() { return _key; }
    Object* get_Value() { return _value; }
    static void Describe(ri2var::ClassBuilder<DictionaryEntry>& c);
};

struct IDictionaryEnumerator : IEnumerator
{
    Object* get_Key();
    Object* get_Value();
    DictionaryEntry get_Entry();
    static void Describe(ri2var::ClassBuilder<IDictionaryEnumerator>& c);
};

struct IDictionary : Object
{
    int32_t get_Count();
    Object* get_Item(Object* key);
    void Add(Object* key, Object* value);
    // Also the IEnumerable one: a dictionary enumerates its entries.
    IDictionaryEnumerator* GetEnumerator();
    static void Describe(ri2var::ClassBuilder<IDictionary>& c);
};

// A growable list of objects; an index outside it raises ArgumentOutOfRangeException.
struct ArrayList : Object
{
    ri2var::Array<Object*>* _items;
    int32_t _size;
    int32_t _version;

    void Ctor();
    int32_t get_Count() { return _size; }
    Object* get_Item(int32_t index);
    void set_Item(int32_t index, Object* value);
    // The index the item went to.
    int32_t Add(Object* value);
    void Clear();
    IEnumerator* GetEnumerator();
    static void Describe(ri2var::ClassBuilder<ArrayList>& c);
};

// Objects by key (keys compare with Equals and GetHashCode): a null key raises
// ArgumentNullException, adding a key twice ArgumentException, and a missing
// key reads as null. Enumerates its entries in the order they were added.
struct Hashtable : Object
{
    Object* _table; // Dictionary<object, object>

    void Ctor();
    int32_t get_Count();
    Object* get_Item(Object* key);
    void set_Item(Object* key, Object* value);
    void Add(Object* key, Object* value);
    bool ContainsKey(Object* key);
    void Remove(Object* key);
    IDictionaryEnumerator* GetEnumerator();
    static void Describe(ri2var::ClassBuilder<Hashtable>& c);
};
} // namespace Collections

// The class library's pseudo-random generator (Knuth's subtractive method, the
// class library's seeding): the same seed gives the same sequence everywhere.
struct Random : Object
{
    ri2var::Array<int32_t>* _seedArray; // 56 entries, the first unused
    int32_t _inext;
    int32_t _inextp;

    // Seeded from the system's millisecond tick count.
    void Ctor();
    void Ctor(int32_t seed);
    // 0 to 2^31 - 2.
    int32_t Next();
    // 0 up to but excluding maxValue; a negative maxValue raises ArgumentOutOfRangeException.
    int32_t Next(int32_t maxValue);
    // minValue up to but excluding maxValue (minValue when they are equal).
    int32_t Next(int32_t minValue, int32_t maxValue);
    // Uniform in [0, 1).
    double NextDouble() { return Sample(); }
    static void Describe(ri2var::ClassBuilder<Random>& c);

private:
    double Sample() { return InternalSample() * (1.0 / 2147483647.0); }
    int32_t InternalSample();
};

// The collector as managed code sees it (a static class).
struct GC : Object
{
    static void Collect();
    static void SuppressFinalize(Object* object);
    static void ReRegisterForFinalize(Object* object);
    static void WaitForPendingFinalizers();
    // The bytes thought to be allocated, after a full collection when asked.
    static int64_t GetTotalMemory(bool forceFullCollection);
    static void Describe(ri2var::ClassBuilder<GC>& c);
};

} // namespace System

namespace ri2var
{
// The class library's assembly; the runtime loads it first.
extern const AssemblyDefinition kCorlibAssembly;

inline System::String* ToManaged(const char* utf8)
{
    return StringNew(utf8);
}
} // namespace ri2var
