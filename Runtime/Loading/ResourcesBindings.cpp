// Internal calls of RovedEngine.Resources: assets of the Resources folders by path
// and type, built-in resources, and unloading.

#include "Managed/Engine/Loading/Resources.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Loading/AsyncOperationBindings.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/LoadingBindings.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Loading/ResourceLookup.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingBindingChecks.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <algorithm>

namespace
{
// Starts with null lookups, so each use tests its pointer first. Until SetResourceLookup runs,
// both Resources_Load and Resources_GetBuiltinResource return null.
ResourceLookup gLookup;

// The component of the type on the game object itself, inactive ones included.
ScriptingObjectPtr ComponentOfType(GameObject* gameObject, ScriptingSystemTypeObjectPtr type)
{
    ComponentSearchQuery query;
    query.gameObject = gameObject;
    query.type = type;
    query.singleResult = true;
    query.includeInactive = true;
    query.typedResultArray = true;
    return FindComponentsByType(query);
}

namespace
{
// The first object under the path of the requested type (a game object's
// component of that type counts).
ScriptingObjectPtr FindResource(ScriptingStringPtr pathString, ScriptingSystemTypeObjectPtr type)
{
    ScriptingClassPtr requested = ScriptingClassFromSystemType(type);
    std::string path = ICallStringToUTF8(&pathString);
    // A path written as "UI\Icons" is looked up as "UI/Icons".
    std::replace(path.begin(), path.end(), '\\', '/');

    std::vector<int32_t> instanceIDs;
    if (gLookup.findResources != nullptr)
        gLookup.findResources(path, instanceIDs);
    // Several objects can share a path. They are tried in stored order and the first match wins,
    // so the order of the IDs decides the result.
    for (int32_t instanceID : instanceIDs)
    {
        Object* object = DereferenceOrLoad(instanceID);
        // An ID that yields no object is skipped and does not end the search.
        if (object == nullptr)
            continue;
        // Runs before the type test, so the dependencies of candidates that turn out not to match
        // are loaded as well.
        if (gLookup.preloadDependencies != nullptr)
            gLookup.preloadDependencies(instanceID);
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), requested))
            return wrapper;
        // Reached when the object's own class does not fit. If a path holds a game object and the
        // caller asks for a component type, the wrapper test fails and the component found here is
        // returned. The class check is what makes the static_cast valid.
        if (object->IsDerivedFrom(ClassID::GameObject))
        {
            if (ScriptingObjectPtr component = ComponentOfType(static_cast<GameObject*>(object), type))
                return component;
        }
    }
    return nullptr;
}
} // namespace

// Found or not, the procedural materials then integrate what they finished, so
// that one just loaded is usable at once.
ScriptingObjectPtr Resources_Load(ScriptingStringPtr pathString, ScriptingSystemTypeObjectPtr type)
{
    // Checked before FindResource, which derives the requested class from the type.
    if (type == nullptr)
        RaiseNullReferenceException("(null)");
    ScriptingObjectPtr found = FindResource(pathString, type);
    if (ISubstanceSystem* substances = GetSubstanceSystem())
        substances->Integrate(0);
    return found;
}

ScriptingObjectPtr Resources_GetBuiltinResource(ScriptingSystemTypeObjectPtr type, ScriptingStringPtr pathString)
{
    if (type == nullptr)
        RaiseNullReferenceException("(null)");
    const std::string path = ICallStringToUTF8(&pathString);
    // An empty path raises an exception, while a name that is merely not found returns null.
    if (path.empty())
        RaiseArgumentException("Invalid path");
    ScriptingClassPtr requested = ScriptingClassFromSystemType(type);
    const int32_t classID = GetClassIDOfScriptingClass(requested);
    // A negative class ID skips the lookup and leads to the null result.
    Object* object = classID >= 0 && gLookup.getBuiltinResource != nullptr
                         ? gLookup.getBuiltinResource(classID, path.c_str())
                         : nullptr;
    ScriptingObjectPtr wrapper = object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
    // The lookup knows only the class ID and the name, so the wrapper is also compared with the
    // managed class that was requested.
    if (wrapper == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), requested))
        return nullptr;
    return wrapper;
}

void Resources_UnloadAsset(ScriptingObjectPtr asset)
{
    const int32_t instanceID = ScriptingGetInstanceIDOrZero(asset);
    // An instance ID of 0 reaches UnloadAssetChecked as null, without a load attempt, so that case
    // is left to that function.
    UnloadAssetChecked(instanceID != 0 ? DereferenceOrLoad(instanceID) : nullptr);
}

ScriptingObjectPtr Resources_UnloadUnusedAssets()
{
    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Create(true);
    const CoreScriptingClasses* classes = GetCoreScriptingClassesIfBuilt();
    ScriptingObjectPtr managed =
        CreateManagedAsyncOperation(classes != nullptr ? classes->asyncOperation : nullptr, operation);
    // Without a managed object nobody would hold the new operation, so its reference is released
    // here. Otherwise the reference stays in place for the managed object that is returned.
    if (managed == nullptr)
        operation->Release();
    return managed;
}
} // namespace

void SetResourceLookup(const ResourceLookup& lookup)
{
    // Replaces all three lookups at once; a member left null in the argument switches that lookup
    // off, even if it was set before.
    gLookup = lookup;
}

// The functions above are local to this file, so managed code reaches them only through the names
// bound here.
void RegisterResourcesInternalCalls()
{
    namespace Calls = RovedEngine::ResourcesCalls;
    RegisterInternalCall(Calls::Load, &Resources_Load);
    RegisterInternalCall(Calls::GetBuiltinResource, &Resources_GetBuiltinResource);
    RegisterInternalCall(Calls::UnloadAsset, &Resources_UnloadAsset);
    RegisterInternalCall(Calls::UnloadUnusedAssets, &Resources_UnloadUnusedAssets);
}
