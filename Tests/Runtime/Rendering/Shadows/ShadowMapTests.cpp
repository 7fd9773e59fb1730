// Shadow maps: their size, format and budget, the cascade splits, the views of
// spot, point and directional lights, and the cache a camera keeps them in.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Rendering/Shadows/ShadowMapCache.h"
#include "Runtime/Rendering/Shadows/ShadowMapSize.h"
#include "Runtime/Rendering/Shadows/ShadowProjections.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <algorithm>
#include <set>
#include <vector>

// ---- Size, format and budget ----------------------------------------------------------------

namespace
{
// Sets just the fields a directional light's size depends on here; customResolution and the rest
// keep their defaults, and a case that needs one sets it afterwards.
ShadowMapSizeInput Directional(float width, float height, int32_t level, float videoMemoryMB)
{
    ShadowMapSizeInput input;
    input.lightType = kLightDirectional;
    input.cameraPixelWidth = width;
    input.cameraPixelHeight = height;
    input.resolutionLevel = level;
    input.videoMemoryMB = videoMemoryMB;
    return input;
}
} // namespace

// Each row isolates one rule of the size calculation. In the first, 2432 is 3.8 times the
// 640-pixel width, and level 3 takes the rounded-up power of two unshifted.
TEST(ShadowMapSize, SideFollowsScreenLevelAndVideoMemory)
{
    struct Case
    {
        const char* what;
        ShadowMapSizeInput input;
        int32_t side;
    };
    // The width decides this case: 0.25 * 1024 is 256 pixels, against 0.1 * 768 = 76.8 for the
    // height. Level 1 is two below level 3, hence the shift by 2, 512 >> 2 = 128.
    ShadowMapSizeInput spot;
    spot.lightType = kLightSpot;
    spot.cameraPixelWidth = 1024.0f;
    spot.cameraPixelHeight = 768.0f;
    spot.lightScreenWidth = 0.25f; // 256 pixels
    spot.lightScreenHeight = 0.1f;
    spot.resolutionLevel = 1;
    // Level 0 would shift the estimate for this screen down to 4096 >> 3 = 512. The expected 1024
    // is 700 rounded up to a power of two, so neither the estimate nor the level shift has a part
    // in it.
    ShadowMapSizeInput custom = Directional(640.0f, 480.0f, 0, 1024.0f);
    custom.customResolution = 700;
    // Four pixels at level 0 would give a side of just a few texels, so the expected 32 can come
    // from nothing but the lower limit.
    ShadowMapSizeInput tiny = Directional(4.0f, 4.0f, 0, 1024.0f);
    ShadowMapSizeInput area;
    area.lightType = kLightArea;
    const Case cases[] = {
        {"640 x 480 at level 3: 2432 rounds up to 4096", Directional(640.0f, 480.0f, 3, 1024.0f), 4096},
        {"below 480 MB the directional limit is 2048", Directional(640.0f, 480.0f, 3, 256.0f), 2048},
        {"a 256-pixel spot at level 1: 512 >> 2", spot, 128},
        {"a custom resolution replaces the estimate", custom, 1024},
        {"directional maps are at least 32", tiny, 32},
        {"area lights are fixed", area, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateShadowMapSide(c.input), c.side) << c.what;
}

// The same caps object is changed step by step, so each expectation depends on the settings before
// it. Inserting or reordering a step changes what the later ones test.
TEST(ShadowMapSize, FormatsByLightAndDevice)
{
    ShadowFormatCaps caps;
    EXPECT_EQ(ChooseShadowMapFormat(kLightDirectional, caps), kRTFormatShadowMap);
    caps.nativeShadowMaps = false;
    EXPECT_EQ(ChooseShadowMapFormat(kLightSpot, caps), kRTFormatDepth);
    // Point lights: none of 14, 12, 15 supported and no format-0 request: no shadows.
    EXPECT_EQ(ChooseShadowMapFormat(kLightPoint, caps), -1);
    caps.supportsFormat[15] = true;
    EXPECT_EQ(ChooseShadowMapFormat(kLightPoint, caps), 15);
    // Format 15 is still supported here, so getting 12 shows the order of preference and not mere
    // availability.
    caps.supportsFormat[12] = true;
    EXPECT_EQ(ChooseShadowMapFormat(kLightPoint, caps), 12);
    // Asking for format 0 is exclusive: 12 and 15 are still supported, yet the answer is -1 until
    // format 0 itself is supported.
    caps.pointShadowsInFormat0 = true;
    EXPECT_EQ(ChooseShadowMapFormat(kLightPoint, caps), -1);
    caps.supportsFormat[0] = true;
    EXPECT_EQ(ChooseShadowMapFormat(kLightPoint, caps), 0);
    // Without cube render targets a point light gets no map, even though format 0 is both
    // requested and supported at this point.
    caps.cubeRenderTargets = false;
    EXPECT_EQ(ChooseShadowMapFormat(kLightPoint, caps), -1);
}

TEST(ShadowMapSize, TwoCascadesHalveTheHeightAndATightBudgetHalvesBothSides)
{
    ShadowFormatCaps caps;
    caps.nativeShadowMaps = false; // depth format: a known byte count per pixel
    ShadowMapPlan plan;
    const ShadowMapSizeInput input = Directional(640.0f, 480.0f, 2, 1024.0f); // 2048
    // The largest possible budget keeps the halving for memory out of this case, so the lower
    // height comes from the two cascades alone: two 1024 x 1024 tiles side by side in a 2048 x
    // 1024 map.
    ASSERT_TRUE(PlanShadowMap(input, caps, 2, std::numeric_limits<int32_t>::max(), plan));
    EXPECT_EQ(plan.width, 2048);
    EXPECT_EQ(plan.height, 1024);

    // The reference size is computed for one cascade, where the map is the full 2048 x 2048, and
    // in the format the plan has just chosen. The plan above must therefore succeed first.
    const int32_t fullKB =
        int32_t(GetRenderTextureMemorySize(2048, 2048, 1, plan.format, 1, kTexDim2D, false) / 1024);
    // A zero here would turn the quarter budget below into the no-budget case.
    ASSERT_GT(fullKB, 0);
    // A budget just under a quarter of the full map: two halvings.
    ASSERT_TRUE(PlanShadowMap(input, caps, 1, fullKB / 4, plan));
    // Halving both sides once, to 1024, leaves about a quarter of the memory, which does not
    // satisfy this budget. The second halving brings it to 512.
    EXPECT_EQ(plan.width, 512);
    EXPECT_EQ(plan.height, 512);
    // No budget at all: the halving stops once a side was below 10, at 4: no shadows.
    EXPECT_FALSE(PlanShadowMap(input, caps, 1, 0, plan));
    // The sides run 2048, 1024, and so on down to 16, 8, 4. The plan is still written when the
    // call returns false, so callers must go by the return value and not by a non-zero width.
    EXPECT_EQ(plan.width, 4);

    // 100 MB is 102400 KB and 10u << 20 bytes is 10240 KB. The budget is 30 percent of the
    // remaining 92160 KB, about 27648 KB.
    EXPECT_EQ(CalculateShadowMapBudgetKB(100.0f, 10u << 20, 0), int32_t(0.3 * (102400 - 10240)));
}

TEST(ShadowMapSize, CascadeSplitsFromQuality)
{
    QualitySetting quality;
    // The split values are cumulative fractions of the range from near to shadow distance, not
    // widths of single cascades. Over 1 to 101 the second split lies at 1 + 100 * 0.3 = 31.
    quality.shadowCascade4Split = Vector3f{0.1f, 0.3f, 0.6f};
    ShadowSplits splits;
    CalculateShadowSplits(4, 1.0f, 101.0f, quality, splits);
    const float distances[5] = {1.0f, 11.0f, 31.0f, 61.0f, 101.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(splits.distances[i], distances[i], 1e-4f) << i;
    // With a single cascade the slots past its end still get rising values, each 1.01 times the
    // one before: 50, then 50.5. The end of the cascade is fraction 1 at index 1, so index 4 holds
    // 1.01 cubed.
    CalculateShadowSplits(1, 1.0f, 50.0f, quality, splits);
    EXPECT_FLOAT_EQ(splits.distances[1], 50.0f);
    EXPECT_FLOAT_EQ(splits.distances[2], 50.5f);
    EXPECT_FLOAT_EQ(splits.fractions[4], 1.01f * 1.01f * 1.01f);
}

// ---- Projections ----------------------------------------------------------------------------

namespace
{
// A camera at the origin looking down +z with a 60-degree view, near 1, far 100,
// as the culling record sees it.
ShadowCullData MakeCullData(const Vector3f& position, float shadowDistance)
{
    // The clip range, field of view and aspect are stored as fields and are also built into
    // cameraProjection below. The two must agree, so change them together.
    ShadowCullData cull;
    cull.position = position;
    cull.forward = Vector3f{0.0f, 0.0f, 1.0f};
    cull.nearClip = 1.0f;
    cull.farClip = 100.0f;
    cull.projectionNear = 1.0f;
    cull.projectionFar = 100.0f;
    cull.fieldOfView = 60.0f;
    cull.aspect = 1.0f;
    cull.shadowDistance = shadowDistance;
    cull.cameraProjection.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    // The camera looks down -z in view space: flip z.
    Matrix4x4f worldToCamera;
    // The scale is set first and the translation multiplied on its right, so a point is moved
    // before its z is flipped. With the camera at (0, 2, 0), the point (0, 2, 10) becomes (0, 0,
    // 10) and then (0, 0, -10).
    worldToCamera.SetScale(Vector3f{1.0f, 1.0f, -1.0f});
    worldToCamera.Translate(-position);
    // This is the inverse of worldToCamera: the flip is undone first, then the position is added.
    // Flipping z twice changes nothing, so the same scale serves both ways.
    cull.cameraToWorld.SetTranslate(position);
    cull.cameraToWorld.Scale(Vector3f{1.0f, 1.0f, -1.0f});
    MultiplyMatrices4x4(cull.cameraProjection, worldToCamera, cull.shadowWorldToClip);
    cull.cameraWorldToClip = cull.shadowWorldToClip;
    InvertMatrixGaussJordan(cull.shadowWorldToClip, cull.shadowClipToWorld);
    // The planes follow from the matrices above, so this comes last. A test that changes
    // shadowWorldToClip afterwards has to invert it and set up the planes again.
    SetupShadowCullPlanes(cull);
    return cull;
}

// The result keeps a pointer to cull, so pass a named object that outlives the input, never a
// temporary. In the tests below, projection 0 is the close fit and 1 the fit that moves in whole
// texels.
ShadowProjectionInput SunInput(const ShadowCullData& cull, int32_t cascades, int32_t projection)
{
    ShadowProjectionInput input;
    input.lightType = kLightDirectional;
    // Shining straight down.
    input.lightDirection = Vector3f{0.0f, -1.0f, 0.0f};
    input.lightRight = Vector3f{1.0f, 0.0f, 0.0f};
    input.lightUp = Vector3f{0.0f, 0.0f, 1.0f};
    input.shadowProjection = projection;
    input.width = 2048;
    // Two cascades sit side by side in one row and four in a 2 x 2 grid, so half the height for
    // two keeps each tile 1024 x 1024.
    input.height = cascades == 2 ? 1024 : 2048;
    QualitySetting quality;
    CalculateShadowSplits(cascades, cull.nearClip, cull.shadowDistance, quality, input.splits);
    // Opposite corners of the scene's box. It reaches z = 40, the shadow distance most of these
    // tests use, so even the farthest cascade has casters and receivers.
    input.casterBounds.Encapsulate(Vector3f{-20.0f, 0.0f, 0.0f});
    input.casterBounds.Encapsulate(Vector3f{20.0f, 5.0f, 40.0f});
    input.receiverBounds = input.casterBounds;
    input.cull = &cull;
    return input;
}

// Compares exactly, without a tolerance: an invalid cascade's matrix must be cleared, not just
// small. A NaN element counts as non-zero and makes the check fail.
bool IsZero(const Matrix4x4f& m)
{
    for (float v : m.m_Data)
        if (v != 0.0f)
            return false;
    return true;
}
} // namespace

TEST(ShadowProjections, ShadowDistanceAtTheNearPlaneLeavesEveryCascadeInvalid)
{
    // Shadow distance 1 equals the near clip distance, so the range to be split is empty and no
    // cascade has any depth.
    const ShadowCullData cull = MakeCullData(Vector3f{0.0f, 2.0f, 0.0f}, 1.0f);
    for (const int32_t projection : {0, 1})
    {
        const ShadowProjectionInput input = SunInput(cull, 4, projection);
        ShadowProjections out;
        CalculateShadowProjections(input, out);
        for (int k = 0; k < 4; ++k)
        {
            // The valid flag and the matrix are checked separately, since code that reads just
            // worldToShadow must find zeros and not stale or uninitialised values.
            EXPECT_FALSE(out.cascades[k].valid) << projection << " " << k;
            EXPECT_TRUE(IsZero(out.worldToShadow[k])) << projection << " " << k;
        }
    }
}

TEST(ShadowProjections, TwoCascadesShareTheAtlasSideBySide)
{
    const ShadowCullData cull = MakeCullData(Vector3f{0.0f, 2.0f, 0.0f}, 40.0f);
    const ShadowProjectionInput input = SunInput(cull, 2, 1);
    ShadowProjections out;
    CalculateShadowProjections(input, out);
    EXPECT_EQ(out.columns, 2);
    EXPECT_EQ(out.rows, 1);
    EXPECT_EQ(out.tileWidth, 1024);
    EXPECT_EQ(out.tileHeight, 1024);
    ASSERT_TRUE(out.cascades[0].valid);
    ASSERT_TRUE(out.cascades[1].valid);
    // Cascade 1's centre lands in the right half of the map.
    const Vector3f centre = out.cascades[1].sphereCentre;
    // worldToShadow already contains the tile's offset and scale, so a world point maps straight
    // to map coordinates, with x from 0.5 to 1 for the right-hand tile.
    const Vector3f uv = out.worldToShadow[1].MultiplyPoint3(centre);
    EXPECT_GT(uv.x, 0.5f);
    EXPECT_LT(uv.x, 1.0f);
    const Vector3f uv0 = out.worldToShadow[0].MultiplyPoint3(out.cascades[0].sphereCentre);
    EXPECT_LT(uv0.x, 0.5f);
    // Slots beyond the count copy the first valid cascade.
    EXPECT_TRUE(CompareApproximately(out.worldToShadow[2], out.worldToShadow[0], 0.0f));
}

TEST(ShadowProjections, MovingLessThanATexelKeepsTheCascadeOrigin)
{
    const ShadowCullData first = MakeCullData(Vector3f{0.0f, 2.0f, 0.0f}, 40.0f);
    ShadowProjections a;
    CalculateShadowProjections(SunInput(first, 1, 1), a);
    ASSERT_TRUE(a.cascades[0].valid);
    // The texel size is measured from the result, so the test stays correct when the default
    // splits or the way the cascade is fitted change.
    const float texel = a.cascades[0].texelWidth;
    const Vector3f originA = a.cascades[0].lightFrame.GetPosition();
    // Where inside its texel the snapped centre sits decides how far the camera may
    // move without crossing into the next one.
    const float offset = std::fmod(Dot(a.cascades[0].sphereCentre, Vector3f{1.0f, 0.0f, 0.0f}), texel);
    // fmod keeps the sign of its first operand, hence the two branches. With a texel of 0.05, an
    // offset of 0.02 leaves 0.03 to the next boundary and an offset of -0.02 leaves 0.02. Taking
    // half of that stays clear of the boundary despite rounding.
    const float room = (offset >= 0.0f ? texel - offset : -offset) * 0.5f;
    // A named object, since the input made from it points back to it.
    const ShadowCullData moved = MakeCullData(Vector3f{room, 2.0f, 0.0f}, 40.0f);
    ShadowProjections b;
    CalculateShadowProjections(SunInput(moved, 1, 1), b);
    const Vector3f originB = b.cascades[0].lightFrame.GetPosition();
    // The tolerance is a thousandth of a texel: the origin has to stay put, not merely move by
    // less than the camera did. y is not compared, as it runs along the light and does not shift
    // the texel grid.
    EXPECT_NEAR(originA.x, originB.x, texel * 1e-3f);
    EXPECT_NEAR(originA.z, originB.z, texel * 1e-3f);
    // A whole texel further it moves by exactly one texel.
    const ShadowCullData further = MakeCullData(Vector3f{room + texel, 2.0f, 0.0f}, 40.0f);
    ShadowProjections c;
    CalculateShadowProjections(SunInput(further, 1, 1), c);
    EXPECT_NEAR(c.cascades[0].lightFrame.GetPosition().x - originA.x, texel, texel * 1e-2f);
}

TEST(ShadowProjections, CloseFitCoversTheVisibleReceivers)
{
    const ShadowCullData cull = MakeCullData(Vector3f{0.0f, 2.0f, 0.0f}, 40.0f);
    const ShadowProjectionInput input = SunInput(cull, 4, 0);
    ShadowProjections out;
    CalculateShadowProjections(input, out);
    for (int k = 0; k < 4; ++k)
    {
        ASSERT_TRUE(out.cascades[k].valid) << k;
        // The close fit stores a fixed 1e18 in w instead of a value fitted to the cascade.
        EXPECT_EQ(out.splitSpheres[k].w, 1e18f);
        // The receivers' point in the middle of the slice maps inside the cascade's tile.
        const float z = (out.cascades[k].splitNear + out.cascades[k].splitFar) * 0.5f;
        const Vector3f uv = out.worldToShadow[k].MultiplyPoint3(Vector3f{0.0f, 0.0f, z});
        // Tiles fill the 2 x 2 grid row by row: cascade 1 starts at (0.5, 0), cascade 2 at (0,
        // 0.5) and cascade 3 at (0.5, 0.5).
        const float column = float(k % 2) * 0.5f;
        const float row = float(k / 2) * 0.5f;
        EXPECT_GT(uv.x, column) << k;
        EXPECT_LT(uv.x, column + 0.5f) << k;
        EXPECT_GT(uv.y, row) << k;
        EXPECT_LT(uv.y, row + 0.5f) << k;
        // Depth is checked as well as position: a receiver outside 0 to 1 would lie beyond the
        // cascade's near or far plane and could not be compared with the map.
        EXPECT_GT(uv.z, 0.0f) << k;
        EXPECT_LT(uv.z, 1.0f) << k;
    }
}

TEST(ShadowProjections, LocalLightPlanes)
{
    // No culling record, splits or bounds are set: a point light's faces follow from its position,
    // range and near plane.
    ShadowProjectionInput input;
    input.lightType = kLightPoint;
    input.lightPosition = Vector3f{1.0f, 2.0f, 3.0f};
    input.range = 50.0f;
    input.shadowNearPlane = 0.05f;
    ShadowProjections out;
    CalculateShadowProjections(input, out);
    for (int k = 0; k < 6; ++k)
    {
        const Matrix4x4f& p = out.faceProjections[k];
        // Recovers the planes from an OpenGL-style perspective matrix, where element (2,2) is -(f
        // + n) / (f - n) and (2,3) is -2fn / (f - n). Adding 1 to (2,2) gives -2n / (f - n), so
        // the quotient is f; subtracting 1 gives -2f / (f - n), so it is n.
        const float farPlane = p.Get(2, 3) / (p.Get(2, 2) + 1.0f);
        const float nearPlane = p.Get(2, 3) / (p.Get(2, 2) - 1.0f);
        // The far plane lies one percent past the range, 50 * 1.01 = 50.5. The requested near
        // plane of 0.05 comes out as 0.1, the lower limit for this range.
        EXPECT_NEAR(farPlane, 50.5f, 1e-2f) << k;
        EXPECT_NEAR(nearPlane, 0.1f, 1e-4f) << k;
        // The face looks along its direction from the light.
        const Vector3f ahead = input.lightPosition + out.faceDirections[k] * 10.0f;
        EXPECT_NEAR(out.faceViews[k].MultiplyPoint3(ahead).z, -10.0f, 1e-4f) << k;
    }
    // The lower limit shrinks with a short range: 0.05 is one percent of 5, while a range of 50
    // gave 0.1 above. A requested value over the limit, such as 0.3, is kept.
    EXPECT_FLOAT_EQ(LocalLightShadowNearPlane(5.0f, 0.01f), 0.05f);
    EXPECT_FLOAT_EQ(LocalLightShadowNearPlane(50.0f, 0.3f), 0.3f);
}

// ---- Cache ------------------------------------------------------------------------------------

namespace
{
// Stands in for the graphics device: it hands out rising IDs, the first being 501, without making
// any texture. Exists returns true for every ID, so the pool never finds one of its textures lost.
class CountingProvider : public RenderTextureProvider
{
public:
    int32_t Create(const RenderTextureDescription&, const std::string&, bool) override { return ++m_Next; }
    bool Exists(int32_t) const override { return true; }
    void PrepareForReuse(int32_t, uint8_t, bool) override {}
    void Destroy(int32_t) override {}
    uint32_t GetDefaultFormat() const override { return 0; }
    uint32_t GetDefaultHDRFormat() const override { return 2; }
    bool IsLinearColorSpace() const override { return false; }

private:
    int32_t m_Next = 500;
};

class ShadowMapCacheTest : public RenderingTest
{
protected:
    // The cache gives textures back to the engine's pool: it gets a counting
    // provider for the test.
    void SetUp() override
    {
        RenderingTest::SetUp();
        // The pool is emptied before the provider changes, so IDs made by one provider are not
        // later reused or destroyed through another.
        GetRenderTexturePool().ReleaseAll();
        GetRenderTexturePool().SetProvider(&m_Provider);
    }
    void TearDown() override
    {
        GetRenderTexturePool().ReleaseAll();
        // The pool is shared by the whole process and holds a pointer to m_Provider, which dies
        // with the fixture. Clearing it here keeps later tests from calling through a dangling
        // pointer.
        GetRenderTexturePool().SetProvider(nullptr);
        RenderingTest::TearDown();
    }
    // The texture counts as taken in the pool until the cache or the test gives it back; the tests
    // rely on that through GetTakenCount.
    int32_t TakeShadowMap() { return GetRenderTexturePool().GetTemporary(64, 64, 1, kRTFormatShadowMap, 0, 0, 0, 1); }

    CountingProvider m_Provider;
};
} // namespace

TEST_F(ShadowMapCacheTest, FirstEntryOfALightStays)
{
    ShadowMapCache* cache = CreateShadowMapCache();
    CachedShadowMap first;
    first.textureID = TakeShadowMap();
    first.cascadeCount = 4;
    AddCachedShadowMap(cache, first, 7);
    // The second entry carries no texture, so ignoring it loses nothing. Its different cascade
    // count shows which of the two entries the cache kept.
    CachedShadowMap second;
    second.cascadeCount = 1;
    AddCachedShadowMap(cache, second, 7);
    ASSERT_NE(FindCachedShadowMap(cache, 7), nullptr);
    EXPECT_EQ(FindCachedShadowMap(cache, 7)->cascadeCount, 4);
    EXPECT_EQ(FindCachedShadowMap(cache, 8), nullptr);
    // Clearing comes before destruction because destruction alone would leave the first entry's
    // texture taken from the pool.
    ClearShadowMapCache(cache);
    DestroyShadowMapCache(cache);
}

TEST_F(ShadowMapCacheTest, ClearGivesTexturesBackAndDestructionTouchesNone)
{
    RenderTexturePool& pool = GetRenderTexturePool();
    ShadowMapCache* cache = CreateShadowMapCache();
    CachedShadowMap entry;
    entry.textureID = TakeShadowMap();
    AddCachedShadowMap(cache, entry, 1);
    AddCachedShadowMap(cache, CachedShadowMap{}, 2); // no texture: nothing to give back
    EXPECT_EQ(pool.GetTakenCount(), 1);
    ClearShadowMapCache(cache);
    EXPECT_EQ(pool.GetTakenCount(), 0);
    EXPECT_TRUE(cache->entries.empty());
    // A destroyed cache leaves its textures to their pool.
    entry.textureID = TakeShadowMap();
    // Key 1 can be used again because the clear removed its entry; otherwise the earlier entry
    // would stay and this one would be ignored.
    AddCachedShadowMap(cache, entry, 1);
    DestroyShadowMapCache(cache);
    EXPECT_EQ(pool.GetTakenCount(), 1);
    // The cache is gone and did not release the texture, so whoever still knows its ID has to give
    // it back.
    pool.ReleaseTemporary(entry.textureID);
}

// ---- Caster culling planes -------------------------------------------------------------------

namespace
{
// lightVector depends on the light type: a position for a point light, the direction the light
// travels for a directional one. farFraction places the shadow distance within the camera's depth,
// 40 / 100 = 0.4 here.
ShadowCasterPlaneInput PlaneInput(const ShadowCullData& cull, int32_t lightType, const Vector3f& lightVector)
{
    ShadowCasterPlaneInput input;
    input.cameraPlanes = cull.planesB;
    input.clipToWorld = cull.shadowClipToWorld;
    input.cameraPosition = cull.position;
    input.lightType = lightType;
    input.lightVector = lightVector;
    input.farFraction = cull.shadowDistance / cull.farClip;
    return input;
}
} // namespace

TEST(ShadowCasterCulling, PointLightInsideKeepsTheFrustumAndOneJustOutsideMovesThePlane)
{
    const ShadowCullData cull = MakeCullData(Vector3f{0.0f, 0.0f, 0.0f}, 40.0f);
    ShadowCasterPlanes planes;
    CalculateShadowCasterCullPlanes(PlaneInput(cull, kLightPoint, Vector3f{0.0f, 0.0f, 10.0f}), planes);
    ASSERT_EQ(planes.count, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(planes.planes[i], cull.planesB[i]) << i;

    // 0.005 behind the left plane: the plane moves to pass through the light.
    const Plane& left = cull.planesB[0];
    // Subtracting the signed distance along the normal drops the inside point onto the left plane.
    // The plane normals point into the frustum, so going further against the normal leads outside
    // by a known amount.
    const Vector3f onPlane = Vector3f{0.0f, 0.0f, 10.0f} - left.normal * left.GetDistanceToPoint({0.0f, 0.0f, 10.0f});
    const Vector3f light = onPlane - left.normal * 0.005f;
    CalculateShadowCasterCullPlanes(PlaneInput(cull, kLightPoint, light), planes);
    ASSERT_EQ(planes.count, 6);
    // Moving the plane out to the light keeps the light itself inside the volume, and the count of
    // six shows that no silhouette plane was added for such a small step.
    EXPECT_NEAR(planes.planes[0].GetDistanceToPoint(light), 0.0f, 1e-5f);
    EXPECT_EQ(planes.planes[1], cull.planesB[1]);

    // Farther outside the plane is dropped; a silhouette plane replaces it.
    CalculateShadowCasterCullPlanes(PlaneInput(cull, kLightPoint, onPlane - left.normal * 5.0f), planes);
    // The count is not fixed in this case, as silhouette planes come in where a frustum plane
    // goes, so each plane present is compared with the dropped one.
    for (int i = 0; i < planes.count; ++i)
        EXPECT_NE(planes.planes[i], cull.planesB[0]);
}

TEST(ShadowCasterCulling, SunOverheadExtendsTheVolumeUpward)
{
    const ShadowCullData cull = MakeCullData(Vector3f{0.0f, 0.0f, 0.0f}, 40.0f);
    ShadowCasterPlanes planes;
    // A caster can stand anywhere up the light's path and still shadow the view. Planes whose
    // normals point along the light's travel would cut such casters off, while those facing
    // against it still bound the volume.
    const ShadowCasterPlaneInput input = PlaneInput(cull, kLightDirectional, Vector3f{0.0f, -1.0f, 0.0f});
    CalculateShadowCasterCullPlanes(input, planes);
    ASSERT_GT(planes.count, 0);
    // The top plane's normal points down (toward the light's travel): not used.
    for (int i = 0; i < planes.count; ++i)
        EXPECT_NE(planes.planes[i], cull.planesB[3]);
    // A caster high above the view is kept; one below the ground of the view is not.
    const AABB above{Vector3f{0.0f, 500.0f, 20.0f}, Vector3f{1.0f, 1.0f, 1.0f}};
    // Mirrors the box above at the same depth, z = 20, so the two differ in nothing but the side
    // of the view they lie on.
    const AABB below{Vector3f{0.0f, -500.0f, 20.0f}, Vector3f{1.0f, 1.0f, 1.0f}};
    EXPECT_TRUE(AABBIntersectsPlanes(above, planes.planes, planes.count));
    EXPECT_FALSE(AABBIntersectsPlanes(below, planes.planes, planes.count));
}

TEST(ShadowCasterCulling, EdgesAlongTheLightMakeNoPlane)
{
    ShadowCullData cull = MakeCullData(Vector3f{0.0f, 0.0f, 0.0f}, 40.0f);
    // An orthographic view straight along +z: its side edges run along z.
    cull.shadowWorldToClip.SetOrtho(-5.0f, 5.0f, -5.0f, 5.0f, 1.0f, 100.0f);
    Matrix4x4f flip;
    flip.SetScale(Vector3f{1.0f, 1.0f, -1.0f});
    // The flip is multiplied on the right, so it is applied to world points before the projection.
    // The camera is at the origin and needs no translation.
    cull.shadowWorldToClip *= flip;
    // Both the inverse and the planes must be rebuilt before PlaneInput reads them; left alone,
    // they would still describe the perspective view from MakeCullData.
    InvertMatrixGaussJordan(cull.shadowWorldToClip, cull.shadowClipToWorld);
    SetupShadowCullPlanes(cull);
    ShadowCasterPlaneInput input = PlaneInput(cull, kLightDirectional, Vector3f{0.0f, 0.0f, 1.0f});
    input.orthographic = true;
    Plane plane;
    // A silhouette plane is spanned by a frustum edge and the light direction. Planes 0 and 2 meet
    // in an edge along z, parallel to this light, so the two directions span no plane and the call
    // returns false.
    EXPECT_FALSE(MakeShadowSilhouettePlane(input, 0, 2, 5, plane));
    // Tilting the light to (0, -1, 1) gives a second direction: together with the edge along z it
    // spans a plane with its normal along x.
    input.lightVector = Normalize(Vector3f{0.0f, -1.0f, 1.0f});
    EXPECT_TRUE(MakeShadowSilhouettePlane(input, 0, 2, 5, plane));
}

TEST(ShadowCasterCulling, CascadeMasksDropRangesOutsideASplit)
{
    const ShadowCullData cull = MakeCullData(Vector3f{0.0f, 2.0f, 0.0f}, 40.0f);
    // The same input goes to both the projections and the masks, as the masks are worked out from
    // the cascades the projections produced.
    const ShadowProjectionInput input = SunInput(cull, 4, 0);
    ShadowProjections out;
    CalculateShadowProjections(input, out);
    // The boxes cover z from 1.5 to 2.5 and from 34.5 to 35.5, near the two ends of the 1 to 40
    // range. The ranges point to them, so they have to outlive the mask calculation.
    const AABB nearBox{Vector3f{0.0f, 0.0f, 2.0f}, Vector3f{0.5f, 0.5f, 0.5f}};
    const AABB farBox{Vector3f{0.0f, 0.0f, 35.0f}, Vector3f{0.5f, 0.5f, 0.5f}};
    ShadowCasterRange ranges[2];
    ranges[0].bounds = &nearBox;
    ranges[1].bounds = &farBox;
    ComputeCasterCascadeMasks(ranges, 2, input, out);
    // Bit k stands for cascade k: 1u is the nearest and 8u the farthest. The middle two bits are
    // left unchecked, as they depend on the default splits.
    EXPECT_TRUE(ranges[0].cascadeMask & 1u);
    EXPECT_FALSE(ranges[0].cascadeMask & 8u);
    EXPECT_TRUE(ranges[1].cascadeMask & 8u);
    EXPECT_FALSE(ranges[1].cascadeMask & 1u);
}

TEST(ShadowCasterCulling, JobsKeepWhatThePlainLoopKeeps)
{
    const ShadowCullData cull = MakeCullData(Vector3f{0.0f, 2.0f, 0.0f}, 40.0f);
    ShadowCasterPlanes planes;
    CalculateShadowCasterCullPlanes(PlaneInput(cull, kLightDirectional, Normalize(Vector3f{0.3f, -1.0f, 0.2f})),
                                    planes);
    std::vector<AABB> bounds;
    // The boxes form a grid with x from -50 to 49, z from -50 to 149 and y in seven steps from -30
    // to 30, so it reaches behind, beside and beyond the view.
    for (int i = 0; i < 20000; ++i)
        bounds.push_back(AABB{Vector3f{float(i % 100) - 50.0f, float(i % 7) * 10.0f - 30.0f, float(i / 100) - 50.0f},
                              Vector3f{0.5f, 0.5f, 0.5f}});
    std::vector<int32_t> plain(bounds.size());
    const int32_t plainCount = CullShadowCastersPlainLoop(bounds.data(), int32_t(bounds.size()), planes, plain.data());
    // These two checks make the comparison meaningful: a culling pass that kept everything or
    // nothing would agree too easily.
    ASSERT_GT(plainCount, 0);
    ASSERT_LT(plainCount, int32_t(bounds.size()));
    std::vector<int32_t> jobs(bounds.size());
    // The list starts with size 0 and room for every box, since all of them could pass.
    IndexList list{jobs.data(), 0, int32_t(jobs.size())};
    ShadowCasterCullInput input;
    input.bounds = bounds.data();
    input.count = int32_t(bounds.size());
    input.planes = &planes;
    CullShadowCasterList(input, list);
    ASSERT_EQ(list.size, plainCount);
    // Compares the indices in order, not just as a set: the job version has to return them in the
    // order the plain loop does.
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + plainCount, jobs.begin()));
}

TEST(ShadowCasterCulling, ExtraLightsKeepOnlyCastersInTheirFrustumOrRange)
{
    // A spot light and a point light at (0, 0, 5) in front of the camera, the spot
    // shining along +z (30 degrees, reach 10).
    SharedLightData spot, point;
    spot.m_Type = kLightSpot;
    point.m_Type = kLightPoint;
    Matrix4x4f localToWorld, worldToLocal;
    // The two matrices are written by hand as each other's inverse and must stay so; moving the
    // lights means changing both.
    localToWorld.SetTranslate(Vector3f{0.0f, 0.0f, 5.0f});
    worldToLocal.SetTranslate(Vector3f{0.0f, 0.0f, -5.0f});
    for (SharedLightData* light : {&spot, &point})
    {
        light->m_Range = 10.0f;
        light->SetTransform(localToWorld, worldToLocal);
    }
    // In the cone; behind the spot; beside the cone; beyond the reach.
    const Vector3f half{0.25f, 0.25f, 0.25f};
    // Box 2 is sqrt(3 * 3 + 5 * 5), about 5.8, from the lights: within the point light's range of
    // 10 but outside the spot's cone, which at depth 5 is about 1.3 wide to each side. Box 1 is 2
    // behind the spot, and box 3 is 15 away, out of reach for both.
    const AABB bounds[4] = {{{0, 0, 10}, half}, {{0, 0, 3}, half}, {{3, 0, 10}, half}, {{0, 0, 20}, half}};

    CullResults results;
    results.shadowCullData = NewWithLabel<ShadowCullData>(kMemTempJobAlloc, MakeCullData(Vector3f{0, 0, 0}, 40.0f));
    // MakeCullData does not set this pointer. It leads from the culling record to the renderer
    // groups filled in below.
    results.shadowCullData->sceneParameters = &results.sceneParameters;
    results.sceneParameters.groups[0] = RendererGroupArrays{bounds, nullptr, 4};
    for (const SharedLightData* light : {&spot, &point})
    {
        ActiveLight active;
        active.light = light;
        active.type = light->m_Type;
        results.activeLights.lights.push_back(active);
        ShadowedLight shadowed;
        // The index is taken before the push, so shadowed light i refers to active light i: 0 is
        // the spot and 1 the point light.
        shadowed.activeLightIndex = int32_t(results.shadowedLights.size());
        results.shadowedLights.push_back(shadowed);
    }
    CullShadowCastersOfExtraLights(0, 2, results);
    // The caster lists are filled by jobs, so they may not be read before this returns.
    results.WaitForJobs();

    const auto kept = [&](int32_t light) {
        const IndexList& list = results.shadowedLights[size_t(light)].casters[0];
        return std::vector<int32_t>(list.indices, list.indices + list.size);
    };
    EXPECT_EQ(kept(0), (std::vector<int32_t>{0}));
    EXPECT_EQ(kept(1), (std::vector<int32_t>{0, 1, 2}));
    // Only group 0 was given renderers, so the lists of the other groups have to come out empty.
    for (int32_t g = 1; g < kRendererGroupCount; ++g)
        EXPECT_EQ(results.shadowedLights[0].casters[g].size, 0);
}

// The camera's layer cull distances limit casters too: a radius about the camera
// when spherical, else a depth in front of it; 0 leaves the layer unlimited.
TEST(ShadowCasterCulling, LayerCullDistancesLimitCasters)
{
    // The camera at (0, 0, 2) looking along +z; layer 3 limited to 10.
    ShadowCullData cull = MakeCullData(Vector3f{0.0f, 0.0f, 2.0f}, 40.0f);
    // Planar depth is measured along z from this origin, which has to match the camera's z of 2.
    // MakeCullData does not set it.
    cull.depthOrigin = 2.0f;
    cull.layerCullDistances[3] = 10.0f;
    const Vector3f half{0.5f, 0.5f, 0.5f};
    struct Case
    {
        const char* what;
        bool spherical;
        int32_t layer;
        AABB bounds;
        bool kept;
    };
    // The limit of 10 ends at z = 12. In the planar test the box's near side counts: 12.4 - 0.5 =
    // 11.9 passes and 12.6 - 0.5 = 12.1 does not. In the spherical test the centre counts: 12.2
    // lies 10.2 away and fails, although its box begins at 11.7.
    const Case cases[] = {
        {"planar: within the depth", false, 3, {{0, 0, 11.9f}, half}, true},
        {"planar: reaching back into it", false, 3, {{0, 0, 12.4f}, half}, true},
        {"planar: wholly beyond", false, 3, {{0, 0, 12.6f}, half}, false},
        {"planar: far to the side but shallow", false, 3, {{30, 0, 5}, half}, true},
        {"spherical: far to the side", true, 3, {{30, 0, 5}, half}, false},
        {"spherical: the centre just inside", true, 3, {{0, 0, 11.9f}, half}, true},
        {"spherical: the centre just outside though the box reaches in", true, 3, {{0, 0, 12.2f}, half}, false},
        {"another layer: unlimited", false, 4, {{0, 0, 90}, half}, true},
    };
    for (const Case& c : cases)
    {
        cull.sphericalLayerCulling = c.spherical;
        EXPECT_EQ(PassesLayerShadowDistance(cull, c.layer, c.bounds), c.kept) << c.what;
    }
}

// Shadows need render textures, depth comparison in the sampler, cube targets and
// shadow samplers; each alone missing turns them off.
TEST(ShadowCasterCulling, DeviceSupportsShadowsNeedsAllFourCapabilities)
{
    // A copy, while caps below refers to the live global record that DeviceSupportsShadows reads.
    const GraphicsCaps saved = GetGraphicsCapabilities();
    GraphicsCaps& caps = GetGraphicsCapabilities();
    bool GraphicsCaps::*const flags[] = {&GraphicsCaps::supportsRenderTextures, &GraphicsCaps::hasDepthCompareSampling,
                                         &GraphicsCaps::hasRenderToCubemap, &GraphicsCaps::hasShadowSamplers};
    for (bool GraphicsCaps::*flag : flags)
        caps.*flag = true;
    EXPECT_TRUE(DeviceSupportsShadows());
    for (bool GraphicsCaps::*missing : flags)
    {
        // Sets every flag again on each round, so the one switched off in the round before is back
        // on and exactly one is missing.
        for (bool GraphicsCaps::*flag : flags)
            caps.*flag = flag != missing;
        EXPECT_FALSE(DeviceSupportsShadows());
    }
    // Restores the global record for later tests. The checks above are EXPECT and not ASSERT, so a
    // failure does not leave the test before this line.
    caps = saved;
}

// ---- The camera's shadow-culling record ------------------------------------------------------

namespace
{
// Owns the camera a test makes and deletes it before the base fixture shuts down.
class ShadowCullDataTest : public RenderingTest
{
protected:
    void TearDown() override
    {
        if (m_Camera != nullptr)
            DeleteObject(m_Camera);
        RenderingTest::TearDown();
    }
    // Call once per test: m_Camera remembers a single camera, and TearDown deletes that one.
    Camera& NewCamera()
    {
        m_Camera = static_cast<Camera*>(Object::CreateByClassID(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
        m_Camera->ResetToDefaults();
        return *m_Camera;
    }
    Camera* m_Camera = nullptr;
};

void ExpectSameMatrix(const Matrix4x4f& a, const Matrix4x4f& b, const char* what)
{
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-4f) << what << ", element " << i;
}
} // namespace

// Cascades are fitted in the standard projection over the camera projection's own
// depth range: a custom projection (here a wider view over 1-50 on a camera of
// 60 degrees clipping at 0.3-1000) gives its near and far, not its shape. The
// record keeps the cull's stereo flag and its scene-culling parameters.
TEST_F(ShadowCullDataTest, TheCascadeProjectionIsTheStandardOneOverTheProjectionsDepthRange)
{
    Camera& camera = NewCamera();
    camera.SetFieldOfView(60.0f);
    SceneCullingParameters scene;
    scene.stereo = true;
    struct Case
    {
        const char* what;
        bool custom;
        float nearDistance;
        float farDistance;
    };
    const Case cases[] = {{"custom projection", true, 1.0f, 50.0f}, {"the camera's own", false, 0.3f, 1000.0f}};
    for (const Case& c : cases)
    {
        // The matrix is 90 degrees wide while the camera stays at 60, so a record that copied its
        // shape would differ clearly from the expected one.
        Matrix4x4f wide;
        wide.SetPerspective(90.0f, camera.GetAspect(), 1.0f, 50.0f);
        if (c.custom)
            camera.SetProjectionMatrix(wide);
        else
            camera.ResetProjectionMatrix();
        ShadowCullData cull;
        SetupShadowCullData(camera, scene, 40.0f, true, cull);
        EXPECT_NEAR(cull.projectionNear, c.nearDistance, 1e-3f) << c.what;
        // The tolerance is wider than for the near distance because the far one suffers more from
        // float rounding: for 0.3 to 1000 the matrix element it depends on differs from -1 by only
        // about 0.0006.
        EXPECT_NEAR(cull.projectionFar, c.farDistance, 0.05f) << c.what;
        // The clip distances stay the camera's own under a custom projection; projectionNear and
        // projectionFar are the ones that follow the matrix.
        EXPECT_FLOAT_EQ(cull.nearClip, 0.3f) << c.what;
        EXPECT_FLOAT_EQ(cull.farClip, 1000.0f) << c.what;
        // The fraction is taken of the projection's far distance, not of the far clip: 40 / 50 =
        // 0.8 with the custom matrix and 40 / 1000 = 0.04 without.
        EXPECT_NEAR(cull.shadowDistanceFraction, 40.0f / c.farDistance, 1e-4f) << c.what;
        Matrix4x4f standard;
        standard.SetPerspective(60.0f, camera.GetAspect(), c.nearDistance, c.farDistance);
        ExpectSameMatrix(cull.cameraProjection, standard, c.what);
        EXPECT_TRUE(cull.stereo) << c.what;
        // Compares addresses: the record points to the caller's parameters, so they have to live
        // as long as it is used.
        EXPECT_EQ(cull.sceneParameters, &scene) << c.what;
    }
}
