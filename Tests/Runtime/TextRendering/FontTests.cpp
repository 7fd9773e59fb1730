/*
 * Follows fonts from stored bytes to finished vertices. The asset tests write a font or an older
 * layout to bytes, read it back, wake it and then ask for advances, scales and textures. The text
 * tests go on from there: glyph requests fill a cache and a texture whose uploads a recording
 * device counts, and layouts and generators turn text into quads that are compared with expected
 * values or a second generation. FreeType, the graphics capabilities and the recording device are
 * shared state, so tests that change them mostly put them back, and upload counters are cleared
 * just before the step being measured.
 */
#include "External/Platform/PlatformFont.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/TextRendering/NativeTextGenerator.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Runtime/TextRendering/TextTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>

using TextRenderingPrivate::CharacterInfo;
using TextRenderingPrivate::Font;

namespace
{
// ---- Font asset ----

// The stored layout of fonts before type version 5 (no descent) and, below
// version 4, of legacy grid fonts.
struct OlderFontLayout
{
    // Chooses the layout as well as being stored with it: 3 or less adds the grid fields in
    // Transfer, 4 leaves them out.
    int16_t version = 4;
    std::string name = "Old";
    int32_t asciiStartOffset = 0;
    float tracking = 1, lineSpacing = 15;
    int32_t characterSpacing = 0, characterPadding = 1, convertCase = 0;
    PPtr<Material> material;
    std::vector<CharacterInfo> rects;
    PPtr<Texture> texture;
    std::map<std::pair<uint16_t, uint16_t>, float> kerning;
    float pixelScale = 0.1f;
    bool gridFont = false;
    int32_t countX = 0, countY = 0;
    // Pairs of a cell index and an advance in cell widths. The entry {1, 0.5} makes the second
    // cell advance half a cell, and cells without an entry advance a whole one.
    std::vector<std::pair<int32_t, float>> perCharacterKerning;
    std::vector<uint8_t> fontData;
    float fontSize = 16, ascent = 12;

    // One function serves both the byte writer and the type tree builder, so the two agree on
    // names, order and padding. A field added or moved here changes both at once.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(tracking, "m_Tracking");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(characterSpacing, "m_CharacterSpacing");
        transfer.Transfer(characterPadding, "m_CharacterPadding");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(material, "m_DefaultMaterial");
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.Transfer(texture, "m_Texture");
        transfer.Transfer(kerning, "m_KerningValues");
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Align();
        if (version <= 3)
        {
            transfer.Transfer(gridFont, "m_GridFont");
            // The flag takes a single byte, so padding is needed before the integer counts. The
            // font bytes further down can have any length and are padded for the same reason.
            transfer.Align();
            transfer.Transfer(countX, "m_FontCountX");
            transfer.Transfer(countY, "m_FontCountY");
            transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
        }
        transfer.Transfer(fontData, "m_FontData");
        transfer.Align();
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(ascent, "m_Ascent");
    }
};

// Writes the old layout to bytes, describes it with a type tree made from the same object, and
// lets the converter carry the fields over to the current font. The font is returned as read: it
// isn't woken here, so a caller that needs values worked out on waking has to call AwakeAfterLoad
// itself.
Font& ConvertOlderFont(OlderFontLayout& older, Font& into)
{
    const std::vector<uint8_t> bytes = WriteStructBytes(older);
    const TypeTree tree = StructTypeTree(older, "Font");
    ConvertStructBytes(bytes, tree, into, "Font");
    return into;
}

// Keeps the fonts and textures made through its helpers in lists and deletes them after each test.
// Tests hold plain references to them, so they must not delete these objects themselves.
class FontAssetTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        EnsureSerializeTestSetup();
    }
    Font& NewFont()
    {
        auto* font =
            static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        // The object comes from the bare class factory with no stored data behind it, so its
        // fields are given their defaults before a test changes some of them.
        font->ResetToDefaults();
        m_Fonts.push_back(font);
        return *font;
    }
    void TearDown() override
    {
        // Fonts go before the textures they may refer to, and both go before the base class ends
        // its own setup.
        for (Font* font : m_Fonts)
            DeleteObject(font);
        for (Texture2D* texture : m_Textures)
            DeleteObject(texture);
        TextTest::TearDown();
    }
    Texture2D& NewTexture(int32_t width)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->ResetToDefaults();
        if (width > 0)
        {
            // This has to be an EXPECT: a fatal assertion returns without a value, which doesn't
            // compile in a function that returns a reference. A width of 0 skips the step and
            // leaves the texture without an image.
            EXPECT_TRUE(texture->InitTexture(width, width, kTexFormatAlpha8, 0, 1, 1));
        }
        m_Textures.push_back(texture);
        return *texture;
    }

    std::vector<Font*> m_Fonts;
    std::vector<Texture2D*> m_Textures;
};

