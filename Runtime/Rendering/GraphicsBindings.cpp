// Internal calls of RovedEngine.Graphics: meshes drawn from scripts for one frame.

#include "Runtime/Rendering/GraphicsBindings.h"

#include "Managed/Engine/Camera.h"
#include "Managed/Engine/Graphics.h"
#include "Managed/Engine/Mesh.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Rendering/MeshDrawing.h"
#include "Runtime/Shaders/assets/MaterialBindings.h"

namespace GraphicsBindings
{
void DrawMeshMatrix(ScriptingObjectPtr mesh, const Matrix4x4f* matrix, ScriptingObjectPtr material, int32_t layer,
                    ScriptingObjectPtr camera, int32_t subMeshIndex, bool castShadows, bool receiveShadows)
{
    if (mesh == nullptr)
        RaiseArgumentNullException("mesh");
    if (material == nullptr)
        RaiseArgumentNullException("material");
    // Raises NullReferenceException for a destroyed mesh.
    auto* nativeMesh = static_cast<Mesh*>(ScriptingWrapperGetNativeSelf(mesh));
    Camera* nativeCamera = camera != nullptr ? static_cast<Camera*>(ScriptingWrapperGetNativeSelf(camera)) : nullptr;
    MeshIntermediateRenderer::Create(*matrix, nativeMesh, ScriptingGetInstanceIDOrZero(material), layer,
                                     castShadows ? 1 : 0, receiveShadows, subMeshIndex, nativeCamera);
}
// A matrix that mirrors flips the winding of what it draws.
uint32_t TransformTypeOf(const Matrix4x4f& m)
{
    const float determinant = m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
                              m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
                              m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
    return determinant < 0.0f ? uint32_t(OddNegativeScale) : uint32_t(NoScale);
}

// Draws at once with the pass the last Material.SetPass applied, seen through the
// camera being rendered when there is one; the device's view is restored after.
void DrawMeshNow2(ScriptingObjectPtr mesh, const Matrix4x4f* matrix, int32_t subMeshIndex)
{
    const ChannelAssigns* channels = GetSetPassChannels();
    if (channels == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return;
    }
    if (mesh == nullptr)
        RaiseNullReferenceForNullPointer();
    auto* nativeMesh = static_cast<Mesh*>(ScriptingWrapperGetNativeSelf(mesh));
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    if (const Camera* camera = GetRenderManager().GetCurrentCamera())
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    DrawMeshNow(device, *channels, *nativeMesh, *matrix, subMeshIndex, TransformTypeOf(*matrix));
    device.SetViewMatrix(savedView);
}
} // namespace GraphicsBindings

void RegisterGraphicsInternalCalls()
{
    namespace Calls = RovedEngine::GraphicsCalls;
    RegisterInternalCall(Calls::Internal_DrawMeshMatrix, &GraphicsBindings::DrawMeshMatrix);
    RegisterInternalCall(Calls::INTERNAL_CALL_Internal_DrawMeshNow2, &GraphicsBindings::DrawMeshNow2);
}
