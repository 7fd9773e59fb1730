/*
 * Registers the skinned mesh renderer with its class initialization and cleanup functions, which
 * the registry receives as pointers.
 */
#include "Runtime/SkinnedMesh/RegisterSkinnedMeshClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"

void RegisterRuntimeSkinnedMeshClasses()
{
    RegisterClassCallback(SkinnedMeshRenderer::kClassID, &SkinnedMeshRenderer::RegisterClass,
                          &SkinnedMeshRenderer::InitializeClass, nullptr, &SkinnedMeshRenderer::CleanupClass);
}
