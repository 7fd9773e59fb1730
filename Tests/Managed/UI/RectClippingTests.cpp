// Rect masks: the clip rectangle of nested masks and culling when it is empty.

#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Graphics/RectClipping.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Managed/UI/UITestSupport.h"

#include <gtest/gtest.h>

using namespace RovedEngine::UI;
namespace RE = RovedEngine;

namespace
{
class UIRectClippingTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_Canvas = &MakeCanvasObject("Canvas");
    }
    RectMask2D* MakeMask(const char* name, GameObject& parent, float x, float y, float width, float height)
    {
        GameObject& gameObject = MakeRectObject(name, parent, x, y, width, height, false);
        m_Last = &gameObject;
        return Add<RectMask2D>(gameObject);
    }
    RawImage* MakeGraphic(GameObject& parent, float x, float y)
    {
        GameObject& gameObject = MakeRectObject("Graphic", parent, x, y, 10, 10);
        m_Last = &gameObject;
        auto* image = Add<RawImage>(gameObject);
        image->set_texture(ri2var::New<RE::Texture2D>(4, 4));
        return image;
    }
    static void ExpectRect(RE::Rect r, float x, float y, float w, float h)
    {
        EXPECT_FLOAT_EQ(r.x, x);
        EXPECT_FLOAT_EQ(r.y, y);
        EXPECT_FLOAT_EQ(r.width, w);
        EXPECT_FLOAT_EQ(r.height, h);
    }

    GameObject* m_Canvas = nullptr;
    GameObject* m_Last = nullptr;
};

TEST_F(UIRectClippingTest, NestedMasksClipToTheIntersection)
{
    RectMask2D* outer = MakeMask("Outer", *m_Canvas, 0, 0, 100, 100);
    GameObject& outerObject = *m_Last;
    RectMask2D* inner = MakeMask("Inner", outerObject, 50, 50, 100, 100);
    GameObject& innerObject = *m_Last;
    RawImage* deep = MakeGraphic(innerObject, 0, 0);
    RawImage* shallow = MakeGraphic(outerObject, 0, 0);
    RenderCanvases();
    EXPECT_EQ(deep->m_ClipParent, inner);
    EXPECT_EQ(shallow->m_ClipParent, outer);
    // A mask reaches its targets through the clip-target interface alone.
    IClipTarget* target = ri2var::As<IClipTarget>(deep);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->get_gameObject(), deep->get_gameObject().Get());
    EXPECT_EQ(target->get_rectTransform(), deep->get_rectTransform().Get());
    // Canvas space puts the outer mask anywhere; the inner one overlaps its upper-right quarter.
    const RE::Rect o = outer->m_LastClipRect;
    EXPECT_FLOAT_EQ(o.width, 100);
    ExpectRect(inner->m_LastClipRect, o.x + 50, o.y + 50, 50, 50);
    EXPECT_TRUE(inner->m_LastClipRectValid);
}

TEST_F(UIRectClippingTest, AnEmptyMaskSwitchesClippingOffAndCullsMovedTargets)
{
    RectMask2D* mask = MakeMask("Mask", *m_Canvas, 0, 0, 0, 100);
    GameObject& maskObject = *m_Last;
    RawImage* graphic = MakeGraphic(maskObject, 0, 0);
    GameObject& graphicObject = *m_Last;
    RenderCanvases();
    EXPECT_FALSE(mask->m_LastClipRectValid);
    auto* renderer =
        static_cast<UI::CanvasRenderer*>(graphicObject.QueryComponentExactClassID(ClassID::CanvasRenderer));
    EXPECT_FALSE(renderer->GetCull()) << "a renderer that has not moved keeps its cull state";
    graphic->UpdateGeometry(); // new bounds: the renderer has moved
    mask->ApplyClipping();
    EXPECT_TRUE(renderer->GetCull());

    // The same graphic on the same object as the mask is not clipped by it.
    auto* sameObject = Add<RawImage>(maskObject);
    EXPECT_EQ(sameObject->m_ClipParent, nullptr);
}

// A canvas that sorts on its own draws apart from what lies above it: a rect mask
// above it clips neither the graphics below it nor the masks below it; one that
// only nests (without sorting) changes nothing.
TEST_F(UIRectClippingTest, AMaskAboveAnOverrideSortingCanvasDoesNotClipBelowIt)
{
    // Each case in a hierarchy of its own beside the other's.
    for (const bool overrideSorting : {true, false})
    {
        SCOPED_TRACE(overrideSorting ? "override sorting" : "nested only");
        RectMask2D* outer = MakeMask("Outer", *m_Canvas, 0, 0, 100, 100);
        GameObject& outerObject = *m_Last;
        GameObject& sortingObject = MakeRectObject("Sorting", outerObject, 0, 0, 100, 100, false);
        // The canvas, added to an active object, is placed below its parent canvas here.
        UI::Canvas& sorting = AddComponent<UI::Canvas>(sortingObject);
        sorting.UpdateParentCanvas();
        sorting.SetOverrideSorting(overrideSorting);
        ASSERT_EQ(sorting.GetOverrideSorting(), overrideSorting);
        RawImage* below = MakeGraphic(sortingObject, 0, 0);
        RectMask2D* inner = MakeMask("Inner", sortingObject, 50, 50, 100, 100);
        RawImage* deep = MakeGraphic(*m_Last, 0, 0);
        RenderCanvases();
        EXPECT_EQ(below->m_ClipParent, overrideSorting ? nullptr : outer);
        EXPECT_EQ(deep->m_ClipParent, inner);
        // The inner mask's chain leaves the outer one out: its rectangle is its own.
        EXPECT_FLOAT_EQ(inner->m_LastClipRect.width, overrideSorting ? 100 : 50);
    }
}

} // namespace
