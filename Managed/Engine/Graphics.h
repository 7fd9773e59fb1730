#pragma once

// RovedEngine.Graphics, drawing from scripts: a mesh drawn for one frame by the
// cameras that see it, or drawn at once with the pass a material set.

#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/Material.h"
#include "Managed/Engine/Matrix4x4.h"
#include "Managed/Engine/Object.h"

#include <cstdint>

namespace RovedEngine
{
struct Camera;
struct Mesh;

namespace GraphicsCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshMatrix(RovedEngine.Mesh,"
                              "RovedEngine.Matrix4x4&,RovedEngine.Material,System.Int32,RovedEngine.Camera,"
                              "System.Int32,System.Boolean,System.Boolean)",
                              void(Mesh*, Matrix4x4*, Material*, int32_t, Camera*, int32_t, bool, bool)>
    Internal_DrawMeshMatrix;
inline constexpr InternalCall<"RovedEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2(RovedEngine.Mesh,"
                              "RovedEngine.Matrix4x4&,System.Int32)",
                              void(Mesh*, Matrix4x4*, int32_t)>
    INTERNAL_CALL_Internal_DrawMeshNow2;
} // namespace GraphicsCalls

struct Graphics : System::Object
{
    // Drawn this frame by every camera that sees it (only by camera when one is
    // given), casting and receiving shadows.
    static void DrawMesh(Mesh* mesh, Matrix4x4 matrix, Material* material, int32_t layer)
    {
        GraphicsCalls::Internal_DrawMeshMatrix(mesh, &matrix, material, layer, nullptr, 0, true, true);
    }
    static void DrawMesh(Mesh* mesh, Matrix4x4 matrix, Material* material, int32_t layer, Camera* camera,
                         int32_t subMeshIndex)
    {
        GraphicsCalls::Internal_DrawMeshMatrix(mesh, &matrix, material, layer, camera, subMeshIndex, true, true);
    }
    // Drawn at once, every sub-mesh, with the pass the last Material.SetPass applied
    // (without one the engine logs an error and draws nothing).
    static void DrawMeshNow(Mesh* mesh, Matrix4x4 matrix) { Internal_DrawMeshNow2(mesh, matrix, -1); }
    static void Internal_DrawMeshNow2(Mesh* mesh, Matrix4x4 matrix, int32_t subMeshIndex)
    {
        GraphicsCalls::INTERNAL_CALL_Internal_DrawMeshNow2(mesh, &matrix, subMeshIndex);
    }

    static void Describe(ri2var::ClassBuilder<Graphics>& c);
};
} // namespace RovedEngine
