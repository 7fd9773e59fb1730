// material-demo [--input IMAGE] [--colour R,G,B[,A]] [--size WxH] [OUTPUT.png]:
// draws a textured, tinted quad the way the engine draws with a material, on
// the OpenGL ES device without a window, and writes what it reads back as PNG.

#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/ShaderAssets/RegisterShaderAssetClasses.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/MaterialDemo/TintedTextureScene.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Goes to stdout when --help asks for it and to stderr after an unknown option, so piped output
// only carries it on request.
const char* const kUsage = "Usage: material-demo [--input IMAGE] [--colour R,G,B[,A]] [--size WxH] [OUTPUT.png]\n"
                           "Draws one frame with the OpenGL ES device without a window: a material made\n"
                           "from a shader text with GLSL programs, holding the colour and a texture decoded\n"
                           "from the image, draws a full-screen quad into a render texture, which is read\n"
                           "back and written as a PNG file (default material-demo.png). Each pixel is the\n"
                           "texel times the colour.\n"
                           "\n"
                           "  --input IMAGE      a PNG or JPEG file (default: a built-in 64x64 gradient)\n"
                           "  --colour R,G,B[,A] the material colour, 0-255 each (default 255,160,64,255)\n"
                           "  --size WxH         the render texture (default: the image's size; other sizes\n"
                           "                     filter the texture)\n"
                           "  --verbose          show the engine's log as it goes (otherwise only when the\n"
                           "                     frame fails)\n"
                           "  --help             this text\n";

// Returns 1 so that ParseOptions and main can report a problem and leave with the exit status in
// one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "material-demo: %s\n", message.c_str());
    return 1;
}

// An empty input selects the built-in gradient. A width and height of 0 mean the image's own size;
// --size cannot ask for that, because it refuses values below 1.
struct Options
{
    std::string input;
    std::string output = "material-demo.png";
    int colour[4] = {255, 160, 64, 255};
    int width = 0;
    int height = 0;
    bool verbose = false;
};

// 0: go on; otherwise the exit status (1 bad value, 2 unknown option, -1 help shown).
int ParseOptions(int argc, char** argv, Options& options)
{
    // Options are taken from left to right and a repeated one replaces the earlier value. An
    // argument that does not begin with two dashes is the output path, and the last such argument
    // wins.
    for (int i = 1; i < argc; ++i)
    {
        // An option that needs a value but stands last matches none of its branches and falls
        // through to the one for unknown options. `material-demo --size` therefore prints the
        // usage and ends with status 2.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(kUsage, stdout);
            return -1;
        }
        if (std::strcmp(argv[i], "--verbose") == 0)
            options.verbose = true;
        else if (std::strcmp(argv[i], "--input") == 0 && hasValue)
            options.input = argv[++i];
        else if (std::strcmp(argv[i], "--colour") == 0 && hasValue)
        {
            int* c = options.colour;
            // sscanf leaves the fourth number alone when only three are given. Without this reset,
            // `--colour 1,2,3,4 --colour 5,6,7` would keep the alpha of 4 from the first option.
            c[3] = 255;
            const int read = std::sscanf(argv[++i], "%d,%d,%d,%d", &c[0], &c[1], &c[2], &c[3]);
            bool inRange = read == 3 || read == 4;
            // All four numbers are tested even when three were read, which works because alpha was
            // just set to 255.
            for (int k = 0; k < 4; ++k)
                inRange = inRange && c[k] >= 0 && c[k] <= 255;
            if (!inRange)
                return Fail("--colour is R,G,B or R,G,B,A, each 0-255");
        }
        else if (std::strcmp(argv[i], "--size") == 0 && hasValue)
        {
            // The count of numbers read is tested first, so `--size 640` fails even when an
            // earlier --size has left a valid height behind.
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
                options.height <= 0 || options.width > 8192 || options.height > 8192)
                return Fail("--size is WxH, each 1-8192");
        }
        else if (std::strncmp(argv[i], "--", 2) == 0)
        {
            std::fprintf(stderr, "material-demo: unknown option or missing value: %s\n%s", argv[i], kUsage);
            return 2;
        }
        else
            options.output = argv[i];
    }
    return 0;
}

// A 64x64 gradient (red across, green up, blue constant), as PNG bytes, so the
// default picture goes through the same decoding as a file would.
bool MakeDefaultImage(std::vector<uint8_t>& bytes)
{
    // With 64 texels along an edge and steps of 4, red and green run from 0 to 63 * 4 = 252, so
    // the casts to a byte below never wrap.
    constexpr int32_t kEdge = 64;
    Image image(kEdge, kEdge, kTexFormatRGBA32);
    for (int32_t y = 0; y < kEdge; ++y)
        for (int32_t x = 0; x < kEdge; ++x)
        {
            // RGBA32 takes four bytes per texel, hence x * 4 from the start of the row; texel 10
            // begins at byte 40.
            uint8_t* texel = image.GetRow(y) + x * 4;
            texel[0] = uint8_t(x * 4);
            texel[1] = uint8_t(y * 4);
            texel[2] = 192;
            texel[3] = 255;
        }
    dynamic_array<uint8_t> png(kMemTempAlloc);
    if (!EncodeImageToPNG(image, png))
        return false;
    // Copied out because png lives only in this function, while the caller keeps the bytes until
    // the frame is drawn.
    bytes.assign(png.begin(), png.end());
    return true;
}

