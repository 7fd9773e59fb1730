#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tools/MetalFrame/MetalFrameScene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// roved-metal-frame: frames of the quad-and-text scene on the Metal device over
// the recording Metal stand-in, printing the Metal call log.

namespace
{
void PrintUsage()
{
    std::printf("usage: roved-metal-frame [--frames N] [--draws N] [-force-gfx-st | -force-gfx-mt] [--compare]\n"
                "Draws N frames (default 2) of a quad-and-text scene on the Metal device over the\n"
                "recording Metal stand-in and prints the Metal call log: render passes with their\n"
                "load and store actions, pipeline and depth-stencil states, constant-buffer offsets,\n"
                "draws and commits. The device is called directly, or through the client with\n"
                "-force-gfx-st (same thread) or -force-gfx-mt (render thread).\n"
                "  --frames N   frames to draw\n"
                "  --draws N    coloured quads per frame (default 6), alternating two materials\n"
                "  --compare    run all three ways and check that their call logs are identical\n");
}
} // namespace

int main(int argc, char** argv)
{
    int32_t frames = 2;
    int32_t draws = 6;
    bool compare = false;
    MetalFrameMode mode = MetalFrameMode::Direct;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h")
        {
            PrintUsage();
            return 0;
        }
        if (argument == "--frames" || argument == "--draws")
        {
            // The whole word is the number: "3x" or a missing value is refused too.
            char* end = nullptr;
            const long value = i + 1 < argc ? std::strtol(argv[++i], &end, 10) : 0;
            if (end == nullptr || *end != '\0' || value < 1 || value > 100000)
            {
                std::fprintf(stderr, "roved-metal-frame: %s takes a number from 1 to 100000\n", argument.c_str());
                return 2;
            }
            (argument == "--frames" ? frames : draws) = int32_t(value);
        }
        else if (argument == "-force-gfx-st")
            mode = MetalFrameMode::SingleThreaded;
        else if (argument == "-force-gfx-mt")
            mode = MetalFrameMode::MultiThreaded;
        else if (argument == "--compare")
            compare = true;
        else
        {
            std::fprintf(stderr, "roved-metal-frame: unknown option '%s' (see --help)\n", argument.c_str());
            return 2;
        }
    }
    StartEngineForTool("roved-metal-frame");

    if (!compare)
    {
        for (const std::string& line : RunMetalFrames(mode, frames, draws, true))
            std::printf("%s\n", line.c_str());
        return 0;
    }
    const std::vector<std::string> direct = RunMetalFrames(MetalFrameMode::Direct, frames, draws, true);
    for (MetalFrameMode other : {MetalFrameMode::SingleThreaded, MetalFrameMode::MultiThreaded})
    {
        const std::vector<std::string> log = RunMetalFrames(other, frames, draws, true);
        for (size_t i = 0; i < std::max(log.size(), direct.size()); ++i)
        {
            const std::string a = i < direct.size() ? direct[i] : "(end)";
            const std::string b = i < log.size() ? log[i] : "(end)";
            if (a != b)
            {
                std::printf("direct and %s Metal call logs differ at call %zu:\n  direct: %s\n  %s: %s\n",
                            MetalFrameModeName(other), i + 1, a.c_str(), MetalFrameModeName(other), b.c_str());
                return 1;
            }
        }
    }
    std::printf("direct and threaded Metal call logs identical: %zu calls\n", direct.size());
    return 0;
}
