// roved-render-demo: draws a scene built in code, lit by the lights of the command
// line with their shadow maps, on the OpenGL ES device without a window, and
// writes the frame (and, when asked, the camera's depth textures) as PNG.

#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tools/RenderDemo/RenderDemoScene.h"
#include "Tools/UI/UIDemoDevice.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Only printed, by --help; the parser never reads it. Defaults and ranges are repeated here by
// hand: 640x480, 4 cascades and the stable fit come from the initialisers of RenderDemoOptions,
// the 0-6 of --point-lights from the choices in ParseOptions. A change there needs the same change
// here.
const char* const kUsage =
    "Usage: roved-render-demo [--light directional|spot|point]... [--shadows hard|soft|off]\n"
    "                         [--cascades 1|2|4] [--projection close|stable] [--size WxH]\n"
    "                         [--out FILE] [--depth FILE] [--depth-normals FILE]\n"
    "                         [--command-buffer] [--halo] [--flare] [--grab] [--stats] [--verbose]\n"
    "                         [--path forward|deferred|legacy] [--point-lights N] [--hdr]\n"
    "                         [--motion-vectors FILE] [--gbuffer DIR] [--cubemap-filter DIR]\n"
    "Builds a scene in code (a ground plane, five cubes and a sphere drawn with the\n"
    "built-in lit shader, and a camera), adds the lights given, renders it with the\n"
    "OpenGL ES device without a window and writes the last frame.\n"
    "\n"
    "  --light TYPE        add a light (repeat for more); a directional one by default\n"
    "  --shadows MODE      every light's shadows: hard, soft (the default) or off\n"
    "  --cascades N        cascades of directional shadow maps (4 by default)\n"
    "  --projection FIT    cascade fit: close (to what is visible) or stable (default)\n"
    "  --size WxH          the frame's size in pixels (640x480 by default)\n"
    "  --out FILE          write the frame as PNG\n"
    "  --depth FILE        write the camera's depth texture (near light, far dark)\n"
    "  --depth-normals FILE  write the camera's depth-normals texture as it is stored\n"
    "  --command-buffer    after everything, a command buffer draws a white cube and\n"
    "                      copies the frame at half size into the upper-right corner\n"
    "  --halo              every light draws a glowing halo (additive, after the scene)\n"
    "  --grab              the sphere is glass drawn with a grab pass: the frame behind it\n"
    "                      in inverted colours\n"
    "  --flare             every light carries a lens flare (a glow and rings toward the\n"
    "                      screen centre; nothing occludes flares here)\n"
    "  --path PATH         the camera's rendering path: forward (the default), deferred\n"
    "                      (deferred shading through a four-target G-buffer) or legacy\n"
    "                      (deferred lighting: normals, a light buffer, a final pass)\n"
    "  --point-lights N    add N coloured point lights (0-6) in a ring over the ground,\n"
    "                      with the shadows set so far\n"
    "  --hdr               render into a half-float target, copied into the picture\n"
    "  --motion-vectors FILE  the cubes moved since the last frame: write the camera's\n"
    "                      motion texture (0.5 + 8 x motion in red and green)\n"
    "  --gbuffer DIR       with --path deferred: write the four G-buffer targets as\n"
    "                      DIR/gbuffer0.png ... DIR/gbuffer3.png\n"
    "  --cubemap-filter DIR  blend a cubemap made in code (coloured faces with a bright\n"
    "                      patch) with grey, filter it and write its glossy levels as\n"
    "                      DIR/cubemap-level1.png ... (the six faces side by side)\n"
    "  --stats             print each light's shadow map: size, format, cascades, casters\n"
    "  --verbose           print the engine's log\n";

// What the command line asks for. The scene part goes to RenderDemoScene::Build; the paths stay
// with the tool, and an empty one means that picture is not written.
struct Options
{
    RenderDemoOptions scene;
    std::string out, depth, depthNormals, motion, gbuffer, cubemapFilter;
    bool stats = false;
    bool verbose = false;
};

// Returns the exit status, so that main can report and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "roved-render-demo: %s\n", message.c_str());
    return 1;
}

// Matches the whole text, case included. Without a match out keeps its value, so callers can pass
// an option's field directly and its default survives a refused word.
bool ReadChoice(const char* text, std::initializer_list<std::pair<const char*, int32_t>> choices, int32_t& out)
{
    for (const auto& [name, value] : choices)
        if (std::strcmp(text, name) == 0)
        {
            out = value;
            return true;
        }
    return false;
}

