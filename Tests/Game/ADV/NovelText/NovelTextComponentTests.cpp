// The novel text component and its generator: line heights, the reveal length
// counting line breaks, the mesh kept at the page's size, the dirty protocol (a reveal never lays out again, a new
// text, font, size or setting always does), the page icon and the mesh fill
// refused during a font request.

#include "Game/ADV/Data/ObjectPool.h"
#include "Managed/Engine/Mono/AttributeHelperEngine.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/UI/Canvas.h"
#include "Tests/Game/ADV/NovelText/NovelTextTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <string>

using namespace Zurad;
namespace RE = RovedEngine;

namespace
{
// The text draws through the generator on its own object: it names it as the
// component it needs, after which come the rect transform and canvas renderer every
// graphic needs; the engine adds them with it.
TEST_F(NovelTextTest, TheTextRequiresItsGenerator)
{
    auto typeOf = [](ri2var::Class* klass) { return static_cast<System::Type*>(ri2var::ClassGetSystemType(klass)); };
    auto* required = RE::AttributeHelperEngine::GetRequiredComponents(typeOf(ri2var::ClassOf<NovelText>()));
    ASSERT_NE(required, nullptr);
    ASSERT_EQ(required->get_Length(), 3);
    EXPECT_EQ(required->Data()[0], typeOf(ri2var::ClassOf<NovelTextGenerator>()));
    EXPECT_EQ(required->Data()[1], typeOf(ri2var::ClassOf<RE::RectTransform>()));
    EXPECT_EQ(required->Data()[2], typeOf(ri2var::ClassOf<RE::CanvasRenderer>()));
}

TEST_F(NovelTextTest, LineHeightsRoundUpInSinglePrecision)
{
    MakeNovel(DynamicFont(), u"a", 200, 100);
    const std::pair<int32_t, int32_t> cases[] = {{30, 36}, {26, 32}, {25, 31}};
    for (auto [size, height] : cases)
        EXPECT_EQ(m_Novel->GetLineHeight(size), height) << size;
}

TEST_F(NovelTextTest, TheLengthOfViewCountsLineBreaks)
{
    MakeNovel(DynamicFont(), u"ab\ncd", 200, 100);
    const std::pair<int32_t, int32_t> cases[] = {{3, 8}, {4, 12}, {5, 16}, {99, 16}, {-1, 16}, {1, 4}};
    for (auto [length, vertices] : cases)
    {
        m_Novel->set_LengthOfView(length);
        EXPECT_EQ(Fill(), vertices) << "length " << length;
    }
    m_Novel->set_LengthOfView(3);
    Fill();
    EXPECT_TRUE(Char(2)->get_IsVisible()) << "the line break counts";
    EXPECT_FALSE(Char(3)->get_IsVisible());
}

// The text's fill and its outline borrow their vertex lists from the framework's
// pool and hand them back: a later fill takes the same list again.
TEST_F(NovelTextTest, FillsAndOutlinesBorrowTheirVertexListsFromTheFrameworksPool)
{
    MakeNovel(DynamicFont(), u"ab", 200, 100);
    Fill();
    ListPool<RE::UIVertex>::Pool* pool = ListPool<RE::UIVertex>::s_ListPool;
    ASSERT_NE(pool, nullptr);
    const int32_t made = pool->get_CountAll();
    EXPECT_GE(made, 1);
    EXPECT_EQ(pool->get_CountActive(), 0);
    Fill();
    auto* outline = Add<RichOutline>(MakeRectObject("Outlined", *m_CanvasObject, 0, 0, 10, 10));
    outline->set_CopyCount(4);
    outline->ModifyMesh(m_Helper);
    EXPECT_EQ(pool->get_CountAll(), made);
    EXPECT_EQ(pool->get_CountActive(), 0);
}

// The glyphs, ruby and strokes not shown yet fill the mesh as quads of no area
// on the last shown vertex (the first glyph's while none is shown): through the
// reveal the mesh keeps the page's size, so that nothing under it grows a glyph
// at a time, nor when the reveal reaches a ruby or a stroke.
TEST_F(NovelTextTest, ARevealKeepsTheMeshAtThePagesSize)
{
    struct Case
    {
        const char16_t* text;
        int32_t pageVertices;
    };
    const Case cases[] = {
        {u"ab\ncd", 4 * 4},
        {u"x<ruby=pq>ab</ruby>", 3 * 4 + 2 * 4},     // a mark over each base character
        {u"a<u>bc</u>\nd<s>ef</s>", 6 * 4 + 2 * 12}, // each stroke a dash of three slices
        {u"<u><s>ab</s></u><ruby=z>c</ruby>", 3 * 4 + 2 * 12 + 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        MakeNovel(DynamicFont(), c.text, 200, 100);
        m_Novel->set_LengthOfView(-1);
        ASSERT_EQ(Fill(), c.pageVertices) << "all of it shown";
        RE::UIVertex firstGlyph{};
        m_Helper->PopulateUIVertex(firstGlyph, 0);
        const int32_t characters = m_Generator->get_Chars()->get_Count();
        for (int32_t length = 0; length <= characters; ++length)
        {
            m_Novel->set_LengthOfView(length);
            const int32_t drawn = Fill();
            ASSERT_EQ(m_Helper->get_currentVertCount(), c.pageVertices) << "length " << length;
            RE::UIVertex last{};
            if (drawn > 0)
                m_Helper->PopulateUIVertex(last, drawn - 1);
            else
                last = firstGlyph;
            for (int32_t v = drawn; v < c.pageVertices; ++v)
            {
                RE::UIVertex padding{};
                m_Helper->PopulateUIVertex(padding, v);
                EXPECT_EQ(padding.position.x, last.position.x) << "length " << length << ", vertex " << v;
                EXPECT_EQ(padding.position.y, last.position.y) << "length " << length << ", vertex " << v;
            }
        }
    }
}

// A page laid out outside a mesh fill (its preferred height asked first, as a
// layout group does) is still revealed at its own size, not at the last page's.
TEST_F(NovelTextTest, APageLaidOutForItsHeightIsRevealedAtItsSize)
{
    MakeNovel(DynamicFont(), u"ab\ncd", 200, 100);
    Fill();
    SetText(u"abcdef\ngh");
    m_Novel->get_preferredHeight();
    m_Novel->set_LengthOfView(1);
    EXPECT_EQ(Fill(), 4);
    EXPECT_EQ(m_Helper->get_currentVertCount(), 8 * 4);
}

TEST_F(NovelTextTest, ARevealNeverLaysOutAgainAndZeroKeepsTheEndPosition)
{
    MakeNovel(DynamicFont(), u"ab\ncd", 200, 100);
    m_Novel->set_LengthOfView(4);
    Fill();
    const int32_t builds = m_Generator->get_BuildCount();
    const RE::Vector3 end = m_Novel->get_EndPosition();
    EXPECT_FLOAT_EQ(end.x, Char(3)->get_EndX());
    EXPECT_FLOAT_EQ(end.y, Line(1)->get_Y());

    m_Novel->set_LengthOfView(0);
    EXPECT_EQ(Fill(), 0);
    EXPECT_FLOAT_EQ(m_Novel->get_EndPosition().x, end.x) << "no visible character: the end stays";
    m_Novel->set_LengthOfView(2);
    Fill();
    EXPECT_FLOAT_EQ(m_Novel->get_EndPosition().x, Char(1)->get_EndX());
    EXPECT_EQ(m_Generator->get_BuildCount(), builds) << "reveal steps are vertex builds only";
    EXPECT_EQ(m_Generator->get_Chars()->get_Item(0), Char(0)) << "the records of the build stay";

    m_Novel->set_LengthOfView(4);
    EXPECT_FLOAT_EQ(m_Novel->get_CurrentEndPosition().x, Char(3)->get_EndX()) << "without a mesh fill";
}

// A reveal step keeps the glyph quads it made before; a record moved or coloured
// since then gets new ones in the same step.
TEST_F(NovelTextTest, ARevealStepRemakesOnlyTheQuadsWhoseRecordChanged)
{
    MakeNovel(DynamicFont(), u"ab\ncd", 200, 100);
    m_Novel->set_LengthOfView(4);
    Fill();
    RE::UIVertex before{};
    m_Helper->PopulateUIVertex(before, 0);
    const RE::UIVertex* kept = Char(1)->get_Verts()->Data();
    const RE::UIVertex keptCorner = kept[0];

    Char(0)->AddX(5);
    Char(0)->SetEffectColor(RE::Color{1, 0, 0, 1});
    m_Novel->set_LengthOfView(5);
    Fill();
    RE::UIVertex after{};
    m_Helper->PopulateUIVertex(after, 0);
    EXPECT_FLOAT_EQ(after.position.x, before.position.x + 5) << "moved";
    EXPECT_EQ(after.color.g, 0) << "coloured";
    EXPECT_EQ(Char(1)->get_Verts()->Data(), kept);
    EXPECT_EQ(Char(1)->get_Verts()->Data()[0].position.x, keptCorner.position.x) << "unchanged";
}

TEST_F(NovelTextTest, SettingTheCurrentLengthRedrawsNothing)
{
    MakeNovel(DynamicFont(), u"abc", 200, 100);
    m_Novel->set_LengthOfView(2);
    RenderCanvases();
    ASSERT_FALSE(m_Novel->m_VerticesDirty);
    m_Novel->set_LengthOfView(2);
    EXPECT_FALSE(m_Novel->m_VerticesDirty);
    EXPECT_EQ(m_Generator->get_DirtyState(), GeneratorDirtyState::None);
    m_Novel->set_LengthOfView(3);
    EXPECT_TRUE(m_Novel->m_VerticesDirty);
    EXPECT_EQ(m_Generator->get_DirtyState(), GeneratorDirtyState::Vertices);
}

TEST_F(NovelTextTest, ANewTextFontSizeOrSettingLaysOutAgain)
{
    RE::Font* other = DynamicFont();
    MakeNovel(DynamicFont(), u"abc", 200, 100);
    Fill();
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"text", [&] { SetText(u"abcd"); }},
        {"font", [&] { m_Novel->set_font(other); }},
        {"rectangle size", [&] { m_Novel->get_rectTransform()->set_sizeDelta(RE::Vector2{150, 100}); }},
        {"setter given its old value", [&] { m_Generator->set_LetterSpacing(m_Generator->get_LetterSpacing()); }},
    };
    for (const Case& c : cases)
    {
        const int32_t builds = m_Generator->get_BuildCount();
        c.change();
        Fill();
        EXPECT_EQ(m_Generator->get_BuildCount(), builds + 1) << c.what;
    }
    EXPECT_FLOAT_EQ(m_Generator->get_Width(), 150) << "the size at build time";
}

