/*
 * Supplies the core of the managed class library: text, equality and hashing for objects,
 * composite string formatting, exceptions, collections, string comparers, delegates and
 * coroutine-driven enumerators. Describe functions hand a type's name, parent and members to a
 * ClassBuilder, and DescribeCorlib adds the types to the assembly published at the end. Calls that
 * must reach a derived class's own method go through CallVirtual. Errors leave as managed
 * exceptions, through Throw, Raise and a few small Raise helpers. Equality and hash methods come
 * in pairs that have to change together.
 */
#include "External/ManagedRuntime/ClassLibrary.h"

#include "External/ManagedRuntime/AppDomain.h"
#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/Diagnostics.h"
#include "External/ManagedRuntime/Process.h"
#include "External/ManagedRuntime/Stack.h"
#include "External/ManagedRuntime/Encoding.h"
#include "External/ManagedRuntime/Regex.h"
#include "External/ManagedRuntime/StringBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

using namespace ri2var;

// ---- Built-in value types ---------------------------------------------------------

namespace ri2var
{
// Built-in C++ types cannot hold a static Describe member as the library's own structs do, so
// overloads chosen by ClassBuilder's type argument describe them instead. The kind set here is
// what Object::ToString later hands to PrimitiveText to decide how a box's bytes are read, so a
// wrong kind would print a wrong value.
void Describe(ClassBuilder<VoidType>& c)
{
    c.Name("System", "Void").Kind(kTypeKindVoid);
}
void Describe(ClassBuilder<bool>& c)
{
    c.Name("System", "Boolean").Kind(kTypeKindBoolean).Serializable();
}
// One UTF-16 unit, so a character beyond U+FFFF takes two Char values, a surrogate pair.
void Describe(ClassBuilder<char16_t>& c)
{
    c.Name("System", "Char").Kind(kTypeKindChar).Serializable();
}
void Describe(ClassBuilder<int8_t>& c)
{
    c.Name("System", "SByte").Kind(kTypeKindSByte).Serializable();
}
void Describe(ClassBuilder<uint8_t>& c)
{
    c.Name("System", "Byte").Kind(kTypeKindByte).Serializable();
}
void Describe(ClassBuilder<int16_t>& c)
{
    c.Name("System", "Int16").Kind(kTypeKindInt16).Serializable();
}
void Describe(ClassBuilder<uint16_t>& c)
{
    c.Name("System", "UInt16").Kind(kTypeKindUInt16).Serializable();
}
void Describe(ClassBuilder<int32_t>& c)
{
    c.Name("System", "Int32").Kind(kTypeKindInt32).Serializable();
}
void Describe(ClassBuilder<uint32_t>& c)
{
    c.Name("System", "UInt32").Kind(kTypeKindUInt32).Serializable();
}
void Describe(ClassBuilder<int64_t>& c)
{
    c.Name("System", "Int64").Kind(kTypeKindInt64).Serializable();
}
void Describe(ClassBuilder<uint64_t>& c)
{
    c.Name("System", "UInt64").Kind(kTypeKindUInt64).Serializable();
}
void Describe(ClassBuilder<float>& c)
{
    c.Name("System", "Single").Kind(kTypeKindSingle).Serializable();
}
void Describe(ClassBuilder<double>& c)
{
    c.Name("System", "Double").Kind(kTypeKindDouble).Serializable();
}
// A raw pointer plays System.IntPtr. PrimitiveText reads it as a signed 64-bit integer, so a boxed
// null pointer is written as "0".
void Describe(ClassBuilder<void*>& c)
{
    c.Name("System", "IntPtr").Kind(kTypeKindIntPtr).Serializable();
}

// Finds a prime no smaller than min: first from the ascending table, then by trial division for
// values beyond its last entry. For 12 the table gives 17, for 11 it gives 11 itself, and zero or
// a negative value gives 3.
int32_t HashPrimeAtLeast(int32_t min)
{
    static const int32_t kPrimes[] = {3,      7,      11,     17,     23,     29,     37,     47,     59,     71,
                                      89,     107,    131,    163,    197,    239,    293,    353,    431,    521,
                                      631,    761,    919,    1103,   1327,   1597,   1931,   2333,   2801,   3371,
                                      4049,   4861,   5839,   7013,   8419,   10103,  12143,  14591,  17519,  21023,
                                      25229,  30293,  36353,  43627,  52361,  62851,  75431,  90523,  108631, 130363,
                                      156437, 187751, 225307, 270371, 324449, 389357, 467237, 560689, 672827, 807403};
    for (int32_t prime : kPrimes)
    {
        if (prime >= min)
            return prime;
    }
    // Setting the low bit makes the first candidate odd, and steps of 2 then skip the even
    // numbers: 807404 starts at 807405. The limit is odd too, so candidate lands on INT32_MAX
    // exactly and the loop ends before an addition could overflow.
    for (int32_t candidate = min | 1; candidate < INT32_MAX; candidate += 2)
    {
        bool isPrime = true;
        // Odd divisors up to the square root are enough, since a larger factor pairs with a
        // smaller one already tried. The square is taken in 64 bits because 46341 times 46341
        // already passes INT32_MAX.
        for (int32_t divisor = 3; int64_t(divisor) * divisor <= candidate; divisor += 2)
        {
            if (candidate % divisor == 0)
            {
                isPrime = false;
                break;
            }
        }
        if (isPrime)
            return candidate;
    }
    // Reached only when no prime lies from min up to just below INT32_MAX; the caller then gets
    // min back, prime or not.
    return min;
}

[[noreturn]] void RaiseArgumentOutOfRange(const char* parameterName)
{
    // ExceptionNew takes the class as a run-time value, so its result is cast here to reach
    // _paramName. ArgumentException::get_Message adds that name as a second line, such as
    // "Parameter name: index".
    auto* exception = reinterpret_cast<System::ArgumentException*>(ExceptionNew(
        ClassOf<System::ArgumentOutOfRangeException>(), "Specified argument was out of the range of valid values."));
    exception->_paramName = StringNew(parameterName);
    Raise(exception);
}
} // namespace ri2var

// ---- System.Object, ValueType, Enum ----------------------------------------------

namespace System
{
namespace
{
// A floating-point value the way the class library's default format writes it:
// the given significant digits, "Infinity", "-Infinity" or "NaN".
String* FloatingPointText(double value, int significantDigits)
{
    // NaN and the infinities are dealt with first because printf's G conversion would write them
    // as "NAN" and "INF".
    if (std::isnan(value))
        return StringNew("NaN");
    if (std::isinf(value))
        return StringNew(value > 0 ? "Infinity" : "-Infinity");
    char text[40];
    // G chooses between plain and exponent form and drops trailing zeros, so 2.50 becomes "2.5".
    // With 15 digits the longest result, sign, point and exponent included, is 22 characters, well
    // within the buffer.
    std::snprintf(text, sizeof(text), "%.*G", significantDigits, value);
    return StringNew(text);
}

// The text of a boxed primitive value; null for any other class.
String* PrimitiveText(int32_t kind, const void* value)
{
    // Room for the widest integer: -9223372036854775808 takes 20 characters plus the terminator.
    // Floating-point kinds use FloatingPointText's own buffer.
    char text[32];
    // Widens to long long, which holds every value of the types passed in. UInt64 has its own case
    // below because values above 9223372036854775807 would come out negative here.
    auto integer = [&](auto number)
    {
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(number));
        return StringNew(text);
    };
    switch (kind)
    {
    case kTypeKindBoolean:
        return StringNew(*static_cast<const bool*>(value) ? "True" : "False");
    case kTypeKindChar:
        return StringNewUTF16(static_cast<const char16_t*>(value), 1);
    case kTypeKindSByte:
        return integer(*static_cast<const int8_t*>(value));
    case kTypeKindByte:
        return integer(*static_cast<const uint8_t*>(value));
    case kTypeKindInt16:
        return integer(*static_cast<const int16_t*>(value));
    case kTypeKindUInt16:
        return integer(*static_cast<const uint16_t*>(value));
    case kTypeKindInt32:
        return integer(*static_cast<const int32_t*>(value));
    case kTypeKindUInt32:
        return integer(*static_cast<const uint32_t*>(value));
    case kTypeKindInt64:
    case kTypeKindIntPtr:
        return integer(*static_cast<const int64_t*>(value));
    case kTypeKindUInt64:
        std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(*static_cast<const uint64_t*>(value)));
        return StringNew(text);
    case kTypeKindSingle:
        // Seven digits hide what widening a float to double exposes: 0.1f is held as about
        // 0.10000000149 and still prints "0.1". Double gets 15 digits, the count that a double can
        // hold for any decimal number.
        return FloatingPointText(*static_cast<const float*>(value), 7);
    case kTypeKindDouble:
        return FloatingPointText(*static_cast<const double*>(value), 15);
    default:
        return nullptr;
    }
}

} // namespace

