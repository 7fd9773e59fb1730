// A supersampled screenshot: the frame rendered once per tile with every
// camera's projection moved by a fraction of a pixel, the tiles interleaved
// into the larger image, and the cameras and textures put back afterwards.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
int gCanvasWillRenderCalls = 0;

// Two cameras (perspective and orthographic, each with its own viewport) and a
// mipmapped 2D texture on the recording device.
class SupersampledCaptureTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        if (Object::GetRTTIByClassID(ClassID::Texture2D) == nullptr)
        {
            RegisterRuntimeTexturesClasses();
            RunClassRegistrations();
        }
        m_SavedDevice = FindGfxDevice();
        SetGfxDevice(&device);
        m_SavedHooks = GetPlayerLoopHooks();
        GetPlayerLoopHooks().canvasWillRender = [] { ++gCanvasWillRenderCalls; };
        gCanvasWillRenderCalls = 0;
        Texture::GetGlobalAnisoLimits(m_SavedAnisoMinimum, m_SavedAnisoMaximum);
        Texture::SetGlobalAnisoLimits(3, 5);

        perspective = &MakeCamera("perspective");
        perspective->SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.5f, 0.6f));
        orthographic = &MakeCamera("orthographic", 1.0f);
        orthographic->SetOrthographic(true);
        orthographic->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
        GetRenderManager().PrepareSceneForRendering();

        mipmapped = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        mipmapped->ResetToDefaults();
        ASSERT_TRUE(mipmapped->InitTexture(8, 8, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
        mipmapped->GetSettings().m_MipBias = 0.25f;
        m_Assets.push_back(mipmapped->GetInstanceID());
    }
    void TearDown() override
    {
        GetPlayerLoopHooks() = m_SavedHooks;
        Texture::SetGlobalAnisoLimits(m_SavedAnisoMinimum, m_SavedAnisoMaximum);
        SetGfxDevice(m_SavedDevice);
        RenderingTest::TearDown();
    }

    // What each tile read saw.
    struct TileRead
    {
        Matrix4x4f perspectiveProjection;
        Matrix4x4f orthographicProjection;
        float mipBias;
        int32_t anisoMinimum;
        int32_t anisoMaximum;
        int canvasCalls;
    };
    // Fills tile k with pixels (k, x, y, 255) and remembers what it saw.
    bool ReadTile(Image& tile)
    {
        TileRead read{perspective->GetProjectionMatrix(), orthographic->GetProjectionMatrix(),
                      mipmapped->GetSettings().m_MipBias, 0, 0, gCanvasWillRenderCalls};
        Texture::GetGlobalAnisoLimits(read.anisoMinimum, read.anisoMaximum);
        const uint8_t index = uint8_t(reads.size());
        for (int32_t y = 0; y < tile.height; ++y)
            for (int32_t x = 0; x < tile.width; ++x)
            {
                const uint8_t pixel[4] = {index, uint8_t(x), uint8_t(y), 255};
                std::memcpy(tile.GetRow(y) + x * 4, pixel, 4);
            }
        reads.push_back(read);
        return true;
    }

    RecordingGfxDevice device;
    Camera* perspective = nullptr;
    Camera* orthographic = nullptr;
    Texture2D* mipmapped = nullptr;
    std::vector<TileRead> reads;

private:
    GfxDevice* m_SavedDevice = nullptr;
    PlayerLoopHooks m_SavedHooks;
    int32_t m_SavedAnisoMinimum = 0;
    int32_t m_SavedAnisoMaximum = 0;
};
} // namespace

