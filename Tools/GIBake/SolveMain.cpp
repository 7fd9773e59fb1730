// roved-gi-solve: solves baked realtime GI data with the engine's update manager.
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/GIBake/GISolve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Goes to stdout when asked for with --help and to stderr after a mistake, so that piped output
// stays free of it.
void PrintUsage(FILE* to)
{
    std::fprintf(to,
                 "usage: roved-gi-solve <out> --frames N [--threads T] [--light point X Y Z R G B RANGE]\n"
                 "                      [--light directional DX DY DZ R G B] [--sky R G B] [--png F]\n"
                 "Loads the GI data that roved-gi-bake wrote to <out> through the engine's GI file\n"
                 "loaders, adds its systems and probe set to the engine's update manager running on\n"
                 "T \"EnlightenWorker\" threads (1), and runs N update ticks, each one Jacobi bounce\n"
                 "of the radiosity; prints each tick's largest change, then the area-weighted\n"
                 "'mean radiosity R G B' of every cluster and what the first probe sees up and down.\n"
                 "--light adds a light (no shadows: the kit's direct light is not occluded), --sky a\n"
                 "uniform sky radiance seen through openings, --png writes the first output atlas\n"
                 "(irradiance, clamped to 1, gamma encoded, enlarged to at least 256 pixels across;\n"
                 "others as F-<i>.png).\n");
}

// Reads the count arguments after position i. On success i rests on the last one read, so the
// caller's loop steps to the next option; on failure i is unchanged, though some values may
// already be overwritten. With --sky at 4, the numbers are 5 to 7, argc must be at least 8, and i
// ends at 7.
bool ParseFloats(int argc, char** argv, int& i, float* values, int count)
{
    if (i + count >= argc)
        return false;
    for (int k = 0; k < count; ++k)
    {
        char* end = nullptr;
        values[k] = std::strtof(argv[i + 1 + k], &end);
        // Refuses text without a number, a number with something after it such as 1.5x, and
        // infinities or NaN, which would spread through the solve.
        if (end == argv[i + 1 + k] || *end != '\0' || !std::isfinite(values[k]))
            return false;
    }
    i += count;
    return true;
}