TEST_F(FontAssetTest, CurrentFieldsRoundTrip)
{
    Font& font = NewFont();
    font.m_LineSpacing = 21;
    font.m_FontSize = 18;
    font.m_Tracking = 1.5f;
    font.m_CharacterSpacing = 2;
    font.m_CharacterPadding = 3;
    font.m_AsciiStartOffset = 32;
    font.m_PixelScale = 0.5f;
    font.m_Ascent = 15;
    font.m_Descent = -5;
    font.m_DefaultStyle = 2;
    font.m_FontRenderingMode = 1;
    font.m_FontNames = {"A", "B"};
    font.m_KerningValues[{'A', 'V'}] = -2;
    // The record is stored relative to the start offset set above: 'A' is 65, so with an offset of
    // 32 its index becomes 33. Its size, 18, equals the font size, which lets the lookup with size
    // 0 at the end find it.
    font.AddCharacterInfoEntry('A', Rectf{0.1f, 0.2f, 0.3f, 0.4f}, Rectf{1, 2, 3, -4}, 7, 18, 0, 1, true);
    const std::vector<uint8_t> bytes = WriteStructBytes(font);

    Font& read = NewFont();
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, read));
    EXPECT_EQ(read.m_LineSpacing, 21);
    EXPECT_EQ(read.m_FontSize, 18);
    EXPECT_EQ(read.m_Tracking, 1.5f);
    EXPECT_EQ(read.m_CharacterSpacing, 2);
    EXPECT_EQ(read.m_CharacterPadding, 3);
    EXPECT_EQ(read.m_AsciiStartOffset, 32);
    EXPECT_EQ(read.m_PixelScale, 0.5f);
    EXPECT_EQ(read.m_Ascent, 15);
    EXPECT_EQ(read.m_Descent, -5);
    EXPECT_EQ(read.m_DefaultStyle, 2u);
    EXPECT_EQ(read.m_FontRenderingMode, 1);
    // The names are copied into a plain vector of strings first, so the comparison doesn't depend
    // on the container the font keeps them in.
    EXPECT_EQ(std::vector<std::string>(read.m_FontNames.begin(), read.m_FontNames.end()),
              (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(read.m_KerningValues.size(), 1u);
    ASSERT_EQ(read.m_CharacterRects.size(), 1u);
    EXPECT_EQ(read.m_CharacterRects[0].index, 'A' - 32);
    EXPECT_EQ(read.m_CharacterRects[0].vert, (Rectf{1, 2, 3, -4}));
    EXPECT_EQ(read.m_CharacterRects[0].advance, 7);
    EXPECT_TRUE(read.m_CharacterRects[0].flipped);
    read.AwakeAfterLoad(kAwakeFromCode);
    // Tracking multiplies the stored advance: 7 * 1.5 gives 10.5. The lookup comes after the font
    // is woken, as it would for a loaded asset.
    EXPECT_EQ(read.GetCharacterAdvance('A', 0, 0, 1), 7 * 1.5f);
}

TEST_F(FontAssetTest, DynamicFontsWriteNoCharacterRects)
{
    Font& font = NewFont();
    font.AddCharacterInfoEntry('A', Rectf{}, Rectf{0, 1, 1, -1}, 5, 0, 0, 1, false);
    // The convert case doubles as the mark of a dynamic font. It is set after the record is added,
    // so the font does hold a record in memory at the time it is written.
    font.m_ConvertCase = TextRenderingPrivate::kDynamicFontConvertCase;
    const std::vector<uint8_t> bytes = WriteStructBytes(font);
    Font& read = NewFont();
    read.m_ConvertCase = TextRenderingPrivate::kDynamicFontConvertCase;
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, read));
    EXPECT_TRUE(read.m_CharacterRects.empty());
    EXPECT_TRUE(read.IsDynamic());
}

TEST_F(FontAssetTest, VersionFourDerivesTheDescent)
{
    OlderFontLayout older;
    Font& font = ConvertOlderFont(older, NewFont());
    EXPECT_EQ(font.m_Ascent, 12);
    EXPECT_EQ(font.m_LineSpacing, 15);
    // The descent isn't in the old data and comes from the other two metrics: ascent 12 minus line
    // spacing 15 gives -3, negative because it lies below the baseline.
    EXPECT_EQ(font.m_Descent, -3);
}

