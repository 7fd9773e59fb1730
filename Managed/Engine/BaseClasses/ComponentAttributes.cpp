#include "Managed/Engine/BaseClasses/ComponentAttributes.h"

using namespace ri2var;

namespace RovedEngine
{
void SingleInstanceComponentAttribute::Describe(ClassBuilder<SingleInstanceComponentAttribute>& c)
{
    using Self = SingleInstanceComponentAttribute;
    c.Name("RovedEngine", "SingleInstanceComponentAttribute")
        .Parent<System::Attribute>()
        .Sealed()
        .Constructor<&Self::Ctor>();
}

void RunsInEditModeAttribute::Describe(ClassBuilder<RunsInEditModeAttribute>& c)
{
    using Self = RunsInEditModeAttribute;
    c.Name("RovedEngine", "RunsInEditModeAttribute").Parent<System::Attribute>().Sealed().Constructor<&Self::Ctor>();
}
} // namespace RovedEngine
