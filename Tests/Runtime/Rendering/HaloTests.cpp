// Halos: which are drawn, how they fade near the camera, their strip, and one
// draw for all of them.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Rendering/Halos.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Tests halos first through the free functions that decide visibility, fade the colour and build
// vertices, then through HaloManager's list, and last through RenderHalos as a whole. Depths are
// negative in front of the camera, and a halo's size is its radius. The drawing test needs
// graphics settings that name the halo shader and a job system, both of which its fixture
// supplies, and it uses the shared manager, which has to be emptied afterwards.
const char kHaloShader[] = R"shader(Shader "Test/Halo" {
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";

// The three colour channels differ, so a mixed-up channel would change the result.
HaloManager::Halo MakeHalo(const Vector3f& position, float size, uint32_t layerMask = 1)
{
    HaloManager::Halo halo;
    halo.position = position;
    halo.size = size;
    halo.color = ColorRGBA8(200, 100, 50, 255);
    halo.layerMask = layerMask;
    return halo;
}
} // namespace

TEST(Halos, OnlyDiscsWhollyInFrontAreDrawnAndNearOnesFade)
{
    // A halo shows when depth plus size is not above zero: -1.5 + 2 = 0.5 fails, while -2 + 2 = 0
    // just passes.
    EXPECT_FALSE(IsHaloVisible(MakeHalo({}, 2.0f), -1.5f, ~0u)) << "the disc reaches behind the camera plane";
    EXPECT_TRUE(IsHaloVisible(MakeHalo({}, 2.0f), -2.0f, ~0u));
    // Depth -10 is far enough; it is 4 & 1 = 0 that hides this one.
    EXPECT_FALSE(IsHaloVisible(MakeHalo({}, 2.0f, 4u), -10.0f, 1u)) << "outside the culling mask";

    const ColorRGBA8 color(200, 100, 50, 255);
    const ColorRGBA8 far = HaloColorAtDepth(color, 2.0f, -4.0f, false);
    EXPECT_EQ(far.r, 200) << "two radii away: unfaded";
    const ColorRGBA8 halfway = HaloColorAtDepth(color, 2.0f, -3.0f, false);
    // f = floor(3 * 255 / 2 - 255 + 0.5) + 1 = 129.
    EXPECT_EQ(halfway.r, 200 * 129 / 256);
    EXPECT_EQ(halfway.a, 255 * 129 / 256);
    // Here f = floor(255 - 255 + 0.5) + 1 = 1, so even a full channel comes out as 0.
    EXPECT_EQ(HaloColorAtDepth(color, 2.0f, -2.0f, false).g, 100 / 256) << "one radius away: nearly black";
}

TEST(Halos, TheStripStartsAndEndsOnTheDoubledCentre)
{
    HaloVertex vertices[kHaloVerticesPerHalo];
    BuildHaloVertices(MakeHalo({0.0f, 0.0f, 10.0f}, 1.0f), Vector3f{0.0f, 0.0f, 0.0f}, -10.0f, false, vertices);
    const Vector3f centre = vertices[0].position;
    EXPECT_FLOAT_EQ(centre.z, 10.0f + 0.333f) << "pushed away from the camera";
    // Entries 0 and 1 open the strip and 19 and 20 close it; 3, 5 and 17 are returns to the centre
    // between ring points.
    for (int32_t i : {0, 1, 3, 5, 17, 19, 20})
        EXPECT_EQ(vertices[i].position.z, centre.z) << i;
    // The ring points take the even entries from 2 to 18, nine in all, and the last repeats the
    // first to close the circle.
    EXPECT_EQ(vertices[2].position.x, vertices[18].position.x) << "P0 opens and closes the ring";
    EXPECT_FLOAT_EQ(vertices[2].u, 0.0f);
    EXPECT_FLOAT_EQ(vertices[2].v, 0.5f);
}

