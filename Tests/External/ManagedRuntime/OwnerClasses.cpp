// The owner's description, compiled with the kennel forward-declared only.

#include "Tests/External/ManagedRuntime/OwnerClasses.h"

using namespace ri2var;

namespace RuntimeTests
{
void Owner::Describe(ClassBuilder<Owner>& c)
{
    using Self = Owner;
    c.Name("RuntimeTests", "Owner")
        .RI2VAR_FIELD(m_Kennel)
        .RI2VAR_METHOD(get_Kennel)
        .RI2VAR_METHOD(FindKennel)
        .RI2VAR_METHOD(Adopt);
}
} // namespace RuntimeTests
