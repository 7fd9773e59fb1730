// The managed font, glyph record and text generator over the engine's text code.

#include "Managed/Engine/Rendering/Graphics.h"
#include "Managed/Engine/TextRendering/Font.h"
#include "Managed/Engine/TextRendering/TextGenerator.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/TextRendering/NativeTextGenerator.h"
#include "Runtime/TextRendering/TextRenderingBindings.h"
#include "Tests/Runtime/TextRendering/TextTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <cmath>

namespace
{
using RovedEngine::CharacterInfo;
using RovedEngine::TextGenerationSettings;
using RovedEngine::TextGenerator;

// Each test drives the managed objects and reaches the native half behind them, either as the
// engine font passed to Wrap or through a generator's m_Ptr, to set up or inspect what the managed
// calls do not expose.
class ManagedTextTest : public TextTest
{
protected:
    // The base setup has to come first: it clears the font notification, so registering the
    // internal calls before it would be undone.
    void SetUp() override
    {
        TextTest::SetUp();
        StartScriptingRuntimeForTests();
        // The engine's notification reaches the managed font (the base fixture clears it).
        RegisterTextRenderingInternalCalls();
        // The player's script manager maps engine classes to managed ones by name.
        SetScriptingClassForClassID(ClassID::Font, ri2var::ClassOf<RovedEngine::Font>());
    }

    // The wrapper is looked up by instance ID, so the same engine font leads back to the same
    // managed object; the tests rely on that when they compare pointers. The Font class mapping
    // from SetUp must be in place.
    static RovedEngine::Font* Wrap(TextRenderingPrivate::Font& font)
    {
        return reinterpret_cast<RovedEngine::Font*>(GetScriptingWrapperForInstanceID(font.GetInstanceID()));
    }

    // The braces zero every field not set below, so best fit, computed extents and
    // keepOverflowingCharacters start off and both wrap modes start at their zero value. A test
    // then changes just the fields it is about.
    static TextGenerationSettings Settings(RovedEngine::Font* font)
    {
        TextGenerationSettings settings{};
        settings.font = font;
        settings.color = RovedEngine::Color{1, 1, 1, 1};
        settings.fontSize = 16;
        settings.lineSpacing = 1;
        settings.scaleFactor = 1;
        settings.extents = RovedEngine::Vector2{300, 100};
        return settings;
    }

    // Marks the native generator unpopulated: a later populate that reaches the
    // engine shows as a vertex count again.
    static void ForgetNativeResult(TextGenerator* generator)
    {
        // Going through m_Ptr leaves the managed generator's remembered text and settings alone,
        // so it still believes its last result is current while the native vertex count is 0.
        static_cast<NativeTextGenerator*>(generator->m_Ptr)->Populate("", nullptr, TextGenerationRequest{});
    }
};

TEST_F(ManagedTextTest, CharacterInfoMetricsAndCorners)
{
    CharacterInfo info{};
    // The rectangle's y is the glyph's top and its height is negative: the top is 12, the bottom
    // 12 - 14 = -2, and the pixel height comes back as a positive 14. The right edge is 1 + 8 = 9.
    info.vert = RovedEngine::Rect{1, 12, 8, -14};
    EXPECT_EQ(info.get_minX(), 1);
    EXPECT_EQ(info.get_maxX(), 9);
    EXPECT_EQ(info.get_maxY(), 12);
    EXPECT_EQ(info.get_minY(), -2);
    EXPECT_EQ(info.get_pixelHeight(), 14);
    // Together the two widths pin truncation toward zero: rounding would turn 7.9 into 8, and
    // flooring would turn -0.5 into -1.
    info.width = 7.9f;
    EXPECT_EQ(info.get_advance(), 7);
    info.width = -0.5f;
    EXPECT_EQ(info.get_advance(), 0);

    // A flipped glyph lies with its axes swapped in the texture: going from bottom left to bottom
    // right moves along v (0.2 + 0.03 = 0.23) while u stays at 0.1.
    info.uv = RovedEngine::Rect{0.1f, 0.2f, 0.05f, 0.03f};
    info.flipped = true;
    // Sums such as 0.1f + 0.05f are not exact in float, so the corners are compared with a small
    // tolerance.
    const auto near = [](RovedEngine::Vector2 a, float x, float y)
    { return std::fabs(a.x - x) < 1e-6f && std::fabs(a.y - y) < 1e-6f; };
    EXPECT_TRUE(near(info.get_uvBottomLeft(), 0.1f, 0.2f));
    EXPECT_TRUE(near(info.get_uvBottomRight(), 0.1f, 0.23f));
    EXPECT_TRUE(near(info.get_uvTopRight(), 0.15f, 0.23f));
    EXPECT_TRUE(near(info.get_uvTopLeft(), 0.15f, 0.2f));
    // Flipping exchanges the bottom right and top left corners; bottom left and top right have the
    // same formula either way, so the two that move are checked again.
    info.flipped = false;
    EXPECT_TRUE(near(info.get_uvBottomRight(), 0.15f, 0.2f));
    EXPECT_TRUE(near(info.get_uvTopLeft(), 0.1f, 0.23f));
}

TEST_F(ManagedTextTest, GlyphsAreInfoOnlyOnceRequested)
{
    TextRenderingPrivate::Font& native = DejaVu(16);
    // Set before any width is read, so the managed width and the engine's advance compared below
    // are both taken with this tracking in place.
    native.m_Tracking = 1.5f;
    RovedEngine::Font* font = Wrap(native);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->get_dynamic());
    EXPECT_EQ(font->get_fontSize(), 16);
    // HasCharacter answers before any glyph has been requested, unlike GetCharacterInfo below,
    // which fails until the character has been put in the texture.
    EXPECT_TRUE(font->HasCharacter(u' '));
    EXPECT_FALSE(font->HasCharacter(char16_t(31)));