String* Object::ToString()
{
    const Class* klass = ObjectGetClass(this);
    // Boxed numbers, booleans and characters write their value, as every script
    // that logs a number expects.
    if (klass->isValueType && !klass->isEnum)
    {
        // Null means the kind is not a primitive, and control goes on to DateTime and then to the
        // type's name. A boxed Int32 holding 42 gives "42", while a boxed DictionaryEntry gives
        // its class name.
        if (String* text = PrimitiveText(klass->byvalType.kind, ri2var::ValueUnbox(this)))
            return text;
        if (klass == ri2var::ClassOf<DateTime>())
            return static_cast<const DateTime*>(ri2var::ValueUnbox(this))->ToString();
    }
    return StringNew(ClassGetFullName(klass).c_str());
}

// A boxed value equals another box of its type holding the same bytes, as the
// class library's ValueType.Equals does for values without references; any other
// object only itself.
bool Object::Equals(Object* other)
{
    if (this == other)
        return true;
    const ri2var::Class* klass = ObjectGetClass(this);
    // The class test comes before the byte comparison, so memcmp sees two values of one type and
    // one size. A boxed Int32 5 is therefore not equal to a boxed Int64 5.
    if (other == nullptr || !klass->isValueType || ObjectGetClass(other) != klass)
        return false;
    return std::memcmp(ri2var::ValueUnbox(this), ri2var::ValueUnbox(other), size_t(klass->valueSize)) == 0;
}

// Has to agree with Equals: a box hashes the same valueSize bytes that Equals compares, and any
// other object hashes the identity that Equals tests. A class that overrides one must override
// both, as String and Delegate do.
int32_t Object::GetHashCode()
{
    const ri2var::Class* klass = ObjectGetClass(this);
    if (klass->isValueType)
    {
        // Equal boxes hash alike: FNV-1a over the value's bytes.
        uint32_t hash = 2166136261u;
        const auto* bytes = static_cast<const uint8_t*>(ri2var::ValueUnbox(this));
        for (int32_t i = 0; i < klass->valueSize; ++i)
            hash = (hash ^ bytes[i]) * 16777619u;
        return int32_t(hash);
    }
    // Objects never move, so the address gives a stable identity hash.
    auto address = uint64_t(reinterpret_cast<uintptr_t>(this));
    // The shift drops the low four address bits, the multiplier spreads the others, and only the
    // low 32 bits of the product are kept. Address 0x10 becomes 1 times 2654435761, which reads as
    // -1640531535 when signed.
    return int32_t(uint32_t((address >> 4) * 2654435761u));
}

// The empty body gives the virtual entry something harmless to run for a class without a finalizer
// of its own.
void Object::Finalize() {}

Type* Object::GetType()
{
    return reinterpret_cast<Type*>(ClassGetSystemType(ObjectGetClass(this)));
}

// The RI2VAR_VIRTUAL entries are the methods that String, Type, Exception and Delegate replace
// through RI2VAR_OVERRIDE. Code holding a plain Object reaches the replacement with CallVirtual,
// as AppendFormatItem does for ToString.
void Object::Describe(ClassBuilder<Object>& c)
{
    using Self = Object;
    c.Name("System", "Object")
        .Kind(kTypeKindObject)
        .Serializable()
        .Constructor<&Object::Ctor>()
        .RI2VAR_VIRTUAL(ToString)
        .RI2VAR_VIRTUAL(Equals)
        .RI2VAR_VIRTUAL(GetHashCode)
        .RI2VAR_VIRTUAL(Finalize, kMethodFamily)
        .RI2VAR_METHOD(GetType)
        .RI2VAR_METHOD(ReferenceEquals);
}

void ValueType::Describe(ClassBuilder<ValueType>& c)
{
    c.Name("System", "ValueType").Abstract().Serializable();
}

void Enum::Describe(ClassBuilder<Enum>& c)
{
    c.Name("System", "Enum").Parent<ValueType>().Abstract().Serializable();
}

// ---- System.String ----------------------------------------------------------------

char16_t String::get_Chars(int32_t index)
{
    // One unsigned comparison covers both ends of the range: index -1 turns into 4294967295 and
    // fails just as an index equal to the length does.
    if (uint32_t(index) >= uint32_t(m_stringLength))
        RaiseIndexOutOfRange();
    return Chars()[index];
}

// As yields null when other is not a string, so comparing with another type gives false instead of
// an error. The text is compared, unlike Object::Equals, which tests identity for reference types.
bool String::Equals(Object* other)
{
    String* string = As<String>(other);
    return string != nullptr && StringEquals(this, string);
}

int32_t String::GetHashCode()
{
    return StringHash(this);
}

bool String::op_Equality(String* a, String* b)
{
    return StringEquals(a, b);
}

// Null counts as an empty string: null and "ab" give "ab", and two nulls give an empty string, not
// null.
String* String::Concat(String* a, String* b)
{
    int32_t lengthA = a != nullptr ? a->m_stringLength : 0;
    int32_t lengthB = b != nullptr ? b->m_stringLength : 0;
    // No source text is passed, so this call only sets the length; the two copies below fill the
    // units, a from the start and b right behind it. An empty side skips its copy, which also
    // keeps a null string from being dereferenced.
    String* result = StringNewUTF16(nullptr, lengthA + lengthB);
    if (lengthA > 0)
        std::memcpy(result->Chars(), a->Chars(), size_t(lengthA) * sizeof(char16_t));
    if (lengthB > 0)
        std::memcpy(result->Chars() + lengthA, b->Chars(), size_t(lengthB) * sizeof(char16_t));
    return result;
}

// ---- Composite formatting ----

