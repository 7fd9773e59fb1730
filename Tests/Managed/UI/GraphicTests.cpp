// The vertex builder, graphics' dirty protocol, mesh generation, hit filters and
// canvas sets, and raw images, down to what their canvas renderers receive.

#include "Managed/Engine/Mono/AttributeHelperEngine.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Core/MeshEffects.h"
#include "Managed/UI/Core/UIText.h"
#include "Managed/UI/Core/VertexHelper.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Tests/Managed/UI/UITestScripts.h"
#include "Tests/Managed/UI/UITestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tools/SampleData/BuiltinResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace RovedEngine::UI;
using RovedEngine::Color32;
using RovedEngine::Vector2;
using RovedEngine::Vector3;

namespace
{
// Gives each test a canvas of its own and the means to put raw images on it. The rendering tests
// change a graphic, let RenderCanvases run the queued rebuilds, then read the vertex count from
// the native renderer.
class UIGraphicTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_Canvas = &MakeCanvasObject("Canvas");
    }
    // An image without a texture would end up with an empty mesh here, so each one starts with a 4
    // by 4 texture; tests that need another one, or none, replace it.
    RawImage* MakeImage(const char* name, float width, float height)
    {
        GameObject& gameObject = MakeRectObject(name, *m_Canvas, 10, 20, width, height);
        auto* image = Add<RawImage>(gameObject);
        // The test engine has no built-in white texture.
        image->set_texture(ri2var::New<RovedEngine::Texture2D>(4, 4));
        return image;
    }
    // Steps from the managed renderer wrapper to the native object behind it, so a test sees what
    // was delivered and not what the graphic believes it sent. The graphic must have its renderer,
    // as nothing here checks for null.
    static UI::CanvasRenderer& NativeRenderer(Graphic* graphic)
    {
        return *static_cast<UI::CanvasRenderer*>(ScriptingWrapperGetNativeSelf(
            reinterpret_cast<ScriptingObjectPtr>(graphic->get_canvasRenderer().Get())));
    }
    // The registry takes its targets as ICanvasRebuildTarget, so the same managed object is handed
    // over under that type; the pointer value does not change.
    static ICanvasRebuildTarget* Target(Graphic* graphic) { return reinterpret_cast<ICanvasRebuildTarget*>(graphic); }

    GameObject* m_Canvas = nullptr;
};

TEST_F(UIGraphicTest, VertexHelperFillsMeshesBelowTheLimitOnly)
{
    auto* vh = ri2var::New<VertexHelper>();
    auto* mesh = ri2var::New<RovedEngine::Mesh>();
    // The limit itself is excluded: 64999 vertices still fill the mesh, while the one added below
    // makes 65000, which raises.
    for (int32_t i = 0; i < 64999; ++i)
        vh->AddVert(Vector3{float(i), 0, 0}, Color32{1, 2, 3, 4}, Vector2{0, 0});
    vh->FillMesh(mesh);
    EXPECT_EQ(mesh->get_vertices()->get_Length(), 64999);

    vh->AddVert(Vector3{0, 0, 0}, Color32{1, 2, 3, 4}, Vector2{0, 0});
    EXPECT_THROW(vh->FillMesh(mesh), ri2var::Ri2VarExceptionWrapper);
    // The mesh held 64999 vertices from the first fill, so a length of 0 shows that the failed
    // fill emptied it instead of leaving the old vertices in place.
    EXPECT_EQ(mesh->get_vertices()->get_Length(), 0);
    vh->Dispose();
    EXPECT_THROW(vh->Clear(), ri2var::Ri2VarExceptionWrapper);
}

