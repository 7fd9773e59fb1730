#pragma once

// Engine objects asked for by managed type, and script methods called by name on
// whole game objects: the components of a type on a game object, its children or
// its parents; all loaded objects of a type; SendMessage, SendMessageUpwards and
// BroadcastMessage. A managed type is mapped once per query to what the engine can
// test quickly: an engine class ID, a script class or an interface. Main thread only.

#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <cstdint>

class GameObject;

struct ComponentSearchQuery
{
    enum Direction : int32_t
    {
        kChildren = 0,
        kParents = 1,
    };

    GameObject* gameObject = nullptr;
    ScriptingSystemTypeObjectPtr type = nullptr;
    // A caller's list (System.Collections.Generic.List) filled instead of an array.
    ScriptingObjectPtr resultList = nullptr;
    bool recursive = false;
    bool singleResult = false;
    bool includeInactive = false;
    int32_t direction = kChildren;
    // An array of the requested type, else of the core Component class.
    bool typedResultArray = false;
};

// A wrapper (single result), a new managed array, or null (nothing found, or the
// caller's list was filled). A null type raises ArgumentException.
ScriptingObjectPtr FindComponentsByType(const ComponentSearchQuery& query);
// The first component of an engine class by class ID; any other type by the
// single, non-recursive search with inactive objects included. Main thread only
// (the script manager remembers the type's class ID).
ScriptingObjectPtr GetComponentFastPath(GameObject* gameObject, ScriptingSystemTypeObjectPtr type);
// By engine class name, else by script class name.
ScriptingObjectPtr GetComponentByName(GameObject* gameObject, const char* name);

// The tag number of a managed tag name (passed by reference, as internal calls
// receive it); raises NullReferenceException for null, RovedException for a
// name the tag manager does not know.
int32_t TagNameToID(const ScriptingStringPtr* name);

// Calls the named method on every behaviour of the game object that has one
// (a coroutine method starts a coroutine); whether any had it. Stops when a call
// destroyed the game object.
bool SendMessageToGameObject(GameObject* gameObject, const char* methodName, ScriptingObjectPtr value);
// The game object, then each ancestor up to the root.
bool SendMessageUpwards(GameObject* gameObject, const char* methodName, ScriptingObjectPtr value);
// The game object, then its descendants depth-first.
bool BroadcastMessage(GameObject* gameObject, const char* methodName, ScriptingObjectPtr value);

enum FindObjectsMode : int32_t
{
    kFindObjectsIncludingAssets = 0,
    kFindSceneObjects = 1,
};
// Every loaded object of the type, as an array of the type; null (logged) for a
// type that is not an engine object type.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingSystemTypeObjectPtr type, int32_t mode);

// The engine class ID a managed class stands for (scripts give MonoBehaviour), -1
// for classes outside RovedEngine.Object.
int32_t GetClassIDOfScriptingClass(ScriptingClassPtr klass);