namespace
{
[[noreturn]] void RaiseBadFormat()
{
    Throw<FormatException>("Input string was not in a correct format.");
}

// Reads decimal digits at position; raises for none. Large values saturate, so a
// runaway index or width is refused below rather than wrapping.
int32_t ReadFormatNumber(const std::u16string_view text, size_t& position)
{
    // Position must stand on a digit. This is also where a format string that ends straight after
    // an opening brace is refused.
    if (position >= text.size() || text[position] < u'0' || text[position] > u'9')
        RaiseBadFormat();
    int64_t value = 0;
    while (position < text.size() && text[position] >= u'0' && text[position] <= u'9')
    {
        // The cap is applied after each digit, so the sum never passes 10000009 and the result
        // fits an int32_t. Digits beyond the cap are still consumed, leaving position just past
        // the number. "12" goes through 1 and then 12.
        value = std::min<int64_t>(value * 10 + (text[position] - u'0'), 1000000);
        ++position;
    }
    return int32_t(value);
}

void SkipFormatSpaces(const std::u16string_view text, size_t& position)
{
    while (position < text.size() && text[position] == u' ')
        ++position;
}

// One "{index[,alignment][:format]}" item from just after its opening brace to
// just after its closing one, appended to out.
void AppendFormatItem(const std::u16string_view text, size_t& position, ri2var::Array<Object*>* args, std::u16string& out)
{
    // The index must follow the brace directly, so "{}" and "{ 0}" raise; spaces are accepted only
    // after it. With one argument, index 0 passes and index 1 is refused.
    const int32_t index = ReadFormatNumber(text, position);
    if (index >= int32_t(args->Length()))
        Throw<FormatException>(
            "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
    SkipFormatSpaces(text, position);
    int32_t width = 0;
    bool leftAligned = false;
    if (position < text.size() && text[position] == u',')
    {
        ++position;
        SkipFormatSpaces(text, position);
        // A minus sign chooses left alignment and is not part of the width. For the text "ab",
        // "{0,-5}" writes ab and then three spaces, while "{0,5}" writes the three spaces first.
        if (position < text.size() && text[position] == u'-')
        {
            leftAligned = true;
            ++position;
        }
        width = ReadFormatNumber(text, position);
        SkipFormatSpaces(text, position);
    }
    if (position < text.size() && text[position] == u':')
    {
        // Stops on the closing brace without consuming it, so the check below serves items with
        // and without this part. An opening brace in here raises.
        while (position < text.size() && text[position] != u'}')
        {
            if (text[position] == u'{')
                RaiseBadFormat();
            ++position;
        }
    }
    // Catches an item that runs off the end of the text as well as stray characters, as in "{0
    // x}".
    if (position >= text.size() || text[position] != u'}')
        RaiseBadFormat();
    ++position;

    Object* argument = (*args)[index];
    // A null argument is not an error: it contributes empty text, still padded to the width.
    // CallVirtual is needed so that the argument's own ToString runs and not the Object version.
    String* argumentText = argument != nullptr ? CallVirtual<&Object::ToString>(argument) : nullptr;
    // The view borrows the string's units without copying them; the copy is made when it is
    // appended to out.
    const std::u16string_view value = argumentText != nullptr
                                          ? std::u16string_view(argumentText->Chars(), size_t(argumentText->get_Length()))
                                          : std::u16string_view();
    // The lengths are compared before subtracting because size_t would wrap. Width 2 with a
    // five-unit text gives no padding, and text longer than the width is written whole.
    const size_t padding = size_t(width) > value.size() ? size_t(width) - value.size() : 0;
    if (!leftAligned)
        out.append(padding, u' ');
    out.append(value);
    if (leftAligned)
        out.append(padding, u' ');
}
} // namespace

// Copies ordinary characters, turns doubled braces into single ones and leaves each item to
// AppendFormatItem, which moves position past the item's closing brace. "{0}-{1}" with 1 and null
// gives "1-".
String* String::Format(String* format, ri2var::Array<Object*>* args)
{
    if (format == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: format");
    if (args == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: args");
    const std::u16string_view text(format->Chars(), size_t(format->get_Length()));
    std::u16string out;
    out.reserve(text.size());
    size_t position = 0;
    while (position < text.size())
    {
        const char16_t character = text[position++];
        // Position has already moved past character, so this looks at the next unit and is false
        // at the end of the text. It matters for braces only; in "aa" both letters are copied one
        // by one.
        const bool doubled = position < text.size() && text[position] == character;
        // Items consume their own closing brace, so one met here belongs to no item and must be
        // doubled. "{{0}}" therefore gives the literal "{0}": the first pair writes {, the digit
        // is copied, and the last pair writes }.
        if (character == u'}')
        {
            if (!doubled)
                RaiseBadFormat();
            ++position;
            out.push_back(u'}');
        }
        else if (character == u'{' && doubled)
        {
            ++position;
            out.push_back(u'{');
        }
        else if (character == u'{')
            AppendFormatItem(text, position, args, out);
        else
            out.push_back(character);
    }
    return StringNewUTF16(out.data(), int32_t(out.size()));
}

void String::Describe(ClassBuilder<String>& c)
{
    using Self = String;
    // Format is the one operation here reached from C++ alone. The two fields are marked not
    // serialized, although the class itself is serializable.
    c.Name("System", "String")
        .Kind(kTypeKindString)
        .Sealed()
        .Serializable()
        .RI2VAR_FIELD(m_stringLength, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_firstChar, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_Length)
        .RI2VAR_METHOD(get_Chars)
        .RI2VAR_OVERRIDE(ToString)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_METHOD(IsNullOrEmpty)
        .RI2VAR_METHOD(Concat);
    // Format stays out of the description: its object-array parameter would need
    // System.Object complete while System.Object's own description runs.
}

void Array::Describe(ClassBuilder<Array>& c)
{
    using Self = Array;
    c.Name("System", "Array").Abstract().Serializable().RI2VAR_METHOD(get_Length);
}

// ---- System.Type and attributes -----------------------------------------------------

String* Type::get_Name()
{
    return StringNew(_impl->klass->name.c_str());
}

String* Type::get_Namespace()
{
    return StringNew(_impl->klass->nameSpace.c_str());
}

String* Type::get_FullName()
{
    return StringNew(ClassGetFullName(_impl->klass).c_str());
}

// Asks whether a value of the other type can be used as this type, so the other class goes first
// as the possible subclass. A null argument gives false.
bool Type::IsAssignableFrom(Type* other)
{
    return other != nullptr && ClassIsSubclassOf(other->_impl->klass, _impl->klass);
}

// A class without a parent, such as System.Object, gives null, which lets a caller walk up the
// chain until it ends.
Type* Type::get_BaseType()
{
    Class* parent = _impl->klass->parent;
    return parent != nullptr ? static_cast<Type*>(ClassGetSystemType(parent)) : nullptr;
}

// Works in two passes because the array needs its length up front: matches are noted first and
// instances are made afterwards. The class's own attributes come before those of its ancestors.
ri2var::Array<Object*>* Type::GetCustomAttributes(Type* attributeType, bool inherit)
{
    if (attributeType == nullptr)
        RaiseNullReference();
    Class* wanted = attributeType->_impl->klass;
    std::vector<const CustomAttribute*> matches;
    // With inherit false the step sets klass to null, so only the class itself is looked at.
    for (const Class* klass = _impl->klass; klass != nullptr; klass = inherit ? klass->parent : nullptr)
    {
        for (const CustomAttribute& attribute : klass->attributes)
        {
            // Classes derived from the wanted one match too, so asking for System.Attribute
            // returns every attribute that derives from it.
            if (ClassInheritsFrom(attribute.klass, wanted))
                matches.push_back(&attribute);
        }
    }
    // The element class is the requested attribute class, not Object, although the pointer is
    // typed as an object array. No matches give an empty array, not null.
    auto* result = static_cast<ri2var::Array<Object*>*>(ArrayNew(wanted, matches.size()));
    for (size_t i = 0; i < matches.size(); ++i)
        result->Data()[i] = CreateAttributeInstance(*matches[i]);
    return result;
}

void Type::Describe(ClassBuilder<Type>& c)
{
    using Self = Type;
    c.Name("System", "Type")
        .Serializable()
        .RI2VAR_FIELD(_impl, kFieldPrivate)
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_Namespace)
        .RI2VAR_METHOD(get_FullName)
        .RI2VAR_METHOD(IsAssignableFrom)
        .RI2VAR_METHOD(get_BaseType)
        .RI2VAR_OVERRIDE(ToString);
}

void Attribute::Describe(ClassBuilder<Attribute>& c)
{
    c.Name("System", "Attribute").Abstract().Serializable();
}

// Ctor has two forms here, and the plain address of an overloaded method is ambiguous in a
// template argument. Overload picks one by its signature; Exception and ArgumentException use it
// in the same way.
void ObsoleteAttribute::Describe(ClassBuilder<ObsoleteAttribute>& c)
{
    using Self = ObsoleteAttribute;
    c.Name("System", "ObsoleteAttribute")
        .Parent<Attribute>()
        .Sealed()
        .Serializable()
        .RI2VAR_FIELD(_message, kFieldPrivate)
        .RI2VAR_FIELD(_error, kFieldPrivate)
        .Constructor<ri2var::Overload<Self, void(String*)>(&Self::Ctor)>()
        .Constructor<ri2var::Overload<Self, void(String*, bool)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_Message)
        .RI2VAR_METHOD(get_IsError);
}

// ---- Exceptions -----------------------------------------------------------------------

String* Exception::get_Message()
{
    // A stored message wins, even an empty one; only null leads to the default text. That text
    // uses the object's actual class, so a FormatException without a message reports
    // 'System.FormatException' and not its base.
    if (_message != nullptr)
        return _message;
    std::string text = "Exception of type '" + ClassGetFullName(ObjectGetClass(this)) + "' was thrown.";
    return StringNew(text.c_str());
}

String* Exception::ToString()
{
    // Joins the class name and message, as in "System.FormatException: Input string was not in a
    // correct format."
    std::string text = ClassGetFullName(ObjectGetClass(this)) + ": " + ExceptionGetMessage(this);
    return StringNew(text.c_str());
}

void Exception::Describe(ClassBuilder<Exception>& c)
{
    using Self = Exception;
    c.Name("System", "Exception")
        .Serializable()
        .RI2VAR_FIELD(_message, kFieldPrivate)
        .RI2VAR_FIELD(_innerException, kFieldPrivate)
        .RI2VAR_FIELD(_stackTraceString, kFieldPrivate)
        .RI2VAR_FIELD(_HResult, kFieldPrivate)
        .Constructor<Overload<Exception, void()>(&Exception::Ctor)>()
        .Constructor<Overload<Exception, void(String*)>(&Exception::Ctor)>()
        .Constructor<Overload<Exception, void(String*, Exception*)>(&Exception::Ctor)>()
        .RI2VAR_VIRTUAL(get_Message)
        .RI2VAR_METHOD(get_InnerException)
        .RI2VAR_METHOD(get_StackTrace)
        .RI2VAR_OVERRIDE(ToString);
}

void SystemException::Describe(ClassBuilder<SystemException>& c)
{
    c.Name("System", "SystemException").Parent<Exception>().Serializable();
}

String* ArgumentException::get_Message()
{
    // The qualified call runs the base body directly. This method is registered as the override of
    // get_Message, so a virtual call here would come straight back to it.
    String* message = Exception::get_Message();
    // Without a parameter name the message stands unchanged. Code that has already written the
    // name into the message, as String::Format does, must leave _paramName unset or the name would
    // appear twice.
    if (String::IsNullOrEmpty(_paramName))
        return message;
    std::string text = StringToUTF8(message) + "\nParameter name: " + StringToUTF8(_paramName);
    return StringNew(text.c_str());
}

void ArgumentException::Describe(ClassBuilder<ArgumentException>& c)
{
    using Self = ArgumentException;
    c.Name("System", "ArgumentException")
        .Parent<SystemException>()
        .Serializable()
        .RI2VAR_FIELD(_paramName, kFieldPrivate)
        .Constructor<Overload<ArgumentException, void(String*, String*)>(&ArgumentException::Ctor)>()
        .RI2VAR_METHOD(get_ParamName)
        .RI2VAR_OVERRIDE(get_Message);
}

void ArgumentNullException::Describe(ClassBuilder<ArgumentNullException>& c)
{
    c.Name("System", "ArgumentNullException").Parent<ArgumentException>().Serializable();
}

void ArgumentOutOfRangeException::Describe(ClassBuilder<ArgumentOutOfRangeException>& c)
{
    c.Name("System", "ArgumentOutOfRangeException").Parent<ArgumentException>().Serializable();
}

// Writes the Describe function of an exception class that adds no registered members to its base.
// Base becomes the managed parent, which decides which catch clauses accept the exception, so it
// should name the class that the struct derives from. The macro is undefined again after its last
// use.
#define ROVED_DESCRIBE_EXCEPTION(CppType, NamespaceText, NameText, Base)                                               \
    void CppType::Describe(ClassBuilder<CppType>& c)                                                                   \
    {                                                                                                                  \
        c.Name(NamespaceText, NameText).Parent<Base>().Serializable();                                                 \
    }

// Some parents are more specific than SystemException: OverflowException can be caught as
// ArithmeticException, and MissingMethodException as MissingMemberException or
// MemberAccessException.
ROVED_DESCRIBE_EXCEPTION(NullReferenceException, "System", "NullReferenceException", SystemException)
ROVED_DESCRIBE_EXCEPTION(TypeLoadException, "System", "TypeLoadException", SystemException)
ROVED_DESCRIBE_EXCEPTION(EntryPointNotFoundException, "System", "EntryPointNotFoundException", TypeLoadException)
ROVED_DESCRIBE_EXCEPTION(InvalidOperationException, "System", "InvalidOperationException", SystemException)
ROVED_DESCRIBE_EXCEPTION(ObjectDisposedException, "System", "ObjectDisposedException", InvalidOperationException)
ROVED_DESCRIBE_EXCEPTION(InvalidCastException, "System", "InvalidCastException", SystemException)
ROVED_DESCRIBE_EXCEPTION(IndexOutOfRangeException, "System", "IndexOutOfRangeException", SystemException)
ROVED_DESCRIBE_EXCEPTION(NotSupportedException, "System", "NotSupportedException", SystemException)
ROVED_DESCRIBE_EXCEPTION(NotImplementedException, "System", "NotImplementedException", SystemException)
ROVED_DESCRIBE_EXCEPTION(OutOfMemoryException, "System", "OutOfMemoryException", SystemException)
ROVED_DESCRIBE_EXCEPTION(ArithmeticException, "System", "ArithmeticException", SystemException)
ROVED_DESCRIBE_EXCEPTION(OverflowException, "System", "OverflowException", ArithmeticException)
ROVED_DESCRIBE_EXCEPTION(FormatException, "System", "FormatException", SystemException)
ROVED_DESCRIBE_EXCEPTION(MemberAccessException, "System", "MemberAccessException", SystemException)
ROVED_DESCRIBE_EXCEPTION(MissingMemberException, "System", "MissingMemberException", MemberAccessException)
ROVED_DESCRIBE_EXCEPTION(MissingMethodException, "System", "MissingMethodException", MissingMemberException)
ROVED_DESCRIBE_EXCEPTION(MissingFieldException, "System", "MissingFieldException", MissingMemberException)
ROVED_DESCRIBE_EXCEPTION(Security::SecurityException, "System.Security", "SecurityException", SystemException)
ROVED_DESCRIBE_EXCEPTION(Runtime::InteropServices::MarshalDirectiveException, "System.Runtime.InteropServices",
                         "MarshalDirectiveException", SystemException)
ROVED_DESCRIBE_EXCEPTION(Collections::Generic::KeyNotFoundException, "System.Collections.Generic",
                         "KeyNotFoundException", SystemException)

#undef ROVED_DESCRIBE_EXCEPTION

void Reflection::TargetInvocationException::Describe(ri2var::ClassBuilder<TargetInvocationException>& c)
{
    c.Name("System.Reflection", "TargetInvocationException")
        .Parent<Exception>()
        .Sealed()
        .Constructor<&TargetInvocationException::Ctor>();
}

// ---- Interfaces ---------------------------------------------------------------------

void IDisposable::Dispose()
{
    // An interface method's own body only forwards: the method's address tells CallVirtual which
    // method is meant, and the object's class supplies the implementation. This lets C++ code call
    // through an interface pointer even when the object's struct does not derive from the
    // interface in C++. The collection interfaces below follow the same pattern.
    CallVirtual<&IDisposable::Dispose>(this);
}

void IDisposable::Describe(ClassBuilder<IDisposable>& c)
{
    using Self = IDisposable;
    c.Name("System", "IDisposable").Interface().RI2VAR_METHOD(Dispose);
}

namespace Collections
{
bool IEnumerator::MoveNext()
{
    return CallVirtual<&IEnumerator::MoveNext>(this);
}

Object* IEnumerator::get_Current()
{
    return CallVirtual<&IEnumerator::get_Current>(this);
}

void IEnumerator::Reset()
{
    CallVirtual<&IEnumerator::Reset>(this);
}

void IEnumerator::Describe(ClassBuilder<IEnumerator>& c)
{
    using Self = IEnumerator;
    c.Name("System.Collections", "IEnumerator")
        .Interface()
        .RI2VAR_METHOD(MoveNext)
        .RI2VAR_METHOD(get_Current)
        .RI2VAR_METHOD(Reset);
}

IEnumerator* IEnumerable::GetEnumerator()
{
    return CallVirtual<&IEnumerable::GetEnumerator>(this);
}

void IEnumerable::Describe(ClassBuilder<IEnumerable>& c)
{
    using Self = IEnumerable;
    c.Name("System.Collections", "IEnumerable").Interface().RI2VAR_METHOD(GetEnumerator);
}

int32_t IList::get_Count()
{
    return CallVirtual<&IList::get_Count>(this);
}

Object* IList::get_Item(int32_t index)
{
    return CallVirtual<&IList::get_Item>(this, index);
}

void IList::Describe(ClassBuilder<IList>& c)
{
    using Self = IList;
    // IEnumerable is declared as implemented, so a class that lists IList is expected to supply
    // GetEnumerator as well; ArrayList does.
    c.Name("System.Collections", "IList")
        .Interface()
        .Implements<IEnumerable>()
        .RI2VAR_METHOD(get_Count)
        .RI2VAR_METHOD(get_Item);
}

void DictionaryEntry::Describe(ClassBuilder<DictionaryEntry>& c)
{
    using Self = DictionaryEntry;
    c.Name("System.Collections", "DictionaryEntry")
        .Serializable()
        .RI2VAR_FIELD(_key, kFieldPrivate)
        .RI2VAR_FIELD(_value, kFieldPrivate)
        .RI2VAR_METHOD(get_Key)
        .RI2VAR_METHOD(get_Value);
}

Object* IDictionaryEnumerator::get_Key()
{
    return CallVirtual<&IDictionaryEnumerator::get_Key>(this);
}

Object* IDictionaryEnumerator::get_Value()
{
    return CallVirtual<&IDictionaryEnumerator::get_Value>(this);
}

// The entry comes back by value, so the caller holds its own key and value pointers, which a later
// MoveNext does not change.
DictionaryEntry IDictionaryEnumerator::get_Entry()
{
    return CallVirtual<&IDictionaryEnumerator::get_Entry>(this);
}

void IDictionaryEnumerator::Describe(ClassBuilder<IDictionaryEnumerator>& c)
{
    using Self = IDictionaryEnumerator;
    c.Name("System.Collections", "IDictionaryEnumerator")
        .Interface()
        .Implements<IEnumerator>()
        .RI2VAR_METHOD(get_Key)
        .RI2VAR_METHOD(get_Value)
        .RI2VAR_METHOD(get_Entry);
}

int32_t IDictionary::get_Count()
{
    return CallVirtual<&IDictionary::get_Count>(this);
}

Object* IDictionary::get_Item(Object* key)
{
    return CallVirtual<&IDictionary::get_Item>(this, key);
}

void IDictionary::Add(Object* key, Object* value)
{
    CallVirtual<&IDictionary::Add>(this, key, value);
}

// Declared again beside IEnumerable's method of the same name because this one returns the richer
// enumerator, with key, value and entry.
IDictionaryEnumerator* IDictionary::GetEnumerator()
{
    return CallVirtual<&IDictionary::GetEnumerator>(this);
}

void IDictionary::Describe(ClassBuilder<IDictionary>& c)
{
    using Self = IDictionary;
    c.Name("System.Collections", "IDictionary")
        .Interface()
        .Implements<IEnumerable>()
        .RI2VAR_METHOD(get_Count)
        .RI2VAR_METHOD(get_Item)
        .RI2VAR_METHOD(Add)
        .RI2VAR_METHOD(GetEnumerator);
}

namespace
{
// Walks a list by index; a change to the list during the walk raises
// InvalidOperationException, as the class library's enumerators do.
struct ArrayListEnumerator : Object
{
    ArrayList* _list;
    // Stands at -1 before the first element and at the list's size once the walk has finished.
    int32_t _index;
    // The list's version when the walk began. Add, set_Item and Clear each raise the list's own
    // counter, which is how MoveNext notices a change.
    int32_t _version;
    Object* _current;

