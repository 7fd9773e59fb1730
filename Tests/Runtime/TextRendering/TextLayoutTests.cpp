/*
 * Lays out short texts with fonts whose glyph widths are set by hand, so that line breaks,
 * cursors, vertices and indices can be checked against sums done on paper. Most tests build a
 * font, take the settings from PixelCorrect, let LaidOutText run the layout, and then read its
 * fits flag, vertices and layout object. The parser tests skip the font and hand UTF-16 text
 * straight to ParseRichText. Characters own four vertices apiece, markup included, so character i
 * starts at vertex 4 * i, and one more quad stands for the end of the text.
 */
#include "Runtime/TextRendering/RichText.h"
#include "Tests/Runtime/TextRendering/TextTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Size 16 at a pixel scale of 1 keeps the expected positions in whole pixels. A width of 0 turns
// wrapping off, as the tab and alignment tests rely on, and the default height sets no practical
// limit.
TextLayoutSettings PixelCorrect(float width, float height = FLT_MAX)
{
    TextLayoutSettings settings;
    settings.size = 16;
    settings.width = width;
    settings.height = height;
    settings.pixelCorrect = true;
    settings.pixelScale = 1.0f;
    return settings;
}

// "aa " takes 8 + 8 + 4 = 20 of the 22 pixels and the next a would reach 28, so the line breaks
// before character 3. The block is 20 wide because the trailing space still counts, and 37 high:
// the second line's top at 19 plus 18.
TEST_F(TextTest, LayoutWrapsTheWorkedExample)
{
    auto& font = StaticFont({{'a', 8}, {' ', 4}});
    LaidOutText text(font, Utf16("aa aa"), PixelCorrect(22));
    EXPECT_TRUE(text.fits);
    const Rectf block = text.layout->GetBlockRect();
    EXPECT_EQ(block, (Rectf{0, 0, 20, 37}));
    const auto& cursors = text.layout->GetCursorPositions();
    // Five characters and the position after the last one.
    ASSERT_EQ(cursors.size(), 6u);
    EXPECT_EQ(cursors[3].x, 0.0f);
    EXPECT_EQ(cursors[3].y, 19.0f);
    const auto& lines = text.layout->GetLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].firstCharacter, 0);
    EXPECT_EQ(lines[0].height, 19);
    EXPECT_EQ(lines[0].top, 0.0f);
    EXPECT_EQ(lines[1].firstCharacter, 3);
    EXPECT_EQ(lines[1].height, 19);
    EXPECT_EQ(lines[1].top, 19.0f);
    // Character 3 starts the second line at x 0 on its baseline (33).
    EXPECT_EQ(text.vertices[12].position.x, 0.0f);
    EXPECT_EQ(text.vertices[14].position.y, 33.0f);
    EXPECT_EQ(text.layout->GetVertexCount(), 24);
}

TEST_F(TextTest, LayoutEdgeCases)
{
    auto& font = StaticFont({{'a', 8}, {' ', 4}, {'\t', 0}});
    struct Case
    {
        const char* name;
        std::string text;
        float width, height;
        bool fits;
        size_t lines, characters;
        int32_t vertices;
    };
    // In "aaaa" two letters take 16 and a third would need 24, so the word is split and fits is
    // cleared. Six spaces after an a reach 32 pixels on a width of 10, yet stay on one line and
    // still fit. In the height cases the second line would pass 20: "aa " keeps 3 cursors but (3 +
    // 1) * 4 = 16 vertices, because the end quad stays while the end cursor goes.
    const Case cases[] = {
        {"empty text: one line, the end quad", "", 22, FLT_MAX, true, 1, 1, 4},
        {"a word wider than the width is broken", "aaaa", 20, FLT_MAX, false, 2, 5, 20},
        {"spaces never wrap", "a      ", 10, FLT_MAX, true, 1, 8, 32},
        {"a second line below the height is cut", "aa aa", 22, 20, false, 1, 3, 16},
        {"kept out-of-bounds lines still clear fits", "a\na\na", 0, 20, false, 1, 2, 12},
    };
    for (const Case& c : cases)
    {
        LaidOutText text(font, Utf16(c.text), PixelCorrect(c.width, c.height));
        EXPECT_EQ(text.fits, c.fits) << c.name;
        EXPECT_EQ(text.layout->GetLines().size(), c.lines) << c.name;
        EXPECT_EQ(text.layout->GetCursorPositions().size(), c.characters) << c.name;
        EXPECT_EQ(text.layout->GetVertexCount(), c.vertices) << c.name;
    }
}

