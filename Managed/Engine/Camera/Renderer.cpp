/*
 * Registers Renderer with the managed runtime as a child of Component. The registered accessors
 * have their bodies in the header, where each passes this to one engine call and keeps no state.
 */
#include "Managed/Engine/Camera/Renderer.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
void Renderer::Describe(ClassBuilder<Renderer>& c)
{
    using Self = Renderer;
    c.Name("RovedEngine", "Renderer")
        .Parent<Component>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_material)
        .RI2VAR_METHOD(get_materials)
        .RI2VAR_METHOD(get_enabled)
        .RI2VAR_METHOD(set_enabled)
        .RI2VAR_METHOD(set_sortingLayerName)
        .RI2VAR_METHOD(get_sortingLayerID)
        .RI2VAR_METHOD(get_sortingOrder)
        .RI2VAR_METHOD(set_sortingOrder);
}
} // namespace RovedEngine
