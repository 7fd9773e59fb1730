/*
 * Lets scripts create game objects and add components to them by managed type. The two internal
 * calls unwrap their managed arguments and pass them to CreateGameObjectWithTransform and
 * AddComponentOfScriptingType, which native code can call as well. Both rely on the installed
 * IGameObjectUtility to do the building and give null without one. Nothing is reachable from
 * scripts until RegisterGameObjectCreationInternalCalls has run.
 */
#include "Runtime/Mono/GameObjectCreation.h"

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <string>

namespace
{
const char kDefaultGameObjectName[] = "New Game Object";

void GameObject_Internal_CreateGameObject(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    const std::string text = ICallStringToUTF8(&name);
    // Null is tested on the managed string itself, because the converted text can no longer tell a
    // null name from an empty one. Only null selects the default name.
    GameObject* gameObject = CreateGameObjectWithTransform(ICallStringIsNull(&name) ? nullptr : text.c_str());
    if (gameObject != nullptr)
        ScriptingBindWrapper(self, gameObject);
}

ScriptingObjectPtr GameObject_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    auto& gameObject = *static_cast<GameObject*>(ScriptingWrapperGetNativeSelf(self));
    return AddComponentOfScriptingType(gameObject, type);
}
} // namespace

GameObject* CreateGameObjectWithTransform(const char* name)
{
    IGameObjectUtility* utility = GetGameObjectUtility();
    if (utility == nullptr)
        return nullptr;
    // The list ends with a null entry in place of a length, so further component names belong
    // before it.
    static const char* const kComponents[] = {"Transform", nullptr};
    return utility->CreateGameObject(name != nullptr ? name : kDefaultGameObjectName, kComponents);
}

ScriptingObjectPtr AddComponentOfScriptingType(GameObject& gameObject, ScriptingSystemTypeObjectPtr type)
{
    // Taken up front because adding a component can destroy the game object, after which the
    // reference must not be used; the ID can still be looked up.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
    ROVED_CHECK_WARNING_OBJECT(klass != nullptr, gameObjectID, nullptr, "AddComponent asking for invalid type");
    // A managed type came with the call, so the runtime runs: the core classes are
    // made now if nothing has needed them yet, or a script added first would be
    // taken for an engine class and refused.
    const CoreScriptingClasses* classes =
        IsScriptingRuntimeRunning() ? &GetCoreScriptingClasses() : GetCoreScriptingClassesIfBuilt();
    ScriptingClassPtr monoBehaviour = classes != nullptr ? classes->monoBehaviour : nullptr;
    // Only the base class itself is refused; a class derived from it passes. The test is skipped
    // when the core classes are not available.
    ROVED_CHECK_OBJECT(monoBehaviour == nullptr || klass != monoBehaviour, gameObjectID, nullptr,
                       "AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour "
                       "and add it instead.");

    // Script components all share this class ID, and scriptClass tells them apart. For engine
    // types the ID is replaced below and scriptClass stays null.
    int32_t classID = ClassID::MonoBehaviour;
    ScriptingClassPtr scriptClass = nullptr;
    if (monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, monoBehaviour))
    {
        scriptClass = klass;
    }
    else
    {
        // Engine types are matched by class name alone, so a managed class named Transform
        // resolves to the engine class registered as Transform. An unknown name gives -1 and ends
        // the call with a warning.
        classID = Object::GetClassIDByName(ScriptingClassGetName(klass));
        ROVED_CHECK_WARNING_OBJECT(classID != -1, gameObjectID, nullptr,
                                   "AddComponent asking for \"%s\" which is not a Roved engine type.",
                                   ScriptingClassGetName(klass));
    }

    std::string explanation;
    IGameObjectUtility* utility = GetGameObjectUtility();
    Roved::Component* component =
        utility != nullptr ? utility->AddComponent(gameObject, classID, scriptClass, &explanation) : nullptr;
    // The script gets the managed object of the new component, reusing one that was already made
    // for it.
    if (component != nullptr)
        return GetOrCreateScriptingWrapper(component);
    // The game object may not have survived the attempt.
    LogMessage(explanation, kLogModeLog, GetInstanceIDMap().Find(gameObjectID) != nullptr ? gameObjectID : 0);
    return nullptr;
}

void RegisterGameObjectCreationInternalCalls()
{
    namespace Calls = RovedEngine::GameObjectCalls;
    // The handlers have internal linkage, so this table is the only way to reach them from
    // outside.
    RegisterInternalCall(Calls::Internal_CreateGameObject, &GameObject_Internal_CreateGameObject);
    RegisterInternalCall(Calls::Internal_AddComponentWithType, &GameObject_Internal_AddComponentWithType);
}