    CharacterInfo info{};
    // A recognisable value shows that a failed lookup does not write to the caller's record; a
    // zero could not be told from a cleared one.
    info.index = -7;
    EXPECT_FALSE(font->GetCharacterInfo(u'Q', &info));
    EXPECT_EQ(info.index, -7); // left unchanged
    font->RequestCharactersInTexture(ri2var::StringNew("Q"), 0, RovedEngine::FontStyle::Normal);
    ASSERT_TRUE(font->GetCharacterInfo(u'Q', &info));
    EXPECT_EQ(info.index, int32_t(u'Q'));
    // The record reports the size as it was asked for, 0, and not the 16 it resolves to.
    EXPECT_EQ(info.size, 0);
    EXPECT_EQ(info.width, native.GetCharacterAdvance('Q', 0, 0, 1));
    EXPECT_GT(info.width, 0.0f);
    // Size 0 and the font's own size are the same glyph.
    CharacterInfo sized{};
    // Nothing was requested at 16 explicitly, so this lookup succeeds because the earlier request
    // at size 0 already covers it.
    ASSERT_TRUE(font->GetCharacterInfo(u'Q', &sized, 16, RovedEngine::FontStyle::Normal));
    EXPECT_EQ(sized.width, info.width);
}

TEST_F(ManagedTextTest, MaterialIsTheFontsDefaultMaterialOrNull)
{
    // SetUp maps the Font class alone; the material needs its own mapping before a managed wrapper
    // of the right class can be made for it.
    SetScriptingClassForClassID(ClassID::Material, ri2var::ClassOf<RovedEngine::Material>());
    TextRenderingPrivate::Font& native = DejaVu(16);
    RovedEngine::Font* font = Wrap(native);
    EXPECT_EQ(font->get_material(), nullptr);

    auto* material =
        static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    material->ResetToDefaults();
    native.m_DefaultMaterial = PPtr<Material>(material);
    RovedEngine::Material* managed = font->get_material();
    ASSERT_NE(managed, nullptr);
    // Both routes must give one managed object for the material, since managed code compares such
    // objects by identity.
    EXPECT_EQ(managed,
              reinterpret_cast<RovedEngine::Material*>(GetScriptingWrapperForInstanceID(material->GetInstanceID())));
    // The font's reference is cleared before the material is deleted, so the font is not left
    // pointing at a destroyed object.
    native.m_DefaultMaterial = PPtr<Material>();
    DeleteObject(material);
}

// A managed listener of font texture rebuilds.
struct RebuildListener : System::Object
{
    // The handler is static, so its results live in static fields. They outlast a test, which is
    // why the counter is reset before use.
    static inline int32_t s_Rebuilds;
    static inline RovedEngine::Font* s_Font;
    static void OnRebuilt(RovedEngine::Font* font)
    {
        ++s_Rebuilds;
        s_Font = font;
    }
    static void Describe(ri2var::ClassBuilder<RebuildListener>& c)
    {
        using Self = RebuildListener;
        c.Name("TextTests", "RebuildListener").RI2VAR_METHOD(OnRebuilt);
    }
};

