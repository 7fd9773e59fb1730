#pragma once

// RovedEngine.Graphics, drawing from scripts: a mesh drawn for one frame by the
// cameras that see it, or drawn at once with the pass a material set;
// RovedEngine.GL, clearing the render target; RovedEngine.Gizmos, which draws
// nothing in a player.

#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Shaders/Material.h"
#include "Managed/Engine/Textures/RenderTexture.h"

#include <cstdint>

namespace RovedEngine
{
struct Camera;
struct Mesh;

// The draw request Graphics.DrawMesh hands the engine by address, zeroed before
// its fields are written (88 bytes, padding included).
struct Internal_DrawMeshMatrixArguments
{
    int32_t layer;
    int32_t submeshIndex;
    Matrix4x4 matrix;
    int32_t castShadows; // 0 off, 1 on
    int32_t receiveShadows;
    int32_t probeAnchorInstanceID; // 0 for none
    bool useLightProbes;

    static void Describe(ri2var::ClassBuilder<Internal_DrawMeshMatrixArguments>& c);
};
static_assert(sizeof(Internal_DrawMeshMatrixArguments) == 88);

namespace GraphicsCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Graphics::Internal_DrawMeshMatrix("
                              "RovedEngine.Internal_DrawMeshMatrixArguments&,RovedEngine.MaterialPropertyBlock,"
                              "RovedEngine.Material,RovedEngine.Mesh,RovedEngine.Camera)",
                              void(Internal_DrawMeshMatrixArguments*, MaterialPropertyBlock*, Material*, Mesh*, Camera*)>
    Internal_DrawMeshMatrix;
inline constexpr InternalCall<"RovedEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2(RovedEngine.Mesh,"
                              "RovedEngine.Matrix4x4&,System.Int32)",
                              void(Mesh*, Matrix4x4*, int32_t)>
    INTERNAL_CALL_Internal_DrawMeshNow2;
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
    // given) as a one-off renderer; properties, when given, over the material's.
    static void DrawMesh(Mesh* mesh, Matrix4x4 matrix, Material* material, int32_t layer, Camera* camera,
                         int32_t submeshIndex, MaterialPropertyBlock* properties, int32_t castShadows,
                         bool receiveShadows, Transform* probeAnchor, bool useLightProbes);
    static void DrawMesh(Mesh* mesh, Matrix4x4 matrix, Material* material, int32_t layer, Camera* camera,
                         int32_t submeshIndex, MaterialPropertyBlock* properties, bool castShadows,
                         bool receiveShadows, bool useLightProbes)
    {
        DrawMesh(mesh, matrix, material, layer, camera, submeshIndex, properties, castShadows ? 1 : 0, receiveShadows,
                 nullptr, useLightProbes);
    }
    static void DrawMesh(Mesh* mesh, Matrix4x4 matrix, Material* material, int32_t layer, Camera* camera,
                         int32_t submeshIndex, MaterialPropertyBlock* properties)
    {
        DrawMesh(mesh, matrix, material, layer, camera, submeshIndex, properties, 1, true, nullptr, true);
    }
    static void DrawMesh(Mesh* mesh, Matrix4x4 matrix, Material* material, int32_t layer)
    {
        DrawMesh(mesh, matrix, material, layer, nullptr, 0, nullptr);
    }
    static void DrawMesh(Mesh* mesh, Matrix4x4 matrix, Material* material, int32_t layer, Camera* camera,
                         int32_t submeshIndex)
    {
        DrawMesh(mesh, matrix, material, layer, camera, submeshIndex, nullptr);
    }
    // Drawn at once, every sub-mesh, with the pass the last Material.SetPass applied
    // (without one the engine logs an error and draws nothing).
    static void DrawMeshNow(Mesh* mesh, Matrix4x4 matrix) { Internal_DrawMeshNow2(mesh, matrix, -1); }
    static void Internal_DrawMeshNow2(Mesh* mesh, Matrix4x4 matrix, int32_t subMeshIndex)
    {
        GraphicsCalls::INTERNAL_CALL_Internal_DrawMeshNow2(mesh, &matrix, subMeshIndex);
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

namespace GLCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.GL::INTERNAL_CALL_Internal_Clear(System.Boolean,System.Boolean,"
                                      "RovedEngine.Color&,System.Single)",
                                      void(bool, bool, Color*, float)>
    INTERNAL_CALL_Internal_Clear;
} // namespace GLCalls

struct GL : System::Object
{
    // Clears the colour buffer and/or the depth and stencil buffers of the target.
    static void Clear(bool clearDepth, bool clearColor, Color backgroundColor)
    {
        Internal_Clear(clearDepth, clearColor, backgroundColor, 1.0f);
    }
    static void Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth)
    {
        Internal_Clear(clearDepth, clearColor, backgroundColor, depth);
    }
    static void Internal_Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth)
    {
        GLCalls::INTERNAL_CALL_Internal_Clear(clearDepth, clearColor, &backgroundColor, depth);
    }

    static void Describe(ri2var::ClassBuilder<GL>& c);
};

namespace GizmosCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Gizmos::INTERNAL_CALL_DrawLine(RovedEngine.Vector3&,RovedEngine.Vector3&)",
                              void(Vector3*, Vector3*)>
    INTERNAL_CALL_DrawLine;
inline constexpr InternalCall<"RovedEngine.Gizmos::INTERNAL_CALL_DrawWireCube(RovedEngine.Vector3&,"
                              "RovedEngine.Vector3&)",
                              void(Vector3*, Vector3*)>
    INTERNAL_CALL_DrawWireCube;
inline constexpr InternalCall<"RovedEngine.Gizmos::INTERNAL_set_color(RovedEngine.Color&)", void(Color*)>
    INTERNAL_set_color;
} // namespace GizmosCalls

struct Gizmos : System::Object
{
    static void DrawLine(Vector3 from, Vector3 to) { GizmosCalls::INTERNAL_CALL_DrawLine(&from, &to); }
    static void DrawWireCube(Vector3 center, Vector3 size) { GizmosCalls::INTERNAL_CALL_DrawWireCube(&center, &size); }
    static void set_color(Color value) { GizmosCalls::INTERNAL_set_color(&value); }

    static void Describe(ri2var::ClassBuilder<Gizmos>& c);
};
} // namespace RovedEngine
