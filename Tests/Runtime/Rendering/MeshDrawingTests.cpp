#include "Managed/Engine/Meshes/Mesh.h"
#include "Managed/Engine/Rendering/Graphics.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Rendering/MeshDrawing.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/MaterialBindings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
class MeshDrawingTest : public MeshTest
{
protected:
    void TearDown() override
    {
        GetSceneIntermediateRenderers().Clear(0);
        MeshTest::TearDown();
    }

    // A quad whose first sub-mesh holds 6 indices and its second 3.
    Mesh* TwoSubMeshQuad(Mesh* mesh)
    {
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        mesh->SetVertices(positions, 4);
        mesh->SetSubMeshCount(2, true);
        const uint32_t quad[6] = {0, 1, 2, 0, 2, 3}, triangle[3] = {0, 1, 2};
        EXPECT_TRUE(mesh->SetIndicesChecked(quad, 6, 0, kMeshTopologyTriangles, true));
        EXPECT_TRUE(mesh->SetIndicesChecked(triangle, 3, 1, kMeshTopologyTriangles, true));
        return mesh;
    }

    // Prepares the renderer's node into the queue: its index, or -1 for no node.
    int32_t Prepare(IntermediateRenderer& renderer)
    {
        m_Queue.ResizeZeroed(1);
        RenderNodePreparationEntry entry;
        entry.renderer = &renderer;
        entry.pages = &m_Queue.GetPageAllocator();
        entry.cursor = &m_Cursor;
        return renderer.PrepareRenderNode(m_Queue.GetNodeArray(), entry);
    }

    // The index counts of the draws the device received.
    std::vector<uint32_t> DrawnIndexCounts() const
    {
        std::vector<uint32_t> counts;
        for (const RecordingGfxDevice::DrawRecord& draw : device.draws)
            for (const DrawBuffersRange& range : draw.ranges)
                counts.push_back(range.indexCount);
        return counts;
    }

    RenderNodeQueue m_Queue;
    RenderNodePageAllocator::Cursor m_Cursor;
    ChannelAssigns m_Pass;
};
} // namespace

TEST_F(MeshDrawingTest, OutOfRangeSubMeshesAndLayersBecomeZero)
{
    Mesh* mesh = TwoSubMeshQuad(NewMesh());
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f{5.0f, 0.0f, 0.0f});
    struct Case
    {
        int32_t subMesh;
        int32_t layer;
        int32_t expectedSubMesh;
        int32_t expectedLayer;
        uint32_t expectedIndices;
    };
    const Case cases[] = {{1, 31, 1, 31, 3}, {7, 40, 0, 0, 6}, {-1, -3, 0, 0, 6}};
    for (const Case& c : cases)
    {
        device.draws.clear();
        MeshIntermediateRenderer* renderer =
            MeshIntermediateRenderer::Create(matrix, mesh, 0, c.layer, 0, false, c.subMesh, nullptr);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetLayer(), c.expectedLayer);
        EXPECT_EQ(renderer->GetWorldBounds().m_Center.x, 5.5f);
        ASSERT_EQ(Prepare(*renderer), 0);
        const RenderNode& node = m_Queue.GetNode(0);
        EXPECT_EQ(node.subsetIndices[0], c.expectedSubMesh);
        node.renderCallback(m_Queue, 0, &m_Pass, node.subsetIndices[0]);
        EXPECT_EQ(DrawnIndexCounts(), std::vector<uint32_t>{c.expectedIndices}) << "sub-mesh " << c.subMesh;
        m_Queue.Clear();
    }
    EXPECT_EQ(GetSceneIntermediateRenderers().GetCount(), 3);
}

