// The legacy GUI elements: the registry's queued changes, the GUI layer's hit
// test, and the stored forms of GUITexture and GUIText.

#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/Loading/BatchDelete.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace
{
class GUIElementTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        ApplyGUIElementChanges();
    }

    // A texture element over the whole screen (scale 1 around the centre) at z.
    GUITexture& MakeElement(const char* name, float z, uint32_t layer = 0)
    {
        GameObject& object = MakeObject(name);
        object.SetLayer(layer);
        object.GetTransform()->SetLocalPosition(Vector3f{0.5f, 0.5f, z});
        return AddComponent<GUITexture>(object);
    }
};
} // namespace

TEST_F(GUIElementTest, AnElementEnabledAndDisabledInOneFrameIsNeverListed)
{
    const size_t before = GetGUIElementCount();
    GUITexture& element = MakeElement("flicker", 0.0f);
    element.SetEnabled(false);
    ApplyGUIElementChanges();
    EXPECT_EQ(GetGUIElementCount(), before);
    element.SetEnabled(true);
    ApplyGUIElementChanges();
    EXPECT_EQ(GetGUIElementCount(), before + 1);
}

// At quit the batch-delete thread destroys elements (each queues its remove)
// while the main thread deactivates others: both queue at once.
TEST_F(GUIElementTest, RemovesQueuedByTheBatchDeleteThreadAndTheMainThreadAtOnceStress)
{
    const size_t before = GetGUIElementCount();
    GUITexture& toggled = MakeElement("toggled", 0.0f);
    std::vector<int32_t> doomed;
    for (int i = 0; i < 2000; ++i)
        doomed.push_back(Object::CreateByClassID(ClassID::GUITexture, 0, kMemBaseObject, kCreateObjectDefault)
                             ->GetInstanceID());
    StartBatchDeleteThread();
    BatchDeleteObjects(doomed.data(), int32_t(doomed.size()));
    for (int i = 0; i < 2000; ++i)
        toggled.SetEnabled(i % 2 != 0);
    StopBatchDeleteThread();
    ApplyGUIElementChanges();
    EXPECT_EQ(GetGUIElementCount(), before + 1);
}

TEST_F(GUIElementTest, TheHitTestTakesTheGreatestZAndNeverLayerTwo)
{
    Camera& camera = MakeCamera("camera");
    auto& layer = AddComponent<GUILayer>(camera.GetGameObject());
    GUITexture& first = MakeElement("first", 1.0f);
    GUITexture& second = MakeElement("second", 1.0f);
    MakeElement("ignored", 5.0f, 2);
    ApplyGUIElementChanges();
    // Equal z: the smaller instance ID.
    GUITexture& expected = first.GetInstanceID() < second.GetInstanceID() ? first : second;
    EXPECT_EQ(layer.HitTest(Vector2f{100.0f, 100.0f}), &expected);
    GUITexture& top = MakeElement("top", 2.0f);
    ApplyGUIElementChanges();
    EXPECT_EQ(layer.HitTest(Vector2f{100.0f, 100.0f}), &top);
    // Outside the camera's pixel rectangle nothing is hit.
    EXPECT_EQ(layer.HitTest(Vector2f{-5.0f, 100.0f}), nullptr);
}

TEST_F(GUIElementTest, ATextureElementSpansItsScaleAroundItsPositionPlusTheInset)
{
    GUITexture& element = MakeElement("band", 0.0f);
    element.GetGameObject().GetTransform()->SetLocalPosition(Vector3f{0.5f, 0.25f, 0.0f});
    element.GetGameObject().GetTransform()->SetLocalScale(Vector3f{1.0f, 0.5f, 1.0f});
    element.SetPixelInset(Rectf{2.0f, 3.0f, -4.0f, 10.0f});
    EXPECT_EQ(element.GetScreenRect(Rectf{0.0f, 0.0f, 100.0f, 80.0f}), (Rectf{2.0f, 3.0f, 96.0f, 50.0f}));
}

namespace
{
// A GUI text needs the text-rendering module and a font.
class GUITextTest : public GUIElementTest
{
protected:
    void SetUp() override
    {
        GUIElementTest::SetUp();
        TextRenderingPrivate::InitializeFreeType();
        RegisterTextRenderingModule();
        InitializeEngineModules(m_Modules);
        m_Modules.moduleCreate.Invoke();
        std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        m_Font = TextRenderingPrivate::CreateDynamicFont(bytes, 16, {"DejaVu Sans"});
    }
    void TearDown() override
    {
        m_Modules.moduleShutdown.Invoke();
        TextRenderingPrivate::DestroyDynamicFont(m_Font);
        GUIElementTest::TearDown();
    }