// The size is stored as a float but kept as an integer. Fractions are cut off, so 16.7 reads as
// 16, and a stored 0 is accepted without a message. NaN, infinity, negative values and 3.0e9,
// which is above the largest 32-bit integer, read as 0 with an error. Converting such an
// out-of-range float directly would be undefined in C++, so the range has to be checked first.
TEST_F(FontAssetTest, AStoredFontSizeThatIsNoPixelSizeReadsAsZeroWithAnError)
{
    const struct
    {
        float stored;
        int32_t read;
        bool reported;
    } cases[] = {
        {16.7f, 16, false},
        {0.0f, 0, false},
        {std::nanf(""), 0, true},
        {INFINITY, 0, true},
        {-3.0f, 0, true},
        {3.0e9f, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        OlderFontLayout older;
        older.fontSize = c.stored;
        LogCapture log;
        // Each row converts into a new font with its own log, so neither a size nor a message can
        // carry over from the row before.
        Font& font = ConvertOlderFont(older, NewFont());
        EXPECT_EQ(font.m_FontSize, c.read);
        EXPECT_EQ(log.Contains("Font 'Old' stores the font size"), c.reported);
    }
}

// The scale is the number of columns over the texture width: 16 / 256 = 0.0625, so a cell is 1 /
// 0.0625 = 16 pixels wide. It replaces the 0.1 stored in the old layout. The widths used give
// powers of two, which lets the floats be compared exactly.
TEST_F(FontAssetTest, GridFontsScaleByTheirTextureWidth)
{
    struct Case
    {
        int32_t countX, countY, textureWidth;
        size_t cells;
        float scale;
    };
    const Case cases[] = {
        {16, 16, 256, 256, 0.0625f},
        {4, 4, 0, 16, 1.0f},                // no texture width: unit scale, no division by zero
        {100000, 100000, 256, 65536, 0.0f}, // a huge grid is capped
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        OlderFontLayout older;
        older.version = 3;
        older.gridFont = true;
        older.countX = c.countX;
        older.countY = c.countY;
        older.perCharacterKerning = {{1, 0.5f}};
        Font& font = ConvertOlderFont(older, NewFont());
        EXPECT_EQ(font.m_CharacterRects.size(), c.cells) << c.countX;
        // The product is taken in size_t because 100000 * 100000 is 10000000000, too large for a
        // 32-bit integer. The capped row ends here after checking that exactly one message was
        // logged.
        if (c.cells < size_t(c.countX) * size_t(c.countY))
        {
            EXPECT_EQ(log.Count(), 1u);
            continue;
        }
        // The texture must be in place before the font is woken, since the scale is worked out
        // then from its width.
        if (c.textureWidth > 0)
            font.m_Texture = PPtr<Texture>(&NewTexture(c.textureWidth));
        font.AwakeAfterLoad(kAwakeFromCode);
        EXPECT_EQ(font.m_PixelScale, c.scale) << c.countX;
        EXPECT_EQ(font.m_CharacterRects[0].vert, (Rectf{0, 0, 1 / c.scale, -1 / c.scale})) << c.countX;
        // Cell 1 has the kerning entry 0.5 and advances 0.5 / 0.0625 = 8 pixels. Cell 2 has none
        // and advances the full 16.
        EXPECT_EQ(font.m_CharacterRects[1].advance, 0.5f / c.scale) << c.countX;
        EXPECT_EQ(font.m_CharacterRects[2].advance, 1.0f / c.scale) << c.countX;
    }
}

TEST_F(FontAssetTest, StaticLookupsFollowCaseConversionAndWarnOnOverrides)
{
    // The two advances differ, so the result tells which record was used. With tracking 1.5, 'A'
    // gives 15 and 'a' gives 9; convert case 1 sends 'a' to 'A' and 2 does the reverse. A code
    // without a record, such as 'B', gives 0.
    Font& font = StaticFont({{'A', 10}, {'a', 6}});
    font.m_Tracking = 1.5f;
    EXPECT_EQ(font.GetCharacterAdvance('A', 0, 0, 1), 15.0f);
    EXPECT_EQ(font.GetCharacterAdvance('B', 0, 0, 1), 0.0f);
    font.m_ConvertCase = 1;
    EXPECT_EQ(font.GetCharacterAdvance('a', 0, 0, 1), 15.0f);
    font.m_ConvertCase = 2;
    EXPECT_EQ(font.GetCharacterAdvance('A', 0, 0, 1), 9.0f);
    font.m_ConvertCase = 0;
    LogCapture log;
    // Asking a static font for size 17 doesn't fall back to the record it has: the advance is 0
    // and a warning is logged.
    EXPECT_EQ(font.GetCharacterAdvance('A', 17, 0, 1), 0.0f);
    EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
}

// The lookup key: sizes above the largest are looked up at it, converted codes
// keep only their low byte read as a signed one, and the start offset moves
// every code.
TEST_F(FontAssetTest, LookupKeysClampTheSizeAndReduceConvertedCodes)
{
    struct Case
    {
        int32_t convertCase, startOffset, storedCode, storedSize, askedCode, askedSize;
        float advance; // 0: not found
    };
    // The code 0x00E9 is 233. Its low byte read as signed is 233 - 256 = -23, which is why the
    // converted rows store -23 and the unconverted row stores the whole code. With the offset 32,
    // 'A' becomes 33 both when stored and when asked, while 'B' becomes 34 and misses.
    const Case cases[] = {
        {-2, 0, 'A', 500, 'A', 900, 7},   // 900 is looked up as 500
        {-2, 0, 'A', 500, 'A', 499, 0},   // ...and 499 is another size
        {1, 0, -23, 16, 0x00E9, 0, 7},    // upper-casing keeps the low byte, signed
        {2, 0, -23, 16, 0x00E9, 0, 7},    // so does lower-casing
        {0, 0, 0x00E9, 16, 0x00E9, 0, 7}, // no conversion: the whole code
        {0, 32, 'A', 16, 'A', 0, 7},      // records and lookups both subtract the offset
        {0, 32, 'A', 16, 'B', 0, 0},
    };
    for (const Case& c : cases)
    {
        Font& font = NewFont();
        // An asked size of 0 stands for this size, so those rows match records stored at 16.
        font.m_FontSize = 16;
        font.m_ConvertCase = c.convertCase;
        font.m_AsciiStartOffset = c.startOffset;
        // Rows that expect no match still store an advance of 7. A lookup that wrongly found the
        // record would then return 7 instead of 0.
        font.AddCharacterInfoEntry(c.storedCode, Rectf{}, Rectf{0, 10, 5, -10}, c.advance == 0 ? 7 : c.advance,
                                   c.storedSize, 0, 1.0f, false);
        EXPECT_EQ(font.GetCharacterAdvance(c.askedCode, c.askedSize, 0, 1.0f), c.advance)
            << c.convertCase << " " << c.storedCode << " asked " << c.askedCode << " at " << c.askedSize;
    }
}

// A dynamic font has every printable code without looking; a static one only
// what its table holds.
TEST_F(FontAssetTest, DynamicFontsHaveEveryCodeFromTheSpaceOn)
{
    Font& dynamic = NewFont();
    dynamic.m_ConvertCase = TextRenderingPrivate::kDynamicFontConvertCase;
    // Codes 31 and 32 sit on either side of the limit: control codes are refused and the space is
    // the first code accepted.
    EXPECT_FALSE(dynamic.HasCharacter(31));
    EXPECT_TRUE(dynamic.HasCharacter(32));
    EXPECT_TRUE(dynamic.HasCharacter(0x4E00)) << "no face is asked";
    Font& fixed = StaticFont({{'a', 8}});
    EXPECT_TRUE(fixed.HasCharacter('a'));
    EXPECT_FALSE(fixed.HasCharacter('b'));
}

// The glyph texture is the font's own, else its material's main texture.
TEST_F(FontAssetTest, TheTextureIsTheFontsOwnOrItsMaterialsMainTexture)
{
    Font& font = NewFont();
    EXPECT_EQ(font.GetTexture(), 0);
    // This material isn't in the fixture's lists, so the test deletes it itself at the end.
    auto* material =
        static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    material->ResetToDefaults();
    font.m_DefaultMaterial = PPtr<Material>(material);
    EXPECT_EQ(font.GetTexture(), 0) << "a material without a main texture";
    Texture2D& main = NewTexture(16);
    // A material without a shader keeps the textures it was saved with.
    material->GetSavedProperties().m_TexEnvs[FastPropertyName::GetID("_MainTex")] = RovedTexEnv{};
    material->SetTexture(FastPropertyName::GetID("_MainTex"), &main);
    EXPECT_EQ(font.GetTexture(), main.GetInstanceID());
    Texture2D& own = NewTexture(32);
    // The material still has its main texture at this point, so the result shows that the font's
    // own texture takes precedence.
    font.m_Texture = PPtr<Texture>(&own);
    EXPECT_EQ(font.GetTexture(), own.GetInstanceID());
    // The font lives until the fixture is torn down, so its reference is cleared before the
    // material it names is deleted.
    font.m_DefaultMaterial = PPtr<Material>();
    DeleteObject(material);
}

// An imported dynamic font always names a face; one without names uses "Arial".
TEST_F(FontAssetTest, ADynamicFontWithoutNamesUsesArialWithAnError)
{
    Font& font = NewFont();
    font.m_ConvertCase = TextRenderingPrivate::kDynamicFontConvertCase;
    font.m_Ascent = 12; // no face is needed for the metrics
    LogCapture log;
    // Waking the font is what notices the empty name list, logs the error and puts in the one
    // fallback name.
    font.AwakeAfterLoad(kAwakeFromCode);
    EXPECT_TRUE(log.Contains("Font does not contain font names!"));
    ASSERT_EQ(font.m_FontNames.size(), 1u);
    EXPECT_EQ(font.m_FontNames[0], "Arial");
}

// ---- Faces ----

TEST_F(TextTest, BoldIsOpenedFromTheInstalledBoldFace)
{
    Font& font = DejaVu(16);
    TextRenderingPrivate::RenderedGlyph glyph;
    ASSERT_TRUE(font.RenderGlyph('A', 16, 1, TextRenderingPrivate::kStyleBold, glyph));
    // FreeType's own style name and flag are read from the face that serves the bold 'A'. They
    // show that a real bold face was opened, not the regular one with thickened outlines.
    FT_Face face = font.GetFaceForCharacter(TextRenderingPrivate::kStyleBold, 'A');
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->style_name, "Bold");
    EXPECT_NE(face->style_flags & FT_STYLE_FLAG_BOLD, 0);
}

