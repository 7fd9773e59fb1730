#pragma once

// Between the engine's opaque handles and the managed runtime's object types: the
// same pointers, seen from either side. Only the scripting layer and managed code
// that talks to it use these.

#include "Runtime/BaseClasses/ScriptingTypes.h"

inline System::Object* ToManaged(ScriptingObjectPtr object)
{
    return reinterpret_cast<System::Object*>(object);
}
inline System::String* ToManaged(ScriptingStringPtr string)
{
    return reinterpret_cast<System::String*>(string);
}
inline System::Array* ToManaged(ScriptingArrayPtr array)
{
    return reinterpret_cast<System::Array*>(array);
}
template <typename T> inline ScriptingObjectPtr ToScripting(T* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}
inline ScriptingStringPtr ToScriptingString(System::String* string)
{
    return reinterpret_cast<ScriptingStringPtr>(string);
}
inline ScriptingArrayPtr ToScriptingArray(System::Array* array)
{
    return reinterpret_cast<ScriptingArrayPtr>(array);
}
