// The canvas registry and its passes: the order of roots, the entry order with
// nested canvases and their absolute depths, and canvases that draw nothing.

#include "Tests/Runtime/UI/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks the canvas manager's list of roots and what a pass leaves in each canvas: render entries,
// batches and absolute depths. Tests build canvases, let the manager place or sort them, and
// compare the root names in drawing order. The later tests run UpdateCanvases and inspect the
// entries and batches it built. Enabling and disabling a canvas changes the root list and the
// renderers' depths at once, without an update in between.
class CanvasRenderPassTest : public CanvasTest
{
protected:
    // Returns the names in the manager's own order without sorting, so a test can tell placement
    // on enabling from the result of SortRoots.
    std::vector<std::string> RootNames()
    {
        std::vector<std::string> names;
        for (UI::Canvas* root : Manager().GetRoots())
            names.push_back(root->GetGameObject().GetName());
        return names;
    }

    // A disabled canvas given its order, then enabled.
    UI::Canvas& MakeOrderedOverlay(const char* name, int16_t order)
    {
        UI::Canvas& canvas = MakeCanvas(name, UI::Canvas::kScreenOverlay);
        canvas.SetEnabled(false);
        // The order is set while the canvas is disabled, so that enabling it has to find its place
        // in the list.
        canvas.SetSortingOrder(order);
        canvas.SetEnabled(true);
        return canvas;
    }
};
} // namespace

TEST_F(CanvasRenderPassTest, OverlaysDrawInSortingOrderWhicheverIsEnabledFirst)
{
    for (bool fiveFirst : {true, false})
    {
        SCOPED_TRACE(fiveFirst);
        UI::Canvas& first = MakeOrderedOverlay(fiveFirst ? "Five" : "MinusThree", fiveFirst ? 5 : -3);
        UI::Canvas& second = MakeOrderedOverlay(fiveFirst ? "MinusThree" : "Five", fiveFirst ? -3 : 5);
        // SortRoots is not called here: -3 must come before 5 through insertion alone, in both
        // rounds.
        EXPECT_EQ(RootNames(), (std::vector<std::string>{"MinusThree", "Five"}));
        // Disabled canvases leave the root list; without this the second round would find four
        // names instead of two.
        first.SetEnabled(false);
        second.SetEnabled(false);
    }
}

TEST_F(CanvasRenderPassTest, RootsGoOverlayCameraWorldAndACameraCanvasWithoutCameraCountsAsOverlay)
{
    Camera& camera = MakeCamera("Camera");
    UI::Canvas& world = MakeCanvas("World", UI::Canvas::kWorld);
    UI::Canvas& near = MakeCanvas("Near", UI::Canvas::kScreenCamera);
    near.SetCamera(&camera);
    near.SetPlaneDistance(10.0f);
    UI::Canvas& far = MakeCanvas("Far", UI::Canvas::kScreenCamera);
    far.SetCamera(&camera);
    // Among canvases of one camera the larger plane distance goes first, so Far at 90 is drawn
    // before Near at 10.
    far.SetPlaneDistance(90.0f);
    UI::Canvas& cameraless = MakeOrderedOverlay("Cameraless", 2);
    // With no camera set it is sorted among the overlays by its order, 2, and so lands after
    // Overlay with 1.
    cameraless.SetRenderMode(UI::Canvas::kScreenCamera);
    UI::Canvas& overlay = MakeOrderedOverlay("Overlay", 1);
    // Cameras, distances and a render mode were changed after the canvases were made, so the list
    // is sorted again before it is compared.
    Manager().SortRoots();
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Overlay", "Cameraless", "Far", "Near", "World"}));
    (void)world;
    (void)overlay;

    // Equal orders: the list keeps the earlier canvas first when one is added, and
    // sorting falls back to instance IDs.
    UI::Canvas& twin = MakeOrderedOverlay("Twin", 1);
    // Twin has order 1 like Overlay, so it goes in behind it and ahead of Cameraless with 2.
    EXPECT_EQ(RootNames()[1], "Twin");
    Manager().SortRoots();
    // The lower instance ID wins the tie. The test does not fix the IDs, so it works out which
    // name to expect.
    EXPECT_EQ(RootNames()[0], overlay.GetInstanceID() < twin.GetInstanceID() ? "Overlay" : "Twin");
}

TEST_F(CanvasRenderPassTest, RenderersAreNumberedInHierarchyOrderWithNestedCanvasesWhereTheyStand)
{
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("Canvas", UI::Canvas::kScreenOverlay);
    Transform& root = T(G(canvas));
    UI::CanvasRenderer& before = MakeQuadElement("Before", &root, Rectf{0, 0, 10, 10}, &material);
    UI::Canvas& nested = MakeCanvas("Nested", UI::Canvas::kScreenOverlay, &root);
    UI::CanvasRenderer& inner1 = MakeQuadElement("Inner1", &T(G(nested)), Rectf{0, 0, 10, 10}, &material);
    UI::CanvasRenderer& inner2 = MakeQuadElement("Inner2", &T(G(nested)), Rectf{20, 0, 10, 10}, &material);
    UI::CanvasRenderer& after = MakeQuadElement("After", &root, Rectf{40, 0, 10, 10}, &material);
    UpdateCanvases();

    // Depths run on through the nested canvas: Before is 0, the two inner elements take 1 and 2,
    // and After continues with 3 although it belongs to the parent.
    EXPECT_EQ((std::vector<int32_t>{before.GetAbsoluteDepth(), inner1.GetAbsoluteDepth(), inner2.GetAbsoluteDepth(),
                                    after.GetAbsoluteDepth()}),
              (std::vector<int32_t>{0, 1, 2, 3}));
    // The parent holds its two renderers and a marker for the nested canvas between them.
    const auto& entries = canvas.GetRenderEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].nestedCanvas, 1);
    // Markers split the parent's batches: before, the nested canvas, after.
    const auto& batches = canvas.GetBatchData().batches;
    // Before and After share a material and do not overlap, but one batch for both could not leave
    // room for the nested canvas to draw between them.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[1].nestedCanvas, 1);

    canvas.SetEnabled(false);
    // The depth is reset by the disabling itself; no update runs before this check.
    EXPECT_EQ(before.GetAbsoluteDepth(), -1) << "the renderers of a disabled canvas are not drawn";
}

TEST_F(CanvasRenderPassTest, ACanvasWhoseGroupAlphaIsZeroDrawsNothingButKeepsItsRenderers)
{
    Material& material = MakeMaterial();
    UI::Canvas& canvas = MakeCanvas("Canvas", UI::Canvas::kScreenOverlay);
    MakeQuadElement("Quad", &T(G(canvas)), Rectf{0, 0, 10, 10}, &material);
    UI::CanvasGroup& group = AddGroup(G(canvas), 1.0f);
    UpdateCanvases();
    // The baseline at alpha 1, showing that the quad does produce a batch before the group hides
    // it.
    EXPECT_EQ(canvas.GetBatchData().batches.size(), 1u);

    group.SetAlpha(0.0f);
    // Asks for a batch rebuild explicitly, so the empty list below is the outcome of building at
    // alpha 0.
    canvas.SetFlags(UI::kCanvasRebuildBatches);
    UpdateCanvases();
    EXPECT_TRUE(canvas.GetBatchData().batches.empty());
    // The entry survives while the batches go.
    EXPECT_EQ(canvas.GetRenderEntries().size(), 1u);
    // Drops the draws recorded so far, so that whatever is found afterwards must come from
    // RenderOverlays.
    m_Device->draws.clear();
    Manager().RenderOverlays(0);
    EXPECT_TRUE(m_Device->draws.empty());
}
