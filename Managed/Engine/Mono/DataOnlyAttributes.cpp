/*
 * Registers attributes that only hold constructor arguments, together with three sealed markers
 * that hold nothing. Each Describe works on its own builder and depends on no other. Behaviour
 * beyond storage is limited to TypeRuleAttribute, whose ToString returns its stored text.
 */
#include "Managed/Engine/Mono/DataOnlyAttributes.h"

using namespace ri2var;

namespace RovedEngine
{
void InspectorTooltipAttribute::Describe(ClassBuilder<InspectorTooltipAttribute>& c)
{
    using Self = InspectorTooltipAttribute;
    c.Name("RovedEngine", "InspectorTooltipAttribute")
        .Parent<System::Attribute>()
        .Sealed()
        .RI2VAR_FIELD(text)
        .Constructor<&Self::Ctor>();
}

void InspectorSpaceAttribute::Describe(ClassBuilder<InspectorSpaceAttribute>& c)
{
    using Self = InspectorSpaceAttribute;
    // Both constructors share the name Ctor, so Overload selects each by signature. The one
    // without arguments sets size to 8, the other stores what it is given.
    c.Name("RovedEngine", "InspectorSpaceAttribute")
        .Parent<System::Attribute>()
        .RI2VAR_FIELD(size)
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(float)>(&Self::Ctor)>();
}

void InspectorIntPairAttribute::Describe(ClassBuilder<InspectorIntPairAttribute>& c)
{
    using Self = InspectorIntPairAttribute;
    c.Name("RovedEngine", "InspectorIntPairAttribute")
        .Parent<System::Attribute>()
        .RI2VAR_FIELD(first)
        .RI2VAR_FIELD(second)
        .Constructor<&Self::Ctor>();
}

void TypeRuleAttribute::Describe(ClassBuilder<TypeRuleAttribute>& c)
{
    using Self = TypeRuleAttribute;
    // ToString is registered as an override, so a call through System::Object also gives the rule
    // text; it returns the stored pointer, null included.
    c.Name("RovedEngine", "TypeRuleAttribute")
        .Parent<System::Attribute>()
        .RI2VAR_FIELD(rule)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(ToString);
}

void DirectInternalCallAttribute::Describe(ClassBuilder<DirectInternalCallAttribute>& c)
{
    // A marker without fields or a registered constructor; the same holds for the two classes
    // below.
    c.Name("RovedEngine", "DirectInternalCallAttribute").Parent<System::Attribute>().Sealed();
}

void WritableArgumentAttribute::Describe(ClassBuilder<WritableArgumentAttribute>& c)
{
    c.Name("RovedEngine", "WritableArgumentAttribute").Parent<System::Attribute>().Sealed();
}

void EngineInterfaceMemberAttribute::Describe(ClassBuilder<EngineInterfaceMemberAttribute>& c)
{
    c.Name("RovedEngine", "EngineInterfaceMemberAttribute").Parent<System::Attribute>().Sealed();
}
} // namespace RovedEngine
