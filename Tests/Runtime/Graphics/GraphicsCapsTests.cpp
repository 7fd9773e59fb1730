/*
 * Checks the graphics capability record from its defaults to its verdict on a GPU. The tests fill
 * a GraphicsCaps by hand, pass it through SharedCapsPostInit, which derives the rendering-path
 * flags and then notifies listeners, or hand it to CheckGPUCapabilities, which answers with an
 * error text or an empty one. Most work on a local record; the first reads the process-wide one
 * and so needs it unmodified by whatever ran earlier. The larger rule sets are tables of cases
 * walked by a loop, with the failing row named in the message.
 */
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/NullGraphicsDeviceCaps.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Reads the shared record, so a test that changes it must put the old values back, or the expected
// numbers here depend on test order.
TEST(GraphicsCapsTests, BeforeAnyDeviceTheRecordHoldsConservativeDefaults)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    // Both calls must return the same object, since callers keep the reference and write through
    // it.
    EXPECT_EQ(&caps, &GetGraphicsCapabilities());
    EXPECT_EQ(caps.shaderCapabilityLevel, 20);
    EXPECT_EQ(caps.graphicsMemorySizeMB, 16.0f);
    EXPECT_TRUE(caps.rendererName.empty());
    EXPECT_TRUE(caps.vendorName.empty());
    EXPECT_TRUE(caps.driverText.empty());
    EXPECT_FALSE(caps.renderingPath2Allowed);
    EXPECT_FALSE(caps.renderingPath3Allowed);

    // The flags the derived rules read.
    EXPECT_TRUE(caps.supportsRenderTextures);
    EXPECT_FALSE(caps.supportsRenderTargetStencil);
    EXPECT_TRUE(caps.featureFlag20);
    EXPECT_FALSE(caps.hasSRGB);
    EXPECT_EQ(caps.npotTextureSupport, 0);
    EXPECT_EQ(caps.npotRenderTextureSupport, 0);

    // Texture formats 0 to 21 start as supported and those from 22 up as unsupported.
    for (int format = 0; format < GraphicsCaps::kTextureFormatCount; ++format)
        EXPECT_EQ(caps.supportsTextureFormat[format], format < 22) << "texture format " << format;
    // Formats 7 and 9 are the sole render-texture formats on by default. Format 1, which rendering
    // path 2 needs, is therefore off until a device sets it.
    for (int format = 0; format < GraphicsCaps::kRenderTextureFormatCount; ++format)
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], format == 7 || format == 9)
            << "render-texture format " << format;
    // -1 marks an entry no device has filled in, which keeps it distinct from a stored 0.
    for (int32_t value : caps.perFormatDeviceValues)
        EXPECT_EQ(value, -1);
    EXPECT_EQ(caps.gles.level, 0);
    EXPECT_EQ(caps.gles.glMajorVersion, 0);
}

// A device that has everything rendering path 2 needs.
GraphicsCaps CapableDevice()
{
    // A default record fails on shader level, render-texture format 1 and stencil. The other two
    // settings below already hold by default and are repeated so that the helper stays valid if
    // the defaults change.
    GraphicsCaps caps;
    // 30 is the lowest level that passes; the table below rejects 29.
    caps.shaderCapabilityLevel = 30;
    caps.supportsRenderTextures = true;
    caps.supportsRenderTextureFormat[1] = true;
    caps.supportsRenderTargetStencil = true;
    caps.featureFlag20 = true;
    return caps;
}

// One row of the rendering path 2 table: change edits a capable record before the derived rules
// run, so a row states just its difference from a device that passes.
struct PostInitCase
{
    const char* name;
    std::function<void(GraphicsCaps&)> change;
    // Handed to SharedCapsPostInit as it is; 0 means the amount is unknown and does not count
    // against the device.
    int32_t physicalMemoryMB;
    bool renderingPath2Allowed;
};

