/*
 * Registers three test classes, each derived from the one before, and makes named objects of them.
 * Creating an object starts the runtime first, so a test need not do so itself.
 */
#include "Tests/Support/ScriptingTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/CoreBindings/CoreBindings.h"
#include "Runtime/Mono/ScriptingRuntime.h"

ROVED_IMPLEMENT_OBJECT_CLASS(ScriptingTestComponent, "ScriptingTestComponent", false)
ROVED_IMPLEMENT_OBJECT_CLASS(ScriptingTestTransform, "ScriptingTestTransform", false)
ROVED_IMPLEMENT_OBJECT_CLASS(ScriptingTestNativeOnly, "ScriptingTestNativeOnly", false)

void StartScriptingRuntimeForTests()
{
    // The initialiser of a local static runs once, even with concurrent callers; later calls skip
    // it.
    static const bool started = []
    {
        static const char* const kArguments[] = {"tests"};
        // The scripts of tests use the core floor's calls, as the player's do.
        LinkCoreInternalCalls();
        StartScriptingRuntime("Managed", "Managed", 1, kArguments);
        ScriptingTestNativeOnly::RegisterClass(); // registers its bases first
        // Comes after the registration so that the test classes are already in the registry.
        GetClassRegistry().BuildTypeIndexTable();
        return true;
    }();
    (void)started;
}

Object* CreateTestObject(int32_t classID, const char* name)
{
    StartScriptingRuntimeForTests();
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object->SetName(name);
    return object;
}
