#pragma once

// Attributes that carry data only: inspector decorations of serialized fields, a
// type rule, and the markers the attribute tables put on members of the engine
// interface. Constructing one stores its arguments and nothing else.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
// The help text of a serialized field.
struct InspectorTooltipAttribute : System::Attribute
{
    System::String* text;

    void Ctor(System::String* tooltip) { text = tooltip; }
    static void Describe(ri2var::ClassBuilder<InspectorTooltipAttribute>& c);
};

// Blank space above a field in the inspector.
struct InspectorSpaceAttribute : System::Attribute
{
    static constexpr float kDefaultSize = 8.0f;

    float size;

    void Ctor() { size = kDefaultSize; }
    void Ctor(float spaceSize) { size = spaceSize; }
    static void Describe(ri2var::ClassBuilder<InspectorSpaceAttribute>& c);
};

// Two integers for the inspector (the application uses (3, 10)).
struct InspectorIntPairAttribute : System::Attribute
{
    int32_t first;
    int32_t second;

    void Ctor(int32_t firstValue, int32_t secondValue)
    {
        first = firstValue;
        second = secondValue;
    }
    static void Describe(ri2var::ClassBuilder<InspectorIntPairAttribute>& c);
};

// A rule by name; its text is what ToString gives.
struct TypeRuleAttribute : System::Attribute
{
    System::String* rule;

    void Ctor(System::String* ruleName) { rule = ruleName; }
    System::String* ToString() { return rule; }
    static void Describe(ri2var::ClassBuilder<TypeRuleAttribute>& c);
};

// Carried by every internal-call wrapper method.
struct DirectInternalCallAttribute : System::Attribute
{
    static void Describe(ri2var::ClassBuilder<DirectInternalCallAttribute>& c);
};

// Carried by the members whose argument the engine writes back.
struct WritableArgumentAttribute : System::Attribute
{
    static void Describe(ri2var::ClassBuilder<WritableArgumentAttribute>& c);
};

// Put beside DirectInternalCallAttribute on members of the engine interface.
struct EngineInterfaceMemberAttribute : System::Attribute
{
    static void Describe(ri2var::ClassBuilder<EngineInterfaceMemberAttribute>& c);
};
} // namespace RovedEngine
