#pragma once

// Classes the runtime tests know by name only: the owner's source sees a forward
// declaration of the kennel, as a lower layer sees a class of a higher one.

#include "External/ManagedRuntime/Declare.h"

namespace RuntimeTests
{
struct Kennel;
// Declared by a name no assembly describes.
struct Ghost;
// Declared by a name other than the one it is described by.
struct Stray;
} // namespace RuntimeTests

RI2VAR_DECLARE_BY_NAME(RuntimeTests::Kennel, "RuntimeTests", "Kennel");
RI2VAR_DECLARE_BY_NAME(RuntimeTests::Ghost, "RuntimeTests", "Ghost");
RI2VAR_DECLARE_BY_NAME(RuntimeTests::Stray, "RuntimeTests", "Wanderer");

namespace RuntimeTests
{
// Listed in the assembly before the kennel, so that its description names the
// kennel before the kennel is described.
struct Owner : System::Object
{
    Kennel* m_Kennel;

    Kennel* get_Kennel() { return m_Kennel; }
    ri2var::Ref<Kennel> FindKennel() { return m_Kennel; }
    void Adopt(Kennel* kennel) { m_Kennel = kennel; }
    static void Describe(ri2var::ClassBuilder<Owner>& c);
};
} // namespace RuntimeTests
