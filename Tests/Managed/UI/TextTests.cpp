// UI text: dirtying by its setters, the generator's pixels turned into canvas units
// for static and dynamic fonts, the never-drawn last quad, font notifications and
// the stored font sizes' repair.

#include "Managed/UI/Graphics/Text.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/UI/Canvas.h"
#include "Tests/Managed/UI/UITestSupport.h"
#include "Tests/Runtime/TextRendering/TextTestSupport.h"

#include <gtest/gtest.h>

using namespace RovedEngine::UI;
namespace RE = RovedEngine;

namespace
{
// Fixture for text on a screen overlay canvas. It owns the canvas, one VertexHelper that the tests
// pass to OnPopulateMesh, and the dynamic fonts it hands out; static fonts are created as engine
// objects and are not tracked here.
class UITextTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // FreeType has to be running before DejaVu() builds a font from the bytes of a font file.
        TextRenderingPrivate::InitializeFreeType();
        // The object starts inactive and is activated only after its canvas has a render mode, so
        // activation already finds an overlay canvas.
        m_CanvasObject = &MakeInactiveObject("Canvas", nullptr, true);
        m_NativeCanvas = &AddComponent<UI::Canvas>(*m_CanvasObject);
        m_NativeCanvas->SetRenderMode(UI::Canvas::kScreenOverlay);
        m_CanvasObject->SetActive(true);
        m_Helper = ri2var::New<VertexHelper>();
    }
    void TearDown() override
    {
        // Dynamic fonts go after the base teardown, so none is destroyed while that teardown may
        // still be dealing with labels that use it.
        UITest::TearDown();
        for (TextRenderingPrivate::Font* font : m_Dynamic)
            TextRenderingPrivate::DestroyDynamicFont(font);
    }
    // A static font of size 32 whose characters are 20 wide and 10 high.
    RE::Font* StaticFont()
    {
        auto* font = static_cast<TextRenderingPrivate::Font*>(
            Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font->ResetToDefaults();
        font->m_FontSize = 32;
        // Only 'a' and 'b' have records, and both share one glyph. The vertex rect starts at its
        // top edge, y = 10, and its height of -10 takes it down to 0; the advance of 20 puts the
        // second letter directly after the first.
        for (uint16_t code : {uint16_t('a'), uint16_t('b')})
            font->AddCharacterInfoEntry(code, Rectf{0, 0, 0.1f, 0.1f}, Rectf{0, 10, 20, -10}, 20, 32, 0, 1.0f, false);
        return Wrap(font);
    }
    RE::Font* DejaVu()
    {
        // The font is remembered before it is wrapped, so TearDown releases every font made here,
        // even when a test makes several.
        m_Dynamic.push_back(TextRenderingPrivate::CreateDynamicFont(ReadFontFile(kDejaVuSansPath), 16));
        return Wrap(m_Dynamic.back());
    }
    static RE::Font* Wrap(TextRenderingPrivate::Font* font)
    {
        return reinterpret_cast<RE::Font*>(GetOrCreateScriptingWrapper(font));
    }
    Text* MakeText(RE::Font* font, const char* text)
    {
        // The label is a 200 by 50 child of the canvas. "ab" in the static font at size 32 is 40
        // wide, so it fits on one line and leaves alignment room to move it.
        auto* label = Add<Text>(MakeRectObject("Text", *m_CanvasObject, 0, 0, 200, 50));
        label->set_font(font);
        label->set_text(ri2var::StringNew(text));
        return label;
    }
    // The generator's vertex i against the mesh vertex j.
    void ExpectScaled(Text* text, float factor)
    {
        // Populating fills the helper and the text's own generator in one go, so both sides of the
        // comparison come from the same run. With factor 2, a generated x of 40 must arrive in the
        // mesh as 20. This holds only without pixel snapping, which would add an offset.
        text->OnPopulateMesh(m_Helper);
        auto* generated = text->get_generator()->get_vertices();
        ASSERT_EQ(m_Helper->get_currentVertCount(), generated->get_Count() - 4);
        for (int32_t i = 0; i < m_Helper->get_currentVertCount(); ++i)
        {
            EXPECT_FLOAT_EQ(m_Helper->m_Positions->get_Item(i).x, generated->get_Item(i).position.x / factor);
            EXPECT_FLOAT_EQ(m_Helper->m_Positions->get_Item(i).y, generated->get_Item(i).position.y / factor);
        }
    }

    GameObject* m_CanvasObject = nullptr;
    UI::Canvas* m_NativeCanvas = nullptr;
    VertexHelper* m_Helper = nullptr;
    std::vector<TextRenderingPrivate::Font*> m_Dynamic;
};

