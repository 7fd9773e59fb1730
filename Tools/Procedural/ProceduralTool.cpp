// roved-procedural: links a procedural package, generates a graph's outputs on
// the queue's processing thread and writes them as PNG files.

#include "External/Platform/PlatformFolders.h"
#include "External/ProceduralKit/ProceduralKit.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/ShaderAssets/RegisterShaderAssetClasses.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/Procedural/ProceduralSetup.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char kUsage[] =
    "usage: roved-procedural --write-sample FILE\n"
    "       roved-procedural PACKAGE --graph NAME [--size N] [--set INPUT=V[,V...]]... [--out DIR]\n"
    "                        [--cache DIR] [--animate FRAMES]\n"
    "\n"
    "Links the package, generates the graph's outputs on the procedural queue's\n"
    "processing thread and prints the queue's messages, then one line per output:\n"
    "  generated <output> <W>x<H>         computed by the engine\n"
    "  restored <output> from cache       read back from the output cache\n"
    "\n"
    "  --write-sample FILE  writes a package with two graphs (Bricks, Marble)\n"
    "  --graph NAME         the graph (prototype) to instantiate\n"
    "  --size N             output edge, a power of two (default 256)\n"
    "  --set INPUT=V,...    an input's value, e.g. --set Tint=1,0.5,0.2,1\n"
    "  --out DIR            writes <output>.png per output (level 0)\n"
    "  --cache DIR          keeps outputs in the download cache below DIR; a\n"
    "                       second run with the same values restores them\n"
    "  --animate FRAMES     steps \"$time\" over the frames at 30 frames per second;\n"
    "                       the material regenerates at most every 42 ms\n";

struct Options
{
    std::string package;
    std::string graph;
    int32_t size = 256;
    std::vector<std::pair<std::string, std::vector<float>>> values;
    std::string out;
    std::string cache;
    int32_t animateFrames = 0;
};

// Reads one to four comma-separated finite numbers: "1,0.5" gives two values, while "1,,2", "1,x"
// and a fifth number are refused. On failure the values read so far stay in the vector, so a
// caller must look at the result first.
bool ParseValues(const std::string& text, std::vector<float>& values)
{
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
    {
        char* end = nullptr;
        float value = std::strtof(part.c_str(), &end);
        // strtof stops at once on an empty part, where the end character is the terminator, so
        // emptiness needs its own test.
        if (part.empty() || *end != '\0' || !std::isfinite(value) || values.size() == 4)
            return false;
        values.push_back(value);
    }
    return !values.empty();
}

// Walks the arguments once, each option taking the next argument as its value. An option in last
// place has no value, matches no branch and, as it starts with two dashes, cannot pass for the
// package either, so it is reported as unexpected; a second package name ends the same way.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--graph" && hasValue)
            options.graph = argv[++i];
        else if (arg == "--size" && hasValue)
            options.size = std::atoi(argv[++i]);
        else if (arg == "--out" && hasValue)
            options.out = argv[++i];
        else if (arg == "--cache" && hasValue)
            options.cache = argv[++i];
        else if (arg == "--animate" && hasValue)
            options.animateFrames = std::atoi(argv[++i]);
        else if (arg == "--set" && hasValue)
        {
            const std::string assignment = argv[++i];
            // The first equals sign splits name and values. The name is not checked against the
            // graph here, and CreateProceduralMaterial passes over one the graph does not have.
            const size_t equals = assignment.find('=');
            std::vector<float> values;
            if (equals == std::string::npos || !ParseValues(assignment.substr(equals + 1), values))
            {
                std::fprintf(stderr, "roved-procedural: bad --set '%s'\n", assignment.c_str());
                return false;
            }
            options.values.emplace_back(assignment.substr(0, equals), values);
        }
        else if (arg.rfind("--", 0) != 0 && options.package.empty())
            options.package = arg;
        else
        {
            std::fprintf(stderr, "roved-procedural: unexpected '%s'\n%s", arg.c_str(), kUsage);
            return false;
        }
    }
    // Rounding the logarithm and shifting back proves a power of two: 256 gives 8 and 256 again,
    // while 300 also gives 8 but comes back as 256 and is refused. The range tests stand before
    // the shift, so it is done for exponents 0 to 12 only. Text that atoi cannot read gives 0 and
    // ends at -1.
    const int32_t log2 = options.size > 0 ? int32_t(std::lround(std::log2(options.size))) : -1;
    if (options.package.empty() || options.graph.empty() || log2 < 0 || log2 > 12 || (1 << log2) != options.size)
    {
        std::fprintf(stderr, "roved-procedural: a package, --graph and a power-of-two --size up to 4096 are needed\n");
        return false;
    }
    // The graph takes its size as exponents, 8 and 8 for 256. The entry goes to the front, so a
    // "$outputsize" given by --set is applied after it and wins.
    options.values.insert(options.values.begin(), {"$outputsize", {float(log2), float(log2)}});
    return options.animateFrames >= 0;
}

