/*
 * Checks how ComputeForwardLights divides a list of lights into a main light, pixel lights, vertex
 * lights and spherical harmonics, and what the setup functions then send to the device. Most tests
 * fill the fixture with AddLight, call Compute, and read the counts, fades and light pointers of
 * the resulting block. Some pass that block on to a setup function and read back built-in vectors
 * and keywords. The last test skips Compute and supplies packed light parameters directly.
 */
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"

#include <deque>

namespace
{
class ForwardLightsTest : public LightingTest
{
protected:
    // A point light (or other type) with a record of the given render mode.
    void AddLight(int32_t type = kLightPoint, int32_t renderMode = kLightRenderAuto, float importance = 1.0f)
    {
        // The record below keeps a pointer to this data, so it lives in a deque, whose elements
        // stay in place when more are appended.
        SharedLightData& data = m_Data.emplace_back();
        data.m_Type = type;
        data.m_LocalToWorld.SetTranslate(Vector3f{0.0f, 2.0f, 0.0f});
        data.Precalc();
        ActiveLight& record = m_Active.lights.emplace_back();
        record.light = &data;
        CopyAssignmentValues(data, record);
        record.type = type;
        record.renderMode = renderMode;
        m_List.push_back(ForwardLightEntry{int32_t(m_Active.lights.size() - 1), importance});
    }

    // The returned block lies inside m_Buffer, which the next call clears and refills. A test must
    // finish with one result before computing another.
    const ForwardLightsBlock& Compute(uint32_t flags, uint32_t maxPixel)
    {
        m_Buffer.clear();
        const size_t offset = ComputeForwardLights(m_Buffer, m_List.data(), int32_t(m_List.size()), m_Active, m_Node,
                                                   false, MakeForwardLightSettings(flags, maxPixel), m_Probes);
        return *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.data() + offset);
    }

    // Turns a pointer from the block back into the position of its AddLight call; it works only
    // for records stored in m_Active.lights.
    int32_t IndexOf(const ActiveLight* light) const { return int32_t(light - m_Active.lights.data()); }

    std::deque<SharedLightData> m_Data;
    ActiveLights m_Active;
    std::vector<ForwardLightEntry> m_List;
    RenderNode m_Node;
    LightProbeContext m_Probes;
    dynamic_array<uint8_t> m_Buffer{kMemTempAlloc};
};
} // namespace

TEST_F(ForwardLightsTest, PixelAndVertexLightsCrossFadeAtTheLimit)
{
    m_Active.lights.reserve(8);
    for (float importance : {10.0f, 8.0f, 6.0f, 4.0f})
        AddLight(kLightPoint, kLightRenderAuto, importance);

    // With a limit of one there is no overlap: 1 pixel light and 3 vertex lights account for all
    // four.
    const ForwardLightsBlock& one = Compute(0, 1);
    EXPECT_EQ(1, one.pixelCount);
    EXPECT_EQ(3, one.vertexCount);
    EXPECT_EQ(1.0f, one.pixelFade);
    EXPECT_EQ(1.0f, one.vertexFade);

    const ForwardLightsBlock& two = Compute(0, 2);
    ASSERT_EQ(2, two.pixelCount);
    // Importance 8 lies halfway between its neighbours 10 and 6: (8 - 6) / (10 - 6) = 0.5, and the
    // expected fade is a touch below that.
    EXPECT_NEAR(0.49988f, two.pixelFade, 1e-5f);
    // Light 1 counts on both sides, so the block lists 2 + 3 = 5 pointers for four lights, pixel
    // lights first.
    ASSERT_EQ(3, two.vertexCount);
    const ActiveLight* const* lights = two.GetLights();
    EXPECT_EQ(0, IndexOf(lights[0]));
    EXPECT_EQ(1, IndexOf(lights[1]));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}),
              (std::vector<int32_t>{IndexOf(lights[2]), IndexOf(lights[3]), IndexOf(lights[4])}))
        << "the fading pixel light is also the first vertex light";
    EXPECT_EQ(1.0f, two.vertexFade);

    // The flag overrides the limit of 2, so all four become vertex lights.
    const ForwardLightsBlock& none = Compute(kForwardNoPixelLights, 2);
    EXPECT_EQ(0, none.pixelCount);
    EXPECT_EQ(4, none.vertexCount);
}