    EngineModuleCallbacks m_Modules;
    TextRenderingPrivate::Font* m_Font = nullptr;
};
} // namespace

TEST_F(GUITextTest, APixelCorrectTextAnchoredInTheMiddleCentresOnItsPosition)
{
    GameObject& object = MakeObject("text");
    object.GetTransform()->SetLocalPosition(Vector3f{0.5f, 0.5f, 0.0f});
    auto& text = AddComponent<TextRenderingPrivate::GUIText>(object);
    text.SetText("Centred");
    text.SetFont(m_Font);
    auto* material =
        static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    text.SetMaterial(material);
    text.SetAnchor(4);
    // The test screen is 1000 x 500.
    const Rectf rect = text.GetScreenRect(Rectf{0.0f, 0.0f, 1000.0f, 500.0f});
    EXPECT_GT(rect.width, 0.0f);
    EXPECT_NEAR(rect.x + rect.width / 2.0f, 500.0f, 1.0f);
    EXPECT_NEAR(rect.y + rect.height / 2.0f, 250.0f, 1.0f);
    // A pixel offset moves it by whole pixels.
    text.SetPixelOffset(Vector2f{10.0f, -5.0f});
    const Rectf moved = text.GetScreenRect(Rectf{0.0f, 0.0f, 1000.0f, 500.0f});
    EXPECT_EQ(moved.x - rect.x, 10.0f);
    EXPECT_EQ(moved.y - rect.y, -5.0f);
    DeleteObject(material);
}

// A script reading a text's material gets an instance owned by that text, made
// on the first read and kept; the shared material stays as it was.
TEST_F(GUITextTest, TheScriptsMaterialIsAnInstanceOfTheTextsOwn)
{
    auto& text = AddComponent<TextRenderingPrivate::GUIText>(MakeObject("text"));
    text.SetFont(m_Font);
    auto* shared =
        static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    text.SetMaterial(shared);
    Material* own = text.GetOwnMaterial();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(text.GetMaterial(), own);
    EXPECT_EQ(text.GetOwnMaterial(), own) << "made once";

    auto& other = AddComponent<TextRenderingPrivate::GUIText>(MakeObject("other"));
    other.SetFont(m_Font);
    other.SetMaterial(own);
    EXPECT_NE(other.GetOwnMaterial(), own) << "another text's instance is not this one's";
    DeleteObject(other.GetMaterial());
    DeleteObject(own);
    DeleteObject(shared);
}

// Without a font of its own and without built-in resources a text has nothing to
// draw with; it says so as a plain log, not an error.
TEST_F(GUITextTest, WithoutAnyFontTheTextLogsThatTheDefaultFontIsMissing)
{
    auto& text = AddComponent<TextRenderingPrivate::GUIText>(MakeObject("text"));
    text.SetText("Nothing");
    LogCapture log;
    TextRenderingPrivate::Font* font = m_Font;
    Material* material = nullptr;
    text.GetFontAndMaterial(font, material);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(material, nullptr);
    ASSERT_EQ(log.CountContaining("Couldn't load default font!"), 1u);
    EXPECT_EQ(log.Entries().back().type, kLogTypeLog);
    EXPECT_EQ(text.GetScreenRect(Rectf{0.0f, 0.0f, 1000.0f, 500.0f}), (Rectf{0, 0, 0, 0}));
}

TEST_F(GUITextTest, StylesMeasureSizesAbove500As500AndWrapToAtMost32)
{
    GUIDisplayState state(0);
    GUIStyle style;
    style.font = m_Font->GetInstanceID();
    style.fontSize = 800;
    const float atLimit = 500.0f * m_Font->m_LineSpacing / float(m_Font->m_FontSize);
    EXPECT_FLOAT_EQ(style.GetLineHeight(), atLimit);
    style.fontSize = 0;
    EXPECT_FLOAT_EQ(style.GetLineHeight(), m_Font->m_LineSpacing);

    const std::u16string text = u"A rather long line of text that wraps";
    GUIContent content;
    content.text = reinterpret_cast<const uint16_t*>(text.data());
    content.textLength = int32_t(text.size());
    style.padding = RectOffset{2, 3, 0, 0};
    style.wordWrap = true;
    float minimum = 0.0f, maximum = 0.0f;
    style.CalcMinMaxWidth(state, content, minimum, maximum);
    EXPECT_EQ(minimum, 32.0f + 5.0f);
    EXPECT_GT(maximum, 100.0f);
    // Both fixed sizes answer without laying anything out.
    style.fixedWidth = 40.0f;
    style.fixedHeight = 12.0f;
    EXPECT_EQ(style.CalcSize(state, content), (Vector2f{40.0f, 12.0f}));
}

