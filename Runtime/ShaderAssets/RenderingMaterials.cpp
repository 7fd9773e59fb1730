/*
 * Supplies render nodes with their materials' shared data and keeps the internal materials of
 * built-in features on the right shader. Render nodes reach the acquire functions through the
 * kSource table, which InstallRenderNodeMaterialSource registers. Two of them work on whole
 * materials, while the third is for jobs and fails instead of waiting when the data is not there
 * yet. CreateMaterialIfNeeded stands apart from that table and works on a slot its caller keeps.
 */
#include "Runtime/ShaderAssets/RenderingMaterials.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"

#include <string>

namespace RenderingMaterials
{
// The queue is written only when a material is found, so on null the caller's own value stands.
ThreadSharedObject* AcquireMaterialData(int32_t materialInstanceID, int32_t& customRenderQueue)
{
    Material* material = PPtr<Material>::Dereference(materialInstanceID);
    if (material == nullptr)
        return nullptr;
    customRenderQueue = material->GetCustomRenderQueue();
    return material->AcquireSharedMaterialData();
}

ThreadSharedObject* AcquireDefaultMaterialData()
{
    Material* material = Material::GetDefaultMaterial();
    return material != nullptr ? material->AcquireSharedMaterialData() : nullptr;
}

// Off the main thread objects are looked up under the registry lock, and only
// live ones: a reference to a material still in its file is not ready, and an
// empty slot's default material is the main thread's to make.
Material* FindLiveMaterialInJob(int32_t materialInstanceID)
{
    if (materialInstanceID == 0)
        return nullptr;
    const ObjectRegistryLock lock;
    Object* object = GetInstanceIDMap().Find(materialInstanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID::Material) ? static_cast<Material*>(object) : nullptr;
}

// On false the data is null and the queue untouched; the queue is read last, once the data is
// certain.
bool TryAcquireMaterialDataInJob(int32_t materialInstanceID, int32_t& customRenderQueue, ThreadSharedObject*& data)
{
    data = nullptr;
    const Material* material = FindLiveMaterialInJob(materialInstanceID);
    if (material == nullptr)
        return false;
    data = material->TryAcquireSharedMaterialData();
    if (data == nullptr)
        return false;
    customRenderQueue = material->GetCustomRenderQueue();
    return true;
}

// The initialisers go by position, so their order must match the struct's fields. The table's
// address is handed out, so it needs static lifetime.
const RenderNodeMaterialSource kSource{&AcquireMaterialData, &AcquireDefaultMaterialData, &TryAcquireMaterialDataInJob};

// Gives -1 when there is no active subshader to count. That fails the check in
// CreateMaterialIfNeeded even for a feature that requires 0 passes.
int32_t ActiveSubShaderPassCount(const Shader& shader)
{
    const Shading::Shader* runtimeShader = shader.GetRuntimeShader();
    if (runtimeShader == nullptr || runtimeShader->subShaders.empty())
        return -1;
    const int32_t active = runtimeShader->activeSubShader;
    if (active < 0 || size_t(active) >= runtimeShader->subShaders.size())
        return -1;
    return runtimeShader->subShaders[size_t(active)]->GetValidPassCount();
}
} // namespace RenderingMaterials

void InstallRenderNodeMaterialSource()
{
    SetRenderNodeMaterialSource(&RenderingMaterials::kSource);
}

Material* CreateMaterialIfNeeded(const BuiltinShaderSettings& settings, int32_t& materialID, int32_t requiredPasses,
                                 uint32_t hideFlags)
{
    Material* material = PPtr<Material>::Dereference(materialID);
    if (material == nullptr)
        materialID = 0;
    Shader* shader = PPtr<Shader>::Dereference(settings.m_Shader.instanceID);
    if (shader == nullptr)
        return material;
    const int32_t passes = RenderingMaterials::ActiveSubShaderPassCount(*shader);
    // A refusal comes before any change: a slot whose material uses an older shader keeps both
    // when the new one has, say, 2 passes where 3 are needed.
    ROVED_CHECK_OBJECT(passes >= requiredPasses, shader->GetInstanceID(), material,
                       "This custom render path shader needs to have at least %d passes.", int(requiredPasses));
    if (material == nullptr)
    {
        material = Material::CreateMaterial(shader, hideFlags);
        materialID = material != nullptr ? material->GetInstanceID() : 0;
    }
    else if (material->GetShader() != shader)
        material->SetShader(shader);
    return material;
}
