#pragma once

// RovedEngine.GameObject: the managed face of a scene object. Its managed
// constructor is the one place here where managed code makes a native object:
// the engine creates the game object and binds the new managed object to it.

#include "Managed/Engine/Component.h"

namespace RovedEngine
{
struct GameObject : Object
{
    void Ctor(System::String* name);
    void Ctor() { Ctor(nullptr); }
    // Creates the game object, then adds a component of each type in array order.
    void Ctor(System::String* name, ri2var::Array<System::Type*>* components);

    Component* AddComponent(System::Type* componentType);
    // The new component as T, or null when it is not one (no exception).
    template <typename T> T* AddComponent() { return ri2var::As<T>(AddComponent(TypeOf<T>())); }

    Component* GetComponent(System::Type* type);
    void GetComponentFastPath(System::Type* type, void* oneFurtherThanResultValue);
    template <typename T> T* GetComponent()
    {
        void* holder[2] = {nullptr, nullptr};
        GetComponentFastPath(TypeOf<T>(), &holder[1]);
        return static_cast<T*>(holder[0]);
    }
    Component* GetComponentInChildren(System::Type* type, bool includeInactive);
    Component* GetComponentInChildren(System::Type* type) { return GetComponentInChildren(type, false); }
    Component* GetComponentInParent(System::Type* type);
    ri2var::Array<Component*>* GetComponents(System::Type* type);
    ri2var::Array<Component*>* GetComponentsInChildren(System::Type* type, bool includeInactive);
    ri2var::Array<Component*>* GetComponentsInChildren(System::Type* type)
    {
        return GetComponentsInChildren(type, false);
    }
    ri2var::Array<Component*>* GetComponentsInParent(System::Type* type, bool includeInactive);
    ri2var::Array<Component*>* GetComponentsInParent(System::Type* type) { return GetComponentsInParent(type, false); }
    // Components of T as an array of T (the engine makes it of the requested type).
    template <typename T> ri2var::Array<T*>* GetComponents()
    {
        return static_cast<ri2var::Array<T*>*>(GetComponentsInternal(TypeOf<T>(), true, false, true, false, nullptr));
    }
    System::Array* GetComponentsInternal(System::Type* type, bool useSearchTypeAsArrayReturnType, bool recursive,
                                         bool includeInactive, bool reverse, System::Object* resultList);

    Transform* get_transform();
    int32_t get_layer();
    void set_layer(int32_t value);
    void SetActive(bool value);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    System::String* get_tag();
    void set_tag(System::String* value);
    GameObject* get_gameObject() { return this; }

    void SendMessage(System::String* methodName, System::Object* value, SendMessageOptions options);
    void SendMessage(System::String* methodName, System::Object* value)
    {
        SendMessage(methodName, value, SendMessageOptions::RequireReceiver);
    }
    void SendMessage(System::String* methodName, SendMessageOptions options)
    {
        SendMessage(methodName, nullptr, options);
    }

    static GameObject* Find(System::String* name);
    static void Internal_CreateGameObject(GameObject* mono, System::String* name);

    static void Describe(ri2var::ClassBuilder<GameObject>& c);

private:
    // The result of a GetComponents call as an array of components; raises
    // InvalidCastException for an array of anything else.
    static ri2var::Array<Component*>* AsComponentArray(System::Array* result);
};
} // namespace RovedEngine