TEST_F(TextTest, TabsMoveToTheNextStopStrictlyToTheRight)
{
    auto& font = StaticFont({{'a', 8}, {' ', 4}});
    // Tab width = 4 spaces = 16 pixels.
    struct Case
    {
        std::string text;
        float cursorAfterTab;
    };
    // A pen that already stands on a stop moves on to the following one: "aa" ends at 16 and its
    // tab goes to 32, "aaaa" ends at 32 and its tab goes to 48.
    const Case cases[] = {{"\ta", 16}, {"aa\ta", 32}, {"aaaa\ta", 48}};
    for (const Case& c : cases)
    {
        LaidOutText text(font, Utf16(c.text), PixelCorrect(0));
        // The cursor just past the tab is where the following letter starts.
        const size_t after = c.text.find('\t') + 1;
        EXPECT_EQ(text.layout->GetCursorPositions()[after].x, c.cursorAfterTab) << c.text.size();
    }
}

TEST_F(TextTest, TooLongTextIsCutWithAnError)
{
    auto& font = StaticFont({{'a', 8}, {' ', 4}});
    LogCapture log;
    const std::vector<uint16_t> characters(20000, 'a');
    LaidOutText text(font, characters, PixelCorrect(0));
    EXPECT_TRUE(log.Contains("String too long for TextMeshGenerator. Cutting off characters."));
    // Indices are 16-bit, and 65532 is the largest multiple of four they can address: 16383 whole
    // quads. 20000 characters would need more than 80000 vertices.
    EXPECT_EQ(text.layout->GetVertexCount(), 65532);
}

TEST_F(TextTest, AlignmentPutsLinesAroundTheOrigin)
{
    auto& font = StaticFont({{'a', 8}, {' ', 4}});
    // "aa" is 16 wide, so the origin is the line's left edge, its middle or its right edge for
    // alignments 0, 1 and 2.
    const float expectedLeft[] = {0, -8, -16};
    for (int32_t alignment = 0; alignment < 3; ++alignment)
    {
        TextLayoutSettings settings = PixelCorrect(0);
        settings.alignment = alignment;
        LaidOutText text(font, Utf16("aa"), settings);
        EXPECT_EQ(text.vertices[0].position.x, expectedLeft[alignment]) << alignment;
        EXPECT_EQ(text.layout->GetBlockRect().x, expectedLeft[alignment]) << alignment;
    }
}

// ---- Rich text ----

TEST(RichText, MarkupIsAcceptedOnlyWhenProperlyNested)
{
    struct Case
    {
        std::string text;
        size_t changes;
    };
    // Opening and closing tags count as one change apiece, so bold inside size gives 4. One fault
    // in the nesting drops the markup of the whole text and the result is empty, not a partial
    // list. Tag names ignore case.
    const Case cases[] = {
        {"<B>x</b>", 2},
        {"<b>x", 0},            // unbalanced
        {"<b><i>x</b></i>", 0}, // misnested
        {"x</b>", 0},           // a closing tag alone
        {"<x>y", 0},            // a quad attribute used as a tag
        {"<color=red>x</color>", 2},
        {"<size=20><b>x</b></size>", 4},
        {"<quad material=1>", 2}, // an image closes itself
        {"<bold>x</bold>", 0},    // not a tag at all: plain text
        {"a < b > c", 0},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint16_t> text = Utf16(c.text);
        EXPECT_EQ(ParseRichText(text.data(), text.size()).size(), c.changes) << c.text;
    }
}

TEST(RichText, ValuesAndTagExtents)
{
    const std::vector<uint16_t> bold = Utf16("<b=1>x</b>");
    const auto boldChanges = ParseRichText(bold.data(), bold.size());
    ASSERT_EQ(boldChanges.size(), 2u);
    EXPECT_EQ(boldChanges[0].length, 3); // "<b=" : the tag ends at '='

    struct ColorCase
    {
        std::string tag;
        ColorRGBA8 color;
    };
    // A three-digit colour doubles its digits, so f00 reads as ff0000. Either kind of quote may
    // surround the value, and an unknown name gives white instead of rejecting the tag.
    const ColorCase colors[] = {{"<color=#ff8000>", {255, 128, 0, 255}},
                                {"<color='#f00'>", {255, 0, 0, 255}},
                                {"<color=\"red\">", {255, 0, 0, 255}},
                                {"<color=nosuchcolour>", {255, 255, 255, 255}}};
    for (const ColorCase& c : colors)
    {
        // The closing tag is needed, since an unbalanced text would return no changes.
        const std::vector<uint16_t> text = Utf16(c.tag + "x</color>");
        const auto changes = ParseRichText(text.data(), text.size());
        ASSERT_EQ(changes.size(), 2u) << c.tag;
        EXPECT_EQ(changes[0].color, c.color) << c.tag;
        // Unlike the bold tag with a value above, a colour tag's length covers everything up to
        // and including '>', quotes too.
        EXPECT_EQ(changes[0].length, int32_t(c.tag.size())) << c.tag;
    }
}