    void Ctor(ArrayList* list)
    {
        _list = list;
        _index = -1;
        _version = list->_version;
    }
    // Moves on and caches the element in _current. For a list of two, _index goes from -1 to 0, to
    // 1, and then to 2 with false; further calls keep returning false.
    bool MoveNext()
    {
        // Checked before the bounds, so a list changed after its last element was read still
        // raises instead of ending quietly.
        if (_version != _list->_version)
            Throw<InvalidOperationException>("Collection was modified; enumeration operation may not execute.");
        if (_index + 1 >= _list->_size)
        {
            _index = _list->_size;
            // Cleared so that a finished enumerator does not keep the last element reachable and
            // get_Current gives null.
            _current = nullptr;
            return false;
        }
        _current = _list->_items->Data()[++_index];
        return true;
    }
    Object* get_Current() { return _current; }
    // Goes back before the first element but keeps the recorded version, so a list modified since
    // the start still raises on the next MoveNext.
    void Reset()
    {
        _index = -1;
        _current = nullptr;
    }

    static void Describe(ClassBuilder<ArrayListEnumerator>& c)
    {
        using Self = ArrayListEnumerator;
        // The managed name differs from the C++ struct's name; a lookup by name has to use this
        // one.
        c.Name("System.Collections", "ArrayListEnumeratorSimple")
            .Sealed()
            .Implements<IEnumerator>()
            .RI2VAR_FIELD(_list, kFieldPrivate)
            .RI2VAR_FIELD(_index, kFieldPrivate)
            .RI2VAR_FIELD(_version, kFieldPrivate)
            .RI2VAR_FIELD(_current, kFieldPrivate)
            .RI2VAR_METHOD(MoveNext)
            .RI2VAR_METHOD(get_Current)
            .RI2VAR_METHOD(Reset);
    }
};

using ObjectTable = Generic::Dictionary<Object*, Object*>;

// Walks a snapshot of the table's entries taken when the walk began.
struct HashtableEnumerator : Object
{
    // _keys and _values run in parallel: the same index in both gives one entry. Their shared
    // length is the table's count when the enumerator was made.
    ri2var::Array<Object*>* _keys;
    ri2var::Array<Object*>* _values;
    int32_t _index;

