#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"

using namespace ri2var;

namespace RovedEngine
{
void ComponentMenuAttribute::Describe(ClassBuilder<ComponentMenuAttribute>& c)
{
    using Self = ComponentMenuAttribute;
    c.Name("RovedEngine", "ComponentMenuAttribute")
        .Parent<System::Attribute>()
        .Sealed()
        .RI2VAR_FIELD(m_AddComponentMenu, kFieldPrivate)
        .RI2VAR_FIELD(m_Ordering, kFieldPrivate)
        .Constructor<Overload<Self, void(System::String*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*, int32_t)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_componentMenu)
        .RI2VAR_METHOD(get_componentOrder);
}
} // namespace RovedEngine
