// Canvas drawing: the sort key of batches handed to cameras, the hand-off of
// camera and world canvases, and overlays on the device.

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Rendering/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/UI/CanvasTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Adds a reader of a camera's renderer list to the canvas fixture. Most tests here take the same
// path: build quads under a canvas, let UpdateCanvases turn them into batches, have the manager
// hand those batches to cameras, then look at what each camera received. The hand-off reads
// finished batch data, so the update has to come first.
class CanvasDrawingTest : public CanvasTest
{
protected:
    // Copies the camera's list in its stored order, so index 0 is the first batch handed over. The
    // pointers own nothing: they dangle once the camera's intermediate renderers are cleared.
    std::vector<CanvasBatchIntermediateRenderer*> HandedTo(Camera& camera)
    {
        std::vector<CanvasBatchIntermediateRenderer*> renderers;
        const IntermediateRenderers& list = camera.GetIntermediateRenderers();
        // The cast below is unchecked. It holds because these tests put nothing but canvas batches
        // into their cameras' lists.
        for (int32_t i = 0; i < list.GetCount(); ++i)
            renderers.push_back(static_cast<CanvasBatchIntermediateRenderer*>(list.GetNodes()[i].renderer));
        return renderers;
    }
};
} // namespace

TEST_F(CanvasDrawingTest, SortKeyOrdersByLayerValueThenByOrder)
{
    UI::Canvas& canvas = MakeCanvas("Canvas", UI::Canvas::kWorld);
    // The low half of the key is the sorting order plus 0x8000: 0 gives 0x8000, -1 gives 0x7FFF
    // and 32767 gives 0xFFFF. The bias turns signed orders into unsigned values that compare the
    // same way, and none of these orders disturbs the upper half.
    EXPECT_EQ(canvas.GetSortKey(), 0x80008000u);
    canvas.SetSortingOrder(-1);
    EXPECT_EQ(canvas.GetSortKey(), 0x80007FFFu);
    canvas.SetSortingOrder(32767);
    EXPECT_EQ(canvas.GetSortKey(), 0x8000FFFFu);
    EXPECT_LT(0x80007FFFu, 0x80008000u) << "unsigned comparison keeps -1 below 0";
}

// The canvas makes its batches casting and receiving no shadows; a batch renderer
// made to cast and receive does.
TEST_F(CanvasDrawingTest, BatchRenderersCastAndReceiveAsTheyAreMade)
{
    Camera& camera = MakeCamera("Camera", 0.0f);
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("World", UI::Canvas::kWorld);
    MakeQuadElement("A", &T(G(canvas)), Rectf{0, 0, 10, 10}, &material);
    UpdateCanvases();
    Manager().AddWorldCanvasesToCameras();
    const auto batches = HandedTo(camera);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->GetCastShadows(), 0);
    EXPECT_EQ(batches[0]->GetFlags() & kRendererReceiveShadows, 0u);

    const auto& data = canvas.GetBatchData();
    const AABB bounds{Vector3f{0, 0, 0}, Vector3f{1, 1, 1}};
    // Borrows the buffers and vertex declaration of the canvas's built batch data, so this must
    // follow UpdateCanvases. The 2 and the true are the two settings read back below.
    CanvasBatchIntermediateRenderer* made = CanvasBatchIntermediateRenderer::Create(
        canvas.GetIntermediateRenderers(), data.vertexBuffer, data.vertexDeclaration, data.vertexStride,
        data.indexBuffer, Matrix4x4f{}, 1, bounds, material.GetInstanceID(), 0, 2, true, &camera);
    ASSERT_NE(made, nullptr);
    // The cast value comes back as the 2 that was given, not reduced to a yes or no.
    EXPECT_EQ(made->GetCastShadows(), 2);
    EXPECT_NE(made->GetFlags() & kRendererReceiveShadows, 0u);
}

