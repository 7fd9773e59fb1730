#include "Managed/Engine/BaseClasses/GameObject.h"

#include "Managed/Engine/Mono/AttributeHelperEngine.h"
using namespace ri2var;

namespace RovedEngine
{
void GameObject::Ctor(System::String* name)
{
    Internal_CreateGameObject(this, name);
}

void GameObject::Ctor(System::String* name, Array<System::Type*>* components)
{
    Internal_CreateGameObject(this, name);
    if (components == nullptr)
        RaiseNullReference();
    for (System::Type* type : *components)
        AddComponent(type);
}

Array<Component*>* GameObject::AsComponentArray(System::Array* result)
{
    return Cast<Array<Component*>>(result);
}

Array<Component*>* GameObject::GetComponents(System::Type* type)
{
    return AsComponentArray(GetComponentsInternal(type, false, false, true, false, nullptr));
}

Array<Component*>* GameObject::GetComponentsInChildren(System::Type* type, bool includeInactive)
{
    return AsComponentArray(GetComponentsInternal(type, false, true, includeInactive, false, nullptr));
}

Array<Component*>* GameObject::GetComponentsInParent(System::Type* type, bool includeInactive)
{
    return AsComponentArray(GetComponentsInternal(type, false, true, includeInactive, true, nullptr));
}

void GameObject::Describe(ClassBuilder<GameObject>& c)
{
    using Self = GameObject;
    using String = System::String;
    using Type = System::Type;
    c.Name("RovedEngine", "GameObject")
        .Parent<Object>()
        .Sealed()
        .Constructor<Overload<Self, void(String*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(String*, Array<Type*>*)>(&Self::Ctor)>()
        .RI2VAR_OVERLOAD(AddComponent, Component * (Type*))
        .GenericMethodDefinition("AddComponent", 0)
        .RI2VAR_OVERLOAD(GetComponent, Component * (Type*))
        .GenericMethodDefinition("GetComponent", 0)
        .RI2VAR_METHOD(GetComponentFastPath, kMethodPrivate)
        .RI2VAR_OVERLOAD(GetComponentInChildren, Component * (Type*, bool))
        .RI2VAR_OVERLOAD(GetComponentInChildren, Component * (Type*))
        .GenericMethodDefinition("GetComponentInChildren", 0)
        .GenericMethodDefinition("GetComponentInChildren", 1)
        .RI2VAR_OVERLOAD(GetComponentInParent, Component * (Type*))
        .GenericMethodDefinition("GetComponentInParent", 0)
        .RI2VAR_OVERLOAD(GetComponents, Array<Component*> * (Type*))
        .GenericMethodDefinition("GetComponents", 0)
        .GenericMethodDefinition("GetComponents", 1)
        .RI2VAR_OVERLOAD(GetComponentsInChildren, Array<Component*> * (Type*, bool))
        .RI2VAR_OVERLOAD(GetComponentsInChildren, Array<Component*> * (Type*))
        .GenericMethodDefinition("GetComponentsInChildren", 0)
        .GenericMethodDefinition("GetComponentsInChildren", 1)
        .GenericMethodDefinition("GetComponentsInChildren", 2)
        .RI2VAR_OVERLOAD(GetComponentsInParent, Array<Component*> * (Type*, bool))
        .RI2VAR_OVERLOAD(GetComponentsInParent, Array<Component*> * (Type*))
        .GenericMethodDefinition("GetComponentsInParent", 1)
        .GenericMethodDefinition("GetComponentsInParent", 2)
        .RI2VAR_METHOD(GetComponentsInternal, kMethodPrivate)
        .RI2VAR_METHOD(get_transform)
        .RI2VAR_METHOD(get_layer)
        .RI2VAR_METHOD(set_layer)
        .RI2VAR_METHOD(SetActive)
        .RI2VAR_METHOD(get_activeSelf)
        .RI2VAR_METHOD(get_activeInHierarchy)
        .RI2VAR_METHOD(get_tag)
        .RI2VAR_METHOD(set_tag)
        .RI2VAR_METHOD(get_gameObject)
        .RI2VAR_OVERLOAD(SendMessage, void(String*, System::Object*, SendMessageOptions))
        .ParameterAttribute<DefaultArgumentTextAttribute>(2, "SendMessageOptions.RequireReceiver")
        .RI2VAR_OVERLOAD(SendMessage, void(String*, System::Object*))
        .RI2VAR_OVERLOAD(SendMessage, void(String*, SendMessageOptions))
        .RI2VAR_METHOD(Find)
        .RI2VAR_METHOD(Internal_CreateGameObject, kMethodPrivate);
}
} // namespace RovedEngine