// A text field asks its style where the cursor of an index lies and which index
// lies under the mouse: both inside the padding, shifted by the content and clip
// offsets, so one answers the other. The fit count leaves the padding out.
TEST_F(GUITextTest, StyleCursorQueriesWorkInsideThePaddingAndTheOffsets)
{
    GUIDisplayState state(0);
    GUIStyle style;
    style.font = m_Font->GetInstanceID();
    style.padding = RectOffset{4, 6, 2, 0};
    style.contentOffset = Vector2f{3.0f, 1.0f};
    style.clipOffset = Vector2f{5.0f, 7.0f};
    const std::u16string text = u"Hello";
    const auto* units = reinterpret_cast<const uint16_t*>(text.data());
    GUIContent content;
    content.text = units;
    content.textLength = int32_t(text.size());
    const Rectf rect{10.0f, 20.0f, 300.0f, 50.0f};

    EXPECT_EQ(style.GetCursorPixelPosition(state, rect, content, 0), (Vector2f{10.0f + 4 + 3 + 5, 20.0f + 2 + 1 + 7}));
    float previousX = 0.0f;
    for (int32_t index = 0; index <= int32_t(text.size()); ++index)
    {
        SCOPED_TRACE(index);
        const Vector2f cursor = style.GetCursorPixelPosition(state, rect, content, index);
        if (index > 0)
            EXPECT_GT(cursor.x, previousX);
        previousX = cursor.x;
        EXPECT_EQ(style.GetCursorStringIndex(state, rect, content, cursor + Vector2f{1.0f, 2.0f}), index);
    }
    // A wrapped image-only style lays no text out: nothing to ask.
    GUIStyle imageOnly = style;
    imageOnly.wordWrap = true;
    imageOnly.imagePosition = 2;
    EXPECT_EQ(imageOnly.GetCursorPixelPosition(state, rect, content, 3), (Vector2f{0.0f, 0.0f}));
    EXPECT_EQ(imageOnly.GetCursorStringIndex(state, rect, content, Vector2f{200.0f, 30.0f}), 0);

    // A width below the padding fits nothing; the padding plus the first two
    // advances fits exactly two (reaching the width is no overflow).
    EXPECT_EQ(style.GetNumCharactersThatFitWithinWidth(units, content.textLength, 9.0f), 0);
    const float twoAdvances = m_Font->GetCharacterAdvance('H', 0, 0, 1.0f) + m_Font->GetCharacterAdvance('e', 0, 0, 1.0f);
    ASSERT_GT(twoAdvances, 0.0f);
    EXPECT_EQ(style.GetNumCharactersThatFitWithinWidth(units, content.textLength, 10.0f + twoAdvances), 2);
    EXPECT_EQ(style.GetNumCharactersThatFitWithinWidth(units, content.textLength, 1000.0f), 5);
}

// ---- Stored forms ----

namespace
{
// Written, read back through the plain and the type-tree reader into elements of
// the same game object, and written again: the same bytes, so no field is lost,
// moved or misread by either form.
template <class Element>
void ExpectBothStoredFormsRoundTrip(Element& written, Element& plain, Element& converted, const char* typeName)
{
    const std::vector<uint8_t> bytes = WriteStructBytes(written);
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, plain));
    ConvertStructBytes(bytes, tree, converted, typeName);
    EXPECT_EQ(WriteStructBytes(plain), bytes);
    EXPECT_EQ(WriteStructBytes(converted), bytes);
}
} // namespace

TEST_F(GUIElementTest, BothElementsRoundTripThroughThePlainAndTheTypeTreeForm)
{
    {
        SCOPED_TRACE("GUITexture");
        GUITexture& written = MakeElement("band", 0.0f);
        written.SetColor(ColorRGBAf{0.1f, 0.2f, 0.3f, 0.4f});
        written.SetPixelInset(Rectf{1.0f, 2.0f, -3.0f, 4.0f});
        GameObject& owner = written.GetGameObject();
        ExpectBothStoredFormsRoundTrip(written, AddComponent<GUITexture>(owner), AddComponent<GUITexture>(owner),
                                       "GUITexture");
    }
    {
        SCOPED_TRACE("GUIText");
        GameObject& owner = MakeObject("label");
        auto& written = AddComponent<TextRenderingPrivate::GUIText>(owner);
        written.SetText("GUIText");
        written.SetAnchor(4);
        written.SetAlignment(1);
        written.SetPixelOffset(Vector2f{5.0f, -6.0f});
        written.SetPixelCorrect(false);
        written.SetFontSize(17);
        written.SetColor(ColorRGBA8{10, 20, 30, 40});
        ExpectBothStoredFormsRoundTrip(written, AddComponent<TextRenderingPrivate::GUIText>(owner),
                                       AddComponent<TextRenderingPrivate::GUIText>(owner), "GUIText");
    }
}