TEST_F(SupersampledCaptureTest, EachTileFillsItsInterleavedPixelsFromItsShiftedCameras)
{
    const Matrix4x4f perspectiveBase = perspective->GetProjectionMatrix();
    const Matrix4x4f orthographicBase = orthographic->GetProjectionMatrix();
    const Rectf perspectivePixels = perspective->GetPixelRect();
    const Rectf orthographicPixels = orthographic->GetPixelRect();

    std::unique_ptr<Image> result =
        CaptureSupersampledFrame(10, 6, 2, [this](Image& tile) { return ReadTile(tile); });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->width, 20);
    EXPECT_EQ(result->height, 12);
    ASSERT_EQ(reads.size(), 4u);

    // Tile (r, c) is read k = r * 2 + c-th; its pixel (x, y) lands at (2x + c, 2y + r).
    for (int32_t y = 0; y < result->height; ++y)
        for (int32_t x = 0; x < result->width; ++x)
        {
            const uint8_t* pixel = result->GetRow(y) + x * 4;
            const int32_t tile = (y % 2) * 2 + x % 2;
            ASSERT_EQ(pixel[0], tile) << x << ", " << y;
            ASSERT_EQ(pixel[1], x / 2) << x << ", " << y;
            ASSERT_EQ(pixel[2], y / 2) << x << ", " << y;
        }

    for (size_t k = 0; k < reads.size(); ++k)
    {
        SCOPED_TRACE(k);
        const TileRead& read = reads[k];
        const float u = float(k % 2) / 2.0f - 0.5f;
        const float t = float(k / 2) / 2.0f - 0.5f;
        // Perspective: the third column's first two rows take the shift.
        Matrix4x4f expected = perspectiveBase;
        expected.Get(0, 2) += 2.0f * u / perspectivePixels.width;
        expected.Get(1, 2) += 2.0f * t / perspectivePixels.height;
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(read.perspectiveProjection.m_Data[i], expected.m_Data[i]) << i;
        // Orthographic: the translation gives it up.
        expected = orthographicBase;
        expected.Get(0, 3) -= 2.0f * u / orthographicPixels.width;
        expected.Get(1, 3) -= 2.0f * t / orthographicPixels.height;
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(read.orthographicProjection.m_Data[i], expected.m_Data[i]) << i;
        EXPECT_FLOAT_EQ(read.mipBias, 0.25f - 1.0f - 1.0f);
        EXPECT_EQ(read.anisoMinimum, 16);
        EXPECT_EQ(read.anisoMaximum, 16);
        EXPECT_EQ(read.canvasCalls, int(k) + 1); // the frame is rendered again for each tile
    }
    // The first tile is shifted by half a pixel down and left, so its picture differs.
    EXPECT_NE(reads[0].perspectiveProjection.Get(0, 2), perspectiveBase.Get(0, 2));

    // Everything is as it was.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(perspective->GetProjectionMatrix().m_Data[i], perspectiveBase.m_Data[i]) << i;
        EXPECT_FLOAT_EQ(orthographic->GetProjectionMatrix().m_Data[i], orthographicBase.m_Data[i]) << i;
    }
    EXPECT_EQ(perspective->GetNormalizedViewportRect(), Rectf(0.1f, 0.2f, 0.5f, 0.6f));
    EXPECT_EQ(orthographic->GetNormalizedViewportRect(), Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(mipmapped->GetSettings().m_MipBias, 0.25f);
    int32_t anisoMinimum = 0;
    int32_t anisoMaximum = 0;
    Texture::GetGlobalAnisoLimits(anisoMinimum, anisoMaximum);
    EXPECT_EQ(anisoMinimum, 3);
    EXPECT_EQ(anisoMaximum, 5);
    EXPECT_EQ(device.GetDisplayTarget(), 0);
}

TEST_F(SupersampledCaptureTest, AFailedTileReadGivesNoImageAndStillPutsEverythingBack)
{
    const Matrix4x4f perspectiveBase = perspective->GetProjectionMatrix();
    int tiles = 0;
    std::unique_ptr<Image> result = CaptureSupersampledFrame(4, 4, 3, [&](Image&) { return ++tiles < 2; });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(tiles, 2); // no tile is read after the failed one
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(perspective->GetProjectionMatrix().m_Data[i], perspectiveBase.m_Data[i]) << i;
    EXPECT_FLOAT_EQ(mipmapped->GetSettings().m_MipBias, 0.25f);
}