TEST_F(TextTest, UnknownFamiliesAreAskedOfThePlatformOnce)
{
    Font& font = DejaVu(16, {"No Such Family Here"});
    // The counter isn't reset by the test, so values are compared with each other and not with
    // fixed numbers. The first two renders may ask the platform about names; the third repeats the
    // first character and must add no query. The last check allows equality, because the names may
    // have been looked up already.
    const int32_t before = TextRenderingPrivate::GetPlatformFontQueryCount();
    TextRenderingPrivate::RenderedGlyph glyph;
    font.RenderGlyph(0x4E16, 16, 1, 0, glyph); // looks through every name
    font.RenderGlyph(0x754C, 16, 1, 0, glyph);
    const int32_t afterTwo = TextRenderingPrivate::GetPlatformFontQueryCount();
    font.RenderGlyph(0x4E16, 16, 1, 0, glyph);
    EXPECT_EQ(TextRenderingPrivate::GetPlatformFontQueryCount(), afterTwo);
    EXPECT_GE(afterTwo, before);
}

TEST_F(TextTest, BadFontBytesAreReported)
{
    LogCapture log;
    // A hundred equal bytes are no font file. Creation still returns a font object, which keeps
    // the given name and has to be destroyed like a working one.
    Font* font = TextRenderingPrivate::CreateDynamicFont(std::vector<uint8_t>(100, 7), 16, {"Broken"});
    EXPECT_TRUE(log.Contains("Failed to load font from memory"));
    // The unreadable bytes add no family of their own to the names.
    EXPECT_EQ(font->m_FontNames[0], "Broken");
    TextRenderingPrivate::DestroyDynamicFont(font);
}

TEST_F(TextTest, MixedLatinAndJapaneseFindAFaceForEveryCharacter)
{
    Font& font = DejaVu(16);
    const std::u16string text = u"Hello, 世界";
    // Both Japanese characters take a single UTF-16 unit, so the index of a unit is also the index
    // of its advance. The space is left out of the loop.
    const std::vector<uint16_t> units(text.begin(), text.end());
    TextLayoutSettings settings;
    settings.size = 16;
    LaidOutText laid(font, units, settings);
    for (size_t i = 0; i < units.size(); ++i)
    {
        if (units[i] == ' ')
            continue;
        EXPECT_GT(laid.layout->GetAdvances()[i], 0.0f) << i;
    }
    FT_Face latin = font.GetFaceForCharacter(0, 'H');
    FT_Face japanese = font.GetFaceForCharacter(0, 0x4E16);
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(japanese, nullptr);
    EXPECT_STREQ(latin->family_name, "DejaVu Sans");
    // The test asks just for a family other than DejaVu Sans, since which Japanese font answers
    // depends on what is installed.
    EXPECT_STRNE(japanese->family_name, "DejaVu Sans");
}

// ---- Glyph cache ----

TEST_F(TextTest, RepeatedRequestsAddNothing)
{
    Font& font = DejaVu(16);
    EXPECT_EQ(font.GetBlockSize(), 128);
    EXPECT_EQ(font.GetTextureWidth(), 256);
    const std::vector<uint16_t> ab = Utf16("AB");
    ASSERT_TRUE(font.RequestCharacters(ab.data(), ab.size(), 0, 0, nullptr, 1));
    const size_t cached = font.GetCharacterCache().size();
    // The counters are cleared after the first request, so any upload seen below would come from
    // the repeated one.
    device.subUploads.clear();
    device.fullUploads = 0;
    ASSERT_TRUE(font.RequestCharacters(ab.data(), ab.size(), 0, 0, nullptr, 1));
    EXPECT_EQ(font.GetCharacterCache().size(), cached);
    EXPECT_TRUE(device.subUploads.empty());
    EXPECT_EQ(device.fullUploads, 0);
    // Codes below the space have nothing to draw. The request still succeeds and the cache keeps
    // its size.
    const std::vector<uint16_t> control = {1, 9, 31};
    EXPECT_TRUE(font.RequestCharacters(control.data(), control.size(), 0, 0, nullptr, 1));
    EXPECT_EQ(font.GetCharacterCache().size(), cached);
}

