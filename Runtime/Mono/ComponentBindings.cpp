// Internal calls of RovedEngine.Component and RovedEngine.GameObject: component
// queries, messages by name, tags, layers and activation.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The native pointer is dereferenced without a test, so this is for calls where
// ScriptingWrapperGetNativeSelf yields an object. The fast paths use ScriptingWrapperGetNativePtr
// instead because they handle null themselves. The static_cast checks no type: self must be the
// wrapper of a game object.
GameObject& SelfGameObject(ScriptingObjectPtr self)
{
    return *static_cast<GameObject*>(ScriptingWrapperGetNativeSelf(self));
}

Roved::Component& SelfComponent(ScriptingObjectPtr self)
{
    return *static_cast<Roved::Component*>(ScriptingWrapperGetNativeSelf(self));
}

// The tag number of a name; raises for a null or undefined name.
int32_t TagNameToID(const ScriptingStringPtr* name)
{
    if (ICallStringIsNull(name))
        RaiseNullReferenceException("Tag: tag name is null.");
    const std::string text = ICallStringToUTF8(name);
    TagManager* tags = GetTagManager();
    // A missing tag manager counts as an undefined name: -1 leads to the same exception, so a
    // returned tag is 0 or more.
    const int32_t tag = tags != nullptr ? tags->StringToTag(text) : -1;
    if (tag < 0)
        RaiseRovedException("Tag: %s is not defined.", text.c_str());
    return tag;
}

// Relies on the transform being the component at index 0 and does not check its class. An object
// without components gives null. The cached wrapper is tried first, which skips the creation call
// on repeated access.
ScriptingObjectPtr TransformWrapper(GameObject& gameObject)
{
    if (gameObject.GetComponentCount() == 0)
        return nullptr;
    Roved::Component& first = gameObject.GetComponentAtIndex(0);
    if (ScriptingObjectPtr cached = first.GetCachedScriptingObject())
        return cached;
    return GetOrCreateScriptingWrapper(&first);
}

// The fast path writes its result into the pointer-sized slot that ends at resultEnd.
ScriptingObjectPtr* ResultSlot(void* resultEnd)
{
    // With 8-byte pointers, an end address of 0x1010 gives the slot at 0x1008. Passing the start
    // of the slot would write in front of it.
    return reinterpret_cast<ScriptingObjectPtr*>(static_cast<char*>(resultEnd) - sizeof(ScriptingObjectPtr));
}

ScriptingObjectPtr FastPath(GameObject* gameObject, ScriptingSystemTypeObjectPtr type, void* resultEnd)
{
    // The slot is written before the exception is raised, since nothing after the raise runs; the
    // caller then finds null there and no leftover value.
    if (gameObject == nullptr)
    {
        *ResultSlot(resultEnd) = nullptr;
        RaiseNullReferenceForObject(nullptr);
    }
    ScriptingObjectPtr found = GetComponentFastPath(gameObject, type);
    *ResultSlot(resultEnd) = found;
    return found;
}

// Runs one search that stops at its first match and returns that component's wrapper, or null when
// nothing matches. Direction and includeInactive count only when recursive is true, because Walk
// otherwise visits just the object itself.
ScriptingObjectPtr SingleQuery(GameObject& gameObject, ScriptingSystemTypeObjectPtr type, bool recursive,
                               bool includeInactive, int32_t direction)
{
    ComponentSearchQuery query;
    query.gameObject = &gameObject;
    query.type = type;
    query.recursive = recursive;
    query.singleResult = true;
    query.includeInactive = includeInactive;
    query.direction = direction;
    query.typedResultArray = true;
    return FindComponentsByType(query);
}

// ---- RovedEngine.Component ----

