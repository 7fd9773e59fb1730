/*
 * Checks which lights a camera keeps, their order, fade and screen rectangle, and how long the
 * records hold on to the light data. One fixture fills a culling camera by hand and calls
 * CullCameraLights directly; the other goes through Camera::Cull with CullLightsForCamera
 * installed as its light step. The records hold references to shared light data, so a result must
 * be released before it is replaced or dropped.
 */
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"

namespace
{
// A camera at the origin looking along +z with a 90 degree view; culling keeps
// what the given half-spaces keep.
class LightCullingTest : public LightingTest
{
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        Matrix4x4f& m = camera.viewProjection[0];
        // The entries below give w = z and clip z = z - 0.6. At the near plane, z = 0.3, that is
        // -0.3 / 0.3 = -1, and it approaches 1 as z grows. The far clip of 100 does not enter the
        // matrix.
        m.SetIdentity();
        m.Get(2, 3) = -0.6f;
        m.Get(3, 2) = 1.0f;
        m.Get(3, 3) = 0.0f;
        camera.nearClip = 0.3f;
        camera.farClip = 100.0f;
        camera.shadowDistance = 50.0f;
    }
    void TearDown() override
    {
        // The records let go of the light data before the base fixture tears down the lights.
        ReleaseActiveLights(lights);
        LightingTest::TearDown();
    }

    Light& PlaceLight(const char* name, int32_t type, const Vector3f& position, float range, bool facingBack = false)
    {
        Light& light = MakeLight(name, type);
        SharedLightData& data = light.GetWritableLightData();
        data.m_Range = range;
        Matrix4x4f localToWorld;
        // Negating both x and z is a half turn about y, so the light faces -z without the matrix
        // becoming a mirror.
        localToWorld.SetScale(facingBack ? Vector3f{-1, 1, -1} : Vector3f{1, 1, 1});
        localToWorld.m_Data[12] = position.x;
        localToWorld.m_Data[13] = position.y;
        localToWorld.m_Data[14] = position.z;
        Matrix4x4f worldToLocal;
        InvertAffineMatrix(localToWorld, worldToLocal);
        data.SetTransform(localToWorld, worldToLocal);
        // Range and transform were written straight into the shared data, so what is derived from
        // them has to be recomputed before culling.
        light.RefreshRenderData();
        return light;
    }

    void Cull(int32_t ranges = 0)
    {
        // Released before being overwritten; otherwise the old records' references would never be
        // given back and the reference counts checked below would be too high.
        ReleaseActiveLights(lights);
        lights = ActiveLights();
        CullCameraLights(camera, lights, ranges);
    }

    LightCullingCamera camera;
    ActiveLights lights;
};
} // namespace

TEST_F(LightCullingTest, DirectionalLightsComeFirstWithTheMainLightAtTheFront)
{
    Cull();
    EXPECT_TRUE(lights.lights.empty());
    EXPECT_FALSE(lights.hasMainLight);

    Light& dim = PlaceLight("Dim", kLightDirectional, Vector3f{}, 10.0f);
    dim.GetWritableLightData().m_RenderMode = kLightRenderNotImportant;
    Cull();
    ASSERT_EQ(1u, lights.lights.size());
    EXPECT_FALSE(lights.hasMainLight) << "a never-important light is never the main light";
    EXPECT_EQ(1, lights.counts[kActiveLightDirectional]);

    Light& first = PlaceLight("First", kLightDirectional, Vector3f{}, 10.0f);
    PlaceLight("Second", kLightDirectional, Vector3f{}, 10.0f);
    Cull();
    ASSERT_EQ(3u, lights.lights.size());
    EXPECT_TRUE(lights.hasMainLight);
    // The main light moves to the front although Dim was created earlier; Dim comes right after
    // it.
    EXPECT_EQ(&first.GetLightData(), lights.lights[0].light) << "the first of equals";
    EXPECT_EQ(&dim.GetLightData(), lights.lights[1].light);
    // A directional light reaches everything, so its rectangle is the full viewport.
    EXPECT_EQ((Rectf{0, 0, 1, 1}), lights.lights[0].screenRects[0]);
    EXPECT_EQ(2, first.GetLightData().GetRefCount()) << "the record holds a reference";
    ReleaseActiveLights(lights);
    // Only the light's own reference is left.
    EXPECT_EQ(1, first.GetLightData().GetRefCount());
}

