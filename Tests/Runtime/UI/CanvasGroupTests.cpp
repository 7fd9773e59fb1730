// Canvas groups: the alpha an element inherits, when a group tells its subtree,
// and the stored form.

#include "Tests/Runtime/UI/CanvasTestSupport.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include <gtest/gtest.h>

namespace
{
// Checks how CanvasGroup alpha reaches the elements below it, which changes mark the renderers,
// and which bytes a group is stored as. SetUp gives each test a fresh overlay canvas and material.
// The tests hang groups and quad elements under that canvas, change a group, then read either the
// renderer's dirty flags or the alpha held in the canvas's render entry. Dirty flags must be read
// before UpdateCanvases, which clears them; entry alphas are read after it.
class CanvasGroupTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        m_Canvas = &MakeCanvas("Canvas", UI::Canvas::kScreenOverlay);
        m_Material = &MakeMaterial();
    }

    // Runs the canvas update first, because groupAlpha is read from the entry list which that
    // update brings up to date. The renderer must already belong to a canvas and have a main
    // entry, since both are used unchecked.
    float EntryAlpha(const UI::CanvasRenderer& renderer)
    {
        UpdateCanvases();
        const UI::Canvas& canvas = *renderer.GetMainEntry().canvas;
        return canvas.GetRenderEntries()[size_t(renderer.GetMainEntry().entryIndex)].groupAlpha;
    }

    UI::Canvas* m_Canvas = nullptr;
    Material* m_Material = nullptr;
};
} // namespace

TEST_F(CanvasGroupTest, GroupsMultiplyUpToTheCanvasAndAnIgnoringGroupStopsThem)
{
    GameObject& outer = MakeObject("Outer", &T(G(*m_Canvas)), true);
    GameObject& inner = MakeObject("Inner", &T(outer), true);
    UI::CanvasGroup& outerGroup = AddGroup(outer, 0.5f);
    UI::CanvasGroup& innerGroup = AddGroup(inner, 0.5f);
    UI::CanvasRenderer& element = MakeQuadElement("Element", &T(inner), Rectf{0, 0, 10, 10}, m_Material);
    // 0.5 * 0.5 is exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(EntryAlpha(element), 0.25f);

    // With the outer group cut off, the inner 0.5 stands alone.
    innerGroup.SetIgnoreParentGroups(true);
    innerGroup.NotifyCanvasGroupChanged();
    EXPECT_EQ(EntryAlpha(element), 0.5f);

    innerGroup.SetIgnoreParentGroups(false);
    // The expected 0.5 now comes from the outer group alone; were the disabled inner one still
    // counted, the result would be 0.25.
    innerGroup.SetEnabled(false);
    EXPECT_EQ(EntryAlpha(element), 0.5f) << "a disabled group counts for nothing";
    // Only the first group of an object is looked at.
    AddGroup(outer, 0.0f);
    // Had the second group's alpha of 0 been multiplied in, the element would drop to 0.
    outerGroup.NotifyCanvasGroupChanged();
    EXPECT_EQ(EntryAlpha(element), 0.5f);
}

TEST_F(CanvasGroupTest, AlphaIsComparedBeforeItIsClampedAndOnlyAChangeTellsTheSubtree)
{
    UI::CanvasGroup& group = AddGroup(G(*m_Canvas), 1.0f);
    UI::CanvasRenderer& element = MakeQuadElement("Element", &T(G(*m_Canvas)), Rectf{0, 0, 10, 10}, m_Material);
    UpdateCanvases();
    const uint16_t told = UI::CanvasRenderer::kGroupAlphaDirty | UI::CanvasRenderer::kRebatch;

    group.SetAlpha(2.0f);
    EXPECT_EQ(group.GetAlpha(), 1.0f);
    EXPECT_EQ(element.GetDirtyFlags(), told) << "2 differs from 1: stored clamped, and told";
    UpdateCanvases();
    // The comparison is with the stored, clamped 1, not with the 2 passed earlier, so this call
    // marks nothing.
    group.SetAlpha(1.0f);
    EXPECT_EQ(element.GetDirtyFlags(), 0);
    group.SetAlpha(-3.0f);
    EXPECT_EQ(group.GetAlpha(), 0.0f);

    // A group on an inactive object tells nobody until it becomes active.
    UpdateCanvases();
    GameObject& hidden = MakeInactiveObject("Hidden", &T(G(*m_Canvas)), true);
    UI::CanvasRenderer& below = AddComponent<UI::CanvasRenderer>(hidden);
    UI::CanvasGroup& hiddenGroup = AddComponent<UI::CanvasGroup>(hidden);
    // The renderer and the group share the hidden object, so the change at 0.5 has a renderer it
    // could tell.
    hiddenGroup.AwakeAfterLoad(kAwakeFromCode);
    hiddenGroup.SetAlpha(0.5f);
    EXPECT_EQ(below.GetDirtyFlags() & UI::CanvasRenderer::kGroupAlphaDirty, 0);
    // Activation delivers the alpha change that was held back, with no further SetAlpha.
    hidden.SetActive(true);
    EXPECT_NE(below.GetDirtyFlags() & UI::CanvasRenderer::kGroupAlphaDirty, 0);
}

TEST_F(CanvasGroupTest, AGroupBetweenANestedCanvasAndItsParentTintsTheNestedCanvasOnly)
{
    GameObject& between = MakeObject("Between", &T(G(*m_Canvas)), true);
    AddGroup(between, 0.5f);
    UI::Canvas& nested = MakeCanvas("Nested", UI::Canvas::kScreenOverlay, &T(between));
    UI::CanvasRenderer& element = MakeQuadElement("Element", &T(G(nested)), Rectf{0, 0, 10, 10}, m_Material);
    // The 0.5 is kept on the nested canvas rather than multiplied into its elements' entries;
    // otherwise it would be applied twice.
    EXPECT_EQ(EntryAlpha(element), 1.0f) << "the renderer's walk stops at its canvas";
    EXPECT_EQ(nested.GetGroupAlpha(), 0.5f);
    EXPECT_EQ(m_Canvas->GetGroupAlpha(), 1.0f);
}

TEST_F(CanvasGroupTest, StoredFormIsTheFourSettingsAligned)
{
    UI::CanvasGroup& group = AddGroup(G(*m_Canvas), 0.25f);
    group.SetInteractable(false);
    group.SetIgnoreParentGroups(true);
    const std::vector<uint8_t> bytes = WriteObjectBytes(group, 0);
    // Game object reference (12), enabled and aligned (4), alpha (4), three bools aligned (4).
    ASSERT_EQ(bytes.size(), 24u);
    float alpha;
    // Alpha starts at 12 + 4 = 16 and the bools at 20; memcpy reads the float without relying on
    // the buffer's alignment.
    std::memcpy(&alpha, bytes.data() + 16, 4);
    EXPECT_EQ(alpha, 0.25f);
    // The leading 0 is the cleared interactable setting. Byte 23 is alignment padding and is left
    // out of the comparison.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 23), (std::vector<uint8_t>{0, 1, 1}));
}
