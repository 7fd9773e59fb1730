/*
 * Registers class records under test names and checks lookup by name, the walk up the superclass
 * chain and the creation of objects. Records refer to each other by pointer, so a superclass is
 * registered before its subclasses and the pointer returned for it goes into their records.
 */
#include "External/Foundation/NSClassRegistry.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Base and Derived add nothing to NSObject; they exist so that a dynamic_cast can tell which class
// a record's alloc function created.
class Base : public NSObject
{
};
class Derived : public Base
{
};
} // namespace

TEST(NSClassRegistryTest, SubclassesAndProtocolsAreSeenThroughTheSuperclassChain)
{
    const NSClassRecord* root = NSClassFromString("NSObject");
    ASSERT_NE(nullptr, root);
    const NSClassRecord* base = NSRegisterClass(
        NSClassRecord{"RegistryTestBase", root, {"RegistryTestProtocol"}, [] { return static_cast<NSObject*>(new Base()); }});
    const NSClassRecord* derived = NSRegisterClass(
        NSClassRecord{"RegistryTestDerived", base, {}, [] { return static_cast<NSObject*>(new Derived()); }});
    EXPECT_EQ(derived, NSClassFromString("RegistryTestDerived"));

    // A class counts as a subclass of itself, the relation holds only upwards, and null on either
    // side gives false instead of a crash.
    const struct
    {
        const NSClassRecord* cls;
        const NSClassRecord* other;
        bool subclass;
    } cases[] = {
        {derived, base, true}, {derived, derived, true}, {derived, root, true},
        {base, derived, false}, {nullptr, base, false}, {derived, nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.subclass, NSClassIsSubclassOfClass(c.cls, c.other))
            << (c.cls ? c.cls->name : "null") << " of " << (c.other ? c.other->name : "null");

    EXPECT_TRUE(NSClassConformsToProtocol(derived, "RegistryTestProtocol")) << "adopted by its superclass";
    EXPECT_FALSE(NSClassConformsToProtocol(root, "RegistryTestProtocol"));
    EXPECT_FALSE(NSClassConformsToProtocol(nullptr, "RegistryTestProtocol"));

    // The alloc function returns a new object that the caller owns, hence the unique_ptr.
    const std::unique_ptr<NSObject> made(derived->alloc());
    EXPECT_NE(nullptr, dynamic_cast<Derived*>(made.get()));
}

TEST(NSClassRegistryTest, ANameIsRegisteredOnceAndCanBeTakenAway)
{
    const NSClassRecord* first = NSRegisterClass(NSClassRecord{"RegistryTestOnce", NSClassFromString("NSObject"), {}, nullptr});
    // This record differs from the first in superclass and protocols, so a replacement would show:
    // its superclass is null, the first one's is not.
    const NSClassRecord* second = NSRegisterClass(NSClassRecord{"RegistryTestOnce", nullptr, {"Other"}, nullptr});
    EXPECT_EQ(first, second);
    EXPECT_NE(nullptr, second->superclass) << "the first record stays";
    // Making a class unavailable hides it from lookup but keeps its record: once it is available
    // again, the same pointer comes back.
    SetNSClassAvailable("RegistryTestOnce", false);
    EXPECT_EQ(nullptr, NSClassFromString("RegistryTestOnce"));
    SetNSClassAvailable("RegistryTestOnce", true);
    EXPECT_EQ(first, NSClassFromString("RegistryTestOnce"));
    EXPECT_EQ(nullptr, NSClassFromString("RegistryTestNeverRegistered"));
}
