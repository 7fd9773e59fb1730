#pragma once

// RovedEngine.GameObject: the managed face of a scene object. Its managed
// constructor is the one place here where managed code makes a native object:
// the engine creates the game object and binds the new managed object to it.

#include "Managed/Engine/BaseClasses/Component.h"
#include "Managed/Engine/Transform/Transform.h"

namespace RovedEngine
{
namespace GameObjectCalls
{
using ri2var::InternalCall;
using System::String;
using System::Type;
inline constexpr InternalCall<"RovedEngine.GameObject::Internal_CreateGameObject(RovedEngine.GameObject,"
                              "System.String)",
                              void(GameObject*, String*)>
    Internal_CreateGameObject;
inline constexpr InternalCall<"RovedEngine.GameObject::Internal_AddComponentWithType(System.Type)",
                              Component*(GameObject*, Type*)>
    Internal_AddComponentWithType;
inline constexpr InternalCall<"RovedEngine.GameObject::GetComponent(System.Type)", Component*(GameObject*, Type*)>
    GetComponent;
inline constexpr InternalCall<"RovedEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)",
                              void(GameObject*, Type*, void*)>
    GetComponentFastPath;
inline constexpr InternalCall<"RovedEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)",
                              Component*(GameObject*, Type*, bool)>
    GetComponentInChildren;
inline constexpr InternalCall<"RovedEngine.GameObject::GetComponentInParent(System.Type)",
                              Component*(GameObject*, Type*)>
    GetComponentInParent;
inline constexpr InternalCall<"RovedEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,"
                              "System.Boolean,System.Boolean,System.Boolean,System.Object)",
                              System::Array*(GameObject*, Type*, bool, bool, bool, bool, System::Object*)>
    GetComponentsInternal;
inline constexpr InternalCall<"RovedEngine.GameObject::get_transform()", Transform*(GameObject*)> get_transform;
inline constexpr InternalCall<"RovedEngine.GameObject::get_layer()", int32_t(GameObject*)> get_layer;
inline constexpr InternalCall<"RovedEngine.GameObject::set_layer(System.Int32)", void(GameObject*, int32_t)> set_layer;
inline constexpr InternalCall<"RovedEngine.GameObject::SetActive(System.Boolean)", void(GameObject*, bool)> SetActive;
inline constexpr InternalCall<"RovedEngine.GameObject::get_activeSelf()", bool(GameObject*)> get_activeSelf;
inline constexpr InternalCall<"RovedEngine.GameObject::get_activeInHierarchy()", bool(GameObject*)>
    get_activeInHierarchy;
inline constexpr InternalCall<"RovedEngine.GameObject::get_tag()", String*(GameObject*)> get_tag;
inline constexpr InternalCall<"RovedEngine.GameObject::set_tag(System.String)", void(GameObject*, String*)> set_tag;
inline constexpr InternalCall<"RovedEngine.GameObject::SendMessage(System.String,System.Object,"
                              "RovedEngine.SendMessageOptions)",
                              void(GameObject*, String*, System::Object*, SendMessageOptions)>
    SendMessage;
inline constexpr InternalCall<"RovedEngine.GameObject::Find(System.String)", GameObject*(String*)> Find;
} // namespace GameObjectCalls

struct GameObject : Object
{
    void Ctor(System::String* name);
    void Ctor() { Ctor(nullptr); }
    // Creates the game object, then adds a component of each type in array order.
    void Ctor(System::String* name, ri2var::Array<System::Type*>* components);

    Component* AddComponent(System::Type* componentType)
    {
        return GameObjectCalls::Internal_AddComponentWithType(this, componentType);
    }
    // The new component as T, or null when it is not one (no exception).
    template <typename T> T* AddComponent() { return ri2var::As<T>(AddComponent(TypeOf<T>())); }

