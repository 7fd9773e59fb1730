#include "Runtime/Meshes/RegisterMeshesClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"

void RegisterRuntimeMeshesClasses()
{
    RegisterClassCallback(Mesh::kClassID, &Mesh::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(Sprite::kClassID, &Sprite::RegisterClass, &Sprite::InitializeClass, nullptr,
                          &Sprite::CleanupClass);
}
