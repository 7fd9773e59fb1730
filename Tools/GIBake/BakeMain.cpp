// roved-gi-bake: bakes a scene of boxes and quads into realtime GI data.
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tools/GIBake/GIBaker.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
void PrintUsage(FILE* to)
{
    // The values in parentheses are the defaults. This text repeats the statements and attributes
    // that ParseScene reads, so a new statement there needs a line here.
    std::fprintf(to,
                 "usage: roved-gi-bake <scene.txt> <out>\n"
                 "Bakes the scene's boxes and quads into realtime GI data below <out>: per GI\n"
                 "system the files .iws.neo, .vis, .rsc.neo, .caw, .rgb and .ecm, per probe set\n"
                 ".rpc.neo and .pos (each as <2 digits>/<32-digit hash>.<kind>), and scene.gi,\n"
                 "the mapping of systems to atlases with the light probes and their cells.\n"
                 "Scene statements, one a line ('#' starts a comment):\n"
                 "  box min X Y Z max X Y Z [inside] ATTRIBUTES   six quads, facing out (or in)\n"
                 "  quad origin X Y Z u X Y Z v X Y Z ATTRIBUTES  faces u x v\n"
                 "    ATTRIBUTES: albedo R G B, emission R G B, system N, atlas N\n"
                 "  probes min X Y Z max X Y Z count NX NY NZ    a grid of light probes\n"
                 "  sky on|off        whether rays that escape see the sky\n"
                 "  density D         clusters per unit of length (4)\n"
                 "  texels N          output texels per cluster edge (2)\n"
                 "  rays N            hemisphere rays per cluster (256)\n"
                 "  probe-rays N      directions per probe (1024)\n"
                 "  seed N            seed of the ray jitter (1)\n"
                 "Then: roved-gi-solve <out> --frames N.\n");
}
} // namespace

// Parses the scene file, bakes it below the output folder and prints a summary. The exit code is 0
// on success or for help, 1 when reading, parsing or baking fails, and 2 for wrong arguments.
int main(int argc, char** argv)
{
    // Help that was asked for goes to stdout; the same text after wrong arguments goes to stderr,
    // so that it does not mix with piped output.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        PrintUsage(stdout);
        return 0;
    }
    if (argc != 3)
    {
        PrintUsage(stderr);
        return 2;
    }
    // Started only once the arguments are known to be usable, so help and usage errors do not need
    // the engine.
    StartEngineForTool(argc, argv);
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "roved-gi-bake: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    GIBake::Scene scene;
    std::string error;
    if (!GIBake::ParseScene(text.str(), scene, error))
    {
        std::fprintf(stderr, "roved-gi-bake: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    scene.name = argv[1];
    // Only the file name is kept: rooms/hall.txt becomes hall.txt. Bake hashes this name into the
    // names of its output files, so the same scene gives the same files from whichever folder it
    // is read, while renaming it changes them.
    const char* slash = std::strrchr(argv[1], '/');
    scene.name = slash != nullptr ? slash + 1 : argv[1];
    GIBake::BakeResult result;
    if (!GIBake::Bake(scene, argv[2], result, error))
    {
        std::fprintf(stderr, "roved-gi-bake: %s\n", error.c_str());
        return 1;
    }
    for (const GIBake::BakedSystem& system : result.systems)
        std::printf("system %d: %s, %d clusters, output %dx%d in atlas %d at (%d, %d)\n", system.index,
                    Hash128ToString(system.hash).c_str(), system.clusterCount, system.width, system.height,
                    system.atlas, system.atlasOffsetX, system.atlasOffsetY);
    // The list is empty when the scene has no probes statement, and then no probe set was written
    // either.
    if (!result.probes.empty())
        std::printf("probe set %s: %zu probes, %zu cells\n", Hash128ToString(result.probeSetHash).c_str(),
                    result.probes.size(), result.cells.size());
    std::printf("wrote %s\n", argv[2]);
    return 0;
}