TEST_F(CanvasDrawingTest, WorldCanvasesGoToEveryCameraWithOneCounterAndTheirBuffers)
{
    Camera& first = MakeCamera("First", 0.0f);
    Camera& second = MakeCamera("Second", 1.0f);
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("World", UI::Canvas::kWorld);
    MakeQuadElement("A", &T(G(canvas)), Rectf{0, 0, 10, 10}, &material);
    // A second material keeps the two quads in separate batches; under one material they could
    // share a single batch and the counters below would have too little to count.
    Material& other = MakeMaterial();
    MakeQuadElement("B", &T(G(canvas)), Rectf{20, 0, 10, 10}, &other);
    UpdateCanvases();
    ASSERT_EQ(canvas.GetBatchData().batches.size(), 2u);

    Manager().AddWorldCanvasesToCameras();
    const auto firstBatches = HandedTo(first);
    const auto secondBatches = HandedTo(second);
    ASSERT_EQ(firstBatches.size(), 2u);
    ASSERT_EQ(secondBatches.size(), 2u);
    // Two batches for each of two cameras: the first camera's take 1 and 2, and the second's carry
    // on at 3 instead of starting over.
    EXPECT_EQ(firstBatches[0]->GetBatchCounter(), 1);
    EXPECT_EQ(firstBatches[1]->GetBatchCounter(), 2);
    EXPECT_EQ(secondBatches[0]->GetBatchCounter(), 3) << "one counter across the cameras";
    EXPECT_EQ(firstBatches[0]->GetSortKey(), 0x80008000u);
    EXPECT_EQ(firstBatches[0]->GetDrawCallCount(), 1);
    // The canvas's bounds, in the canvas's space, placed by its transform.
    EXPECT_EQ(firstBatches[0]->GetWorldBounds().GetMin(), (Vector3f{0, 0, 0}));
    // The quads span x 0 to 10 and x 20 to 30, so the canvas reaches from 0 to 30. Each batch
    // carries these whole-canvas bounds, which is why a batch holding one 10-wide quad still
    // reports a maximum x of 30.
    EXPECT_EQ(firstBatches[0]->GetWorldBounds().GetMax(), (Vector3f{30, 10, 0}));

    // The drawers hold the buffers: the canvas builds its next geometry into new ones.
    SharedGfxBuffer* handedBuffer = canvas.GetBatchData().vertexBuffer;
    // Forces a rebuild while the cameras still hold the earlier batches. Writing into the same
    // buffer would change geometry that is still waiting to be drawn.
    canvas.SetFlags(UI::kCanvasRebuildBatches);
    UpdateCanvases();
    EXPECT_NE(canvas.GetBatchData().vertexBuffer, handedBuffer);
    EXPECT_TRUE(firstBatches[0]->IsLinkedToAsset());

    // A canvas that goes away takes its batch data from its drawers: they make no node.
    DestroyObject(G(canvas));
    // The renderer outlives the canvas because it stays in the camera's list until that is
    // cleared, so it can still be asked here; only its link to the batch data is gone.
    EXPECT_FALSE(firstBatches[0]->IsLinkedToAsset());
    EXPECT_EQ(firstBatches[0]->GetDrawCallCount(), 0);
    RenderNodeQueue queue;
    // One slot is provided although none gets used, so the -1 below comes from the lost batch data
    // and not from a queue without room.
    queue.ResizeZeroed(1);
    RenderNodePageAllocator::Cursor cursor;
    RenderNodePreparationEntry entry;
    entry.renderer = firstBatches[0];
    entry.pages = &queue.GetPageAllocator();
    entry.cursor = &cursor;
    EXPECT_EQ(firstBatches[0]->PrepareRenderNode(queue.GetNodeArray(), entry), -1);
    // Empties the cameras' lists before the fixture is torn down; the pointers gathered above are
    // invalid from here on.
    GetRenderManager().ClearIntermediateRenderers();
}

