#pragma once

// RovedEngine.Material, a shader with property values as scripts hold it, and
// RovedEngine.Graphics, drawing from scripts: a mesh drawn for one frame by the
// cameras that see it.

#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/Matrix4x4.h"
#include "Managed/Engine/Object.h"
#include "Managed/Engine/RenderTexture.h"

#include <cstdint>

namespace RovedEngine
{
struct Camera;
struct Material;
struct Mesh;

struct Material : Object
{
    static void Describe(ri2var::ClassBuilder<Material>& c);
};

namespace GraphicsCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshMatrix(RovedEngine.Mesh,"
                              "RovedEngine.Matrix4x4&,RovedEngine.Material,System.Int32,RovedEngine.Camera,"
                              "System.Int32,System.Boolean,System.Boolean)",
                              void(Mesh*, Matrix4x4*, Material*, int32_t, Camera*, int32_t, bool, bool)>
    Internal_DrawMeshMatrix;
inline constexpr InternalCall<"RovedEngine.Graphics::Blit(RovedEngine.Texture,RovedEngine.RenderTexture)",
                              void(Texture*, RenderTexture*)>
    Blit;
inline constexpr InternalCall<"RovedEngine.Graphics::Internal_BlitMaterial(RovedEngine.Texture,"
                              "RovedEngine.RenderTexture,RovedEngine.Material,System.Int32,System.Boolean)",
                              void(Texture*, RenderTexture*, Material*, int32_t, bool)>
    Internal_BlitMaterial;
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

    // Full-screen copies: the source into dest (null: the screen), through the
    // material's pass (-1: every pass) when one is given; without dest the
    // material draws into the current target.
    static void Blit(Texture* source, RenderTexture* dest) { GraphicsCalls::Blit(source, dest); }
    static void Blit(Texture* source, RenderTexture* dest, Material* mat) { Blit(source, dest, mat, -1); }
    static void Blit(Texture* source, RenderTexture* dest, Material* mat, int32_t pass)
    {
        GraphicsCalls::Internal_BlitMaterial(source, dest, mat, pass, true);
    }
    static void Blit(Texture* source, Material* mat) { Blit(source, mat, -1); }
    static void Blit(Texture* source, Material* mat, int32_t pass)
    {
        GraphicsCalls::Internal_BlitMaterial(source, nullptr, mat, pass, false);
    }

    static void Describe(ri2var::ClassBuilder<Graphics>& c);
};
} // namespace RovedEngine