TEST_F(NovelTextTest, AFillDuringAFontRequestLeavesTheHelperUntouched)
{
    MakeNovel(DynamicFont(), u"abc", 200, 100);
    ASSERT_EQ(Fill(), 12);
    m_Generator->isRequestingCharacters = true;
    SetText(u"a");
    EXPECT_EQ(Fill(), 12);
    m_Generator->isRequestingCharacters = false;
    EXPECT_EQ(Fill(), 4);
}

TEST_F(NovelTextTest, AFillWithoutANotificationIsForcedToLayOut)
{
    MakeNovel(DynamicFont(), u"abc", 200, 100);
    Fill();
    const int32_t builds = m_Generator->get_BuildCount();
    Fill();
    EXPECT_EQ(m_Generator->get_BuildCount(), builds + 1) << "say after a font texture change";
    EXPECT_FALSE(m_Generator->get_ForceRebuild());
}

TEST_F(NovelTextTest, WithoutAFontNothingIsLaidOutUntilOneIsGiven)
{
    MakeNovel(nullptr, u"ab", 200, 100);
    LogCapture log;
    RunFrame();
    RunFrame();
    EXPECT_EQ(m_Generator->get_BuildCount(), 0);
    EXPECT_FLOAT_EQ(m_Novel->get_preferredHeight(), 0);
    EXPECT_EQ(Fill(), 0);
    EXPECT_EQ(log.CountContaining("Exception"), 0u);

    m_Novel->set_font(DynamicFont());
    RunFrame();
    EXPECT_EQ(m_Generator->get_BuildCount(), 1);
    EXPECT_EQ(Fill(), 8);
}

