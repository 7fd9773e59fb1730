// Internal calls of RovedEngine.Component and RovedEngine.GameObject: component
// queries, messages by name, tags, layers and activation.

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/CoreBindings/CoreBindings.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// The native pointer is dereferenced at once, so bindings that go through here work on a reference
// and make no null test of their own. The fast-path bindings read the pointer with
// ScriptingWrapperGetNativePtr instead and leave the null case to FastPath.
GameObject& SelfGameObject(ScriptingObjectPtr self)
{
    return *static_cast<GameObject*>(ScriptingWrapperGetNativeSelf(self));
}

Roved::Component& SelfComponent(ScriptingObjectPtr self)
{
    return *static_cast<Roved::Component*>(ScriptingWrapperGetNativeSelf(self));
}

// Takes the component at index 0 as the transform, so this relies on the transform being kept
// first in the component list. An object without components yields null.
ScriptingObjectPtr TransformWrapper(GameObject& gameObject)
{
    if (gameObject.GetComponentCount() == 0)
        return nullptr;
    Roved::Component& first = gameObject.GetComponentAtIndex(0);
    // Reuses the wrapper the component already caches and asks for a new one only when there is
    // none.
    if (ScriptingObjectPtr cached = first.GetCachedScriptingObject())
        return cached;
    return GetOrCreateScriptingWrapper(&first);
}

// The fast path writes its result into the pointer-sized slot that ends at resultEnd.
ScriptingObjectPtr* ResultSlot(void* resultEnd)
{
    // With 8-byte pointers, a resultEnd of 0x1010 gives the slot at 0x1008.
    return reinterpret_cast<ScriptingObjectPtr*>(static_cast<char*>(resultEnd) - sizeof(ScriptingObjectPtr));
}

// Shared by both fast-path bindings. They return void to the script side, so the slot is how the
// result reaches the caller, and it has to be written on the null path as well.
ScriptingObjectPtr FastPath(GameObject* gameObject, ScriptingSystemTypeObjectPtr type, void* resultEnd)
{
    // The slot is cleared before raising, so it does not keep an earlier value.
    if (gameObject == nullptr)
    {
        *ResultSlot(resultEnd) = nullptr;
        RaiseNullReferenceForObject(nullptr);
    }
    ScriptingObjectPtr found = GetComponentFastPath(gameObject, type);
    *ResultSlot(resultEnd) = found;
    return found;
}

// Builds the query behind the three GameObject calls that return one component. They differ only
// in recursion, treatment of inactive objects and direction; resultList keeps its default because
// the result is the return value.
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
    GameObject* gameObject = SelfComponent(self).GetGameObjectPtr();
    // A detached component gets an exception of its own here, because TransformWrapper takes a
    // reference and could not be given a null object.
    if (gameObject == nullptr)
        RaiseRovedException("The component is not attached to any game object!");
    return TransformWrapper(*gameObject);
}

ScriptingObjectPtr Component_get_gameObject(ScriptingObjectPtr self)
{
    // Unlike get_transform, this does not test for a detached component; the pointer is handed on
    // as it is.
    return GetOrCreateScriptingWrapper(SelfComponent(self).GetGameObjectPtr());
}

void Component_GetComponentFastPath(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type, void* resultEnd)
{
    auto* component = static_cast<Roved::Component*>(ScriptingWrapperGetNativePtr(self));
    // Both a missing native component and a component without a game object become null here, so
    // FastPath treats them alike.
    FastPath(component != nullptr ? component->GetGameObjectPtr() : nullptr, type, resultEnd);
}

ScriptingObjectPtr Component_GetComponent(ScriptingObjectPtr self, ScriptingStringPtr type)
{
    // The lookup is by type name, not by type object as in GameObject_GetComponent. The converted
    // string is a temporary that lives until the end of the full expression, so the c_str()
    // pointer stays valid during the call but must not be kept beyond it.
    return GetComponentByName(SelfComponent(self).GetGameObjectPtr(), ICallStringToUTF8(&type).c_str());
}

void Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                            ScriptingObjectPtr resultList)
{
    ComponentSearchQuery query;
    query.gameObject = SelfComponent(self).GetGameObjectPtr();
    query.type = type;
    // Inactive objects are always included, and fields not set here, recursion among them, stay at
    // the defaults of the query.
    query.includeInactive = true;
    query.resultList = resultList;
    // The return value is dropped, as the caller reads the matches from resultList.
    FindComponentsByType(query);
}

bool Component_CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    GameObject* gameObject = SelfComponent(self).GetGameObjectPtr();
    // The name is resolved before the null test, so the lookup takes place even for a detached
    // component, which then compares as false.
    const int32_t wanted = TagNameToID(&tag);
    return gameObject != nullptr && gameObject->GetTag() == wanted;
}

// The unnamed last integer is accepted but ignored, here and in the other message bindings.
void Component_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    SendMessageToGameObject(SelfComponent(self).GetGameObjectPtr(), ICallStringToUTF8(&name).c_str(), value);
}

// Differs from SendMessage only in the native function it forwards to; the name conversion and the
// ignored argument are the same.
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
    // Looks at this object alone, since recursive is false, and finds components even when the
    // object is inactive.
    return SingleQuery(SelfGameObject(self), type, false, true, ComponentSearchQuery::kChildren);
}

