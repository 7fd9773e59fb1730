/*
 * Opens each input as a serialized file held in memory and, if the header is accepted, puts every
 * mesh read from it through Exercise. Startup runs once before that: it prepares the tool,
 * registers the Mesh class if nothing has yet, and hooks the console. Meshes belong to the loop
 * that receives them, so each is deleted after its turn, and the file is released whether or not
 * it could be read.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinJob.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/Meshes/MeshDump.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// libFuzzer target over meshes in serialized files: every read kind the file
// calls for (plain, other byte order, converting from another stored layout),
// raw or compressed geometry; then what players and tools do with a loaded mesh:
// triangles, bounds, channel reads, compression, skinning and OBJ export.

namespace
{
bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

void Exercise(Mesh& mesh)
{
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        mesh.GetTriangles(triangles, i);
        mesh.GetIndices(triangles, i);
    }
    // GetColors is handed a bare pointer, so the vector must already hold one entry per vertex.
    std::vector<ColorRGBAf> colors(mesh.GetVertexCount());
    mesh.GetColors(colors.data());
    mesh.RecalculateBounds();
    (void)MeshToObj(mesh, 1);
    CompressedMesh compressed;
    CompressMesh(compressed, mesh, GetMeshCompressionBitSizes(3));
    if (!mesh.GetSkin().empty() || !mesh.GetBlendShapes().channels.empty())
    {
        SkinJobRecord* record =
            SkinJobRecord::Create(4, uint32_t(mesh.GetBlendShapes().channels.size()), 0);
        if (PrepareSkinJobRecord(*record, mesh, 4))
        {
            // The stride and vertex count are read only once preparation has succeeded. Widening
            // both to size_t first keeps a large product from wrapping at 32 bits; a stride of 24
            // with 100 vertices gives 2400 bytes.
            std::vector<uint8_t> output(size_t(record->outputStride) * size_t(record->vertexCount));
            record->output = output.data();
            for (int32_t i = 0; i < record->blendShapeCount; ++i)
                record->blendShapeWeights[i] = 60.0f;
            // The record stays owned here: Destroy below also has to cover the case where
            // preparation failed and SkinJob never ran.
            record->freeWhenDone = 0;
            SkinJob(record);
        }
        SkinJobRecord::Destroy(record);
    }
    // The compressed copy is unpacked into a second mesh, as the caller still owns and deletes the
    // source.
    Mesh* decoded = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    DecompressMesh(compressed, *decoded);
    DeleteObject(decoded);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartSerializedFileTool("MeshFileFuzzer", true);
    if (Object::GetRTTIByClassID(ClassID::Mesh) == nullptr)
        Mesh::RegisterClass();
    SetConsoleOutputHook(&SwallowConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SerializedFile* file = SerializedFile::Create();
    CacheReaderBase* source = NewWithLabel<MemoryCacheReader>(kMemFile, data, uint64_t(size),
                                                              SerializedFile::kDefaultCacheSize);
    if (file->InitializeRead(source, ResourceFileGroup(), 0) == SerializedFile::kInitializeSucceeded)
    {
        for (Mesh* mesh : ReadMeshesOfFile(*file))
        {
            Exercise(*mesh);
            DeleteObject(mesh);
        }
    }
    file->Release();
    return 0;
}
