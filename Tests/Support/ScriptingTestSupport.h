#pragma once

// Engine objects for the scripting tests: a few test-only engine classes (class
// IDs the engine leaves unused) and the scripting runtime started once.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <string>

// Test-only engine classes: a component-like class, a transform-like class below
// it, and a class below that with no managed class of its own.
namespace ScriptingTestClassID
{
constexpr int32_t kComponent = 7;
constexpr int32_t kTransform = 10;
constexpr int32_t kNativeOnly = 12;
} // namespace ScriptingTestClassID

class ScriptingTestComponent : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(ScriptingTestComponent, NamedObject, ScriptingTestClassID::kComponent)
public:
    ScriptingTestComponent(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

class ScriptingTestTransform : public ScriptingTestComponent
{
    ROVED_DECLARE_OBJECT_CLASS(ScriptingTestTransform, ScriptingTestComponent, ScriptingTestClassID::kTransform)
public:
    ScriptingTestTransform(MemoryLabel label, ObjectCreationMode mode) : ScriptingTestComponent(label, mode) {}
};

class ScriptingTestNativeOnly : public ScriptingTestTransform
{
    ROVED_DECLARE_OBJECT_CLASS(ScriptingTestNativeOnly, ScriptingTestTransform, ScriptingTestClassID::kNativeOnly)
public:
    ScriptingTestNativeOnly(MemoryLabel label, ObjectCreationMode mode) : ScriptingTestTransform(label, mode) {}
};

// Starts the scripting runtime once for the test binary and registers the test classes.
void StartScriptingRuntimeForTests();
// A new registered object of the class, named.
Object* CreateTestObject(int32_t classID, const char* name);

// The managed exception the action raises as "<class name>: <message>", or
// "nothing raised".
template <typename Action> std::string RaisedManagedException(Action action)
{
    try
    {
        action();
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        const auto* exception = reinterpret_cast<const System::Object*>(wrapper.GetException());
        return ri2var::ObjectGetClass(exception)->name + ": " + ri2var::ExceptionGetMessage(wrapper.GetException());
    }
    return "nothing raised";
}
