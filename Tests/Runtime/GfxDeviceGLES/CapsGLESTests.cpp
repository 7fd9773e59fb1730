/*
 * Feeds made-up driver answers to the capability detection and checks what it concludes. Each test
 * fills a LoggedGLContext with a version, renderer, extension list or requested level;
 * constructing a LoggedGL from it runs the detection, and the results are read from its caps, its
 * level and the calls it recorded. Whatever should influence detection, such as command-line
 * switches, must therefore be in place before the LoggedGL is constructed. The ConsoleCapture also
 * comes first, so that it is there while detection runs.
 */
#include "Runtime/GfxDeviceGLES/CapsGLES.h"
#include "Tests/Runtime/GfxDeviceGLES/LoggedGL.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

TEST(CapsGLES, LevelIsTheLowerOfRequestedAndDetected)
{
    struct Case
    {
        GfxDeviceLevelGL requested;
        int32_t major, minor;
        GfxDeviceLevelGL expected;
        int32_t shaderCapabilityLevel;
        const char* tag;
    };
    // A request above what the context offers is lowered: level 4 on a 3.0 context gives 2, and
    // level 3 on a 3.2 context stays 3. Desktop requests (13) are lowered within the desktop
    // levels, to 7 for 3.3 and 9 for 4.1, and get the glcore tag.
    const Case cases[] = {
        {4, 3, 0, 2, 40, "gles3 "},   {3, 3, 2, 3, 50, "gles3 "},   {2, 2, 0, 1, 30, "gles "},
        {13, 3, 3, 7, 40, "glcore "}, {13, 4, 1, 9, 41, "glcore "},
    };
    for (const Case& c : cases)
    {
        LoggedGLContext context;
        context.requestedLevel = c.requested;
        context.major = c.major;
        context.minor = c.minor;
        ConsoleCapture console;
        LoggedGL gl(context);
        // Packs the case into one number for the failure message: level 4 on 3.0 reads 430, level
        // 13 on 4.1 reads 1341.
        SCOPED_TRACE(c.requested * 100 + c.major * 10 + c.minor);
        EXPECT_EQ(gl.level, c.expected);
        EXPECT_EQ(gl.caps.gles.level, c.expected);
        EXPECT_EQ(gl.caps.shaderCapabilityLevel, c.shaderCapabilityLevel);
        ASSERT_EQ(gl.caps.gles.shaderApiTagCount, 1);
        EXPECT_STREQ(gl.caps.gles.shaderApiTags[0], c.tag);
    }
}

TEST(CapsGLES, LevelOneMakesNoVersionQuery)
{
    LoggedGLContext context;
    context.requestedLevel = 1;
    // The context would answer 3 if asked. The expected 2.0 below shows that the version follows
    // from the requested level instead.
    context.major = 3;
    ConsoleCapture console;
    LoggedGL gl(context);
    EXPECT_EQ(gl.caps.gles.glMajorVersion, 2);
    EXPECT_EQ(gl.caps.gles.glMinorVersion, 0);
    // Looks through the calls made during construction. GL_MAJOR_VERSION is not a valid query on
    // an ES 2 context and would leave a GL error behind.
    for (const GLCallLogger::Call& call : gl.initCalls)
    {
        if (call.name == "glGetIntegerv")
        {
            EXPECT_NE(call.Int(0), GL_MAJOR_VERSION);
        }
    }
}

TEST(CapsGLES, VersionTextGivesESMajorDriverAndFullVersion)
{
    struct Case
    {
        const char* version;
        int32_t esMajor;
        const char* driver;
        const char* full;
    };
    // Text after the version number is the driver; without any it reads n/a. A string lacking the
    // "OpenGL ES" prefix yields ES major 0 and no driver, and its full text gains "OpenGL " in
    // front. In the last row the runs of spaces before the version and the driver are skipped when
    // parsing, while those inside the driver text are kept.
    const Case cases[] = {
        {"OpenGL ES 3.0 Mesa 22.3.6", 3, "Mesa 22.3.6", "OpenGL ES 3.0 Mesa 22.3.6"},
        {"OpenGL ES 3.2", 3, "n/a", "OpenGL ES 3.2"},
        {"3.0 Vendor build 7", 0, "n/a", "OpenGL 3.0 Vendor build 7"},
        {"OpenGL ES  2.0   build  with spaces", 2, "build  with spaces", "OpenGL ES  2.0   build  with spaces"},
    };
    for (const Case& c : cases)
    {
        LoggedGLContext context;
        context.version = c.version;
        ConsoleCapture console;
        LoggedGL gl(context);
        SCOPED_TRACE(c.version);
        EXPECT_EQ(gl.caps.gles.esMajorVersion, c.esMajor);
        EXPECT_STREQ(gl.caps.driverText.c_str(), c.driver);
        EXPECT_STREQ(gl.caps.versionText.c_str(), c.full);
        EXPECT_STREQ(gl.caps.apiVersionText.c_str(), c.version);
    }
}