// The engine's log (the device's description, shader warnings): kept for a
// failure's report unless it is shown as it goes.
std::string gEngineLog;
// Set from --verbose before the hook is installed, so the first line the hook receives already
// goes to the right place.
bool gShowEngineLog = false;

// Formats each message into a fixed buffer; vsnprintf ends it with a zero, so text beyond 4095
// characters is cut rather than written past the end.
bool KeepEngineLog(int, const char* format, va_list arguments)
{
    char line[4096];
    std::vsnprintf(line, sizeof(line), format, arguments);
    if (gShowEngineLog)
        std::fputs(line, stderr);
    else
        gEngineLog += line;
    return false;
}

// Reads the raw bytes through stream buffer iterators, which skip no white space. An empty file
// succeeds with no bytes and is left for the image decoder to judge.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// True only when the whole file reached the system.
bool WriteFile(const std::string& path, const dynamic_array<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes what is still buffered, so a full disk may show up only here. The &=
    // evaluates its right side even after a short write, so the file is closed on both outcomes.
    written &= std::fclose(file) == 0;
    return written;
}
} // namespace

// Options and the input image are dealt with before the engine starts, so help and simple mistakes
// need no graphics. After that the order is engine, classes, context, device, frame, teardown and
// finally the output file. Help comes back from ParseOptions as -1 and leaves with status 0.
int main(int argc, char** argv)
{
    Options options;
    if (const int status = ParseOptions(argc, argv, options); status != 0)
        return status < 0 ? 0 : status;

    std::vector<uint8_t> image;
    if (options.input.empty() ? !MakeDefaultImage(image) : !ReadFile(options.input, image))
        return Fail(options.input.empty() ? "the built-in image could not be made" : "cannot read " + options.input);

    StartEngineForTool(argc, argv);
    gShowEngineLog = options.verbose;
    // Installed before the classes are registered and the device starts, so that messages from
    // both are there to print if a later step fails.
    SetConsoleOutputHook(&KeepEngineLog);
    // DrawTintedTexture creates its shader, render texture and read-back texture by class ID,
    // which needs their classes registered by then.
    RegisterRuntimeTexturesClasses();
    RegisterShaderAssetClasses();
    RunClassRegistrations();

    // OpenGL calls go to the calling thread's current context, so one must be current before the
    // device is initialised.
    std::shared_ptr<EAGLContext> context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
    if (!context || !EAGLContext::SetCurrentContext(context.get()))
        return Fail("no OpenGL ES 3 context could be made (is Mesa's EGL installed?)");
    auto device = std::make_unique<GfxDeviceGLES>();
    if (!device->Init(kGfxLevelES3))
    {
        // With --verbose this prints nothing, since the hook has already shown the lines and kept
        // none.
        std::fputs(gEngineLog.c_str(), stderr);
        return Fail("the OpenGL ES device did not start");
    }
    // The capabilities and both device pointers are global state. They are filled in before
    // drawing because DrawTintedTexture is given no device and fetches the current one itself.
    GetGraphicsCapabilities() = device->Caps();
    SetRealGfxDevice(device.get());
    SetGfxDevice(device.get());
    device->InvalidateState();

    const int* c = options.colour;
    // Bytes become fractions of 1: the default colour 255, 160, 64, 255 turns into about 1, 0.627,
    // 0.251, 1.
    const ColorRGBAf tint{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
    TintedTextureFrame frame;
    std::string error;
    // The result is kept instead of acted on at once, so the teardown below runs for a failed
    // frame too.
    const bool drawn = DrawTintedTexture(image.data(), image.size(), tint, options.width, options.height, frame, error);
    // The global pointers are cleared before the device they point to is destroyed. The device
    // goes while its context is still current, because releasing OpenGL objects needs one.
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    device.reset();
    EAGLContext::SetCurrentContext(nullptr);
    if (!drawn)
    {
        std::fputs(gEngineLog.c_str(), stderr);
        return Fail(error);
    }
    if (!WriteFile(options.output, frame.png))
        return Fail("cannot write " + options.output);
    // The size comes from the frame, not the options, since without --size the options still hold
    // 0x0.
    std::printf("wrote %s (%dx%d): %s times colour %d,%d,%d,%d\n", options.output.c_str(), frame.width, frame.height,
                options.input.empty() ? "the built-in gradient" : options.input.c_str(), c[0], c[1], c[2], c[3]);
    return 0;
}