TEST_F(ForwardLightsTest, ImportantLightsDirectionalLightsAndTheSH)
{
    m_Active.lights.reserve(8);
    AddLight(kLightDirectional, kLightRenderAuto, 20.0f);
    AddLight(kLightPoint, kLightRenderImportant, 1010.0f);
    for (int i = 0; i < 5; ++i)
        AddLight(kLightPoint, kLightRenderAuto, 5.0f - float(i));
    // Seven lights meet a pixel limit of 0. The directional one becomes the main light and is in
    // neither count, the important one stays a pixel light, and four of the five remaining point
    // lights become vertex lights.
    const ForwardLightsBlock& block = Compute(0, 0);
    EXPECT_EQ(0, IndexOf(block.mainLight)) << "the first directional light";
    EXPECT_EQ(1, block.pixelCount) << "important beyond the limit";
    EXPECT_EQ(4, block.vertexCount);
    EXPECT_NE(0.0f, block.sh.GetCoefficient(0, 0)) << "the fifth local light went into the SH";

    m_Probes.ambientSH.GetCoefficient(2, 0) = 0.25f;
    // Even with lights turned off, the SH still carries the ambient probe.
    const ForwardLightsBlock& ambient = Compute(kForwardNoLights, 4);
    EXPECT_EQ(0.25f, ambient.sh.GetCoefficient(2, 0));
    EXPECT_EQ(0, ambient.pixelCount + ambient.vertexCount);
}

TEST_F(ForwardLightsTest, VertexLitPassesTakeTheFirstEight)
{
    m_Active.lights.reserve(10);
    for (int i = 0; i < 10; ++i)
        AddLight(i == 0 ? kLightSpot : kLightPoint, kLightRenderAuto, 10.0f - float(i));
    m_Probes.ambientSH.GetCoefficient(0, 0) = 1.0f;
    // The ambient value set above must not reach the SH on this path, and neither may the ninth
    // and tenth lights, which are simply dropped.
    const ForwardLightsBlock& block = Compute(kForwardVertexLit, 2);
    EXPECT_EQ(0, block.pixelCount);
    EXPECT_EQ(8, block.vertexCount);
    EXPECT_EQ(SphericalHarmonicsL2(), block.sh);

    ShaderPassContext context;
    SetupVertexLightsFromActiveLights(block.vertexCount, block.GetLights(), context);
    EXPECT_EQ((Vector4f{8, 0, 1, 0}), GetBuiltinVector(m_Device, "roved_VertexLightParams"));
    EXPECT_TRUE(context.keywords.IsEnabled(0)) << "SPOT";
    // Reusing the context exposes stale state: a count of zero, with no light array, must switch
    // off the keywords and reset slot 0.
    SetupVertexLightsFromActiveLights(0, nullptr, context);
    EXPECT_EQ((Vector4f{0, 0, 1, 0}), GetBuiltinVector(m_Device, "roved_VertexLightParams"));
    EXPECT_EQ((Vector4f{0, 0, 1, 0}), GetBuiltinVector(m_Device, "roved_LightPosition0"));
    for (int keyword = 0; keyword < 5; ++keyword)
        EXPECT_FALSE(context.keywords.IsEnabled(keyword));
}