// A nested canvas's batches are handed over where its marker stands among its
// parent's, with the one counter running through both.
TEST_F(CanvasDrawingTest, ANestedCanvasIsHandedOverAtItsPlaceInItsParent)
{
    Camera& camera = MakeCamera("Camera", 0.0f);
    Material& outer = MakeMaterial();
    Material& inner = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("World", UI::Canvas::kWorld);
    MakeQuadElement("Before", &T(G(canvas)), Rectf{0, 0, 10, 10}, &outer);
    // Created between "Before" and "After", since the order of creation under the parent decides
    // where the marker falls.
    UI::Canvas& nested = MakeCanvas("Inner", UI::Canvas::kWorld, &T(G(canvas)));
    ASSERT_EQ(nested.GetParentCanvas(), &canvas);
    MakeQuadElement("Inside", &T(G(nested)), Rectf{0, 20, 10, 10}, &inner);
    // Shares its material with "Before" and overlaps nothing, yet stays a batch of its own because
    // the nested canvas stands between them.
    MakeQuadElement("After", &T(G(canvas)), Rectf{40, 0, 10, 10}, &outer);
    UpdateCanvases();
    ASSERT_EQ(canvas.GetBatchData().batches.size(), 3u) << "before, the marker, after";

    Manager().AddWorldCanvasesToCameras();
    const auto batches = HandedTo(camera);
    // Also three, but for another reason than above: the marker draws nothing itself and is
    // replaced by the nested canvas's single batch.
    ASSERT_EQ(batches.size(), 3u);
    const int32_t materials[] = {outer.GetInstanceID(), inner.GetInstanceID(), outer.GetInstanceID()};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(batches[size_t(i)]->GetMaterial(0), materials[i]);
        EXPECT_EQ(batches[size_t(i)]->GetBatchCounter(), i + 1);
    }
    GetRenderManager().ClearIntermediateRenderers();
}

// A node holds its own references to the batch's buffers: it still draws once the
// cameras' draw requests were cleared, and lets go when the queue is cleared.
TEST_F(CanvasDrawingTest, ANodeDrawsItsBatchAfterTheRendererWentUntilItIsReleased)
{
    Camera& camera = MakeCamera("Camera", 0.0f);
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("World", UI::Canvas::kWorld);
    MakeQuadElement("A", &T(G(canvas)), Rectf{0, 0, 10, 10}, &material);
    UpdateCanvases();
    Manager().AddWorldCanvasesToCameras();
    const auto batches = HandedTo(camera);
    ASSERT_EQ(batches.size(), 1u);
    SharedGfxBuffer* vertices = canvas.GetBatchData().vertexBuffer;
    ASSERT_NE(vertices, nullptr);
    // Baseline taken while both the canvas and the handed-over renderer hold the buffer. If it
    // were 2, the count would go to 3 when the node is prepared, back to 2 when the renderer goes,
    // and to 1 when the queue is cleared.
    const int32_t held = vertices->GetRefCount();

    RenderNodeQueue queue;
    queue.ResizeZeroed(1);
    RenderNodePageAllocator::Cursor cursor;
    RenderNodePreparationEntry entry;
    entry.renderer = batches[0];
    entry.pages = &queue.GetPageAllocator();
    entry.cursor = &cursor;
    ASSERT_EQ(batches[0]->PrepareRenderNode(queue.GetNodeArray(), entry), 0);
    EXPECT_EQ(vertices->GetRefCount(), held + 1);
    // Ends the life of batches[0]; from here on only the node may be used.
    GetRenderManager().ClearIntermediateRenderers();
    EXPECT_EQ(vertices->GetRefCount(), held);

    // Drops draws recorded earlier, so the count below belongs to the node's callback alone.
    m_Device->draws.clear();
    ChannelAssigns pass;
    const RenderNode& node = queue.GetNode(0);
    node.renderCallback(queue, 0, &pass, 0);
    EXPECT_EQ(m_Device->draws.size(), 1u);
    queue.Clear();
    EXPECT_EQ(vertices->GetRefCount(), held - 1);
}

