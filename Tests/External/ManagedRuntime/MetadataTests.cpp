// What the registration facility records, as the engine finds it by name.

#include "External/ManagedRuntime/Collections.h"
#include "Tests/External/ManagedRuntime/TestClasses.h"
#include "Tests/Support/ProcessOfItsOwn.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace ri2var;
using namespace RuntimeTests;

namespace
{
class MetadataTest : public testing::Test
{
protected:
    // Runs once before the first test of the suite. The tests below that are not built on this
    // fixture start the runtime themselves, at the moment they need it.
    static void SetUpTestSuite() { EnsureRuntime(); }

    static Image* TestImage() { return OpenAssembly("RuntimeTests.dll"); }
};
} // namespace

TEST_F(MetadataTest, ClassesAreFoundByAssemblyNamespaceAndName)
{
    EXPECT_EQ(ClassFromName(TestImage(), "RuntimeTests", "Dog"), ClassOf<Dog>());
    EXPECT_EQ(ClassFromName(GetCorlibImage(), "System", "String"), ClassOf<System::String>());
    EXPECT_EQ(ClassFromName(TestImage(), "RuntimeTests", "Cat"), nullptr);
    // Dog exists, but a match needs the right namespace as well as the name. A lookup that finds
    // nothing gives null and raises nothing, as does opening an unknown assembly.
    EXPECT_EQ(ClassFromName(TestImage(), "Other", "Dog"), nullptr);
    EXPECT_EQ(OpenAssembly("Missing.dll"), nullptr);
    // Nested classes are reached through their outer class, not by name.
    EXPECT_EQ(ClassFromName(TestImage(), "", "Tail"), nullptr);
    // Asserted, not just expected, because the next line reads element 0.
    ASSERT_EQ(ClassOf<Animal>()->nestedTypes.size(), 1u);
    EXPECT_EQ(ClassOf<Animal>()->nestedTypes[0], ClassOf<Animal::Tail>());
    EXPECT_EQ(ClassOf<Animal::Tail>()->nestingClass, ClassOf<Animal>());
    EXPECT_EQ(ClassGetFullName(ClassOf<Animal::Tail>()), "RuntimeTests.Animal+Tail");
}

TEST_F(MetadataTest, ClassFlagsAndKinds)
{
    struct Case
    {
        Class* klass;
        bool valueType, isEnum, isInterface;
        int32_t kind;
    };
    // The kind does not follow from the flags alone. An enum has the kind of a plain value type,
    // not that of its underlying integer, and an interface has the kind of a class. A raw void* is
    // described as the IntPtr value type, and a constructed list has the generic instance kind
    // although it is an ordinary reference class.
    const Case cases[] = {
        {ClassOf<Animal>(), false, false, false, kTypeKindClass},
        {ClassOf<Point>(), true, false, false, kTypeKindValueType},
        {ClassOf<Colour>(), true, true, false, kTypeKindValueType},
        {ClassOf<IGreeter>(), false, false, true, kTypeKindClass},
        {ClassOf<int32_t>(), true, false, false, kTypeKindInt32},
        {ClassOf<System::String>(), false, false, false, kTypeKindString},
        {ClassOf<System::Object>(), false, false, false, kTypeKindObject},
        {ClassOf<void*>(), true, false, false, kTypeKindIntPtr},
        {ArrayClassGet(ClassOf<Animal>()), false, false, false, kTypeKindSzArray},
        {ClassOf<System::Collections::Generic::List<int32_t>>(), false, false, false, kTypeKindGenericInstance},
    };
    for (const Case& c : cases)
    {
        // Adds the class name to any failure in this round, since the expectations are the same
        // for every row.
        SCOPED_TRACE(ClassGetFullName(c.klass));
        EXPECT_EQ(c.klass->isValueType, c.valueType);
        EXPECT_EQ(c.klass->isEnum, c.isEnum);
        EXPECT_EQ(c.klass->isInterface, c.isInterface);
        EXPECT_EQ(c.klass->byvalType.kind, c.kind);
    }
    // The integer behind an enum is reached only through this link, because the enum's own kind
    // does not tell it.
    EXPECT_EQ(ClassOf<Colour>()->enumUnderlyingClass, ClassOf<int32_t>());
    EXPECT_NE(ClassOf<Animal>()->typeAttributes & kTypeSerializable, 0u);
    EXPECT_NE(ClassOf<IGreeter>()->typeAttributes & kTypeAbstract, 0u);
}

