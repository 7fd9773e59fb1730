// The canvas renderer: what marks it dirty, how its sizes count towards its
// canvas's buffers, what it copies into its entries, and what it refuses.

#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/UI/CanvasTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Checks the path from a CanvasRenderer's setters to the data its canvas draws from. A setter
// marks dirty flags, UpdateCanvases consumes them and refreshes the render entry, the vertex and
// index totals and the batches, and the tests read both ends. Flags are therefore compared before
// the update and entries after it. Each test starts with one overlay canvas and one material,
// which MakeElement uses for its quads.
class CanvasRendererTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        m_Canvas = &MakeCanvas("Canvas", UI::Canvas::kScreenOverlay);
        m_Material = &MakeMaterial();
    }

    UI::CanvasRenderer& MakeElement(const char* name, const Rectf& quad = Rectf{0, 0, 10, 10})
    {
        return MakeQuadElement(name, &T(G(*m_Canvas)), quad, m_Material);
    }

    // Looks the entry up in m_Canvas without updating, so the caller runs UpdateCanvases first.
    // The renderer must sit directly on m_Canvas, as its index is meaningful in that canvas's list
    // alone. Fetch the entry again after each update instead of keeping the reference.
    const UI::RenderEntry& MainEntry(const UI::CanvasRenderer& renderer)
    {
        return m_Canvas->GetRenderEntries()[size_t(renderer.GetMainEntry().entryIndex)];
    }

    Texture2D& MakeTexture(int32_t width, int32_t height, int32_t format)
    {
        auto* texture =
            static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->ResetToDefaults();
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(texture->InitTexture(width, height, format, 0, 1, -1));
        m_Assets.push_back(texture->GetInstanceID());
        return *texture;
    }

    UI::Canvas* m_Canvas = nullptr;
    Material* m_Material = nullptr;
};
} // namespace