// Enlarged by a whole factor (nearest texel) to at least 256 pixels across, so
// that the texels can be seen.
bool WritePNG(const std::string& path, const std::vector<uint8_t>& rgbm, int width, int height)
{
    const std::vector<uint8_t> texels = GIBake::AtlasToDisplayPixels(rgbm);
    // A width of 64 gives a factor of 4; 300 gives 256 / 300 = 0, raised to 1. A zero width must
    // not reach the division.
    const int scale = width > 0 ? std::max(1, 256 / width) : 1;
    const int outWidth = width * scale, outHeight = height * scale;
    std::vector<uint8_t> pixels(size_t(outWidth) * size_t(outHeight) * 4);
    // The whole-number division makes a block of output pixels share one texel: with a factor of
    // 4, x from 0 to 3 reads texel 0 and x = 4 reads texel 1.
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x)
            std::memcpy(&pixels[(size_t(y) * size_t(outWidth) + size_t(x)) * 4],
                        &texels[(size_t(y / scale) * size_t(width) + size_t(x / scale)) * 4], 4);
    ImageReference image(outWidth, outHeight, outWidth * 4, kTexFormatRGBA32, pixels.data());
    return WriteImageToPNGFile(image, path.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    // Answered before the engine starts. Exit codes: 0 for success, 1 when loading or writing
    // fails, 2 for bad arguments.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        PrintUsage(stdout);
        return 0;
    }
    if (argc < 2)
    {
        PrintUsage(stderr);
        return 2;
    }
    GIBake::SolveOptions options;
    // Out of range on purpose, so that leaving out --frames fails the check after the loop; text
    // that is no number becomes 0 and fails it too.
    int frames = -1;
    std::string png;
    // Starts at 2 because argv[1] is the data folder.
    for (int i = 2; i < argc; ++i)
    {
        // Kept apart from argv[i], since i moves on while values are read and the error message
        // has to name the option itself. An option lacking its value falls through to the last
        // branch and is refused there.
        const std::string option = argv[i];
        bool ok = true;
        if (option == "--frames" && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (option == "--threads" && i + 1 < argc)
        {
            // Text that is no number reads as 0 and is refused with the rest.
            options.threads = std::atoi(argv[++i]);
            ok = options.threads >= 1 && options.threads <= 64;
        }
        else if (option == "--png" && i + 1 < argc)
            png = argv[++i];
        else if (option == "--sky")
            ok = ParseFloats(argc, argv, i, options.sky, 3);
        else if (option == "--light" && i + 1 < argc)
        {
            const std::string kind = argv[++i];
            Enlighten::InputLight light;
            // Holds either kind of light: position, colour and range for a point light, direction
            // and colour (six numbers) for a directional one.
            float v[7];
            // When the numbers of a point light do not parse, the next test fails on the kind, so
            // the light ends up in the refusing branch.
            if (kind == "point" && ParseFloats(argc, argv, i, v, 7))
            {
                light.type = Enlighten::eLightPoint;
                // 12 bytes are three floats.
                std::memcpy(light.position, v, 12);
                std::memcpy(light.colour, v + 3, 12);
                light.range = v[6];
            }
            else if (kind == "directional" && ParseFloats(argc, argv, i, v, 6))
            {
                light.type = Enlighten::eLightDirectional;
                // The direction is stored with length 1: 0 -3 4 has length 5 and becomes (0, -0.6,
                // 0.8). A zero vector has no direction; it is refused, and the loop is skipped so
                // that nothing is divided by zero.
                const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                ok = length > 0.0f;
                for (int a = 0; a < 3 && ok; ++a)
                    light.direction[a] = v[a] / length;
                std::memcpy(light.colour, v + 3, 12);
            }
            else
                ok = false;
            // Also reached for a refused light, but the check below then ends the program before
            // the list is used.
            options.lights.push_back(light);
        }
        else
            ok = false;
        if (!ok)
        {
            std::fprintf(stderr, "roved-gi-solve: bad option '%s'\n", option.c_str());
            PrintUsage(stderr);
            return 2;
        }
    }
    if (frames < 1 || frames > 100000)
    {
        std::fprintf(stderr, "roved-gi-solve: --frames N (1 to 100000) is required\n");
        return 2;
    }
    // Comes after the argument checks, so a mistyped command ends without starting the engine.
    StartEngineForTool(argc, argv);
    // Makes a file system only if the start-up left none; Load reads through the engine's loaders.
    if (GetFileSystem() == nullptr)
        CreateFileSystem();

    GIBake::Solver solver;
    std::string error;
    if (!solver.Load(argv[1], options, error))
    {
        std::fprintf(stderr, "roved-gi-solve: %s\n", error.c_str());
        return 1;
    }
    // Runs exactly the requested number of ticks; there is no early stop when the change reaches
    // zero.
    for (int frame = 1; frame <= frames; ++frame)
        std::printf("update %d: largest change %.6f\n", frame, solver.Step());
    float mean[3];
    solver.MeanRadiosity(mean);
    std::printf("mean radiosity %.2f %.2f %.2f\n", mean[0], mean[1], mean[2]);
    // Without probes the vector is empty and there are no coefficients to read.
    if (!solver.ProbeSH().empty())
    {
        // Probe 0 comes first, nine coefficients for each colour: red from sh, green from sh + 9,
        // blue from sh + 18.
        const float* sh = solver.ProbeSH().data();
        const float up[3] = {0, 1, 0}, down[3] = {0, -1, 0};
        std::printf("probe 0 sees up %.2f %.2f %.2f, down %.2f %.2f %.2f\n", Enlighten::EvaluateSH(sh, up),
                    Enlighten::EvaluateSH(sh + 9, up), Enlighten::EvaluateSH(sh + 18, up),
                    Enlighten::EvaluateSH(sh, down), Enlighten::EvaluateSH(sh + 9, down),
                    Enlighten::EvaluateSH(sh + 18, down));
    }
    if (!png.empty())
        for (size_t i = 0; i < solver.Atlases().size(); ++i)
        {
            const GIBake::BakedAtlas& atlas = solver.Atlases()[i];
            std::string path = png;
            // The first atlas gets the path as given, the others their number before the
            // extension: out.png is followed by out-1.png. A path without .png, such as out, is
            // kept for the first and gives out-1.png for the second.
            if (i != 0)
            {
                const size_t dot = path.rfind(".png");
                path = (dot == std::string::npos ? path : path.substr(0, dot)) + "-" + std::to_string(i) + ".png";
            }
            // Stops at the first failure; images written before it stay on disk.
            if (!WritePNG(path, solver.AtlasTexels(i), atlas.width, atlas.height))
            {
                std::fprintf(stderr, "roved-gi-solve: cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("wrote %s (%dx%d)\n", path.c_str(), atlas.width, atlas.height);
        }
    return 0;
}
