/*
 * Follows reflection probes from an update request to the data the renderer reads. RequestUpdate
 * puts work into a queue or an immediate list, and ProcessRequests carries it out frame by frame.
 * The face renderer is replaced by a function that records which faces were asked for, so the
 * tests check the order of the work rather than pixels. UpdateRenderData then turns the enabled
 * probes into arrays of bounds and texture IDs. The probe manager and the recording lists outlive
 * a test, so the fixture resets both.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeUpdates.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// One entry per render call. Each bit is a cube face, so 1 to 32 are single faces, 63 is all six
// at once, and 0 is the single image of a card probe.
std::vector<int32_t> gRenderedMasks;

// Stays empty unless a test installs RecordFilterStep as the mip filter.
std::vector<int32_t> gFilterSteps;

void RecordFaces(Camera&, RenderTexture&, int32_t faceMask)
{
    gRenderedMasks.push_back(faceMask);
}

// The filter is handed two textures, and they must differ, since a step cannot read from and write
// to the same one.
void RecordFilterStep(RenderTexture& faces, RenderTexture& work, int32_t step)
{
    EXPECT_NE(&faces, &work);
    gFilterSteps.push_back(step);
}

// Every test starts with one enabled realtime probe, "Hall", of resolution 32. It is the first
// probe made, which is why the tests expect it at index 0 of the cube arrays.
class ReflectionProbeUpdateTest : public LightingTest
{
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        InstallRenderSettings();
        if (Object::GetRTTIByClassID(ClassID::QualitySettings) == nullptr)
        {
            RegisterRuntimeCameraClasses();
            RunClassRegistrations();
        }
        m_Quality = &NewObject<QualitySettings>(ClassID::QualitySettings);
        // Without this switch in the current quality level, requests stay in the queue and nothing
        // is rendered.
        m_Quality->m_QualitySettings[size_t(m_Quality->GetCurrentIndex())].realtimeReflectionProbes = true;
        SetManagerBySlot(kQualitySettingsSlot, m_Quality);
        gRenderedMasks.clear();
        gFilterSteps.clear();
        m_Probes = GetReflectionProbes();
        m_Probes->SetFaceRenderer(&RecordFaces);
        m_Probe = &MakeProbe("Hall", ReflectionProbe::kModeRealtime);
        m_Probe->m_Resolution = 32;
    }
    void TearDown() override
    {
        LightingTest::TearDown();
        // The manager is still in use after the base teardown, so what the test left in it is
        // undone here: its render targets, the face renderer and the render data.
        m_Probes->ReleaseRenderTargets(true);
        m_Probes->SetFaceRenderer(nullptr);
        m_Probes->UpdateRenderData();
        SetManagerBySlot(kQualitySettingsSlot, nullptr);
    }
    // A probe on a new active game object, awoken (and so listed by the manager).
    ReflectionProbe& MakeProbe(const char* name, int32_t mode, Transform* parent = nullptr)
    {
        GameObject& gameObject = MakeObject(name, parent);
        ReflectionProbe& probe = AddComponent<ReflectionProbe>(gameObject);
        // The mode is set before the probe is awoken, so the manager lists it with the right one.
        probe.m_Mode = mode;
        probe.AwakeAfterLoad(0);
        return probe;
    }

    QualitySettings* m_Quality = nullptr;
    ReflectionProbes* m_Probes = nullptr;
    ReflectionProbe* m_Probe = nullptr;
};
} // namespace

// Time slicing by individual faces spreads one update over eight queued requests, one per frame.
// Six of them render a face each; the other two call no face renderer.
TEST_F(ReflectionProbeUpdateTest, IndividualFacesTakeEightFrames)
{
    const int32_t id = m_Probes->RequestUpdate(*m_Probe, 1, nullptr, 0);
    EXPECT_EQ(m_Probes->GetQueuedCount(), 8u);
    EXPECT_TRUE(m_Probe->pendingUpdate);
    EXPECT_EQ(m_Probes->RequestUpdate(*m_Probe, 1, nullptr, 0), id) << "a repeat while pending changes nothing";
    EXPECT_EQ(m_Probes->GetQueuedCount(), 8u);
    for (int frame = 1; frame <= 8; ++frame)
    {
        // Checked before each frame is processed, so the texture must still be invalid after seven
        // frames and may become valid only with the eighth.
        EXPECT_FALSE(m_Probe->realtimeTextureValid) << frame;
        m_Probes->ProcessRequests();
    }
    EXPECT_TRUE(m_Probe->realtimeTextureValid);
    EXPECT_FALSE(m_Probe->pendingUpdate);
    EXPECT_EQ(gRenderedMasks, (std::vector<int32_t>{1, 2, 4, 8, 16, 32}));
    ASSERT_EQ(m_Probes->GetPool().size(), 1u);
    EXPECT_TRUE(m_Probes->GetPool()[0].free) << "the set went back to the pool";

    // Realtime probes switched off in the quality level: requests wait.
    m_Quality->m_QualitySettings[size_t(m_Quality->GetCurrentIndex())].realtimeReflectionProbes = false;
    // Time slicing mode 0 queues three requests instead of eight. All three are still there after
    // ProcessRequests, because the quality level holds them back.
    m_Probes->RequestUpdate(*m_Probe, 0, nullptr, 0);
    m_Probes->ProcessRequests();
    EXPECT_EQ(m_Probes->GetQueuedCount(), 3u);
    // Disabling the probe drops what it had queued.
    m_Probe->SetEnabled(false);
    // A disabled probe must not leave requests behind that would later render into it.
    EXPECT_EQ(m_Probes->GetQueuedCount(), 0u);
    EXPECT_FALSE(m_Probes->IsEnabled(*m_Probe));
}

TEST_F(ReflectionProbeUpdateTest, BouncesRenderInOneFrameWithoutTimeSlicing)
{
    ReflectionProbes::SetMipFilter(&RecordFilterStep);
    // A device whose capability level gives probes mip maps.
    GraphicsCaps& caps = GetGraphicsCapabilities();
    // The capabilities are global to the process, so a copy is kept and written back before the
    // last checks.
    const GraphicsCaps savedCaps = caps;
    caps.shaderCapabilityLevel = 30;
    caps.hasRenderTextureMips = true;
    caps.disallowMipmappedCubeRenderTextures = false;
    GetRenderSettings()->m_ReflectionBounces = 3;
    // Mode 2 means no time slicing: the request goes to the immediate list and is finished within
    // a single ProcessRequests call.
    m_Probes->RequestUpdate(*m_Probe, 2, nullptr, 0);
    EXPECT_EQ(m_Probes->GetImmediateCount(), 1u);
    m_Probes->RequestUpdate(*m_Probe, 2, nullptr, 1); // forced: still one immediate request
    EXPECT_EQ(m_Probes->GetImmediateCount(), 1u);
    m_Probes->ProcessRequests();
    // Three bounces render all six faces three times, and each bounce is followed by filter steps
    // 1 and 2, which makes six filter calls.
    EXPECT_EQ(gRenderedMasks, (std::vector<int32_t>{63, 63, 63}));
    EXPECT_EQ(gFilterSteps, (std::vector<int32_t>{1, 2, 1, 2, 1, 2})) << "both filtering steps after each bounce";
    // The filter is a static setting, not part of the probe, so it would stay active for later
    // tests.
    ReflectionProbes::SetMipFilter(nullptr);
    caps = savedCaps;
    EXPECT_TRUE(m_Probe->realtimeTextureValid);
    EXPECT_EQ(m_Probes->GetImmediateCount(), 0u);
}

TEST_F(ReflectionProbeUpdateTest, EveryFrameProbesRenderFromTheFrameUpdateAndShowTheirTexture)
{
    m_Probe->m_RefreshMode = ReflectionProbe::kRefreshEveryFrame;
    m_Probe->m_TimeSlicingMode = ReflectionProbe::kNoTimeSlicing;
    // A baked probe with the same refresh mode serves as the counter-example: it has an entry in
    // the render data but must never reach the face renderer.
    ReflectionProbe& baked = MakeProbe("Baked", ReflectionProbe::kModeBaked);
    baked.m_RefreshMode = ReflectionProbe::kRefreshEveryFrame;

    // Before its first render a realtime probe shows the black cube.
    m_Probes->UpdateRenderData();
    ASSERT_EQ(m_Probes->GetRenderData().cubeData.size(), 2u);
    EXPECT_EQ(m_Probes->GetRenderData().cubeData[0].textureID, GetBlackCubeTextureID().id);

    m_Probes->Update();
    EXPECT_EQ(gRenderedMasks, (std::vector<int32_t>{63})) << "only the realtime probe renders";
    ASSERT_NE(m_Probe->realtimeTexture, nullptr);
    // GetProbeTexture answers with the object's instance ID, while the render data holds the
    // graphics texture ID, so the two are compared with different getters.
    EXPECT_EQ(m_Probes->GetProbeTexture(*m_Probe), m_Probe->realtimeTexture->GetInstanceID());
    m_Probes->Update();
    // The test does not call UpdateRenderData again, so Update itself must have replaced the black
    // cube with the rendered texture.
    EXPECT_EQ(m_Probes->GetRenderData().cubeData[0].textureID, m_Probe->realtimeTexture->GetTextureID().id);
    EXPECT_EQ(gRenderedMasks.size(), 2u) << "and again in the next frame";
}

TEST_F(ReflectionProbeUpdateTest, CardProbesRenderOneImageFromTheirNearPlane)
{
    m_Probe->m_Type = ReflectionProbe::kTypeCard;
    m_Probe->m_NearClip = 2.0f;
    m_Probe->GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f{1, 2, 3});
    m_Probe->GetGameObjectPtr()->GetTransform()->SetLocalScale(Vector3f{4, 2, 1});
    m_Probes->RequestUpdate(*m_Probe, 2, nullptr, 0);
    m_Probes->ProcessRequests();
    // Mask 0 asks for no cube face: a card probe is one flat image.
    EXPECT_EQ(gRenderedMasks, (std::vector<int32_t>{0}));
    Camera* camera = GetReflectionProbeCamera();
    ASSERT_NE(camera, nullptr);
    const Vector3f cameraPosition = camera->GetGameObjectPtr()->GetTransform()->GetPosition();
    // The probe is not rotated, so its forward axis is z: 3 plus the near clip of 2 gives 5.
    EXPECT_NEAR(cameraPosition.z, 5.0f, 1e-5f) << "the probe's position plus its forward axis times the near clip";
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_FLOAT_EQ(camera->GetOrthographicSize(), 2.0f);
    ASSERT_EQ(m_Probes->GetRenderData().cardData.size(), 1u);
    // The x scale is 4, so the unit right axis is stored as 1 / 4 = 0.25.
    EXPECT_FLOAT_EQ(m_Probes->GetRenderData().cardData[0].right.x, 0.25f) << "the right axis over the x scale";
    EXPECT_EQ(m_Probes->GetRenderData().cardData[0].textureID, m_Probe->realtimeTexture->GetTextureID().id);

    // A cube probe rendered after it gets the camera back upright and in perspective.
    ReflectionProbe& cube = MakeProbe("Cube", ReflectionProbe::kModeRealtime);
    m_Probes->RequestUpdate(cube, 2, nullptr, 0);
    m_Probes->ProcessRequests();
    // All probes share one camera. The orthographic setup of the card must be undone, or the cube
    // faces would be rendered without perspective.
    EXPECT_FALSE(camera->GetOrthographic());
}

TEST_F(ReflectionProbeUpdateTest, ResolutionLimitsAndDisabledProbes)
{
    LogCapture log;
    // Both limits clamp and log instead of failing: 8 is raised to 16, and 4096 further down is
    // lowered to 2048. The stored m_Resolution is only the wish; the texture's width shows what
    // was used.
    m_Probe->m_Resolution = 8;
    m_Probes->RequestUpdate(*m_Probe, 2, nullptr, 0);
    m_Probes->ProcessRequests();
    ASSERT_NE(m_Probe->realtimeTexture, nullptr);
    EXPECT_EQ(m_Probe->realtimeTexture->GetDataWidth(), 16);
    EXPECT_EQ(log.CountContaining("The minimum cubemap resolution is 16. The reflection probe 'Hall' will use this "
                                  "resolution instead when baking the cubemap."),
              3u)
        << "twice for the new set, once for the probe's texture";
    ReflectionProbe& huge = MakeProbe("Huge", ReflectionProbe::kModeRealtime);
    huge.m_Resolution = 4096;
    RenderTexture* texture = CreateReflectionProbeTexture(huge, false);
    EXPECT_EQ(texture->GetDataWidth(), 2048);
    EXPECT_TRUE(log.Contains("The maximum cubemap resolution is 2048. The reflection probe 'Huge'"));
    // This texture was created directly and belongs to neither the probe nor the pool, so the test
    // deletes it.
    DeleteObject(texture);

    huge.SetEnabled(false);
    // A recognisable value: a refused request returns the probe's existing render ID, so a caller
    // still gets the ID of the last update.
    huge.renderID = 41;
    EXPECT_EQ(m_Probes->RequestUpdate(huge, 0, nullptr, 0), 41);
    EXPECT_TRUE(log.Contains("Attempting to update a disabled Reflection Probe. Action will be ignored."));
    EXPECT_FALSE(huge.pendingUpdate);
}

// ---- The probes in the render data ----

TEST_F(ReflectionProbeUpdateTest, EnabledProbesFillTheRenderDataByTypeAndMode)
{
    auto& custom = NewObject<RenderTexture>(ClassID::RenderTexture);
    ReflectionProbe& box = MakeProbe("Box", ReflectionProbe::kModeCustom);
    box.m_CustomBakedTexture = PPtr<Texture>(custom.GetInstanceID());
    // One side is negative on purpose. The extents are half the absolute sizes, so (-4, 2, 6)
    // gives (2, 1, 3).
    box.m_BoxSize = Vector3f{-4, 2, 6};
    box.m_BoxOffset = Vector3f{0, 1, 0};
    box.m_BoxProjection = true;
    box.m_Importance = 3;
    box.m_IntensityMultiplier = 2.0f;
    box.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f{5, 0, 0});
    // A scale that must have no effect: the bounds come from position, offset and box size alone,
    // so the centre is (5, 0, 0) + (0, 1, 0).
    box.GetGameObjectPtr()->GetTransform()->SetLocalScale(Vector3f{9, 9, 9});
    ReflectionProbe& empty = MakeProbe("Empty", ReflectionProbe::kModeBaked);
    ReflectionProbe& other = MakeProbe("Other", ReflectionProbe::kModeBaked);
    other.m_Type = 5; // neither cube nor card

    m_Probes->UpdateRenderData();
    const ReflectionProbeRenderData& data = m_Probes->GetRenderData();
    ASSERT_EQ(data.cubeBounds.size(), 3u) << "the realtime probe, the custom one and the empty baked one";
    // Indices follow the order in which the probes were made, with "Hall" at 0. A probe of an
    // unknown type gets -1 and no entry.
    EXPECT_EQ(box.renderDataIndex, 1);
    EXPECT_EQ(empty.renderDataIndex, 2);
    EXPECT_EQ(other.renderDataIndex, -1);
    EXPECT_EQ(data.cubeBounds[1].m_Center, (Vector3f{5, 1, 0})) << "position and offset, no scale";
    EXPECT_EQ(data.cubeBounds[1].m_Extent, (Vector3f{2, 1, 3}));
    EXPECT_EQ(data.cubeData[1].textureID, custom.GetTextureID().id);
    EXPECT_EQ(data.cubeData[1].boxProjection, 1.0f);
    EXPECT_EQ(data.cubeData[1].importance, 3);
    EXPECT_EQ(data.cubeData[1].probePosition, (Vector3f{5, 0, 0}));
    EXPECT_FLOAT_EQ(data.cubeData[1].hdrDecode.x, 10.0f)
        << "the intensity folded in by the texture's usage (2: five times it in gamma space)";
    EXPECT_EQ(data.cubeData[2].textureID, GetBlackCubeTextureID().id) << "a probe without a texture";
    EXPECT_EQ(data.cubeData[2].hdrDecode, (Vector4f{1.0f, 0.01f, 0.0f, 0.0f})) << "and without its intensity";

    LogCapture log;
    other.m_Mode = 7;
    // An unknown mode is logged and answered with 0, meaning no texture.
    EXPECT_EQ(m_Probes->GetProbeTexture(other), 0);
    EXPECT_TRUE(log.Contains("Unknown probe mode: 7"));

    // A renderer anchored on a cube probe takes that probe; an anchor without one
    // moves the renderer's box to the anchor.
    const AABB bounds{Vector3f{0, 0, 0}, Vector3f{1, 2, 3}};
    // The anchor carries a cube probe, so its render data index 1 is returned and the renderer's
    // box stays where it is.
    ProbeAnchorResult anchored = ResolveProbeAnchor(box.GetGameObjectPtr()->GetTransform(), bounds);
    EXPECT_EQ(anchored.probeIndex, 1);
    EXPECT_EQ(anchored.importance, 3);
    EXPECT_EQ(anchored.bounds.m_Center, bounds.m_Center);
    GameObject& plain = MakeObject("Anchor");
    plain.GetTransform()->SetPosition(Vector3f{7, 8, 9});
    ProbeAnchorResult moved = ResolveProbeAnchor(plain.GetTransform(), bounds);
    EXPECT_EQ(moved.probeIndex, -1);
    EXPECT_EQ(moved.bounds.m_Center, (Vector3f{7, 8, 9}));
    // Only the centre moves to the anchor; the size of the box stays the renderer's own.
    EXPECT_EQ(moved.bounds.m_Extent, bounds.m_Extent);
    EXPECT_EQ(ResolveProbeAnchor(nullptr, bounds).probeIndex, -1);

    // The anchored probe is the one the blend takes, whatever the overlaps.
    RenderNode node;
    node.flags = 1u << kRendererReflectionProbeUsageShift;
    node.reflectionProbeLookupBox = anchored.bounds;
    ReflectionProbeBlendRecord out;
    // The node's box spans -1 to 1 in x and the probe's 3 to 7, so the two do not overlap. The
    // probe is taken with full weight because its index is passed in.
    ComputeReflectionProbeBlend(data, node, out, anchored.probeIndex);
    EXPECT_EQ(out.entries[0].textureID, custom.GetTextureID().id);
    EXPECT_EQ(out.blendWeight, 1.0f);
}

TEST_F(ReflectionProbeUpdateTest, TheStoredSettingsReadBackThroughEveryReadKind)
{
    ReflectionProbe& written = *m_Probe;
    TypeTree tree;
    // The tree describes the layout of the fields, not their values, so it can be generated before
    // the values below are set.
    GenerateTypeTree(written, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("ColorRGBA", FindTypeTreeNodeByPath(root, "m_BackGroundColor").GetType());
    EXPECT_STREQ("PPtr<Texture>", FindTypeTreeNodeByPath(root, "m_CustomBakedTexture").GetType());

    written.m_Type = ReflectionProbe::kTypeCard;
    written.m_RefreshMode = ReflectionProbe::kRefreshEveryFrame;
    written.m_Importance = 4;
    written.m_BoxSize = Vector3f{1, 2, 3};
    // Four different channel values, so channels that changed places in a read would be noticed.
    written.m_BackGroundColor = ColorRGBA8{10, 20, 30, 40};
    written.m_HDR = false;
    written.m_BoxProjection = true;
    written.m_IntensityMultiplier = 0.5f;
    const std::vector<uint8_t> bytes = WriteStructBytes(written);
    auto& native = NewObject<ReflectionProbe>(ClassID::ReflectionProbe);
    auto& swapped = NewObject<ReflectionProbe>(ClassID::ReflectionProbe);
    auto& converted = NewObject<ReflectionProbe>(ClassID::ReflectionProbe);
    // The same bytes are read three times into three fresh probes, and the loop below demands the
    // same values from each of them.
    ReadThroughEveryKind(bytes, tree, native, swapped, converted, "ReflectionProbe");
    for (ReflectionProbe* read : {&native, &swapped, &converted})
    {
        EXPECT_EQ(read->m_Type, ReflectionProbe::kTypeCard);
        // The mode, and the resolution of 32 checked last, were not set in this test; they come
        // from the probe that SetUp prepared.
        EXPECT_EQ(read->m_Mode, ReflectionProbe::kModeRealtime);
        EXPECT_EQ(read->m_RefreshMode, ReflectionProbe::kRefreshEveryFrame);
        EXPECT_EQ(read->m_Importance, 4);
        EXPECT_EQ(read->m_BoxSize, (Vector3f{1, 2, 3}));
        EXPECT_EQ(read->m_BackGroundColor.b, 30);
        EXPECT_EQ(read->m_BackGroundColor.a, 40);
        EXPECT_FALSE(read->m_HDR);
        EXPECT_TRUE(read->m_BoxProjection);
        EXPECT_EQ(read->m_IntensityMultiplier, 0.5f);
        EXPECT_EQ(read->m_Resolution, 32);
    }
}
