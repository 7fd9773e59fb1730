/*
 * Answers attribute questions about script classes by walking from a class up through its bases
 * and stopping before MonoBehaviour. Two of the queries share one chain builder and one attribute
 * test, and differ in which end of the chain they read first. The required-components query walks
 * by itself, because it gathers what the attributes hold as it goes. Nothing is kept between
 * calls, so each call repeats its reflection lookups. The rest registers the helper and three
 * attribute classes with the runtime, and compares attributes that hold a default-argument text.
 */
#include "Managed/Engine/Mono/AttributeHelperEngine.h"

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

#include <vector>

using namespace ri2var;

namespace RovedEngine
{
using System::Type;
using TypeArray = Array<Type*>;
using System::Collections::Generic::List;

namespace
{
// The class and its bases, most derived first, up to (not including) MonoBehaviour.
std::vector<Type*> ScriptClassChain(Type* type)
{
    // The end mark of the walk. The loop compares addresses, so it relies on the runtime giving
    // one Type object per class.
    Type* monoBehaviour = static_cast<Type*>(ClassGetSystemType(ClassOf<MonoBehaviour>()));
    std::vector<Type*> chain;
    // A null type, or MonoBehaviour itself, gives an empty chain. A class outside the
    // MonoBehaviour family is walked up to the root, where the base type is null.
    for (Type* t = type; t != nullptr && t != monoBehaviour; t = t->get_BaseType())
        chain.push_back(t);
    return chain;
}

template <typename A> bool CarriesOwnAttribute(Type* type)
{
    Type* attributeType = static_cast<Type*>(ClassGetSystemType(ClassOf<A>()));
    // The false leaves out inherited attributes, so a hit names the very class that declares the
    // attribute.
    return type->GetCustomAttributes(attributeType, false)->get_Length() > 0;
}

void AppendNonNull(List<Type*>* list, Type* type)
{
    if (type != nullptr)
        list->Add(type);
}
} // namespace

Type* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Type* type)
{
    const std::vector<Type*> chain = ScriptClassChain(type);
    // Reads the chain from the base end. With C : B : A : MonoBehaviour and the attribute on both
    // C and B, the chain is {C, B, A}, the walk tests A, then B, and returns B.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (CarriesOwnAttribute<SingleInstanceComponentAttribute>(*it))
            return *it;
    }
    return nullptr;
}

TypeArray* AttributeHelperEngine::GetRequiredComponents(Type* klass)
{
    if (klass == nullptr)
        return nullptr;
    Type* monoBehaviour = static_cast<Type*>(ClassGetSystemType(ClassOf<MonoBehaviour>()));
    Type* attributeType = static_cast<Type*>(ClassGetSystemType(ClassOf<RequiresComponentsAttribute>()));
    Type* singleType = static_cast<Type*>(ClassGetSystemType(ClassOf<RequiredComponentAttribute>()));
    List<Type*>* result = nullptr;
    for (Type* type = klass; type != nullptr && type != monoBehaviour;)
    {
        // Inherited attributes are left out because the loop visits the bases itself; otherwise a
        // base's entries would be added once more for each class derived from it.
        auto* attributes = Cast<Array<RequiresComponentsAttribute*>>(type->GetCustomAttributes(attributeType, false));
        auto* singles = Cast<Array<RequiredComponentAttribute*>>(type->GetCustomAttributes(singleType, false));
        // The short cut below also applies to a base reached from derived classes that carry
        // neither attribute, since result is still null then.
        Type* baseType = type->get_BaseType();
        // A script directly on MonoBehaviour with one attribute keeps the attribute's
        // three slots as they are, nulls included.
        if (result == nullptr && attributes->get_Length() == 1 && singles->get_Length() == 0 &&
            baseType == monoBehaviour)
        {
            RequiresComponentsAttribute* attribute = attributes->Data()[0];
            // One attribute (X, null, Y) gives {X, null, Y} here, but {X, Y} by the list path, so
            // callers must accept null entries.
            TypeArray* slots = NewArray<Type*>(3);
            slots->Data()[0] = attribute->m_Type0;
            slots->Data()[1] = attribute->m_Type1;
            slots->Data()[2] = attribute->m_Type2;
            return slots;
        }
        for (int32_t i = 0; i < attributes->get_Length(); ++i)
        {
            // The list is made at the first attribute found. Null therefore means no attribute at
            // all, while attributes that name no class give an empty array.
            if (result == nullptr)
                result = New<List<Type*>>();
            RequiresComponentsAttribute* attribute = attributes->Data()[i];
            AppendNonNull(result, attribute->m_Type0);
            AppendNonNull(result, attribute->m_Type1);
            AppendNonNull(result, attribute->m_Type2);
        }
        for (int32_t i = 0; i < singles->get_Length(); ++i)
        {
            if (result == nullptr)
                result = New<List<Type*>>();
            // Entries run from the most derived class upwards, and within one class the three-slot
            // attributes come first. Duplicates are kept.
            AppendNonNull(result, singles->Data()[i]->requiredType);
        }
        type = baseType;
    }
    return result != nullptr ? result->ToArray() : nullptr;
}