    void Ctor(ObjectTable* table)
    {
        const int32_t count = table->get_Count();
        _keys = NewArray<Object*>(uintptr_t(count));
        _values = NewArray<Object*>(uintptr_t(count));
        int32_t i = 0;
        // Copies the pairs in the table's own order. The index moves on only after the value is
        // stored, so both halves of a pair land in the same slot. Later additions or removals in
        // the table do not show in this walk and do not raise.
        table->ForEach(
            [&](Object* key, Object* value)
            {
                _keys->Data()[i] = key;
                _values->Data()[i++] = value;
            });
        _index = -1;
    }
    bool MoveNext()
    {
        // At the end _index is parked on the length, which CheckPosition rejects, and repeated
        // calls stay there. An empty table goes from -1 to 0 and returns false at once.
        if (_index + 1 >= int32_t(_keys->Length()))
        {
            _index = int32_t(_keys->Length());
            return false;
        }
        ++_index;
        return true;
    }
    void Reset() { _index = -1; }
    // Guards the accessors: reading before the first MoveNext or after the last raises, where
    // ArrayListEnumerator would return null.
    void CheckPosition()
    {
        if (_index < 0 || _index >= int32_t(_keys->Length()))
            Throw<InvalidOperationException>("Enumeration has either not started or has already finished.");
    }
    Object* get_Key()
    {
        CheckPosition();
        return _keys->Data()[_index];
    }
    Object* get_Value()
    {
        CheckPosition();
        return _values->Data()[_index];
    }
    DictionaryEntry get_Entry() { return DictionaryEntry{get_Key(), get_Value()}; }
    // Builds and boxes a new entry on each call, so two reads at the same position give different
    // objects with equal contents. get_Key and get_Value avoid that allocation.
    Object* get_Current() { return Box(get_Entry()); }