// 0: go on; otherwise the exit status (1 bad value, 2 unknown option, -1 done).
int ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    // The mode for lights still to come. Together with the loop under --shadows, which rewrites
    // the lights already added, it makes the last --shadows hold for every light wherever it
    // stands: "--light spot --shadows hard --light point" gives two hard-shadowed lights.
    int32_t shadows = 2;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--help")
        {
            std::fputs(kUsage, stdout);
            return -1;
        }
        // Options without a value are dealt with before the value check below, which would
        // otherwise swallow the argument after them. The conditional picks the field itself, not a
        // copy, so the assignment sets it.
        if (option == "--command-buffer" || option == "--halo" || option == "--flare")
        {
            (option == "--halo" ? options.scene.halos
                                : option == "--flare" ? options.scene.flares : options.scene.commandBuffer) = true;
            continue;
        }
        if (option == "--hdr" || option == "--grab")
        {
            (option == "--hdr" ? options.scene.hdr : options.scene.grab) = true;
            continue;
        }
        if (option == "--stats" || option == "--verbose")
        {
            (option == "--stats" ? options.stats : options.verbose) = true;
            continue;
        }
        // Tested before the value is fetched, so an unknown option is reported as unknown (status
        // 2) even as the last argument. A name added here needs its own branch below: the closing
        // else stores whatever is left as the --depth-normals path.
        const bool known = option == "--light" || option == "--shadows" || option == "--cascades" ||
                           option == "--projection" || option == "--size" || option == "--out" ||
                           option == "--depth" || option == "--depth-normals" || option == "--path" ||
                           option == "--point-lights" || option == "--motion-vectors" || option == "--gbuffer" ||
                           option == "--cubemap-filter";
        if (!known)
        {
            error = "unknown option " + option + " (see --help)";
            return 2;
        }
        if (i + 1 >= argc)
        {
            error = option + " needs a value";
            return 1;
        }
        // Steps over the value, so that the loop goes on with the next option. The value is taken
        // as it stands, even when it begins with dashes.
        const char* value = argv[++i];
        int32_t number = 0;
        if (option == "--light")
        {
            // The numbers are those of RenderDemoLight::type. The comma expression in the return
            // fills the error and then yields status 1; the refusals below do the same.
            if (!ReadChoice(value, {{"directional", 1}, {"spot", 0}, {"point", 2}}, number))
                return error = "--light is directional, spot or point, not " + std::string(value), 1;
            options.scene.lights.push_back(RenderDemoLight{number, shadows});
        }
        else if (option == "--shadows")
        {
            if (!ReadChoice(value, {{"off", 0}, {"hard", 1}, {"soft", 2}}, shadows))
                return error = "--shadows is hard, soft or off, not " + std::string(value), 1;
            for (RenderDemoLight& light : options.scene.lights)
                light.shadows = shadows;
        }
        else if (option == "--cascades")
        {
            if (!ReadChoice(value, {{"1", 1}, {"2", 2}, {"4", 4}}, options.scene.cascades))
                return error = "--cascades is 1, 2 or 4, not " + std::string(value), 1;
        }
        else if (option == "--projection")
        {
            if (!ReadChoice(value, {{"close", 0}, {"stable", 1}}, options.scene.projection))
                return error = "--projection is close or stable, not " + std::string(value), 1;
        }
        else if (option == "--size")
        {
            int width = 0, height = 0;
            char tail = 0;
            // The %c catches anything after the height: "640x480" converts two fields and passes,
            // "640x480p" converts three and "640" one, and both are refused. The locals keep the
            // scene's size unchanged until the range is checked too.
            if (std::sscanf(value, "%dx%d%c", &width, &height, &tail) != 2 || width < 16 || height < 16 ||
                width > 4096 || height > 4096)
                return error = "--size is WxH, each 16-4096, not " + std::string(value), 1;
            options.scene.width = width;
            options.scene.height = height;
        }
        else if (option == "--path")
        {
            if (!ReadChoice(value, {{"forward", 1}, {"legacy", 2}, {"deferred", 3}}, options.scene.renderingPath))
                return error = "--path is forward, deferred or legacy, not " + std::string(value), 1;
        }
        else if (option == "--point-lights")
        {
            if (!ReadChoice(value, {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}}, number))
                return error = "--point-lights is 0 to 6, not " + std::string(value), 1;
            // Each light gets its place and the size of its ring: 3 gives places 0, 1 and 2 of 3.
            // A second --point-lights adds another ring to the first.
            for (int32_t k = 0; k < number; ++k)
                options.scene.lights.push_back(RenderDemoLight{2, shadows, k, number});
        }
        else if (option == "--motion-vectors")
            options.motion = value;
        else if (option == "--gbuffer")
            options.gbuffer = value;
        else if (option == "--cubemap-filter")
            options.cubemapFilter = value;
        else if (option == "--out")
            options.out = value;
        else if (option == "--depth")
            options.depth = value;
        else
            options.depthNormals = value;
    }
    // Decided after the loop, so that any light given replaces the default one. "--point-lights 0"
    // alone adds none and still ends up with the directional light.
    if (options.scene.lights.empty())
        options.scene.lights.push_back(RenderDemoLight{1, shadows});
    // The scene is told only which pictures to read back, never where they go; each flag follows
    // from its path.
    options.scene.depth = !options.depth.empty();
    options.scene.motionVectors = !options.motion.empty();
    options.scene.gbuffer = !options.gbuffer.empty();
    // Checked once all arguments are read, so --gbuffer may stand before --path.
    if (options.scene.gbuffer && options.scene.renderingPath != 3)
        return error = "--gbuffer needs --path deferred", 1;
    options.scene.depthNormals = !options.depthNormals.empty();
    return 0;
}

