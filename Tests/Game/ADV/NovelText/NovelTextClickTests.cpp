// Click areas over event spans, the trigger's press highlight and click event,
// its raycast filter, and the rich outline effect.

#include "Tests/Game/ADV/NovelText/NovelTextTestSupport.h"

using namespace Zurad;
namespace RE = RovedEngine;

namespace
{
// Lays out text with event tags, then calls the trigger's pointer handlers and raycast filter
// directly, with positions computed from the laid out characters. A test makes the text, adds the
// trigger and calls Fill, since the areas and their rectangles are read after a mesh fill. Clicked
// areas are collected through a static listener into a static list, which is why MakeTrigger
// empties it first.
class NovelTextClickTest : public NovelTextTest
{
protected:
    NovelTextEventTrigger* MakeTrigger()
    {
        auto* trigger = Add<NovelTextEventTrigger>(*m_NovelObject);
        s_Clicks().clear();
        trigger->get_OnClick()->AddListener(
            ri2var::MakeDelegate<RE::EventCallbackN<NovelTextClickArea*>, &NovelTextClickTest::OnClick>());
        return trigger;
    }
    // The screen point (an overlay canvas: world x and y) of a point in the text's mesh space.
    RE::Vector2 Screen(RE::Vector2 local)
    {
        const RE::Vector3 world = m_Novel->get_transform()->TransformPoint(RE::Vector3{local.x, local.y, 0});
        return RE::Vector2{world.x, world.y};
    }
    RE::UI::PointerEventData* PointerAt(RE::Vector2 local)
    {
        // No event system is needed: the handlers are called directly and the tests fill in
        // nothing but the position.
        auto* data = ri2var::New<RE::UI::PointerEventData>(nullptr);
        data->position = Screen(local);
        return data;
    }
    static RE::Vector2 Centre(RE::Rect rect) { return RE::Vector2{rect.x + rect.width / 2, rect.y + rect.height / 2}; }
    static std::vector<NovelTextClickArea*>& s_Clicks()
    {
        static std::vector<NovelTextClickArea*> clicks;
        return clicks;
    }
    static void OnClick(NovelTextClickArea* area) { s_Clicks().push_back(area); }
};

TEST_F(NovelTextClickTest, ASpanOverTwoLinesIsOneAreaOfTwoRectangles)
{
    // At a width of 60 the first span wraps at its space, giving one area with a rectangle on each
    // of two lines. The second span follows with no character between, and must still not be
    // merged into the first.
    MakeNovel(DynamicFont(), u"<eventA=go>ab cd</eventA><eventA=next>ef</eventA>", 60, 200);
    m_Generator->set_LineBreakRules(RE::ScriptableObject::CreateInstance<LineBreakRules>());
    NovelTextEventTrigger* trigger = MakeTrigger();
    Fill();
    NovelTextClickAreaList* areas = m_Generator->get_ClickAreas();
    ASSERT_EQ(areas->get_Count(), 2) << "adjacent spans are two areas";
    NovelTextClickArea* area = areas->get_Item(0);
    EXPECT_EQ(ri2var::StringToUTF8(area->get_EventArg()), "go");
    EXPECT_EQ(area->get_EventType(), int32_t(TextEventType::CustomA));
    ASSERT_EQ(area->get_Rects()->get_Count(), 2);
    const RE::Rect first = area->get_Rects()->get_Item(0);
    EXPECT_FLOAT_EQ(first.x, Char(0)->get_X());
    EXPECT_FLOAT_EQ(first.height, 36);
    // The rectangle is taller than the glyphs: it reaches from 3 below the character's Y to 33
    // above it, 36 in all.
    EXPECT_FLOAT_EQ(first.y, Char(0)->get_Y() - 3);
    for (int32_t r = 0; r < 2; ++r)
        trigger->OnPointerClick(PointerAt(Centre(area->get_Rects()->get_Item(r))));
    ASSERT_EQ(s_Clicks().size(), 2u) << "once per click";
    EXPECT_EQ(s_Clicks()[0], area);
    EXPECT_EQ(s_Clicks()[1], area);
}

TEST_F(NovelTextClickTest, APressTintsTheAreaUntilThePointerLeavesOrIsReleased)
{
    MakeNovel(DynamicFont(), u"<eventA=go>ab</eventA> cd", 400, 200);
    NovelTextEventTrigger* trigger = MakeTrigger();
    Fill();
    const RE::Vector2 onArea = Centre(m_Generator->get_ClickAreas()->get_Item(0)->get_Rects()->get_Item(0));
    // Character 4 is the d, counting a, b, the space and c before it. The point lies outside the
    // span but at the same height, so only x decides.
    const RE::Vector2 offArea{Char(4)->get_X() + 2, onArea.y};

    trigger->OnPointerDown(PointerAt(onArea));
    EXPECT_EQ(m_Generator->get_DirtyState(), GeneratorDirtyState::Vertices) << "a highlight is a vertex build";
    Fill();
    // The text is white, so the green channel tells the tint: 0 for red on the pressed a, 255 on
    // the c outside the span.
    EXPECT_EQ(Char(0)->get_Verts()->Data()[0].color.g, 0) << "red";
    EXPECT_EQ(Char(3)->get_Verts()->Data()[0].color.g, 255);

    // The filter does more than answer: while the pointer is down it also moves the highlight.
    // Leaving the area drops it and coming back sets it again, until the release ends the press.
    EXPECT_FALSE(trigger->IsRaycastLocationValid(Screen(offArea), nullptr));
    EXPECT_EQ(trigger->get_Current(), nullptr) << "moving off every area clears the tint";
    EXPECT_TRUE(trigger->IsRaycastLocationValid(Screen(onArea), nullptr));
    EXPECT_NE(trigger->get_Current(), nullptr);
    trigger->OnPointerUp(PointerAt(onArea));
    EXPECT_EQ(trigger->get_Current(), nullptr);
    Fill();
    EXPECT_EQ(Char(0)->get_Verts()->Data()[0].color.g, 255);
    EXPECT_TRUE(trigger->IsRaycastLocationValid(Screen(onArea), nullptr));
    EXPECT_EQ(trigger->get_Current(), nullptr) << "no highlight without a press";
}

TEST_F(NovelTextClickTest, AnUnrevealedSpanIgnoresClicks)
{
    MakeNovel(DynamicFont(), u"ab<eventA=go>cd</eventA>", 400, 200);
    NovelTextEventTrigger* trigger = MakeTrigger();
    // Shows only a and b. The hidden c is laid out all the same, so its position can be taken now
    // and used again after the reveal.
    m_Novel->set_LengthOfView(2);
    Fill();
    const RE::Vector2 point{Char(2)->get_X() + 2, Char(2)->get_Y() + 10};
    EXPECT_EQ(m_Generator->get_ClickAreas()->get_Item(0)->get_Rects()->get_Count(), 0);
    trigger->OnPointerClick(PointerAt(point));
    EXPECT_TRUE(s_Clicks().empty());
    EXPECT_FALSE(trigger->IsRaycastLocationValid(Screen(point), nullptr));
    // With everything shown, the next fill gives the area its rectangle, and the point that was
    // ignored before now hits.
    m_Novel->set_LengthOfView(-1);
    Fill();
    trigger->OnPointerClick(PointerAt(point));
    EXPECT_EQ(s_Clicks().size(), 1u);
}

// ---- Rich outline ----

TEST_F(NovelTextTest, TheRichOutlineSpreadsCopiesAroundAnEllipse)
{
    GameObject& object = MakeRectObject("Outlined", *m_CanvasObject, 0, 0, 10, 10);
    auto* outline = Add<RichOutline>(object);
    outline->set_effectDistance(RE::Vector2{1, 1});
    // Starts each case from one fresh quad, as ModifyMesh changes the helper's mesh in place and
    // the copies of one case would otherwise be outlined in the next.
    auto quad = [&] {
        m_Helper->Clear();
        auto* vertices = ri2var::NewArray<RE::UIVertex>(4);
        for (int32_t i = 0; i < 4; ++i)
            vertices->Data()[i] = RE::UIVertex::simpleVertex;
        m_Helper->AddUIVertexQuad(vertices);
    };
    // The outline writes triangles, 6 vertices to a quad, for the copies plus the original: 4
    // copies make 6 * 5 = 30 and 16 make 102. Zero or less leaves the mesh as it was, with the
    // quad's 4 vertices.
    const std::pair<int32_t, int32_t> counts[] = {{0, 6}, {-3, 6}, {4, 30}, {16, 6 * 17}};
    for (auto [copies, vertices] : counts)
    {
        quad();
        outline->set_CopyCount(copies);
        outline->ModifyMesh(m_Helper);
        EXPECT_EQ(m_Helper->get_currentVertCount(), copies <= 0 ? 4 : vertices) << copies;
    }
    quad();
    outline->set_CopyCount(4);
    outline->ModifyMesh(m_Helper);
    // The source vertices lie at the origin, so a copy's position is its offset. Four copies go
    // round in quarter turns from the top, and each starts 6 vertices after the last; the original
    // is not among the first 24.
    const float expected[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    for (int32_t copy = 0; copy < 4; ++copy)
    {
        RE::UIVertex vertex;
        m_Helper->PopulateUIVertex(vertex, copy * 6);
        EXPECT_NEAR(vertex.position.x, expected[copy][0], 1e-6) << copy;
        EXPECT_NEAR(vertex.position.y, expected[copy][1], 1e-6) << copy;
    }
}
} // namespace