TEST(CapsGLES, RendererTextSetsGpuFamilies)
{
    struct Case
    {
        const char* renderer;
        GfxDeviceLevelGL level;
        bool mali, legacy, adreno;
    };
    // The same Mali-400 appears at levels 1 and 2 because the legacy flag depends on the level as
    // well as the name: it is set at level 1 only, while the Mali flag stays.
    const Case cases[] = {
        {"Mali-400 MP", 1, true, true, false},
        {"Mali-400 MP", 2, true, false, false},
        {"Adreno (TM) 205", 1, false, true, true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 1, false, false, false},
    };
    for (const Case& c : cases)
    {
        LoggedGLContext context;
        context.renderer = c.renderer;
        context.requestedLevel = c.level;
        ConsoleCapture console;
        LoggedGL gl(context);
        SCOPED_TRACE(std::string(c.renderer) + " at level " + std::to_string(c.level));
        EXPECT_EQ(gl.caps.gles.isMali, c.mali);
        EXPECT_EQ(gl.caps.gles.isLegacyES2Gpu, c.legacy);
        EXPECT_EQ(gl.caps.gles.isAdreno, c.adreno);
        EXPECT_TRUE(gl.caps.gles.isPowerVR);
        EXPECT_TRUE(gl.caps.gles.powerVROrMaliWorkaround);
    }
}

TEST(CapsGLES, ForceClampedTurnsEveryUnclampedRuleOff)
{
    LoggedGLContext context;
    context.requestedLevel = 1;
    context.major = 2;
    context.extensions = {"GL_IMG_texture_compression_pvrtc",
                          "GL_OES_compressed_ETC1_RGB8_texture",
                          "GL_EXT_texture_filter_anisotropic",
                          "GL_OES_depth_texture",
                          "GL_EXT_texture_rg",
                          "GL_OES_texture_float",
                          "GL_OES_packed_depth_stencil",
                          "GL_EXT_map_buffer_range"};
    ConsoleCapture console;
    {
        // The same context without the switch is the baseline. It proves that the extensions do
        // turn these capabilities on, so the false values further down come from the switch.
        LoggedGL unclamped(context);
        EXPECT_TRUE(unclamped.caps.supportsTextureFormat[30]);
        EXPECT_TRUE(unclamped.caps.supportsTextureFormat[34]);
        EXPECT_EQ(unclamped.caps.maxAnisotropy, 16);
        EXPECT_TRUE(unclamped.caps.gles.hasMapBufferRange);
    }
    // The switch has to be set before the second LoggedGL is constructed, since detection runs
    // there.
    ScopedSwitches switches({"-force-clamped"});
    LoggedGL clamped(context);
    EXPECT_TRUE(clamped.caps.gles.forceClamped);
    EXPECT_FALSE(clamped.caps.supportsTextureFormat[30]);
    EXPECT_FALSE(clamped.caps.supportsTextureFormat[34]);
    EXPECT_EQ(clamped.caps.maxAnisotropy, 1);
    EXPECT_FALSE(clamped.caps.hasAnisotropicFiltering);
    EXPECT_FALSE(clamped.caps.supportsTextureFormat[18]); // RG and FLOAT
    EXPECT_FALSE(clamped.caps.gles.hasMapBufferRange);
    // Rules that ignore the switch still follow their extensions.
    EXPECT_TRUE(clamped.caps.hasDepthTexture);
    EXPECT_TRUE(clamped.caps.gles.hasPackedDepthStencil);
}

TEST(CapsGLES, NoExtensionsFailsEveryLookupYetResolvesTheUnguardedNames)
{
    LoggedGLContext context;
    // The context does report these three, so a failed lookup can come only from the switch.
    context.extensions = {"GL_EXT_texture_storage", "GL_OES_texture_3D", "GL_EXT_discard_framebuffer"};
    // A context whose core and EXT forms are missing, so the other names are asked.
    context.unavailable = {"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleEXT",
                           "glRenderbufferStorageMultisampleIMG", "glQueryCounter"};
    ScopedSwitches switches({"-no-extensions"});
    ConsoleCapture console;
    LoggedGL gl(context);
    for (const std::string& name : context.extensions)
        EXPECT_FALSE(gl.gl.HasExtension(name.c_str())) << name;
    const auto& asked = gl.log.AskedNames();
    auto askedFor = [&](const char* name) { return std::find(asked.begin(), asked.end(), name) != asked.end(); };
    // These names are asked for only when their extension is found, so with the lookup failing
    // they are never requested.
    EXPECT_FALSE(askedFor("glTexStorage2DEXT"));
    EXPECT_FALSE(askedFor("glDiscardFramebufferEXT"));
    // These names are asked for without an extension check, once the forms before them did not
    // resolve. The non-null pointers below show that the answer is then stored under the core
    // name.
    EXPECT_TRUE(askedFor("glRenderbufferStorageMultisampleAPPLE"));
    EXPECT_TRUE(askedFor("glQueryCounterEXT"));
    EXPECT_NE(gl.gl.glQueryCounter, nullptr);
    EXPECT_NE(gl.gl.glRenderbufferStorageMultisample, nullptr);
}

