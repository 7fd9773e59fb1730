/*
 * Gives components their lookups, tags and messages, and registers Component and Transform with
 * the managed runtime. Calls take one of two routes. Lookups by type, and reading or setting the
 * tag, first fetch the owning game object through RequireGameObject and let it do the work. The
 * rest, such as lookup by name, CompareTag and the message calls, hand the component itself to an
 * engine function. No state is kept here, so each call asks the engine afresh.
 */
#include "Managed/Engine/Component.h"

#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/GameObject.h"

using namespace ri2var;

namespace RovedEngine
{
// A free function, since an enum can't hold a static Describe of its own. Only the type's name is
// registered here.
void Describe(ClassBuilder<SendMessageOptions>& c)
{
    c.Name("RovedEngine", "SendMessageOptions");
}

// Turns a null game object into a managed null-reference error before a member is called on it.
// Methods that go straight to the engine don't pass this check.
GameObject* Component::RequireGameObject()
{
    GameObject* gameObject = get_gameObject();
    if (gameObject == nullptr)
        RaiseNullReference();
    return gameObject;
}

Transform* Component::get_transform()
{
    // The text names the engine function by its managed signature and the second argument gives
    // its C++ type. The two must agree, parameter by parameter, or the arguments are passed
    // wrongly; change them together.
    return ICALL("RovedEngine.Component::get_transform()", Transform * (Component*))(this);
}

// May return null; code here that goes on to use the object calls RequireGameObject instead.
GameObject* Component::get_gameObject()
{
    return ICALL("RovedEngine.Component::get_gameObject()", GameObject * (Component*))(this);
}

// The type overload asks the game object, while the string overload below goes to the engine with
// the component. Only this one raises the null-reference error on this side.
Component* Component::GetComponent(System::Type* type)
{
    return RequireGameObject()->GetComponent(type);
}

Component* Component::GetComponent(System::String* type)
{
    return ICALL("RovedEngine.Component::GetComponent(System.String)", Component * (Component*, System::String*))(this,
                                                                                                                  type);
}

// The result doesn't come back as a return value: the raw pointer is passed on unchanged for the
// engine to use. The signature calls it System.IntPtr, which void* matches in size, and Describe
// registers the method as private.
void Component::GetComponentFastPath(System::Type* type, void* oneFurtherThanResultValue)
{
    ICALL("RovedEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)",
          void(Component*, System::Type*, void*))
    (this, type, oneFurtherThanResultValue);
}

Component* Component::GetComponentInChildren(System::Type* type, bool includeInactive)
{
    return RequireGameObject()->GetComponentInChildren(type, includeInactive);
}

Array<Component*>* Component::GetComponentsInChildren(System::Type* type, bool includeInactive)
{
    return RequireGameObject()->GetComponentsInChildren(type, includeInactive);
}

// Takes no includeInactive flag, unlike the plural form below, so a caller can't choose here
// whether inactive objects count.
Component* Component::GetComponentInParent(System::Type* type)
{
    return RequireGameObject()->GetComponentInParent(type);
}

Array<Component*>* Component::GetComponentsInParent(System::Type* type, bool includeInactive)
{
    return RequireGameObject()->GetComponentsInParent(type, includeInactive);
}

// Returns the game object's array, whereas the overload below takes the caller's list and returns
// nothing.
Array<Component*>* Component::GetComponents(System::Type* type)
{
    return RequireGameObject()->GetComponents(type);
}

void Component::GetComponents(System::Type* type, System::Collections::Generic::List<Component*>* results)
{
    GetComponentsForListInternal(type, results);
}

// The list travels as a plain object, so the compiler no longer checks its element type.
// GetComponents above is what ties it to a list of Component pointers; another caller would have
// to keep to that itself.
void Component::GetComponentsForListInternal(System::Type* searchType, System::Object* resultList)
{
    ICALL("RovedEngine.Component::GetComponentsForListInternal(System.Type,System.Object)",
          void(Component*, System::Type*, System::Object*))
    (this, searchType, resultList);
}

System::String* Component::get_tag()
{
    return RequireGameObject()->get_tag();
}

void Component::set_tag(System::String* value)
{
    RequireGameObject()->set_tag(value);
}

// Compares in the engine, without first fetching the tag as a managed string through get_tag.
bool Component::CompareTag(System::String* tag)
{
    return ICALL("RovedEngine.Component::CompareTag(System.String)", bool(Component*, System::String*))(this, tag);
}

// This and the two message methods below differ only in the engine function they name. The
// receiver method is given by name, and value and options pass through unchanged.
void Component::SendMessageUpwards(System::String* methodName, System::Object* value, SendMessageOptions options)
{
    ICALL("RovedEngine.Component::SendMessageUpwards(System.String,System.Object,RovedEngine.SendMessageOptions)",
          void(Component*, System::String*, System::Object*, SendMessageOptions))
    (this, methodName, value, options);
}

void Component::SendMessage(System::String* methodName, System::Object* value, SendMessageOptions options)
{
    ICALL("RovedEngine.Component::SendMessage(System.String,System.Object,RovedEngine.SendMessageOptions)",
          void(Component*, System::String*, System::Object*, SendMessageOptions))
    (this, methodName, value, options);
}

void Component::BroadcastMessage(System::String* methodName, System::Object* value, SendMessageOptions options)
{
    ICALL("RovedEngine.Component::BroadcastMessage(System.String,System.Object,RovedEngine.SendMessageOptions)",
          void(Component*, System::String*, System::Object*, SendMessageOptions))
    (this, methodName, value, options);
}

void Component::Describe(ClassBuilder<Component>& c)
{
    using Self = Component;
    using String = System::String;
    using Type = System::Type;
    using Options = SendMessageOptions;
    // An overloaded name has no single address, so each static_cast picks one overload by its
    // exact parameter list; a changed signature in the header must be changed here as well.
    // GetComponent therefore appears twice as a method, by type and by string, and once more as a
    // generic definition, which is given no C++ function. Parent<Object> means the engine's
    // Object, which is why the managed root is spelled System::Object in the message overloads.
    c.Name("RovedEngine", "Component")
        .Parent<Object>()
        .Constructor<&Self::Ctor>()
        .Method<&Self::get_transform>("get_transform")
        .Method<&Self::get_gameObject>("get_gameObject")
        .Method<static_cast<Self* (Self::*)(Type*)>(&Self::GetComponent)>("GetComponent")
        .Method<static_cast<Self* (Self::*)(String*)>(&Self::GetComponent)>("GetComponent")
        .Method<&Self::GetComponentFastPath>("GetComponentFastPath", kMethodPrivate)
        .GenericMethodDefinition("GetComponent", 0)
        .Method<static_cast<Self* (Self::*)(Type*, bool)>(&Self::GetComponentInChildren)>("GetComponentInChildren")
        .Method<static_cast<Self* (Self::*)(Type*)>(&Self::GetComponentInChildren)>("GetComponentInChildren")
        .Method<static_cast<Array<Self*>* (Self::*)(Type*, bool)>(&Self::GetComponentsInChildren)>(
            "GetComponentsInChildren")
        .Method<static_cast<Array<Self*>* (Self::*)(Type*)>(&Self::GetComponentsInChildren)>("GetComponentsInChildren")
        .Method<&Self::GetComponentInParent>("GetComponentInParent")
        .Method<static_cast<Array<Self*>* (Self::*)(Type*, bool)>(&Self::GetComponentsInParent)>(
            "GetComponentsInParent")
        .Method<static_cast<Array<Self*>* (Self::*)(Type*)>(&Self::GetComponentsInParent)>("GetComponentsInParent")
        .Method<static_cast<Array<Self*>* (Self::*)(Type*)>(&Self::GetComponents)>("GetComponents")
        .Method<static_cast<void (Self::*)(Type*, System::Collections::Generic::List<Self*>*)>(&Self::GetComponents)>(
            "GetComponents")
        .Method<&Self::GetComponentsForListInternal>("GetComponentsForListInternal", kMethodPrivate)
        .Method<&Self::get_tag>("get_tag")
        .Method<&Self::set_tag>("set_tag")
        .Method<&Self::CompareTag>("CompareTag")
        .Method<static_cast<void (Self::*)(String*, System::Object*, Options)>(&Self::SendMessageUpwards)>(
            "SendMessageUpwards")
        .Method<static_cast<void (Self::*)(String*, System::Object*)>(&Self::SendMessageUpwards)>("SendMessageUpwards")
        .Method<static_cast<void (Self::*)(String*)>(&Self::SendMessageUpwards)>("SendMessageUpwards")
        .Method<static_cast<void (Self::*)(String*, Options)>(&Self::SendMessageUpwards)>("SendMessageUpwards")
        .Method<static_cast<void (Self::*)(String*, System::Object*, Options)>(&Self::SendMessage)>("SendMessage")
        .Method<static_cast<void (Self::*)(String*, System::Object*)>(&Self::SendMessage)>("SendMessage")
        .Method<static_cast<void (Self::*)(String*)>(&Self::SendMessage)>("SendMessage")
        .Method<static_cast<void (Self::*)(String*, Options)>(&Self::SendMessage)>("SendMessage")
        .Method<static_cast<void (Self::*)(String*, System::Object*, Options)>(&Self::BroadcastMessage)>(
            "BroadcastMessage")
        .Method<static_cast<void (Self::*)(String*, System::Object*)>(&Self::BroadcastMessage)>("BroadcastMessage")
        .Method<static_cast<void (Self::*)(String*)>(&Self::BroadcastMessage)>("BroadcastMessage")
        .Method<static_cast<void (Self::*)(String*, Options)>(&Self::BroadcastMessage)>("BroadcastMessage");
}

// Only the name and the parent are registered: this chain adds no methods of Transform's own.
void Transform::Describe(ClassBuilder<Transform>& c)
{
    c.Name("RovedEngine", "Transform").Parent<Component>();
}
} // namespace RovedEngine