TEST_F(NovelTextTest, PreferredHeightIsTheTotalHeightOfAllLines)
{
    MakeNovel(DynamicFont(), u"a\nb\nc", 200, 40);
    EXPECT_FLOAT_EQ(m_Novel->get_preferredHeight(), 30 + 36 + 36);
}

TEST_F(NovelTextTest, ThePageIconFollowsTheEndAndWithoutATextLogsOnce)
{
    MakeNovel(DynamicFont(), u"ab", 200, 100);
    Fill();
    GameObject& iconObject = MakeRectObject("Icon", *m_CanvasObject, 0, 0, 10, 10);
    auto* icon = Add<NovelTextBrPageIcon>(iconObject);
    LogCapture log;
    RunFrame();
    RunFrame();
    EXPECT_EQ(log.CountContaining("NovelTextBrPageIcon"), 1u);

    // The icon as a child of the text: its local space is the text's mesh space.
    icon->get_transform()->SetParent(m_Novel->get_transform());
    icon->set_NovelText(m_Novel);
    RunFrame();
    const RE::Vector3 position = icon->get_transform()->get_localPosition();
    EXPECT_FLOAT_EQ(position.x, Char(1)->get_EndX());
    EXPECT_FLOAT_EQ(position.y, Line(0)->get_Y());
}
} // namespace