    Component* GetComponent(System::Type* type) { return GameObjectCalls::GetComponent(this, type); }
    void GetComponentFastPath(System::Type* type, void* oneFurtherThanResultValue)
    {
        GameObjectCalls::GetComponentFastPath(this, type, oneFurtherThanResultValue);
    }
    // The first component of T, or null (checked on use).
    template <typename T> ri2var::Ref<T> GetComponent()
    {
        void* holder[2] = {nullptr, nullptr};
        GetComponentFastPath(TypeOf<T>(), &holder[1]);
        return static_cast<T*>(holder[0]);
    }
    Component* GetComponentInChildren(System::Type* type, bool includeInactive)
    {
        return GameObjectCalls::GetComponentInChildren(this, type, includeInactive);
    }
    Component* GetComponentInChildren(System::Type* type) { return GetComponentInChildren(type, false); }
    Component* GetComponentInParent(System::Type* type) { return GameObjectCalls::GetComponentInParent(this, type); }
    ri2var::Array<Component*>* GetComponents(System::Type* type);
    ri2var::Array<Component*>* GetComponentsInChildren(System::Type* type, bool includeInactive);
    ri2var::Array<Component*>* GetComponentsInChildren(System::Type* type)
    {
        return GetComponentsInChildren(type, false);
    }
    ri2var::Array<Component*>* GetComponentsInParent(System::Type* type, bool includeInactive);
    ri2var::Array<Component*>* GetComponentsInParent(System::Type* type) { return GetComponentsInParent(type, false); }
    // ---- Generic lookups: the untyped result cast to T (InvalidCastException otherwise) ----
    template <typename T> ri2var::Ref<T> GetComponentInChildren(bool includeInactive)
    {
        return ri2var::Cast<T>(reinterpret_cast<System::Object*>(GetComponentInChildren(TypeOf<T>(), includeInactive)));
    }
    template <typename T> ri2var::Ref<T> GetComponentInChildren() { return GetComponentInChildren<T>(false); }
    template <typename T> ri2var::Ref<T> GetComponentInParent()
    {
        return ri2var::Cast<T>(reinterpret_cast<System::Object*>(GetComponentInParent(TypeOf<T>())));
    }
    // Components of T as an array of T (the engine makes it of the requested type).
    template <typename T> ri2var::Array<T*>* GetComponents()
    {
        return SearchForArray<T>(false, true, false);
    }
    // Components of T into the caller's list (the engine replaces its contents).
    template <typename T> void GetComponentsIntoList(System::Collections::Generic::List<T*>* results)
    {
        GetComponentsInternal(TypeOf<T>(), false, false, true, false, reinterpret_cast<System::Object*>(results));
    }
    template <typename T> ri2var::Array<T*>* GetComponentsInChildren(bool includeInactive)
    {
        return SearchForArray<T>(true, includeInactive, false);
    }
    template <typename T> ri2var::Array<T*>* GetComponentsInChildren() { return GetComponentsInChildren<T>(false); }
    template <typename T>
    void GetComponentsInChildrenIntoList(bool includeInactive, System::Collections::Generic::List<T*>* results)
    {
        GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, false, reinterpret_cast<System::Object*>(results));
    }
    template <typename T> ri2var::Array<T*>* GetComponentsInParent(bool includeInactive)
    {
        return SearchForArray<T>(true, includeInactive, true);
    }
    template <typename T>
    void GetComponentsInParentIntoList(bool includeInactive, System::Collections::Generic::List<T*>* results)
    {
        GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, true, reinterpret_cast<System::Object*>(results));
    }
    System::Array* GetComponentsInternal(System::Type* type, bool useSearchTypeAsArrayReturnType, bool recursive,
                                         bool includeInactive, bool reverse, System::Object* resultList)
    {
        return GameObjectCalls::GetComponentsInternal(this, type, useSearchTypeAsArrayReturnType, recursive,
                                                      includeInactive, reverse, resultList);
    }

    Transform* get_transform() { return GameObjectCalls::get_transform(this); }
    int32_t get_layer() { return GameObjectCalls::get_layer(this); }
    void set_layer(int32_t value) { GameObjectCalls::set_layer(this, value); }
    void SetActive(bool value) { GameObjectCalls::SetActive(this, value); }
    bool get_activeSelf() { return GameObjectCalls::get_activeSelf(this); }
    bool get_activeInHierarchy() { return GameObjectCalls::get_activeInHierarchy(this); }
    System::String* get_tag() { return GameObjectCalls::get_tag(this); }
    void set_tag(System::String* value) { GameObjectCalls::set_tag(this, value); }
    GameObject* get_gameObject() { return this; }

    void SendMessage(System::String* methodName, System::Object* value, SendMessageOptions options)
    {
        GameObjectCalls::SendMessage(this, methodName, value, options);
    }
    void SendMessage(System::String* methodName, System::Object* value)
    {
        SendMessage(methodName, value, SendMessageOptions::RequireReceiver);
    }
    void SendMessage(System::String* methodName, SendMessageOptions options)
    {
        SendMessage(methodName, nullptr, options);
    }

    static GameObject* Find(System::String* name) { return GameObjectCalls::Find(name); }
    static void Internal_CreateGameObject(GameObject* mono, System::String* name)
    {
        GameObjectCalls::Internal_CreateGameObject(mono, name);
    }

    static void Describe(ri2var::ClassBuilder<GameObject>& c);

private:
    // The result of a GetComponents call as an array of components; raises
    // InvalidCastException for an array of anything else.
    static ri2var::Array<Component*>* AsComponentArray(System::Array* result);
    // A search into a new array of T, cast to T[].
    template <typename T> ri2var::Array<T*>* SearchForArray(bool recursive, bool includeInactive, bool reverse)
    {
        System::Array* found = GetComponentsInternal(TypeOf<T>(), true, recursive, includeInactive, reverse, nullptr);
        return ri2var::Cast<ri2var::Array<T*>>(reinterpret_cast<System::Object*>(found));
    }
};

// ---- Component's generic lookups, through its game object ----
template <typename T> ri2var::Ref<T> Component::GetComponentInChildren(bool includeInactive)
{
    return ri2var::Cast<T>(reinterpret_cast<System::Object*>(GetComponentInChildren(TypeOf<T>(), includeInactive)));
}
template <typename T> ri2var::Ref<T> Component::GetComponentInParent()
{
    return ri2var::Cast<T>(reinterpret_cast<System::Object*>(GetComponentInParent(TypeOf<T>())));
}
template <typename T> ri2var::Array<T*>* Component::GetComponents()
{
    return RequireGameObject()->template GetComponents<T>();
}
template <typename T> ri2var::Array<T*>* Component::GetComponentsInChildren(bool includeInactive)
{
    return RequireGameObject()->template GetComponentsInChildren<T>(includeInactive);
}
template <typename T>
void Component::GetComponentsInChildrenIntoList(bool includeInactive, System::Collections::Generic::List<T*>* results)
{
    RequireGameObject()->template GetComponentsInChildrenIntoList<T>(includeInactive, results);
}
template <typename T> ri2var::Array<T*>* Component::GetComponentsInParent(bool includeInactive)
{
    return RequireGameObject()->template GetComponentsInParent<T>(includeInactive);
}
template <typename T>
void Component::GetComponentsInParentIntoList(bool includeInactive, System::Collections::Generic::List<T*>* results)
{
    RequireGameObject()->template GetComponentsInParentIntoList<T>(includeInactive, results);
}
} // namespace RovedEngine
