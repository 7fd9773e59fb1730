// The GI debug overlay and the texture visualiser on the recording device.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/GI/Enlighten/GIVisualiser.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/GI/Enlighten/RovedGPUTexture.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Draws a GI texture through the debug overlay and steps the GI visualiser, then reads the strings
// the recording device logged, above all its SetViewport calls. The fixture installs a fixed
// screen and an empty script mapper; a test adds the shaders it wants by name, because what the
// overlay draws depends on which of them it finds. Tests clear the log just before the step they
// check, so that set-up calls don't count.
class OverlayScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 1024; }
    int32_t GetHeight() const override { return 768; }
    float GetDPI() const override { return 160.0f; }
    bool IsFullscreen() const override { return true; }
};

ScreenManager* MakeOverlayScreen(MemoryLabel label)
{
    return NewWithLabel<OverlayScreen>(label);
}

#define GI_DEBUG_PASS "Pass { Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } } "
const char kDebugShader[] = "Shader \"Test/GIDebug\" { SubShader { " GI_DEBUG_PASS "} }";

class GIDebugViewTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        // The old manager goes first and the factory is set before the new one is made. The
        // viewport numbers the tests expect rest on the 1024 x 768 that this screen reports.
        ReleaseScreenManager();
        SetScreenManagerFactory(&MakeOverlayScreen);
        CreateScreenManager();
        m_Mapper = Track(static_cast<ScriptMapper*>(
            Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);
    }
    void TearDown() override
    {
        // Done while the mapper is still installed and before the base fixture tears down, so that
        // no debug material outlasts the test whose shaders it uses.
        ReleaseGIDebugMaterials();
        SetManagerBySlot(kScriptMapperSlot, nullptr);
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        ShaderAssetTest::TearDown();
    }
    // Every name gets a new shader from the same source, so a test controls only whether a name
    // can be found, not what the shader does.
    void AddShader(const char* name) { m_Mapper->GetShaders().Add(NewShader(kDebugShader), name); }
    // Returns copies in call order. rfind with position 0 matches only at the start of the string,
    // which makes it a prefix test.
    std::vector<std::string> Viewports() const
    {
        std::vector<std::string> found;
        for (const std::string& call : m_Device.calls)
            if (call.rfind("SetViewport", 0) == 0)
                found.push_back(call);
        return found;
    }
    Texture2D* NewTexture(int32_t width, int32_t height)
    {
        return Track(CreateGITexture(width, height, 3, "overlay"));
    }

    ScriptMapper* m_Mapper = nullptr;
};
} // namespace

TEST_F(GIDebugViewTest, TheTextureFitsTheScreenInsideItsFrameAndTheViewComesBack)
{
    AddShader("Unlit/Color");
    AddShader("Hidden/GIDebug/TextureUV");
    Texture2D* texture = NewTexture(256, 128);
    // This viewport and the matrix below are the state the draw has to put back.
    m_Device.SetViewport(RectInt{0, 0, 1024, 768});
    Matrix4x4f world;
    world.SetTranslate(Vector3f{1.0f, 2.0f, 3.0f});
    m_Device.SetWorldMatrix(world);
    m_Device.calls.clear();

    // At scale 1 the 2:1 texture is limited by the width: 1024 less 5 on each side is 1014, and
    // 1014 / 2 = 507. The frame is one pixel larger all round, so it starts at 4 and measures 1016
    // x 509.
    DrawGIDebugTexture(texture, 1, nullptr, 3, 1.0f);
    const std::vector<std::string> viewports = Viewports();
    ASSERT_EQ(viewports.size(), 3u);
    EXPECT_EQ(viewports[0], "SetViewport(4, 4, 1016, 509)") << "the frame";
    EXPECT_EQ(viewports[1], "SetViewport(5, 5, 1014, 507)") << "the texture";
    EXPECT_EQ(viewports[2], "SetViewport(0, 0, 1024, 768)") << "restored";
    // Column 3 holds the translation, so rows 0 and 2 give back the x of 1 and the z of 3 set
    // above.
    EXPECT_EQ(m_Device.GetWorldMatrix().Get(0, 3), 1.0f);
    EXPECT_EQ(m_Device.GetWorldMatrix().Get(2, 3), 3.0f);

    // Scale 0 draws the texture at its own size.
    m_Device.calls.clear();
    DrawGIDebugTexture(texture, 1, nullptr, 3, 0.0f);
    ASSERT_EQ(Viewports().size(), 3u);
    EXPECT_EQ(Viewports()[1], "SetViewport(5, 5, 256, 128)");
}