TEST_F(ForwardLightsTest, TheBasePassWritesVertexLightsAndTheMainLight)
{
    m_Active.lights.reserve(4);
    AddLight(kLightDirectional, kLightRenderAuto, 20.0f);
    AddLight(kLightPoint, kLightRenderAuto, 3.0f);
    const ForwardLightsBlock& block = Compute(0, 0);
    ShaderPassContext context;
    SetupBasePassLights(block, context, CookieTextureInfo(), CookieTextureInfo());
    // Each vector holds one value for four lights, so the point light at (0, 2, 0) fills only the
    // first lane. Unused lanes get position 0 and attenuation 1.
    EXPECT_EQ((Vector4f{0, 0, 0, 0}), GetBuiltinVector(m_Device, "roved_4LightPosX0"));
    EXPECT_EQ((Vector4f{2, 0, 0, 0}), GetBuiltinVector(m_Device, "roved_4LightPosY0"));
    EXPECT_EQ((Vector4f{0.25f, 1, 1, 1}), GetBuiltinVector(m_Device, "roved_4LightAtten0")) << "25 / 10²";
    EXPECT_TRUE(context.keywords.IsEnabled(21)) << "VERTEXLIGHT_ON";
    // A w of 0 marks a direction, so the light's own translation of 2 in y does not appear.
    EXPECT_EQ((Vector4f{0, 0, -1, 0}), GetBuiltinVector(m_Device, "_WorldSpaceLightPos0"));
    EXPECT_TRUE(context.keywords.IsEnabled(1)) << "DIRECTIONAL";

    // Emptying the list is enough to remove the lights, although their records remain in m_Active.
    // The second setup must undo what the first left in the context.
    m_List.clear();
    const ForwardLightsBlock& empty = Compute(0, 0);
    SetupBasePassLights(empty, context, CookieTextureInfo(), CookieTextureInfo());
    EXPECT_FALSE(context.keywords.IsEnabled(21));
    EXPECT_EQ(Vector4f{}, GetBuiltinVector(m_Device, "_LightColor0"));
}

TEST_F(ForwardLightsTest, PackedVertexLightsAreSetInViewSpaceWithTheirOwnColours)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f{0.0f, 0.0f, -10.0f});
    // Has to be set before SetupVertexLights, which transforms the positions by the device's view
    // matrix.
    SetBuiltinMatrix(m_Device, "roved_MatrixV", view);
    LightShaderParams sun;
    sun.type = kLightDirectional;
    sun.position = Vector4f{0.0f, 1.0f, 0.0f, 0.0f};
    sun.color = ColorRGBAf{0.5f, 0.25f, 1.0f, 0.75f};
    LightShaderParams lamp;
    lamp.type = kLightPoint;
    lamp.position = Vector4f{1.0f, 2.0f, 3.0f, 1.0f};
    lamp.color = ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f};
    lamp.range = 4.0f;
    lamp.attenuation = 2.0f;
    const LightShaderParams lights[] = {sun, lamp};

    ShaderPassContext context;
    SetupVertexLights(2, lights, context);
    // The colour goes out as packed, alpha included: no fade is applied here.
    EXPECT_EQ((Vector4f{0.5f, 0.25f, 1.0f, 0.75f}), GetBuiltinVector(m_Device, "roved_LightColor0"));
    // The view's translation does not move a direction; it goes out negated.
    EXPECT_EQ((Vector4f{0.0f, -1.0f, 0.0f, 0.0f}), GetBuiltinVector(m_Device, "roved_LightPosition0"));
    // The lamp is a point with w = 1, so the translation applies: 3 - 10 = -7 in z.
    EXPECT_EQ((Vector4f{1.0f, 2.0f, -7.0f, 1.0f}), GetBuiltinVector(m_Device, "roved_LightPosition1"));
    // The third value is the attenuation and the fourth the squared range, 4 * 4 = 16.
    EXPECT_EQ((Vector4f{-1.0f, 1.0f, 2.0f, 16.0f}), GetBuiltinVector(m_Device, "roved_LightAtten1"));
    // Slots beyond the two lights given are filled too, with black and a neutral position.
    EXPECT_EQ((Vector4f{0.0f, 0.0f, 0.0f, 0.0f}), GetBuiltinVector(m_Device, "roved_LightColor2"));
    EXPECT_EQ((Vector4f{0.0f, 0.0f, 1.0f, 0.0f}), GetBuiltinVector(m_Device, "roved_LightPosition2"));
    EXPECT_EQ((Vector4f{2.0f, 0.0f, 1.0f, 0.0f}), GetBuiltinVector(m_Device, "roved_VertexLightParams"));
    EXPECT_FALSE(context.keywords.IsEnabled(0)) << "SPOT";
    EXPECT_TRUE(context.keywords.IsEnabled(3)) << "POINT";
}