TEST(CapsGLES, ExtensionLookupOnES2MatchesWholeNamesOnly)
{
    LoggedGLContext context;
    context.requestedLevel = 1;
    // The name looked up is a prefix of the first entry, so a plain substring search would wrongly
    // report it as present.
    context.extensions = {"GL_OES_depth_texture_cube_map", "GL_EXT_foo"};
    ConsoleCapture console;
    LoggedGL prefixOnly(context);
    EXPECT_FALSE(prefixOnly.gl.HasExtension("GL_OES_depth_texture"));
    EXPECT_TRUE(prefixOnly.gl.HasExtension("GL_EXT_foo"));

    // The longer name comes first on purpose: a search that gave up after its first partial match
    // would miss the whole name behind it.
    context.extensions = {"GL_OES_depth_texture_cube_map", "GL_OES_depth_texture"};
    LoggedGL laterWhole(context);
    EXPECT_TRUE(laterWhole.gl.HasExtension("GL_OES_depth_texture"));
}

TEST(CapsGLES, MultisampleAndAttachmentLimits)
{
    ConsoleCapture console;
    LoggedGL gl;
    EXPECT_EQ(gl.caps.gles.maxSamples, 4);
    EXPECT_TRUE(gl.caps.hasMultisampledRenderBuffers);

    // The same context reporting no samples and too many attachments.
    gl.log.integers[GL_MAX_SAMPLES] = 0;
    // The logger answers integer queries from this table, so changing it and running detection
    // again acts like a different driver. Zero samples are raised to 1, which also turns
    // multisampled renderbuffers off, and 16 attachments are cut to 8.
    gl.log.integers[GL_MAX_COLOR_ATTACHMENTS] = 16;
    GfxDeviceLevelGL level = kGfxLevelES3;
    InitGlesCapabilities(gl.gl, gl.caps, level);
    EXPECT_EQ(gl.caps.gles.maxSamples, 1);
    EXPECT_FALSE(gl.caps.hasMultisampledRenderBuffers);
    EXPECT_EQ(gl.caps.maxMRTs, 8);
}

TEST(CapsGLES, AmdDesktopContextClearsEtc2)
{
    LoggedGLContext context;
    context.version = "4.5.0 Core Profile";
    context.renderer = "AMD Radeon RX";
    context.major = 4;
    context.minor = 5;
    context.requestedLevel = 13;
    ConsoleCapture console;
    LoggedGL gl(context);
    EXPECT_TRUE(gl.caps.gles.amdGL45Workaround);
    // These formats are off although the context is recent: the workaround flag checked above goes
    // with clearing them.
    for (int format = 41; format <= 47; ++format)
        EXPECT_FALSE(gl.caps.supportsTextureFormat[format]) << format;
}

// Depth comparison is core from OpenGL ES 3 on (and on desktop GL): contexts of
// those levels need not report the ES 2 extension, and shadows stay on there.
TEST(CapsGLES, ShadowComparisonIsCoreFromES3AndAnExtensionOnES2)
{
    struct Case
    {
        GfxDeviceLevelGL requested;
        int32_t major, minor;
        bool extension;
        bool expected;
    };
    // The first two rows differ in the extension alone and so isolate its effect on ES 2. The
    // others leave it out and still expect support.
    const Case cases[] = {
        {1, 2, 0, false, false}, {1, 2, 0, true, true}, {2, 3, 0, false, true},
        {4, 3, 2, false, true},  {13, 4, 5, false, true},
    };
    for (const Case& c : cases)
    {
        LoggedGLContext context;
        context.requestedLevel = c.requested;
        context.major = c.major;
        context.minor = c.minor;
        if (c.extension)
            context.extensions = {"GL_EXT_shadow_samplers"};
        ConsoleCapture console;
        LoggedGL gl(context);
        // Level times ten plus the extension bit: level 1 with the extension reads 11, level 13
        // without it reads 130.
        SCOPED_TRACE(c.requested * 10 + (c.extension ? 1 : 0));
        EXPECT_EQ(gl.caps.hasNativeShadowMap, c.expected);
        EXPECT_EQ(gl.caps.hasDepthCompareSampling, c.expected);
        EXPECT_EQ(gl.caps.hasShadowSamplers, c.expected);
        EXPECT_EQ(gl.caps.supportsRenderTextureFormat[3], c.expected) << "the shadow-map format follows";
    }
}
