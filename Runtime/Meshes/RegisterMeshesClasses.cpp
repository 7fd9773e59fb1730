#include "Runtime/Meshes/RegisterMeshesClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace MeshesClasses
{
// Joins the scripting layer's lists when the program starts (this file is always
// linked: the class list calls it).
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterMeshInternalCalls),
                                                   AddModuleInternalCalls(&RegisterSpriteInternalCalls), true);
} // namespace MeshesClasses

void RegisterRuntimeMeshesClasses()
{
    RegisterClassCallback(Mesh::kClassID, &Mesh::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(Sprite::kClassID, &Sprite::RegisterClass, &Sprite::InitializeClass, nullptr,
                          &Sprite::CleanupClass);
}
