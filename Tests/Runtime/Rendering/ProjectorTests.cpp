// Projector nodes: which renderers a projector selects, what it draws over them and
// its matrices.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Lighting/Projector.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The two shaders differ in name and in the IgnoreProjector tag of the second, with the same
// passes otherwise. A sub-mesh that goes undrawn under the second one is therefore left out
// because of the tag.
const char kProjectorShader[] = R"shader(Shader "Test/Projected" {
SubShader { Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";
const char kIgnoringShader[] = R"shader(Shader "Test/NoProjection" {
SubShader { Tags { "IgnoreProjector"="True" } Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";

struct Drawn
{
    int32_t node;
    int32_t subset;
    ShaderKeywordSet keywords;
};
// A global, because the render callback is a plain function pointer and the tests have no other
// way to get its results out. SetUp empties it so that draws from one test do not count in the
// next.
std::vector<Drawn> gDrawn;

// Takes the place of a renderer's real draw. The keywords are copied during the call, because the
// projector's pass changes them around each draw and puts them back afterwards, so reading the
// context later would miss them. A null context is recorded as an empty set.
void RecordDraw(RenderNodeQueue&, int32_t nodeIndex, void* passContext, int32_t subsetIndex)
{
    const ShaderPassContext* context = static_cast<const ShaderPassContext*>(passContext);
    gDrawn.push_back(Drawn{nodeIndex, subsetIndex, context != nullptr ? context->keywords : ShaderKeywordSet()});
}

class ProjectorTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        gDrawn.clear();
        const char* const components[] = {"Transform", nullptr};
        m_Owner = CreateGameObject("Projector", components);
        ASSERT_NE(m_Owner, nullptr);
        Track(m_Owner);
        m_Projector.gameObject = m_Owner;
        m_Projector.material = Track(Material::CreateMaterial(NewShader(kProjectorShader), 0));
        m_Projector.nearClip = 1.0f;
        m_Projector.farClip = 10.0f;
        m_Projector.fieldOfView = 60.0f;
        // At the origin, looking along its +z axis.
        m_Projected = Track(Material::CreateMaterial(NewShader(kProjectorShader), 0));
        m_Ignoring = Track(Material::CreateMaterial(NewShader(kIgnoringShader), 0));
    }
    void TearDown() override
    {
        // The queue goes first, so that the references its nodes hold on shared material data are
        // released before the base class tears down.
        m_Queue.Clear();
        ShaderAssetTest::TearDown();
    }
    // Nodes: 0 in front of the projector (layer 0, two sub-meshes, the second
    // ignoring projectors), 1 in front (layer 3), 2 behind it, 3 the free slot.
    void MakeNodes()
    {
        // Zeroing gives the fields not set below a known start: lodFade is 0 (no fade) and flags
        // is empty, which the keyword test relies on when it ORs a bit in.
        m_Queue.ResizeZeroed(4);
        // Positions along z, with the clip range running from 1 to 10: a depth of 5 falls inside
        // it, while -5 is behind the projector.
        const float depths[3] = {5.0f, 5.0f, -5.0f};
        const int32_t layers[3] = {0, 3, 0};
        for (int32_t i = 0; i < 3; ++i)
        {
            RenderNode& node = m_Queue.GetNode(i);
            node.worldBounds = AABB{Vector3f{0.0f, 0.0f, depths[i]}, Vector3f{0.5f, 0.5f, 0.5f}};
            node.worldMatrix.SetIdentity();
            node.layer = layers[i];
            node.renderCallback = &RecordDraw;
        }
        RenderNode& first = m_Queue.GetNode(0);
        first.materialCount = 2;
        RenderNodePageAllocator::Cursor cursor;
        first.materials = static_cast<RenderNodeMaterial*>(
            m_Queue.GetPageAllocator().Allocate(cursor, sizeof(RenderNodeMaterial) * 2));
        // The queue holds these references: its clear releases them.
        first.materials[0] = RenderNodeMaterial{m_Projected->AcquireSharedMaterialData(), -1};
        first.materials[1] = RenderNodeMaterial{m_Ignoring->AcquireSharedMaterialData(), -1};
    }

    GameObject* m_Owner = nullptr;
    ProjectorState m_Projector;
    Material* m_Projected = nullptr;
    Material* m_Ignoring = nullptr;
    RenderNodeQueue m_Queue{kMemTempAlloc};
};
} // namespace