ScriptingObjectPtr Component_get_transform(ScriptingObjectPtr self)
{
    // A component can exist without a game object, so the pointer is tested before
    // TransformWrapper takes a reference to it.
    GameObject* gameObject = SelfComponent(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseRovedException("The component is not attached to any game object!");
    return TransformWrapper(*gameObject);
}

ScriptingObjectPtr Component_get_gameObject(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(SelfComponent(self).GetGameObjectPtr());
}

void Component_GetComponentFastPath(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type, void* resultEnd)
{
    // A null native component is turned into a null game object, so FastPath clears the result
    // slot and raises, the same as for a component without an object.
    auto* component = static_cast<Roved::Component*>(ScriptingWrapperGetNativePtr(self));
    FastPath(component != nullptr ? component->GetGameObjectPtr() : nullptr, type, resultEnd);
}

ScriptingObjectPtr Component_GetComponent(ScriptingObjectPtr self, ScriptingStringPtr type)
{
    // The temporary string lives until the end of the full expression, so the pointer from c_str
    // stays valid for the whole call but must not be kept by the callee.
    return GetComponentByName(SelfComponent(self).GetGameObjectPtr(), ICallStringToUTF8(&type).c_str());
}

void Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                            ScriptingObjectPtr resultList)
{
    ComponentSearchQuery query;
    query.gameObject = SelfComponent(self).GetGameObjectPtr();
    query.type = type;
    query.includeInactive = true;
    // With a list set, FindComponentsByType stores the matches there and returns null, so its
    // result is dropped below.
    query.resultList = resultList;
    FindComponentsByType(query);
}

bool Component_CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    GameObject* gameObject = SelfComponent(self).GetGameObjectPtr();
    // The name is resolved before the game object is tested, so an undefined tag raises even for a
    // component without an object. After that, tags are compared as numbers.
    const int32_t wanted = TagNameToID(&tag);
    return gameObject != nullptr && gameObject->GetTag() == wanted;
}

void Component_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    SendMessageToGameObject(SelfComponent(self).GetGameObjectPtr(), ICallStringToUTF8(&name).c_str(), value);
}

void Component_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    SendMessageUpwards(SelfComponent(self).GetGameObjectPtr(), ICallStringToUTF8(&name).c_str(), value);
}

void Component_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    BroadcastMessage(SelfComponent(self).GetGameObjectPtr(), ICallStringToUTF8(&name).c_str(), value);
}

// ---- RovedEngine.GameObject ----

ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    return SingleQuery(SelfGameObject(self), type, false, true, ComponentSearchQuery::kChildren);
}

void GameObject_GetComponentFastPath(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type, void* resultEnd)
{
    FastPath(static_cast<GameObject*>(ScriptingWrapperGetNativePtr(self)), type, resultEnd);
}

ScriptingObjectPtr GameObject_GetComponentInChildren(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                                     bool includeInactive)
{
    return SingleQuery(SelfGameObject(self), type, true, includeInactive, ComponentSearchQuery::kChildren);
}

ScriptingObjectPtr GameObject_GetComponentInParent(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    // The climb starts at the object itself. Inactive objects are passed over, but their parents
    // are still tried.
    return SingleQuery(SelfGameObject(self), type, true, false, ComponentSearchQuery::kParents);
}

ScriptingObjectPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                                    bool typedResultArray, bool recursive, bool includeInactive,
                                                    bool reverse, ScriptingObjectPtr resultList)
{
    ComponentSearchQuery query;
    query.gameObject = &SelfGameObject(self);
    query.type = type;
    query.recursive = recursive;
    query.includeInactive = includeInactive;
    // The direction matters only when recursive is true: then reverse climbs from the object to
    // its root, and otherwise the descendants are searched.
    query.direction = reverse ? ComponentSearchQuery::kParents : ComponentSearchQuery::kChildren;
    query.typedResultArray = typedResultArray;
    query.resultList = resultList;
    return FindComponentsByType(query);
}

ScriptingObjectPtr GameObject_get_transform(ScriptingObjectPtr self)
{
    return TransformWrapper(SelfGameObject(self));
}

int32_t GameObject_get_layer(ScriptingObjectPtr self)
{
    return int32_t(SelfGameObject(self).GetLayer());
}

void GameObject_set_layer(ScriptingObjectPtr self, int32_t layer)
{
    // The cast turns a negative number into a large one, so -1 reaches SetLayer as 4294967295.
    SelfGameObject(self).SetLayer(uint32_t(layer));
}

void GameObject_SetActive(ScriptingObjectPtr self, bool value)
{
    SelfGameObject(self).SetActive(value);
}