TEST_F(MetadataTest, FieldsKeepDeclarationOrderTypesFlagsAndAttributes)
{
    const Class* animal = ClassOf<Animal>();
    std::vector<std::string> names;
    for (const Field* field : animal->fields)
        names.push_back(field->name);
    // Static fields sit in the same list as instance fields, in the order they were declared. The
    // indexes used below rest on this order: 0 is m_Name, 1 is m_Legs, 2 is m_Position and 5 is
    // s_Count.
    EXPECT_EQ(names, (std::vector<std::string>{"m_Name", "m_Legs", "m_Position", "m_Colour", "m_Friend", "s_Count",
                                               "s_Shared"}));

    const Field* name = animal->fields[0];
    EXPECT_EQ(name->type->klass, ClassOf<System::String>());
    // The low three bits hold the access level as one number, so they are masked out and compared
    // whole. The static flag further down is a bit of its own and is tested with a plain mask.
    EXPECT_EQ(name->flags & 0x7, uint32_t(kFieldPublic));
    EXPECT_EQ(animal->fields[1]->flags & 0x7, uint32_t(kFieldPrivate));
    EXPECT_EQ(animal->fields[2]->type->klass, ClassOf<Point>());
    EXPECT_NE(animal->fields[5]->flags & kFieldStatic, 0u);
    // The metadata points at the C++ static itself, so a value read or written through the field
    // is the one the code uses; a copy would drift apart from it.
    EXPECT_EQ(animal->fields[5]->staticAddress, &Animal::s_Count);
    EXPECT_EQ(name->parent, animal);

    ASSERT_EQ(name->attributes.size(), 1u);
    EXPECT_TRUE(AttributesContain(name->attributes, ClassOf<Marker>()));
    // The search also accepts a base class: the field carries only a Marker, yet asking for
    // System::Attribute finds it.
    EXPECT_TRUE(AttributesContain(name->attributes, ClassOf<System::Attribute>()));
    EXPECT_FALSE(AttributesContain(animal->fields[1]->attributes, ClassOf<Marker>()));
    // An attribute instance is built by its constructor with the declared arguments.
    auto* marker = reinterpret_cast<Marker*>(CreateAttributeInstance(name->attributes[0]));
    EXPECT_EQ(marker->m_Value, 1);
    EXPECT_EQ(StringToUTF8(marker->m_Text), "name");
    auto* classMarker = reinterpret_cast<Marker*>(CreateAttributeInstance(animal->attributes[0]));
    EXPECT_EQ(StringToUTF8(classMarker->m_Text), "animal");
}

TEST_F(MetadataTest, MethodsRecordSignaturesFromTheCppDeclarations)
{
    const Class* animal = ClassOf<Animal>();
    const Method* add = OwnMethod(animal, "Add");
    // Asserted because every following line reads through the pointer.
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->IsStatic());
    EXPECT_EQ(add->returnType->klass, ClassOf<int32_t>());
    ASSERT_EQ(add->parameters.size(), 2u);
    EXPECT_EQ(add->parameters[0]->klass, ClassOf<int32_t>());
    EXPECT_TRUE(AttributesContain(add->attributes, ClassOf<Marker>()));

    const Method* scale = OwnMethod(animal, "Scale");
    // Passing by reference is a flag on the type, while the class stays that of the value referred
    // to: the parameter's class is Point, not some separate reference class.
    EXPECT_TRUE(scale->parameters[0]->byRef);
    EXPECT_EQ(scale->parameters[0]->klass, ClassOf<Point>());
    EXPECT_TRUE(OwnMethod(animal, "Twice")->IsStatic());
    // A method that returns nothing still has a return type with a class, of kind void, so readers
    // need not handle a null there.
    EXPECT_EQ(OwnMethod(animal, "Fail")->returnType->klass->byvalType.kind, kTypeKindVoid);
    EXPECT_TRUE(OwnMethod(animal, "Find")->isGenericDefinition);
    // A coroutine method is seen as returning the enumerator interface.
    EXPECT_EQ(OwnMethod(ClassOf<Dog>(), "Walk")->returnType->klass, ClassOf<System::Collections::IEnumerator>());
}

