#pragma once

#include "Runtime/Mono/ScriptingTypes.h"

#include <cstdint>

class Object;

// Frees every object that nothing in use refers to: a stop-the-game mark and
// delete over all live objects, on the main thread. Roots are the scene's
// components, the global managers, objects with the keep-loaded hide flag (32)
// and what other subsystems mark through GlobalCallbacks::collectUnloadRoots;
// marking follows object references class by class and, with
// includeManagedReferences, the managed heap. Unmarked objects are deleted in
// batches (BatchDelete.h). Prints what it did and how long each phase took.
void UnloadUnusedAssets(bool includeManagedReferences);

// What the collection asks of script components; the scripting layer installs it.
// Without it a script component is only marked through its managed wrapper.
struct UnloadScriptComponentHooks
{
    // The instance ID of the component's script asset.
    int32_t (*getScriptInstanceID)(Object& behaviour) = nullptr;
    // Visits the managed object of each coroutine the component runs.
    void (*forEachCoroutineObject)(Object& behaviour, void (*visit)(ScriptingObjectPtr object, void* context),
                                   void* context) = nullptr;
    // The component's last script calls before the collection deletes it.
    void (*runEndOfLifeCalls)(Object& behaviour) = nullptr;
};
void SetUnloadScriptComponentHooks(const UnloadScriptComponentHooks* hooks);
