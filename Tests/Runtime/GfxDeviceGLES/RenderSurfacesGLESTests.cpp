/*
 * Checks how render surfaces get, share and give up their GL storage, on a logged GL. A surface
 * carries a texture ID, the ID map leads from it to a TextureRecordGLES, and the record holds the
 * GL name. Surfaces that alias one texture share a reference count, and the last one released
 * deletes the GL object. Tests release the storage, or drop records and counts by hand; after that
 * the fixture frees the surface structures.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Tests/Runtime/GfxDeviceGLES/LoggedGL.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
class RenderSurfacesGLESTest : public testing::Test
{
protected:
    // device works on gl, textures and the capabilities held by the fixture, so those members are
    // declared before it and a test can change gl.caps after construction.
    RenderSurfacesGLESTest() : device{gl.gl, textures, gl.caps, {}, {}, {}}
    {
        gl.gl.ResetState();
        UseDefaultSurfaceHooks(device);
        gl.log.ClearCalls();
    }
    ~RenderSurfacesGLESTest() override
    {
        // Frees the structures and nothing they lead to: GL storage, map records and reference
        // counts must be dealt with by the test before this.
        for (RenderSurfaceGLES* surface : surfaces)
            FreeRenderSurfaceGLES(surface);
    }
    // Gives a 64 by 64 surface without storage yet; an id of 0 makes the create call use a
    // renderbuffer instead of a texture. The list holds pointers, so the returned reference stays
    // valid when more surfaces are added.
    RenderSurfaceGLES& ColorSurface(uint32_t id, int32_t samples)
    {
        RenderSurfaceGLES* surface = AllocRenderSurfaceGLES(true);
        surfaces.push_back(surface);
        surface->textureID = TextureID{id};
        surface->width = surface->height = 64;
        surface->depth = 1;
        surface->dimension = kTextureTarget2D;
        surface->samples = samples;
        return *surface;
    }

    ConsoleCapture console;
    LoggedGL gl;
    TextureIdMap textures;
    SurfaceDeviceGLES device;
    std::vector<RenderSurfaceGLES*> surfaces;
};
} // namespace

TEST_F(RenderSurfacesGLESTest, AliasedTextureIsDeletedWithItsLastSurface)
{
    RenderSurfaceGLES& original = ColorSurface(100, 1);
    CreateColorSurfaceGLES(device, original, kFormatRowRGBA8);
    auto* record = static_cast<TextureRecordGLES*>(textures.Find(100));
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->glName, 0u);

    RenderSurfaceGLES& alias = ColorSurface(101, 1);
    // Both surfaces must point to the same count before the alias is made; otherwise releasing one
    // could not know of the other.
    alias.refCount = original.refCount;
    AliasRenderSurfaceGLES(device, alias, TextureID{100});
    EXPECT_EQ(static_cast<TextureRecordGLES*>(textures.Find(101))->glName, record->glName);

    // One user is left after this, so the alias loses its own record under 101 while the GL
    // texture stays.
    ReleaseSurfaceStorageGLES(device, alias);
    EXPECT_EQ(gl.log.Count("glDeleteTextures"), 0u);
    EXPECT_EQ(textures.Find(101), nullptr);
    // The last user goes: the texture is deleted and the record freed, so record must not be used
    // from here on.
    ReleaseSurfaceStorageGLES(device, original);
    EXPECT_EQ(gl.log.Count("glDeleteTextures"), 1u);
    EXPECT_EQ(textures.Find(100), nullptr);
}

TEST_F(RenderSurfacesGLESTest, AliasOntoAnIdWithoutRecordMakesOne)
{
    RenderSurfaceGLES& alias = ColorSurface(201, 1);
    AliasRenderSurfaceGLES(device, alias, TextureID{200});
    ASSERT_NE(textures.Find(200), nullptr);
    ASSERT_NE(textures.Find(201), nullptr);
    // The two IDs get separate records, so that either can be removed without the other.
    EXPECT_NE(textures.Find(200), textures.Find(201));
    ReleaseSurfaceStorageGLES(device, alias);
    // No surface carries ID 200, so no release reaches this record and the test deletes it.
    delete static_cast<TextureRecordGLES*>(textures.Find(200));
}

TEST_F(RenderSurfacesGLESTest, SamplesAreClampedToTheDeviceMaximum)
{
    gl.caps.gles.maxSamples = 2;
    RenderSurfaceGLES& texture = ColorSurface(300, 4);
    CreateColorSurfaceGLES(device, texture, kFormatRowRGBA8);
    // The surface itself is changed from 4 to 2, so later code sees the count really in use.
    EXPECT_EQ(texture.samples, 2);

    RenderSurfaceGLES& renderbuffer = ColorSurface(0, 4);
    CreateColorSurfaceGLES(device, renderbuffer, kFormatRowRGBA8);
    EXPECT_EQ(renderbuffer.samples, 2);
    const auto storage = gl.log.CallsOf("glRenderbufferStorageMultisample");
    ASSERT_EQ(storage.size(), 1u);
    // Argument 1 of glRenderbufferStorageMultisample is the sample count.
    EXPECT_EQ(storage[0].Int(1), 2);
    ReleaseSurfaceStorageGLES(device, texture);
    ReleaseSurfaceStorageGLES(device, renderbuffer);
}

TEST_F(RenderSurfacesGLESTest, ShadowMapCompareModeNeedsTextureMultisampleForMSAA)
{
    struct Case
    {
        int32_t samples;
        bool textureMultisample;
        bool compare;
    };
    // Comparison is a texture parameter and a renderbuffer has none. Four samples without
    // multisampled textures therefore get no compare mode, while the same four with them, or a
    // single sample, do.
    for (const Case& c : {Case{4, false, false}, Case{4, true, true}, Case{1, false, true}})
    {
        gl.caps.gles.maxSamples = 4;
        gl.caps.gles.hasTextureMultisample = c.textureMultisample;
        gl.log.ClearCalls();
        // Each case gets its own ID: 404, 414 and 401.
        RenderSurfaceGLES& depth = ColorSurface(400 + uint32_t(c.samples) + (c.textureMultisample ? 10 : 0), c.samples);
        depth.isColor = 0;
        depth.flags = kSurfaceFlagDepthCompare;
        CreateDepthSurfaceGLES(device, depth, kFormatRowDepth24Stencil8);
        bool compareSet = false;
        // Argument 1 of glTexParameteri is the parameter's name.
        for (const auto& call : gl.log.CallsOf("glTexParameteri"))
            compareSet = compareSet || call.Int(1) == GL_TEXTURE_COMPARE_MODE;
        EXPECT_EQ(compareSet, c.compare) << c.samples << " samples";
        ReleaseSurfaceStorageGLES(device, depth);
    }
}

TEST_F(RenderSurfacesGLESTest, ShellSurfacesDescribeOrWrapGLObjects)
{
    ShellSurfaceDesc desc{320, 200, 1, 1, true};
    // With null for the surface a new one is returned, which the test adds to the fixture's list
    // to have it freed.
    RenderSurfaceGLES* placeholder =
        SetupShellSurface(device, nullptr, false, kTextureTarget2D, 0, 0, 0, kSurfaceFlagNoStorage, desc);
    surfaces.push_back(placeholder);
    EXPECT_TRUE(IsSurfaceWithoutStorage(*placeholder));
    EXPECT_EQ(placeholder->width, 320);
    EXPECT_EQ(placeholder->textureID.id, 0u);

    // GL name 77 comes with no texture ID, so the call picks a new ID and records the name under
    // it.
    RenderSurfaceGLES* wrapped =
        SetupShellSurfaceWithInternalFormat(device, nullptr, true, kTextureTarget2D, 77, 0, GL_RGBA8, 0, desc);
    surfaces.push_back(wrapped);
    ASSERT_NE(wrapped->textureID.id, 0u);
    auto* record = static_cast<TextureRecordGLES*>(textures.Find(wrapped->textureID.id));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->glName, 77u);
    EXPECT_EQ(record->format, kFormatRowRGBA8);
    // Made without a surface of the caller's: the record has the placeholder size.
    EXPECT_EQ(record->width, 1);
    // The surface is not released, since that would go on to GL object 77. The record leaves the
    // map before it is deleted, so the map never holds a dead pointer.
    textures.Erase(wrapped->textureID.id);
    delete record;
    delete placeholder->refCount;
    delete wrapped->refCount;
}