// A node keeps what it captured when it was made: an edit or a deletion of the
// mesh before the node is drawn leaves its draw as it was, the buffers it binds
// live until the node is released, and no node is made once the mesh is gone.
TEST_F(MeshDrawingTest, ANodeDrawsWhatItCapturedUntilItIsReleased)
{
    struct Case
    {
        const char* what;
        bool deleteMesh;
        size_t buffersLeftAfterRelease; // of the two the mesh had
    };
    const Case cases[] = {{"mesh edited", false, 2}, {"mesh deleted", true, 0}};
    for (const Case& c : cases)
    {
        const size_t before = device.GetLiveBufferCount();
        Mesh* mesh = TwoSubMeshQuad(CreateTestObject<Mesh>(ClassID::Mesh));
        Matrix4x4f identity;
        identity.SetIdentity();
        MeshIntermediateRenderer* early = MeshIntermediateRenderer::Create(identity, mesh, 0, 0, 0, false, 0, nullptr);
        MeshIntermediateRenderer* late = MeshIntermediateRenderer::Create(identity, mesh, 0, 0, 0, false, 0, nullptr);
        ASSERT_EQ(Prepare(*early), 0) << c.what;
        ASSERT_EQ(device.GetLiveBufferCount(), before + 2) << c.what;
        if (c.deleteMesh)
            DeleteObject(mesh);
        else
        {
            // Sub-mesh 0 becomes one triangle, uploaded by a draw of the mesh.
            const uint32_t triangle[3] = {1, 2, 3};
            ASSERT_TRUE(mesh->SetIndicesChecked(triangle, 3, 0, kMeshTopologyTriangles, true));
            DrawMeshSubset(device, m_Pass, *mesh, 0);
            EXPECT_EQ(device.draws.back().indices, (std::vector<uint16_t>{1, 2, 3, 0, 1, 2})) << c.what;
            device.draws.clear();
        }

        const RenderNode& node = m_Queue.GetNode(0);
        node.renderCallback(m_Queue, 0, &m_Pass, 0);
        ASSERT_EQ(device.draws.size(), 1u) << c.what;
        EXPECT_EQ(device.draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 0, 1, 2})) << c.what;
        EXPECT_EQ(DrawnIndexCounts(), std::vector<uint32_t>{6}) << c.what;
        m_Queue.Clear();
        EXPECT_EQ(device.GetLiveBufferCount(), before + c.buffersLeftAfterRelease) << c.what;
        EXPECT_EQ(late->IsLinkedToAsset(), !c.deleteMesh) << c.what;
        if (c.deleteMesh)
        {
            EXPECT_EQ(Prepare(*late), -1) << c.what;
        }
        device.draws.clear();
        GetSceneIntermediateRenderers().Clear(0);
        if (!c.deleteMesh)
            DeleteObject(mesh);
    }
}

TEST_F(MeshDrawingTest, ClearingAListKeepsTheRenderersBeforeTheIndex)
{
    Mesh* mesh = TwoSubMeshQuad(NewMesh());
    Matrix4x4f identity;
    identity.SetIdentity();
    IntermediateRenderers& list = GetSceneIntermediateRenderers();
    std::vector<MeshIntermediateRenderer*> made;
    for (int32_t i = 0; i < 5; ++i)
        made.push_back(MeshIntermediateRenderer::Create(identity, mesh, 0, i, 0, false, 0, nullptr));
    list.Clear(3);
    ASSERT_EQ(list.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetNodes()[i].renderer, made[size_t(i)]);
    EXPECT_EQ(list.GetNodes()[2].layer, 2);
}

TEST_F(MeshDrawingTest, InstancedProceduralDrawsNeedInstancing)
{
    GetGraphicsCapabilities().hasInstancing = false;
    LogCapture log;
    DrawProcedural(device, 0, 3, 1);
    EXPECT_EQ(log.Count(), 0u);
    DrawProcedural(device, 0, 3, 2);
    EXPECT_EQ(log.CountContaining("Can't do instanced Graphics.DrawProcedural"), 1u);
    GetGraphicsCapabilities().hasInstancing = true;
    DrawProcedural(device, 0, 3, 2);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(device.CallsStartingWith("DrawNullGeometry("),
              (std::vector<std::string>{"DrawNullGeometry(0, 3, 1)", "DrawNullGeometry(0, 3, 2)"}));
}

