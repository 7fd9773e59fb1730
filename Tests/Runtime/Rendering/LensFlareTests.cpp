// Lens flares: how a camera's brightness fades, what counts as seen, each camera's
// brightness per slot, the element cells of the texture layouts, and the flare
// layer that has a camera draw them.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/HaloAndFlareRecords.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Rendering/LensFlares.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LensFlares, WithFadeSpeedThreeAFlareIsFullAfterAThirdAndGoneAfterTwoThirdsOfASecond)
{
    float brightness = 0.0f;
    for (int32_t step = 0; step < 10; ++step)
        brightness = FadeFlareBrightness(brightness, 1.0f, 3.0f, 1.0f / 30.0f);
    EXPECT_NEAR(brightness, 1.0f, 1e-5f);
    brightness = FadeFlareBrightness(brightness, 1.0f, 3.0f, 1.0f / 30.0f);
    EXPECT_EQ(brightness, 1.0f) << "never above 1";
    for (int32_t step = 0; step < 19; ++step)
        brightness = FadeFlareBrightness(brightness, 0.0f, 3.0f, 1.0f / 30.0f);
    EXPECT_GT(brightness, 0.0f) << "fading out takes twice as long";
    brightness = FadeFlareBrightness(brightness, 0.0f, 3.0f, 1.0f / 30.0f);
    EXPECT_NEAR(brightness, 0.0f, 1e-5f);
}

TEST(LensFlares, OnlyFlaresInsideTheViewportAndBeforeTheFarPlaneAreSeen)
{
    EXPECT_TRUE(IsFlareInView(Vector3f{0.5f, 0.5f, 10.0f}, false, 100.0f));
    for (const Vector3f& border : {Vector3f{0.0f, 0.5f, 10.0f}, Vector3f{1.0f, 0.5f, 10.0f},
                                   Vector3f{0.5f, 0.0f, 10.0f}, Vector3f{0.5f, 1.0f, 10.0f}})
        EXPECT_FALSE(IsFlareInView(border, false, 100.0f)) << border.x << ", " << border.y;
    EXPECT_FALSE(IsFlareInView(Vector3f{0.5f, 0.5f, 200.0f}, false, 100.0f)) << "beyond the far plane";
    EXPECT_TRUE(IsFlareInView(Vector3f{0.5f, 0.5f, 200.0f}, true, 100.0f)) << "directional flares have no distance";
}

TEST(LensFlares, EveryCameraHasItsOwnBrightnessAndAReusedSlotStartsDark)
{
    FlareManager manager;
    const int32_t first = manager.AddFlare();
    manager.AddCamera(7);
    ASSERT_NE(manager.GetBrightness(7), nullptr);
    EXPECT_EQ(manager.GetBrightness(8), nullptr) << "a camera without a flare layer";
    EXPECT_EQ(manager.GetBrightness(7)[first], 0.0f) << "a camera added after the flare starts dark";
    manager.GetBrightness(7)[first] = 0.75f;
    manager.RemoveFlare(first);
    EXPECT_EQ(manager.AddFlare(), first) << "the slot is reused";
    EXPECT_EQ(manager.GetBrightness(7)[first], 0.0f);
    const int32_t second = manager.AddFlare();
    EXPECT_EQ(manager.GetBrightness(7)[second], 0.0f);
    manager.RemoveCamera(7);
    EXPECT_EQ(manager.GetBrightness(7), nullptr);
}

TEST(LensFlares, ElementCellsOfEachLayout)
{
    struct Case
    {
        int32_t layout, image;
        FlareUVRect expected;
    };
    const Case cases[] = {
        {0, 0, {0.0f, 1.0f, 0.0f, 0.5f}},    {0, 1, {0.0f, 0.5f, 0.5f, 0.75f}}, {0, 2, {0.5f, 1.0f, 0.5f, 0.75f}},
        {0, 3, {0.0f, 0.5f, 0.75f, 1.0f}},   {1, 2, {0.0f, 0.5f, 0.75f, 1.0f}}, {1, 4, {0.75f, 1.0f, 0.5f, 0.625f}},
        {3, 3, {0.5f, 1.0f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        const FlareUVRect r = FlareElementRect(c.layout, c.image, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(r.left, c.expected.left) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.right, c.expected.right) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.top, c.expected.top) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom) << c.layout << "/" << c.image;
    }
}