// The first four rows vary memory alone: 450 MB passes, 449 fails, and 0 passes as unknown. The
// later rows use 1024 MB, well above the limit, so a refusal there must come from the capability
// that was changed.
TEST(GraphicsCapsTests, PostInitAllowsRenderingPath2OnlyWithEveryRequirementAndEnoughMemory)
{
    const auto nothing = [](GraphicsCaps&) {};
    const PostInitCase cases[] = {
        {"everything, 450 MB", nothing, 450, true},
        {"everything, 449 MB", nothing, 449, false},
        {"everything, unknown memory", nothing, 0, true},
        {"everything, 2048 MB", nothing, 2048, true},
        {"shader level 29", [](GraphicsCaps& c) { c.shaderCapabilityLevel = 29; }, 1024, false},
        {"no render textures", [](GraphicsCaps& c) { c.supportsRenderTextures = false; }, 1024, false},
        {"render-texture format 1 unsupported", [](GraphicsCaps& c) { c.supportsRenderTextureFormat[1] = false; }, 1024,
         false},
        {"no render-target stencil", [](GraphicsCaps& c) { c.supportsRenderTargetStencil = false; }, 1024, false},
        {"feature flag 20 clear", [](GraphicsCaps& c) { c.featureFlag20 = false; }, 1024, false},
        {"default record", [](GraphicsCaps& c) { c = GraphicsCaps(); }, 1024, false},
    };
    for (const PostInitCase& test : cases)
    {
        GraphicsCaps caps = CapableDevice();
        test.change(caps);
        // Start from the opposite of the expected answer, so that a SharedCapsPostInit that left
        // the field untouched would fail in each row.
        caps.renderingPath2Allowed = !test.renderingPath2Allowed;
        // Rendering path 3 must end up false even for a device that passes for path 2, so the
        // stored true has to be overwritten.
        caps.renderingPath3Allowed = true; // whatever the device stored
        caps.SharedCapsPostInit(test.physicalMemoryMB);
        EXPECT_EQ(caps.renderingPath2Allowed, test.renderingPath2Allowed) << test.name;
        EXPECT_FALSE(caps.renderingPath3Allowed) << test.name;
    }
}

TEST(GraphicsCapsTests, PostInitAnnouncesTheCompletedRecord)
{
    // Holds what the listener observes. It copies the flag during the call, because a check made
    // afterwards could not tell whether the flag was set before or after the announcement.
    struct Seen
    {
        const GraphicsCaps* caps;
        int calls = 0;
        bool path2AllowedWhenCalled = false;
    };
    // Static storage lets the lambda below use it without a capture, and a lambda without captures
    // can be registered as a plain function.
    static Seen seen;
    GraphicsCaps caps = CapableDevice();
    // Resets the counter and the flag as well as the pointer, since the static keeps its values if
    // the test is repeated in one process.
    seen = Seen{&caps};
    const auto listener = []
    {
        ++seen.calls;
        seen.path2AllowedWhenCalled = seen.caps->renderingPath2Allowed;
    };
    GetGlobalCallbacks().graphicsCapsReady.Register(listener);
    // Unknown memory passes for a capable device, so the listener should find path 2 already
    // allowed.
    caps.SharedCapsPostInit(0);
    // The listener reaches the local record through seen.caps, so it must be gone before caps is
    // destroyed.
    GetGlobalCallbacks().graphicsCapsReady.Unregister(listener);

    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.path2AllowedWhenCalled);
}

TEST(GraphicsCapsTests, ReleasingTheTextsFreesTheirMemory)
{
    GraphicsCaps caps;
    // Both texts must outgrow the inline buffer; a short one would own no heap memory and the byte
    // counts below would be 0 even without a release.
    caps.rendererName = "A renderer name longer than the inline capacity";
    caps.driverText = "A driver description longer than the inline capacity";
    caps.ReleaseTexts();
    EXPECT_TRUE(caps.rendererName.empty());
    // An empty string may still keep its buffer, so the allocation is checked apart from the
    // content.
    EXPECT_EQ(caps.rendererName.allocated_bytes(), 0u);
    EXPECT_EQ(caps.driverText.allocated_bytes(), 0u);
}