void GameObject_GetComponentFastPath(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type, void* resultEnd)
{
    FastPath(static_cast<GameObject*>(ScriptingWrapperGetNativePtr(self)), type, resultEnd);
}

ScriptingObjectPtr GameObject_GetComponentInChildren(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                                     bool includeInactive)
{
    // The caller decides here whether inactive objects count, whereas GetComponent always includes
    // them.
    return SingleQuery(SelfGameObject(self), type, true, includeInactive, ComponentSearchQuery::kChildren);
}

ScriptingObjectPtr GameObject_GetComponentInParent(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    // Inactive objects are left out, and the script side has no argument to change that.
    return SingleQuery(SelfGameObject(self), type, true, false, ComponentSearchQuery::kParents);
}

// The general query: singleResult is not set, so unlike SingleQuery it does not ask for just one
// match. The caller chooses every other option, and both the return value and resultList are
// passed through.
ScriptingObjectPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                                    bool typedResultArray, bool recursive, bool includeInactive,
                                                    bool reverse, ScriptingObjectPtr resultList)
{
    ComponentSearchQuery query;
    query.gameObject = &SelfGameObject(self);
    query.type = type;
    query.recursive = recursive;
    query.includeInactive = includeInactive;
    // A true reverse means searching towards the parents, the direction GetComponentInParent uses.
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
    // The cast wraps instead of rejecting: -1 reaches SetLayer as 4294967295.
    SelfGameObject(self).SetLayer(uint32_t(layer));
}

void GameObject_SetActive(ScriptingObjectPtr self, bool value)
{
    SelfGameObject(self).SetActive(value);
}

// Reports the object's own flag, the one SetActive is called to change; activeInHierarchy below
// asks a separate question of the native object.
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
    // A missing tag manager gives an empty name, which then raises the same exception as a tag id
    // without a name.
    const std::string name = tags != nullptr ? tags->TagToString(gameObject.GetTag()) : std::string();
    if (name.empty())
        RaiseRovedException("GameObject has undefined tag!");
    return ScriptingStringNew(name.c_str());
}

void GameObject_set_tag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    GameObject& gameObject = SelfGameObject(self);
    // The object stores a numeric id, not the text, and get_tag turns that id back into a name
    // through the tag manager.
    gameObject.SetTag(uint16_t(TagNameToID(&tag)));
}

void GameObject_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    // The address comes from a reference, whereas the Component version passes a pointer that may
    // be null for a detached component.
    SendMessageToGameObject(&SelfGameObject(self), ICallStringToUTF8(&name).c_str(), value);
}
} // namespace

// The bindings above sit in an unnamed namespace, so this function is their only way out of the
// file: a new binding stays unreachable until it is registered here.
void RegisterComponentInternalCalls()
{
    namespace ComponentCalls = RovedEngine::ComponentCalls;
    namespace GameObjectCalls = RovedEngine::GameObjectCalls;
    RegisterInternalCall(ComponentCalls::get_transform, &Component_get_transform);
    RegisterInternalCall(ComponentCalls::get_gameObject, &Component_get_gameObject);
    RegisterInternalCall(ComponentCalls::GetComponentFastPath, &Component_GetComponentFastPath);
    // This GetComponent takes a type name as a string, while the GameObject call of the same name
    // takes a type object, so the two functions cannot be swapped.
    RegisterInternalCall(ComponentCalls::GetComponent, &Component_GetComponent);
    RegisterInternalCall(ComponentCalls::GetComponentsForListInternal, &Component_GetComponentsForListInternal);
    RegisterInternalCall(ComponentCalls::CompareTag, &Component_CompareTag);
    RegisterInternalCall(ComponentCalls::SendMessage, &Component_SendMessage);
    RegisterInternalCall(ComponentCalls::SendMessageUpwards, &Component_SendMessageUpwards);
    RegisterInternalCall(ComponentCalls::BroadcastMessage, &Component_BroadcastMessage);

    RegisterInternalCall(GameObjectCalls::GetComponent, &GameObject_GetComponent);
    RegisterInternalCall(GameObjectCalls::GetComponentFastPath, &GameObject_GetComponentFastPath);
    RegisterInternalCall(GameObjectCalls::GetComponentInChildren, &GameObject_GetComponentInChildren);
    RegisterInternalCall(GameObjectCalls::GetComponentInParent, &GameObject_GetComponentInParent);
    RegisterInternalCall(GameObjectCalls::GetComponentsInternal, &GameObject_GetComponentsInternal);
    RegisterInternalCall(GameObjectCalls::get_transform, &GameObject_get_transform);
    RegisterInternalCall(GameObjectCalls::get_layer, &GameObject_get_layer);
    RegisterInternalCall(GameObjectCalls::set_layer, &GameObject_set_layer);
    RegisterInternalCall(GameObjectCalls::SetActive, &GameObject_SetActive);
    RegisterInternalCall(GameObjectCalls::get_activeSelf, &GameObject_get_activeSelf);
    RegisterInternalCall(GameObjectCalls::get_activeInHierarchy, &GameObject_get_activeInHierarchy);
    RegisterInternalCall(GameObjectCalls::get_tag, &GameObject_get_tag);
    RegisterInternalCall(GameObjectCalls::set_tag, &GameObject_set_tag);
    RegisterInternalCall(GameObjectCalls::SendMessage, &GameObject_SendMessage);
}
