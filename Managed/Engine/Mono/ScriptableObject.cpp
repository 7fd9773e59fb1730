#include "Managed/Engine/Mono/ScriptableObject.h"

using namespace ri2var;

namespace RovedEngine
{
void ScriptableObject::Ctor()
{
    // Does nothing when the engine made this object; binds a native host when code used new.
    Internal_CreateScriptableObject(this);
}

void ScriptableObject::Describe(ClassBuilder<ScriptableObject>& c)
{
    using Self = ScriptableObject;
    c.Name("RovedEngine", "ScriptableObject")
        .Parent<Object>()
        .Serializable()
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERLOAD(CreateInstance, Self * (System::String*))
        .RI2VAR_OVERLOAD(CreateInstance, Self * (System::Type*))
        .GenericMethodDefinition("CreateInstance", 0, kMethodPublic | kMethodStatic)
        .RI2VAR_METHOD(Internal_CreateScriptableObject, kMethodPrivate)
        .RI2VAR_METHOD(CreateInstanceFromType, kMethodPrivate);
}
} // namespace RovedEngine
