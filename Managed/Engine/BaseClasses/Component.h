#pragma once

// RovedEngine.Component: the managed face of every part of a game object. It holds
// no state of its own: its members are internal calls, or forwarders that read the
// component's game object and ask it.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/BaseClasses/Object.h"

namespace RovedEngine
{
struct Component;
struct GameObject;

// How a message sent by name treats a game object without receiver (passed to the
// engine unchanged).
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};
void Describe(ri2var::ClassBuilder<SendMessageOptions>& c);

// The System.Type object of a managed class written in C++; the class keeps it
// once made, so the common case reads it without a call.
template <typename T> inline System::Type* TypeOf()
{
    ri2var::Class* klass = ri2var::ClassOf<T>();
    System::Object* type = klass->systemType != nullptr ? klass->systemType : ri2var::ClassGetSystemType(klass);
    return reinterpret_cast<System::Type*>(type);
}

namespace ComponentCalls
{
using ri2var::InternalCall;
using System::String;
using System::Type;
inline constexpr InternalCall<"RovedEngine.Component::get_transform()", Transform*(Component*)> get_transform;
inline constexpr InternalCall<"RovedEngine.Component::get_gameObject()", GameObject*(Component*)> get_gameObject;
inline constexpr InternalCall<"RovedEngine.Component::GetComponent(System.String)", Component*(Component*, String*)>
    GetComponent;
inline constexpr InternalCall<"RovedEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)",
                              void(Component*, Type*, void*)>
    GetComponentFastPath;
inline constexpr InternalCall<"RovedEngine.Component::GetComponentsForListInternal(System.Type,System.Object)",
                              void(Component*, Type*, System::Object*)>
    GetComponentsForListInternal;
inline constexpr InternalCall<"RovedEngine.Component::CompareTag(System.String)", bool(Component*, String*)> CompareTag;
inline constexpr InternalCall<"RovedEngine.Component::SendMessageUpwards(System.String,System.Object,"
                              "RovedEngine.SendMessageOptions)",
                              void(Component*, String*, System::Object*, SendMessageOptions)>
    SendMessageUpwards;
inline constexpr InternalCall<"RovedEngine.Component::SendMessage(System.String,System.Object,"
                              "RovedEngine.SendMessageOptions)",
                              void(Component*, String*, System::Object*, SendMessageOptions)>
    SendMessage;
inline constexpr InternalCall<"RovedEngine.Component::BroadcastMessage(System.String,System.Object,"
                              "RovedEngine.SendMessageOptions)",
                              void(Component*, String*, System::Object*, SendMessageOptions)>
    BroadcastMessage;
} // namespace ComponentCalls

struct Component : Object
{
    void Ctor() {}

    // Lookups of the engine's objects: null (checked on use) once the component is gone.
    ri2var::Ref<Transform> get_transform() { return ComponentCalls::get_transform(this); }
    ri2var::Ref<GameObject> get_gameObject() { return ComponentCalls::get_gameObject(this); }

    Component* GetComponent(System::Type* type);
    Component* GetComponent(System::String* type) { return ComponentCalls::GetComponent(this, type); }
    // The engine writes the found component into the pointer-sized slot that ends
    // at oneFurtherThanResultValue.
    void GetComponentFastPath(System::Type* type, void* oneFurtherThanResultValue)
    {
        ComponentCalls::GetComponentFastPath(this, type, oneFurtherThanResultValue);
    }
    // The first component of T on the game object, or null (checked on use); no cast is made.
    template <typename T> ri2var::Ref<T> GetComponent()
    {
        void* holder[2] = {nullptr, nullptr};
        GetComponentFastPath(TypeOf<T>(), &holder[1]);
        return static_cast<T*>(holder[0]);
    }
    Component* GetComponentInChildren(System::Type* type, bool includeInactive);
    Component* GetComponentInChildren(System::Type* type) { return GetComponentInChildren(type, false); }
    ri2var::Array<Component*>* GetComponentsInChildren(System::Type* type, bool includeInactive);
    ri2var::Array<Component*>* GetComponentsInChildren(System::Type* type)
    {
        return GetComponentsInChildren(type, false);
    }
    Component* GetComponentInParent(System::Type* type);
    ri2var::Array<Component*>* GetComponentsInParent(System::Type* type, bool includeInactive);
    ri2var::Array<Component*>* GetComponentsInParent(System::Type* type) { return GetComponentsInParent(type, false); }
    ri2var::Array<Component*>* GetComponents(System::Type* type);

