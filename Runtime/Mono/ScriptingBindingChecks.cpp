/*
 * Stands between managed requests and the engine's object operations, testing each request before
 * acting on it. The creation functions make a native MonoBehaviour host, bind a script or class to
 * it and then run ResetAndAwake, in that order. Delayed destruction switches behaviours off first
 * when there is no delay, which can run scripts, so objects are looked up again by instance ID
 * afterwards. Unloading accepts only persistent objects that count as assets in their own right.
 */
#include "Runtime/Mono/ScriptingBindingChecks.h"

#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingApi.h"

namespace
{
// A new behaviour without game object, registered, for a scriptable object; the
// caller binds its script.
MonoBehaviour* CreateHost()
{
    return static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
}

void DisableBehavioursOf(GameObject& gameObject)
{
    // The count is read again after each one: a script's OnDisable may change the list.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Roved::Component& component = gameObject.GetComponentAtIndex(i);
        if (component.IsDerivedFrom(ClassID::Behaviour))
            static_cast<Behaviour&>(component).SetEnabled(false);
    }
}

void DisableBehavioursNow(Object& object)
{
    // A single behaviour is switched off alone; its game object and sibling components stay as
    // they are. An object that is neither a behaviour nor a game object passes through untouched.
    if (object.IsDerivedFrom(ClassID::Behaviour))
    {
        static_cast<Behaviour&>(object).SetEnabled(false);
        return;
    }
    if (object.GetClassIDFromFlags() != ClassID::GameObject)
        return;
    auto& gameObject = static_cast<GameObject&>(object);
    DisableBehavioursOf(gameObject);
    // Without a transform tree the children cannot be reached, so only the object's own behaviours
    // are stopped.
    ITransformTree* tree = GetTransformTree();
    if (tree == nullptr)
        return;
    // Instance IDs are collected before any child is disabled, because a script's OnDisable may
    // destroy or move another child. Kept pointers could dangle and a live walk could shift.
    dynamic_array<int32_t> children(kMemTempAlloc);
    for (size_t i = 0; i < tree->GetChildCount(gameObject); ++i)
    {
        if (GameObject* child = tree->GetChild(gameObject, i))
            children.push_back(child->GetInstanceID());
    }
    for (int32_t childID : children)
    {
        // A child destroyed meanwhile is no longer found and is skipped. Only direct children are
        // visited; deeper descendants keep their state.
        if (auto* child = static_cast<GameObject*>(GetInstanceIDMap().Find(childID)))
            DisableBehavioursOf(*child);
    }
}
} // namespace

ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingSystemTypeObjectPtr type, bool awake)
{
    ScriptingClassPtr klass = type != nullptr ? ScriptingClassFromSystemType(type) : nullptr;
    // A null type and a type without a class both end here with null, before a host exists and
    // without a message.
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* host = CreateHost();
    // The class is bound before ResetAndAwake, so that step works on a host that already has its
    // script.
    host->SetScriptClass(klass);
    ResetAndAwake(*host, awake);
    return host->GetInstance();
}

ScriptingObjectPtr CreateScriptableObjectByName(const char* className)
{
    MonoManager* manager = GetMonoManagerPtr();
    // A missing manager is treated like an unknown name, so both give the same "no script with
    // that name" message.
    MonoScript* script = manager != nullptr ? manager->FindScriptForClassName(className) : nullptr;
    ROVED_CHECK(script != nullptr, nullptr,
                "Instance of %s couldn't be created because there is no script with that name.", className);
    // The three checks run before CreateHost, so a refused name leaves no unbound host registered.
    // The script must exist before its type is read, and its class is null until its code is
    // available.
    ROVED_CHECK(script->GetScriptType() == kScriptTypeScriptableObject, nullptr,
                "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                className);
    ROVED_CHECK(script->GetScriptClass() != nullptr, nullptr,
                "Instance of %s couldn't be created. All script needs to successfully compile first!", className);
    MonoBehaviour* host = CreateHost();
    host->SetScript(PPtr<MonoScript>(script));
    ResetAndAwake(*host, true);
    return host->GetInstance();
}

void BindScriptableObjectCreatedWithNew(ScriptingObjectPtr managed)
{
    // An object that already has a native pointer was bound by the engine, so binding it again
    // would give it a second host.
    if (managed == nullptr || ScriptingWrapperGetNativePtr(managed) != nullptr)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(managed);
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    // Class Item in namespace Game is reported as "Game.Item must be instantiated ... instead of
    // new Item."; without a namespace the dot is dropped too.
    WarningString(
        Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
               nameSpace, nameSpace[0] != '\0' ? "." : "", name, name));
    MonoBehaviour* host = CreateHost();
    // Passing the existing managed object ties the host to the instance whose constructor is
    // running, which is the one the script holds.
    host->SetScriptClass(klass, managed);
    ResetAndAwake(*host, true);
}

void DestroyObjectDelayedChecked(int32_t instanceID, float delay)
{
    ROVED_CHECK_VOID(GetPlayModeFlag(),
                     "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                     "really want to destroy something in edit mode. Since this will destroy objects permanently.");
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr)
        return;
    // A negative delay counts as none. With a positive delay the behaviours stay enabled for now
    // and only the destruction is scheduled.
    if (delay <= 0.0f)
    {
        DisableBehavioursNow(*object);
        // A script's OnDisable may have destroyed it already.
        object = GetInstanceIDMap().Find(instanceID);
        if (object == nullptr)
            return;
    }
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateChecked(Object* object)
{
    IGameObjectUtility* utility = GetGameObjectUtility();
    // A null object or a missing utility makes this a silent no-op.
    if (object != nullptr && utility != nullptr)
        utility->DestroyObjectWithChecks(object, false);
}

void UnloadAssetChecked(Object* object)
{
    if (object == nullptr)
        return;
    // Read once up front, as both refusal messages below use it as their context object.
    const int32_t instanceID = object->GetInstanceID();
    ROVED_CHECK_OBJECT_VOID(object->IsPersistent(), instanceID, "UnloadAsset can only be used on assets;");
    // Game objects, components and bundles are no assets of their own; a scriptable object is.
    const int32_t classID = object->GetClassIDFromFlags();
    // MonoBehaviour is tested before Component because a scriptable object is hosted by a
    // MonoBehaviour and would otherwise be judged as a component. So a scriptable object passes, a
    // script attached to a game object does not, and an object that is no component, game object
    // or bundle passes through the last test.
    const bool individualAsset =
        classID != ClassID::GameObject && classID != ClassID::AssetBundle &&
        (object->IsDerivedFrom(ClassID::MonoBehaviour)
             ? static_cast<MonoBehaviour*>(object)->GetScriptType() == kScriptTypeScriptableObject
             : !object->IsDerivedFrom(ClassID::Component));
    ROVED_CHECK_OBJECT_VOID(individualAsset, instanceID,
                            "UnloadAsset may only be used on individual assets and can not be used on GameObject's / "
                            "Components or AssetBundles");
    // Only the memory goes: the object's file still knows it, so a reference
    // held elsewhere reads it back under the same instance ID.
    DeleteObjectLocked(object);
}
