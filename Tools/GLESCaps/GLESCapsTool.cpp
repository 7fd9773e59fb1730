// gles-caps [--api 2|3] [--level N] [engine switches]: makes an OpenGL ES
// context without a window, runs the device's capability and render-texture
// format passes on it and prints the filled record. Engine switches such as
// -no-extensions and -force-clamped apply as in the player.

#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char* const kUsage = "Usage: gles-caps [--api 2|3] [--level N] [engine switches]\n"
                           "Makes an OpenGL ES context without a window (EGL), fills the graphics\n"
                           "capabilities record as the OpenGL ES device does and prints it.\n"
                           "\n"
                           "  --api 2|3     the context: OpenGL ES 2 or 3 (default 3)\n"
                           "  --level N     the requested device level, 1-4 (default 4 with --api 3, 1 with 2)\n"
                           "  -no-extensions, -force-clamped   as in the player\n"
                           "  --help        this text\n";

// Prints the positions of the set flags, not their values: true, false, true comes out as "0 2"
// after the title. With no flag set the title stands alone. The count must not exceed the array's
// length.
void PrintFlags(const char* title, const bool* values, int count)
{
    std::printf("%-34s", title);
    for (int i = 0; i < count; ++i)
        if (values[i])
            std::printf(" %d", i);
    std::printf("\n");
}

// The level comes as its own argument because it is the one the API table was initialised with,
// not a field of the record.
void PrintRecord(const GraphicsCaps& caps, GfxDeviceLevelGL level)
{
    const GraphicsCapsGLES& gles = caps.gles;
    std::printf("\n-- graphics capabilities --\n");
    std::printf("%-34s %d\n", "level", level);
    std::printf("%-34s %s\n", "rendererString", caps.rendererName.c_str());
    std::printf("%-34s %s\n", "vendorString", caps.vendorName.c_str());
    std::printf("%-34s %s\n", "versionString", caps.apiVersionText.c_str());
    std::printf("%-34s %s\n", "fullVersionString", caps.versionText.c_str());
    std::printf("%-34s %s\n", "driverVersionString", caps.driverText.c_str());
// The label is the field's own spelling, so renaming a field changes the printed output. The cast
// lets bools, enums and integers share one format, a bool printing as 0 or 1. The first argument
// picks the record, here caps or its gles part.
#define ROVED_PRINT_INT(record, field) std::printf("%-34s %d\n", #field, int(record.field));
    // These uses stand without a semicolon because the macro brings its own. A new field needs
    // only one more line, as long as it converts to int.
    ROVED_PRINT_INT(caps, shaderCapabilityLevel)
    ROVED_PRINT_INT(caps, hardwareTier)
    std::printf("%-34s %.0f\n", "videoMemoryMB", double(caps.graphicsMemorySizeMB));
    ROVED_PRINT_INT(caps, maxTextureSize)
    ROVED_PRINT_INT(caps, maxCubeMapSize)
    ROVED_PRINT_INT(caps, maxRenderBufferSize)
    ROVED_PRINT_INT(caps, maxTextureUnits)
    ROVED_PRINT_INT(caps, maxTextureArraySlices)
    ROVED_PRINT_INT(caps, maxMRTs)
    ROVED_PRINT_INT(caps, maxAnisotropy)
    ROVED_PRINT_INT(caps, npotTextureSupport)
    ROVED_PRINT_INT(caps, hasComputeShaders)
    ROVED_PRINT_INT(caps, hasInstancing)
    ROVED_PRINT_INT(caps, hasMultisampledRenderBuffers)
    ROVED_PRINT_INT(caps, hasMultisampledRenderToTexture)
    ROVED_PRINT_INT(caps, has3DTextures)
    ROVED_PRINT_INT(caps, has2DArrayTextures)
    ROVED_PRINT_INT(caps, hasDepthTexture)
    ROVED_PRINT_INT(caps, hasNativeShadowMap)
    ROVED_PRINT_INT(caps, hasTransformFeedback)
    ROVED_PRINT_INT(caps, hasBlendAdvanced)
    ROVED_PRINT_INT(caps, hasTimerQuery)
    ROVED_PRINT_INT(caps, copyTextureSupport)
    ROVED_PRINT_INT(gles, esMajorVersion)
    ROVED_PRINT_INT(gles, glMajorVersion)
    ROVED_PRINT_INT(gles, glMinorVersion)
    ROVED_PRINT_INT(gles, forceClamped)
    ROVED_PRINT_INT(gles, maxSamples)
    ROVED_PRINT_INT(gles, maxVertexAttributes)
    ROVED_PRINT_INT(gles, maxUniformBufferBindings)
    ROVED_PRINT_INT(gles, maxTransformFeedbackBuffers)
    ROVED_PRINT_INT(gles, textureSwizzleSupport)
    ROVED_PRINT_INT(gles, hasTextureStorage)
    ROVED_PRINT_INT(gles, hasSRGB)
    ROVED_PRINT_INT(gles, hasFramebufferBlit)
    ROVED_PRINT_INT(gles, hasInvalidateFramebuffer)
    ROVED_PRINT_INT(gles, hasPackedDepthStencil)
    ROVED_PRINT_INT(gles, hasBaseVertex)
    ROVED_PRINT_INT(gles, hasCopyBuffer)
    ROVED_PRINT_INT(gles, hasMapBufferRange)
    ROVED_PRINT_INT(gles, hasSamplerObjects)
    ROVED_PRINT_INT(gles, hasTessellationShaders)
    ROVED_PRINT_INT(gles, hasGeometryShaders)
    ROVED_PRINT_INT(gles, isPowerVR)
    ROVED_PRINT_INT(gles, isMali)
    ROVED_PRINT_INT(gles, isLegacyES2Gpu)
#undef ROVED_PRINT_INT
    std::printf("%-34s", "shaderApiTags");
    // The count bounds the loop, so entries past it are not read. The quotes make a tag's exact
    // ends visible.
    for (int i = 0; i < gles.shaderApiTagCount; ++i)
        std::printf(" \"%s\"", gles.shaderApiTags[i]);
    std::printf("\n");
    // The numbers printed here are indices into the format tables, so they have to be read against
    // the engine's format order.
    PrintFlags("supportsTextureFormat", caps.supportsTextureFormat, GraphicsCaps::kTextureFormatCount);
    PrintFlags("supportsRenderTextureFormat", caps.supportsRenderTextureFormat,
               GraphicsCaps::kRenderTextureFormatCount);
    // Uses the count of the render-texture formats, so its numbers compare directly with those of
    // the line above.
    PrintFlags("supportsRandomWriteFormat", caps.supportsRandomWriteFormat, GraphicsCaps::kRenderTextureFormatCount);
}
} // namespace