// A procedural draw counts one draw call and batch and its vertices times its
// instances in each geometry count; an indirect one (counts on the GPU) one in
// every counter; a refused draw counts nothing.
TEST_F(MeshDrawingTest, ProceduralDrawsCountInTheFrameStatistics)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const GraphicsCaps saved = caps;
    caps.hasInstancing = true;
    caps.gles.hasDrawIndirect = true;
    const GfxDeviceStats::DrawCounters& draws = device.GetFrameStats().draws;
    auto counts = [&] {
        return std::vector<int32_t>{draws.drawCalls, draws.batches, draws.triangles, draws.vertices, draws.indices};
    };
    device.GetFrameStats().ResetFrame();
    DrawProcedural(device, 0, 6, 4);
    EXPECT_EQ(counts(), (std::vector<int32_t>{1, 1, 24, 24, 24}));
    device.GetFrameStats().ResetFrame();
    DrawProceduralIndirect(device, 0, 5, 0);
    EXPECT_EQ(counts(), (std::vector<int32_t>{1, 1, 1, 1, 1}));
    device.GetFrameStats().ResetFrame();
    {
        LogCapture log;
        DrawProceduralIndirect(device, 0, 0, 0);
        caps.hasInstancing = false;
        DrawProcedural(device, 0, 6, 4);
    }
    EXPECT_EQ(counts(), (std::vector<int32_t>{0, 0, 0, 0, 0}));
    caps = saved;
}

TEST_F(MeshDrawingTest, IndirectProceduralDrawsNeedInstancingIndirectDrawsAndABuffer)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const GraphicsCaps saved = caps;
    struct Case
    {
        bool instancing;
        bool indirect;
        ComputeBufferID buffer;
        const char* error; // null: drawn
    };
    const Case cases[] = {
        {true, true, 5, nullptr},
        {false, true, 5, "Can't do indirect Graphics.DrawProcedural"},
        {true, false, 5, "Can't do indirect Graphics.DrawProcedural"},
        {true, true, 0, "Graphics.DrawProcedural with invalid buffer"},
    };
    for (const Case& c : cases)
    {
        device.calls.clear();
        caps.hasInstancing = c.instancing;
        caps.gles.hasDrawIndirect = c.indirect;
        LogCapture log;
        DrawProceduralIndirect(device, 0, c.buffer, 16);
        const std::vector<std::string> draws = device.CallsStartingWith("DrawNullGeometryIndirect");
        if (c.error == nullptr)
        {
            EXPECT_EQ(draws, std::vector<std::string>{"DrawNullGeometryIndirect(0, 5, 16)"});
            EXPECT_EQ(log.Count(), 0u);
        }
        else
        {
            EXPECT_TRUE(draws.empty()) << c.error;
            EXPECT_EQ(log.CountContaining(c.error), 1u) << c.error;
        }
    }
    caps = saved;
}

TEST_F(MeshDrawingTest, DrawMeshNowDrawsEverySubMeshForMinusOneAndTheLastForOneTooFar)
{
    Mesh* mesh = TwoSubMeshQuad(NewMesh());
    Matrix4x4f world;
    world.SetTranslate(Vector3f{0.0f, 0.0f, 4.0f});
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    struct Case
    {
        int32_t subMesh;
        std::vector<uint32_t> indexCounts;
    };
    const Case cases[] = {{-1, {6, 3}}, {0, {6}}, {9, {3}}};
    for (const Case& c : cases)
    {
        device.draws.clear();
        DrawMeshNow(device, m_Pass, *mesh, world, c.subMesh, 0);
        EXPECT_EQ(DrawnIndexCounts(), c.indexCounts) << "sub-mesh " << c.subMesh;
        EXPECT_EQ(device.GetWorldMatrix().Get(2, 3), 0.0f) << "the world matrix comes back";
    }
}