TEST_F(ManagedTextTest, TextureRebuildsReachTheManagedEventOnce)
{
    TextRenderingPrivate::Font& native = DejaVu(64);
    RovedEngine::Font* font = Wrap(native);
    ri2var::ClassOf<RebuildListener>();
    auto* listener = ri2var::MakeDelegate<System::Action<RovedEngine::Font*>, &RebuildListener::OnRebuilt>();
    RovedEngine::Font::add_fontTextureRebuilt(listener);
    RebuildListener::s_Rebuilds = 0;
    // The range 'A' to 'z' holds 58 characters, including the six punctuation marks between the
    // two cases. At size 64 they make the texture grow past a height of 256.
    std::string many;
    for (char c = 'A'; c <= 'z'; ++c)
        many.push_back(c);
    // All the characters go in one request, and the test expects a single event for it, however
    // much the texture had to grow on the way.
    font->RequestCharactersInTexture(ri2var::StringNew(many.c_str()), 0, RovedEngine::FontStyle::Normal);
    // The event is static and would keep calling this listener in later tests, so it is removed
    // before the checks.
    RovedEngine::Font::remove_fontTextureRebuilt(listener);
    EXPECT_EQ(RebuildListener::s_Rebuilds, 1);
    EXPECT_EQ(RebuildListener::s_Font, font);
    EXPECT_GT(native.GetTextureHeight(), 256);
}

// The generator remembers its last text and settings and returns early when they match. Since both
// paths return true, the native result is wiped between the two calls: a count of 0 means the
// engine was skipped, 24 that it ran again.
TEST_F(ManagedTextTest, PopulateSkipsTheEngineForEqualSettings)
{
    RovedEngine::Font* font = Wrap(DejaVu(16));
    struct Case
    {
        const char* name;
        void (*change)(TextGenerationSettings&);
        bool cached;
    };
    const Case cases[] = {
        {"equal settings", [](TextGenerationSettings&) {}, true},
        {"only keepOverflowingCharacters differs",
         [](TextGenerationSettings& s) { s.keepOverflowingCharacters = true; }, true},
        {"scale within the tolerance", [](TextGenerationSettings& s) { s.scaleFactor += 1e-8f; }, true},
        {"another colour", [](TextGenerationSettings& s) { s.color.g = 0.5f; }, false},
        {"another size", [](TextGenerationSettings& s) { s.fontSize = 20; }, false},
        {"another anchor", [](TextGenerationSettings& s) { s.anchor = RovedEngine::TextAnchor::LowerRight; }, false},
    };
    for (const Case& c : cases)
    {
        // A new generator for each case keeps the remembered settings of one case from affecting
        // the next.
        auto* generator = ri2var::New<TextGenerator>();
        System::String* text = ri2var::StringNew("Hello");
        ASSERT_TRUE(generator->Populate(text, Settings(font))) << c.name;
        // Each character takes four vertices and the end of the text adds one more quad: (5 + 1) *
        // 4 = 24 for "Hello".
        EXPECT_EQ(generator->get_vertexCount(), 24) << c.name;
        ForgetNativeResult(generator);
        TextGenerationSettings changed = Settings(font);
        c.change(changed);
        // The text is a separately made string with the same content, so the match has to be by
        // value and not by reference.
        EXPECT_TRUE(generator->Populate(ri2var::StringNew("Hello"), changed)) << c.name;
        EXPECT_EQ(generator->get_vertexCount(), c.cached ? 0 : 24) << c.name;
        generator->Dispose();
    }
}