// The capabilities choose how glyphs reach the texture: each as its own device
// upload, or into the texture's own (readable) image, uploaded whole after the
// request.
TEST_F(TextTest, TheCapabilitiesChooseDeviceOrCPUGlyphUpdates)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool saved = caps.updatesFontTexturesOnCPU;
    for (const bool onCPU : {false, true})
    {
        // The flag is set before the font is made, because it decides whether the font's texture
        // keeps a readable image.
        caps.updatesFontTexturesOnCPU = onCPU;
        device.subUploads.clear();
        device.fullUploads = 0;
        Font& font = DejaVu(16 + int32_t(onCPU));
        const std::vector<uint16_t> ab = Utf16("AB");
        ASSERT_TRUE(font.RequestCharacters(ab.data(), ab.size(), 0, 0, nullptr, 1));
        auto* texture = dynamic_cast<Texture2D*>(font.GetTextureObject());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->IsReadable(), onCPU);
        if (onCPU)
        {
            ImageReference image;
            ASSERT_TRUE(texture->GetWriteImageReference(image, 0, 0));
            EXPECT_TRUE(device.subUploads.empty());
            EXPECT_EQ(device.fullUploads, 2) << "the cleared texture, then the texture with the glyphs";
            // Counts the pixels that aren't zero. The texture starts cleared, so any such pixel
            // was drawn by a glyph.
            int32_t inked = 0;
            for (int32_t y = 0; y < image.height; ++y)
                for (int32_t x = 0; x < image.width; ++x)
                    inked += image.GetRow(y)[x] != 0 ? 1 : 0;
            EXPECT_GT(inked, 0) << "the glyphs are in the texture's image";
        }
        else
        {
            // Two letters make three partial uploads: one that clears the texture and one for each
            // of 'A' and 'B'.
            EXPECT_EQ(device.subUploads.size(), 3u) << "the cleared texture, then one upload per glyph";
            EXPECT_EQ(device.fullUploads, 1);
        }
        // A reload of every texture: glyphs kept only on the device are neither
        // unloaded nor overwritten by the texture's cleared image.
        const int32_t uploads = device.fullUploads;
        // Plays through a device reload. In CPU mode the image holds the glyphs and is uploaded
        // again; in device mode the upload call must do nothing, since the image there has no
        // glyphs and would wipe them.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
        EXPECT_EQ(device.fullUploads > uploads, onCPU) << "uploaded again from its image only in CPU mode";
    }
    caps.updatesFontTexturesOnCPU = saved;
}

// A reset clears the glyph texture with one upload of zeros; the texture itself
// is made anew only on the devices that lose its contents, or at a new size.
TEST_F(TextTest, AResetMakesTheTextureAnewOnlyWhereTheDeviceLosesItOrAtANewSize)
{
    Font& font = DejaVu(16);
    struct Case
    {
        int32_t renderer;
        bool grow;
        int32_t fullUploads;
    };
    // The rows run in order on one font. The first and last use the same renderer and differ in
    // growth alone: without it no full upload happens, with it there is one. Growth comes last
    // because the font stays larger afterwards.
    const Case cases[] = {{4, false, 0}, {8, false, 1}, {11, false, 1}, {16, false, 1}, {17, false, 1}, {4, true, 1}};
    for (const Case& c : cases)
    {
        device.SetRenderer(c.renderer);
        if (c.grow)
            font.GrowTexture(16);
        // Cleared after the growth step, so the counts belong to the reset alone.
        device.fullUploads = 0;
        device.subUploads.clear();
        ASSERT_TRUE(font.ResetCachedTexture());
        EXPECT_EQ(device.fullUploads, c.fullUploads) << c.renderer << (c.grow ? " grown" : "");
        ASSERT_EQ(device.subUploads.size(), 1u) << "the clear";
        // The clear has to cover the whole texture at its current size, including the part added
        // by growth, or old pixels would remain around new glyphs.
        EXPECT_EQ(device.subUploads[0].width, font.GetTextureWidth());
        EXPECT_EQ(device.subUploads[0].height, font.GetTextureHeight());
    }
    device.SetRenderer(4);
}

TEST_F(TextTest, WideGlyphsAreStoredFlipped)
{
    Font& font = DejaVu(16);
    // An em dash is much wider than it is tall, which makes it a glyph that is turned for packing.
    const uint16_t dash = 0x2014;
    ASSERT_TRUE(font.RequestCharacters(&dash, 1, 0, 0, nullptr, 1));
    Rectf vert, uv;
    bool flipped = false;
    font.GetCharacterInfo(dash, 0, 0, 1, vert, uv, flipped);
    EXPECT_TRUE(flipped);
    // The negative height in the texture rectangle goes with the flipped flag. The vertex
    // rectangle is not turned: its height is negative by convention, so it is negated before being
    // compared with the width.
    EXPECT_LT(uv.height, 0.0f);
    EXPECT_GT(vert.width, -vert.height);
}

// Counts calls of the rebuild callback. It lives outside the test because the callback captures
// nothing, and it is set to 0 before use.
int32_t gRebuiltNotifications = 0;

TEST_F(TextTest, OverflowGrowsTheTextureAndNotifiesOnce)
{
    Font& font = DejaVu(64);
    gRebuiltNotifications = 0;
    TextRenderingPrivate::SetFontRebuiltNotifyFunction([](Font&) { ++gRebuiltNotifications; });
    std::vector<uint16_t> many;
    // From 'A' (65) to 'z' (122) are 58 codes, including the punctuation between the two
    // alphabets. At size 64 they don't fit a 256 by 256 texture.
    for (uint16_t c = 'A'; c <= 'z'; ++c)
        many.push_back(c);
    ASSERT_TRUE(font.RequestCharacters(many.data(), many.size(), 0, 0, nullptr, 1));
    EXPECT_GT(int64_t(font.GetTextureWidth()) * font.GetTextureHeight(), 256 * 256);
    // One request gives one notification, however many growth steps it took. The loop after it
    // checks that glyphs packed before the growth are still in the cache.
    EXPECT_EQ(gRebuiltNotifications, 1);
    for (uint16_t c : many)
        EXPECT_TRUE(font.HasCharacterInCache(c, 0, 0, 1)) << c;
    // Growth alternates: the height doubles first.
    EXPECT_GE(font.GetTextureHeight(), font.GetTextureWidth());
}