TEST_F(UITextTest, TheSameStringDirtiesNothingAndAnEmptyOneOnlyTheVertices)
{
    Text* text = MakeText(StaticFont(), "ab");
    // Creating the label and setting its font and text leave it dirty. Rendering clears that, and
    // the assertion after it makes sure that later dirt comes from the setter under test.
    RenderCanvases();
    ASSERT_FALSE(text->m_VerticesDirty);
    // This is a second string object with the same characters, so the setter has to compare
    // contents and not references to stay clean.
    text->set_text(ri2var::StringNew("ab"));
    EXPECT_FALSE(text->m_VerticesDirty);
    // Null is stored as the empty string: the getter then returns a string of length 0, not null.
    text->set_text(nullptr);
    EXPECT_TRUE(text->m_VerticesDirty);
    EXPECT_EQ(text->get_text()->get_Length(), 0);
}

TEST_F(UITextTest, AStaticFontIsScaledByItsSizeAgainstTheRecordSize)
{
    Text* text = MakeText(StaticFont(), "ab");
    // The records were made at size 32 and the text asks for 16, so one canvas unit holds 32 / 16
    // = 2 font pixels and a glyph 20 wide is drawn 10 wide.
    text->set_fontSize(16);
    EXPECT_FLOAT_EQ(text->get_pixelsPerUnit(), 2);
    ExpectScaled(text, 2);
    EXPECT_EQ(m_Helper->get_currentVertCount(), 8) << "two quads; the generator's last four are never drawn";
}

TEST_F(UITextTest, ADynamicFontIsScaledByTheCanvas)
{
    // With a dynamic font the factor is the canvas scale, here 2; the size 16 the font was created
    // with does not enter into it.
    m_NativeCanvas->SetScaleFactor(2);
    Text* text = MakeText(DejaVu(), "Hi");
    EXPECT_FLOAT_EQ(text->get_pixelsPerUnit(), 2);
    ExpectScaled(text, 2);
    EXPECT_GT(text->get_preferredWidth(), 0);
}

TEST_F(UITextTest, APixelPerfectCanvasShiftsTheWholeTextByOneOffset)
{
    m_NativeCanvas->SetPixelPerfect(true);
    Text* text = MakeText(StaticFont(), "ab");
    // Size 32 equals the record size, so the scale is 1 and mesh minus generator leaves nothing
    // but the snapping offset.
    text->set_fontSize(32);
    text->set_alignment(RE::TextAnchor::UpperRight);
    // The fractional position puts the aligned corner between pixels; on whole coordinates the
    // offset could be 0 and the test would show nothing.
    text->get_rectTransform()->set_anchoredPosition(RE::Vector2{10.3f, 20.6f});
    text->OnPopulateMesh(m_Helper);
    auto* generated = text->get_generator()->get_vertices();
    ASSERT_EQ(m_Helper->get_currentVertCount(), 8);
    // The offset is read from vertex 0 and the other seven must repeat it, so the glyphs keep
    // their distances to one another.
    const float dx = m_Helper->m_Positions->get_Item(0).x - generated->get_Item(0).position.x;
    const float dy = m_Helper->m_Positions->get_Item(0).y - generated->get_Item(0).position.y;
    EXPECT_NE(dx, 0) << "the upper-right corner is snapped";
    for (int32_t i = 1; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(m_Helper->m_Positions->get_Item(i).x - generated->get_Item(i).position.x, dx) << i;
        EXPECT_FLOAT_EQ(m_Helper->m_Positions->get_Item(i).y - generated->get_Item(i).position.y, dy) << i;
    }
}

TEST_F(UITextTest, AnEmptyGeneratorResultDrawsNothing)
{
    Text* text = MakeText(StaticFont(), "");
    text->OnPopulateMesh(m_Helper);
    // Even an empty string yields one quad of four vertices. Dropping the last four leaves 4 - 4 =
    // 0 to draw, while "a" yields 8 and leaves 4.
    EXPECT_EQ(text->get_generator()->get_vertices()->get_Count(), 4);
    EXPECT_EQ(m_Helper->get_currentVertCount(), 0);
    text->set_text(ri2var::StringNew("a"));
    text->OnPopulateMesh(m_Helper);
    EXPECT_EQ(m_Helper->get_currentVertCount(), 4);
}

TEST_F(UITextTest, AFontRebuildDuringItsOwnPopulationIsIgnored)
{
    Text* text = MakeText(StaticFont(), "ab");
    RenderCanvases();
    // Setting the flag by hand puts the text into the state it has while it populates, when a
    // rebuild notice must not dirty it again.
    text->m_IgnoreFontTextureChanges = true;
    FontUpdateTracker::OnFontTextureRebuilt(text->get_font());
    EXPECT_FALSE(text->m_VerticesDirty);
    text->m_IgnoreFontTextureChanges = false;
    FontUpdateTracker::OnFontTextureRebuilt(text->get_font());
    EXPECT_TRUE(text->m_VerticesDirty) << "outside the passes a rebuild dirties the text";
}