TEST_F(ProjectorTest, SelectsRenderersInItsFrustumAndItsLayers)
{
    MakeNodes();
    // ~1u clears bit 0 alone, so the mask leaves out layer 0 and no node is added: the result is
    // 0. With ~0u below, the result is 1 and slot 3 is filled.
    EXPECT_EQ(AddProjectorRenderNode(0, 3, m_Projector, m_Queue, ~1u), 0) << "the camera does not see its layer";
    // A bit mask, not a layer number: 1u << 3 is 8, which matches node 1. That node has the same
    // bounds as node 0, so its layer is what excludes it.
    m_Projector.ignoreLayers = 1u << 3;
    ASSERT_EQ(AddProjectorRenderNode(0, 3, m_Projector, m_Queue, ~0u), 1);
    RenderNode& node = m_Queue.GetNode(3);
    ASSERT_NE(node.renderCallback, nullptr);
    // The projector node's callback calls the callbacks of the renderers it selected, so the
    // recorded index is the renderer's own 0, not the projector's 3.
    node.renderCallback(m_Queue, 3, nullptr, 0);
    // Only node 0 (in front, not ignored), only its first sub-mesh.
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gDrawn[0].node, 0);
    EXPECT_EQ(gDrawn[0].subset, 0);
    node.cleanupCallback(m_Queue, 3);
}

TEST_F(ProjectorTest, EachPassOverARendererTakesTheRenderersOwnKeywordsForThatPassOnly)
{
    MakeNodes();
    m_Projector.ignoreLayers = 1u << 3;
    RenderNode& fading = m_Queue.GetNode(0);
    fading.lodFade = 0.5f;
    fading.flags |= kRendererUnclippedCanvas;
    ASSERT_EQ(AddProjectorRenderNode(0, 3, m_Projector, m_Queue, ~0u), 1);
    ShaderPassContext context = GetDefaultPassContext();
    // Turned on beforehand so the draw can show it being replaced, and the context can show it
    // being put back.
    context.keywords.Enable(kKeywordLODFadePercentage);
    const ShaderKeywordSet before = context.keywords;
    RenderNode& node = m_Queue.GetNode(3);
    node.renderCallback(m_Queue, 3, &context, 0);
    ASSERT_EQ(gDrawn.size(), 1u);
    // A positive fade selects the cross-fade variant in place of the percentage one.
    EXPECT_TRUE(gDrawn[0].keywords.IsEnabled(kKeywordLODFadeCrossfade));
    EXPECT_FALSE(gDrawn[0].keywords.IsEnabled(kKeywordLODFadePercentage));
    EXPECT_TRUE(gDrawn[0].keywords.IsEnabled(GetUnclippedCanvasKeyword()));
    EXPECT_EQ(context.keywords, before) << "the context keeps its own keywords after the pass";

    // A renderer that does not fade adds no fade keyword and leaves the context's alone.
    gDrawn.clear();
    // The projector node is not added again, so this second draw passes only if the callback reads
    // lodFade and flags from the renderer's node at draw time.
    fading.lodFade = 0.0f;
    fading.flags &= ~kRendererUnclippedCanvas;
    node.renderCallback(m_Queue, 3, &context, 0);
    ASSERT_EQ(gDrawn.size(), 1u);
    // Comparing whole sets also catches a cross-fade or canvas keyword left over from the first
    // draw.
    EXPECT_TRUE(gDrawn[0].keywords == before);
    node.cleanupCallback(m_Queue, 3);
}

TEST(ProjectorMatricesTest, DistanceAndClipMatrices)
{
    ProjectorState projector;
    projector.nearClip = 2.0f;
    projector.farClip = 10.0f;
    // An identity matrix makes projector space and world space the same, so the z values below are
    // plain distances from the projector.
    const ProjectorMatrices m = ComputeProjectorMatrices(projector, Matrix4x4f().SetIdentity());
    // The result is read from x. Distance grows from the projector to the far plane, here 10 / 10
    // = 1, whereas the clip matrix gives 0 at the near plane (2) and 1 at the far plane (10).
    EXPECT_NEAR(m.distance.MultiplyPoint3(Vector3f{0.0f, 0.0f, 10.0f}).x, 1.0f, 1e-6f);
    EXPECT_NEAR(m.clip.MultiplyPoint3(Vector3f{0.0f, 0.0f, 2.0f}).x, 0.0f, 1e-6f);
    EXPECT_NEAR(m.clip.MultiplyPoint3(Vector3f{0.0f, 0.0f, 10.0f}).x, 1.0f, 1e-6f);
    // A point on the axis projects to the texture's centre (after the divide by w).
    Matrix4x4f projection = m.projector;
    // Multiplied out by hand as a column vector with w = 1, because the fourth component is needed
    // for the divide and MultiplyPoint3 yields just three.
    const float point[4] = {0.0f, 0.0f, 5.0f, 1.0f};
    float out[4] = {};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[row] += projection.Get(row, column) * point[column];
    // An ASSERT, so the test stops here rather than dividing by zero. Texture coordinates run from
    // 0 to 1, which puts the centre at 0.5.
    ASSERT_NE(out[3], 0.0f);
    EXPECT_NEAR(out[0] / out[3], 0.5f, 1e-5f);
    EXPECT_NEAR(out[1] / out[3], 0.5f, 1e-5f);
}
