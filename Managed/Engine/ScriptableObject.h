#pragma once

// RovedEngine.ScriptableObject: the base of data objects defined by managed code
// that live without a game object. Every instance is bound to a native object:
// made by CreateInstance, or bound by its constructor when code uses new.

#include "Managed/Engine/Object.h"

namespace RovedEngine
{
struct ScriptableObject : Object
{
    void Ctor();

    static ScriptableObject* CreateInstance(System::String* className);
    static ScriptableObject* CreateInstance(System::Type* type);
    template <typename T> static T* CreateInstance()
    {
        return reinterpret_cast<T*>(
            CreateInstance(reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<T>()))));
    }

    static void Describe(ri2var::ClassBuilder<ScriptableObject>& c);

private:
    static void Internal_CreateScriptableObject(ScriptableObject* self);
    static ScriptableObject* CreateInstanceFromType(System::Type* type);
};
} // namespace RovedEngine