// The table is indexed by the message's number, so its order has to follow the kinds' values, and
// the bound of 15 has to grow with it.
const char* KindName(int32_t kind)
{
    static const char* kNames[] = {"handle-material", "release-state", "error", "link-pending", "nothing",
                                   "enable-generation", "generate", "queue-material", "add-to-link-list",
                                   "apply-and-queue", "release-handle", "apply-state", "output-ready",
                                   "wait-fence", "generation-skipped"};
    return kind >= 0 && kind < 15 ? kNames[kind] : "unknown";
}

// Shared between main and the message listener: main fills in the pointers and the folder,
// OnMessage counts outputs, and the animation loop reads the count to see whether a frame produced
// anything.
struct Run
{
    SubstanceSystem* system = nullptr;
    ProceduralMaterial* material = nullptr;
    std::string out;
    int generated = 0;
};

std::string OutputName(int32_t textureID)
{
    Object* texture = GetInstanceIDMap().Find(textureID);
    return texture ? texture->GetName() : "?";
}

// The queue's listener, handed the Run as its user pointer. Only an output-ready message is
// reported with its texture; the other kinds are printed by name. The count takes in restored
// outputs as well as computed ones.
void OnMessage(void* user, const SubstanceMessage& message)
{
    auto* run = static_cast<Run*>(user);
    if (message.kind != kSubstanceMessageOutputReady)
    {
        std::printf("queue: %s\n", KindName(message.kind));
        return;
    }
    const std::string name = OutputName(message.textureID);
    if (message.restored)
        std::printf("restored %s from cache\n", name.c_str());
    else
        std::printf("generated %s %ux%u\n", name.c_str(), unsigned(message.image.width), unsigned(message.image.height));
    ++run->generated;
}

