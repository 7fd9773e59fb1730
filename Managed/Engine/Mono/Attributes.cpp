/*
 * Registers the engine's attribute classes with the managed runtime. Each Describe fills only the
 * builder it is handed: a namespace and name, a base class, and whatever fields, constructors and
 * accessors the attribute has. Attributes without data register little more than name and base,
 * since their presence is all they say. The functions share no state and do not call each other.
 */
#include "Managed/Engine/Mono/Attributes.h"

using namespace ri2var;

namespace RovedEngine
{
void HideInInspector::Describe(ClassBuilder<HideInInspector>& c)
{
    c.Name("RovedEngine", "HideInInspector").Parent<System::Attribute>().Sealed();
}

void ImageEffectOpaque::Describe(ClassBuilder<ImageEffectOpaque>& c)
{
    c.Name("RovedEngine", "ImageEffectOpaque").Parent<System::Attribute>().Sealed();
}

void ImageEffectTransformsToLDR::Describe(ClassBuilder<ImageEffectTransformsToLDR>& c)
{
    c.Name("RovedEngine", "ImageEffectTransformsToLDR").Parent<System::Attribute>().Sealed();
}

void StructAlignmentAttribute::Describe(ClassBuilder<StructAlignmentAttribute>& c)
{
    using Self = StructAlignmentAttribute;
    // The constructor takes no argument and sets alignment to 1, so another value has to be
    // written to the field afterwards.
    c.Name("RovedEngine", "StructAlignmentAttribute")
        .Parent<System::Attribute>()
        .Sealed()
        .RI2VAR_FIELD(alignment)
        .Constructor<&Self::Ctor>();
}

void InspectorPropertyAttribute::Describe(ClassBuilder<InspectorPropertyAttribute>& c)
{
    using Self = InspectorPropertyAttribute;
    // Left unsealed, because InspectorRangeAttribute derives from it.
    c.Name("RovedEngine", "InspectorPropertyAttribute").Parent<System::Attribute>().Constructor<&Self::Ctor>();
}

void InspectorRangeAttribute::Describe(ClassBuilder<InspectorRangeAttribute>& c)
{
    using Self = InspectorRangeAttribute;
    // The parent is InspectorPropertyAttribute rather than System::Attribute, matching the C++
    // base, so a range also counts as an instance of that class.
    c.Name("RovedEngine", "InspectorRangeAttribute")
        .Parent<InspectorPropertyAttribute>()
        .RI2VAR_FIELD(min)
        .RI2VAR_FIELD(max)
        .Constructor<&Self::Ctor>();
}

void RequiresComponentsAttribute::Describe(ClassBuilder<RequiresComponentsAttribute>& c)
{
    using Self = RequiresComponentsAttribute;
    // Ctor is overloaded, so each form is picked by its full signature; a plain &Self::Ctor would
    // be ambiguous. GetRequiredComponents reads the three fields directly, while get_requiredType
    // gives the first slot alone.
    c.Name("RovedEngine", "RequiresComponentsAttribute")
        .Parent<System::Attribute>()
        .RI2VAR_FIELD(m_Type0)
        .RI2VAR_FIELD(m_Type1)
        .RI2VAR_FIELD(m_Type2)
        .Constructor<Overload<Self, void(System::Type*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::Type*, System::Type*, System::Type*)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_requiredType);
}

void RequiredComponentAttribute::Describe(ClassBuilder<RequiredComponentAttribute>& c)
{
    using Self = RequiredComponentAttribute;
    // Holds a single type in a public field, which GetRequiredComponents reads without an
    // accessor. A class that carries this attribute never takes the three-slot short cut there.
    c.Name("RovedEngine", "RequiredComponentAttribute")
        .Parent<System::Attribute>()
        .RI2VAR_FIELD(requiredType)
        .Constructor<&Self::Ctor>();
}

void SerializeField::Describe(ClassBuilder<SerializeField>& c)
{
    c.Name("RovedEngine", "SerializeField").Parent<System::Attribute>().Sealed();
}

void SerializePrivateVariables::Describe(ClassBuilder<SerializePrivateVariables>& c)
{
    // The class carries an attribute of its own: ObsoleteAttribute, with the message that points
    // users to SerializeField.
    c.Name("RovedEngine", "SerializePrivateVariables")
        .Parent<System::Attribute>()
        .Sealed()
        .ClassAttribute<System::ObsoleteAttribute>(
            "Use SerializeField on the private variables that you want to be serialized instead");
}

void SharedBetweenAnimatorsAttribute::Describe(ClassBuilder<SharedBetweenAnimatorsAttribute>& c)
{
    c.Name("RovedEngine", "SharedBetweenAnimatorsAttribute").Parent<System::Attribute>().Sealed();
}

void RPC::Describe(ClassBuilder<RPC>& c)
{
    c.Name("RovedEngine", "RPC").Parent<System::Attribute>().Sealed();
}

namespace Serialization
{
void FormerlySerializedAsAttribute::Describe(ClassBuilder<FormerlySerializedAsAttribute>& c)
{
    using Self = FormerlySerializedAsAttribute;
    // Registered under the nested Serialization namespace, which has to match the C++ one in the
    // managed name. The field is private to managed code, and get_formerName reads it.
    c.Name("RovedEngine.Serialization", "FormerlySerializedAsAttribute")
        .Parent<System::Attribute>()
        .Sealed()
        .RI2VAR_FIELD(m_oldName, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_formerName);
}
} // namespace Serialization
} // namespace RovedEngine