// One row of the GPU check: a renderer code, the ES level and the reported GL version, with the
// exact text expected back.
struct GPUCheckCase
{
    int32_t rendererCode;
    int32_t glesLevel;
    int32_t major;
    int32_t minor;
    const char* expected; // empty: accepted
};

// Among the ES renderers the level picks the requirement: 1 needs 2.0, 2 needs 3.0, 3 and 4 need
// 3.1. Thus an ES 2.0 renderer at level 4 with version 2.0 is told that 3.1 is required. The core
// profile ignores the level and turns down 3.1 but takes 3.2.
TEST(GraphicsCapsTests, GPUCheckFollowsRendererLevelAndVersion)
{
    const GPUCheckCase cases[] = {
        // OpenGL ES 3.1 levels need more than 3.0.
        {kGfxRendererOpenGLES3x, 3, 3, 1, ""},
        {kGfxRendererOpenGLES3x, 4, 3, 2, ""},
        {kGfxRendererOpenGLES3x, 3, 3, 0,
         "OpenGL ES 3.1 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES20, 4, 2, 0,
         "OpenGL ES 3.1 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        // OpenGL ES 2.0 level.
        {kGfxRendererOpenGLES20, 1, 2, 0, ""},
        {kGfxRendererOpenGLES20, 1, 1, 9,
         "OpenGL ES 2.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 1.9"},
        // OpenGL ES 3.0 level, with the special text for an unknown version.
        {kGfxRendererOpenGLES3x, 2, 3, 0, ""},
        {kGfxRendererOpenGLES3x, 2, 0, 0, "Your GPU (Test GPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, 2, 2, 9,
         "OpenGL ES 3.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 2.9"},
        // Other ES levels are never rejected.
        {kGfxRendererOpenGLES3x, 0, 0, 0, ""},
        {kGfxRendererOpenGLES3x, 5, 1, 0, ""},
        // Desktop core profile needs more than 3.1, whatever the level.
        {kGfxRendererOpenGLCore, 0, 3, 2, ""},
        {kGfxRendererOpenGLCore, 6, 4, 5, ""},
        {kGfxRendererOpenGLCore, 6, 3, 1,
         "OpenGL 3.2 is required. Your GPU (Test GPU) or OpenGL drivers only supports OpenGL 3.1"},
        // Metal and anything else pass.
        {kGfxRendererMetal, 1, 0, 0, ""},
        {kNullGraphicsDeviceRendererCode, 2, 0, 0, ""},
    };
    for (const GPUCheckCase& test : cases)
    {
        GraphicsCaps caps;
        // The name appears in parentheses in the rejection texts, so it must match the one in the
        // table.
        caps.rendererName = "Test GPU";
        caps.gles.level = test.glesLevel;
        caps.gles.glMajorVersion = test.major;
        caps.gles.glMinorVersion = test.minor;
        EXPECT_EQ(CheckGPUCapabilities(caps, test.rendererCode), test.expected)
            << "renderer " << test.rendererCode << ", level " << test.glesLevel << ", version " << test.major << "."
            << test.minor;
    }
}

// Follows the order of a device start: fill the record, derive the shared flags, then run the
// check. The null device reports a renderer name and a driver text, and its renderer code has no
// version requirement.
TEST(GraphicsCapsTests, NullDeviceStandInPassesTheGPUCheck)
{
    GraphicsCaps caps;
    FillNullGraphicsDeviceCaps(caps);
    caps.SharedCapsPostInit(0);
    EXPECT_FALSE(caps.rendererName.empty());
    EXPECT_EQ(caps.driverText.view(), "n/a");
    EXPECT_EQ(CheckGPUCapabilities(caps, kNullGraphicsDeviceRendererCode), "");
}
} // namespace