// An output that fails is reported and the loop goes on, so one run names all that could not be
// written, and the result is then false. Without a folder there is nothing to do and that is
// success. An ID that no longer finds a procedural texture is passed over.
bool WritePNGs(const Run& run)
{
    if (run.out.empty())
        return true;
    std::error_code error;
    std::filesystem::create_directories(run.out, error);
    bool ok = !error;
    for (int32_t id : run.material->GetTextures())
    {
        auto* texture = dynamic_cast<ProceduralTexture*>(GetInstanceIDMap().Find(id));
        if (!texture)
            continue;
        TextureParameters& parameters = texture->GetBakedParameters();
        std::vector<uint8_t>& pixels = texture->GetBakedData();
        if (pixels.empty())
        {
            std::fprintf(stderr, "roved-procedural: %s has no pixels\n", texture->GetName());
            ok = false;
            continue;
        }
        ImageReference image(parameters.width, parameters.height, parameters.width * 4, kTexFormatRGBA32, pixels.data());
        const std::string path = run.out + "/" + texture->GetName() + ".png";
        if (!WriteImageToPNGFile(image, path.c_str()))
        {
            std::fprintf(stderr, "roved-procedural: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

int WriteSample(const char* path)
{
    std::ofstream file(path, std::ios::binary);
    file << GetSampleProceduralPackage();
    if (!file)
    {
        std::fprintf(stderr, "roved-procedural: cannot write %s\n", path);
        return 1;
    }
    std::printf("%s\n", path);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-sample") == 0)
        return WriteSample(argv[2]);
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    std::ifstream file(options.package, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    char message[256];
    // The iterators read the stream's buffer directly and leave its state alone at the end of the
    // data, so a failed stream here means the file did not open. In that case the message was not
    // written, which is why the report chooses between the two texts.
    if (!file || !ProceduralKit::ValidatePackage(text.data(), text.size(), message, sizeof(message)))
    {
        std::fprintf(stderr, "roved-procedural: %s: %s\n", options.package.c_str(), file ? message : "cannot read");
        return 1;
    }

    // The engine's cache keeps going without a folder it cannot make (it only
    // stays empty): a --cache that cannot hold anything is told at once.
    if (!options.cache.empty())
    {
        std::error_code failure;
        std::filesystem::create_directories(options.cache, failure);
        if (failure)
        {
            std::fprintf(stderr, "roved-procedural: cannot make the cache folder %s: %s\n", options.cache.c_str(),
                         failure.message().c_str());
            return 1;
        }
    }

    StartEngineForTool(argc, argv);
    RegisterShaderAssetClasses();
    RegisterRuntimeTexturesClasses();
    RunClassRegistrations();
    CreateFileSystem();
    if (!options.cache.empty())
    {
        SetLibraryDirectory(std::filesystem::absolute(options.cache).string());
        GetCachingManager();
    }

    Run run;
    run.out = options.out;
    SubstanceSystem system;
    run.system = &system;
    SetSubstanceSystem(&system);
    // The listener is in place before the thread starts, so the first message already reaches it.
    // Generation is enabled by a request of its own, posted before the material exists.
    system.SetMessageListener(&OnMessage, &run);
    system.StartProcessingThread();
    SubstanceMessage enable;
    enable.kind = kSubstanceMessageEnableGeneration;
    system.PostRequest(enable);

    SubstancePackageData* package = CreateSubstancePackage(text);
    // ID 1 is the packageID a ProceduralMaterialSetup starts with, so the set-up below finds this
    // package without naming it.
    RegisterSubstancePackage(1, package);
    ProceduralMaterialSetup setup;
    setup.graph = options.graph;
    setup.values = options.values;
    setup.loadingMode = options.cache.empty() ? kSubstanceLoadGenerate : kSubstanceLoadCached;
    setup.flags = kSubstanceReadable | (options.animateFrames ? kSubstanceAnimated : 0);
    run.material = CreateProceduralMaterial(setup);
    int status = 0;
    if (!run.material)
    {
        std::fprintf(stderr, "roved-procedural: the package has no graph '%s'\n", options.graph.c_str());
        status = 1;
    }
    else
    {
        // Waits for the first generation, so its outputs are counted before the frames begin.
        system.WaitForQueue(nullptr);
        for (int32_t frame = 1; frame <= options.animateFrames; ++frame)
        {
            const float time = float(frame) / 30.0f;
            // Frame 30 stands for 1.000 seconds. Frames lie 33 ms apart and the material
            // regenerates at most every 42 ms, so some frames add nothing to the count and print
            // no line.
            const int before = run.generated;
            run.material->UpdateAnimation(time);
            system.WaitForQueue(nullptr);
            if (run.generated != before)
                std::printf("frame %d: $time %.3f regenerated\n", frame, double(time));
        }
        if (run.material->GetFlags() & kSubstanceFailed)
            status = 1;
        else if (!WritePNGs(run))
            status = 1;
    }
    // The thread stops first, so that it does not work on the material while that is destroyed.
    // The system is a local object and is unhooked before main ends, and the package leaves the
    // registry before the caller's reference is released. The material may be null here, which
    // DestroyProceduralMaterial accepts.
    system.StopProcessingThread();
    DestroyProceduralMaterial(run.material);
    SetSubstanceSystem(nullptr);
    RegisterSubstancePackage(1, nullptr);
    package->Release(kMemSubstance);
    // Joins the cache's index thread before the process ends.
    if (!options.cache.empty())
        DestroyCachingManager();
    return status;
}