// A disposed builder gave its lists back: every operation, a second Dispose too,
// raises NullReferenceException for the caller to catch, even with null lists.
TEST_F(UIGraphicTest, EveryOperationOfADisposedVertexHelperRaisesNullReferenceException)
{
    // One vertex goes in first, so that the lists hold something when Dispose gives them back;
    // otherwise the empty builder at the end would prove nothing.
    auto* vh = ri2var::New<VertexHelper>();
    vh->AddVert(Vector3{1, 2, 3}, Color32{1, 2, 3, 4}, Vector2{0, 0});
    vh->Dispose();
    // The lists passed below hold one entry each, so a call that takes them cannot get by merely
    // because there was nothing to append.
    auto* vertices = ri2var::New<List<RovedEngine::UIVertex>>();
    vertices->Add(RovedEngine::UIVertex{});
    auto* indices = ri2var::New<List<int32_t>>();
    indices->Add(0);
    RovedEngine::UIVertex vertex{};
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"Clear", [&] { vh->Clear(); }},
        {"currentVertCount", [&] { vh->get_currentVertCount(); }},
        {"currentIndexCount", [&] { vh->get_currentIndexCount(); }},
        {"PopulateUIVertex", [&] { vh->PopulateUIVertex(vertex, 0); }},
        {"SetUIVertex", [&] { vh->SetUIVertex(vertex, 0); }},
        {"FillMesh", [&] { vh->FillMesh(ri2var::New<RovedEngine::Mesh>()); }},
        {"AddVert", [&] { vh->AddVert(vertex); }},
        {"AddTriangle", [&] { vh->AddTriangle(0, 1, 2); }},
        {"AddUIVertexQuad", [&] { vh->AddUIVertexQuad(ri2var::NewArray<RovedEngine::UIVertex>(4)); }},
        {"AddUIVertexStream", [&] { vh->AddUIVertexStream(vertices, indices); }},
        {"AddUIVertexStream of indices", [&] { vh->AddUIVertexStream(nullptr, indices); }},
        {"AddUIVertexStream of nothing", [&] { vh->AddUIVertexStream(nullptr, nullptr); }},
        {"AddUIVertexTriangleStream", [&] { vh->AddUIVertexTriangleStream(vertices); }},
        {"AddUIVertexTriangleStream of nothing", [&] { vh->AddUIVertexTriangleStream(nullptr); }},
        {"GetUIVertexStream", [&] { vh->GetUIVertexStream(vertices); }},
        {"GetUIVertexStream of nothing", [&] { vh->GetUIVertexStream(nullptr); }},
        {"Dispose", [&] { vh->Dispose(); }},
    };
    // rfind from position 0 can match only at the start, so a result of 0 means the text begins
    // with that type name. Any other text, an empty one included, gives npos and fails.
    for (const auto& [name, operation] : operations)
        EXPECT_EQ(ManagedExceptionOf(operation).rfind("System.NullReferenceException", 0), 0u) << name;

    // The pools took each list once: the next builder gets them back, empty.
    auto* next = ri2var::New<VertexHelper>();
    EXPECT_EQ(next->get_currentVertCount(), 0);
    next->Dispose();
}

