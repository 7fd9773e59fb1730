#include "Managed/Engine/BaseClasses/Behaviour.h"

using namespace ri2var;

namespace RovedEngine
{
void Behaviour::Describe(ClassBuilder<Behaviour>& c)
{
    using Self = Behaviour;
    c.Name("RovedEngine", "Behaviour")
        .Parent<Component>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_enabled)
        .RI2VAR_METHOD(set_enabled)
        .RI2VAR_METHOD(get_isActiveAndEnabled);
}
} // namespace RovedEngine
