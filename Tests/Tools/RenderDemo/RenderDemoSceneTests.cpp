// The render demo's scene drawn in this process on Mesa's OpenGL ES: what the
// camera's shadow-map cache saves a stereo camera's second eye, and the map of
// casters that have no shadow-caster pass.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Rendering/CommandBuffer.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/Shadows/ShadowMapJob.h"
#include "Tools/RenderDemo/RenderDemoScene.h"
#include "Tools/UI/UIDemoDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// One engine and device for the process: the scenes come and go.
bool StartEngineOnce()
{
    static const bool started = [] {
        PrepareRenderDemoEngine();
        static UIDemoGLESDevice device;
        std::string error;
        if (!device.Start(error))
            return false;
        StartRenderDemoGraphics();
        return true;
    }();
    return started;
}

class RenderDemoSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!StartEngineOnce())
            GTEST_SKIP() << "no OpenGL ES 3 context here";
    }

    std::unique_ptr<RenderDemoScene> Build(const RenderDemoOptions& options)
    {
        auto scene = std::make_unique<RenderDemoScene>();
        std::string error;
        EXPECT_TRUE(scene->Build(options, error)) << error;
        return scene;
    }
};

RenderDemoOptions TwoShadowedLights()
{
    RenderDemoOptions options;
    options.width = 160;
    options.height = 120;
    options.lights = {RenderDemoLight{1, 2}, RenderDemoLight{0, 1}};
    return options;
}
} // namespace

TEST_F(RenderDemoSceneTest, ACachedLightStartsNoJobForTheSecondEye)
{
    std::unique_ptr<RenderDemoScene> scene = Build(TwoShadowedLights());
    Camera& camera = scene->GetCamera();
    camera.SetStereoRendering(true);
    RenderDemoFrame left, right;
    std::string error;
    ASSERT_TRUE(scene->RenderStereo(left, right, error)) << error;
    // The second eye found both lights in the cache: it drew no map and no caster,
    // and sees the same shadows.
    EXPECT_TRUE(GetLastShadowMapStats().empty());
    EXPECT_EQ(GetDrawnShadowCasterCount(), 0);
    const PictureComparison eyes = ComparePictures(left.colour, right.colour);
    EXPECT_EQ(eyes.darker + eyes.lighter, 0) << eyes.darker << " darker, " << eyes.lighter << " lighter";
    // Both entries, and the directional light's map, stay until the stereo render ends.
    EXPECT_EQ(GetCameraRenderLoopHolder(camera).shadowMaps.GetCount(), 3u);

    // A mono frame gives everything back when it ends and draws its own maps.
    camera.SetStereoRendering(false);
    scene->RenderOnly();
    EXPECT_EQ(GetCameraRenderLoopHolder(camera).shadowMaps.GetCount(), 0u);
    scene->RenderOnly();
    EXPECT_EQ(GetLastShadowMapStats().size(), 2u);
    EXPECT_GT(GetDrawnShadowCasterCount(), 0);
}

TEST_F(RenderDemoSceneTest, CastersWithoutAShadowCasterPassGiveAClearedMap)
{
    RenderDemoOptions options = TwoShadowedLights();
    options.lights = {RenderDemoLight{0, 1}};
    std::unique_ptr<RenderDemoScene> scene = Build(options);
    std::string error;
    // Casters drawn with a shader that has no shadow-caster pass.
    ASSERT_TRUE(scene->UseShader(RenderDemoFlatColorShaderText(), error)) << error;
    RenderDemoFrame frame;
    ASSERT_TRUE(scene->Render(frame, error)) << error;
    const std::vector<ShadowMapStats> stats = GetLastShadowMapStats();
    ASSERT_EQ(stats.size(), 1u) << "the map is still made";
    EXPECT_EQ(stats[0].casters, 0);
    EXPECT_EQ(GetDrawnShadowCasterCount(), 0);
    EXPECT_NE(scene->DescribeShadows().find("0 casters"), std::string::npos) << scene->DescribeShadows();
}

namespace
{
std::vector<int32_t> gCameraEvents;
void RecordCameraEvent(int32_t event)
{
    gCameraEvents.push_back(event);
}
} // namespace

TEST_F(RenderDemoSceneTest, CameraEventsRunAroundTheDepthTexturesAndAfterEverything)
{
    RenderDemoOptions options = TwoShadowedLights();
    options.depth = true;
    options.depthNormals = true;
    std::unique_ptr<RenderDemoScene> scene = Build(options);
    CommandBufferLists& lists = GetCameraRenderLoopHolder(scene->GetCamera()).commandBuffers;
    for (int32_t event : {kCameraEventBeforeDepthTexture, kCameraEventAfterDepthTexture,
                          kCameraEventBeforeDepthNormalsTexture, kCameraEventAfterDepthNormalsTexture,
                          kCameraEventBeforeForwardOpaque, kCameraEventAfterForwardAlpha, kCameraEventAfterEverything})
    {
        auto* buffer = NewWithLabel<RenderingCommandBuffer>(kMemRenderer, "Events");
        RenderingCommandBufferWriter(*buffer).IssuePluginEvent(&RecordCameraEvent, uint32_t(event));
        lists.Add(event, *buffer);
        buffer->Release(kMemRenderer);
    }
    gCameraEvents.clear();
    scene->RenderOnly();
    EXPECT_EQ(gCameraEvents, (std::vector<int32_t>{0, 1, 2, 3, 10, 17, 20}));
}