TEST_F(UIGraphicTest, VertexHelperQuadsExpandToTriangleStreams)
{
    auto* vh = ri2var::New<VertexHelper>();
    auto* quad = ri2var::NewArray<RovedEngine::UIVertex>(4);
    // Each corner's x is its own index, so the x values read back from the stream spell out the
    // vertex order.
    for (int32_t i = 0; i < 4; ++i)
        quad->Data()[i].position = Vector3{float(i), 0, 0};
    vh->AddUIVertexQuad(quad);

    auto* stream = ri2var::New<List<RovedEngine::UIVertex>>();
    vh->GetUIVertexStream(stream);
    std::vector<float> order;
    for (const RovedEngine::UIVertex& vertex : *stream)
        order.push_back(vertex.position.x);
    // The quad's triangles are 0, 1, 2 and 2, 3, 0, and the stream holds one vertex per index.
    // Corners 0 and 2 therefore appear twice, which makes 6 entries out of 4 vertices.
    EXPECT_EQ(order, (std::vector<float>{0, 1, 2, 2, 3, 0}));

    // The builder still holds the quad's 4 vertices here. A count of 6 afterwards, not 10, shows
    // that a triangle stream replaces the content instead of adding to it, with one index per
    // vertex.
    vh->AddUIVertexTriangleStream(stream);
    EXPECT_EQ(vh->get_currentVertCount(), 6);
    EXPECT_EQ(vh->get_currentIndexCount(), 6);

    // A second quad: every field of each vertex reaches its stream, its
    // triangles count from where the first left off.
    vh->Clear();
    vh->AddUIVertexQuad(quad);
    for (int32_t i = 0; i < 4; ++i)
    {
        // The values 1 to 4 go into the float fields with differing factors and signs, so a vertex
        // or a field that landed in the wrong place would not compare equal below.
        const float f = float(i + 1);
        quad->Data()[i] = RovedEngine::UIVertex{Vector3{f, 2 * f, 3 * f}, Vector3{0, f, -1},
                                                Color32{uint8_t(i), 2, 3, 4}, Vector2{f, -f},
                                                Vector2{-f, f}, RovedEngine::Vector4{f, 0, 0, -f}};
    }
    vh->AddUIVertexQuad(quad);
    for (int32_t i = 0; i < 4; ++i)
    {
        RovedEngine::UIVertex read{};
        // The offset of 4 skips the first quad's vertices.
        vh->PopulateUIVertex(read, 4 + i);
        EXPECT_EQ(std::memcmp(&read, &quad->Data()[i], sizeof(read)), 0) << "vertex " << i;
    }
    stream->Clear();
    vh->GetUIVertexStream(stream);
    // Two quads give 2 * 6 entries, the second quad's starting at 6. Its order 0, 1, 2, 2, 3, 0
    // puts corner 0, whose x is 1, at entries 6 and 11, and corner 3, whose x is 4, at entry 10.
    // Triangles that did not count from vertex 4 would show the first quad's x values, 0 and 3, in
    // those places.
    ASSERT_EQ(stream->get_Count(), 12);
    EXPECT_EQ(stream->get_Item(6).position.x, 1.0f);
    EXPECT_EQ(stream->get_Item(10).position.x, 4.0f);
    EXPECT_EQ(stream->get_Item(11).position.x, 1.0f);

    // An array short of a quad raises after what it holds went in.
    vh->Clear();
    EXPECT_THROW(vh->AddUIVertexQuad(ri2var::NewArray<RovedEngine::UIVertex>(3)), ri2var::Ri2VarExceptionWrapper);
    // The three existing elements were added before the read of the fourth raised. The triangles
    // come after the vertices, so no index was written.
    EXPECT_EQ(vh->get_currentVertCount(), 3);
    EXPECT_EQ(vh->get_currentIndexCount(), 0);

    // The short form fills in the default second coordinates, normal and tangent.
    vh->Clear();
    vh->AddVert(Vector3{1, 2, 3}, Color32{1, 2, 3, 4}, Vector2{5, 6});
    RovedEngine::UIVertex vertex{};
    vh->PopulateUIVertex(vertex, 0);
    EXPECT_EQ(vertex.texCoord1.x, 0.0f);
    EXPECT_EQ(vertex.normal.z, -1.0f);
    EXPECT_EQ(vertex.tangent.x, 1.0f);
    EXPECT_EQ(vertex.tangent.w, -1.0f);
    vh->Dispose();
}

TEST_F(UIGraphicTest, AColourChangeQueuesTheGraphicOnceAndReachesItsMesh)
{
    RawImage* image = MakeImage("image", 30, 40);
    RenderCanvases();
    EXPECT_EQ(NativeRenderer(image).GetCountedVertices(), 4);

    // The first change queues the image; the second finds it queued already, so one rebuild serves
    // both.
    image->set_color(RovedEngine::Color{1, 0, 0, 1});
    image->set_color(RovedEngine::Color{0, 1, 0, 1});
    EXPECT_FALSE(CanvasUpdateRegistry::TryQueueGraphicRebuild(Target(image))); // already queued
    RenderCanvases();
    EXPECT_TRUE(CanvasUpdateRegistry::TryQueueGraphicRebuild(Target(image))); // the pass emptied the queue
    // The check above queued the image itself. Unless it is taken out again, the last check of
    // this test would find it queued and fail, whatever set_color did.
    CanvasUpdateRegistry::UnqueueRebuild(Target(image));

    // The same colour again marks nothing.
    image->set_color(RovedEngine::Color{0, 1, 0, 1});
    // True means that this call did the queuing, so set_color had not.
    EXPECT_TRUE(CanvasUpdateRegistry::TryQueueGraphicRebuild(Target(image)));
}