// The GUI and text path draws sub-mesh 0 from the mesh's own buffers, except on
// renderers 0 and 18, which get the vertices in the request's packed layout and the
// sub-mesh's indices in a dynamic chunk.
TEST_F(MeshDrawingTest, MeshesWithAPassGoThroughADynamicChunkOnRenderersZeroAndEighteen)
{
    Mesh* mesh = TwoSubMeshQuad(NewMesh());
    VertexFormatRequest request{0x0D, nullptr}; // position, colour, uv: stride 24
    RecordingGfxDevice::HostDynamicVBO& vbo = *device.GetHostDynamicVBO();
    const int32_t renderers[] = {kGfxRendererOpenGLES3x, 0, 18};
    for (int32_t renderer : renderers)
    {
        device.SetRenderer(renderer);
        device.draws.clear();
        vbo.draws.clear();
        DrawMeshWithPass(device, m_Pass, *mesh, request);
        if (renderer == kGfxRendererOpenGLES3x)
        {
            EXPECT_EQ(DrawnIndexCounts(), std::vector<uint32_t>{6});
            EXPECT_TRUE(vbo.draws.empty());
            continue;
        }
        EXPECT_TRUE(device.draws.empty()) << renderer;
        ASSERT_EQ(vbo.draws.size(), 1u) << renderer;
        const RecordingGfxDevice::HostDynamicVBO::ChunkDraw& draw = vbo.draws[0];
        EXPECT_EQ(draw.vertexCount, 4u);
        EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
        ASSERT_EQ(draw.vertices.size(), 4u * 24u);
        float position[3], uv[2];
        std::memcpy(position, &draw.vertices[2 * 24], sizeof(position));
        std::memcpy(uv, &draw.vertices[2 * 24 + 16], sizeof(uv));
        EXPECT_EQ(position[0], 1.0f);
        EXPECT_EQ(position[1], 1.0f);
        EXPECT_EQ(uv[0], 0.0f);
        EXPECT_EQ(draw.vertices[2 * 24 + 12], 0xFF) << "a mesh without colours draws opaque white";
        EXPECT_EQ(draw.vertices[2 * 24 + 15], 0xFF);
    }
}

