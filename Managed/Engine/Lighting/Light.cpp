/*
 * Registers Light with the runtime as a sealed Behaviour whose colour is reached through accessor
 * methods, with no field registered for it.
 */
#include "Managed/Engine/Lighting/Light.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
void Light::Describe(ClassBuilder<Light>& c)
{
    using Self = Light;
    c.Name("RovedEngine", "Light")
        .Parent<Behaviour>()
        .Sealed()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_color)
        .RI2VAR_METHOD(set_color);
}
} // namespace RovedEngine
