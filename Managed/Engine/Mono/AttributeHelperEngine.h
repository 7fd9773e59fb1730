#pragma once

// The script-attribute questions the engine asks by name when it adds a script
// component: which base class admits one instance per game object, which
// components the script needs beside it, and whether it runs outside play mode.
// Also the remaining marker attributes of the engine API.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "Managed/Engine/BaseClasses/ComponentAttributes.h"
#include "Managed/Engine/Mono/Attributes.h"

namespace RovedEngine
{
struct AttributeHelperEngine : System::Object
{
    // Of the class and its bases below MonoBehaviour, the one nearest to
    // MonoBehaviour that carries SingleInstanceComponentAttribute itself; null when none.
    static System::Type* GetParentTypeDisallowingMultipleInclusion(System::Type* type);
    // The types the class and its bases name in RequiresComponentsAttribute, or null.
    static ri2var::Array<System::Type*>* GetRequiredComponents(System::Type* klass);
    // The class or a base below MonoBehaviour carries RunsInEditModeAttribute.
    static bool CheckIsEditorScript(System::Type* klass);

    static void Describe(ri2var::ClassBuilder<AttributeHelperEngine>& c);
};

// On an assembly: it belongs to the editor, not to the player.
struct AssemblyIsEditorAssembly : System::Attribute
{
    void Ctor() {}
    static void Describe(ri2var::ClassBuilder<AssemblyIsEditorAssembly>& c);
};

// The source text of a parameter's default value ("null", "0", "true", ...).
struct DefaultArgumentTextAttribute : System::Attribute
{
    System::String* m_Text;

    void Ctor(System::String* text) { m_Text = text; }
    System::String* get_Text() { return m_Text; }
    // Another instance of this class (or a subclass) with an equal text; two null texts are equal.
    bool Equals(System::Object* other);
    int32_t GetHashCode();
    static void Describe(ri2var::ClassBuilder<DefaultArgumentTextAttribute>& c);
};

// Keeps a member out of the API documentation.
struct DocsExclusionAttribute : System::Attribute
{
    void Ctor() {}
    static void Describe(ri2var::ClassBuilder<DocsExclusionAttribute>& c);
};
} // namespace RovedEngine
