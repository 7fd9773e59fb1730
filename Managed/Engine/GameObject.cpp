/*
 * Forwards the managed GameObject's operations to engine functions named by their managed
 * signature text. Instance methods pass this as a leading native argument that the text leaves
 * out, while static ones list all their parameters. The plural component queries share
 * GetComponentsInternal and differ only in the flags they send. Construction calls
 * Internal_CreateGameObject before anything else touches the object, and Describe publishes the
 * methods to the runtime under their managed names.
 */
#include "Managed/Engine/GameObject.h"

#include "External/ManagedRuntime/InternalCall.h"

using namespace ri2var;

namespace RovedEngine
{
void GameObject::Ctor(System::String* name)
{
    Internal_CreateGameObject(this, name);
}

// Creates the engine object before adding components, because AddComponent passes this to the
// engine and needs it to be there.
void GameObject::Ctor(System::String* name, Array<System::Type*>* components)
{
    Internal_CreateGameObject(this, name);
    // The loop would dereference the array, so null is turned into a managed exception first. By
    // then the engine object has been created. An empty array passes and adds nothing.
    if (components == nullptr)
        RaiseNullReference();
    // Adds in array order and drops the returned components; a type listed twice is requested
    // twice.
    for (System::Type* type : *components)
        AddComponent(type);
}

// Static, so the new object is an explicit parameter and appears in the signature text, unlike the
// receiver of the instance calls below.
void GameObject::Internal_CreateGameObject(GameObject* mono, System::String* name)
{
    ICALL("RovedEngine.GameObject::Internal_CreateGameObject(RovedEngine.GameObject,System.String)",
          void(GameObject*, System::String*))
    (mono, name);
}

// The engine function has another name, Internal_AddComponentWithType, while Describe registers
// this method as AddComponent. Renaming one side must leave the other alone.
Component* GameObject::AddComponent(System::Type* componentType)
{
    return ICALL("RovedEngine.GameObject::Internal_AddComponentWithType(System.Type)",
                 Component * (GameObject*, System::Type*))(this, componentType);
}

Component* GameObject::GetComponent(System::Type* type)
{
    return ICALL("RovedEngine.GameObject::GetComponent(System.Type)", Component * (GameObject*, System::Type*))(this,
                                                                                                                type);
}

// Returns nothing: the pointer is passed on as given, and the caller picks up the component from
// its own memory. The text calls it System.IntPtr, which is void* here.
void GameObject::GetComponentFastPath(System::Type* type, void* oneFurtherThanResultValue)
{
    ICALL("RovedEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)",
          void(GameObject*, System::Type*, void*))
    (this, type, oneFurtherThanResultValue);
}

Component* GameObject::GetComponentInChildren(System::Type* type, bool includeInactive)
{
    return ICALL("RovedEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)",
                 Component * (GameObject*, System::Type*, bool))(this, type, includeInactive);
}

Component* GameObject::GetComponentInParent(System::Type* type)
{
    return ICALL("RovedEngine.GameObject::GetComponentInParent(System.Type)",
                 Component * (GameObject*, System::Type*))(this, type);
}

// Four bools in a row are easy to swap, and the order is array type, recursive, inactive, reverse.
// The three callers in this class pass false for the first and null for resultList, and use the
// returned array. It is typed as plain System::Array, so they convert it with AsComponentArray.
System::Array* GameObject::GetComponentsInternal(System::Type* type, bool useSearchTypeAsArrayReturnType,
                                                 bool recursive, bool includeInactive, bool reverse,
                                                 System::Object* resultList)
{
    return ICALL("RovedEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,"
                 "System.Boolean,System.Boolean,System.Object)",
                 System::Array * (GameObject*, System::Type*, bool, bool, bool, bool, System::Object*))(
        this, type, useSearchTypeAsArrayReturnType, recursive, includeInactive, reverse, resultList);
}

// Narrows the untyped array to the one the public methods return. This relies on callers passing
// false for useSearchTypeAsArrayReturnType, so that the elements are typed as Component and not as
// the searched type.
Array<Component*>* GameObject::AsComponentArray(System::Array* result)
{
    return Cast<Array<Component*>>(result);
}

// Not recursive, so only this object is searched, and includeInactive is fixed at true so that its
// own active state doesn't filter the result.
Array<Component*>* GameObject::GetComponents(System::Type* type)
{
    return AsComponentArray(GetComponentsInternal(type, false, false, true, false, nullptr));
}

Array<Component*>* GameObject::GetComponentsInChildren(System::Type* type, bool includeInactive)
{
    return AsComponentArray(GetComponentsInternal(type, false, true, includeInactive, false, nullptr));
}

// Differs from GetComponentsInChildren only in the reverse flag. With includeInactive false, this
// sends false, true, false, true and the children's version sends false, true, false, false.
Array<Component*>* GameObject::GetComponentsInParent(System::Type* type, bool includeInactive)
{
    return AsComponentArray(GetComponentsInternal(type, false, true, includeInactive, true, nullptr));
}

// The text shows empty parentheses although the native signature takes a GameObject*: that
// argument is the receiver.
Transform* GameObject::get_transform()
{
    return ICALL("RovedEngine.GameObject::get_transform()", Transform * (GameObject*))(this);
}

int32_t GameObject::get_layer()
{
    return ICALL("RovedEngine.GameObject::get_layer()", int32_t(GameObject*))(this);
}

void GameObject::set_layer(int32_t value)
{
    ICALL("RovedEngine.GameObject::set_layer(System.Int32)", void(GameObject*, int32_t))(this, value);
}

void GameObject::SetActive(bool value)
{
    ICALL("RovedEngine.GameObject::SetActive(System.Boolean)", void(GameObject*, bool))(this, value);
}

bool GameObject::get_activeSelf()
{
    return ICALL("RovedEngine.GameObject::get_activeSelf()", bool(GameObject*))(this);
}

bool GameObject::get_activeInHierarchy()
{
    return ICALL("RovedEngine.GameObject::get_activeInHierarchy()", bool(GameObject*))(this);
}

System::String* GameObject::get_tag()
{
    return ICALL("RovedEngine.GameObject::get_tag()", System::String * (GameObject*))(this);
}

void GameObject::set_tag(System::String* value)
{
    ICALL("RovedEngine.GameObject::set_tag(System.String)", void(GameObject*, System::String*))(this, value);
}

void GameObject::SendMessage(System::String* methodName, System::Object* value, SendMessageOptions options)
{
    ICALL("RovedEngine.GameObject::SendMessage(System.String,System.Object,RovedEngine.SendMessageOptions)",
          void(GameObject*, System::String*, System::Object*, SendMessageOptions))
    (this, methodName, value, options);
}

// Static, so no receiver is passed and the name is the only argument.
GameObject* GameObject::Find(System::String* name)
{
    return ICALL("RovedEngine.GameObject::Find(System.String)", GameObject * (System::String*))(name);
}

// A method missing from this list isn't published here, and the strings given are the names
// managed code sees, so they must stay as they are even if the C++ method is renamed.
void GameObject::Describe(ClassBuilder<GameObject>& c)
{
    using Self = GameObject;
    using String = System::String;
    using Type = System::Type;
    // The static_casts choose one overload each; without them the address of an overloaded method
    // such as SendMessage, registered three times, would be ambiguous. A new overload needs its
    // own entry with its exact parameter types. GetComponentFastPath, GetComponentsInternal and
    // Internal_CreateGameObject are marked private, as they serve other methods and aren't meant
    // for scripts to call directly.
    c.Name("RovedEngine", "GameObject")
        .Parent<Object>()
        .Sealed()
        .Constructor<static_cast<void (Self::*)(String*)>(&Self::Ctor)>()
        .Constructor<static_cast<void (Self::*)()>(&Self::Ctor)>()
        .Constructor<static_cast<void (Self::*)(String*, Array<Type*>*)>(&Self::Ctor)>()
        .Method<static_cast<Component* (Self::*)(Type*)>(&Self::AddComponent)>("AddComponent")
        .GenericMethodDefinition("AddComponent", 0)
        .Method<static_cast<Component* (Self::*)(Type*)>(&Self::GetComponent)>("GetComponent")
        .GenericMethodDefinition("GetComponent", 0)
        .Method<&Self::GetComponentFastPath>("GetComponentFastPath", kMethodPrivate)
        .Method<static_cast<Component* (Self::*)(Type*, bool)>(&Self::GetComponentInChildren)>("GetComponentInChildren")
        .Method<static_cast<Component* (Self::*)(Type*)>(&Self::GetComponentInChildren)>("GetComponentInChildren")
        .Method<&Self::GetComponentInParent>("GetComponentInParent")
        .Method<static_cast<Array<Component*>* (Self::*)(Type*)>(&Self::GetComponents)>("GetComponents")
        .GenericMethodDefinition("GetComponents", 0)
        .Method<static_cast<Array<Component*>* (Self::*)(Type*, bool)>(&Self::GetComponentsInChildren)>(
            "GetComponentsInChildren")
        .Method<static_cast<Array<Component*>* (Self::*)(Type*)>(&Self::GetComponentsInChildren)>(
            "GetComponentsInChildren")
        .Method<static_cast<Array<Component*>* (Self::*)(Type*, bool)>(&Self::GetComponentsInParent)>(
            "GetComponentsInParent")
        .Method<static_cast<Array<Component*>* (Self::*)(Type*)>(&Self::GetComponentsInParent)>("GetComponentsInParent")
        .Method<&Self::GetComponentsInternal>("GetComponentsInternal", kMethodPrivate)
        .Method<&Self::get_transform>("get_transform")
        .Method<&Self::get_layer>("get_layer")
        .Method<&Self::set_layer>("set_layer")
        .Method<&Self::SetActive>("SetActive")
        .Method<&Self::get_activeSelf>("get_activeSelf")
        .Method<&Self::get_activeInHierarchy>("get_activeInHierarchy")
        .Method<&Self::get_tag>("get_tag")
        .Method<&Self::set_tag>("set_tag")
        .Method<&Self::get_gameObject>("get_gameObject")
        .Method<static_cast<void (Self::*)(String*, System::Object*, SendMessageOptions)>(&Self::SendMessage)>(
            "SendMessage")
        .Method<static_cast<void (Self::*)(String*, System::Object*)>(&Self::SendMessage)>("SendMessage")
        .Method<static_cast<void (Self::*)(String*, SendMessageOptions)>(&Self::SendMessage)>("SendMessage")
        .Method<&Self::Find>("Find")
        .Method<&Self::Internal_CreateGameObject>("Internal_CreateGameObject", kMethodPrivate);
}
} // namespace RovedEngine
