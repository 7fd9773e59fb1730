#pragma once

// The checks the scripting bridge makes before engine operations that managed code
// asks for: creating scriptable objects (by type, by name, with new), destroying
// objects (at once or after a delay) and unloading single assets. A refused request
// logs its message and changes nothing; nothing is raised to managed code.

#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <cstdint>

class Object;

ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingSystemTypeObjectPtr type, bool awake);
ScriptingObjectPtr CreateScriptableObjectByName(const char* className);
// Called by a scriptable object's managed constructor: binds an object made with
// new to a native host (warning once per construction); nothing for one the engine made.
void BindScriptableObjectCreatedWithNew(ScriptingObjectPtr managed);

// Refused outside play mode; with no delay the object's behaviours (and those of
// its direct children) stop at once, then its destruction is queued.
void DestroyObjectDelayedChecked(int32_t instanceID, float delay);
void DestroyObjectImmediateChecked(Object* object);
void UnloadAssetChecked(Object* object);