TEST_F(MeshDrawingTest, DrawingAtOnceNeedsAPassSetBefore)
{
    StartScriptingRuntimeForTests();
    SetScriptingClassForClassID(ClassID::Mesh, ri2var::ClassOf<RovedEngine::Mesh>());
    SetScriptingClassForClassID(ClassID::Material, ri2var::ClassOf<RovedEngine::Material>());
    ClearSetPassState();
    auto* mesh = reinterpret_cast<RovedEngine::Mesh*>(GetOrCreateScriptingWrapper(NewQuad()));
    auto* native = New<Material>(ClassID::Material);
    native->SetName("M");
    native->AwakeAfterLoad(kAwakeFromCode);
    auto* material = reinterpret_cast<RovedEngine::Material*>(GetOrCreateScriptingWrapper(native));
    const RovedEngine::Matrix4x4 identity = RovedEngine::Matrix4x4::get_identity();

    LogCapture log;
    RovedEngine::Graphics::DrawMeshNow(mesh, identity);
    EXPECT_EQ(1u, log.CountContaining("DrawMesh requires material.SetPass before!"));
    // A pass the shader does not have is refused and leaves nothing to draw with.
    EXPECT_FALSE(material->SetPass(-1));
    EXPECT_EQ(1u, log.CountContaining("Trying to access pass -1, but material 'M' subshader (0) has only "));
    RovedEngine::Graphics::Internal_DrawMeshNow2(mesh, identity, 0);
    EXPECT_EQ(2u, log.CountContaining("DrawMesh requires material.SetPass before!"));
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(MeshDrawingTest, ScriptDrawRequestsCarryTheirShadowProbeAndBlockSettings)
{
    StartScriptingRuntimeForTests();
    SetScriptingClassForClassID(ClassID::Mesh, ri2var::ClassOf<RovedEngine::Mesh>());
    auto* mesh = reinterpret_cast<RovedEngine::Mesh*>(GetOrCreateScriptingWrapper(NewQuad()));
    RovedEngine::Matrix4x4 matrix = RovedEngine::Matrix4x4::get_identity();
    auto* block = ri2var::New<RovedEngine::MaterialPropertyBlock>();
    block->SetFloat(ri2var::StringNew("_Glow"), 0.5f);
    ASSERT_NE(nullptr, block->m_Ptr) << "the block holds its sheet";

    RovedEngine::Graphics::DrawMesh(mesh, matrix, nullptr, 3);
    RovedEngine::Graphics::DrawMesh(mesh, matrix, nullptr, 4, nullptr, 0, block, false, false, true);
    ASSERT_EQ(2, GetSceneIntermediateRenderers().GetCount());
    const BaseRenderer& plain = *GetSceneIntermediateRenderers().GetNodes()[0].renderer;
    const BaseRenderer& blocked = *GetSceneIntermediateRenderers().GetNodes()[1].renderer;
    EXPECT_EQ(1, plain.GetCastShadows());
    EXPECT_NE(0u, plain.GetFlags() & kRendererReceiveShadows);
    EXPECT_EQ(1, plain.GetLightProbeUsage());
    EXPECT_EQ(nullptr, plain.GetCustomProperties());
    EXPECT_EQ(0, blocked.GetCastShadows());
    EXPECT_EQ(0u, blocked.GetFlags() & kRendererReceiveShadows);
    ASSERT_NE(nullptr, blocked.GetCustomProperties());
    EXPECT_NE(block->m_Ptr, blocked.GetCustomProperties()) << "a copy: the block may change after";
    EXPECT_EQ(1, blocked.GetCustomProperties()->GetPropertyCount());

    // A probe anchor turns reflection probes to usage 3.
    RovedEngine::Internal_DrawMeshMatrixArguments anchored{};
    anchored.matrix = matrix;
    anchored.probeAnchorInstanceID = 42;
    RovedEngine::GraphicsCalls::Internal_DrawMeshMatrix(&anchored, nullptr, nullptr, mesh, nullptr);
    ASSERT_EQ(3, GetSceneIntermediateRenderers().GetCount());
    const auto reflectionUsage = [](const BaseRenderer& renderer) {
        return (renderer.GetFlags() & kRendererReflectionProbeUsageMask) >> kRendererReflectionProbeUsageShift;
    };
    EXPECT_EQ(3u, reflectionUsage(*GetSceneIntermediateRenderers().GetNodes()[2].renderer));
    EXPECT_EQ(0u, reflectionUsage(plain));

    EXPECT_EQ("System.ArgumentException: texture is null",
              ManagedExceptionOf([&] { block->SetTexture(ri2var::StringNew("_MainTex"), nullptr); }));
    block->Finalize();
    EXPECT_EQ(nullptr, block->m_Ptr);
    block->Finalize(); // a released block has nothing more to release
}

// A block's texture carries no tiling of its own, so drawing with the block
// keeps the material's "_MainTex_ST"; the texel size and HDR decoding come along.
TEST_F(MeshDrawingTest, ABlockTextureLeavesTheMaterialsTilingAlone)
{
    StartScriptingRuntimeForTests();
    SetScriptingClassForClassID(ClassID::Texture2D, ri2var::ClassOf<RovedEngine::Texture2D>());
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(kAwakeFromCode);
    texture->InitTexture(4, 2, kTexFormatRGBA32, 0, 1, -1, nullptr);
    auto* block = ri2var::New<RovedEngine::MaterialPropertyBlock>();
    block->SetTexture(ri2var::StringNew("_MainTex"),
                      reinterpret_cast<RovedEngine::Texture*>(GetOrCreateScriptingWrapper(texture)));

    const ShaderPropertySheet& sheet = *GetMaterialPropertyBlockSheet(reinterpret_cast<ScriptingObjectPtr>(block));
    EXPECT_GE(sheet.FindTextureOffset(FastPropertyName::GetID("_MainTex")), 0);
    EXPECT_LT(sheet.FindVectorOffset(FastPropertyName::GetID("_MainTex_ST")), 0);
    const int32_t texelSize = sheet.FindVectorOffset(FastPropertyName::GetID("_MainTex_TexelSize"));
    ASSERT_GE(texelSize, 0);
    float size[4];
    std::memcpy(size, sheet.GetValueData() + texelSize, sizeof(size));
    EXPECT_EQ(size[2], 4.0f);
    EXPECT_EQ(size[3], 2.0f);
    EXPECT_GE(sheet.FindVectorOffset(FastPropertyName::GetID("_MainTex_HDR")), 0);
    block->Finalize();
    DeleteObject(texture);
}

TEST_F(MeshDrawingTest, ScriptClearsPickTheBuffersAskedFor)
{
    StartScriptingRuntimeForTests();
    struct Case
    {
        bool depth;
        bool color;
        const char* call;
    };
    const RovedEngine::Color grey{0.5f, 0.5f, 0.5f, 1.0f};
    const Case cases[] = {{false, false, "Clear(0, 0.5, 0.5, 0.5, 1, 1, 0)"},
                          {false, true, "Clear(1, 0.5, 0.5, 0.5, 1, 1, 0)"},
                          {true, false, "Clear(6, 0.5, 0.5, 0.5, 1, 1, 0)"},
                          {true, true, "Clear(7, 0.5, 0.5, 0.5, 1, 1, 0)"}};
    for (const Case& c : cases)
    {
        device.calls.clear();
        RovedEngine::GL::Clear(c.depth, c.color, grey);
        EXPECT_EQ(std::vector<std::string>{c.call}, device.CallsStartingWith("Clear")) << c.depth << c.color;
    }
    device.calls.clear();
    RovedEngine::GL::Clear(true, false, grey, 0.25f);
    EXPECT_EQ(std::vector<std::string>{"Clear(6, 0.5, 0.5, 0.5, 1, 0.25, 0)"}, device.CallsStartingWith("Clear"));
}

// A draw given a block equal to the one it holds keeps its sheet (no copy), so a
// node already queued with it is left alone; a block that differs gives the draw
// a sheet of its own and the queued node keeps the values it was made with.
TEST_F(MeshDrawingTest, EqualPropertyBlocksAreNotCopiedAgain)
{
    Mesh* mesh = TwoSubMeshQuad(NewMesh());
    Matrix4x4f identity;
    identity.SetIdentity();
    MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(identity, mesh, 0, 0, 0, false, 0, nullptr);
    const FastPropertyName tint = FastPropertyName::GetID("_Tint");
    ShaderPropertySheet block(kMemShader);
    block.SetFloat(tint, 0, 0.25f);
    block.ComputeHash();
    renderer->SetPropertyBlock(block);
    ShaderPropertySheet* held = renderer->GetCustomProperties();
    ASSERT_NE(held, nullptr);
    held->AddRef(); // as a queued render node does

    ShaderPropertySheet equal(kMemShader);
    equal.SetFloat(tint, 0, 0.25f);
    equal.ComputeHash();
    renderer->SetPropertyBlock(equal);
    EXPECT_EQ(renderer->GetCustomProperties(), held);

    block.SetFloat(tint, 0, 0.75f);
    block.ComputeHash();
    renderer->SetPropertyBlock(block);
    ShaderPropertySheet* changed = renderer->GetCustomProperties();
    ASSERT_NE(changed, held);
    EXPECT_EQ(changed->GetFloat(changed->FindPropertyIndex(tint, kShaderPropertyFloat)), 0.75f);
    EXPECT_EQ(held->GetFloat(held->FindPropertyIndex(tint, kShaderPropertyFloat)), 0.25f);
    held->Release(kMemShader);
}

namespace
{
// Quads drawn by one-off renderers, one node each, with nodes as a render loop
// hands them to the mesh nodes' batch callback.
class MeshNodeBatchingTest : public MeshDrawingTest
{
protected:
    // A node per mesh, the i-th shifted i units along x.
    std::vector<int32_t> PrepareNodes(const std::vector<Mesh*>& meshes)
    {
        m_Queue.ResizeZeroed(meshes.size());
        std::vector<int32_t> indices;
        for (size_t i = 0; i < meshes.size(); ++i)
        {
            Matrix4x4f matrix;
            matrix.SetTranslate(Vector3f{float(i), 0.0f, 0.0f});
            MeshIntermediateRenderer* renderer =
                MeshIntermediateRenderer::Create(matrix, meshes[i], 0, 0, 0, false, 0, nullptr);
            RenderNodePreparationEntry entry;
            entry.renderer = renderer;
            entry.nodeIndex = int32_t(i);
            entry.pages = &m_Queue.GetPageAllocator();
            entry.cursor = &m_Cursor;
            indices.push_back(renderer->PrepareRenderNode(m_Queue.GetNodeArray(), entry));
        }
        return indices;
    }
    // Node i draws sub-mesh i of meshes[i], shifted i units along x, in the static
    // batch of keys[i] (every renderer reports none, as nothing here combines
    // meshes into static batches).
    std::vector<int32_t> PrepareStaticBatchNodes(const std::vector<Mesh*>& meshes, const std::vector<int32_t>& keys)
    {
        m_Queue.ResizeZeroed(keys.size());
        std::vector<int32_t> indices;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            Matrix4x4f matrix;
            matrix.SetTranslate(Vector3f{float(i), 0.0f, 0.0f});
            MeshIntermediateRenderer* renderer =
                MeshIntermediateRenderer::Create(matrix, meshes[i], 0, 0, 0, false, int32_t(i), nullptr);
            RenderNodePreparationEntry entry;
            entry.renderer = renderer;
            entry.nodeIndex = int32_t(i);
            entry.pages = &m_Queue.GetPageAllocator();
            entry.cursor = &m_Cursor;
            const int32_t index = renderer->PrepareRenderNode(m_Queue.GetNodeArray(), entry);
            EXPECT_EQ(m_Queue.GetNode(index).staticBatchKey, 0);
            m_Queue.GetNode(index).staticBatchKey = keys[i];
            indices.push_back(index);
        }
        return indices;
    }
    // A mesh of four vertices whose sub-mesh k holds indexCounts[k] triangle indices.
    Mesh* NewCombinedMesh(const std::vector<uint32_t>& indexCounts)
    {
        Mesh* mesh = NewMesh();
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        mesh->SetVertices(positions, 4);
        mesh->SetSubMeshCount(uint32_t(indexCounts.size()), true);
        for (size_t k = 0; k < indexCounts.size(); ++k)
        {
            std::vector<uint32_t> indices(indexCounts[k]);
            for (size_t n = 0; n < indices.size(); ++n)
                indices[n] = uint32_t(n % 3);
            EXPECT_TRUE(mesh->SetIndicesChecked(indices.data(), uint32_t(indices.size()), uint32_t(k),
                                                kMeshTopologyTriangles, true));
        }
        return mesh;
    }
    // A quad with more vertices than a batch takes (the extra ones unused).
    Mesh* NewLargeQuad()
    {
        Mesh* mesh = NewMesh();
        std::vector<Vector3f> positions(kDynamicBatchingMaxVertices + 1);
        positions[1] = {1, 0, 0};
        positions[2] = {1, 1, 0};
        positions[3] = {0, 1, 0};
        mesh->SetVertices(positions.data(), positions.size());
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetIndicesChecked(indices, 6, 0, kMeshTopologyTriangles, true));
        return mesh;
    }
};
} // namespace

