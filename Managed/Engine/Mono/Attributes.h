#pragma once

// The attribute classes of the engine API. They carry data only: the engine, its
// serializer and the managed runtime find them by class and read what they hold.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
// A serialized field an editor would not show.
struct HideInInspector : System::Attribute
{
    static void Describe(ri2var::ClassBuilder<HideInInspector>& c);
};

// On a script's image-effect method: the effect runs before transparent geometry.
struct ImageEffectOpaque : System::Attribute
{
    static void Describe(ri2var::ClassBuilder<ImageEffectOpaque>& c);
};

// On a script's image-effect method: the effect turns its input to low dynamic range.
struct ImageEffectTransformsToLDR : System::Attribute
{
    static void Describe(ri2var::ClassBuilder<ImageEffectTransformsToLDR>& c);
};

struct StructAlignmentAttribute : System::Attribute
{
    int32_t alignment;

    void Ctor() { alignment = 1; }
    static void Describe(ri2var::ClassBuilder<StructAlignmentAttribute>& c);
};

// The base of the application's own field attributes.
struct InspectorPropertyAttribute : System::Attribute
{
    void Ctor() {}
    static void Describe(ri2var::ClassBuilder<InspectorPropertyAttribute>& c);
};

// A field whose inspector value is limited to [min, max].
struct InspectorRangeAttribute : InspectorPropertyAttribute
{
    float min;
    float max;

    void Ctor(float minimum, float maximum)
    {
        InspectorPropertyAttribute::Ctor();
        min = minimum;
        max = maximum;
    }
    static void Describe(ri2var::ClassBuilder<InspectorRangeAttribute>& c);
};

// The component classes a script needs on its game object (null slots name none);
// the engine's required-components lookup reads the three slots in order.
struct RequiresComponentsAttribute : System::Attribute
{
    System::Type* m_Type0;
    System::Type* m_Type1;
    System::Type* m_Type2;

    void Ctor(System::Type* requiredType) { m_Type0 = requiredType; }
    void Ctor(System::Type* type0, System::Type* type1, System::Type* type2)
    {
        m_Type0 = type0;
        m_Type1 = type1;
        m_Type2 = type2;
    }
    System::Type* get_requiredType() { return m_Type0; }
    static void Describe(ri2var::ClassBuilder<RequiresComponentsAttribute>& c);
};

// One component class a script needs on its game object; the required-components
// lookup adds it after the classes of the three-slot form.
struct RequiredComponentAttribute : System::Attribute
{
    System::Type* requiredType;

    void Ctor(System::Type* type) { requiredType = type; }
    static void Describe(ri2var::ClassBuilder<RequiredComponentAttribute>& c);
};

// A private field that is serialized.
struct SerializeField : System::Attribute
{
    static void Describe(ri2var::ClassBuilder<SerializeField>& c);
};

// Obsolete: serializes every private field of the class.
struct SerializePrivateVariables : System::Attribute
{
    static void Describe(ri2var::ClassBuilder<SerializePrivateVariables>& c);
};

struct SharedBetweenAnimatorsAttribute : System::Attribute
{
    static void Describe(ri2var::ClassBuilder<SharedBetweenAnimatorsAttribute>& c);
};

// A remote-procedure method of the legacy networking.
struct RPC : System::Attribute
{
    static void Describe(ri2var::ClassBuilder<RPC>& c);
};

namespace Serialization
{
// A serialized field's earlier name: data saved under it is read into the field.
struct FormerlySerializedAsAttribute : System::Attribute
{
    System::String* m_oldName;

    void Ctor(System::String* oldName) { m_oldName = oldName; }
    System::String* get_formerName() { return m_oldName; }
    static void Describe(ri2var::ClassBuilder<FormerlySerializedAsAttribute>& c);
};
} // namespace Serialization
} // namespace RovedEngine