bool AttributeHelperEngine::CheckIsEditorScript(Type* klass)
{
    // Any hit decides the answer, so the order does not matter here; a null class has an empty
    // chain and gives false.
    for (Type* type : ScriptClassChain(klass))
    {
        if (CarriesOwnAttribute<RunsInEditModeAttribute>(type))
            return true;
    }
    return false;
}

void AttributeHelperEngine::Describe(ClassBuilder<AttributeHelperEngine>& c)
{
    using Self = AttributeHelperEngine;
    c.Name("RovedEngine", "AttributeHelperEngine")
        .Sealed()
        .RI2VAR_METHOD(GetParentTypeDisallowingMultipleInclusion)
        .RI2VAR_METHOD(GetRequiredComponents)
        .RI2VAR_METHOD(CheckIsEditorScript);
}

void AssemblyIsEditorAssembly::Describe(ClassBuilder<AssemblyIsEditorAssembly>& c)
{
    using Self = AssemblyIsEditorAssembly;
    c.Name("RovedEngine", "AssemblyIsEditorAssembly").Parent<System::Attribute>().Constructor<&Self::Ctor>();
}

bool DefaultArgumentTextAttribute::Equals(System::Object* other)
{
    // The null test comes first, and the class test must precede the cast that reads m_Text.
    if (other == nullptr || !ObjectIsInstanceOf(other, ClassOf<DefaultArgumentTextAttribute>()))
        return false;
    System::String* otherText = static_cast<DefaultArgumentTextAttribute*>(other)->m_Text;
    // With at least one text null, comparing the pointers is true only when both are null, so
    // StringEquals is reached with two real strings.
    if (m_Text == nullptr || otherText == nullptr)
        return m_Text == otherText;
    return StringEquals(m_Text, otherText);
}

int32_t DefaultArgumentTextAttribute::GetHashCode()
{
    return m_Text != nullptr ? StringHash(m_Text) : System::Object::GetHashCode();
}

void DefaultArgumentTextAttribute::Describe(ClassBuilder<DefaultArgumentTextAttribute>& c)
{
    using Self = DefaultArgumentTextAttribute;
    // The managed side sees m_Text as private, though the C++ member is public; get_Text is the
    // registered way to read it.
    c.Name("RovedEngine", "DefaultArgumentTextAttribute")
        .Parent<System::Attribute>()
        .RI2VAR_FIELD(m_Text, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Text)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(GetHashCode);
}

void DocsExclusionAttribute::Describe(ClassBuilder<DocsExclusionAttribute>& c)
{
    using Self = DocsExclusionAttribute;
    c.Name("RovedEngine", "DocsExclusionAttribute").Parent<System::Attribute>().Constructor<&Self::Ctor>();
}
} // namespace RovedEngine