TEST_F(TextTest, TexturesBeyondTheDeviceLimitAreRefused)
{
    // Lowered before the font is made so that the limit is reached quickly. The same number
    // appears in the expected message.
    GetGraphicsCapabilities().maxTextureSize = 2048;
    Font& font = DejaVu(300);
    LogCapture log;
    std::vector<uint16_t> many;
    // About 300 by 300 pixels for each of 400 characters is some 36 million pixels, while a 2048
    // by 2048 texture holds about 4 million, so the request can't succeed.
    for (uint16_t c = 0x4E00; c < 0x4E00 + 400; ++c)
        many.push_back(c);
    EXPECT_FALSE(font.RequestCharacters(many.data(), many.size(), 0, 0, nullptr, 1));
    EXPECT_TRUE(log.Contains("Failed to update dynamic font (DejaVu Sans) texture; all the needed characters do not "
                             "fit onto a single texture (max size 2048). Try using less text or a smaller font size."));
    // The texture grew to the limit in both directions before the request was given up.
    EXPECT_EQ(font.GetTextureWidth(), 2048);
    EXPECT_EQ(font.GetTextureHeight(), 2048);
}

// ---- Generator ----

TEST_F(TextTest, PopulateGivesACharacterPerCodeUnitPlusTheEnd)
{
    Font& font = DejaVu(16);
    NativeTextGenerator generator;
    TextGenerationRequest request;
    request.extents = Vector2f{500, 100};
    request.fontSize = 16;
    generator.Populate("Hello", &font, request);
    ASSERT_TRUE(generator.IsPopulated());
    // Five letters and the end make 6 characters, and 4 vertices for each make 24.
    EXPECT_EQ(generator.GetCharacters().size(), 6u);
    EXPECT_EQ(generator.GetVertexCount(), 24);
    EXPECT_EQ(generator.GetLines().size(), 1u);

    // A null font doesn't leave the earlier result standing: the generator drops it and counts as
    // not populated.
    generator.Populate("Hello", nullptr, request);
    EXPECT_FALSE(generator.IsPopulated());
}

// A generator asked again for the same text keeps its results only while they
// are what a fresh generation would give.
TEST_F(TextTest, RepeatedPopulatesMatchAFreshGeneration)
{
    Font& font = DejaVu(16);
    TextGenerationRequest request;
    request.extents = Vector2f{120, 100};
    request.fontSize = 16;
    request.richText = true;
    const std::string text = "Hello <b>there</b>, <color=red>world</color>";
    struct Case
    {
        const char* name;
        std::function<void(TextGenerationRequest&)> change;
    };
    // Each change runs between two generations by the same generator. Some rows alter the font and
    // its texture behind the generator's back, others alter the request. Font changes stay in
    // force for later rows, which does no harm because the reference generation uses the same
    // font.
    const Case cases[] = {
        {"nothing changed", [](TextGenerationRequest&) {}},
        // Other glyphs are packed first: every glyph of the text moves.
        {"texture reset, other text first",
         [&](TextGenerationRequest&)
         {
             font.ResetCachedTexture();
             const std::vector<uint16_t> other = Utf16("QZXJKVWqzxjkvw0123456789");
             font.RequestCharacters(other.data(), other.size(), 16, 0, nullptr, 1);
         }},
        {"glyphs added by other text",
         [&](TextGenerationRequest&)
         {
             const std::vector<uint16_t> other = Utf16("%&#@");
             font.RequestCharacters(other.data(), other.size(), 16, 0, nullptr, 1);
         }},
        {"ascent changed", [&](TextGenerationRequest&) { font.m_Ascent += 3; }},
        {"colour changed",
         [](TextGenerationRequest& r) {
             r.color = ColorRGBA8{10, 20, 30, 255};
         }},
        {"size changed", [](TextGenerationRequest& r) { r.fontSize = 20; }},
    };
    for (const Case& c : cases)
    {
        NativeTextGenerator generator;
        TextGenerationRequest changed = request;
        generator.Populate(text, &font, changed);
        c.change(changed);
        generator.Populate(text, &font, changed);
        // The reference is made last, after every change to the font, so it shows what the current
        // texture and metrics give. Positions, texture coordinates and colours must all match it
        // exactly.
        NativeTextGenerator fresh;
        fresh.Populate(text, &font, changed);
        ASSERT_TRUE(generator.IsPopulated()) << c.name;
        ASSERT_EQ(generator.GetVertexCount(), fresh.GetVertexCount()) << c.name;
        for (int32_t v = 0; v < fresh.GetVertexCount(); ++v)
        {
            const UIVertex& a = generator.GetVertices()[size_t(v)];
            const UIVertex& b = fresh.GetVertices()[size_t(v)];
            ASSERT_TRUE(a.position == b.position && a.uv0 == b.uv0 && a.color == b.color) << c.name << ", vertex " << v;
        }
        ASSERT_EQ(generator.GetLines().size(), fresh.GetLines().size()) << c.name;
        for (size_t l = 0; l < fresh.GetLines().size(); ++l)
            EXPECT_EQ(generator.GetLines()[l].topY, fresh.GetLines()[l].topY) << c.name;
    }
}

