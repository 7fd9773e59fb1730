/*
 * Registers the drawing functions with the managed runtime; they forward to the engine from the
 * header.
 */
#include "Managed/Engine/Graphics.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Camera.h"
#include "Managed/Engine/Mesh.h"

using namespace ri2var;

namespace RovedEngine
{
void Graphics::Describe(ClassBuilder<Graphics>& c)
{
    using Self = Graphics;
    // DrawMesh is overloaded, so each entry spells out the signature that selects the function.
    c.Name("RovedEngine", "Graphics")
        .Parent<System::Object>()
        .Sealed()
        .RI2VAR_OVERLOAD(DrawMesh, void(Mesh*, Matrix4x4, Material*, int32_t))
        .RI2VAR_OVERLOAD(DrawMesh, void(Mesh*, Matrix4x4, Material*, int32_t, Camera*, int32_t))
        .RI2VAR_METHOD(DrawMeshNow)
        .RI2VAR_METHOD(Internal_DrawMeshNow2);
}
} // namespace RovedEngine
