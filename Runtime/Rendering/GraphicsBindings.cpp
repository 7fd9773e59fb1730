// Internal calls of RovedEngine.Graphics (meshes drawn from scripts for one frame
// or at once, blits), RovedEngine.GL and RovedEngine.Gizmos.

#include "Runtime/Rendering/GraphicsBindings.h"

#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Meshes/Mesh.h"
#include "Managed/Engine/Rendering/Graphics.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/MeshDrawing.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/MaterialBindings.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Textures/RenderTargetUtilities.h"
#include "Runtime/Textures/RenderTexture.h"

namespace GraphicsBindings
{
// Queues a one-off renderer for this frame (for one camera when given, else for
// all); the engine objects may be null.
void DrawMeshMatrix(RovedEngine::Internal_DrawMeshMatrixArguments* arguments, ScriptingObjectPtr properties,
                    ScriptingObjectPtr material, ScriptingObjectPtr mesh, ScriptingObjectPtr camera)
{
    // Raises NullReferenceException for a destroyed mesh or camera.
    auto* nativeMesh = mesh != nullptr ? static_cast<Mesh*>(ScriptingWrapperGetNativeSelf(mesh)) : nullptr;
    Camera* nativeCamera = camera != nullptr ? static_cast<Camera*>(ScriptingWrapperGetNativeSelf(camera)) : nullptr;
    const Matrix4x4f& matrix = reinterpret_cast<const Matrix4x4f&>(arguments->matrix);
    MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(
        matrix, nativeMesh, ScriptingGetInstanceIDOrZero(material), arguments->layer, arguments->castShadows,
        arguments->receiveShadows != 0, arguments->submeshIndex, nativeCamera);
    if (renderer == nullptr)
        return;
    if (arguments->probeAnchorInstanceID != 0)
        renderer->SetProbeAnchor(arguments->probeAnchorInstanceID);
    if (arguments->useLightProbes)
        renderer->SetUseLightProbes(true);
    if (ShaderPropertySheet* block = GetMaterialPropertyBlockSheet(properties))
    {
        block->ComputeHash();
        renderer->SetPropertyBlock(*block);
    }
}

// Draws at once with the pass the last Material.SetPass applied, seen through the
// camera being rendered when there is one; the device's view is restored after.
void DrawMeshNow2(ScriptingObjectPtr mesh, const Matrix4x4f* matrix, int32_t subMeshIndex)
{
    const ChannelAssigns* channels = GetSetPassChannels();
    ROVED_CHECK_VOID(channels != nullptr, "DrawMesh requires material.SetPass before!");
    if (mesh == nullptr)
        RaiseNullReferenceForNullPointer();
    auto* nativeMesh = static_cast<Mesh*>(ScriptingWrapperGetNativeSelf(mesh));
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    if (const Camera* camera = GetRenderManager().GetCurrentCamera())
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    DrawMeshNow(device, *channels, *nativeMesh, *matrix, subMeshIndex, uint32_t(ClassifyMatrixScale(*matrix, 1e-5f)));
    device.SetViewMatrix(savedView);
}

// Colour, and depth with stencil, each when asked; neither clears nothing.
void Clear(bool clearDepth, bool clearColor, RovedEngine::Color* color, float depth)
{
    const uint32_t flags = (clearColor ? uint32_t(kClearColor) : 0u) | (clearDepth ? uint32_t(kClearDepth | kClearStencil) : 0u);
    ClearRenderTarget(flags, ColorRGBAf{color->r, color->g, color->b, color->a}, 0, GetDefaultPassContext(), depth);
}

// Gizmos draw nothing in a player.
void GizmoLine(RovedEngine::Vector3*, RovedEngine::Vector3*) {}
void GizmoColor(RovedEngine::Color*) {}

// A texture argument that may be null; a destroyed texture counts as none.
template <class T> T* TextureOrNull(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? PPtr<T>::Dereference(ScriptingGetInstanceIDOrZero(wrapper)) : nullptr;
}

void Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    ::Blit(GetDefaultPassContext(), TextureOrNull<Texture>(source), TextureOrNull<RenderTexture>(destination));
}

void BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination, ScriptingObjectPtr material, int32_t pass,
                  bool setTarget)
{
    if (material == nullptr)
        RaiseArgumentNullException("mat");
    auto* nativeMaterial = static_cast<Material*>(ScriptingWrapperGetNativeSelf(material));
    BlitWithMaterial(GetDefaultPassContext(), TextureOrNull<Texture>(source), TextureOrNull<RenderTexture>(destination),
                     *nativeMaterial, pass, setTarget);
}
} // namespace GraphicsBindings

void RegisterGraphicsInternalCalls()
{
    namespace Calls = RovedEngine::GraphicsCalls;
    RegisterInternalCall(Calls::Internal_DrawMeshMatrix, &GraphicsBindings::DrawMeshMatrix);
    RegisterInternalCall(Calls::INTERNAL_CALL_Internal_DrawMeshNow2, &GraphicsBindings::DrawMeshNow2);
    RegisterInternalCall(Calls::Blit, &GraphicsBindings::Blit);
    RegisterInternalCall(Calls::Internal_BlitMaterial, &GraphicsBindings::BlitMaterial);
    RegisterInternalCall(RovedEngine::GLCalls::INTERNAL_CALL_Internal_Clear, &GraphicsBindings::Clear);
    RegisterInternalCall(RovedEngine::GizmosCalls::INTERNAL_CALL_DrawLine, &GraphicsBindings::GizmoLine);
    RegisterInternalCall(RovedEngine::GizmosCalls::INTERNAL_CALL_DrawWireCube, &GraphicsBindings::GizmoLine);
    RegisterInternalCall(RovedEngine::GizmosCalls::INTERNAL_set_color, &GraphicsBindings::GizmoColor);
}
