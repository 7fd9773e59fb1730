#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Lighting/LightProbeProxyVolume.h"
#include "Runtime/Textures/Texture3D.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LightProbeProxyVolumeResolution, RoundsToTheNearestPowerOfTwoWithinTheLimit)
{
    struct Case
    {
        float length, density;
        uint32_t expected;
    };
    // n = length × density + 0.5 truncated.
    const Case cases[] = {{3, 1, 4},  {5, 1, 4},    {6, 1, 8},     {48, 1, 32}, {10, 0.01f, 1},
                          {2, 0, 1},  {3, 3.0f, 4}, {0.2f, 1, 1},  {12, 1, 16}, {1, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputeAutomaticProxyResolution(c.length, c.density), c.expected) << c.length << " " << c.density;
}

TEST_F(LightingTest, ProxyVolumeBoundsSamplingAndBake)
{
    GameObject& owner = MakeObject("Volume");
    LightProbeProxyVolume volume(owner);

    // No probe-using renderer below: the unit cube around the origin; a custom box
    // whose size is unset takes it.
    volume.boundingBoxMode = LightProbeProxyVolume::kBoundsCustom;
    volume.UpdateBounds();
    EXPECT_EQ(volume.boundsSizeCustom, (Vector3f{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(volume.boundsOriginCustom, (Vector3f{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(volume.boundsExtents, (Vector3f{0.5f, 0.5f, 0.5f}));

    // Resolution 4 with extent 1 samples 4/3 so the outer points sit at ±1;
    // resolution 1 leaves the extent; points at cell centres leave all.
    volume.boundsExtents = Vector3f{1.0f, 1.0f, 2.0f};
    volume.resolutionX = 4;
    volume.resolutionY = 1;
    volume.resolutionZ = 4;
    Vector3f center, extents;
    volume.GetBoundsWithSampling(center, extents);
    EXPECT_FLOAT_EQ(extents.x, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(extents.y, 1.0f);
    EXPECT_FLOAT_EQ(extents.z, 8.0f / 3.0f);
    volume.probePositionMode = 1;
    volume.GetBoundsWithSampling(center, extents);
    EXPECT_FLOAT_EQ(extents.x, 1.0f);

    // Custom resolutions: 0 becomes 1, 100 the limit 32, and in refresh mode 0 an
    // unchanged result marks nothing dirty.
    volume.resolutionMode = 1;
    volume.gridResolutionX = 0;
    volume.gridResolutionY = 100;
    volume.gridResolutionZ = 5;
    volume.UpdateResolution();
    EXPECT_EQ(volume.resolutionX, 1u);
    EXPECT_EQ(volume.resolutionY, 32u);
    volume.dirty = false;
    volume.UpdateResolution();
    EXPECT_FALSE(volume.dirty);

    // A 5 × 4 × 4 grid bakes in two jobs (64 and 16 points); its 20-texel-wide
    // texture cannot exist (3D textures need power-of-two edges).
    volume.gridResolutionX = 5;
    volume.gridResolutionY = 4;
    volume.gridResolutionZ = 4;
    volume.UpdateResolution();
    volume.UpdateTextures();
    volume.BakeProbes();
    EXPECT_EQ(volume.lastBakeJobCount, 2);

    // 4 × 2 × 2: one job; blocks 0-2 of each row are written, block 3 never.
    volume.gridResolutionX = 4;
    volume.gridResolutionY = 2;
    volume.gridResolutionZ = 2;
    volume.UpdateResolution();
    volume.UpdateTextures();
    Texture3D* first = volume.GetTexture(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDataWidth(), 16);
    EXPECT_EQ(first->GetDepth(), 2);
    EXPECT_STREQ(first->GetName(), "LPPV_SHCoefficients");
    std::memset(first->GetPixels(), 0xFF, first->GetDataSize());
    volume.BakeProbes();
    EXPECT_EQ(volume.lastBakeJobCount, 1);
    ASSERT_EQ(volume.currentTexture, 0);
    const uint8_t* pixels = first->GetPixels();
    for (int x = 0; x < 16; ++x)
    {
        const uint8_t expected = x < 12 ? 0x00 : 0xFF; // no probes: zero lighting in blocks 0-2
        EXPECT_EQ(pixels[size_t(x) * 16], expected) << x;
    }
    EXPECT_EQ(volume.GetRenderRecord().textureID, first->GetTextureID().id);
    volume.BakeProbes();
    EXPECT_EQ(volume.currentTexture, 1) << "bakes alternate between the two textures";
}

TEST_F(LightingTest, ProxyVolumeManagerRecordsAndRendererLookups)
{
    LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    ASSERT_NE(manager, nullptr) << "created with the render settings class";
    GameObject& owner = MakeObject("Volume");
    LightProbeProxyVolume volume(owner);
    manager->Add(volume);
    manager->Update();
    ASSERT_EQ(manager->GetContext().records.size(), 1u);
    EXPECT_EQ(volume.index, 0);
    EXPECT_FALSE(manager->GetContext().supported) << "no light probes in the scene";
    const ProxyVolumeRenderRecord& record = manager->GetContext().records[0];
    EXPECT_EQ(record.extents[0], std::numeric_limits<float>::infinity()) << "the default record";
    EXPECT_TRUE(record.localSpace);
    EXPECT_EQ(volume.GetTexture(0), nullptr) << "nothing baked";
    volume.dirty = false;
    manager->OnLightProbesUpdated();
    EXPECT_TRUE(volume.dirty);
    manager->Remove(volume);
    EXPECT_TRUE(manager->GetVolumes().empty());
    manager->Update();
    EXPECT_TRUE(manager->GetContext().records.empty()) << "the last volume's record goes with it";
}
