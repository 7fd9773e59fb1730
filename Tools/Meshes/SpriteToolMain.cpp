/*
 * Runs one of three jobs chosen by the command line: describing the sprites of a serialized file,
 * tracing an image into a sprite and collider paths, or writing sample files. main checks the
 * arguments before it starts the runtime, then registers the classes, runs the job and stops the
 * runtime, with the job's status as exit code. The jobs create their objects by class ID, so they
 * depend on that registration. Results go to stdout and failures to stderr.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Meshes/RegisterMeshesClasses.h"
#include "Runtime/Meshes/Polygon2D.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/Meshes/SpriteTools.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// roved-sprite: prints the sprites of a serialized file, traces a PNG or JPEG
// image into a tight sprite mesh and collider paths, and writes sample files.
namespace
{
// The stream is a parameter because --help prints to stdout as a normal result, while wrong
// arguments print the same text to stderr.
void PrintUsage(FILE* to, const char* program)
{
    fprintf(to,
            "usage: %s <serialized file>\n"
            "       %s --trace <image.png|jpg> [--detail D] [--tolerance A] [--svg out.svg]\n"
            "       %s --write-samples <folder>\n"
            "Prints each sprite of the file: rectangle, pivot, border, settings and mesh.\n"
            "  --trace image       makes a sprite of the whole image with a tight mesh that\n"
            "                      follows its opaque pixels and prints it, then the collider\n"
            "                      paths traced at the detail (0 to 1, default 0.25) and alpha\n"
            "                      tolerance (default 200)\n"
            "  --svg out.svg       also draws the mesh's triangles over the rectangle\n"
            "  --write-samples dir writes sprites.assets, sprites-big-endian.assets and\n"
            "                      sprites-old.assets (the first stored form) to try it on\n",
            program, program, program);
}

// Returns 1 when the file cannot be opened for reading as a serialized file. One that opens but
// holds no sprites is a success: it prints a note and returns 0.
int DumpFile(const char* path)
{
    SerializedFile* file = SerializedFile::Create();
    if (file->InitializeRead(path, ResourceFileGroup(), SerializedFile::kDefaultCacheSize, 0) !=
        SerializedFile::kInitializeSucceeded)
    {
        fprintf(stderr, "%s: not a readable serialized file\n", path);
        file->Release();
        return 1;
    }
    std::vector<Sprite*> sprites = ReadSpritesOfFile(*file);
    if (sprites.empty())
        printf("%s: no sprites\n", path);
    // ReadSpritesOfFile hands over ownership, so each sprite is deleted once it is printed, and
    // the file is released after the last one.
    for (Sprite* sprite : sprites)
    {
        printf("%s", DescribeSprite(*sprite).c_str());
        DeleteObject(sprite);
    }
    file->Release();
    return 0;
}

int Trace(const char* imagePath, float detail, float tolerance, const char* svgPath)
{
    std::ifstream in(imagePath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators above read the stream's buffer directly and leave its state alone, so this
    // test catches a file that did not open. An empty file passes it and is rejected by
    // bytes.empty() below.
    if (!in.good() && !in.eof())
    {
        fprintf(stderr, "%s: cannot be read\n", imagePath);
        return 1;
    }
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->ResetToDefaults();
    if (bytes.empty() || !LoadImageIntoTexture(*texture, bytes.data(), bytes.size(), false, false))
    {
        fprintf(stderr, "%s: not a PNG or JPEG image\n", imagePath);
        DeleteObject(texture);
        return 1;
    }
    const Rectf rect{0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight())};
    auto* sprite = static_cast<Sprite*>(Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
    sprite->ResetToDefaults();
    sprite->SetName(imagePath);
    sprite->Initialize(texture, rect, Vector2f{0.5f, 0.5f}, 0, 1, Vector4f{}, 100, -1);
    sprite->AwakeAfterLoad(kAwakeFromCode);
    printf("%s", DescribeSprite(*sprite).c_str());

    Polygon2D polygon;
    // Detail and tolerance reach this call alone. The sprite's mesh is already made and printed,
    // so the two options change the collider paths but not the mesh or its SVG picture.
    polygon.GenerateFromSprite(*sprite, Vector2f{}, tolerance, true, detail);
    printf("collider: %zu paths at detail %g, tolerance %g\n", polygon.GetPathCount(), detail, tolerance);
    for (size_t i = 0; i < polygon.GetPathCount(); ++i)
    {
        printf("  path %zu:", i);
        for (const Vector2f& p : polygon.GetPath(i))
            printf(" (%g, %g)", p.x, p.y);
        printf("\n");
    }
    int status = 0;
    // A picture that cannot be written only changes the status; the objects below are still
    // deleted.
    if (svgPath != nullptr)
    {
        std::ofstream out(svgPath, std::ios::binary);
        out << SpriteMeshToSvg(*sprite);
        if (out)
            printf("wrote %s\n", svgPath);
        else
        {
            fprintf(stderr, "%s: cannot be written\n", svgPath);
            status = 1;
        }
    }
    // The sprite was initialized with the texture, so it is deleted before it.
    DeleteObject(sprite);
    DeleteObject(texture);
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        PrintUsage(stdout, argv[0]);
        return 0;
    }
    const bool writeSamples = argc == 3 && std::strcmp(argv[1], "--write-samples") == 0;
    const bool trace = argc >= 3 && std::strcmp(argv[1], "--trace") == 0;
    float detail = 0.25f, tolerance = 200.0f;
    const char* svgPath = nullptr;
    bool usable = writeSamples || argc == 2 || trace;
    // Options follow the image path in name and value pairs, from argv[3] on. With "--trace a.png
    // --detail 0.5 --svg" argc is 6: i = 3 reads the detail, then i = 5 finds no value behind
    // --svg and the call is refused with exit code 2. An option given twice keeps its last value.
    for (int i = 3; trace && i < argc; i += 2)
    {
        if (i + 1 >= argc)
            usable = false;
        else if (std::strcmp(argv[i], "--detail") == 0)
            detail = std::strtof(argv[i + 1], nullptr);
        else if (std::strcmp(argv[i], "--tolerance") == 0)
            tolerance = std::strtof(argv[i + 1], nullptr);
        else if (std::strcmp(argv[i], "--svg") == 0)
            svgPath = argv[i + 1];
        else
            usable = false;
    }
    if (!usable)
    {
        PrintUsage(stderr, argv[0]);
        return 2;
    }
    // Sprite and Texture2D must be registered before a job creates them, so these four calls
    // precede all jobs. The returns above happen before the start and need no matching stop.
    StartSerializedFileTool("roved-sprite", true);
    RegisterRuntimeTexturesClasses();
    RegisterRuntimeMeshesClasses();
    RunClassRegistrations();
    int status = 0;
    if (writeSamples)
    {
        std::error_code failure;
        std::filesystem::create_directories(argv[2], failure);
        // The conditional takes the whole && expression: 0 only when the folder could be made and
        // all files were written. A folder that already exists is no failure.
        status = !failure && WriteSpriteSampleFiles(argv[2]) ? 0 : 1;
        if (status == 0)
            printf("wrote sprites.assets, sprites-big-endian.assets and sprites-old.assets to %s\n", argv[2]);
        else
            fprintf(stderr, "%s: the sample files cannot be written\n", argv[2]);
    }
    else if (trace)
        status = Trace(argv[2], detail, tolerance, svgPath);
    else
        status = DumpFile(argv[1]);
    StopSerializedFileTool(true);
    return status;
}