// Engine messages held back without --verbose; main prints them when the device or the scene
// fails.
std::string gEngineLog;
bool gShowEngineLog = false;

bool KeepEngineLog(int, const char* format, va_list arguments)
{
    // A message longer than 2047 characters is cut there; vsnprintf still ends it with a zero.
    char line[2048];
    std::vsnprintf(line, sizeof(line), format, arguments);
    // Shown messages are not stored as well, so a failure under --verbose does not print them
    // twice.
    if (gShowEngineLog)
        std::fputs(line, stderr);
    else
        gEngineLog += line;
    return true;
}

// Replaces a file already there, but creates no folders: the directory in the path must exist. A
// failed open leaves the stream in a failed state, in which the write does nothing, so the one
// test at the end reports that too.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    // Parsing comes before any engine start, so --help and bad options end at once. The -1 of
    // --help becomes exit status 0.
    if (const int status = ParseOptions(argc, argv, options, error); status != 0)
        return status < 0 ? 0 : (std::fprintf(stderr, "roved-render-demo: %s\n", error.c_str()), status);

    StartEngineForTool(argc, argv);
    // Set before the hook is installed, as the hook reads it for each message. The hook in turn
    // goes in before the engine is prepared, so that messages from then on reach it.
    gShowEngineLog = options.verbose;
    SetConsoleOutputHook(&KeepEngineLog);
    PrepareRenderDemoEngine();
    // Declared before the scene and so destroyed after it: the scene's destructor still runs with
    // the device object alive.
    UIDemoGLESDevice device;
    if (!device.Start(error))
    {
        std::fputs(gEngineLog.c_str(), stderr);
        return Fail(error);
    }
    StartRenderDemoGraphics();

    RenderDemoScene scene;
    RenderDemoFrame frame;
    // Render runs only when Build succeeded, and either one leaves its reason in error.
    if (!scene.Build(options.scene, error) || !scene.Render(frame, error))
    {
        std::fputs(gEngineLog.c_str(), stderr);
        return Fail(error);
    }
    // Has to follow Render, since it describes the shadow maps of the last frame.
    if (options.stats)
        std::fputs(scene.DescribeShadows().c_str(), stdout);
    // Pairs of pointers, so no picture is copied. A path that is set also set its flag in
    // ParseOptions, so its picture was asked for. Without --out the frame is drawn but not
    // written, which suits --stats alone.
    for (const auto& [path, picture] : {std::pair{&options.out, &frame.colour}, {&options.depth, &frame.depth},
                                        {&options.depthNormals, &frame.depthNormals}, {&options.motion, &frame.motion}})
        if (!path->empty() && !WriteFile(*path, picture->png))
            return Fail("cannot write " + *path);
    if (!options.cubemapFilter.empty())
    {
        std::vector<RenderDemoPicture> levels;
        int32_t result = 0;
        if (!scene.FilterDemoCubemap(64, levels, result, error))
            return Fail(error);
        for (size_t i = 0; i < levels.size(); ++i)
        {
            // The list starts at glossy level 1, hence the + 1: levels[0] goes to
            // cubemap-level1.png.
            const std::string path = options.cubemapFilter + "/cubemap-level" + std::to_string(i + 1) + ".png";
            if (!WriteFile(path, levels[i].png))
                return Fail("cannot write " + path);
        }
    }
    // The path test sits in the loop condition, so nothing is written without --gbuffer. The 4 is
    // the length of RenderDemoFrame::gbuffer.
    for (int32_t i = 0; !options.gbuffer.empty() && i < 4; ++i)
    {
        const std::string path = options.gbuffer + "/gbuffer" + std::to_string(i) + ".png";
        if (!WriteFile(path, frame.gbuffer[i].png))
            return Fail("cannot write " + path);
    }
    return 0;
}