// The engine's populate call takes the scale before the line spacing and the
// vertical mode first: each setting must reach the engine as itself.
TEST_F(ManagedTextTest, SettingsReachTheEngineInItsArgumentOrder)
{
    RovedEngine::Font* font = Wrap(DejaVu(16));
    struct Case
    {
        const char* name;
        void (*change)(TextGenerationSettings&);
        // A negative value marks a dimension measured from the text, which is checked against an
        // upper bound instead of an exact number.
        float width, height;
    };
    const Case cases[] = {
        // Extents are scaled; wrapping at 300 keeps one line.
        {"scale 2, line spacing 1.5",
         [](TextGenerationSettings& s)
         {
             // Scale and spacing differ so that an exchange would show: the width is 300 * 2 plus
             // a 0.0001 margin added after scaling, whereas a scale of 1.5 would give about 450.
             s.scaleFactor = 2;
             s.lineSpacing = 1.5f;
         },
         600.0001f, 200.0001f},
        // Without a width limit the reported width is the text's own; the height stays.
        {"horizontal overflow with computed extents",
         [](TextGenerationSettings& s)
         {
             // If the two modes were exchanged on the way, the height would be the measured one
             // and the width would stay at 300.
             s.horizontalMode = RovedEngine::HorizontalWrapMode::Overflow;
             s.computeExtents = true;
         },
         -1, 100.0001f},
        // Without a height limit the reported height is the text's own; the width stays.
        {"vertical overflow with computed extents",
         [](TextGenerationSettings& s)
         {
             s.verticalMode = RovedEngine::VerticalWrapMode::Overflow;
             s.computeExtents = true;
         },
         300.0001f, -1},
    };
    for (const Case& c : cases)
    {
        auto* generator = ri2var::New<TextGenerator>();
        TextGenerationSettings settings = Settings(font);
        c.change(settings);
        ASSERT_TRUE(generator->Populate(ri2var::StringNew("Hello"), settings)) << c.name;
        const RovedEngine::Rect extents = generator->get_rectExtents();
        // The bounds lie well below the limits of 300 and 100 but above what one line of "Hello"
        // needs at size 16, so they tell a measured extent from a passed-through one.
        if (c.width >= 0)
            EXPECT_EQ(extents.width, c.width) << c.name;
        else
            EXPECT_LT(extents.width, 100.0f) << c.name;
        if (c.height >= 0)
            EXPECT_EQ(extents.height, c.height) << c.name;
        else
            EXPECT_LT(extents.height, 30.0f) << c.name;
        generator->Dispose();
    }

    // The line spacing multiplies the distance between baselines.
    auto lineDistance = [&](float lineSpacing)
    {
        auto* generator = ri2var::New<TextGenerator>();
        TextGenerationSettings settings = Settings(font);
        settings.lineSpacing = lineSpacing;
        generator->Populate(ri2var::StringNew("Hello\nHello"), settings);
        auto* lines = generator->get_lines();
        // Tops decrease down the page, so first minus second is positive. Any line count other
        // than two yields 0, which the check on the single distance then catches; an ASSERT cannot
        // be used in a lambda that returns a value.
        const float distance = lines->_size == 2 ? (*lines->_items)[0].top - (*lines->_items)[1].top : 0.0f;
        generator->Dispose();
        return distance;
    };
    const float single = lineDistance(1.0f);
    // This must stop the test: with a distance of 0 the comparison below would hold trivially.
    ASSERT_GT(single, 10.0f);
    EXPECT_NEAR(lineDistance(1.5f), single * 1.5f, 1.0f);
}

TEST_F(ManagedTextTest, StaticFontsDropSizeStyleAndBestFitWithOneWarning)
{
    RovedEngine::Font* font = Wrap(StaticFont({{'a', 8}, {' ', 4}}));
    auto* generator = ri2var::New<TextGenerator>();
    TextGenerationSettings settings = Settings(font);
    // Both the explicit size and best fit are things a static font cannot honour, and two matching
    // messages are expected for the one call.
    settings.fontSize = 12;
    settings.bestFit = true;
    LogCapture log;
    ASSERT_TRUE(generator->Populate(ri2var::StringNew("aa"), settings));
    EXPECT_EQ(log.CountContaining("only supported for dynamic fonts"), 2u);
    // The engine laid the text out at the font's own size: two 8-pixel glyphs.
    EXPECT_EQ(generator->get_rectExtents().width, 300.0001f);
    // The list has an entry for each of the two letters and one for the position after the last.
    EXPECT_EQ(generator->get_characters()->_size, 3);
    EXPECT_EQ((*generator->get_characters()->_items)[1].cursorPosition.x -
                  (*generator->get_characters()->_items)[0].cursorPosition.x,
              8.0f);
    log.Clear();
    // Repeating the call with the same text and settings must stay silent, so text that is
    // populated again unchanged does not fill the log.
    generator->Populate(ri2var::StringNew("aa"), settings);
    EXPECT_EQ(log.Count(), 0u);
    generator->Dispose();
}