int main(int argc, char** argv)
{
    // The defaults: ES 3, and a level of 0 that stands for "not given" until the API is known.
    int api = 3;
    int level = 0;
    // Refuses only unknown words that start with two dashes. Others, such as -force-clamped, are
    // passed over here and reach the engine through StartEngineForTool, which gets the whole
    // command line.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Needs a value after it; --api as the last word falls to the branch below and is reported
        // as unknown.
        if ((std::strcmp(argv[i], "--api") == 0 || std::strcmp(argv[i], "--level") == 0) && i + 1 < argc)
        {
            // The conditional on the next line chooses which variable is assigned. Text that is no
            // number becomes 0, which is refused for the API and means the default for the level.
            const int value = std::atoi(argv[i + 1]);
            (std::strcmp(argv[i], "--api") == 0 ? api : level) = value;
            // Steps over the value, so that it is not examined as an option itself.
            ++i;
        }
        else if (std::strncmp(argv[i], "--", 2) == 0)
        {
            std::fprintf(stderr, "gles-caps: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    // Checked after the loop, so the two options may come in either order. A level of 0 passes
    // because it is replaced just below.
    if ((api != 2 && api != 3) || level < 0 || level > 4)
    {
        std::fprintf(stderr, "gles-caps: --api is 2 or 3, --level 1-4\n");
        return 2;
    }
    // Depends on the final API and so cannot be set during parsing: --api 2 alone gives the ES 2
    // level, no option at all the highest ES 3 one.
    if (level == 0)
        level = api == 3 ? kGfxLevelES31AEP : kGfxLevelES2;

    StartEngineForTool(argc, argv);

    // The context must be current before the table is initialised, since GL calls act on the
    // calling thread's current context.
    std::shared_ptr<EAGLContext> context = EAGLContext::InitWithAPI(api);
    if (!context || !EAGLContext::SetCurrentContext(context.get()))
    {
        // Exit code 1 tells a machine without a usable context from a bad command line, which
        // gives 2.
        std::fprintf(stderr, "gles-caps: no OpenGL ES %d context could be made (is Mesa's EGL installed?)\n", api);
        return 1;
    }
    // Declared outside the block below, which ends the lives of the record and the table while the
    // context is still current.
    int status = 0;
    {
        GraphicsCaps caps;
        GLApiTable gl;
        // A copy, so that the requested level stays as it was; the copy is what goes to Init and
        // is printed afterwards.
        GfxDeviceLevelGL used = level;
        gl.Init(caps, used);
        PrintRecord(caps, used);
        // The entry is tested before the call because a table slot can be empty. A GL error left
        // over from the passes turns the exit code to 1, although the record has been printed by
        // then.
        if (gl.glGetError && gl.glGetError() != GL_NO_ERROR)
            status = 1;
    }
    // Tear-down runs from the outside in: the context is unbound, this reference to it dropped,
    // the engine's static clean-up run, and the main thread's temporary allocator released last.
    EAGLContext::SetCurrentContext(nullptr);
    context.reset();
    ExecuteCleanup();
    MemoryManager::ReleaseMainThreadTempAllocator();
    return status;
}
