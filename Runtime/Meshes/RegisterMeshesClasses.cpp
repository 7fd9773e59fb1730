#include "Runtime/Meshes/RegisterMeshesClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Meshes/Mesh.h"

void RegisterRuntimeMeshesClasses()
{
    RegisterClassCallback(Mesh::kClassID, &Mesh::RegisterClass, nullptr, nullptr, nullptr);
}
