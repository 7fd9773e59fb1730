#pragma once

// RovedEngine.ScriptableObject: the base of data objects defined by managed code
// that live without a game object. Every instance is bound to a native object:
// made by CreateInstance, or bound by its constructor when code uses new.

#include "Managed/Engine/BaseClasses/Object.h"

namespace RovedEngine
{
struct ScriptableObject;
namespace ScriptableObjectCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.ScriptableObject::Internal_CreateScriptableObject("
                              "RovedEngine.ScriptableObject)",
                              void(ScriptableObject*)>
    Internal_CreateScriptableObject;
inline constexpr InternalCall<"RovedEngine.ScriptableObject::CreateInstance(System.String)",
                              ScriptableObject*(System::String*)>
    CreateInstance;
inline constexpr InternalCall<"RovedEngine.ScriptableObject::CreateInstanceFromType(System.Type)",
                              ScriptableObject*(System::Type*)>
    CreateInstanceFromType;
} // namespace ScriptableObjectCalls

struct ScriptableObject : Object
{
    void Ctor();

    static ScriptableObject* CreateInstance(System::String* className)
    {
        return ScriptableObjectCalls::CreateInstance(className);
    }
    static ScriptableObject* CreateInstance(System::Type* type) { return CreateInstanceFromType(type); }
    template <typename T> static T* CreateInstance()
    {
        return ri2var::Cast<T>(reinterpret_cast<System::Object*>(
            CreateInstance(reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<T>())))));
    }

    static void Describe(ri2var::ClassBuilder<ScriptableObject>& c);

private:
    static void Internal_CreateScriptableObject(ScriptableObject* self)
    {
        ScriptableObjectCalls::Internal_CreateScriptableObject(self);
    }
    static ScriptableObject* CreateInstanceFromType(System::Type* type)
    {
        return ScriptableObjectCalls::CreateInstanceFromType(type);
    }
};
} // namespace RovedEngine
