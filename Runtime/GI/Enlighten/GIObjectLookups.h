#pragma once

#include <cstdint>

class Light;
class Material;
class Object;
namespace Shading
{
class Pass;
}

// Objects of the GI mapping by instance ID, live only: nothing is ever loaded.
Object* FindLoadedObjectByInstanceID(int32_t instanceID);
// The object when its class ID is exactly 23, 218 or 108 (no derived classes).
Object* FindMeshRendererByInstanceID(int32_t instanceID);
Object* FindTerrainByInstanceID(int32_t instanceID);
Light* FindLightByInstanceID(int32_t instanceID);

// The last "META" pass of the material's active subshader, or null and -1.
void FindMetaPass(const Material& material, Shading::Pass*& pass, int32_t& index);
int32_t GetMetaPassIndex(const Material& material);

// m_LightmapFlags: 1 realtime emission, 2 baked emission, 4 black (no emission).
bool MaterialHasBakedEmission(const Material& material);
bool MaterialHasRealtimeEmission(const Material& material);
