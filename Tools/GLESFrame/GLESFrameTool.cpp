// gles-frame [--size WxH] [--colour R,G,B] [OUTPUT.png]: brings the OpenGL ES
// device up on a context without a window, clears a render texture to the
// colour, copies it onto the screen with the device's built-in copy program,
// captures the screen and writes it as a PNG file (default frame.png).

#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{
const char* const kUsage = "Usage: gles-frame [--size WxH] [--colour R,G,B] [OUTPUT.png]\n"
                           "Draws one frame with the OpenGL ES device without a window: a render texture\n"
                           "cleared to the colour (0-255 each) is copied onto the screen, which is\n"
                           "captured and written as a PNG file (default frame.png).\n"
                           "\n"
                           "  --size WxH      the screen (default 64x64)\n"
                           "  --colour R,G,B  the clear colour (default 64,128,192)\n"
                           "  --help          this text\n";

// Gives back the exit code, so that main can report and leave in one statement.
int Fail(const char* message)
{
    std::fprintf(stderr, "gles-frame: %s\n", message);
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    int width = 64, height = 64;
    int red = 64, green = 128, blue = 192;
    std::string output = "frame.png";
    // A word that does not start with two dashes names the output file; if there are several, the
    // last one wins.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
        {
            // Both numbers have to convert: "64x" yields one and is refused, as are sizes below 1.
            // The ceiling bounds the storage and the pixel buffer made from these numbers.
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 || width > 8192 ||
                height > 8192)
                return Fail("--size is WxH, each 1-8192");
        }
        else if (std::strcmp(argv[i], "--colour") == 0 && i + 1 < argc)
        {
            // The range matters later, where the values are divided by 255 to give 0 to 1.
            if (std::sscanf(argv[++i], "%d,%d,%d", &red, &green, &blue) != 3 || red < 0 || red > 255 || green < 0 ||
                green > 255 || blue < 0 || blue > 255)
                return Fail("--colour is R,G,B, each 0-255");
        }
        else if (std::strncmp(argv[i], "--", 2) == 0)
        {
            std::fprintf(stderr, "gles-frame: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
        else
            output = argv[i];
    }

    StartEngineForTool(argc, argv);

    // The device's Init makes GL calls, so a context has to be current first.
    std::shared_ptr<EAGLContext> context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
    if (!context || !EAGLContext::SetCurrentContext(context.get()))
        return Fail("no OpenGL ES 3 context could be made (is Mesa's EGL installed?)");
    // Declared after the context, so an early return destroys the device first, while the context
    // object still exists.
    auto device = std::make_unique<GfxDeviceGLES>();
    if (!device->Init(kGfxLevelES3))
        return Fail("the OpenGL ES device did not start");

    // The screen: a framebuffer standing in for a display surface.
    GLApiTable& gl = device->GL();
    uint32_t screenColor = 0;
    gl.glGenRenderbuffers(1, &screenColor);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, screenColor);
    // Gives storage to the renderbuffer bound just above; the size must match the one passed to
    // SetBackBufferFramebuffer below.
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    const uint32_t screen = gl.CreateFramebuffer();
    gl.BindFramebuffer(0, screen);
    // Attaches to whatever framebuffer is bound for drawing, hence the bind before it.
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor);
    // From here on the device's back buffer means this framebuffer.
    device->SetBackBufferFramebuffer(screen, width, height);
    // The raw GL calls above changed bindings without the device's own tracking, so what it
    // remembers must be dropped before it draws.
    device->InvalidateState();

    device->BeginFrame();
    RenderSurfaceBase* target = device->AllocRenderSurface(true);
    // Chosen by hand here; BlitTexture below finds the texture by this same id.
    target->textureID = TextureID{1};
    // Half the screen, but at least one pixel: 64 becomes 32, while 1 would become 0 and is kept
    // at 1. The copy therefore has to scale and not just move pixels.
    target->width = width / 2 > 0 ? width / 2 : 1;
    target->height = height / 2 > 0 ? height / 2 : 1;
    target->depth = 1;
    target->dimension = 2;
    target->isColor = 1;
    if (!device->CreateColorSurfacePlatform(target, 0))
        return Fail("the render texture could not be made");
    RenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    // The default 64, 128, 192 becomes about 0.25, 0.50, 0.75, with full alpha.
    const float colour[4] = {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
    device->Clear(1, colour, 1.0f, 0);
    // Switches to the screen before the copy, since a texture must not be sampled while it is also
    // the target being drawn to.
    setup.color[0] = device->GetBackBufferColorSurface();
    device->SetRenderTargets(setup);
    if (!device->BlitTexture(target->textureID))
        return Fail("the copy program could not be built");
    device->EndFrame();

    // Has the size of the captured rectangle, as the capture writes straight into its pixels.
    Image frame(width, height, kTexFormatRGBA32);
    if (!device->CaptureScreenshot(0, 0, width, height, frame.pixels))
        return Fail("the screen could not be read");
    dynamic_array<uint8_t> png(kMemTempAlloc);
    if (!EncodeImageToPNG(frame, png))
        return Fail("the frame could not be encoded");
    FILE* file = std::fopen(output.c_str(), "wb");
    // A file that did not open skips the write, and a short write counts as failure.
    bool written = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Closing flushes what is still buffered, so a full disk may show only here; its result counts
    // too.
    if (file)
        written &= std::fclose(file) == 0;
    if (!written)
        return Fail(("cannot write " + output).c_str());
    // The GL objects go first, then the surface record, then the device, and only then is the
    // context unbound, since deleting GL objects needs it current.
    device->DestroyRenderSurfacePlatform(target);
    device->DeallocRenderSurface(target);
    device.reset();
    EAGLContext::SetCurrentContext(nullptr);
    std::printf("wrote %s (%dx%d)\n", output.c_str(), width, height);
    return 0;
}