TEST(Halos, HandlesFollowTheLastRecordAndRemovalKeepsTheOrder)
{
    HaloManager manager;
    // Declarators are initialised from left to right, so a, b and c get their handles in that
    // order.
    const uint32_t a = manager.AddHalo(), b = manager.AddHalo(), c = manager.AddHalo();
    EXPECT_EQ(std::vector<uint32_t>({a, b, c}), std::vector<uint32_t>({1, 2, 3}));
    // Refers into the manager's own list, so it is read before anything is removed.
    const HaloManager::Halo& fresh = manager.GetHalos()[0];
    EXPECT_EQ(fresh.layerMask, 1u);
    EXPECT_EQ(fresh.color.a, 255);
    EXPECT_EQ(fresh.color.r + fresh.color.g + fresh.color.b, 0);
    EXPECT_EQ(fresh.size, 1.0f);
    manager.RemoveHalo(b);
    ASSERT_EQ(manager.GetHalos().size(), 2u);
    EXPECT_EQ(manager.GetHalos()[0].handle, a);
    // The later record moves up instead of the last one being swapped in.
    EXPECT_EQ(manager.GetHalos()[1].handle, c);
    manager.RemoveHalo(c);
    // Only handle 1 is left, so the next is 2, the number b had. A handle must not be used after
    // its removal, as it may by then name another halo.
    EXPECT_EQ(manager.AddHalo(), 2u) << "the last record's handle + 1: the removed last number comes back";
    manager.UpdateHalo(99, Vector3f{1, 2, 3}, ColorRGBA8(1, 2, 3, 4), 4, nullptr, 2.0f); // unknown: ignored
    EXPECT_EQ(manager.GetHalos()[0].size, 1.0f);
}

namespace
{
class HaloDrawTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        auto* settings = Track(static_cast<GraphicsSettings*>(
            Object::CreateByClassID(ClassID::GraphicsSettings, 0, kMemBaseObject, kCreateObjectDefault)));
        settings->m_LightHalo.m_Shader.instanceID = NewShader(kHaloShader)->GetInstanceID();
        SetManagerBySlot(kGraphicsSettingsSlot, settings);
        // The vertices are built in jobs.
        m_OwnJobSystem = GetJobSystemQueue() == nullptr;
        // Creates a job system only when none exists; the flag makes TearDown destroy only one
        // that this fixture made.
        if (m_OwnJobSystem)
            CreateJobSystem(2);
    }
    void TearDown() override
    {
        if (m_OwnJobSystem)
            DestroyJobSystem();
        // The manager outlives the test, so leftover halos would be drawn and numbered along with
        // the next test's. The loop ends only because removing the last handle shortens the list.
        while (!GetHaloManager().GetHalos().empty())
            GetHaloManager().RemoveHalo(GetHaloManager().GetHalos().back().handle);
        SetManagerBySlot(kGraphicsSettingsSlot, nullptr);
        ShaderAssetTest::TearDown();
    }
    bool m_OwnJobSystem = false;
};
} // namespace

TEST_F(HaloDrawTest, SixtyFiveVisibleHalosAreOneDraw)
{
    HaloManager& manager = GetHaloManager();
    // 65 visible halos are one more than a chunk of 64, so two jobs have to fill one buffer. x = i
    // makes each halo's vertices different, which lets the comparison below notice a wrong order.
    for (int32_t i = 0; i < 66; ++i)
    {
        const uint32_t handle = manager.AddHalo();
        // The last one sits behind the camera.
        manager.UpdateHalo(handle, Vector3f{float(i), 0.0f, i == 65 ? 5.0f : -20.0f}, ColorRGBA8(255, 255, 255, 255), 1,
                           nullptr, 1.0f);
    }
    ShaderPassContext context;
    EXPECT_EQ(RenderHalos(~0u, context, Matrix4x4f{}), 65);
    auto& vbo = *m_Device.GetHostDynamicVBO();
    ASSERT_EQ(vbo.draws.size(), 1u);
    EXPECT_EQ(vbo.draws[0].vertexCount, uint32_t(65 * kHaloVerticesPerHalo));
    EXPECT_EQ(vbo.draws[0].topology, int32_t(kPrimitiveTriangleStrip));
    // Both chunks' jobs wrote their halos in list order, the 65th after the first 64.
    std::vector<HaloVertex> expected(65 * kHaloVerticesPerHalo);
    for (int32_t i = 0; i < 65; ++i)
        BuildHaloVertices(manager.GetHalos()[size_t(i)], Vector3f{0.0f, 0.0f, 0.0f}, -20.0f, false,
                          expected.data() + size_t(i) * kHaloVerticesPerHalo);
    // An ASSERT, because the memcmp below would read past the shorter buffer if the sizes
    // differed.
    ASSERT_EQ(vbo.draws[0].vertices.size(), expected.size() * sizeof(HaloVertex));
    EXPECT_EQ(std::memcmp(vbo.draws[0].vertices.data(), expected.data(), vbo.draws[0].vertices.size()), 0);
}
