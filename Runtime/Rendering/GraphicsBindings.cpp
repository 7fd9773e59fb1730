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
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/MeshDrawing.h"
#include "Runtime/Shaders/assets/Material.h"
#include "Runtime/Shaders/runtime/PassState.h"
#include "Runtime/Textures/RenderTexture.h"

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
    RegisterInternalCall(RovedEngine::GraphicsCalls::Internal_DrawMeshMatrix, &GraphicsBindings::DrawMeshMatrix);
    RegisterInternalCall(RovedEngine::GraphicsCalls::Blit, &GraphicsBindings::Blit);
    RegisterInternalCall(RovedEngine::GraphicsCalls::Internal_BlitMaterial, &GraphicsBindings::BlitMaterial);
}