// A batch none of whose draw calls clips is drawn with the variant without the
// clip-rect test: its node carries the flag the render loop turns into the keyword.
TEST_F(CanvasDrawingTest, ANodeOfABatchWithoutAClippedDrawIsMarkedUnclipped)
{
    Camera& camera = MakeCamera("Camera", 0.0f);
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("World", UI::Canvas::kWorld);
    MakeQuadElement("Plain", &T(G(canvas)), Rectf{0, 0, 10, 10}, &material);
    Material& other = MakeMaterial();
    // The clip rectangle covers x 20 to 25 and y 0 to 5, a quarter of the quad. The separate
    // material matters: in a shared batch, one clipped draw would keep the plain quad from being
    // marked unclipped too.
    MakeQuadElement("Clipped", &T(G(canvas)), Rectf{20, 0, 10, 10}, &other).EnableRectClipping(Rectf{20, 0, 5, 5});
    UpdateCanvases();
    Manager().AddWorldCanvasesToCameras();
    const auto batches = HandedTo(camera);
    ASSERT_EQ(batches.size(), 2u);
    RenderNodeQueue queue;
    queue.ResizeZeroed(2);
    RenderNodePageAllocator::Cursor cursor;
    for (CanvasBatchIntermediateRenderer* batch : batches)
    {
        SCOPED_TRACE(batch->GetMaterial(0) == material.GetInstanceID() ? "the plain batch" : "the clipped batch");
        RenderNodePreparationEntry entry;
        // Gives each batch its own slot of the two, so neither node overwrites the other.
        entry.nodeIndex = batch == batches[0] ? 0 : 1;
        entry.renderer = batch;
        entry.pages = &queue.GetPageAllocator();
        entry.cursor = &cursor;
        const int32_t index = batch->PrepareRenderNode(queue.GetNodeArray(), entry);
        ASSERT_GE(index, 0);
        // Told apart by material, so the expectation does not depend on the order in which the
        // batches were handed over.
        const bool plain = batch->GetMaterial(0) == material.GetInstanceID();
        EXPECT_EQ(queue.GetNode(index).flags & kRendererUnclippedCanvas, plain ? kRendererUnclippedCanvas : 0u);
    }
    GetRenderManager().ClearIntermediateRenderers();
}

// A batch of one material whose draw calls sample a colour texture and an
// alpha-only one goes to the camera as one renderer for each kind, with
// consecutive counters, their nodes flagged for that kind's variant.
TEST_F(CanvasDrawingTest, ABatchIsHandedOverAsOneRendererForEachKindOfTexture)
{
    Camera& camera = MakeCamera("Camera", 0.0f);
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("World", UI::Canvas::kWorld);
    auto makeTexture = [&](int32_t format) -> Texture2D& {
        auto* texture =
            static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->ResetToDefaults();
        // Has to be a non-fatal check: gtest's ASSERT macros return without a value, which a
        // lambda returning a reference does not allow.
        EXPECT_TRUE(texture->InitTexture(8, 8, format, 0, 1, -1));
        m_Assets.push_back(texture->GetInstanceID());
        return *texture;
    };
    MakeQuadElement("Colour", &T(G(canvas)), Rectf{0, 0, 10, 10}, &material).SetTexture(&makeTexture(kTexFormatRGBA32));
    MakeQuadElement("Alpha", &T(G(canvas)), Rectf{20, 0, 10, 10}, &material).SetTexture(&makeTexture(kTexFormatAlpha8));
    UpdateCanvases();
    // The texture does not split the batch on the canvas: one batch holds both draw calls, and the
    // split into two renderers happens at the hand-off.
    ASSERT_EQ(canvas.GetBatchData().batches.size(), 1u);
    Manager().AddWorldCanvasesToCameras();
    const auto batches = HandedTo(camera);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1]->GetBatchCounter(), batches[0]->GetBatchCounter() + 1);
    RenderNodeQueue queue;
    queue.ResizeZeroed(2);
    RenderNodePageAllocator::Cursor cursor;
    uint32_t kinds = 0;
    for (CanvasBatchIntermediateRenderer* batch : batches)
    {
        EXPECT_EQ(batch->GetDrawCallCount(), 1);
        RenderNodePreparationEntry entry;
        entry.renderer = batch;
        entry.pages = &queue.GetPageAllocator();
        entry.cursor = &cursor;
        const int32_t index = batch->PrepareRenderNode(queue.GetNodeArray(), entry);
        ASSERT_GE(index, 0);
        // Masks out other flags and then compares for equality, so a node with both kinds or
        // neither fails. As each node has exactly one kind, the union after the loop shows that
        // both occurred.
        const uint32_t kind = queue.GetNode(index).flags & (kRendererColourTextureCanvas | kRendererAlphaTextureCanvas);
        EXPECT_TRUE(kind == kRendererColourTextureCanvas || kind == kRendererAlphaTextureCanvas) << kind;
        kinds |= kind;
    }
    EXPECT_EQ(kinds, kRendererColourTextureCanvas | kRendererAlphaTextureCanvas);
    GetRenderManager().ClearIntermediateRenderers();
}

