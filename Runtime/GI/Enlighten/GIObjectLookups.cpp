/*
 * Turns instance IDs into live objects and materials into their meta pass and emission state. The
 * object lookups go through the instance ID map, and the typed ones add an exact class ID check,
 * so a missing object and one of another class both come back as null. The material queries only
 * read, and they report absence through null, -1 or false.
 */
#include "Runtime/GI/Enlighten/GIObjectLookups.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"

namespace
{
constexpr int32_t kMeshRendererClassID = 23;
constexpr int32_t kTerrainClassID = 218;
constexpr int32_t kMetaPassType = 11;

Object* FindExactly(int32_t instanceID, int32_t classID)
{
    Object* object = FindLoadedObjectByInstanceID(instanceID);
    return object != nullptr && object->GetClassIDFromFlags() == classID ? object : nullptr;
}
} // namespace

Object* FindLoadedObjectByInstanceID(int32_t instanceID)
{
    return instanceID != 0 ? GetInstanceIDMap().Find(instanceID) : nullptr;
}

Object* FindMeshRendererByInstanceID(int32_t instanceID)
{
    return FindExactly(instanceID, kMeshRendererClassID);
}

Object* FindTerrainByInstanceID(int32_t instanceID)
{
    return FindExactly(instanceID, kTerrainClassID);
}

Light* FindLightByInstanceID(int32_t instanceID)
{
    // The exact class ID match is what makes this downcast valid; a null result passes through it
    // unchanged.
    return static_cast<Light*>(FindExactly(instanceID, ClassID::Light));
}

void FindMetaPass(const Material& material, Shading::Pass*& pass, int32_t& index)
{
    // Both outputs are set before any early return, so a material without a shader or a usable
    // subshader reports null and -1.
    pass = nullptr;
    index = -1;
    const Shader* shader = material.GetShader();
    const Shading::Shader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->activeSubShader < 0 || size_t(runtime->activeSubShader) >= runtime->subShaders.size())
        return;
    const Shading::SubShader& subShader = *runtime->subShaders[size_t(runtime->activeSubShader)];
    // Walking down from the last pass makes the highest match win: with matches at 1 and 3 of five
    // passes, index is 3.
    for (int32_t i = subShader.GetValidPassCount() - 1; i >= 0; --i)
        if (subShader.GetPass(i)->GetPassType() == kMetaPassType)
        {
            pass = subShader.GetPass(i);
            index = i;
            return;
        }
}

int32_t GetMetaPassIndex(const Material& material)
{
    Shading::Pass* pass = nullptr;
    int32_t index = -1;
    FindMetaPass(material, pass, index);
    return index;
}

bool MaterialHasBakedEmission(const Material& material)
{
    const uint32_t flags = material.GetLightmapFlags();
    // Bit 4 overrides the emission bits: flags 2 or 3 give true, flags 6 gives false.
    return (flags & 2u) != 0 && (flags & 4u) == 0;
}

bool MaterialHasRealtimeEmission(const Material& material)
{
    const uint32_t flags = material.GetLightmapFlags();
    return (flags & 1u) != 0 && (flags & 4u) == 0;
}
