#include "Managed/Engine/Utilities/Gradient.h"

using namespace ri2var;

namespace RovedEngine
{
void Gradient::Finalize()
{
    FinalizeAfterRelease(this, [this] { Cleanup(); });
}

void Gradient::Describe(ClassBuilder<Gradient>& c)
{
    using Self = Gradient;
    c.Name("RovedEngine", "Gradient")
        .Sealed()
        .Serializable()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init, kMethodPrivate)
        .RI2VAR_METHOD(Cleanup, kMethodPrivate)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily);
}
} // namespace RovedEngine
