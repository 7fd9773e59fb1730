/*
 * Collects the arguments of one managed call in parallel slots of value, pointer and type. An
 * adder first has Reserve prepare the slot at count, then stores its argument and advances count,
 * so a refused argument leaves the block unchanged. Numbers, booleans and enums are stored in the
 * slot itself, while strings, objects, arrays and structs replace the slot's pointer. The two
 * parameter-count methods compare the filled block with a method's signature before the call.
 */
#include "Runtime/Mono/ScriptingArguments.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingApi.h"

#include <cstring>

ScriptingArguments::ScriptingArguments()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

bool ScriptingArguments::Reserve(int32_t type)
{
    ROVED_CHECK(count < kMaxArguments, false, "Too many arguments for a managed call: at most %d are allowed",
                kMaxArguments);
    // Reserve leaves count alone; the adder advances it with its own write, so both work on the
    // same slot.
    types[count] = type;
    // Clearing all eight bytes matters because the narrower adders overwrite only the first one or
    // four.
    values[count] = 0;
    // This points into the block itself, so a bytewise copy would still refer to the original's
    // values.
    arguments[count] = &values[count];
    return true;
}

bool ScriptingArguments::AddBoolean(bool value)
{
    if (!Reserve(kBoolean))
        return false;
    *reinterpret_cast<bool*>(&values[count++]) = value;
    return true;
}

bool ScriptingArguments::AddInt(int32_t value)
{
    if (!Reserve(kInt))
        return false;
    std::memcpy(&values[count++], &value, sizeof value);
    return true;
}

bool ScriptingArguments::AddFloat(float value)
{
    if (!Reserve(kFloat))
        return false;
    std::memcpy(&values[count++], &value, sizeof value);
    return true;
}

bool ScriptingArguments::AddString(const char* utf8)
{
    if (!Reserve(kString))
        return false;
    // Replaces the address that Reserve stored; the value slot stays zero.
    arguments[count++] = ScriptingStringNew(utf8);
    return true;
}

bool ScriptingArguments::AddObject(ScriptingObjectPtr object)
{
    if (!Reserve(kObject))
        return false;
    arguments[count++] = object;
    return true;
}

bool ScriptingArguments::AddStruct(void* value)
{
    if (!Reserve(kStruct))
        return false;
    arguments[count++] = value;
    return true;
}

bool ScriptingArguments::AddArray(ScriptingArrayPtr array)
{
    if (!Reserve(kArray))
        return false;
    arguments[count++] = array;
    return true;
}

bool ScriptingArguments::AddEnum(int32_t value)
{
    if (!Reserve(kEnum))
        return false;
    std::memcpy(&values[count++], &value, sizeof value);
    return true;
}

bool ScriptingArguments::AddInt64(int64_t value)
{
    if (!Reserve(kInt64))
        return false;
    std::memcpy(&values[count++], &value, sizeof value);
    return true;
}

bool ScriptingArguments::AddIntPtr(intptr_t value)
{
    if (!Reserve(kIntPtr))
        return false;
    std::memcpy(&values[count++], &value, sizeof value);
    return true;
}

bool ScriptingArguments::ParameterCountMatches(ScriptingMethodPtr method) const
{
    return method != nullptr && count == ScriptingMethodGetParameterCount(method);
}

int32_t ScriptingArguments::TrackMinParameterCount(ScriptingMethodPtr method)
{
    // With three arguments, a method taking one lowers count to 1 and returns 1; a method taking
    // five leaves 3 and returns 5. The method must not be null here, unlike in
    // ParameterCountMatches.
    const int32_t parameters = ScriptingMethodGetParameterCount(method);
    if (parameters < count)
        count = parameters;
    return parameters;
}
