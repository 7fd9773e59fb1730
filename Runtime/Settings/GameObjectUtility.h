#pragma once

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <string>

class GameObject;
class Object;
class Transform;
namespace Roved
{
class Component;
}

// The rules of composing game objects out of components (which classes need
// which, which exclude each other, which may appear more than once), and adding,
// removing and destroying components and game objects with every check. Refusals
// are texts, returned or logged; a refused change leaves the game object as it
// was. Main thread only. Installs itself as the object model's game-object
// utility (GameObjectUtilityInterface.h) at start-up.

// ---- Component rules ----
// Fills the tables: every pair is entered for its class and every class
// registered now that derives from it. Runs on first use; call again after
// registering more classes.
void BuildComponentRequirementMaps();
const dynamic_array<int32_t>& GetRequiredComponents(int32_t classID);
const dynamic_array<int32_t>& GetConflictingComponents(int32_t classID);
bool AllowsMultipleComponentInstances(int32_t classID);
bool CanAddAnotherComponent(GameObject& gameObject, int32_t classID);

// ---- Adding ----
// The new component (after the components it requires), or null with the reason
// in error (when given).
Roved::Component* AddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass = nullptr,
                               std::string* error = nullptr);
// By engine class name (a leading "RovedEngine." is ignored) or script class name.
Roved::Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error = nullptr);
// names ends with null; each failure is logged.
void AddComponentsByNames(GameObject& gameObject, const char* const* names);
// A new active game object with the named components; componentNames ends with null.
GameObject* CreateGameObject(const char* name, const char* const* componentNames);
GameObject* CreateGameObjectWithHideFlags(const char* name, bool active, uint32_t hideFlags,
                                          const char* const* componentNames);
// For ClassID 114 with a script, the first script component of that script's class.
Roved::Component* FindComponentByClassOrScript(GameObject& gameObject, int32_t classID, Object* script);

// ---- Removing and destroying ----
bool CanRemoveComponent(Roved::Component& component, std::string* error);
// Destroys now (a game object with its whole hierarchy) unless a check refuses;
// refusals are logged. Null does nothing.
void DestroyObjectWithChecks(Object* object, bool force);
void DestroyGameObjectHierarchy(GameObject& gameObject);

// ---- Other services ----
// The tag number of a tag name; raises NullReferenceException or RovedException.
int32_t TagFromManagedString(ScriptingStringPtr name);
// The names from the root down to the object's game object, separated by '/'.
std::string GetHierarchyPath(Object* object);
std::string FormatSceneHierarchyPath(Object* object);
// "name (RovedEngine.Class)", "null" for null.
std::string DescribeObjectForLog(Object* object);
Roved::Component* GetComponentInParents(GameObject& gameObject, int32_t classID);
Transform* GetTransformOfObject(Object* object);
// Appends, in the order they became active, the active game objects whose tag
// number is the given one.
void CollectGameObjectsWithTag(int32_t tag, dynamic_array<GameObject*>& found);
// The first enabled camera of the game objects tagged "MainCamera".
Roved::Component* FindMainCamera();