TEST_F(GIDebugViewTest, MissingShadersLeaveOutWhatNeedsThem)
{
    Texture2D* texture = NewTexture(16, 16);
    m_Device.calls.clear();
    DrawGIDebugTexture(texture, 1, nullptr, 3, 1.0f);
    EXPECT_EQ(Viewports().size(), 1u) << "nothing but the restored viewport without the colour shader";

    // With the colour shader only the frame is drawn.
    AddShader("Unlit/Color");
    m_Device.calls.clear();
    DrawGIDebugTexture(texture, 1, nullptr, 3, 1.0f);
    // The frame and the restored viewport. The check after it compares only the position, so the
    // frame's size stays open here.
    ASSERT_EQ(Viewports().size(), 2u);
    EXPECT_EQ(Viewports()[0].rfind("SetViewport(4, 4, ", 0), 0u);
    const float identity[4] = {1, 1, 0, 0};
    // The colour shader has been added by now, so a missing shader doesn't account for the null.
    EXPECT_EQ(GetGIDebugUVMaterial(GIDebugColor, identity, -1), nullptr) << "UV kind -1 has no layout";
}

TEST_F(GIDebugViewTest, TheVisualiserDrawsNothingByDefaultAndStepsThroughTheMapping)
{
    AddShader("Unlit/Color");
    AddShader("Hidden/GIDebug/TextureUV");
    GIVisualiser::Create();
    InitializeEnlightenRuntime();
    m_Device.calls.clear();
    // Both shaders are present, so an empty list can't be put down to a missing one.
    GIVisualiser::Get().OnCameraRendered();
    EXPECT_TRUE(Viewports().empty()) << "no renderer chosen";

    auto* settings = Track(static_cast<LightmapSettings*>(
        Object::CreateByClassID(ClassID::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault)));
    settings->ResetToDefaults();
    SetManagerBySlot(kLightmapSettingsSlot, settings);
    GIVisualiser& visualiser = GIVisualiser::Get();
    visualiser.Step(1);
    EXPECT_EQ(visualiser.index, 0) << "an empty mapping changes nothing";

    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    EnlightenSystemInformation system;
    system.inputSystemHash = Hash128(5, 6);
    // The renderer records below name no system, yet the hash check in the loop expects them to
    // lead to this one, the only entry.
    mapping.m_Systems.push_back(system);
    std::vector<int32_t> ids;
    for (int i = 0; i < 3; ++i)
    {
        // Three separate objects give three different IDs, so the ID the visualiser reports shows
        // which record it took.
        Texture2D* stand = NewTexture(1, 1); // any live object stands for a renderer
        EnlightenRendererInformation record;
        record.renderer = PPtr<Object>(stand->GetInstanceID());
        mapping.m_Renderers.push_back(record);
        ids.push_back(stand->GetInstanceID());
    }
    visualiser.autoStep = true;
    visualiser.period = 0.0f;
    std::vector<int32_t> visited;
    for (int frame = 0; frame < 4; ++frame)
    {
        // With a period of 0 and the next step due at time 0, every call steps once, whatever the
        // clock says.
        visualiser.nextStepTime = 0.0;
        visualiser.OnCameraRendered();
        visited.push_back(visualiser.index);
        EXPECT_EQ(visualiser.renderer, ids[size_t(visualiser.index)]);
        EXPECT_EQ(visualiser.systemHash, Hash128(5, 6));
    }
    // The step comes before the index is noted: from 0 it goes to 1, then 2, wraps to 0 after the
    // third record, and reaches 1 again.
    EXPECT_EQ(visited, (std::vector<int32_t>{1, 2, 0, 1}));

    // Undone in the reverse order of the set-up: settings, runtime, visualiser. The fixture's
    // TearDown does none of this, and since the test uses only EXPECT checks, a failed one still
    // gets here.
    SetManagerBySlot(kLightmapSettingsSlot, nullptr);
    CleanupEnlightenRuntime();
    GIVisualiser::Destroy();
}