// Reads the object's own flag, the one VisitChildren tests; activeInHierarchy reads the state that
// decides whether a message is delivered.
bool GameObject_get_activeSelf(ScriptingObjectPtr self)
{
    return SelfGameObject(self).IsSelfActive();
}

bool GameObject_get_activeInHierarchy(ScriptingObjectPtr self)
{
    return SelfGameObject(self).IsActiveInHierarchy();
}

ScriptingStringPtr GameObject_get_tag(ScriptingObjectPtr self)
{
    GameObject& gameObject = SelfGameObject(self);
    TagManager* tags = GetTagManager();
    const std::string name = tags != nullptr ? tags->TagToString(gameObject.GetTag()) : std::string();
    // An empty name, whether from a missing tag manager or from TagToString, raises instead of
    // reaching the script.
    if (name.empty())
        RaiseRovedException("GameObject has undefined tag!");
    return ScriptingStringNew(name.c_str());
}

void GameObject_set_tag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    GameObject& gameObject = SelfGameObject(self);
    // TagNameToID raises before SetTag is called, so a bad name leaves the old tag in place. Its
    // result is never negative, so the cast to 16 bits loses no sign.
    gameObject.SetTag(uint16_t(TagNameToID(&tag)));
}

void GameObject_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    SendMessageToGameObject(&SelfGameObject(self), ICallStringToUTF8(&name).c_str(), value);
}

ScriptingObjectPtr GameObject_Find(ScriptingStringPtr name)
{
    // The path search yields a transform; the script gets the wrapper of the game object that owns
    // it, or null when the path leads nowhere.
    Transform* transform = FindGameObjectTransformByPath(ICallStringToUTF8(&name).c_str());
    return transform != nullptr ? GetOrCreateScriptingWrapper(transform->GetGameObjectPtr()) : nullptr;
}
} // namespace

void RegisterComponentInternalCalls()
{
    // The cast to const void* drops each function's type, so nothing here checks it against the
    // managed declaration. A change to a name or a parameter list above has to be made on the
    // managed side as well.
    auto add = [](const char* name, auto function)
    { ScriptingAddInternalCall(name, reinterpret_cast<const void*>(function)); };
    add("RovedEngine.Component::get_transform", &Component_get_transform);
    add("RovedEngine.Component::get_gameObject", &Component_get_gameObject);
    add("RovedEngine.Component::GetComponentFastPath", &Component_GetComponentFastPath);
    add("RovedEngine.Component::GetComponent", &Component_GetComponent);
    add("RovedEngine.Component::GetComponentsForListInternal", &Component_GetComponentsForListInternal);
    add("RovedEngine.Component::CompareTag", &Component_CompareTag);
    add("RovedEngine.Component::SendMessage", &Component_SendMessage);
    add("RovedEngine.Component::SendMessageUpwards", &Component_SendMessageUpwards);
    add("RovedEngine.Component::BroadcastMessage", &Component_BroadcastMessage);

    add("RovedEngine.GameObject::GetComponent", &GameObject_GetComponent);
    add("RovedEngine.GameObject::GetComponentFastPath", &GameObject_GetComponentFastPath);
    add("RovedEngine.GameObject::GetComponentInChildren", &GameObject_GetComponentInChildren);
    add("RovedEngine.GameObject::GetComponentInParent", &GameObject_GetComponentInParent);
    add("RovedEngine.GameObject::GetComponentsInternal", &GameObject_GetComponentsInternal);
    add("RovedEngine.GameObject::get_transform", &GameObject_get_transform);
    add("RovedEngine.GameObject::get_layer", &GameObject_get_layer);
    add("RovedEngine.GameObject::set_layer", &GameObject_set_layer);
    add("RovedEngine.GameObject::SetActive", &GameObject_SetActive);
    add("RovedEngine.GameObject::get_activeSelf", &GameObject_get_activeSelf);
    add("RovedEngine.GameObject::get_activeInHierarchy", &GameObject_get_activeInHierarchy);
    add("RovedEngine.GameObject::get_tag", &GameObject_get_tag);
    add("RovedEngine.GameObject::set_tag", &GameObject_set_tag);
    add("RovedEngine.GameObject::SendMessage", &GameObject_SendMessage);
    add("RovedEngine.GameObject::Find", &GameObject_Find);
}