TEST_F(ManagedTextTest, ResultListsAndCounts)
{
    RovedEngine::Font* font = Wrap(DejaVu(16));
    auto* generator = ri2var::New<TextGenerator>();
    ASSERT_TRUE(generator->Populate(ri2var::StringNew("ab c"), Settings(font)));
    auto* vertices = generator->get_vertices();
    // The space gets a quad too: four characters and the end make five quads, or 20 vertices. The
    // end is included in the character count of 5 but not in the visible count of 4.
    EXPECT_EQ(vertices->_size, 20);
    EXPECT_EQ(generator->get_vertices(), vertices);
    EXPECT_EQ(generator->get_lines()->_size, 1);
    EXPECT_EQ(generator->get_lineCount(), 1);
    EXPECT_EQ(generator->get_characterCount(), 5);
    EXPECT_EQ(generator->get_visibleCharacterCount(), 4);

    // A caller's list with room keeps its array.
    auto* list = ri2var::New<System::Collections::Generic::List<RovedEngine::UIVertex>>(100);
    ri2var::Array<RovedEngine::UIVertex>* items = list->_items;
    const int32_t version = list->_version;
    generator->GetVertices(list);
    EXPECT_EQ(list->_items, items);
    EXPECT_EQ(list->_size, 20);
    EXPECT_EQ(list->_version, version + 1);

    EXPECT_EQ(ManagedExceptionOf([&] { generator->GetVertices(nullptr); }),
              "System.ArgumentException: The results list cannot be null");
    generator->Dispose();
}

// The count is derived as vertices / 4 - 1, kept between 0 and the length of the last text. With
// "aa" laid out that is 12 / 4 - 1 = 2; with nine letters it is 40 / 4 - 1 = 9, cut to the 5 of
// "abcde".
TEST_F(ManagedTextTest, VisibleCharacterCount)
{
    TextRenderingPrivate::Font& font = StaticFont({{'a', 8}});
    struct Case
    {
        const char* lastText;
        const char* laidOut; // nullptr: nothing generated (0 vertices)
        int32_t visible;
    };
    const Case cases[] = {
        {"", "a", 0},
        {"abcde", nullptr, 0},     // the quotient -1 is clamped
        {"abcde", "aa", 2},        // 12 vertices
        {"abcde", "aaaaaaaaa", 5}, // 40 vertices, more than the text
    };
    auto* generator = ri2var::New<TextGenerator>();
    // The native result and the remembered text are set separately here, because a managed
    // Populate would keep them in step and the clamped cases could not arise.
    auto* native = static_cast<NativeTextGenerator*>(generator->m_Ptr);
    TextGenerationRequest request;
    request.horizontalOverflow = request.verticalOverflow = 1;
    for (const Case& c : cases)
    {
        native->Populate(c.laidOut != nullptr ? c.laidOut : "", c.laidOut != nullptr ? &font : nullptr, request);
        generator->m_LastText = ri2var::StringNew(c.lastText);
        EXPECT_EQ(generator->get_visibleCharacterCount(), c.visible) << c.lastText << " / " << c.laidOut;
    }
    // The native generator still holds the 40 vertices of the last case, so the 0 comes from the
    // missing text.
    generator->m_LastText = nullptr;
    EXPECT_EQ(generator->get_visibleCharacterCount(), 0);
    generator->Dispose();
}

TEST_F(ManagedTextTest, DisposingReleasesOnceAndLaterCallsRaise)
{
    auto* generator = ri2var::New<TextGenerator>();
    ASSERT_NE(generator->m_Ptr, nullptr);
    generator->Dispose();
    EXPECT_EQ(generator->m_Ptr, nullptr);
    generator->Dispose(); // nothing left to release
    // The cleared pointer turns use after disposal into a managed exception instead of a call on a
    // freed native object.
    EXPECT_EQ(ManagedExceptionOf([&] { generator->get_vertexCount(); }), "System.NullReferenceException: GetRef");
}

// The text module's shutdown frees the native halves that no release reached (a
// quit with canvases still up runs no finalizer): the managed halves are left
// without one, and their own release later finds nothing to free.
TEST_F(ManagedTextTest, TheModulesShutdownFreesTheGeneratorsLeftAndTheirReleaseFindsNothing)
{
    auto* kept = ri2var::New<TextGenerator>();
    auto* released = ri2var::New<TextGenerator>();
    // One generator is already gone before the shutdown runs, so the shutdown must cope with a
    // native half that was released earlier and not free it again.
    released->Dispose();
    ASSERT_NE(kept->m_Ptr, nullptr);
    ReleaseAllTextGenerators();
    // The shutdown reaches back into the managed object and clears its pointer; without that, the
    // Dispose below would free the native half a second time.
    EXPECT_EQ(kept->m_Ptr, nullptr);
    kept->Dispose();
    EXPECT_EQ(ManagedExceptionOf([&] { kept->get_vertexCount(); }), "System.NullReferenceException: GetRef");
    auto* later = ri2var::New<TextGenerator>();
    EXPECT_NE(later->m_Ptr, nullptr) << "generators made after it are as before";
    later->Dispose();
}
} // namespace
