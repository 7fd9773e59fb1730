/*
 * Advances a coroutine's enumerator and reports the outcome in a byte owned by the caller, and
 * calls a method on an object by its name and argument count. InvokeMember asks FindInstanceMethod
 * for the target, then fills one argument slot: with the object itself, with a pointer into its
 * box, or with a widened copy that ConvertPrimitive makes once IsWideningConversion agrees. A
 * failed lookup or conversion raises a managed exception before the target runs. Nothing is kept
 * between calls.
 */
#include "Managed/Engine/Mono/SetupCoroutine.h"

#include <cstring>
#include <string>

using namespace ri2var;

namespace RovedEngine
{
namespace
{
bool IsSigned(int32_t kind)
{
    return kind == kTypeKindSByte || kind == kTypeKindInt16 || kind == kTypeKindInt32 || kind == kTypeKindInt64;
}

bool IsInteger(int32_t kind)
{
    // A range test, so it relies on the integer kinds lying together from Char to UInt64.
    return kind >= kTypeKindChar && kind <= kTypeKindUInt64;
}

// The widening conversions the class library's default binder applies to a
// boxed primitive argument.
bool IsWideningConversion(const Class* from, const Class* to)
{
    const int32_t fromKind = from->byvalType.kind;
    const int32_t toKind = to->byvalType.kind;
    if (fromKind == kTypeKindSingle)
        return toKind == kTypeKindDouble;
    // A source that is neither Single nor an integer, such as Double, widens to nothing.
    if (!IsInteger(fromKind))
        return false;
    // Every integer kind may become floating point, even where digits can be lost, as from Int64
    // to Single.
    if (toKind == kTypeKindSingle || toKind == kTypeKindDouble)
        return true;
    // Char is a valid source but never a target. For the other integers size and sign decide: Byte
    // to Int16 passes (2 > 1 bytes), SByte to UInt16 fails on sign, and Int32 to UInt32 fails
    // because the sizes are equal.
    if (!IsInteger(toKind) || toKind == kTypeKindChar)
        return false;
    // Signed values never widen to unsigned ones; unsigned ones widen to any wider integer.
    return ClassGetArrayElementSize(to) > ClassGetArrayElementSize(from) && (!IsSigned(fromKind) || IsSigned(toKind));
}

// Reads the data as its own stored type before converting, so the sign survives: the byte 0xFF
// gives -1 as SByte but 255 as Byte.
template <typename T> T ReadAs(int32_t kind, const void* data)
{
    switch (kind)
    {
    case kTypeKindSByte:
        return T(*static_cast<const int8_t*>(data));
    case kTypeKindByte:
        return T(*static_cast<const uint8_t*>(data));
    case kTypeKindInt16:
        return T(*static_cast<const int16_t*>(data));
    case kTypeKindChar:
    case kTypeKindUInt16:
        return T(*static_cast<const uint16_t*>(data));
    case kTypeKindInt32:
        return T(*static_cast<const int32_t*>(data));
    case kTypeKindUInt32:
        return T(*static_cast<const uint32_t*>(data));
    case kTypeKindInt64:
        return T(*static_cast<const int64_t*>(data));
    case kTypeKindUInt64:
        return T(*static_cast<const uint64_t*>(data));
    case kTypeKindSingle:
        return T(*static_cast<const float*>(data));
    default:
        return T(*static_cast<const double*>(data));
    }
}

// Writes the boxed primitive as the target class into out (8 bytes).
void ConvertPrimitive(int32_t fromKind, const void* from, const Class* to, void* out)
{
    switch (to->byvalType.kind)
    {
    case kTypeKindSingle:
        *static_cast<float*>(out) = ReadAs<float>(fromKind, from);
        break;
    case kTypeKindDouble:
        *static_cast<double*>(out) = ReadAs<double>(fromKind, from);
        break;
    default:
    {
        // Widening to 64 bits first extends the sign, then only the target's size is copied. SByte
        // -1 to Int32 copies four 0xFF bytes. Taking the first bytes as the low ones relies on
        // little-endian order.
        const int64_t value = ReadAs<int64_t>(fromKind, from);
        std::memcpy(out, &value, size_t(ClassGetArrayElementSize(to)));
        break;
    }
    }
}

// Searches from the object's own class towards the root, so a derived method hides a base one of
// the same name and count. Parameter types are not compared: among overloads with equal counts the
// first listed wins. Generic definitions are passed over because they have no type arguments to
// run with.
const Method* FindInstanceMethod(Class* klass, const std::string& name, size_t parameterCount)
{
    for (const Class* current = klass; current != nullptr; current = current->parent)
    {
        for (const Method* method : current->methods)
        {
            if (method->name == name && !method->IsStatic() && !method->isGenericDefinition &&
                method->parameters.size() == parameterCount)
                return method;
        }
    }
    return nullptr;
}
} // namespace

void SetupCoroutine::InvokeMoveNext(System::Collections::IEnumerator* enumerator, void* returnValueAddress)
{
    // Checked before MoveNext runs, so a bad address does not advance the coroutine.
    if (returnValueAddress == nullptr)
        Raise(reinterpret_cast<System::Exception*>(ExceptionNew(ClassOf<System::ArgumentException>(),
                                                                "Return value address cannot be 0.\nParameter name: "
                                                                "returnValueAddress")));
    const bool advanced = CallVirtual<&System::Collections::IEnumerator::MoveNext>(enumerator);
    *static_cast<uint8_t*>(returnValueAddress) = advanced ? 1 : 0;
}

System::Object* SetupCoroutine::InvokeMember(System::Object* behaviour, System::String* name, System::Object* variable)
{
    if (behaviour == nullptr)
        RaiseNullReference();
    Class* klass = ObjectGetClass(behaviour);
    const std::string methodName = StringToUTF8(name);
    // Null means no argument, so a one-parameter method cannot be given null through this call.
    const size_t count = variable != nullptr ? 1 : 0;
    const Method* method = FindInstanceMethod(klass, methodName, count);
    if (method == nullptr)
    {
        const std::string message = "Method '" + ClassGetFullName(klass) + "." + methodName + "' not found.";
        Throw<System::MissingMethodException>(message.c_str());
    }
    void* arguments[1] = {nullptr};
    // Holds a widened value, at most 8 bytes. It has to live until RuntimeInvoke returns, since
    // the argument slot may point at it.
    uint64_t converted = 0;
    if (count == 1)
    {
        const Type* parameter = method->parameters[0];
        Class* given = ObjectGetClass(variable);
        // No conversion is needed here. A value type is passed as a pointer to the data inside its
        // box, a reference type as the object pointer itself.
        if (ObjectIsInstanceOf(variable, parameter->klass))
            arguments[0] = parameter->klass->isValueType ? ValueUnbox(variable) : variable;
        else if (given->isPrimitive && parameter->klass->isPrimitive && IsWideningConversion(given, parameter->klass))
        {
            ConvertPrimitive(given->byvalType.kind, ValueUnbox(variable), parameter->klass, &converted);
            arguments[0] = &converted;
        }
        else
        {
            const std::string message = "Object of type '" + ClassGetFullName(given) +
                                        "' cannot be converted to type '" + ClassGetFullName(parameter->klass) + "'.";
            Throw<System::ArgumentException>(message.c_str());
        }
    }
    return RuntimeInvoke(method, behaviour, arguments, nullptr);
}

void SetupCoroutine::Describe(ClassBuilder<SetupCoroutine>& c)
{
    using Self = SetupCoroutine;
    // Abstract and sealed together are how .NET metadata marks a static class.
    c.Name("RovedEngine", "SetupCoroutine")
        .Abstract()
        .Sealed()
        .RI2VAR_METHOD(InvokeMoveNext)
        .RI2VAR_METHOD(InvokeMember);
}
} // namespace RovedEngine