// The owner's source knows the kennel by a forward declaration; the assembly lists
// the owner first, so its description names a kennel not yet described.
TEST_F(MetadataTest, AClassKnownByNameOnlyIsTheClassItsOwnDescriptionCompletes)
{
    Class* kennel = ClassOf<Kennel>();
    Class* owner = ClassOf<Owner>();
    EXPECT_EQ(ClassGetFullName(kennel), "RuntimeTests.Kennel");
    ASSERT_EQ(kennel->fields.size(), 1u);
    EXPECT_EQ(kennel->fields[0]->name, "m_Places");
    ASSERT_EQ(owner->fields.size(), 1u);
    EXPECT_EQ(owner->fields[0]->type->klass, kennel);
    EXPECT_EQ(OwnMethod(owner, "get_Kennel")->returnType->klass, kennel);
    // FindKennel is declared as returning Ref<Kennel>; the wrapper does not show in the metadata,
    // which records the plain class.
    EXPECT_EQ(OwnMethod(owner, "FindKennel")->returnType->klass, kennel);
    ASSERT_EQ(OwnMethod(owner, "Adopt")->parameters.size(), 1u);
    EXPECT_EQ(OwnMethod(owner, "Adopt")->parameters[0]->klass, kennel);
    EXPECT_EQ(ClassByName<Kennel>(), kennel);
    EXPECT_EQ(ClassFromName(TestImage(), "RuntimeTests", "Kennel"), kennel);

    // Called through the runtime, a kennel passes and returns as a reference.
    auto* someOwner = New<Owner>();
    auto* someKennel = New<Kennel>();
    // For a reference type the argument slot holds the object pointer itself, not the address of a
    // variable holding it.
    void* arguments[] = {someKennel};
    RuntimeInvoke(OwnMethod(owner, "Adopt"), someOwner, arguments, nullptr);
    EXPECT_EQ(someOwner->m_Kennel, someKennel);
    EXPECT_EQ(RuntimeInvoke(OwnMethod(owner, "get_Kennel"), someOwner, nullptr, nullptr),
              reinterpret_cast<System::Object*>(someKennel));
}

// A declaration by name that no class answers stops the program, naming the class.
TEST(MetadataDeathTest, ADeclarationByNameNoClassAnswersFailsNamingIt)
{
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork of the current one, so it does not inherit the runtime or any threads that earlier
    // tests started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            EnsureRuntime();
            ClassByName<Ghost>();
        },
        "A class declared by name is in no loaded assembly: RuntimeTests.Ghost");
    // Needs no started runtime: describing the class is enough to compare the name in its
    // declaration, Wanderer, with the name it gives itself, Stray.
    EXPECT_DEATH(ClassOf<Stray>(),
                 "A class declared by name is described by another name: RuntimeTests.Wanderer is described as "
                 "RuntimeTests.Stray");
}

TEST_F(MetadataTest, SubclassTestsCountInterfacesButInheritanceDoesNot)
{
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<Dog>(), ClassOf<Animal>()));
    EXPECT_TRUE(ClassIsSubclassOf(ClassOf<Dog>(), ClassOf<IGreeter>()));
    // The same pair as on the line before with the other function: ClassInheritsFrom follows base
    // classes only, so an interface that Dog implements does not count. A class does count as
    // inheriting from itself.
    EXPECT_FALSE(ClassInheritsFrom(ClassOf<Dog>(), ClassOf<IGreeter>()));
    EXPECT_TRUE(ClassInheritsFrom(ClassOf<Dog>(), ClassOf<Dog>()));
    EXPECT_FALSE(ClassIsSubclassOf(ClassOf<Animal>(), ClassOf<Dog>()));
    // Arrays of reference types follow their elements: a Dog array passes as an Animal array.
    // Arrays of values do not, since an int32_t element is stored inline and is no object
    // reference, so the last check is false.
    EXPECT_TRUE(ClassIsSubclassOf(ArrayClassGet(ClassOf<Dog>()), ArrayClassGet(ClassOf<Animal>())));
    EXPECT_FALSE(ClassIsSubclassOf(ArrayClassGet(ClassOf<int32_t>()), ArrayClassGet(ClassOf<System::Object>())));
}

// A built class answers from its interface blocks, an interface by walking what it
// extends: both see interfaces declared on a base class and those implied by an
// interface, and neither sees an unrelated one.
TEST_F(MetadataTest, InterfaceTestsSeeDeclaredInheritedAndImpliedInterfaces)
{
    using namespace System::Collections;
    struct Case
    {
        Class* klass;
        Class* interface;
        bool implements;
    };
    // The last two rows ask about interfaces themselves: IList extends IEnumerable, so the first
    // holds and the reverse does not. The false rows guard against a test that accepts any
    // interface.
    const Case cases[] = {
        {ClassOf<ArrayList>(), ClassOf<IList>(), true},
        {ClassOf<ArrayList>(), ClassOf<IEnumerable>(), true},
        {ClassOf<ArrayList>(), ClassOf<IDictionary>(), false},
        {ClassOf<ArrayList>(), ClassOf<System::IDisposable>(), false},
        {ClassOf<Dog>(), ClassOf<IGreeter>(), true},
        {ClassOf<Dog>(), ClassOf<IEnumerable>(), false},
        {ClassOf<IList>(), ClassOf<IEnumerable>(), true},
        {ClassOf<IEnumerable>(), ClassOf<IList>(), false},
    };
    for (const Case& c : cases)
    {
        // Builds the class first, so that the classes among the rows answer from their interface
        // blocks.
        InitializeClass(c.klass);
        EXPECT_EQ(ClassIsSubclassOf(c.klass, c.interface), c.implements)
            << c.klass->name << " implementing " << c.interface->name;
    }
}