// Damaged data can leave a graphic without its canvas renderer: its rebuild
// raises NullReferenceException, which the pass logs, and the other graphics
// still draw.
TEST_F(UIGraphicTest, AGraphicWithoutItsCanvasRendererFailsItsRebuildAloneWithNullReferenceException)
{
    // The last argument leaves the canvas renderer off, which the assertion below confirms before
    // the test relies on it.
    GameObject& bare = MakeRectObject("bare", *m_Canvas, 0, 0, 10, 10, false);
    auto* orphan = Add<RawImage>(bare);
    ASSERT_EQ(nullptr, orphan->get_canvasRenderer().Get());
    // A complete image on the same canvas, made after the broken one; its 4 vertices show that the
    // pass carried on past the failure.
    RawImage* image = MakeImage("image", 30, 40);
    LogCapture log;
    RenderCanvases();
    EXPECT_EQ(log.CountContaining("NullReferenceException"), 2u) << "once in each of the two rendering phases";
    EXPECT_EQ(NativeRenderer(image).GetCountedVertices(), 4);
}

TEST_F(UIGraphicTest, ANegativeSizeDrawsNothingAndZeroStillDrawsAQuad)
{
    struct Case
    {
        float width;
        int32_t vertices;
    };
    // Only a width below 0 empties the mesh: -5 gives no vertices, while 0 gives a quad of 4
    // vertices without area. Images of earlier turns stay on the canvas, but each turn reads the
    // renderer of its own image.
    for (const Case& c : {Case{-5, 0}, Case{0, 4}, Case{12, 4}})
    {
        RawImage* image = MakeImage("image", c.width, 10);
        RenderCanvases();
        EXPECT_EQ(NativeRenderer(image).GetCountedVertices(), c.vertices) << "width " << c.width;
    }
}

TEST_F(UIGraphicTest, ModifiedMeshesReachTheRendererAndOversizedOnesKeepTheOldMesh)
{
    RawImage* image = MakeImage("image", 30, 40);
    GameObject& gameObject = *static_cast<GameObject*>(
        ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(image->get_gameObject().Get())));
    auto* modifier = Add<UITests::ExtraVertexModifier>(gameObject);
    modifier->m_ExtraQuads = 1;
    // Writing the modifier's field marks nothing, so the image has to be marked by hand for the
    // next pass. Its own quad of 4 vertices and one extra quad of 4 make 8.
    image->SetVerticesDirty();
    RenderCanvases();
    EXPECT_EQ(NativeRenderer(image).GetCountedVertices(), 8);

    // 65000 / 4 is 16250 quads, or 65000 vertices; with the image's own 4 that makes 65004, over
    // the limit.
    modifier->m_ExtraQuads = 65000 / 4;
    image->SetVerticesDirty();
    LogCapture log;
    RenderCanvases();
    EXPECT_EQ(log.CountContaining("fewer than 65000 vertices"), 1u);
    EXPECT_EQ(NativeRenderer(image).GetCountedVertices(), 8);
    // The mark outlasts the failed rebuild, so the change still counts as pending; a rebuild that
    // succeeds clears it.
    EXPECT_TRUE(image->m_VerticesDirty);
}