TEST_F(TextTest, RichTextStylesSizesAndMaterials)
{
    auto& font = StaticFont({{'x', 8}, {' ', 4}});
    TextLayoutSettings settings = PixelCorrect(0);
    settings.richText = true;

    LaidOutText colored(font, Utf16("<color=red>x</color>x"), settings);
    // The tag characters take no room: x sits at the origin, 8 wide, in red;
    // after the closing tag the base colour is back.
    const size_t x = 11;
    // Hidden tag characters keep their places in the vertex array. "<color=red>" fills 0 to 10, x
    // is 11, "</color>" fills 12 to 19 and the second x is 20.
    EXPECT_EQ(colored.vertices[x * 4].position.x, 0.0f);
    EXPECT_EQ(colored.vertices[x * 4 + 1].position.x, 8.0f);
    EXPECT_EQ(colored.vertices[x * 4].color, (ColorRGBA8{255, 0, 0, 255}));
    EXPECT_EQ(colored.vertices[20 * 4].color, (ColorRGBA8{255, 255, 255, 255}));
    EXPECT_EQ(colored.vertices[20 * 4].position.x, 8.0f);
    EXPECT_EQ(colored.layout->GetAdvances()[0], 0.0f);

    LogCapture log;
    LaidOutText material(font, Utf16("<material=9>x</material>"), settings);
    EXPECT_TRUE(log.Contains("Only 8 materials are allowed per TextMesh."));
    // The rejected number leaves the text on material 0 and adds no slot.
    EXPECT_EQ(material.layout->GetMaterialCount(), 1);
    LaidOutText three(font, Utf16("<material=3>x</material>"), settings);
    // The count is the highest material used plus one, so 3 gives four slots even though 1 and 2
    // hold nothing.
    EXPECT_EQ(three.layout->GetMaterialCount(), 4);
    EXPECT_EQ(three.layout->GetIndices(3).size(), 6u);
}

TEST_F(TextTest, QuadTagLaysAnInlineImage)
{
    auto& font = StaticFont({{'x', 8}, {' ', 4}});
    TextLayoutSettings settings = PixelCorrect(0);
    settings.richText = true;
    LaidOutText text(font, Utf16("<quad material=1 size=32 x=0.5 y=0 width=0.5 height=0.5>"), settings);
    EXPECT_EQ(text.layout->GetMaterialCount(), 2);
    ASSERT_EQ(text.layout->GetIndices(1).size(), 6u);
    const UIVertex* quad = text.vertices.data();
    // The corners run from top left to top right, bottom right and bottom left, with y growing
    // downwards.
    EXPECT_EQ(quad[1].position.x - quad[0].position.x, 32.0f);
    EXPECT_EQ(quad[2].position.y - quad[1].position.y, 32.0f);
    EXPECT_EQ(quad[0].uv0.x, 0.5f);
    EXPECT_EQ(quad[1].uv0.x, 1.0f);
    // Texture v grows upwards, so the bottom corner takes y = 0 and the top corner y + height =
    // 0.5.
    EXPECT_EQ(quad[3].uv0.y, 0.0f);
    EXPECT_EQ(quad[0].uv0.y, 0.5f);
    EXPECT_EQ(text.layout->GetAdvances()[0], 32.0f);
}
} // namespace

// Each glyph's quad adds its two triangles to the indices of its material, by
// the quad's place in the text; tags and spaces add none.
TEST_F(TextTest, EachGlyphQuadAddsItsTrianglesToItsMaterialsIndices)
{
    auto& font = StaticFont({{'x', 8}, {' ', 4}});
    TextLayoutSettings settings = PixelCorrect(0);
    settings.richText = true;
    // The first x is character 0, "<material=2>" fills 1 to 12, the second x is 13, "</material>"
    // fills 14 to 24, the space is 25 and the last x is 26.
    LaidOutText text(font, Utf16("x<material=2>x</material> x"), settings);
    // Lists the indices in the exact order the layout must write them: quad 13 starts at vertex 52
    // and gives 53, 54, 52, 54, 55, 52.
    const auto triangles = [](uint16_t quad)
    {
        const uint16_t base = uint16_t(quad * 4);
        return std::vector<uint16_t>{uint16_t(base + 1), uint16_t(base + 2), base,
                                     uint16_t(base + 2), uint16_t(base + 3), base};
    };
    std::vector<uint16_t> plain = triangles(0);
    const std::vector<uint16_t> last = triangles(26);
    plain.insert(plain.end(), last.begin(), last.end());
    EXPECT_EQ(text.layout->GetIndices(0), plain);
    // Material 1 has a slot because 2 is used, but no quad refers to it.
    EXPECT_TRUE(text.layout->GetIndices(1).empty());
    EXPECT_EQ(text.layout->GetIndices(2), triangles(13));
}