TEST_F(MetadataTest, ArrayElementSizes)
{
    EXPECT_EQ(ClassGetArrayElementSize(ClassOf<bool>()), 1);
    EXPECT_EQ(ClassGetArrayElementSize(ClassOf<char16_t>()), 2);
    EXPECT_EQ(ClassGetArrayElementSize(ClassOf<float>()), 4);
    EXPECT_EQ(ClassGetArrayElementSize(ClassOf<double>()), 8);
    // An array of a reference type stores pointers, so an element takes 8 bytes whatever the size
    // of an Animal. Point is a value type and is stored inline at its full size.
    EXPECT_EQ(ClassGetArrayElementSize(ClassOf<Animal>()), 8);
    EXPECT_EQ(ClassGetArrayElementSize(ClassOf<Point>()), int32_t(sizeof(Point)));
    EXPECT_EQ(ClassGetArrayElementSize(ClassOf<VoidType>()), 0);
    // The open definition has no element type filled in, so it has no size and the answer is -1.
    // This differs from void, whose size is 0.
    EXPECT_EQ(ClassGetArrayElementSize(ClassFromName(GetCorlibImage(), "System.Collections.Generic", "List`1")), -1);
}

TEST_F(MetadataTest, GenericInstancesAreRegisteredPerInstantiation)
{
    using System::Collections::Generic::List;
    Class* ints = ClassOf<List<int32_t>>();
    Class* dogs = ClassOf<List<Dog*>>();
    // List<int32_t> and List<Dog*> share the name and the definition, but each is a class object
    // of its own; only the arguments tell them apart.
    EXPECT_NE(ints, dogs);
    EXPECT_EQ(ints->name, "List`1");
    EXPECT_EQ(ints->image, GetCorlibImage());
    EXPECT_TRUE(ints->isGenericInstance);
    EXPECT_EQ(ints->genericDefinition, ClassFromName(GetCorlibImage(), "System.Collections.Generic", "List`1"));
    // The argument is recorded as the class Dog, although the C++ template argument is the pointer
    // type Dog*.
    EXPECT_EQ(dogs->genericArguments, std::vector<Class*>{ClassOf<Dog>()});
    // The backing array is the second declared field.
    ASSERT_GE(dogs->fields.size(), 2u);
    EXPECT_EQ(dogs->fields[1]->name, "_items");
    // The field's type is already the array of Dog, not an array of the open parameter.
    EXPECT_EQ(dogs->fields[1]->type->klass, ArrayClassGet(ClassOf<Dog>()));
    EXPECT_EQ(ClassGetFullName(dogs), "System.Collections.Generic.List`1[RuntimeTests.Dog]");
}

// A list class described before the runtime starts (a class's description needs
// no runtime) is the class library's list as much as one described after: the
// engine's generic-list checks compare images.
TEST(MetadataBeforeTheRuntime, AGenericInstanceDescribedEarlyGetsItsDefinitionOnceTheRuntimeStarts)
{
    // Needs a fresh process because the other tests start the runtime, and the case only exists
    // before that. The function's result is the verdict: 0 for success, with 1 and 2 telling the
    // two failures apart.
    ExpectZeroFromProcessOfItsOwn(
        []
        {
            using System::Collections::Generic::List;
            // If the runtime were already up, the description below would not be an early one and
            // the test would prove nothing.
            if (GetRootDomain() != nullptr)
                return 1;
            // This line must stay ahead of EnsureRuntime. The pointer is kept across the start, so
            // the definition and image have to be filled in on this same object.
            Class* early = ClassOf<List<Animal*>>();
            EnsureRuntime();
            Class* definition = ClassFromName(GetCorlibImage(), "System.Collections.Generic", "List`1");
            if (early->genericDefinition != definition || early->image != GetCorlibImage())
            {
                // The two checks share one result code, so the pointers are printed to show which
                // of them differed.
                std::fprintf(stderr, "definition %p (the library's %p), image %p (the library's %p)\n",
                             static_cast<void*>(early->genericDefinition), static_cast<void*>(definition),
                             static_cast<void*>(early->image), static_cast<void*>(GetCorlibImage()));
                return 2;
            }
            return 0;
        });
}

TEST_F(MetadataTest, SystemTypeObjectsStandForTheirClass)
{
    // Asking twice gives the same object, so type objects can be compared by pointer.
    System::Object* type = ClassGetSystemType(ClassOf<Dog>());
    EXPECT_EQ(type, ClassGetSystemType(ClassOf<Dog>()));
    EXPECT_EQ(ClassFromSystemType(type), ClassOf<Dog>());
    // A Dog is an object but not a type object; the conversion answers null for it instead of
    // misreading its memory.
    EXPECT_EQ(ClassFromSystemType(New<Dog>()), nullptr);
    EXPECT_EQ(StringToUTF8(New<Dog>()->GetType()->get_FullName()), "RuntimeTests.Dog");
}
