// What scripts read of cameras through RovedEngine.Camera.
#include "Managed/Engine/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class CameraBindingsTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        StartScriptingRuntimeForTests();
        SetScriptingClassForClassID(ClassID::Camera, ri2var::ClassOf<RovedEngine::Camera>());
        RenderingTest::SetUp();
    }
    static RovedEngine::Camera* Managed(Camera& camera)
    {
        return reinterpret_cast<RovedEngine::Camera*>(GetOrCreateScriptingWrapper(&camera));
    }
};
} // namespace

TEST_F(CameraBindingsTest, ScriptsReadCameraSettingsAndTheCameraLists)
{
    Camera& main = MakeCamera("Main", 2.0f);
    Camera& offscreen = MakeCamera("Offscreen", -3.0f);
    offscreen.SetTargetTexture(MakeRenderTexture(64, 64).GetInstanceID());
    RovedEngine::Camera* managed = Managed(main);
    ASSERT_NE(nullptr, managed);
    EXPECT_FLOAT_EQ(2.0f, managed->get_depth());
    EXPECT_FLOAT_EQ(0.3f, managed->get_nearClipPlane());
    EXPECT_EQ(-1, managed->get_cullingMask());
    EXPECT_EQ(1, managed->get_clearFlags());
    managed->set_orthographicSize(9.0f);
    EXPECT_FLOAT_EQ(9.0f, main.GetOrthographicSize());

    RovedEngine::Rect half{0.5f, 0.0f, 0.5f, 1.0f};
    managed->set_rect(half);
    const RovedEngine::Rect pixels = managed->get_pixelRect();
    EXPECT_FLOAT_EQ(500.0f, pixels.x);
    EXPECT_FLOAT_EQ(500.0f, pixels.width);
    const RovedEngine::Vector3 viewport = managed->ScreenToViewportPoint(RovedEngine::Vector3{750.0f, 250.0f, 4.0f});
    EXPECT_FLOAT_EQ(0.5f, viewport.x);
    EXPECT_FLOAT_EQ(4.0f, viewport.z);
    const RovedEngine::Ray ray = managed->ScreenPointToRay(RovedEngine::Vector3{750.0f, 250.0f, 0.0f});
    EXPECT_NEAR(1.0f, ray.direction.z, 1e-4f);

    // On-screen cameras first, then off-screen ones; never more than the array holds.
    EXPECT_EQ(2, RovedEngine::Camera::get_allCamerasCount());
    auto* all = ri2var::NewArray<RovedEngine::Camera*>(3);
    ASSERT_EQ(2, RovedEngine::Camera::GetAllCameras(all));
    EXPECT_EQ(managed, all->Data()[0]);
    EXPECT_EQ(Managed(offscreen), all->Data()[1]);
    auto* one = ri2var::NewArray<RovedEngine::Camera*>(1);
    EXPECT_EQ(1, RovedEngine::Camera::GetAllCameras(one));
}
