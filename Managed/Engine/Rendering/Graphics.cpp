/*
 * Packs a mesh draw into one argument block for the engine and describes the drawing classes to
 * the managed runtime. The shorter DrawMesh forms in the header fill in defaults and end in the
 * full form here, which is where the block is built and the engine call is made. The block lives
 * on the stack for that one call. Blits, immediate mesh draws, clears and gizmos go straight from
 * the header to their engine calls, so here they appear only in the descriptions.
 */
#include "Managed/Engine/Rendering/Graphics.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Meshes/Mesh.h"
#include "Managed/Engine/Transform/Transform.h"

#include <cstring>

using namespace ri2var;

namespace RovedEngine
{
// Lists the fields in the order the struct declares them. The engine reads the struct by address,
// so a change to a field's type or position has to keep the layout it expects; the static_assert
// in the header catches a change of total size but not two swapped fields of equal size.
void Internal_DrawMeshMatrixArguments::Describe(ClassBuilder<Internal_DrawMeshMatrixArguments>& c)
{
    using Self = Internal_DrawMeshMatrixArguments;
    c.Name("RovedEngine", "Internal_DrawMeshMatrixArguments")
        .RI2VAR_FIELD(layer, kFieldPublic)
        .RI2VAR_FIELD(submeshIndex, kFieldPublic)
        .RI2VAR_FIELD(matrix, kFieldPublic)
        .RI2VAR_FIELD(castShadows, kFieldPublic)
        .RI2VAR_FIELD(receiveShadows, kFieldPublic)
        .RI2VAR_FIELD(probeAnchorInstanceID, kFieldPublic)
        .RI2VAR_FIELD(useLightProbes, kFieldPublic);
}

// The full form that the other overloads reach. A call with just a mesh, a matrix, a material and
// layer 5 arrives with a null camera, submesh 0 and null properties, and produces layer 5,
// castShadows 1, receiveShadows 1, anchor ID 0 and light probes on. The anchor travels as an
// instance ID rather than a pointer, with 0 standing for none.
void Graphics::DrawMesh(Mesh* mesh, Matrix4x4 matrix, Material* material, int32_t layer, Camera* camera,
                        int32_t submeshIndex, MaterialPropertyBlock* properties, int32_t castShadows,
                        bool receiveShadows, Transform* probeAnchor, bool useLightProbes)
{
    Internal_DrawMeshMatrixArguments arguments;
    // Must come before the field writes, or it would wipe them. The last field is a one-byte bool
    // at offset 84 of an 88-byte struct, so bytes 85 to 87 are padding that no assignment below
    // sets; without this they would hold leftover stack contents.
    std::memset(&arguments, 0, sizeof(arguments));
    arguments.layer = layer;
    arguments.submeshIndex = submeshIndex;
    arguments.matrix = matrix;
    // Copied unchanged because it is already an integer here; the overload that takes a bool has
    // turned it into 0 or 1 beforehand.
    arguments.castShadows = castShadows;
    // This field is a 32-bit integer while the parameter is a bool, so the value is written out as
    // 0 or 1. useLightProbes is a bool on both sides and needs no conversion.
    arguments.receiveShadows = receiveShadows ? 1 : 0;
    // A destroyed anchor compares equal to null: no anchor.
    arguments.probeAnchorInstanceID =
        probeAnchor != nullptr && RovedEngine::Object::op_Inequality(probeAnchor, nullptr) ? probeAnchor->GetInstanceID() : 0;
    arguments.useLightProbes = useLightProbes;
    // The argument order follows the engine's signature, not that of DrawMesh: properties come
    // first, then material, mesh and camera. The block is a local variable, so its address is
    // valid only until this function returns. Null properties and a null camera are passed on as
    // they are.
    GraphicsCalls::Internal_DrawMeshMatrix(&arguments, properties, material, mesh, camera);
}

// DrawMesh and Blit are overloaded, so each entry spells out its full signature to pick one
// function; the name alone would be ambiguous. A new overload needs its own entry here, and a
// changed parameter list must be changed in both places.
void Graphics::Describe(ClassBuilder<Graphics>& c)
{
    using Self = Graphics;
    c.Name("RovedEngine", "Graphics")
        .Parent<System::Object>()
        .Sealed()
        .RI2VAR_OVERLOAD(DrawMesh, void(Mesh*, Matrix4x4, Material*, int32_t, Camera*, int32_t, MaterialPropertyBlock*,
                                        int32_t, bool, Transform*, bool))
        .RI2VAR_OVERLOAD(DrawMesh, void(Mesh*, Matrix4x4, Material*, int32_t, Camera*, int32_t, MaterialPropertyBlock*,
                                        bool, bool, bool))
        .RI2VAR_OVERLOAD(DrawMesh, void(Mesh*, Matrix4x4, Material*, int32_t, Camera*, int32_t, MaterialPropertyBlock*))
        .RI2VAR_OVERLOAD(DrawMesh, void(Mesh*, Matrix4x4, Material*, int32_t))
        .RI2VAR_OVERLOAD(DrawMesh, void(Mesh*, Matrix4x4, Material*, int32_t, Camera*, int32_t))
        .RI2VAR_METHOD(DrawMeshNow)
        .RI2VAR_METHOD(Internal_DrawMeshNow2)
        .RI2VAR_OVERLOAD(Blit, void(Texture*, RenderTexture*))
        .RI2VAR_OVERLOAD(Blit, void(Texture*, RenderTexture*, Material*))
        .RI2VAR_OVERLOAD(Blit, void(Texture*, RenderTexture*, Material*, int32_t))
        .RI2VAR_OVERLOAD(Blit, void(Texture*, Material*))
        .RI2VAR_OVERLOAD(Blit, void(Texture*, Material*, int32_t));
}

// Both Clear forms end in Internal_Clear, the shorter one with a depth of 1.0. Internal_Clear is
// described as private although C++ code can call it.
void GL::Describe(ClassBuilder<GL>& c)
{
    using Self = GL;
    c.Name("RovedEngine", "GL")
        .Sealed()
        .RI2VAR_OVERLOAD(Clear, void(bool, bool, Color))
        .RI2VAR_OVERLOAD(Clear, void(bool, bool, Color, float))
        .RI2VAR_METHOD(Internal_Clear, kMethodPrivate);
}

// The methods are not overloaded, so their names are enough. Each one passes its arguments to the
// engine by address.
void Gizmos::Describe(ClassBuilder<Gizmos>& c)
{
    using Self = Gizmos;
    c.Name("RovedEngine", "Gizmos").Sealed().RI2VAR_METHOD(DrawLine).RI2VAR_METHOD(DrawWireCube).RI2VAR_METHOD(set_color);
}
} // namespace RovedEngine
