/*
 * Builds and dismantles the small scene that the camera tests run in. SetUp registers the classes
 * that are missing and installs a screen of fixed size, the Make methods create objects and hand
 * out references to them, and RenderFrame drives the render manager. Renderers join and leave the
 * renderer scene through a pending list, so code that adds or deactivates them has to apply that
 * list before the scene reflects the change. TearDown ends by checking the shared managers, so a
 * camera or renderer left behind fails the test that leaked it.
 */
#include "Tests/Runtime/Camera/RenderingTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Transform/Transform.h"

ROVED_IMPLEMENT_OBJECT_CLASS(TestRenderer, "TestRenderer", false)

namespace
{
class FixedSizeScreenManager : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 1000; }
    int32_t GetHeight() const override { return 500; }
    float GetDPI() const override { return 160.0f; }
    bool IsFullscreen() const override { return true; }
};

ScreenManager* MakeFixedSizeScreenManager(MemoryLabel label)
{
    return NewWithLabel<FixedSizeScreenManager>(label);
}
} // namespace

void RenderingTest::SetUp()
{
    SceneObjectTest::SetUp();
    // Registration outlasts a single test, so a later test finds the RTTI and skips this block.
    // The camera classes are looked up on their own because they may already be registered while
    // TestRenderer is not.
    if (Object::GetRTTIByClassID(TestRenderer::kClassID) == nullptr)
    {
        if (Object::GetRTTIByClassID(ClassID::Camera) == nullptr)
            RegisterRuntimeCameraClasses();
        RegisterClassCallback(TestRenderer::kClassID, &TestRenderer::RegisterClass, nullptr, nullptr, nullptr);
        RunClassRegistrations();
    }
    // The current screen manager goes first, so that the one created below comes from the factory
    // just set.
    ReleaseScreenManager();
    SetScreenManagerFactory(&MakeFixedSizeScreenManager);
    CreateScreenManager();
}

void RenderingTest::TearDown()
{
    for (GameObject* gameObject : m_Objects)
        gameObject->SetActive(false);
    // Applies the departures queued by the deactivation while the renderers still exist.
    Renderer::ApplyPendingSceneMembership(true);
    SceneObjectTest::TearDown();
    // Textures are remembered by instance ID, not by pointer: one that the test has deleted itself
    // no longer resolves and is skipped.
    for (int32_t asset : m_Assets)
        if (Object* object = DereferenceInstanceID(asset))
            DeleteObject(object);
    m_Assets.clear();
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
    EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());
    EXPECT_TRUE(GetRenderManager().GetOffscreenCameras().empty());
    EXPECT_EQ(0, GetRendererScene().GetRendererCount());
}

Camera& RenderingTest::MakeCamera(const char* name, float depth)
{
    GameObject& gameObject = MakeObject(name);
    auto* camera = static_cast<Camera*>(Object::CreateByClassID(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
    camera->ResetToDefaults();
    camera->SetDepth(depth);
    gameObject.AddComponentInternal(camera);
    return *camera;
}

TestRenderer& RenderingTest::MakeRenderer(const char* name, const Vector3f& position, int32_t layer)
{
    GameObject& gameObject = MakeObject(name);
    gameObject.SetLayer(uint32_t(layer));
    T(gameObject).SetPosition(position);
    TestRenderer& renderer = AddComponent<TestRenderer>(gameObject);
    renderer.AwakeAfterLoad(0);
    // Puts the renderer into the scene at once, so a test need not run a frame first.
    Renderer::ApplyPendingSceneMembership(true);
    return renderer;
}

RenderTexture& RenderingTest::MakeRenderTexture(int32_t width, int32_t height)
{
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(4);
    texture->SetWidth(width);
    texture->SetHeight(height);
    m_Assets.push_back(texture->GetInstanceID());
    return *texture;
}

void RenderingTest::RenderFrame()
{
    RenderManager& manager = GetRenderManager();
    manager.PrepareSceneForRendering();
    GetRendererScene().EndFrameVisibility();
    // Offscreen cameras go first, so what they draw is ready when the onscreen cameras run.
    manager.RenderOffscreenCameras();
    manager.RenderCameras(0);
}