// Graphics written for the older mesh override still draw: a subclass keeps the
// legacy path unless its constructor turns it off, and the mesh modifiers then
// edit the filled mesh.
TEST_F(UIGraphicTest, LegacyGraphicsDrawThroughTheObsoleteMeshOverride)
{
    struct Case
    {
        const char* what;
        bool legacyTriangle;
        int32_t extraQuads;
        bool shadow;
        // The legacy triangle has 3 vertices, the base quad 4, and each extra quad adds 4. So one
        // extra quad on the triangle gives 3 + 4 = 7, and two on the base quad give 4 + 2 * 4 =
        // 12.
        int32_t vertices;
    };
    for (const Case& c :
         {Case{"obsolete override only", true, 0, false, 3}, Case{"no override: the base quad", false, 0, false, 4},
          Case{"obsolete override and a modifier", true, 1, false, 7},
          Case{"base quad and a modifier", false, 2, false, 12},
          // The effect reads the filled mesh back, doubles its six expanded vertices and writes it again.
          Case{"base quad and a shadow", false, 0, true, 12}})
    {
        GameObject& gameObject = MakeRectObject(c.what, *m_Canvas, 0, 0, 30, 40);
        Graphic* graphic = c.legacyTriangle ? static_cast<Graphic*>(Add<UITests::LegacyTriangleGraphic>(gameObject))
                                            : Add<UITests::PlainGraphic>(gameObject);
        EXPECT_TRUE(graphic->get_useLegacyMeshGeneration()) << c.what;
        if (c.extraQuads > 0)
        {
            Add<UITests::ExtraVertexModifier>(gameObject)->m_ExtraQuads = c.extraQuads;
            graphic->SetVerticesDirty();
        }
        if (c.shadow)
            Add<Shadow>(gameObject);
        RenderCanvases();
        EXPECT_EQ(NativeRenderer(graphic).GetCountedVertices(), c.vertices) << c.what;
    }
    // RawImage is the contrast: its class has the legacy path turned off.
    EXPECT_FALSE(MakeImage("raw", 10, 10)->get_useLegacyMeshGeneration());
}

TEST_F(UIGraphicTest, VertexHelperMadeFromAMeshFillsAnEqualMesh)
{
    auto* vh = ri2var::New<VertexHelper>();
    // The second coordinates, normal and tangent get values unlike the defaults of the short
    // AddVert form. A field lost on its way through the mesh could otherwise come back equal by
    // default.
    for (int32_t i = 0; i < 4; ++i)
        vh->AddVert(Vector3{float(i), 1, 2}, Color32{uint8_t(i), 2, 3, 4}, Vector2{float(i), 5}, Vector2{6, float(i)},
                    Vector3{0, 1, 0}, RovedEngine::Vector4{float(i), 0, 1, 1});
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
    auto* source = ri2var::New<RovedEngine::Mesh>();
    vh->FillMesh(source);

    // The copy reads vertices and indices back from the source mesh, so the vertex comparison
    // below covers one trip through a mesh. The indices are read from the target mesh that the
    // copy fills in turn, so they have made the trip twice.
    auto* copy = ri2var::New<VertexHelper>(source);
    EXPECT_EQ(copy->get_currentVertCount(), 4);
    EXPECT_EQ(copy->get_currentIndexCount(), 6);
    auto* target = ri2var::New<RovedEngine::Mesh>();
    copy->FillMesh(target);
    for (int32_t i = 0; i < 4; ++i)
    {
        RovedEngine::UIVertex expected{}, actual{};
        vh->PopulateUIVertex(expected, i);
        copy->PopulateUIVertex(actual, i);
        EXPECT_EQ(0, std::memcmp(&expected, &actual, sizeof expected)) << "vertex " << i;
    }
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < target->GetIndices(0)->get_Length(); ++i)
        indices.push_back(target->GetIndices(0)->Data()[i]);
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
    vh->Dispose();
    copy->Dispose();
}

// Graphics and mesh effects run in edit mode; the engine's attribute helper finds
// the mark on their abstract bases from any concrete class below them.
TEST_F(UIGraphicTest, GraphicsAndMeshEffectsRunInEditMode)
{
    auto typeOf = [](ri2var::Class* klass) { return static_cast<System::Type*>(ri2var::ClassGetSystemType(klass)); };
    EXPECT_TRUE(RovedEngine::AttributeHelperEngine::CheckIsEditorScript(typeOf(ri2var::ClassOf<RawImage>())));
    EXPECT_TRUE(RovedEngine::AttributeHelperEngine::CheckIsEditorScript(typeOf(ri2var::ClassOf<Shadow>())));
    // UIBehaviour does not carry the mark, so this result shows that the helper tells classes
    // apart and does not simply say yes.
    EXPECT_FALSE(RovedEngine::AttributeHelperEngine::CheckIsEditorScript(typeOf(ri2var::ClassOf<UIBehaviour>())));
}

