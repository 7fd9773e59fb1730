// Internal calls of RovedEngine.Graphics: meshes drawn from scripts for one frame.

#include "Runtime/Rendering/GraphicsBindings.h"

#include "Managed/Engine/Camera.h"
#include "Managed/Engine/Graphics.h"
#include "Managed/Engine/Mesh.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Rendering/MeshDrawing.h"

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
} // namespace GraphicsBindings

void RegisterGraphicsInternalCalls()
{
    RegisterInternalCall(RovedEngine::GraphicsCalls::Internal_DrawMeshMatrix, &GraphicsBindings::DrawMeshMatrix);
}