    static void Describe(ClassBuilder<HashtableEnumerator>& c)
    {
        using Self = HashtableEnumerator;
        c.Name("System.Collections", "HashtableEnumerator")
            .Sealed()
            .Implements<IDictionaryEnumerator>()
            .RI2VAR_FIELD(_keys, kFieldPrivate)
            .RI2VAR_FIELD(_values, kFieldPrivate)
            .RI2VAR_FIELD(_index, kFieldPrivate)
            .RI2VAR_METHOD(MoveNext)
            .RI2VAR_METHOD(get_Current)
            .RI2VAR_METHOD(Reset)
            .RI2VAR_METHOD(get_Key)
            .RI2VAR_METHOD(get_Value)
            .RI2VAR_METHOD(get_Entry);
    }
};

// Hashtable keeps its storage in a field of another declared type. The cast is valid because
// Hashtable::Ctor stores an ObjectTable there, and the methods below go through this one place.
ObjectTable* TableOf(Hashtable* hashtable)
{
    return reinterpret_cast<ObjectTable*>(hashtable->_table);
}
} // namespace

void ArrayList::Ctor()
{
    // Starts with an empty array instead of null, so Add can read its length without a test. _size
    // and _version are not set here and are expected to start at zero.
    _items = NewArray<Object*>(0);
}

Object* ArrayList::get_Item(int32_t index)
{
    // The limit is _size and not the array's length, since the spare slots behind _size are not
    // elements. The unsigned cast refuses negative indexes as well.
    if (uint32_t(index) >= uint32_t(_size))
        RaiseArgumentOutOfRange("index");
    return _items->Data()[index];
}

void ArrayList::set_Item(int32_t index, Object* value)
{
    if (uint32_t(index) >= uint32_t(_size))
        RaiseArgumentOutOfRange("index");
    _items->Data()[index] = value;
    // Replacing an element counts as a change, so an enumeration in progress raises at its next
    // step.
    ++_version;
}

int32_t ArrayList::Add(Object* value)
{
    // A full array is replaced by one twice as large, starting at 4, so capacity goes 0, 4, 8, 16
    // and the cost of copying is spread over many additions. The fifth Add copies four elements
    // into eight slots.
    if (_size == int32_t(_items->Length()))
    {
        auto* grown = NewArray<Object*>(uintptr_t(_size == 0 ? 4 : _size * 2));
        // The elements are copied before _items is switched, so the list never points at a
        // half-filled array.
        std::copy(_items->Data(), _items->Data() + _size, grown->Data());
        _items = grown;
    }
    _items->Data()[_size] = value;
    ++_version;
    // Returns the index of the new element, which is the size before the increment: the first Add
    // returns 0.
    return _size++;
}

void ArrayList::Clear()
{
    // The used slots are set to null so the kept array no longer holds the old elements reachable.
    // Capacity stays as it was, and later additions reuse it.
    std::fill(_items->Data(), _items->Data() + _size, nullptr);
    _size = 0;
    ++_version;
}

IEnumerator* ArrayList::GetEnumerator()
{
    // The cast is needed because the enumerator implements the interface only through its
    // description, not by C++ inheritance.
    return reinterpret_cast<IEnumerator*>(New<ArrayListEnumerator>(this));
}

void ArrayList::Describe(ClassBuilder<ArrayList>& c)
{
    using Self = ArrayList;
    c.Name("System.Collections", "ArrayList")
        .Serializable()
        .Implements<IList>()
        .RI2VAR_FIELD(_items, kFieldPrivate)
        .RI2VAR_FIELD(_size, kFieldPrivate)
        .RI2VAR_FIELD(_version, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Count)
        .RI2VAR_METHOD(get_Item)
        .RI2VAR_METHOD(set_Item)
        .RI2VAR_METHOD(Add)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(GetEnumerator);
}

void Hashtable::Ctor()
{
    _table = New<ObjectTable>();
}

int32_t Hashtable::get_Count()
{
    return TableOf(this)->get_Count();
}

Object* Hashtable::get_Item(Object* key)
{
    // A missing key gives null and not an error. A stored null looks the same, so use ContainsKey
    // to tell the two apart.
    Object* value = nullptr;
    TableOf(this)->TryGetValue(key, value);
    return value;
}

void Hashtable::set_Item(Object* key, Object* value)
{
    TableOf(this)->set_Item(key, value);
}

void Hashtable::Add(Object* key, Object* value)
{
    // Refuses a key that is already present, where set_Item takes one without raising.
    if (!TableOf(this)->TryAdd(key, value))
        Throw<ArgumentException>("Item has already been added.");
}

bool Hashtable::ContainsKey(Object* key)
{
    return TableOf(this)->ContainsKey(key);
}

void Hashtable::Remove(Object* key)
{
    TableOf(this)->Remove(key);
}

IDictionaryEnumerator* Hashtable::GetEnumerator()
{
    // The enumerator copies the entries at this point, so its cost grows with the table's count
    // even if the walk stops early.
    return reinterpret_cast<IDictionaryEnumerator*>(New<HashtableEnumerator>(TableOf(this)));
}

void Hashtable::Describe(ClassBuilder<Hashtable>& c)
{
    using Self = Hashtable;
    c.Name("System.Collections", "Hashtable")
        .Serializable()
        .Implements<IDictionary>()
        .RI2VAR_FIELD(_table, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Count)
        .RI2VAR_METHOD(get_Item)
        .RI2VAR_METHOD(set_Item)
        .RI2VAR_METHOD(Add)
        .RI2VAR_METHOD(ContainsKey)
        .RI2VAR_METHOD(Remove)
        .RI2VAR_METHOD(GetEnumerator);
}
} // namespace Collections

// ---- String comparers ---------------------------------------------------

namespace
{
// The two shared comparers, null until first requested through StringComparer's getters.
OrdinalComparer* gOrdinalComparer;
OrdinalComparer* gOrdinalIgnoreCaseComparer;

// The reference parameter selects which global to fill, so one body serves both getters. The flag
// is set before the pointer is stored, because a shared comparer must not change its rule once it
// is in use.
StringComparer* SharedComparer(OrdinalComparer*& shared, bool ignoreCase)
{
    if (shared == nullptr)
    {
        auto* comparer = New<OrdinalComparer>();
        comparer->_ignoreCase = ignoreCase;
        shared = comparer;
    }
    return shared;
}

// Upper case by the invariant rules: the C.UTF-8 locale's mapping, made once and
// never the process's locale; ASCII alone where that locale is missing.
char16_t InvariantUpper(char16_t unit)
{
    // ASCII is mapped by arithmetic and needs no locale: 'b' minus 'a' plus 'A' gives 'B', and
    // digits and signs pass unchanged.
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? char16_t(unit - u'a' + u'A') : unit;
    // A function-local static is initialised once even when threads arrive together, and the
    // locale is kept for the life of the process.
    static const locale_t invariant = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    // Half of a surrogate pair is not a character by itself and has no case mapping, so it is
    // returned as it is. Characters beyond U+FFFF are thus compared exactly, even when case is
    // ignored.
    if (invariant == locale_t(0) || (unit >= 0xD800 && unit <= 0xDFFF))
        return unit;
    const wint_t upper = towupper_l(wint_t(unit), invariant);
    // An upper-case form that does not fit one UTF-16 unit is dropped in favour of the original,
    // which keeps the mapping one unit to one unit.
    return upper <= 0xFFFF ? char16_t(upper) : unit;
}
} // namespace

StringComparer* StringComparer::get_Ordinal()
{
    return SharedComparer(gOrdinalComparer, false);
}

StringComparer* StringComparer::get_OrdinalIgnoreCase()
{
    return SharedComparer(gOrdinalIgnoreCaseComparer, true);
}

void StringComparer::Describe(ClassBuilder<StringComparer>& c)
{
    using Self = StringComparer;
    // Implementing the equality interface for strings is what lets a comparer be passed where a
    // collection asks for one. Both methods are virtual and OrdinalComparer overrides them.
    c.Name("System", "StringComparer")
        .Serializable()
        .Abstract()
        .Implements<Collections::Generic::IEqualityComparer<String*>>()
        .RI2VAR_METHOD(get_Ordinal)
        .RI2VAR_METHOD(get_OrdinalIgnoreCase)
        .RI2VAR_VIRTUAL(Equals)
        .RI2VAR_VIRTUAL(GetHashCode);
}

bool OrdinalComparer::Equals(String* x, String* y)
{
    // Null operands take the ordinal path in either mode, so the loop below can read both strings
    // freely.
    if (!_ignoreCase || x == nullptr || y == nullptr)
        return StringEquals(x, y);
    // Valid with case ignored too, because InvariantUpper never changes the number of units.
    if (x->m_stringLength != y->m_stringLength)
        return false;
    for (int32_t i = 0; i < x->m_stringLength; ++i)
    {
        if (InvariantUpper(x->Chars()[i]) != InvariantUpper(y->Chars()[i]))
            return false;
    }
    return true;
}

// Must use the same mapping as Equals, or equal keys would land in different places in a table.
// With case ignored, "Key" and "KEY" are equal and both hash as "KEY". Null hashes to 0.
int32_t OrdinalComparer::GetHashCode(String* obj)
{
    if (obj == nullptr)
        return 0;
    if (!_ignoreCase)
        return StringHash(obj);
    // The ordinal hash of the upper-cased text, so that equal keys hash alike.
    return StringHashOfUnits(obj->Chars(), obj->m_stringLength, &InvariantUpper);
}

void OrdinalComparer::Describe(ClassBuilder<OrdinalComparer>& c)
{
    using Self = OrdinalComparer;
    c.Name("System", "OrdinalComparer")
        .Serializable()
        .Sealed()
        .Parent<StringComparer>()
        .RI2VAR_FIELD(_ignoreCase, kFieldPrivate)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(GetHashCode);
}

// ---- The collector ----------------------------------------------------

void GC::Collect()
{
    GCCollect();
}

void GC::SuppressFinalize(Object* object)
{
    // Null is refused before the collector is called. The parameter's name is part of the message
    // text and is not stored in _paramName.
    if (object == nullptr)
        Raise(reinterpret_cast<Exception*>(
            ExceptionNew(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: obj")));
    GCSuppressFinalize(object);
}

void GC::ReRegisterForFinalize(Object* object)
{
    GCReRegisterForFinalize(object);
}

void GC::WaitForPendingFinalizers()
{
    // The namespace must be written out: inside this class the bare name means this method, which
    // would then call itself without end.
    ri2var::WaitForPendingFinalizers();
}

int64_t GC::GetTotalMemory(bool forceFullCollection)
{
    // Collects first and waits for finalizers second, so the size is read after the finalizers
    // queued by that collection have run. Without the flag the current figure is returned at once.
    if (forceFullCollection)
    {
        GCCollect();
        ri2var::WaitForPendingFinalizers();
    }
    return GCGetUsedSize();
}

void GC::Describe(ClassBuilder<GC>& c)
{
    using Self = GC;
    // Abstract and sealed together are how the common type system expresses a static class: it can
    // be neither created nor derived from.
    c.Name("System", "GC")
        .Abstract()
        .Sealed()
        .RI2VAR_METHOD(Collect)
        .RI2VAR_METHOD(SuppressFinalize)
        .RI2VAR_METHOD(ReRegisterForFinalize)
        .RI2VAR_METHOD(WaitForPendingFinalizers)
        .RI2VAR_METHOD(GetTotalMemory);
}

// ---- Delegates ----------------------------------------------------------------------

bool Delegate::Equals(Object* other)
{
    // Delegates of different classes are never equal, even with the same target and method.
    auto* delegate = As<Delegate>(other);
    if (delegate == nullptr || ObjectGetClass(delegate) != ObjectGetClass(this))
        return false;
    if (GetInvocationCount() != delegate->GetInvocationCount())
        return false;
    // Compares the invocation lists in order, by target identity and thunk. A combined A then B is
    // therefore different from B then A.
    for (int32_t i = 0; i < GetInvocationCount(); ++i)
    {
        Delegate* a = GetInvocationAt(i);
        Delegate* b = delegate->GetInvocationAt(i);
        if (a->m_target != b->m_target || a->m_thunk != b->m_thunk)
            return false;
    }
    return true;
}

// Uses only the target and thunk, which Equals also compares. For a combined delegate these are
// copies of its last entry, so equal lists give equal hashes, and lists that differ earlier simply
// collide.
int32_t Delegate::GetHashCode()
{
    return int32_t(reinterpret_cast<uintptr_t>(m_thunk) >> 4) ^
           (m_target != nullptr ? CallVirtual<&Object::GetHashCode>(m_target) : 0);
}

namespace
{
// Turns a flat list of single delegates into one delegate. No entries give null and one entry is
// returned as it is, so an invocation list made here has at least two. The prototype supplies only
// the class of the result.
Delegate* MakeList(Delegate* prototype, std::vector<Delegate*>& entries)
{
    if (entries.empty())
        return nullptr;
    if (entries.size() == 1)
        return entries.front();
    auto* result = reinterpret_cast<Delegate*>(ObjectNew(ObjectGetClass(prototype)));
    Delegate* last = entries.back();
    // The combined delegate shows its last entry as its own target and method, so get_Target and
    // GetHashCode work without looking into the list.
    result->m_target = last->m_target;
    result->m_method = last->m_method;
    result->m_thunk = last->m_thunk;
    result->m_invocationList = NewArray<Delegate*>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        result->m_invocationList->Data()[i] = entries[i];
    return result;
}

// Flattens a delegate into its entries, one for a single delegate and several for a combined one.
// MakeList therefore never nests one invocation list inside another.
void AppendEntries(Delegate* delegate, std::vector<Delegate*>& entries)
{
    for (int32_t i = 0; i < delegate->GetInvocationCount(); ++i)
        entries.push_back(delegate->GetInvocationAt(i));
}

// The same test that Delegate::Equals applies to each pair; the two should change together, or
// Remove would disagree with equality.
bool SameEntry(Delegate* a, Delegate* b)
{
    return a->m_target == b->m_target && a->m_thunk == b->m_thunk;
}
} // namespace

// Joins two delegates with a's entries before b's, leaving both inputs unchanged. A null side
// returns the other one itself, so two nulls give null.
Delegate* Delegate::Combine(Delegate* a, Delegate* b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    // The result takes a's class, so mixing classes would put entries with a different signature
    // behind one Invoke.
    if (ObjectGetClass(a) != ObjectGetClass(b))
        Throw<ArgumentException>("Delegates must be of the same type.");
    std::vector<Delegate*> entries;
    AppendEntries(a, entries);
    AppendEntries(b, entries);
    return MakeList(a, entries);
}

// Removes the last run of entries in source that matches value's entries, leaving both inputs
// unchanged. Removing A from A, B, A gives A, B. Removing the only entry gives null, and a value
// that is not found returns source itself.
Delegate* Delegate::Remove(Delegate* source, Delegate* value)
{
    if (source == nullptr || value == nullptr)
        return source;
    std::vector<Delegate*> entries, removed;
    AppendEntries(source, entries);
    AppendEntries(value, removed);
    // Must come before the loop, since the unsigned subtraction there would wrap for a longer
    // value.
    if (removed.size() > entries.size())
        return source;
    // Tries the latest start first. The decrement sits in the condition so that an unsigned index
    // can still reach 0: with three entries and one to remove, the body sees 2, 1 and 0.
    for (size_t start = entries.size() - removed.size() + 1; start-- > 0;)
    {
        bool match = true;
        // The whole run has to match in order, so removing A, C from A, B, C finds nothing.
        for (size_t i = 0; i < removed.size() && match; ++i)
            match = SameEntry(entries[start + i], removed[i]);
        if (match)
        {
            entries.erase(entries.begin() + std::ptrdiff_t(start),
                          entries.begin() + std::ptrdiff_t(start + removed.size()));
            return MakeList(source, entries);
        }
    }
    return source;
}

bool Delegate::op_Equality(Delegate* a, Delegate* b)
{
    // Handles null before the member call: two nulls are equal, and null never equals a delegate.
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->Equals(b);
}

void Delegate::Describe(ClassBuilder<Delegate>& c)
{
    using Self = Delegate;
    // Three fields are registered under names other than their C++ ones, so a lookup by name must
    // use "method_ptr", "invoke_impl" and "delegates".
    c.Name("System", "Delegate")
        .Abstract()
        .Serializable()
        .RI2VAR_FIELD(m_target, kFieldPrivate)
        .Field<&Delegate::m_method>("method_ptr", kFieldPrivate)
        .Field<&Delegate::m_thunk>("invoke_impl", kFieldPrivate)
        .Field<&Delegate::m_invocationList>("delegates", kFieldPrivate)
        .RI2VAR_METHOD(get_Target)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_METHOD(Combine)
        .RI2VAR_METHOD(Remove)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality);
}

void MulticastDelegate::Describe(ClassBuilder<MulticastDelegate>& c)
{
    c.Name("System", "MulticastDelegate").Parent<Delegate>().Abstract().Serializable();
}
} // namespace System

namespace ri2var
{
namespace
{
// A reference parameter that a delegate may pass on to the method's: the same
// class, or with DelegateReferenceParameters::kAny any class when neither is a value type.
bool DelegateParameterFits(const Type* delegateParameter, const Type* methodParameter, DelegateReferenceParameters rule)
{
    // A by-reference parameter passes an address and a plain one passes a value, so the two can
    // never stand in for each other.
    if (delegateParameter->byRef != methodParameter->byRef)
        return false;
    if (delegateParameter->klass == methodParameter->klass)
        return true;
    // By-reference parameters stay exact even under kAny. Value types are excluded because their
    // bytes are passed directly and differ in size and layout, while references are all pointers.
    // The classes need not be related, so the caller answers for the objects that are passed.
    return rule == DelegateReferenceParameters::kAny && !delegateParameter->byRef &&
           !delegateParameter->klass->isValueType && !methodParameter->klass->isValueType;
}
} // namespace

// The short form insists on identical parameter classes.
System::Delegate* DelegateCreate(Class* delegateClass, System::Object* target, const Method* method)
{
    return DelegateCreate(delegateClass, target, method, DelegateReferenceParameters::kExact);
}

// Checks that the method can be called through the delegate class's Invoke, then creates a single
// delegate with no invocation list. Each mismatch raises before anything is allocated for the
// delegate.
System::Delegate* DelegateCreate(Class* delegateClass, System::Object* target, const Method* method,
                                 DelegateReferenceParameters rule)
{
    if (delegateClass == nullptr || method == nullptr)
        Throw<System::ArgumentNullException>("Value cannot be null.");
    // Done before the class's parents and methods are read below.
    InitializeClass(delegateClass);
    if (!ClassInheritsFrom(delegateClass, ClassOf<System::MulticastDelegate>()))
        Throw<System::ArgumentException>("Type must derive from Delegate.");
    // The delegate's signature is taken from its Invoke method; a class without one fails the
    // compatibility test.
    const Method* invoke = nullptr;
    for (const Method* candidate : delegateClass->methods)
    {
        if (candidate->name == "Invoke")
            invoke = candidate;
    }
    // The null test on invoke comes first so the later terms can use it. The return class must be
    // identical under either rule, and a method without a thunk cannot be bound because the
    // delegate calls through it.
    bool compatible = invoke != nullptr && invoke->parameters.size() == method->parameters.size() &&
                      invoke->returnType->klass == method->returnType->klass && method->thunk != nullptr;
    // The loop runs only while compatible holds, which guarantees that invoke exists and that both
    // parameter lists have the same length.
    for (size_t i = 0; compatible && i < method->parameters.size(); ++i)
        compatible = DelegateParameterFits(invoke->parameters[i], method->parameters[i], rule);
    if (!compatible)
        Throw<System::ArgumentException>("Error binding to target method.");
    if (!method->IsStatic() && target == nullptr)
        Throw<System::ArgumentException>("Delegate to an instance method cannot have null 'this'.");
    // An override is looked up now, from the target's actual class, so the delegate stores the
    // final method and needs no virtual lookup when invoked.
    const Method* bound = method->IsStatic() ? method : ObjectGetVirtualMethod(target, method);
    auto* delegate = reinterpret_cast<System::Delegate*>(ObjectNew(delegateClass));
    // A target given for a static method is dropped, so two delegates to the same static method
    // compare equal whatever was passed.
    delegate->m_target = method->IsStatic() ? nullptr : target;
    delegate->m_method = const_cast<Method*>(bound);
    delegate->m_thunk = bound->thunk;
    return delegate;
}

// ---- Coroutine enumerators --------------------------------------------------------

namespace
{
// The frame is stored as a plain pointer in the enumerator's fields; this rebuilds the typed
// handle from the address.
std::coroutine_handle<Coroutine::promise_type> FrameHandle(void* frame)
{
    return std::coroutine_handle<Coroutine::promise_type>::from_address(frame);
}
} // namespace

// Resumes the coroutine until it yields, ends or throws. True means it is suspended again with its
// frame kept; in the other two cases the frame is destroyed and later calls return false.
bool CoroutineEnumerator::MoveNext()
{
    if (m_State != kRunning || m_Frame == nullptr)
        return false;
    auto handle = FrameHandle(m_Frame);
    {
        // Held in an optional because the scope is entered only when the origin method is known.
        // The inner block ends it as soon as resume returns, before any clean-up or rethrow.
        std::optional<ManagedFrameScope> origin;
        if (m_Origin != nullptr)
            origin.emplace(static_cast<const Method*>(m_Origin));
        handle.resume();
    }
    if (handle.promise().exception || handle.done())
    {
        // The promise lives inside the frame, so the exception has to be moved out before destroy
        // frees it.
        std::exception_ptr exception = std::exchange(handle.promise().exception, nullptr);
        // The fields are cleared before the frame is destroyed, so destructors running in it
        // already find this enumerator finished.
        m_State = kFinished;
        m_Current = nullptr;
        m_Frame = nullptr;
        handle.destroy();
        // Rethrown last, once the enumerator is in its final state: the caller sees the
        // coroutine's own exception once, and a further MoveNext returns false.
        if (exception)
            std::rethrow_exception(exception);
        return false;
    }
    return true;
}

void CoroutineEnumerator::Reset()
{
    Throw<System::NotSupportedException>("Specified method is not supported.");
}

// Ends the walk early. Destroying a suspended frame runs the destructors of its live locals, which
// stands in for leaving the coroutine normally. A second call, or one after the end, finds no
// frame and does nothing more.
void CoroutineEnumerator::Dispose()
{
    if (m_Frame != nullptr)
    {
        // The field is emptied before destroy, so a nested Dispose from one of those destructors
        // cannot free the frame twice.
        void* frame = std::exchange(m_Frame, nullptr);
        FrameHandle(frame).destroy();
    }
    m_State = kFinished;
    m_Current = nullptr;
}

void CoroutineEnumerator::Describe(ClassBuilder<CoroutineEnumerator>& c)
{
    using Self = CoroutineEnumerator;
    c.Name("Ri2Var", "CoroutineEnumerator")
        .Sealed()
        .Implements<System::Collections::IEnumerator>()
        .Implements<System::IDisposable>()
        .RI2VAR_FIELD(m_Frame, kFieldPrivate)
        .RI2VAR_FIELD(m_Current, kFieldPrivate)
        .RI2VAR_FIELD(m_State, kFieldPrivate)
        .RI2VAR_FIELD(m_Origin, kFieldPrivate)
        .RI2VAR_METHOD(MoveNext)
        .RI2VAR_METHOD(get_Current)
        .RI2VAR_METHOD(Reset)
        .RI2VAR_METHOD(Dispose);
}

// ---- The class library's assembly ---------------------------------------------------

namespace
{
void DescribeCorlib(AssemblyBuilder& assembly)
{
    using namespace System;
    // A type is added with the Describe that belongs to it, some of them from the included
    // headers' own types. A new class library type needs its entry here as well as its Describe.
    assembly.Add<Object>()
        .Add<ValueType>()
        .Add<Enum>()
        .Add<VoidType>()
        .Add<bool>()
        .Add<char16_t>()
        .Add<int8_t>()
        .Add<uint8_t>()
        .Add<int16_t>()
        .Add<uint16_t>()
        .Add<int32_t>()
        .Add<uint32_t>()
        .Add<int64_t>()
        .Add<uint64_t>()
        .Add<float>()
        .Add<double>()
        .Add<void*>()
        .Add<String>()
        .Add<System::Array>()
        .Add<System::Type>()
        .Add<Attribute>()
        .Add<ObsoleteAttribute>()
        .Add<DateTime>()
        .Add<TimeSpan>()
        .Add<DayOfWeek>()
        .Add<DateTimeKind>()
        .Add<Globalization::CultureInfo>()
        .Add<Random>()
        .Add<Diagnostics::Stopwatch>()
        .Add<GC>()
        .Add<Exception>()
        .Add<SystemException>()
        .Add<ArgumentException>()
        .Add<ArgumentNullException>()
        .Add<ArgumentOutOfRangeException>()
        .Add<NullReferenceException>()
        .Add<InvalidOperationException>()
        .Add<ObjectDisposedException>()
        .Add<InvalidCastException>()
        .Add<IndexOutOfRangeException>()
        .Add<NotSupportedException>()
        .Add<NotImplementedException>()
        .Add<OutOfMemoryException>()
        .Add<ArithmeticException>()
        .Add<OverflowException>()
        .Add<FormatException>()
        .Add<MemberAccessException>()
        .Add<MissingMemberException>()
        .Add<MissingMethodException>()
        .Add<MissingFieldException>()
        .Add<TypeLoadException>()
        .Add<EntryPointNotFoundException>()
        .Add<Security::SecurityException>()
        .Add<Runtime::InteropServices::MarshalDirectiveException>()
        .Add<Collections::Generic::KeyNotFoundException>()
        .Add<Reflection::TargetInvocationException>()
        .Add<IDisposable>()
        .Add<Collections::IEnumerator>()
        .Add<Collections::IEnumerable>()
        .Add<Collections::IList>()
        .Add<Collections::IDictionary>()
        .Add<Collections::ArrayList>()
        .Add<Collections::Hashtable>()
        .Add<Collections::DictionaryEntry>()
        .Add<Collections::IDictionaryEnumerator>()
        .Add<Collections::Stack>()
        .Add<StringComparer>()
        .Add<OrdinalComparer>()
        .Add<Delegate>()
        .Add<MulticastDelegate>()
        .Add<Action<>>()
        .Add<CoroutineEnumerator>()
        .Add<Text::StringBuilder>()
        .Add<Text::Encoding>()
        .Add<Text::RegularExpressions::RegexOptions>()
        .Add<Text::RegularExpressions::Group>()
        .Add<Text::RegularExpressions::GroupCollection>()
        .Add<Text::RegularExpressions::Match>()
        .Add<Text::RegularExpressions::Regex>()
        .Add<Reflection::ParameterInfo>()
        .Add<Reflection::MethodBase>()
        .Add<Reflection::MethodInfo>()
        .Add<Diagnostics::StackFrame>()
        .Add<Diagnostics::StackTrace>()
        .Add<Diagnostics::Process>()
        .Add<EventArgs>()
        .Add<UnhandledExceptionEventArgs>()
        .Add<UnhandledExceptionEventHandler>()
        .Add<AppDomain>();
    // Generic types are registered by name and parameter count only, as the open definitions; the
    // number behind the backtick repeats that count.
    assembly.AddGenericDefinition("System.Collections.Generic", "List`1", 1);
    assembly.AddGenericDefinition("System.Collections.Generic", "Dictionary`2", 2);
    assembly.AddGenericDefinition("System.Collections.Generic", "IEqualityComparer`1", 1);
    assembly.AddGenericDefinition("System", "Nullable`1", 1);
    // Starts at 1 because Action without parameters is not generic and is added above as an
    // ordinary type. The name table is indexed by arity itself, so entries 1 to 4 are read.
    for (int32_t arity = 1; arity <= 4; ++arity)
        assembly.AddGenericDefinition("System", kActionNames[arity], arity);
    // A Func has at least its result type as a parameter, so its table starts at arity 1 and the
    // index is one lower: arity 5 reads entry 4.
    for (int32_t arity = 1; arity <= 5; ++arity)
        assembly.AddGenericDefinition("System", kFuncNames[arity - 1], arity);
}
} // namespace

// Pairs the assembly's file name with the function that fills it; the types are added when that
// function is called with an AssemblyBuilder.
const AssemblyDefinition kCorlibAssembly{"mscorlib.dll", &DescribeCorlib};

} // namespace ri2var