TEST_F(UIGraphicTest, RawImagesMapTheirUVRectangle)
{
    RawImage* image = MakeImage("image", 30, 40);
    auto* texture = ri2var::New<RovedEngine::Texture2D>(16, 8);
    image->set_texture(texture);
    // The native size is the texture's size times the uv rectangle's: 16 * 2 = 32 wide and 8 * 2 =
    // 16 high.
    image->set_uvRect(RovedEngine::Rect{0, 0, 2, 2});
    image->SetNativeSize();
    const RovedEngine::Rect rect = image->get_rectTransform()->get_rect();
    EXPECT_EQ(rect.width, 32.0f);
    EXPECT_EQ(rect.height, 16.0f);

    auto* vh = ri2var::New<VertexHelper>();
    image->OnPopulateMesh(vh);
    RovedEngine::UIVertex corner{};
    // Vertex 2 is the upper-right corner. Its uv is the rectangle's far end, 0 + 2 on both axes,
    // and its x is the width of 32 that SetNativeSize has just set.
    vh->PopulateUIVertex(corner, 2);
    EXPECT_EQ(corner.texCoord0.x, 2.0f);
    EXPECT_EQ(corner.texCoord0.y, 2.0f);
    EXPECT_EQ(corner.position.x, 32.0f);
    vh->Dispose();

    // Setting the same texture again marks nothing.
    RenderCanvases();
    // The pass above emptied the queue, so true from the check below means that setting the
    // texture queued nothing.
    image->set_texture(texture);
    EXPECT_TRUE(CanvasUpdateRegistry::TryQueueGraphicRebuild(Target(image)));
}
// A destroyed texture counts as none: the image falls back to its material's
// texture or the white one, and its rebuilds go on instead of failing each time.
TEST_F(UIGraphicTest, ARawImageWhoseTextureIsDestroyedFallsBackAndStillRebuilds)
{
    RawImage* image = MakeImage("image", 30, 40);
    // The pointer is kept to be compared with the fallback after the texture is destroyed.
    RovedEngine::Texture* texture = image->get_texture();
    RenderCanvases();
    ASSERT_EQ(NativeRenderer(image).GetCountedVertices(), 4);

    RovedEngine::Object::DestroyImmediate(texture);
    EXPECT_NE(image->get_mainTexture(), texture);
    // Both marks are set so that the rebuild has to go through the mesh and the material.
    image->SetVerticesDirty();
    image->SetMaterialDirty();
    LogCapture log;
    RenderCanvases();
    EXPECT_EQ(log.CountContaining("NullReferenceException"), 0u);
    // The test engine has no white texture either, so the new mesh is empty.
    EXPECT_EQ(NativeRenderer(image).GetCountedVertices(), 0);
    // The renderer held 4 vertices before, and a failed rebuild would leave the mark set. The
    // cleared mark therefore tells a finished rebuild with an empty mesh from one that stopped
    // halfway.
    EXPECT_FALSE(image->m_VerticesDirty);
}

TEST_F(UIGraphicTest, ARawImageWithoutTextureDrawsItsMaterialsMainTexture)
{
    // Shader and material are built as native objects from shader text; the material is then
    // reached through its managed wrapper, because the images take the managed type.
    auto* shader =
        static_cast<::Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScriptTextDefault(SampleBuiltinResources::UIShaderText("UI/Default", false).c_str());
    auto* native =
        static_cast<::Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    native->ResetToDefaults();
    native->SetShader(shader);
    auto* material = reinterpret_cast<RovedEngine::Material*>(GetOrCreateScriptingWrapper(native));
    auto* texture = ri2var::New<RovedEngine::Texture2D>(8, 8);
    material->SetTexture(RovedEngine::UI::Str("_MainTex"), texture);

    // One image never had a texture, the other's was destroyed.
    RawImage* without = MakeImage("without", 30, 40);
    without->set_texture(nullptr);
    RawImage* destroyed = MakeImage("destroyed", 30, 40);
    RovedEngine::Object::DestroyImmediate(destroyed->get_texture());
    for (RawImage* image : {without, destroyed})
    {
        image->set_material(material);
        EXPECT_EQ(image->get_mainTexture(), texture) << Utf8(image->get_name());
        // The native size uses the same fallback texture, so the width becomes 8, neither the 30
        // the image was made with nor the 4 of the texture it started with.
        image->SetNativeSize();
        EXPECT_EQ(image->get_rectTransform()->get_rect().width, 8.0f) << Utf8(image->get_name());
        // The image goes while its material still exists; the material and shader are deleted
        // after the loop.
        RovedEngine::Object::DestroyImmediate(image->get_gameObject().Get());
    }
    DeleteObject(native);
    DeleteObject(shader);
}

