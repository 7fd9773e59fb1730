#pragma once

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"

#include <functional>

// A renderer with settable local bounds; it may refuse to draw.
class TestRenderer : public Renderer
{
    ROVED_DECLARE_OBJECT_CLASS(TestRenderer, Renderer, 253)
public:
    TestRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(0, label, mode) {}
    void UpdateLocalBounds() override { m_TransformInfo.localBounds = localBounds; }
    int32_t PrepareRenderNode(RenderNode* nodes, const RenderNodePreparationEntry& entry) override
    {
        return refuseToDraw ? -1 : Renderer::PrepareRenderNode(nodes, entry);
    }
    void SetLocalBounds(const AABB& bounds)
    {
        localBounds = bounds;
        BoundsChanged();
    }

    // What a loaded renderer's stored "m_ProbeAnchor" gives it.
    void SetProbeAnchor(int32_t transformInstanceID) { m_ProbeAnchor = transformInstanceID; }

    AABB localBounds{Vector3f{0.0f, 0.0f, 0.0f}, Vector3f{0.5f, 0.5f, 0.5f}};
    bool refuseToDraw = false;
};


// Scene objects with cameras and renderers on a 1000 x 500 screen; the render
// manager, the renderer scene and the pending scene updates are empty around
// every test.
class RenderingTest : public SceneObjectTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with an enabled camera at the given depth.
    Camera& MakeCamera(const char* name, float depth = 0.0f);
    // An active game object with a renderer in the scene at the given position.
    TestRenderer& MakeRenderer(const char* name, const Vector3f& position, int32_t layer = 0);
    // A render texture deleted when the test ends (unless the test deleted it).
    RenderTexture& MakeRenderTexture(int32_t width, int32_t height);
    // The per-frame steps of the player loop around the cameras.
    void RenderFrame();

    std::vector<int32_t> m_Assets;
};