namespace
{
const char kFlareShader[] = R"shader(Shader "Test/Flare" {
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";

// A physics cast that hits whatever it is cast at, keeping what it was asked.
struct BlockingRaycast final : IRaycast
{
    std::vector<Vector3f> directions;
    std::vector<uint32_t> masks;
    std::vector<float> distances;
    int32_t RaycastBatch(const RaycastSegment*, int32_t, dynamic_array<RaycastBatchHit>&, uint32_t, bool, int32_t,
                         int32_t, bool) override
    {
        return 0;
    }
    void RaycastSorted(const RaycastSegment*, uint8_t*, int32_t, Collider* const*, int32_t) override {}
    bool Raycast(const Vector3f&, const Vector3f& unitDirection, RaycastHit&, uint32_t layerMask, int32_t,
                 float maxDistance) override
    {
        directions.push_back(unitDirection);
        masks.push_back(layerMask);
        distances.push_back(maxDistance);
        return true;
    }
    void RaycastAll(const Vector3f&, const Vector3f&, uint32_t, int32_t, float, dynamic_array<RaycastHit>&) override {}
    GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
};

// A camera at the origin looking down +z on the recording device, the flare
// shader in the graphics settings, and one flare of two elements 10 units ahead.
class FlareLayerTest : public RenderingTest
{
protected:
    static constexpr int32_t kFlareID = 41;

    void SetUp() override
    {
        RenderingTest::SetUp();
        static const bool registered = (FlareLayer::RegisterClass(), true);
        (void)registered;
        m_Saved = FindGfxDevice();
        SetGfxDevice(&m_Device);
        auto* shader = static_cast<Shader*>(
            Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScriptTextDefault(kFlareShader);
        m_Assets.push_back(shader->GetInstanceID());
        m_Settings = static_cast<GraphicsSettings*>(
            Object::CreateByClassID(ClassID::GraphicsSettings, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->m_LensFlare.m_Shader.instanceID = shader->GetInstanceID();
        SetManagerBySlot(kGraphicsSettingsSlot, m_Settings);
        Object* texture = Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault);
        m_Assets.push_back(texture->GetInstanceID());
        m_Description.textureID = texture->GetInstanceID();
        m_Description.elements.resize(2);
        RegisterFlareDescription(kFlareID, &m_Description);
        m_Flare = GetFlareManager().AddFlare();
        GetFlareManager().UpdateFlare(m_Flare, kFlareID, Vector3f{0.0f, 0.0f, 10.0f}, false,
                                      ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f}, 0xFFFFFFFFu, 0x4u, 1.0f, 3.0f);
        m_Camera = &MakeCamera("Main");
    }
    void TearDown() override
    {
        GetFlareManager().RemoveFlare(m_Flare);
        RegisterFlareDescription(kFlareID, nullptr);
        SetManagerBySlot(kGraphicsSettingsSlot, nullptr);
        DeleteObject(m_Settings);
        SetGfxDevice(m_Saved);
        RenderingTest::TearDown();
    }
    FlareLayer& AddFlareLayer()
    {
        auto* layer = static_cast<FlareLayer*>(
            Object::CreateByClassID(ClassID::FlareLayer, 0, kMemBaseObject, kCreateObjectDefault));
        m_Camera->GetGameObject().AddComponentInternal(layer);
        return *layer;
    }
    int32_t RenderFlares() { return GetFlareManager().RenderFlares(*m_Camera, m_Context, 1.0f); }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Saved = nullptr;
    GraphicsSettings* m_Settings = nullptr;
    FlareDescription m_Description;
    int32_t m_Flare = -1;
    Camera* m_Camera = nullptr;
    ShaderPassContext m_Context;
};
} // namespace

// Only a camera whose GameObject has an enabled flare layer draws flares.
TEST_F(FlareLayerTest, ACameraDrawsFlaresWhileItHasAnEnabledFlareLayer)
{
    EXPECT_EQ(0, RenderFlares()) << "no flare layer";
    EXPECT_EQ(nullptr, GetFlareManager().GetBrightness(m_Camera->GetInstanceID()));

    FlareLayer& layer = AddFlareLayer();
    EXPECT_TRUE(layer.GetEnabled()) << "made enabled";
    EXPECT_STREQ("FlareLayer", Object::GetClassNameByClassID(ClassID::FlareLayer));
    EXPECT_EQ(2, RenderFlares()) << "one quad per element";
    ASSERT_NE(nullptr, GetFlareManager().GetBrightness(m_Camera->GetInstanceID()));

    layer.SetEnabled(false);
    EXPECT_EQ(nullptr, GetFlareManager().GetBrightness(m_Camera->GetInstanceID()));
    EXPECT_EQ(0, RenderFlares());
    layer.SetEnabled(true);
    EXPECT_EQ(2, RenderFlares());
}

// With a physics module, a flare behind a collider of the layers that occlude
// fades out: the cast goes from the camera toward the flare over its distance.
TEST_F(FlareLayerTest, AFlareBehindAColliderFadesOut)
{
    AddFlareLayer();
    ASSERT_EQ(2, RenderFlares());
    BlockingRaycast raycast;
    IRaycast* previous = GetIRaycast();
    SetIRaycast(&raycast);
    const int32_t drawn = RenderFlares();
    SetIRaycast(previous);
    EXPECT_EQ(0, drawn);
    ASSERT_EQ(1u, raycast.directions.size());
    EXPECT_FLOAT_EQ(1.0f, raycast.directions[0].z);
    EXPECT_EQ(~0x4u, raycast.masks[0]) << "every layer but the ignored ones";
    EXPECT_FLOAT_EQ(10.0f, raycast.distances[0]);
}