// The raycast filters between a graphic and the top of its hierarchy: a group
// that stops blocking hides what lies below it, unless a nearer group ignores
// its parents or a canvas that sorts on its own ends the walk first.
TEST_F(UIGraphicTest, RaycastAsksTheFiltersUpToTheFirstCanvasThatSortsOnItsOwn)
{
    // The return type is spelled out because a deduced one would drop the reference and try to
    // return a GameObject by value.
    auto blockingGroup = [this](GameObject& parent, const char* name) -> GameObject&
    {
        GameObject& gameObject = MakeRectObject(name, parent, 0, 0, 100, 100);
        AddComponent<UI::CanvasGroup>(gameObject).SetBlocksRaycasts(false);
        return gameObject;
    };
    // The inner lambda runs later, from the case table, so it takes copies of what it captures: a
    // reference to overrideSorting would dangle once this call returned. The outer group stops
    // blocking in both variants, which leaves the sorting flag alone to decide the hit.
    auto canvasBetween = [this, blockingGroup](bool overrideSorting)
    {
        return [this, blockingGroup, overrideSorting](GameObject& root) -> GameObject&
        {
            GameObject& gameObject = MakeRectObject("canvas", blockingGroup(root, "outer"), 0, 0, 100, 100, false);
            UI::Canvas& canvas = AddComponent<UI::Canvas>(gameObject);
            canvas.UpdateParentCanvas();
            canvas.SetOverrideSorting(overrideSorting);
            return gameObject;
        };
    };
    struct Case
    {
        const char* what;
        // Builds the objects between the given root and the graphic, and returns the one the
        // graphic goes under.
        std::function<GameObject&(GameObject&)> parentOfGraphic;
        bool hit;
    };
    const Case cases[] = {
        {"no filter", [](GameObject& root) -> GameObject& { return root; }, true},
        {"a group above stops blocking", [&](GameObject& root) -> GameObject& { return blockingGroup(root, "outer"); },
         false},
        {"a nearer group ignores its parents",
         [&](GameObject& root) -> GameObject&
         {
             // The outer group would refuse the hit, as in the case before; the inner one ends the
             // walk before that group is asked.
             GameObject& inner = MakeRectObject("inner", blockingGroup(root, "outer"), 0, 0, 100, 100);
             AddComponent<UI::CanvasGroup>(inner).SetIgnoreParentGroups(true);
             return inner;
         },
         true},
        {"a nearer group ignores its parents but stops blocking itself",
         [&](GameObject& root) -> GameObject&
         {
             // There is no outer group here, so the refusal comes from this group itself: ignoring
             // its parents does not lift its own setting.
             GameObject& inner = MakeRectObject("inner", root, 0, 0, 100, 100);
             UI::CanvasGroup& group = AddComponent<UI::CanvasGroup>(inner);
             group.SetBlocksRaycasts(false);
             group.SetIgnoreParentGroups(true);
             return inner;
         },
         false},
        {"a canvas sorting on its own lies between", canvasBetween(true), true},
        {"a canvas sorting with its parent lies between", canvasBetween(false), false},
    };
    for (const Case& c : cases)
    {
        GameObject& root = MakeRectObject(c.what, *m_Canvas, 0, 0, 100, 100);
        GameObject& gameObject = MakeRectObject("graphic", c.parentOfGraphic(root), 0, 0, 100, 100);
        Graphic* graphic = Add<UITests::PlainGraphic>(gameObject);
        RenderCanvases();
        // The graphic is asked directly, so the graphics that earlier cases left at the same place
        // do not compete for the hit.
        EXPECT_EQ(graphic->Raycast(Vector2{50, 50}, nullptr), c.hit) << c.what;
    }
}