TEST_F(MeshNodeBatchingTest, RunsOfSmallMeshesBecomeOneTransformedDrawAndTheRestDrawAlone)
{
    m_Pass.sourceMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    struct Case
    {
        const char* what;
        std::vector<bool> large;
        bool dynamicBatching;
        uint32_t batchedMeshes; // in the one batched draw, 0 for none
        std::vector<uint32_t> aloneIndexCounts;
    };
    const Case cases[] = {
        {"three small quads", {false, false, false}, true, 3, {}},
        {"batching not allowed", {false, false, false}, false, 0, {6, 6, 6}},
        {"a large quad splits the run", {false, false, true, false}, true, 2, {6, 6}},
        {"a run of one draws alone", {false, true, false}, true, 0, {6, 6, 6}},
    };
    for (const Case& c : cases)
    {
        std::vector<Mesh*> meshes;
        for (bool large : c.large)
            meshes.push_back(large ? NewLargeQuad() : NewQuad());
        const std::vector<int32_t> nodes = PrepareNodes(meshes);
        device.draws.clear();
        device.GetHostDynamicVBO()->draws.clear();
        device.GetFrameStats().ResetFrame();
        DrawIntermediateMeshNodes(m_Queue, nodes.data(), int32_t(nodes.size()), &m_Pass, c.dynamicBatching);

        m_Queue.Clear();
        const auto& batched = device.GetHostDynamicVBO()->draws;
        ASSERT_EQ(batched.size(), c.batchedMeshes != 0 ? 1u : 0u) << c.what;
        EXPECT_EQ(DrawnIndexCounts(), c.aloneIndexCounts) << c.what;
        if (c.batchedMeshes == 0)
            continue;
        // Whole quads one after another, each through its node's matrix (the
        // second one unit right).
        EXPECT_EQ(batched[0].vertexCount, 4 * c.batchedMeshes) << c.what;
        ASSERT_EQ(batched[0].indices.size(), 6 * c.batchedMeshes) << c.what;
        EXPECT_EQ(std::vector<uint16_t>(batched[0].indices.begin(), batched[0].indices.begin() + 12),
                  (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}))
            << c.what;
        const size_t stride = batched[0].vertices.size() / batched[0].vertexCount;
        float x;
        std::memcpy(&x, batched[0].vertices.data() + 5 * stride, 4);
        EXPECT_EQ(x, 2.0f) << c.what;
        EXPECT_EQ(device.GetFrameStats().draws.batches, 1) << c.what;
        EXPECT_EQ(device.GetFrameStats().draws.batchedDrawCalls, int32_t(c.batchedMeshes)) << c.what;
    }
}

