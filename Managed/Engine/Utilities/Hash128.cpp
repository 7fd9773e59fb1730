#include "Managed/Engine/Utilities/Hash128.h"

using namespace ri2var;

namespace RovedEngine
{
bool Hash128::Equals(System::Object* other)
{
    if (other == nullptr || ObjectGetClass(other) != ClassOf<Hash128>())
        return false;
    return op_Equality(*this, Unbox<Hash128>(other));
}

void Hash128::Describe(ClassBuilder<Hash128>& c)
{
    using Self = Hash128;
    c.Name("RovedEngine", "Hash128")
        .Serializable()
        .RI2VAR_FIELD(word0, kFieldPrivate)
        .RI2VAR_FIELD(word1, kFieldPrivate)
        .RI2VAR_FIELD(word2, kFieldPrivate)
        .RI2VAR_FIELD(word3, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Internal_Hash128ToString, kMethodPrivate)
        .RI2VAR_METHOD(Parse)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_OVERRIDE(ToString)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(GetHashCode);
}
} // namespace RovedEngine