TEST_F(UIGraphicTest, AGraphicMovedUnderAnotherCanvasMovesToThatCanvasesSet)
{
    GameObject& second = MakeCanvasObject("Second");
    RawImage* image = MakeImage("image", 30, 40);
    RenderCanvases();
    // Read before the move, because get_canvas answers with the new canvas afterwards.
    RovedEngine::Canvas* first = image->get_canvas();
    ASSERT_EQ(GraphicRegistry::GetGraphicsForCanvas(first)->get_Count(), 1);

    image->get_transform()->SetParent(
        reinterpret_cast<RovedEngine::Transform*>(GetOrCreateScriptingWrapper(second.GetTransform())), false);
    RenderCanvases();
    RovedEngine::Canvas* moved = image->get_canvas();
    // The counts below would contradict each other if both pointers named one canvas, so the test
    // stops here unless the canvas changed.
    ASSERT_NE(moved, first);
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(first)->get_Count(), 0);
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(moved)->get_Count(), 1);

    // Disabling takes the image out of the set at once, without another rendering pass.
    image->set_enabled(false);
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(moved)->get_Count(), 0);
}

// A culled graphic's rebuild does nothing and keeps both marks; once unculled
// and queued again, the pending changes reach its renderer.
TEST_F(UIGraphicTest, ACulledGraphicKeepsItsDirtyMarksUntilItIsRebuiltUnculled)
{
    RawImage* image = MakeImage("image", 30, 40);
    RenderCanvases();
    image->get_canvasRenderer()->set_cull(true);
    // The new rectangle marks the vertices and the next call marks the material, so both changes
    // are pending when the pass meets the culled image.
    image->set_uvRect(RovedEngine::Rect{0, 0, 2, 2});
    image->SetMaterialDirty();
    RenderCanvases();
    EXPECT_TRUE(image->m_VerticesDirty);
    EXPECT_TRUE(image->m_MaterialDirty);

    image->get_canvasRenderer()->set_cull(false);
    // Lifting the cull queues nothing, which is why this call returns true. It is also a needed
    // step and not just a check, since it puts the image in the queue for the pass that follows.
    EXPECT_TRUE(CanvasUpdateRegistry::TryQueueGraphicRebuild(Target(image)));
    RenderCanvases();
    EXPECT_FALSE(image->m_VerticesDirty);
    EXPECT_FALSE(image->m_MaterialDirty);
}

// The base quad takes its colour through the colour getter, which a subclass may answer.
TEST_F(UIGraphicTest, TheBaseQuadIsTintedByTheColourGetter)
{
    GameObject& gameObject = MakeRectObject("tinted", *m_Canvas, 0, 0, 30, 40);
    Graphic* graphic = Add<UITests::TintedGraphic>(gameObject);
    auto* vh = ri2var::New<VertexHelper>();
    // The builder is filled directly, without a rendering pass, so that the colour of each vertex
    // can be read back.
    graphic->OnPopulateMesh(vh);
    ASSERT_EQ(vh->get_currentVertCount(), 4);
    // The test sets no colour on the graphic, so the red, green and alpha expected at the four
    // corners are those the subclass's getter answers with.
    for (int32_t i = 0; i < 4; ++i)
    {
        RovedEngine::UIVertex vertex{};
        vh->PopulateUIVertex(vertex, i);
        EXPECT_EQ(vertex.color.r, 255) << "vertex " << i;
        EXPECT_EQ(vertex.color.g, 0) << "vertex " << i;
        EXPECT_EQ(vertex.color.a, 127) << "vertex " << i;
    }
    vh->Dispose();
}
} // namespace
