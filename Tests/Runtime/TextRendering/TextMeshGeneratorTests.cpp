/*
 * Checks the shared cache of text meshes: which requests get the same entry, what an entry holds
 * once built, and when entries are dropped. Requests go through GetTextMeshGenerator, which
 * returns a matching entry or builds one, and the entry count shows which of the two happened.
 * Entries leave the cache by idling over frames, by a font refresh, by a device reload while the
 * text module is up, or by an explicit release of all. The cache outlives a single test, so the
 * fixture empties it after each one. Cursor queries and the module's width count are tested on the
 * same hand-set glyph widths.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Tests/Runtime/TextRendering/TextTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class TextMeshGeneratorTest : public TextTest
{
protected:
    void TearDown() override
    {
        // The entries go first, while the base fixture that their fonts come from is still set up.
        ReleaseAllTextMeshGenerators();
        TextTest::TearDown();
    }
    // Varies only the parts of a request that the tests compare and fixes the rest, so two calls
    // with equal arguments ask for the same entry.
    TextMeshGenerator* Get(TextRenderingPrivate::Font& font, const std::string& text,
                           ColorRGBA8 color = ColorRGBA8{255, 255, 255, 255}, int32_t size = 0, int32_t anchor = 0,
                           float wrapWidth = 0)
    {
        const std::vector<uint16_t> units = Utf16(text);
        return GetTextMeshGenerator(units.data(), units.size(), &font, anchor, 0, false, true, color, size, 0,
                                    wrapWidth, 4, 1, 1);
    }
};

TEST_F(TextMeshGeneratorTest, EqualRequestsShareOneEntry)
{
    auto& font = StaticFont({{'a', 8}, {' ', 4}});
    TextMeshGenerator* first = Get(font, "aa aa");
    EXPECT_EQ(Get(font, "aa aa"), first);
    EXPECT_NE(Get(font, "aa aa", ColorRGBA8{255, 0, 0, 255}), first);
    EXPECT_NE(Get(font, "aa a"), first);
    // The first text, its red variant and the shorter text; the repeated request added none.
    EXPECT_EQ(GetTextMeshGeneratorCount(), 3u);
    // Anchor 9 matches an entry of any anchor.
    const std::vector<uint16_t> units = Utf16("aa aa");
    // The argument after the anchor also differs from the first request, 2 instead of 0, and the
    // same entry still comes back.
    EXPECT_EQ(GetTextMeshGenerator(units.data(), units.size(), &font, 9, 2, false, true, ColorRGBA8{255, 255, 255, 255},
                                   0, 0, 0, 4, 1, 1),
              first);
    ASSERT_NE(first->GetMesh(), nullptr);
    EXPECT_EQ(first->GetMesh()->GetVertexCount(), 24u);
    // Without a wrap width the text stays on one line: 4 * 8 + 4 = 36 wide.
    EXPECT_EQ(first->GetBlockRect(), (Rectf{0, 0, 36, 18}));
}

// Every text mesh is dynamic, and each build records the colour order the device
// reads byte colours in.
TEST_F(TextMeshGeneratorTest, EachBuildTakesTheDevicesColourOrder)
{
    auto& font = StaticFont({{'a', 8}, {' ', 4}});
    GraphicsCaps& caps = GetGraphicsCapabilities();
    // The capabilities are global, so the old value is put back at the end for later tests.
    const bool saved = caps.usesDeviceColorOrder;
    const char* texts[] = {"a", "aa", "a a"};
    // Going back to true shows that the order is read at every build and not kept from the first.
    for (const bool deviceOrder : {true, false, true})
    {
        caps.usesDeviceColorOrder = deviceOrder;
        // The entry count picks a text not asked for yet (0, 1, then 2). A repeated text would
        // return a cached mesh built under the earlier setting.
        TextMeshGenerator* entry = Get(font, texts[GetTextMeshGeneratorCount()]);
        ASSERT_NE(entry->GetMesh(), nullptr);
        const uint8_t bits = entry->GetMesh()->GetStateBits();
        EXPECT_NE(bits & Mesh::kDynamic, 0) << deviceOrder;
        EXPECT_EQ((bits & Mesh::kDeviceColorOrder) != 0, deviceOrder);
    }
    caps.usesDeviceColorOrder = saved;
}

TEST_F(TextMeshGeneratorTest, StaticFontsCacheOverridesUnderSizeZeroWithAWarning)
{
    auto& font = StaticFont({{'a', 8}, {' ', 4}});
    LogCapture log;
    TextMeshGenerator* entry = Get(font, "a", ColorRGBA8{255, 255, 255, 255}, 20);
    EXPECT_EQ(entry->GetSize(), 0);
    EXPECT_EQ(log.CountContaining("Font size and style overrides are only supported for dynamic fonts."), 1u);
    // The same override finds the entry stored under size 0, and the warning is not logged again.
    Get(font, "a", ColorRGBA8{255, 255, 255, 255}, 20);
    EXPECT_EQ(log.CountContaining("Font size and style overrides are only supported for dynamic fonts."), 1u);
}

TEST_F(TextMeshGeneratorTest, CursorQueriesFindPositionsAndCharacters)
{
    auto& font = StaticFont({{'a', 8}, {' ', 4}});
    // Wrapping at 22 puts characters 0 to 2 on a line at y 0 and characters 3 and 4, with the end,
    // on a line at y 19.
    TextMeshGenerator* entry = Get(font, "aa aa", ColorRGBA8{255, 255, 255, 255}, 0, 0, 22);
    const Rectf rect{100, 50, 200, 100};
    struct PositionCase
    {
        int32_t index;
        Vector2f position;
    };
    // Positions are offset by the rectangle's corner, so character 3 at (0, 19) becomes (100, 69).
    // Indices out of range are clamped: -1 acts as 0 and 99 as the end, 5, at 100 + 16.
    const PositionCase positions[] = {{-1, {100, 50}}, {3, {100, 69}}, {5, {116, 69}}, {99, {116, 69}}};
    for (const PositionCase& c : positions)
    {
        const Vector2f at = GetTextCursorPosition(*entry, rect, c.index);
        EXPECT_EQ(at.x, c.position.x) << c.index;
        EXPECT_EQ(at.y, c.position.y) << c.index;
    }
    struct IndexCase
    {
        Vector2f point;
        int32_t index;
    };
    // y picks the line and x the nearest cursor within it. The point at 109 is 9 from the left
    // edge, closer to 8 than to 16. Far right of the first line gives 2, because 3 already belongs
    // to the second.
    const IndexCase indices[] = {
        {{90, 55}, 0},  // left of the first line
        {{109, 55}, 1}, // nearer the second character
        {{300, 55}, 2}, // right of the first line: its last character
        {{90, 75}, 3},  // left of the second line
        {{300, 75}, 5}, // right of the second line: the end
    };
    for (const IndexCase& c : indices)
        EXPECT_EQ(GetTextCursorIndex(*entry, rect, c.point), c.index) << c.point.x << "," << c.point.y;
}

// Kept at namespace scope so that the clock lambda can read it without a capture.
double gGeneratorClock = 0.0;

TEST_F(TextMeshGeneratorTest, EntriesIdleForMoreThanFiveFramesAreReleased)
{
    auto& font = StaticFont({{'a', 8}, {' ', 4}});
    ScopedManagerContext context;
    auto* time = static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    time->SetMonotonicClock([] { return gGeneratorClock; });
    time->ResetTime(true);
    SetManagerBySlot(kTimeManagerSlot, time);
    // Time must move before the release, which measures idleness against the new frame.
    const auto nextFrame = [&]
    {
        gGeneratorClock += 0.02;
        time->Update();
        ReleaseUnusedTextMeshGenerators();
    };
    TextMeshGenerator* everyFifth = Get(font, "kept");
    Get(font, "idle");
    for (int frame = 1; frame <= 6; ++frame)
    {
        nextFrame();
        // Only frame 5 qualifies. The request there restarts the count for "kept", which is then
        // idle for one frame at the end.
        if (frame % 5 == 0)
        {
            EXPECT_EQ(Get(font, "kept"), everyFifth) << frame;
        }
    }
    // "idle" was last asked for 6 frames ago and is gone; "kept" was asked for at frame 5.
    ASSERT_EQ(GetTextMeshGeneratorCount(), 1u);
    EXPECT_EQ(Get(font, "kept"), everyFifth);
    // The entries go while the scoped managers still exist; TearDown runs only after context has
    // been destroyed.
    ReleaseAllTextMeshGenerators();
}

TEST_F(TextMeshGeneratorTest, IdleEntriesAreReleasedAndFontRebuildsReleaseAll)
{
    auto& font = StaticFont({{'a', 8}, {' ', 4}});
    Get(font, "a");
    ReleaseUnusedTextMeshGenerators(); // used this frame: kept
    EXPECT_EQ(GetTextMeshGeneratorCount(), 1u);
    // Even an entry used in this same frame goes, unlike in the idle release above.
    TextRenderingPrivate::RefreshTextUsers();
    EXPECT_EQ(GetTextMeshGeneratorCount(), 0u);
}

TEST_F(TextMeshGeneratorTest, ModuleCountsCharactersThatFitWithinAWidth)
{
    auto& font = StaticFont({{'a', 5}, {'b', 5}, {'c', 5}, {' ', 4}});
    // Registration has to come before the callbacks are initialised, and the module exists only
    // once moduleCreate has been invoked.
    RegisterTextRenderingModule();
    EngineModuleCallbacks block;
    InitializeEngineModules(block);
    block.moduleCreate.Invoke();
    TextRendering::ITextRendering* module = GetITextRendering();
    ASSERT_NE(module, nullptr);
    struct Case
    {
        std::string text;
        float width;
        int32_t fit;
    };
    // A width that is used up exactly still counts: a and b fill 10, and c would need 15. A
    // character the font lacks, such as x, makes the whole result -1, however wide the limit.
    const Case cases[] = {{"a", 0, 0}, {"abc", 10, 2}, {"ab", 100, 2}, {"ax", 100, -1}};
    for (const Case& c : cases)
    {
        const std::vector<uint16_t> units = Utf16(c.text);
        EXPECT_EQ(module->GetNumCharactersThatFitWithinWidth(font, units.data(), int32_t(units.size()), 0, 0, c.width),
                  c.fit)
            << c.text << " in " << c.width;
    }
    block.moduleShutdown.Invoke();
    EXPECT_EQ(GetITextRendering(), nullptr);
}

// A lost device takes the glyphs of dynamic fonts with it: while the module is up,
// the device's reload drops every text mesh first and resets every dynamic font's
// texture after it, so that the next text requests its glyphs again.
TEST_F(TextMeshGeneratorTest, ADeviceReloadReleasesTextMeshesAndRebuildsDynamicFonts)
{
    auto& font = DejaVu(16);
    auto& fixed = StaticFont({{'a', 8}, {' ', 4}});
    RegisterTextRenderingModule();
    EngineModuleCallbacks block;
    InitializeEngineModules(block);
    block.moduleCreate.Invoke();
    // The first pass ends by shutting the module down, so the second shows that the same reload
    // then leaves meshes and fonts alone.
    for (const bool moduleUp : {true, false})
    {
        Get(font, "AB");
        Get(fixed, "a a");
        ASSERT_EQ(GetTextMeshGeneratorCount(), 2u);
        // In the second pass this also proves that the text refilled the glyph table emptied by
        // the first reload.
        ASSERT_FALSE(font.GetCharacterCache().empty());
        // Read after the texts are built, so that only resets caused by the reload are counted.
        const uint32_t resets = font.GetTextureResetCount();
        const size_t fixedGlyphs = fixed.GetCharacterCache().size();
        ReloadGfxResources(kReloadTextures);
        EXPECT_EQ(GetTextMeshGeneratorCount(), moduleUp ? 0u : 2u);
        EXPECT_EQ(font.GetTextureResetCount(), resets + (moduleUp ? 1u : 0u));
        EXPECT_EQ(font.GetCharacterCache().empty(), moduleUp);
        EXPECT_EQ(fixed.GetCharacterCache().size(), fixedGlyphs) << "a static font keeps its table";
        if (moduleUp)
        {
            block.moduleShutdown.Invoke();
            ReleaseAllTextMeshGenerators();
        }
    }
}
} // namespace