// The generator's vertices are the layout's, moved to the rect by the pivot
// offset of the finished block and flipped to y up, bit for bit: whether the
// block came out where the lines were placed as they were laid or not.
TEST_F(TextTest, GeneratedVerticesAreTheLayoutsMovedToTheRectYUp)
{
    Font& font = DejaVu(16);
    const std::string text = "First <size=24>big</size> line, <b>bold</b> words wrapping at the width\n"
                             "<color=#ff8000>orange</color> <i>slanted</i>\tafter a tab; and a last line.";
    struct Case
    {
        const char* name;
        std::function<void(TextGenerationRequest&)> change;
    };
    const Case cases[] = {
        {"upper left", [](TextGenerationRequest&) {}},
        {"upper left, centred pivot", [](TextGenerationRequest& r) { r.pivot = Vector2f{0.5f, 0.5f}; }},
        {"upper right", [](TextGenerationRequest& r) { r.anchor = 2; }},
        {"middle centre", [](TextGenerationRequest& r) { r.anchor = 4; }},
        {"lower right, pivot at the corner",
         [](TextGenerationRequest& r)
         {
             r.anchor = 8;
             r.pivot = Vector2f{1.0f, 1.0f};
         }},
        {"aligned by geometry", [](TextGenerationRequest& r) { r.alignByGeometry = true; }},
        {"lines climbing above the first", [](TextGenerationRequest& r) { r.lineSpacing = -1.0f; }},
        {"lines cut at the height", [](TextGenerationRequest& r) { r.extents.y = 45.0f; }},
        {"bounds from the block",
         [](TextGenerationRequest& r)
         {
             r.updateBounds = true;
             r.horizontalOverflow = r.verticalOverflow = 1;
         }},
    };
    for (const Case& c : cases)
    {
        TextGenerationRequest request;
        request.extents = Vector2f{181.0f, 300.0f};
        request.fontSize = 16;
        request.richText = true;
        request.pivot = Vector2f{0.25f, 0.75f};
        c.change(request);
        NativeTextGenerator generator;
        generator.Populate(text, &font, request);
        ASSERT_TRUE(generator.IsPopulated()) << c.name;

        const std::vector<uint16_t> utf16 = Utf16(text);
        // The small margin must equal the generator's own, so that both wrap and cut at the same
        // place. It lets text exactly as wide as the rect still fit.
        const float w = request.extents.x + 0.0001f, h = request.extents.y + 0.0001f;
        TextLayoutSettings settings;
        settings.size = request.fontSize;
        settings.lineSpacing = request.lineSpacing;
        settings.richText = true;
        // An overflow mode of 1 removes the limit in that direction, so lines neither wrap at the
        // width nor are cut at the height.
        settings.width = request.horizontalOverflow == 1 ? FLT_MAX : w;
        settings.height = request.verticalOverflow == 1 ? FLT_MAX : h;
        // Anchors count through a grid of three columns row by row, so the remainder is the
        // column: 2 gives 2 (right), 4 gives 1 (centre) and 8 gives 2 (right).
        settings.alignment = request.anchor % 3;
        settings.pixelCorrect = true;
        settings.alignByGeometry = request.alignByGeometry;
        const LaidOutText laid(font, utf16, settings);
        const Rectf block = laid.layout->GetBlockRect();
        // The offset needs the finished block, so it is computed after the layout. With updated
        // bounds the block's own size takes the place of the rect's.
        const Vector3f offset = ComputeTextPivotOffset(request.updateBounds ? block.width : w,
                                                       request.updateBounds ? block.height : h, block, request.anchor,
                                                       request.pivot, true);
        const int32_t count = laid.layout->GetVertexCount();
        ASSERT_EQ(generator.GetVertexCount(), count) << c.name;
        for (int32_t v = 0; v < count; ++v)
        {
            const Vector3f raw = laid.vertices[size_t(v)].position;
            // The offset is added while y still points down, and the sum is negated after that. A
            // y of 5 with an offset of 10 becomes -15; negating first would give 5.
            const float expected[3] = {raw.x + offset.x, -(raw.y + offset.y), raw.z + offset.z};
            const UIVertex& got = generator.GetVertices()[size_t(v)];
            // Comparing bytes allows no tolerance and even tells 0 from -0, so the generator has
            // to do the same float operations in the same order.
            ASSERT_EQ(std::memcmp(&got.position, expected, sizeof(expected)), 0)
                << c.name << ", vertex " << v << ": " << got.position.x << ", " << got.position.y << " for "
                << expected[0] << ", " << expected[1];
            ASSERT_TRUE(got.uv0 == laid.vertices[size_t(v)].uv0 && got.color == laid.vertices[size_t(v)].color)
                << c.name << ", vertex " << v;
        }
    }
}

// What a generation reports, it reports again when asked again.
TEST_F(TextTest, RepeatedPopulatesLogAgain)
{
    Font& font = DejaVu(16);
    TextGenerationRequest request;
    request.horizontalOverflow = request.verticalOverflow = 1;
    request.richText = true;
    struct Case
    {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {std::string(20000, 'a'), "String too long for TextMeshGenerator. Cutting off characters."},
        {"<material=9>x</material>", "Only 8 materials are allowed per TextMesh."},
    };
    for (const Case& c : cases)
    {
        NativeTextGenerator generator;
        LogCapture log;
        // The second call has the same text and request, so a generator that simply kept its
        // result would log once. Two messages show that a generation which reported something is
        // run again.
        generator.Populate(c.text, &font, request);
        generator.Populate(c.text, &font, request);
        EXPECT_EQ(log.CountContaining(c.message), 2u) << c.message;
    }
}

TEST_F(TextTest, BestFitSettlesOnTheLargestSizeThatFits)
{
    Font& font = DejaVu(14);
    NativeTextGenerator generator;
    TextGenerationRequest request;
    request.extents = Vector2f{200, 30};
    request.fontSize = 14;
    request.bestFit = true;
    request.minSize = 10;
    request.maxSize = 40;
    generator.Populate("Best fit", &font, request);
    const int32_t size = generator.GetBestFitSize();
    EXPECT_GE(size, 14);
    EXPECT_LT(size, 40);
    // Lays the text out directly at one size, without the generator's search, and returns whether
    // it fitted the rect.
    const auto fitsAt = [&](int32_t at)
    {
        // Eight characters and the end need 36 vertices, so 40 are enough.
        std::vector<UIVertex> vertices(40);
        const std::vector<uint16_t> text = Utf16("Best fit");
        TextLayoutSettings settings;
        settings.size = at;
        settings.width = 200.0001f;
        settings.height = 30.0001f;
        settings.pixelCorrect = true;
        TextLayout layout(vertices, text.data(), text.size(), font, settings);
        // Preparing comes before generating, and the result of the generation is the answer to
        // whether the text fits.
        layout.Prepare();
        return layout.Generate();
    };
    EXPECT_TRUE(fitsAt(size));
    // Fitting at the chosen size and failing one above it shows that the search stopped exactly at
    // the edge.
    EXPECT_FALSE(fitsAt(size + 1));
}
} // namespace

