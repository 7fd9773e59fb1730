/*
 * Starts the runtime, creates one managed object and checks that a virtual call through the base
 * reaches the override.
 */
#include "Tests/External/ManagedRuntime/TestClasses.h"

#include <gtest/gtest.h>

using namespace ri2var;

TEST(ManagedRuntimeSmoke, Starts)
{
    RuntimeTests::EnsureRuntime();
    auto* dog = New<RuntimeTests::Dog>(StringNew("Rex"), 4);
    EXPECT_EQ(StringToUTF8(CallVirtual<&RuntimeTests::Animal::Speak>(dog)), "Woof");
    EXPECT_EQ(StringToUTF8(dog->m_Name), "Rex");
}
