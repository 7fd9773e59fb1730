#pragma once

#include "Runtime/BaseClasses/ScriptingTypes.h"

class GameObject;

// A new active game object with a Transform, named "New Game Object" when no name
// is given; null without the game-object utility.
GameObject* CreateGameObjectWithTransform(const char* name);

// Adds a component of a managed type: a script class derived from MonoBehaviour,
// or the engine class of the type's name. Returns the new component's managed
// wrapper, or null with the reason logged.
ScriptingObjectPtr AddComponentOfScriptingType(GameObject& gameObject, ScriptingSystemTypeObjectPtr type);