namespace
{
TEST_F(TextTest, BoldTagsRequestAndLayBoldGlyphs)
{
    Font& font = DejaVu(16);
    TextLayoutSettings settings;
    settings.size = 16;
    settings.richText = true;
    // The tag opens with a capital letter and closes with a small one, so tag names have to match
    // without regard to case.
    LaidOutText laid(font, Utf16("<B>x</b>x"), settings);
    EXPECT_TRUE(font.HasCharacterInCache('x', 16, TextRenderingPrivate::kStyleBold, 1));
    EXPECT_TRUE(font.HasCharacterInCache('x', 16, 0, 1));
    // Synthetic bold is wider than the plain glyph.
    const float boldWidth = laid.vertices[3 * 4 + 1].position.x - laid.vertices[3 * 4].position.x;
    const float plainWidth = laid.vertices[8 * 4 + 1].position.x - laid.vertices[8 * 4].position.x;
    EXPECT_GT(boldWidth, plainWidth);
}
} // namespace

namespace
{
// Faces read the font bytes in place: a read that replaces the bytes must not
// leave faces pointing into the freed ones.
TEST_F(FontAssetTest, ReadingNewFontBytesClosesTheFacesFirst)
{
    Font& written = DejaVu(16);
    const std::vector<uint8_t> bytes = WriteStructBytes(written);
    Font& font = DejaVu(16);
    ASSERT_FALSE(font.GetFaceMap().empty());
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, font));
    // Checked between reading and waking: the read itself must have closed the faces, not the
    // waking that follows.
    EXPECT_TRUE(font.GetFaceMap().empty());
    font.AwakeAfterLoad(kAwakeFromCode);
    ASSERT_FALSE(font.GetFaceMap().empty());
    const std::vector<uint16_t> text = Utf16("Ag");
    // Requesting glyphs makes the reopened face read the new bytes, so this covers more than the
    // face being listed.
    EXPECT_TRUE(font.RequestCharacters(text.data(), text.size(), 0, 0, nullptr, 1));
    EXPECT_GT(font.GetCharacterAdvance('g', 0, 0, 1), 0.0f);
}
} // namespace

namespace
{
TEST(PlatformFonts, FamiliesAreMatchedOnlyWhenInstalled)
{
    struct Case
    {
        const char* family;
        bool bold, italic;
        const char* fileEnd; // nullptr: no match
    };
    const Case cases[] = {
        {"DejaVu Sans", false, false, "DejaVuSans.ttf"},
        {"DejaVu Sans", true, false, "DejaVuSans-Bold.ttf"},
        {"No Such Family Here", false, false, nullptr},
        {"", false, false, nullptr},
    };
    for (const Case& c : cases)
    {
        const PlatformFontInfo found = FindPlatformFont(c.family, c.bold, c.italic);
        if (c.fileEnd == nullptr)
        {
            EXPECT_TRUE(found.path.empty()) << c.family;
            continue;
        }
        // The length is checked before the subtraction below, which would wrap around for a
        // shorter path and make substr throw. Just the end of the path is compared, as the font
        // directory differs between systems.
        ASSERT_GE(found.path.size(), std::strlen(c.fileEnd)) << c.family;
        EXPECT_EQ(found.path.substr(found.path.size() - std::strlen(c.fileEnd)), c.fileEnd);
        EXPECT_EQ(found.familyName, c.family);
        EXPECT_EQ(found.bold, c.bold);
    }
    // The Japanese face the fallback list leans on is among the CJK families.
    const std::vector<std::string>& cjk = GetPlatformCJKFontFamilies();
    // The position among the CJK families doesn't matter here, while the fallback names below are
    // checked at fixed places. The size check comes first so that those indexes are in range.
    EXPECT_NE(std::find(cjk.begin(), cjk.end(), "IPAGothic"), cjk.end());
    const std::vector<std::string>& fallbacks = TextRenderingPrivate::GetOSFallbackFontNames();
    ASSERT_GE(fallbacks.size(), 12u);
    EXPECT_EQ(fallbacks[0], "Arial");
    EXPECT_EQ(fallbacks[9], "DejaVu Sans");
    EXPECT_EQ(fallbacks.back(), "LastResort");
}
} // namespace

namespace
{
// FreeType frees every face with its library: a font destroyed after the
// shutdown must not close them again (AddressSanitizer sees the double free).
TEST_F(TextTest, FontsOutlivingFreeTypeAreDestroyedSafely)
{
    Font* font = TextRenderingPrivate::CreateDynamicFont(ReadFontFile(kDejaVuSansPath), 16, {"DejaVu Sans"});
    ASSERT_FALSE(font->GetFaceMap().empty());
    // The font still lists its faces here, although FreeType has already freed them. Destroying it
    // next must drop them without calling FreeType.
    TextRenderingPrivate::CleanupFreeType();
    TextRenderingPrivate::DestroyDynamicFont(font);
    // FreeType is started again so that later tests find it running, and a new font confirms that
    // it works after the restart.
    ASSERT_TRUE(TextRenderingPrivate::InitializeFreeType());
    Font& again = DejaVu(16);
    const std::vector<uint16_t> text = Utf16("ok");
    EXPECT_TRUE(again.RequestCharacters(text.data(), text.size(), 0, 0, nullptr, 1));
}
} // namespace