TEST_F(CanvasDrawingTest, ACameraCanvasGoesToItsCameraOnlyAndNothingWithoutBounds)
{
    Camera& camera = MakeCamera("Camera");
    Camera& bystander = MakeCamera("Bystander");
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("Camera UI", UI::Canvas::kScreenCamera);
    canvas.SetCamera(&camera);
    MakeQuadElement("A", &T(G(canvas)), Rectf{0, 0, 10, 10}, &material);
    UpdateCanvases();
    Manager().AddCameraCanvases();
    EXPECT_EQ(HandedTo(camera).size(), 1u);
    EXPECT_TRUE(HandedTo(bystander).empty());
    // Empties the lists so that the counts below come only from the hand-offs that follow.
    GetRenderManager().ClearIntermediateRenderers();

    // A scripted render of the camera forces the hand-off even when it is disabled.
    camera.SetEnabled(false);
    Manager().AddCameraCanvases();
    EXPECT_TRUE(HandedTo(camera).empty());
    Manager().AddCanvasesForCamera(camera);
    EXPECT_EQ(HandedTo(camera).size(), 1u);
    camera.ClearIntermediateRenderers();
}

TEST_F(CanvasDrawingTest, OverlaysSetTheScreenAndDrawEachRootOfTheirDisplay)
{
    Material& material = MakeMaterial();
    UI::Canvas& shown = MakeCanvas("Shown", UI::Canvas::kScreenOverlay);
    MakeQuadElement("A", &T(G(shown)), Rectf{0, 0, 10, 10}, &material);
    UI::Canvas& elsewhere = MakeCanvas("Elsewhere", UI::Canvas::kScreenOverlay);
    // Puts this canvas on display 1 while the overlays are rendered for display 0, so it must be
    // passed over.
    elsewhere.SetTargetDisplay(1);
    MakeQuadElement("B", &T(G(elsewhere)), Rectf{0, 0, 10, 10}, &material);
    UpdateCanvases();
    // Forgets the device calls made while the geometry was built, leaving only those of
    // RenderOverlays to be counted.
    m_Device->calls.clear();
    Manager().RenderOverlays(0);
    EXPECT_EQ(m_Device->GetViewport(), (RectInt{0, 0, 1000, 500}));
    // Materials without a usable pass draw nothing, but every root of the display is visited.
    EXPECT_TRUE(m_Device->CallsStartingWith("DrawBuffers").empty());
    // A visited root makes one pair of calls, so drawing the other display's canvas as well would
    // give 4.
    EXPECT_EQ(m_Device->CallsStartingWith("SetSRGBWrite").size(), 2u) << "on and off for the one root shown";
}