TEST_F(LightCullingTest, LightsNearTheViewFadeIn)
{
    // Keeps the half-space x >= 0. The camera stores only the address, so the plane must outlive
    // the Cull calls of this test.
    const Plane keepRight{Vector3f{1, 0, 0}, 0.0f};
    camera.cullingPlanes = &keepRight;
    camera.planeCount = 1;
    Light& point = PlaceLight("Point", kLightPoint, Vector3f{-3, 0, 10}, 2.0f);
    Cull();
    ASSERT_EQ(1u, lights.lights.size());
    EXPECT_EQ(1, lights.counts[kActiveLightOffscreenPoint]);
    EXPECT_TRUE(lights.lights[0].offScreen);
    // The light at x = -3 with range 2 ends 1 short of the plane, and the fade is 1 - 1 / 2 = 0.5.
    // Range 4 below crosses the plane and gives 1; range 1 leaves a gap of 2, more than the range
    // itself, and the light is dropped.
    EXPECT_FLOAT_EQ(0.5f, lights.lights[0].fade);

    point.GetWritableLightData().m_Range = 4.0f;
    point.RefreshRenderData();
    Cull();
    ASSERT_EQ(1u, lights.lights.size());
    EXPECT_EQ(1, lights.counts[kActiveLightOnscreenPoint]);
    EXPECT_TRUE(lights.lights[0].visible);
    EXPECT_EQ(1.0f, lights.lights[0].fade);
    EXPECT_GT(lights.lights[0].screenRects[0].width, 0.0f);

    point.GetWritableLightData().m_Range = 1.0f;
    point.RefreshRenderData();
    Cull();
    EXPECT_TRUE(lights.lights.empty()) << "too far outside";
}

TEST_F(LightCullingTest, ASpotBehindTheNearSurfaceOnlyFadesIn)
{
    // The spot stands at z = -5 and shines away from the view, so its range of 2 takes it only to
    // z = -7. This test sets no culling planes, so the fade stays 1; the near surface alone makes
    // the light off screen, with an empty rectangle.
    PlaceLight("Behind", kLightSpot, Vector3f{0, 0, -5}, 2.0f, true);
    Cull();
    ASSERT_EQ(1u, lights.lights.size());
    EXPECT_EQ(0, lights.counts[kActiveLightOnscreenSpot]);
    EXPECT_EQ(1, lights.counts[kActiveLightOffscreenSpot]);
    EXPECT_TRUE(lights.lights[0].offScreen);
    EXPECT_EQ(1.0f, lights.lights[0].fade);
    EXPECT_EQ(Rectf{}, lights.lights[0].screenRects[0]);
}

TEST_F(LightCullingTest, BakedLightsAndRangeSplitsGiveTheSameRecords)
{
    Light& baked = PlaceLight("Baked", kLightPoint, Vector3f{0, 0, 5}, 2.0f);
    // With a baked index set, the lightmapping mode decides: a baked light gets no record, a mixed
    // one does.
    baked.GetWritableLightData().m_BakedIndex = 0;
    baked.GetWritableLightData().m_Lightmapping = kLightmappingBaked;
    Cull();
    EXPECT_TRUE(lights.lights.empty()) << "only in the bake";
    baked.GetWritableLightData().m_Lightmapping = kLightmappingMixed;
    Cull();
    ASSERT_EQ(1u, lights.lights.size());
    EXPECT_TRUE(lights.lights[0].visible) << "mixed, its shadows in view";
    // The light is 5 ahead, inside the earlier shadow distance of 50. At 0 it can have no
    // real-time shadows; its record stays but is no longer marked visible.
    camera.shadowDistance = 0.0f;
    Cull();
    ASSERT_EQ(1u, lights.lights.size());
    EXPECT_FALSE(lights.lights[0].visible) << "mixed without real-time shadows is in the bake";

    const Plane keepRight{Vector3f{1, 0, 0}, 0.0f};
    camera.cullingPlanes = &keepRight;
    camera.planeCount = 1;
    // Every third light is a spot, and the x positions run from -4 to 4 across the plane. With the
    // mixed light above that makes 41, which 16 ranges cannot share evenly.
    for (int i = 0; i < 40; ++i)
        PlaceLight("Many", i % 3 == 0 ? kLightSpot : kLightPoint, Vector3f{float(i % 9) - 4.0f, 0, 8.0f + i}, 3.0f);
    Cull(1);
    // Copied out because the next Cull releases and replaces the records.
    const std::vector<ActiveLight> one(lights.lights.begin(), lights.lights.end());
    const std::vector<int32_t> oneCounts(std::begin(lights.counts), std::end(lights.counts));
    Cull(16);
    ASSERT_EQ(one.size(), lights.lights.size());
    EXPECT_EQ(oneCounts, std::vector<int32_t>(std::begin(lights.counts), std::end(lights.counts)));
    for (size_t i = 0; i < one.size(); ++i)
    {
        // Records are compared index by index, so splitting the work must keep their order as well
        // as their contents.
        EXPECT_EQ(one[i].light, lights.lights[i].light) << i;
        EXPECT_EQ(one[i].fade, lights.lights[i].fade) << i;
        EXPECT_EQ(one[i].screenRects[0], lights.lights[i].screenRects[0]) << i;
    }
}

