#include "Managed/Engine/BaseClasses/Component.h"

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/AttributeHelperEngine.h"

using namespace ri2var;

namespace RovedEngine
{
void Describe(ClassBuilder<SendMessageOptions>& c)
{
    c.Name("RovedEngine", "SendMessageOptions");
}

GameObject* Component::RequireGameObject()
{
    return &*get_gameObject();
}

Component* Component::GetComponent(System::Type* type)
{
    return RequireGameObject()->GetComponent(type);
}

Component* Component::GetComponentInChildren(System::Type* type, bool includeInactive)
{
    return RequireGameObject()->GetComponentInChildren(type, includeInactive);
}

Array<Component*>* Component::GetComponentsInChildren(System::Type* type, bool includeInactive)
{
    return RequireGameObject()->GetComponentsInChildren(type, includeInactive);
}

Component* Component::GetComponentInParent(System::Type* type)
{
    return RequireGameObject()->GetComponentInParent(type);
}

Array<Component*>* Component::GetComponentsInParent(System::Type* type, bool includeInactive)
{
    return RequireGameObject()->GetComponentsInParent(type, includeInactive);
}

Array<Component*>* Component::GetComponents(System::Type* type)
{
    return RequireGameObject()->GetComponents(type);
}

System::String* Component::get_tag()
{
    return RequireGameObject()->get_tag();
}

void Component::set_tag(System::String* value)
{
    RequireGameObject()->set_tag(value);
}

void Component::Describe(ClassBuilder<Component>& c)
{
    using Self = Component;
    using String = System::String;
    using Type = System::Type;
    using Options = SendMessageOptions;
    c.Name("RovedEngine", "Component")
        .Parent<Object>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_transform)
        .RI2VAR_METHOD(get_gameObject)
        .RI2VAR_OVERLOAD(GetComponent, Self * (Type*))
        .RI2VAR_OVERLOAD(GetComponent, Self * (String*))
        .RI2VAR_METHOD(GetComponentFastPath, kMethodPrivate)
        .GenericMethodDefinition("GetComponent", 0)
        .RI2VAR_OVERLOAD(GetComponentInChildren, Self * (Type*, bool))
        .RI2VAR_OVERLOAD(GetComponentInChildren, Self * (Type*))
        .GenericMethodDefinition("GetComponentInChildren", 0)
        .GenericMethodDefinition("GetComponentInChildren", 1)
        .RI2VAR_OVERLOAD(GetComponentsInChildren, Array<Self*> * (Type*, bool))
        .RI2VAR_OVERLOAD(GetComponentsInChildren, Array<Self*> * (Type*))
        .GenericMethodDefinition("GetComponentsInChildren", 0)
        .GenericMethodDefinition("GetComponentsInChildren", 1)
        .GenericMethodDefinition("GetComponentsInChildren", 2)
        .RI2VAR_OVERLOAD(GetComponentInParent, Self * (Type*))
        .GenericMethodDefinition("GetComponentInParent", 0)
        .RI2VAR_OVERLOAD(GetComponentsInParent, Array<Self*> * (Type*, bool))
        .RI2VAR_OVERLOAD(GetComponentsInParent, Array<Self*> * (Type*))
        .GenericMethodDefinition("GetComponentsInParent", 0)
        .GenericMethodDefinition("GetComponentsInParent", 1)
        .GenericMethodDefinition("GetComponentsInParent", 2)
        .RI2VAR_OVERLOAD(GetComponents, Array<Self*> * (Type*))
        .RI2VAR_OVERLOAD(GetComponents, void(Type*, System::Collections::Generic::List<Self*>*))
        .GenericMethodDefinition("GetComponents", 0)
        .GenericMethodDefinition("GetComponents", 1)
        .RI2VAR_METHOD(GetComponentsForListInternal, kMethodPrivate)
        .RI2VAR_METHOD(get_tag)
        .RI2VAR_METHOD(set_tag)
        .RI2VAR_METHOD(CompareTag)
        .RI2VAR_OVERLOAD(SendMessageUpwards, void(String*, System::Object*, Options))
        .ParameterAttribute<DefaultArgumentTextAttribute>(2, "SendMessageOptions.RequireReceiver")
        .RI2VAR_OVERLOAD(SendMessageUpwards, void(String*, System::Object*))
        .RI2VAR_OVERLOAD(SendMessageUpwards, void(String*))
        .RI2VAR_OVERLOAD(SendMessageUpwards, void(String*, Options))
        .RI2VAR_OVERLOAD(SendMessage, void(String*, System::Object*, Options))
        .ParameterAttribute<DefaultArgumentTextAttribute>(2, "SendMessageOptions.RequireReceiver")
        .RI2VAR_OVERLOAD(SendMessage, void(String*, System::Object*))
        .RI2VAR_OVERLOAD(SendMessage, void(String*))
        .RI2VAR_OVERLOAD(SendMessage, void(String*, Options))
        .RI2VAR_OVERLOAD(BroadcastMessage, void(String*, System::Object*, Options))
        .ParameterAttribute<DefaultArgumentTextAttribute>(2, "SendMessageOptions.RequireReceiver")
        .RI2VAR_OVERLOAD(BroadcastMessage, void(String*, System::Object*))
        .RI2VAR_OVERLOAD(BroadcastMessage, void(String*))
        .RI2VAR_OVERLOAD(BroadcastMessage, void(String*, Options));
}
} // namespace RovedEngine