    // ---- Generic lookups (defined in GameObject.h: they go through the game object) ----
    template <typename T> ri2var::Ref<T> GetComponentInChildren(bool includeInactive);
    template <typename T> ri2var::Ref<T> GetComponentInChildren() { return GetComponentInChildren<T>(false); }
    template <typename T> ri2var::Ref<T> GetComponentInParent();
    template <typename T> ri2var::Array<T*>* GetComponents();
    template <typename T> void GetComponentsIntoList(System::Collections::Generic::List<T*>* results)
    {
        GetComponentsForListInternal(TypeOf<T>(), reinterpret_cast<System::Object*>(results));
    }
    template <typename T> ri2var::Array<T*>* GetComponentsInChildren(bool includeInactive);
    template <typename T> ri2var::Array<T*>* GetComponentsInChildren() { return GetComponentsInChildren<T>(false); }
    template <typename T>
    void GetComponentsInChildrenIntoList(bool includeInactive, System::Collections::Generic::List<T*>* results);
    template <typename T> void GetComponentsInChildrenIntoList(System::Collections::Generic::List<T*>* results)
    {
        GetComponentsInChildrenIntoList<T>(false, results);
    }
    template <typename T> ri2var::Array<T*>* GetComponentsInParent(bool includeInactive);
    template <typename T> ri2var::Array<T*>* GetComponentsInParent() { return GetComponentsInParent<T>(false); }
    template <typename T>
    void GetComponentsInParentIntoList(bool includeInactive, System::Collections::Generic::List<T*>* results);

    // Fills the caller's list instead of making an array.
    void GetComponents(System::Type* type, System::Collections::Generic::List<Component*>* results)
    {
        GetComponentsForListInternal(type, results);
    }
    void GetComponentsForListInternal(System::Type* searchType, System::Object* resultList)
    {
        ComponentCalls::GetComponentsForListInternal(this, searchType, resultList);
    }

    System::String* get_tag();
    void set_tag(System::String* value);
    bool CompareTag(System::String* tag) { return ComponentCalls::CompareTag(this, tag); }

    void SendMessageUpwards(System::String* methodName, System::Object* value, SendMessageOptions options)
    {
        ComponentCalls::SendMessageUpwards(this, methodName, value, options);
    }
    void SendMessageUpwards(System::String* methodName, System::Object* value)
    {
        SendMessageUpwards(methodName, value, SendMessageOptions::RequireReceiver);
    }
    void SendMessageUpwards(System::String* methodName)
    {
        SendMessageUpwards(methodName, nullptr, SendMessageOptions::RequireReceiver);
    }
    void SendMessageUpwards(System::String* methodName, SendMessageOptions options)
    {
        SendMessageUpwards(methodName, nullptr, options);
    }
    void SendMessage(System::String* methodName, System::Object* value, SendMessageOptions options)
    {
        ComponentCalls::SendMessage(this, methodName, value, options);
    }
    void SendMessage(System::String* methodName, System::Object* value)
    {
        SendMessage(methodName, value, SendMessageOptions::RequireReceiver);
    }
    void SendMessage(System::String* methodName)
    {
        SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
    }
    void SendMessage(System::String* methodName, SendMessageOptions options)
    {
        SendMessage(methodName, nullptr, options);
    }
    void BroadcastMessage(System::String* methodName, System::Object* value, SendMessageOptions options)
    {
        ComponentCalls::BroadcastMessage(this, methodName, value, options);
    }
    void BroadcastMessage(System::String* methodName, System::Object* value)
    {
        BroadcastMessage(methodName, value, SendMessageOptions::RequireReceiver);
    }
    void BroadcastMessage(System::String* methodName)
    {
        BroadcastMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
    }
    void BroadcastMessage(System::String* methodName, SendMessageOptions options)
    {
        BroadcastMessage(methodName, nullptr, options);
    }

    static void Describe(ri2var::ClassBuilder<Component>& c);

private:
    // The game object; raises NullReferenceException when there is none.
    GameObject* RequireGameObject();
};

} // namespace RovedEngine

// The generic lookups of Component need GameObject complete.
#include "Managed/Engine/BaseClasses/GameObject.h"