TEST_F(CanvasRendererTest, ChangesMarkTheirFlagsAndTheSameValuesMarkOnlyWhatThePartsSay)
{
    UI::CanvasRenderer& renderer = MakeElement("Element");
    UpdateCanvases();
    // The flags are compared exactly below, so anything left over from building the element would
    // spoil the first case.
    ASSERT_EQ(renderer.GetDirtyFlags(), 0);

    struct Case
    {
        const char* what;
        std::function<void()> change;
        uint16_t flags;
    };
    Texture2D& texture = MakeTexture(8, 8, kTexFormatRGBA32);
    // The order of the cases matters, since each starts from the state the previous one left:
    // "same clip" needs the rectangle set by "clip", and "same texture" needs "texture". Setting
    // the colour marks the renderer even when the value is equal, whereas cull, clip, material and
    // texture are compared first.
    const Case cases[] = {
        {"same colour", [&] { renderer.SetColor(renderer.GetColor()); },
         UI::CanvasRenderer::kColorDirty | UI::CanvasRenderer::kRebatch},
        {"same cull", [&] { renderer.SetCull(false); }, 0},
        {"cull", [&] { renderer.SetCull(true); }, UI::CanvasRenderer::kCullDirty | UI::CanvasRenderer::kRebatch},
        {"clip", [&] { renderer.EnableRectClipping(Rectf{1, 2, 3, 4}); },
         UI::CanvasRenderer::kClipDirty | UI::CanvasRenderer::kRebatch},
        {"same clip", [&] { renderer.EnableRectClipping(Rectf{1, 2, 3, 4}); }, 0},
        {"same material", [&] { renderer.SetMaterial(m_Material, 0); }, 0},
        {"texture", [&] { renderer.SetTexture(&texture); },
         UI::CanvasRenderer::kMaterialDirty | UI::CanvasRenderer::kRebatch},
        {"same texture", [&] { renderer.SetTexture(&texture); }, 0},
        {"pop instruction", [&] { renderer.SetHasPopInstruction(true); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(renderer.GetDirtyFlags(), c.flags);
        // Clears the flags, so the next case sees its own marks alone.
        UpdateCanvases();
    }
    // The "cull" case is never undone, so this also shows that a culled renderer keeps its place
    // in the depth order.
    EXPECT_EQ(renderer.GetAbsoluteDepth(), 0);
}

TEST_F(CanvasRendererTest, SizesCountTowardsTheCanvasCulledAsNothingAndTwiceWithAPopInstruction)
{
    UI::CanvasRenderer& renderer = MakeElement("Element");
    UpdateCanvases();
    // One quad is four vertices and two triangles, hence six indices.
    EXPECT_EQ(m_Canvas->GetTotalVertexCount(), 4);
    EXPECT_EQ(m_Canvas->GetTotalIndexCount(), 6);

    renderer.SetCull(true);
    UpdateCanvases();
    EXPECT_EQ(m_Canvas->GetTotalVertexCount(), 0);
    EXPECT_EQ(m_Canvas->GetTotalIndexCount(), 0);
    EXPECT_TRUE(m_Canvas->GetBatchData().batches.empty()) << "a culled element draws nothing";

    // The pop instruction marks nothing by itself, but undoing the cull does mark the renderer for
    // the coming update.
    renderer.SetCull(false);
    renderer.SetHasPopInstruction(true);
    // The count comes before the material, because an index outside the list is refused.
    renderer.SetPopMaterialCount(1);
    renderer.SetPopMaterial(m_Material, 0);
    UpdateCanvases();
    // The mesh is counted once for the main entry and once for the pop entry: 2 * 4 vertices and 2
    // * 6 indices.
    EXPECT_EQ(m_Canvas->GetTotalVertexCount(), 8);
    EXPECT_EQ(m_Canvas->GetTotalIndexCount(), 12);
    EXPECT_EQ(m_Canvas->GetRenderEntries().size(), 2u) << "main and pop entry";
}

TEST_F(CanvasRendererTest, AMeshWithTenSubmeshesWarnsOnceAndDrawsEight)
{
    UI::CanvasRenderer& renderer = MakeElement("Element");
    std::vector<Rectf> quads;
    // Quads 8 wide at steps of 10 leave gaps of 2, so no two overlap and their order does not
    // prevent batching.
    for (int i = 0; i < 10; ++i)
        quads.push_back(Rectf{float(i * 10), 0, 8, 8});
    Mesh& mesh = MakeQuadMesh(quads, true);
    mesh.SetName("Ten");
    // Ten material slots are provided, so the limit of eight comes from the submeshes and not from
    // a short material list.
    renderer.SetMaterialCount(10);
    for (int i = 0; i < 10; ++i)
        renderer.SetMaterial(m_Material, i);
    LogCapture log;
    renderer.SetMesh(&mesh);
    EXPECT_EQ(log.CountContaining("Mesh 'Ten' has more than the 8 submeshes. Extra submeshes will be ignored."), 1u);
    UpdateCanvases();
    EXPECT_EQ(MainEntry(renderer).usedSubMeshCount, 8u);
    // Eight submeshes of four vertices each; all ten would have given 40.
    EXPECT_EQ(m_Canvas->GetTotalVertexCount(), 32);
    // Eight records of one material, apart: one batch, one draw call of 32 vertices.
    ASSERT_EQ(m_Canvas->GetBatchData().drawCallCount, 1);
    EXPECT_EQ(m_Canvas->GetBatchData().drawCalls[0].vertexCount, 32);
}

TEST_F(CanvasRendererTest, AMaterialIndexOutsideTheListIsRefused)
{
    UI::CanvasRenderer& renderer = MakeElement("Element");
    Material& other = MakeMaterial();
    // The list has one slot, so these are an index below it, the first one past its end and one
    // well beyond.
    for (int32_t index : {-1, 1, 5})
    {
        SCOPED_TRACE(index);
        // A new capture for each index keeps the count at two, one message from each setter.
        LogCapture log;
        renderer.SetMaterial(&other, index);
        renderer.SetPopMaterial(&other, index);
        EXPECT_EQ(log.CountContaining("Failed setting material. Index is out of bounds."), 2u);
    }
    UpdateCanvases();
    // A different material was passed, so a refused call that still wrote to slot 0 would show
    // here.
    EXPECT_EQ(MainEntry(renderer).materials[0], m_Material->GetInstanceID());
}

TEST_F(CanvasRendererTest, TheTextureSizeAloneChangesNothingButAnAlphaOnlyTextureIsMarked)
{
    UI::CanvasRenderer& renderer = MakeElement("Element");
    Texture2D& texture = MakeTexture(8, 8, kTexFormatRGBA32);
    renderer.SetTexture(&texture);
    UpdateCanvases();
    // The z component holds the texture's width.
    EXPECT_EQ(MainEntry(renderer).texelSize.z, 8.0f);
    // Resizes the same texture object, so SetTexture sees an unchanged texture and leaves the
    // entry unmarked.
    ASSERT_TRUE(texture.InitTexture(16, 4, kTexFormatRGBA32, 0, 1, -1));
    renderer.SetTexture(&texture);
    EXPECT_EQ(renderer.GetDirtyFlags(), 0) << "same texture, only its size changed";

    Texture2D& alpha = MakeTexture(8, 8, kTexFormatAlpha8);
    renderer.SetTexture(&alpha);
    UpdateCanvases();
    EXPECT_EQ(MainEntry(renderer).alphaOnly, 1);
}

TEST_F(CanvasRendererTest, ClearingEmptiesTheEntryEvenOnAnInactiveObject)
{
    UI::CanvasRenderer& renderer = MakeElement("Element");
    // Red is set so that the white found at the end can be put down to Clear.
    renderer.SetColor(ColorRGBAf{1, 0, 0, 1});
    UpdateCanvases();
    ASSERT_NE(MainEntry(renderer).vertexData, nullptr);

    G(renderer).SetActive(false);
    renderer.Clear();
    // Activated again before the update, so that the renderer has an entry to look at. What is
    // checked is that clearing while inactive was not lost.
    G(renderer).SetActive(true);
    UpdateCanvases();
    EXPECT_EQ(MainEntry(renderer).vertexData, nullptr);
    EXPECT_EQ(MainEntry(renderer).color, (ColorRGBAf{1, 1, 1, 1}));
    // The entry is still in the list, but without vertices it yields no batch.
    EXPECT_TRUE(m_Canvas->GetBatchData().batches.empty());
}

TEST_F(CanvasRendererTest, TheEntryHoldsTheElementInCanvasSpace)
{
    UI::CanvasRenderer& renderer = MakeElement("Element", Rectf{0, 0, 10, 20});
    T(G(renderer)).SetLocalPosition(Vector3f{5, 6, 0});
    UpdateCanvases();
    const UI::RenderEntry& entry = MainEntry(renderer);
    // The quad spans 0 to 10 by 0 to 20; moved by (5, 6) it reaches from (5, 6) to (15, 26).
    EXPECT_EQ(entry.canvasBounds.m_Min, (Vector3f{5, 6, 0}));
    EXPECT_EQ(entry.canvasBounds.m_Max, (Vector3f{15, 26, 0}));
    EXPECT_EQ(entry.flat, 1);
    // The first vector is the minimum followed by the negated maximum, the second the maximum
    // followed by the negated minimum. Two rectangles overlap when every component of one's first
    // is below the same component of the other's second, so one four-way comparison settles it.
    EXPECT_EQ(entry.overlap.first, (Vector4f{5, 6, -15, -26}));
    EXPECT_EQ(entry.overlap.second, (Vector4f{15, 26, -5, -6}));
    EXPECT_TRUE(renderer.GetHasMoved() == false);

    T(G(renderer)).SetLocalPosition(Vector3f{5, 6, 1});
    // Read before the update, which resets the moved state, as the check above shows.
    EXPECT_TRUE(renderer.GetHasMoved());
    UpdateCanvases();
    // At z = 1 the quad is still parallel to the canvas, but being flat also requires lying in its
    // plane.
    EXPECT_EQ(MainEntry(renderer).flat, 0) << "off the canvas plane";
}
