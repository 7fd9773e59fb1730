/*
 * Command line front end for describing the meshes of a serialized file, exporting them as OBJ or
 * writing sample files. main checks the form of the arguments before it starts the engine parts,
 * then runs either WriteMeshSampleFiles or DumpFile between the start and stop calls. The exit
 * status is 0 for success, 1 for a file that cannot be read or written and 2 for wrong usage.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/Meshes/MeshDump.h"
#include "Tools/Meshes/MeshSamples.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// roved-mesh-dump: prints each mesh of a serialized file (layout, streams,
// submeshes, bounds) or writes them as OBJ; also writes sample files.
namespace
{
// The stream is a parameter because requested help goes to stdout and a usage mistake to stderr.
void PrintUsage(FILE* to, const char* program)
{
    fprintf(to,
            "usage: %s <serialized file> [--obj out.obj]\n"
            "       %s --write-samples <folder>\n"
            "Prints each mesh of the file: its vertex layout, streams, submeshes and bounds.\n"
            "  --obj out.obj           also writes every mesh as a Wavefront OBJ file\n"
            "  --write-samples folder  writes meshes.assets, meshes-big-endian.assets and\n"
            "                          meshes-old.assets (the older layout) to try it on\n",
            program, program);
}

// The result is the tool's exit status. A null objPath means print only.
int DumpFile(const char* path, const char* objPath)
{
    SerializedFile* file = SerializedFile::Create();
    const int32_t result = file->InitializeRead(path, ResourceFileGroup(), SerializedFile::kDefaultCacheSize, 0);
    if (result != SerializedFile::kInitializeSucceeded)
    {
        fprintf(stderr, "%s: not a readable serialized file\n", path);
        file->Release();
        return 1;
    }
    std::vector<Mesh*> meshes = ReadMeshesOfFile(*file);
    // Having no meshes is not an error: the loop does nothing and the status stays 0.
    if (meshes.empty())
        printf("%s: no meshes\n", path);
    std::string obj;
    // Starts at 1, as OBJ numbering does, and grows by each mesh's vertex count. For a quad of 4
    // vertices followed by a cube of 8, the quad starts at 1 and the cube at 5.
    size_t nextVertex = 1;
    for (Mesh* mesh : meshes)
    {
        printf("%s", DescribeMesh(*mesh).c_str());
        obj += MeshToObj(*mesh, nextVertex);
        nextVertex += mesh->GetVertexCount();
        // ReadMeshesOfFile leaves ownership here, so each mesh is deleted once both of its texts
        // have been made.
        DeleteObject(mesh);
    }
    // The OBJ text is complete by now, so neither the file nor its meshes are needed for writing.
    file->Release();
    if (objPath != nullptr)
    {
        std::ofstream out(objPath, std::ios::binary);
        out << obj;
        // One test covers a failed open as well, because a stream that did not open is already in
        // a failed state.
        if (!out)
        {
            fprintf(stderr, "%s: cannot be written\n", objPath);
            return 1;
        }
        printf("wrote %s\n", objPath);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        PrintUsage(stdout, argv[0]);
        return 0;
    }
    // Each form needs its exact number of arguments, so `--obj` without a file name ends in the
    // usage text.
    const bool writeSamples = argc == 3 && std::strcmp(argv[1], "--write-samples") == 0;
    const bool withObj = argc == 4 && std::strcmp(argv[2], "--obj") == 0;
    if (!writeSamples && argc != 2 && !withObj)
    {
        PrintUsage(stderr, argv[0]);
        return 2;
    }
    StartSerializedFileTool("roved-mesh-dump", true);
    // Registers the class only if startup has not already done so. Both branches below create
    // meshes by class ID and depend on it.
    if (Object::GetRTTIByClassID(ClassID::Mesh) == nullptr)
        Mesh::RegisterClass();
    int status = 0;
    if (writeSamples)
    {
        // With an error code the call reports a failure instead of throwing, and a folder that
        // already exists is not a failure.
        std::error_code failure;
        std::filesystem::create_directories(argv[2], failure);
        status = !failure && WriteMeshSampleFiles(argv[2]) ? 0 : 1;
        if (status == 0)
            printf("wrote meshes.assets, meshes-big-endian.assets and meshes-old.assets to %s\n", argv[2]);
        else
            fprintf(stderr, "%s: the sample files cannot be written\n", argv[2]);
    }
    else
    {
        status = DumpFile(argv[1], withObj ? argv[3] : nullptr);
    }
    // Reached from both branches, since a failure only sets status and does not return early.
    StopSerializedFileTool(true);
    return status;
}
