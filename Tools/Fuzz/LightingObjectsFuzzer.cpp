/*
 * Treats the whole input as one serialized file and puts the lighting objects in it to work one at
 * a time. LLVMFuzzerTestOneInput opens the file, skips objects of other classes, and for the rest
 * creates, resets and reads an object, hands it to Exercise and deletes it before the next.
 * Exercise checks and awakes the object, then branches on its type. Class registration in
 * LLVMFuzzerInitialize has to come first, because objects are created by class ID.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RegisterLightingClasses.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transform/RegisterTransformClasses.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// libFuzzer target over the lighting classes in serialized files: Light,
// RenderSettings, LightProbes and LightmapSettings read with the read kind the
// file calls for (plain, other byte order, converting through stored type trees),
// checked and awoken, then what the engine does with them: a light's render data,
// applying the render settings, probe cells located and blended, and the GI
// mapping's lookups, a scene appended and cut out again. With
// ROVED_LIGHTING_SEEDS set to a folder it writes its seeds there and stops.

namespace
{
bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

// Tested before anything is created, so only these four classes are built from input.
bool IsLightingClass(int32_t classID)
{
    return classID == ClassID::Light || classID == ClassID::RenderSettings || classID == ClassID::LightProbes ||
           classID == ClassID::LightmapSettings;
}

void ExerciseProbes(const LightProbes& probes)
{
    LightProbeContext context;
    context.probes = &probes;
    // For the seed's cell, whose corners are the origin and the three unit points, the first place
    // is a corner and the other two lie outside: 0.5 + 0.5 + 0.5 exceeds 1.
    for (const Vector3f& at : {Vector3f{0, 0, 0}, Vector3f{0.5f, 0.5f, 0.5f}, Vector3f{-3, 2, 9}})
    {
        LightProbeCoordinates coordinates;
        // LocateProbe fills the coordinates that the next calls read, so it must come first.
        context.LocateProbe(at, 0, coordinates);
        SphericalHarmonicsL2 sh;
        context.InterpolateSH(coordinates, sh);
        (void)context.GetOcclusion(coordinates, 0);
    }
}

void ExerciseMapping(const EnlightenSceneMapping& stored)
{
    for (const EnlightenRendererInformation& renderer : stored.m_Renderers)
        (void)stored.GetInputSystemHashForRenderer(renderer.renderer.GetInstanceID());
    // Runs one past both ends: two systems give -1, 0, 1 and 2, and the lookups must cope with the
    // outer two. The cast keeps the comparison signed; against an unsigned size, -1 would become
    // huge and the loop would not start.
    for (int32_t system = -1; system <= int32_t(stored.m_Systems.size()); ++system)
    {
        (void)stored.GetSystemRenderers(system);
        (void)stored.GetSystemRendererCount(system);
    }
    for (const EnlightenSystemInformation& system : stored.m_Systems)
        (void)stored.FindSystemAtlas(system.inputSystemHash);
    for (const EnlightenTerrainChunksInformation& chunks : stored.m_TerrainChunks)
    {
        int32_t first = 0;
        float scaleOffset[4];
        // The system ID comes from the file and may lead to no renderer; the terrain lookups run
        // only when one is found.
        if (const EnlightenRendererInformation* renderer = stored.GetSystemRenderers(chunks.firstSystemId))
        {
            (void)stored.FindTerrainChunks(renderer->renderer.GetInstanceID(), first);
            (void)stored.GetTerrainChunkScaleOffset(renderer->renderer.GetInstanceID(), Hash128(), scaleOffset);
        }
    }
    // Merged after a mapping of its own and cut out again, as scenes come and go.
    EnlightenSceneMapping merged = stored;
    merged.ResetSceneRanges(1);
    if (!stored.m_Systems.empty())
        merged.AppendScene(2, stored);
    // Scene 1 goes first while scene 2 still lies behind it, so the removal has to move scene 2's
    // entries. Scene 2's range is looked up only afterwards, since an earlier answer could be out
    // of date. With no systems, scene 2 was never appended.
    merged.RemoveScene(merged.FindSceneRange(1));
    merged.RemoveScene(merged.FindSceneRange(2));
}

void Exercise(Object& object)
{
    object.CheckConsistency();
    object.AwakeAfterLoad(0);
    if (auto* light = dynamic_cast<Light*>(&object))
        light->RefreshRenderData();
    else if (auto* settings = dynamic_cast<RenderSettings*>(&object))
        settings->Apply();
    else if (auto* probes = dynamic_cast<LightProbes*>(&object))
        ExerciseProbes(*probes);
    else if (auto* lightmaps = dynamic_cast<LightmapSettings*>(&object))
    {
        ExerciseMapping(lightmaps->GetEnlightenSceneMapping());
        lightmaps->UpdateLightmapTextureIDs();
    }
}

// Each class with data in every field that has a count or an index.
void WriteSeeds(const std::string& folder)
{
    for (bool typeTrees : {false, true})
    {
        SerializedFileWriteSettings settings = PlayerFileSettings();
        settings.typeTrees = typeTrees;
        FixtureFileBuilder file(settings);
        SharedLightData& sun = file.Add<Light>(1)->GetWritableLightData();
        sun.m_Type = kLightDirectional;
        sun.m_Intensity = 0.7f;
        SharedLightData& spot = file.Add<Light>(2)->GetWritableLightData();
        spot.m_Type = kLightSpot;
        spot.m_Range = 4.0f;
        spot.m_SpotAngle = 50.0f;
        auto* render = file.Add<RenderSettings>(3);
        render->m_Fog = true;
        render->m_FogMode = kFogLinear;
        render->m_AmbientMode = kAmbientTrilight;

        auto* probes = file.Add<LightProbes>(4);
        for (const Vector3f& p : {Vector3f{0, 0, 0}, Vector3f{1, 0, 0}, Vector3f{0, 1, 0}, Vector3f{0, 0, 1}})
        {
            // Positions and coefficients are pushed in pairs so that their counts match; the cell
            // below indexes all four.
            probes->m_Data.m_Positions.push_back(p);
            probes->m_BakedCoefficients.push_back(SphericalHarmonicsL2());
        }
        Tetrahedron cell;
        cell.indices[0] = 0, cell.indices[1] = 1, cell.indices[2] = 2, cell.indices[3] = 3;
        probes->m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);

        auto* lightmaps = file.Add<LightmapSettings>(5);
        lightmaps->m_Lightmaps.resize(2);
        EnlightenSceneMapping& mapping = lightmaps->m_EnlightenSceneMapping;
        mapping.m_Renderers.resize(2);
        // Entries at 1 refer to each other: renderer 1 to system 1, and system 1 to renderer 1 and
        // atlas 1. These indices stay in range only while the arrays have two entries.
        mapping.m_Renderers[1].systemId = 1;
        mapping.m_Systems.resize(2);
        mapping.m_Systems[1].rendererIndex = 1;
        mapping.m_Systems[0].rendererSize = mapping.m_Systems[1].rendererSize = 1;
        mapping.m_Systems[1].atlasIndex = 1;
        mapping.m_SystemAtlases.resize(2);
        mapping.m_SystemAtlases[1].firstSystemId = 1;
        mapping.m_Probesets.push_back(Hash128(1, 2));
        mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{1, 1, 1});
        file.Write(folder + (typeTrees ? "/lighting-type-trees" : "/lighting"));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartSerializedFileTool("LightingObjectsFuzzer", true);
    RegisterRuntimeTransformClasses();
    RegisterRuntimeLightingClasses();
    // The classes are registered before this call and initialised after it; writing seeds needs
    // both done.
    RunClassRegistrations();
    Light::InitializeClass();
    RenderSettings::InitializeClass();
    SetConsoleOutputHook(&SwallowConsole);
    if (const char* seeds = std::getenv("ROVED_LIGHTING_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SerializedFile* file = SerializedFile::Create();
    CacheReaderBase* source = NewWithLabel<MemoryCacheReader>(kMemFile, data, uint64_t(size),
                                                              SerializedFile::kDefaultCacheSize);
    if (file->InitializeRead(source, ResourceFileGroup(), 0) == SerializedFile::kInitializeSucceeded)
    {
        for (const ObjectInfo& info : file->GetObjects())
        {
            if (!IsLightingClass(info.classID))
                continue;
            Object* object = Object::CreateByClassID(info.classID, 0, kMemBaseObject, kCreateObjectDefault);
            if (object == nullptr)
                continue;
            // Fields that the read leaves alone keep these defaults.
            object->ResetToDefaults();
            const TypeTree* stored = nullptr;
            bool converted = false;
            // The call needs stored and converted as outputs, but neither is looked at: the object
            // is exercised whatever kind of read was used.
            file->ReadObject(info.localID, 0, false, &stored, &converted, *object);
            Exercise(*object);
            DeleteObject(object);
        }
    }
    // Released after the loop, which walks the file's own object list. An input that fails to open
    // skips the loop and still gets here.
    file->Release();
    return 0;
}
