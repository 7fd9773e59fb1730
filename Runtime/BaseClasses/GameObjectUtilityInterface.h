#pragma once

#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <cstdint>
#include <string>

class GameObject;
class Object;
namespace Roved
{
class Component;
}

// What scene objects ask of the game-object utility, which holds the rules of
// composing game objects (required and conflicting components) and destroys them
// with every safety check. The utility installs itself here; without it nothing
// can be added, created or destroyed through it.
class IGameObjectUtility
{
public:
    virtual ~IGameObjectUtility() = default;
    // A new component of the class (a script component when scriptClass is given)
    // with the components it requires, or null with the reason in error (when given).
    virtual Roved::Component* AddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                                           std::string* error) = 0;
    // A new active game object with the named components; componentNames ends with null.
    virtual GameObject* CreateGameObject(const char* name, const char* const* componentNames) = 0;
    // Destroys now (a game object with its hierarchy) unless a check refuses, which
    // is logged; null does nothing.
    virtual void DestroyObjectWithChecks(Object* object, bool force) = 0;
};

void SetGameObjectUtility(IGameObjectUtility* utility);
IGameObjectUtility* GetGameObjectUtility();