// Texts are listed once under their font, and the tracker listens to font
// rebuilds exactly while it lists any: the last text leaving detaches it, the
// next one attaches it once.
TEST_F(UITextTest, TheFontTrackerListsEachTextOnceAndListensOnlyWhileItListsAny)
{
    RE::Font* font = StaticFont();
    // MakeText alone is enough to get a label tracked: the list is found under the font without an
    // explicit TrackText call.
    Text* first = MakeText(font, "a");
    Text* second = MakeText(font, "b");
    // This points at the tracker's own list, so later counts follow its changes without a new
    // lookup. Once the font's entry is dropped the pointer is stale and has to be fetched again,
    // as is done further down.
    List<Text*>* listed = nullptr;
    ASSERT_TRUE(FontUpdateTracker::s_TextsByFont->TryGetValue(font, listed));
    EXPECT_EQ(listed->get_Count(), 2);
    FontUpdateTracker::TrackText(first);
    EXPECT_EQ(listed->get_Count(), 2) << "tracked twice, listed once";
    ASSERT_NE(RE::Font::fontTextureRebuilt, nullptr);

    first->set_enabled(false);
    second->set_enabled(false);
    EXPECT_FALSE(FontUpdateTracker::s_TextsByFont->ContainsKey(font));
    EXPECT_EQ(FontUpdateTracker::s_TextsByFont->get_Count(), 0);
    EXPECT_EQ(RE::Font::fontTextureRebuilt, nullptr) << "detached with the last text";
    second->set_enabled(true);
    // Comparing with the stored handler also rules out a double attachment, since a delegate
    // combined with itself would not equal the single one.
    EXPECT_EQ(RE::Font::fontTextureRebuilt, FontUpdateTracker::s_RebuiltHandler) << "attached once again";
    FontUpdateTracker::OnFontTextureRebuilt(StaticFont()); // a font no text uses: nothing
    first->set_enabled(true);

    // A destroyed text still listed first: one notice removes it, and the second,
    // moved into its place, waits for the next.
    DestroyObjectWithChecks(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(first)), true);
    // Taking the second text out and tracking both again fixes the order: the destroyed one at
    // index 0, the living one at index 1.
    FontUpdateTracker::UntrackText(second);
    FontUpdateTracker::TrackText(first);
    FontUpdateTracker::TrackText(second);
    // Rendering leaves the second text clean, so dirt seen after a notice can only come from that
    // notice.
    RenderCanvases();
    ASSERT_TRUE(FontUpdateTracker::s_TextsByFont->TryGetValue(font, listed));
    ASSERT_EQ(listed->get_Count(), 2);
    ASSERT_FALSE(second->m_VerticesDirty);
    FontUpdateTracker::OnFontTextureRebuilt(font);
    EXPECT_EQ(listed->get_Count(), 1);
    EXPECT_EQ(listed->get_Item(0), second);
    EXPECT_FALSE(second->m_VerticesDirty) << "not reached in that pass";
    FontUpdateTracker::OnFontTextureRebuilt(font);
    EXPECT_TRUE(second->m_VerticesDirty);
}

TEST_F(UITextTest, StoredFontSizesAreRepaired)
{
    struct Case
    {
        int32_t size, min, max;
        int32_t repairedSize, repairedMin, repairedMax;
    };
    // The size is limited to 300 first, then the minimum may not exceed it and the maximum must
    // lie between it and 300. So 500/10/40 becomes 300/10/300, a minimum of 20 above size 14 drops
    // to 14, a maximum of 12 below it rises to 14, and 400 falls to 300.
    for (const Case c : {Case{500, 10, 40, 300, 10, 300}, Case{14, 20, 40, 14, 14, 40}, Case{14, 10, 12, 14, 10, 14},
                         Case{14, 10, 400, 14, 10, 300}})
    {
        FontData* data = FontData::CreateDefault();
        data->m_FontSize = c.size;
        data->m_MinSize = c.min;
        data->m_MaxSize = c.max;
        // The fields were written directly, past the setters, as loading stored data would do;
        // this call is what repairs them.
        data->OnAfterDeserialize();
        EXPECT_EQ(data->m_FontSize, c.repairedSize);
        EXPECT_EQ(data->m_MinSize, c.repairedMin);
        EXPECT_EQ(data->m_MaxSize, c.repairedMax);
    }
}
} // namespace