TEST_F(MeshNodeBatchingTest, NodesOfOneStaticBatchDrawTheirSubMeshesAsRangesOfOneDraw)
{
    m_Pass.sourceMask = 1u << kShaderChannelVertex;
    const std::vector<uint32_t> small = {3, 6, 9};
    const std::vector<uint32_t> large = {24576, 24576, 24576};
    struct Case
    {
        const char* what;
        std::vector<uint32_t> subMeshIndexCounts;
        std::vector<int32_t> keys;
        int32_t mirroredFrom;                     // the nodes from this one on have odd negative scale; -1: none
        int32_t secondMeshFrom;                   // the nodes from this one on draw another mesh alike; -1: none
        std::vector<std::vector<uint32_t>> draws; // index counts of each draw's ranges
        float lastDrawX;                          // the matrix of the last draw's first node
    };
    const Case cases[] = {
        {"one batch", small, {7, 7, 7}, -1, -1, {{3, 6, 9}}, 0.0f},
        {"another batch ends the run", small, {7, 7, 8}, -1, -1, {{3, 6}, {9}}, 2.0f},
        {"no batch: each alone", small, {0, 0, 0}, -1, -1, {{3}, {6}, {9}}, 2.0f},
        {"a mirrored node ends the run", small, {7, 7, 7}, 1, -1, {{3}, {6, 9}}, 1.0f},
        {"another mesh under the same key ends the run", small, {7, 7, 7}, -1, 2, {{3, 6}, {9}}, 2.0f},
        {"at most 49,152 indices a run", large, {7, 7, 7}, -1, -1, {{24576, 24576}, {24576}}, 2.0f},
    };
    for (const Case& c : cases)
    {
        Mesh* combined = NewCombinedMesh(c.subMeshIndexCounts);
        Mesh* second = c.secondMeshFrom >= 0 ? NewCombinedMesh(c.subMeshIndexCounts) : nullptr;
        std::vector<Mesh*> meshes;
        for (int32_t n = 0; n < int32_t(c.keys.size()); ++n)
            meshes.push_back(second != nullptr && n >= c.secondMeshFrom ? second : combined);
        const std::vector<int32_t> nodes = PrepareStaticBatchNodes(meshes, c.keys);
        for (size_t n = size_t(std::max(c.mirroredFrom, 0)); c.mirroredFrom >= 0 && n < nodes.size(); ++n)
            m_Queue.GetNode(nodes[n]).transformType |= OddNegativeScale;
        device.draws.clear();
        DrawIntermediateMeshNodes(m_Queue, nodes.data(), int32_t(nodes.size()), &m_Pass, false);
        m_Queue.Clear();

        std::vector<std::vector<uint32_t>> draws;
        for (const RecordingGfxDevice::DrawRecord& draw : device.draws)
        {
            draws.emplace_back();
            for (const DrawBuffersRange& range : draw.ranges)
                draws.back().push_back(range.indexCount);
        }
        EXPECT_EQ(draws, c.draws) << c.what;
        EXPECT_EQ(device.GetWorldMatrix().GetPosition().x, c.lastDrawX) << c.what;
    }
}
