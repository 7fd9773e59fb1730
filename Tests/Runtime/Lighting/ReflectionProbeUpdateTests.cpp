#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Lighting/ReflectionProbeUpdates.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
std::vector<int32_t> gRenderedMasks;

void RecordFaces(Camera&, RenderTexture&, int32_t faceMask)
{
    gRenderedMasks.push_back(faceMask);
}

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
        m_Quality->m_QualitySettings[size_t(m_Quality->GetCurrentIndex())].realtimeReflectionProbes = true;
        SetManagerBySlot(kQualitySettingsSlot, m_Quality);
        gRenderedMasks.clear();
        m_Updater.SetFaceRenderer(&RecordFaces);
        m_Probe.name = "Hall";
        m_Probe.resolution = 32;
        m_Updater.Enable(m_Probe);
    }
    void TearDown() override
    {
        m_Updater.Disable(m_Probe);
        if (m_Probe.realtimeTexture != nullptr)
            DeleteObject(m_Probe.realtimeTexture);
        m_Updater.ReleaseRenderTargets(true);
        SetManagerBySlot(kQualitySettingsSlot, nullptr);
        LightingTest::TearDown();
    }

    QualitySettings* m_Quality = nullptr;
    ReflectionProbeUpdater m_Updater;
    RealtimeReflectionProbe m_Probe;
};
} // namespace

TEST_F(ReflectionProbeUpdateTest, IndividualFacesTakeEightFrames)
{
    const int32_t id = m_Updater.RequestUpdate(m_Probe, 1, nullptr, 0);
    EXPECT_EQ(m_Updater.GetQueuedCount(), 8u);
    EXPECT_TRUE(m_Probe.pendingUpdate);
    EXPECT_EQ(m_Updater.RequestUpdate(m_Probe, 1, nullptr, 0), id) << "a repeat while pending changes nothing";
    EXPECT_EQ(m_Updater.GetQueuedCount(), 8u);
    for (int frame = 1; frame <= 8; ++frame)
    {
        EXPECT_FALSE(m_Probe.realtimeTextureValid) << frame;
        m_Updater.ProcessRequests();
    }
    EXPECT_TRUE(m_Probe.realtimeTextureValid);
    EXPECT_FALSE(m_Probe.pendingUpdate);
    EXPECT_EQ(gRenderedMasks, (std::vector<int32_t>{1, 2, 4, 8, 16, 32}));
    ASSERT_EQ(m_Updater.GetPool().size(), 1u);
    EXPECT_TRUE(m_Updater.GetPool()[0].free) << "the set went back to the pool";

    // Realtime probes switched off in the quality level: requests wait.
    m_Quality->m_QualitySettings[size_t(m_Quality->GetCurrentIndex())].realtimeReflectionProbes = false;
    m_Updater.RequestUpdate(m_Probe, 0, nullptr, 0);
    m_Updater.ProcessRequests();
    EXPECT_EQ(m_Updater.GetQueuedCount(), 3u);
}

TEST_F(ReflectionProbeUpdateTest, BouncesRenderInOneFrameWithoutTimeSlicing)
{
    GetRenderSettings()->m_ReflectionBounces = 3;
    m_Updater.RequestUpdate(m_Probe, 2, nullptr, 0);
    EXPECT_EQ(m_Updater.GetImmediateCount(), 1u);
    m_Updater.RequestUpdate(m_Probe, 2, nullptr, 1); // forced: still one immediate request
    EXPECT_EQ(m_Updater.GetImmediateCount(), 1u);
    m_Updater.ProcessRequests();
    EXPECT_EQ(gRenderedMasks, (std::vector<int32_t>{63, 63, 63}));
    EXPECT_TRUE(m_Probe.realtimeTextureValid);
    EXPECT_EQ(m_Updater.GetImmediateCount(), 0u);
}

TEST_F(ReflectionProbeUpdateTest, ResolutionLimitsAndDisabledProbes)
{
    LogCapture log;
    m_Probe.resolution = 8;
    m_Updater.RequestUpdate(m_Probe, 2, nullptr, 0);
    m_Updater.ProcessRequests();
    ASSERT_NE(m_Probe.realtimeTexture, nullptr);
    EXPECT_EQ(m_Probe.realtimeTexture->GetDataWidth(), 16);
    EXPECT_EQ(log.CountContaining("The minimum cubemap resolution is 16. The reflection probe 'Hall' will use this "
                                  "resolution instead when baking the cubemap."),
              3u)
        << "twice for the new set, once for the probe's texture";
    RealtimeReflectionProbe huge;
    huge.resolution = 4096;
    RenderTexture* texture = CreateReflectionProbeTexture(huge, false);
    EXPECT_EQ(texture->GetDataWidth(), 2048);
    DeleteObject(texture);

    RealtimeReflectionProbe stray;
    stray.renderID = 41;
    EXPECT_EQ(m_Updater.RequestUpdate(stray, 0, nullptr, 0), 41);
    EXPECT_TRUE(log.Contains("Attempting to update a disabled Reflection Probe. Action will be ignored."));
    EXPECT_FALSE(stray.pendingUpdate);
}
