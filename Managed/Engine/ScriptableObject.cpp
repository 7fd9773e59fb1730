#include "Managed/Engine/ScriptableObject.h"

#include "External/ManagedRuntime/InternalCall.h"

using namespace ri2var;

namespace RovedEngine
{
void ScriptableObject::Ctor()
{
    // Does nothing when the engine made this object; binds a native host when code used new.
    Internal_CreateScriptableObject(this);
}

void ScriptableObject::Internal_CreateScriptableObject(ScriptableObject* self)
{
    ICALL("RovedEngine.ScriptableObject::Internal_CreateScriptableObject(RovedEngine.ScriptableObject)",
          void(ScriptableObject*))
    (self);
}

ScriptableObject* ScriptableObject::CreateInstance(System::String* className)
{
    return ICALL("RovedEngine.ScriptableObject::CreateInstance(System.String)",
                 ScriptableObject * (System::String*))(className);
}

ScriptableObject* ScriptableObject::CreateInstance(System::Type* type)
{
    return CreateInstanceFromType(type);
}

ScriptableObject* ScriptableObject::CreateInstanceFromType(System::Type* type)
{
    return ICALL("RovedEngine.ScriptableObject::CreateInstanceFromType(System.Type)",
                 ScriptableObject * (System::Type*))(type);
}

void ScriptableObject::Describe(ClassBuilder<ScriptableObject>& c)
{
    using Self = ScriptableObject;
    c.Name("RovedEngine", "ScriptableObject")
        .Parent<Object>()
        .Serializable()
        .Constructor<&Self::Ctor>()
        .Method<static_cast<Self* (*)(System::String*)>(&Self::CreateInstance)>("CreateInstance")
        .Method<static_cast<Self* (*)(System::Type*)>(&Self::CreateInstance)>("CreateInstance")
        .GenericMethodDefinition("CreateInstance", 0, kMethodPublic | kMethodStatic)
        .Method<&Self::Internal_CreateScriptableObject>("Internal_CreateScriptableObject", kMethodPrivate)
        .Method<&Self::CreateInstanceFromType>("CreateInstanceFromType", kMethodPrivate);
}
} // namespace RovedEngine