// ---- Camera culling ------------------------------------------------------------------------

namespace
{
// Cameras culled as a frame culls them, with the lighting's light step installed.
class CameraLightCullingTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        EnsureSerializeTestSetup();
        // The manager may already exist from an earlier test, so it is created only when there is
        // none.
        if (GetLightManager() == nullptr)
            LightManager::Create();
        SetCameraLightCuller(&CullLightsForCamera);
    }
    void TearDown() override
    {
        // The light step is global, so it is removed before the rendering fixture goes down.
        SetCameraLightCuller(nullptr);
        RenderingTest::TearDown();
    }

    Light& PointLightAt(const char* name, const Vector3f& position, float range)
    {
        GameObject& gameObject = MakeObject(name);
        T(gameObject).SetPosition(position);
        Light& light = AddComponent<Light>(gameObject);
        // Type and range are set before AwakeAfterLoad, so the light wakes with its final values.
        light.GetWritableLightData().m_Type = kLightPoint;
        light.GetWritableLightData().m_Range = range;
        light.AwakeAfterLoad(0);
        return light;
    }
};
} // namespace

TEST_F(CameraLightCullingTest, ACameraCullsTheLightsInItsViewAndTheSnapshotKeepsThemAlive)
{
    Camera& camera = MakeCamera("Camera");
    camera.AwakeAfterLoad(0);
    Light& ahead = PointLightAt("Ahead", Vector3f{0.0f, 0.0f, 10.0f}, 2.0f);
    PointLightAt("Behind", Vector3f{0.0f, 0.0f, -10.0f}, 2.0f);
    const SharedLightData& data = ahead.GetLightData();
    // The checks below count from this value, so they do not depend on how many references the
    // light itself holds.
    const int32_t before = data.GetRefCount();

    CullResults results;
    camera.Cull(results, false);
    ASSERT_EQ(1u, results.activeLights.lights.size());
    EXPECT_EQ(&data, results.activeLights.lights[0].light);
    EXPECT_EQ(1, results.activeLights.counts[kActiveLightOnscreenPoint]);
    EXPECT_EQ(before + 1, data.GetRefCount());

    SharedRendererScene& scene = results.GetSharedRendererScene();
    // Holds the scene as a render job would, so that it outlives the Destroy call on the results.
    scene.AddRef();
    ASSERT_EQ(1u, scene.activeLights.lights.size());
    EXPECT_EQ(before + 2, data.GetRefCount()) << "the snapshot holds a reference of its own";
    // Gives back the reference of the results' own records; the snapshot's goes only with the
    // scene's Release below.
    results.Destroy();
    EXPECT_EQ(before + 1, data.GetRefCount()) << "a render job may still read the snapshot";
    scene.Release(kMemTempJobAlloc);
    EXPECT_EQ(before, data.GetRefCount());

    // A culling without lighting leaves the lights out.
    CameraCullingParameters parameters;
    // Nothing but the camera is set, and with the other parameters at their defaults lighting is
    // not part of the culling.
    parameters.camera = &camera;
    CullResults unlit;
    camera.CustomCull(parameters, unlit);
    EXPECT_TRUE(unlit.activeLights.lights.empty());
}
