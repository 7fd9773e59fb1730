// roved-ui-demo as a person runs it: a layout file in, the canvases' batches
// printed and the frame drawn by the OpenGL ES device on Mesa written as a PNG
// file, and clear refusals of layouts it cannot read.

#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestRequirements.h"
#include "Tests/Support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Gives back the tool's exit code, with what it printed in output. The tests rely on three codes:
// 0 for success, 1 for a layout or option it refuses, 2 when no layout is given.
int RunUIDemo(const std::string& arguments, std::string& output)
{
    return RunToolCommand(ROVED_UI_DEMO_TOOL, arguments, output);
}

bool HasGLESContext()
{
    return EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3) != nullptr;
}

// Runs the tool and keeps the decoded frame, so a test calls Run first and then asks At for
// colours. Positions in layouts, taps and At are all in pixels from the lower-left corner.
class UIDemoToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Drawing needs a real context, so the check stands ahead of the test bodies instead of
        // letting each fail in the tool.
        if (!HasGLESContext())
            ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES 3 context here";
    }
    // Writes the layout, runs the tool on it with the options, and decodes the picture.
    std::string Run(const std::string& layout, const std::string& options)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the tool opens it.
        std::ofstream(m_Folder / "layout.txt") << layout;
        std::string output;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A failed run therefore goes on to the decoding and is reported there
        // too.
        EXPECT_EQ(RunUIDemo(options + " --png " + (m_Folder / "frame.png") + " " + (m_Folder / "layout.txt"), output), 0)
            << output;
        std::ifstream file(m_Folder / "frame.png", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), kTexFormatRGBA32, m_Picture));
        return output;
    }
    // The picture's colour at (x, y) from the lower-left corner.
    std::vector<int> At(int32_t x, int32_t y) const
    {
        // Row 0 is the bottom one and a texel is 4 bytes, as Run decodes to RGBA32; alpha is left
        // out. Nothing checks the range, so x and y must lie inside the picture.
        const uint8_t* texel = m_Picture.GetRow(y) + x * 4;
        return {texel[0], texel[1], texel[2]};
    }

    // Lives as long as the test, so layout.txt is still there for a second run of the tool.
    // Another call to Run overwrites both files.
    TemporaryFolder m_Folder;
    Image m_Picture;
};

// The colour expected wherever no canvas draws, in R, G, B order.
constexpr int kBackground[3] = {46, 51, 61};

// Channel by channel, colour over the background at alpha (rounding aside).
std::vector<int> Over(const std::vector<int>& under, const std::vector<int>& colour, float alpha)
{
    std::vector<int> result;
    // Adding 0.5 before the cut to int rounds to the nearest value. Black at 0xA0 / 255 over the
    // background (46, 51, 61) gives (17, 19, 23).
    for (size_t c = 0; c < 3; ++c)
        result.push_back(int(colour[c] * alpha + under[c] * (1.0f - alpha) + 0.5f));
    return result;
}

void ExpectNear(const std::vector<int>& actual, const std::vector<int>& expected, const char* where)
{
    // Two steps of leeway per channel, since each blend into an 8-bit frame rounds again and the
    // expected value is rounded too.
    for (size_t c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(actual[c] - expected[c]), 2) << where << " channel " << c;
}
} // namespace

TEST_F(UIDemoToolTest, TheExampleBatchesByMaterialAndDrawsItsGroupAtHalfAlpha)
{
    std::string example;
    ASSERT_EQ(RunUIDemo("--example", example), 0);
    const std::string output = Run(example, "--batches");
    // The masking panel's stencil write, its clear, and its children drawn through the stencil.
    EXPECT_NE(output.find("canvas HUD: 5 batches, 5 draw calls, 28 vertices\n"), std::string::npos) << output;
    // Four vertices make one quad, so the 8 in batches 2 and 3 are two quads each, merged because
    // they share a material. The line breaks in the text also pin the order of the three batches.
    EXPECT_NE(output.find("  batch 1: material Default UI Material, 1 draw calls, 4 vertices\n"
                          "  batch 2: material Stencil ref 1 op 0 comp 3 write 0 read 1 colour 15 clip 0 of Default UI "
                          "Material, 1 draw calls, 8 vertices\n"
                          "  batch 3: material Button, 1 draw calls, 8 vertices\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("canvas Badge: 1 batches, 1 draw calls, 4 vertices\n"), std::string::npos) << output;
    // Fatal, because the points read below are chosen for this size and At does not check them.
    ASSERT_EQ(m_Picture.width, 320);
    ASSERT_EQ(m_Picture.height, 180);

    const std::vector<int> background{kBackground[0], kBackground[1], kBackground[2]};
    const std::vector<int> bar = Over(background, {0, 0, 0}, 0xA0 / 255.0f);
    ExpectNear(At(160, 100), background, "above the bar");
    ExpectNear(At(200, 20), bar, "the bar");
    // The group's half alpha applies over the bar, not over the bare background, so the expected
    // colour is blended twice: (0x30, 0x80, 0xE0) over (17, 19, 23) at 0.5 gives about (33, 74,
    // 124).
    ExpectNear(At(40, 20), Over(bar, {0x30, 0x80, 0xE0}, 0.5f), "Play, in the half-faded group");
    ExpectNear(At(110, 20), Over(bar, {0xE0, 0x40, 0x30}, 0.5f), "Stop");
    ExpectNear(At(295, 155), {0xFF, 0xD0, 0x20}, "the badge");
}

TEST_F(UIDemoToolTest, CameraAndWorldCanvasesDrawUnderTheOverlays)
{
    // W covers x 0 to 100. Scale 2 stretches C from 60..110 to 120..220, leaving a gap of
    // background at 110. O spans x 80 to 140 and so overlaps both, and N sits in the top left
    // corner over W.
    const std::string layout = "canvas World world\n"
                               "quad W 0 0 100 180 #FF0000FF\n"
                               "canvas Cam camera scale 2\n"
                               "quad C 60 0 50 90 #00FF00FF\n"
                               "canvas Over overlay\n"
                               "quad O 80 60 60 60 #0000FFFF\n"
                               "canvas Nested overlay in Over\n"
                               "quad N 0 150 40 30 #FFFFFFFF\n";
    Run(layout, "");
    ExpectNear(At(50, 30), {255, 0, 0}, "the world canvas");
    ExpectNear(At(110, 30), {kBackground[0], kBackground[1], kBackground[2]}, "between them");
    // At scale 1 the quad would end at x 110 and this point would show the background.
    ExpectNear(At(200, 30), {0, 255, 0}, "the camera canvas at scale 2");
    ExpectNear(At(90, 90), {0, 0, 255}, "the overlay over the world canvas");
    ExpectNear(At(130, 90), {0, 0, 255}, "the overlay over the camera canvas");
    ExpectNear(At(10, 170), {255, 255, 255}, "the nested overlay");
}

TEST_F(UIDemoToolTest, TapsReachTheRawImageUnderTheFingerThroughTheEventSystem)
{
    // A masking panel with a child reaching past it (taps outside the panel miss
    // it), and a transparent pane over everything that lets taps through.
    const std::string layout = "canvas C overlay\n"
                               "rawimage Panel 10 10 100 100 #0000FFFF mask\n"
                               "rawimage Child 50 50 100 20 #FF0000FF in Panel\n"
                               "rawimage Pane 0 0 320 180 #00000000 raycast off\n";
    const std::string output = Run(layout, "--tap 70,70 --tap 130,70 --tap 20,20 --tap 200,150");
    // The text is compared from the first tap to the end, so an extra event fails the test as well
    // as a missing one. Panel is entered along with Child, but down, up and click go to Child
    // alone. At (200, 150) there is just the pane, which lets the tap through to nothing.
    EXPECT_EQ(output.substr(output.find("tap ")), "tap 70,70\n"
                                                   "enter Child\nenter Panel\ndown Child\nup Child\nclick Child\nexit Child\n"
                                                   "tap 130,70\n" // the child, outside its mask
                                                   "tap 20,20\n"
                                                   "enter Panel\ndown Panel\nup Panel\nclick Panel\nexit Panel\n"
                                                   "tap 200,150\n");
    // The pane's colour has zero alpha, so it lies over the panel without changing the picture.
    ExpectNear(At(20, 20), {0, 0, 255}, "the panel");
    ExpectNear(At(70, 70), {255, 0, 0}, "the child");
}

TEST_F(UIDemoToolTest, ButtonsAndTogglesReportTapsInsideTheirLayoutAndMasks)
{
    // A row laying out a button and a toggle (90 wide each), a rect mask cutting a
    // wide image, a caption, a grid of 20-unit cells (two columns fit in 45 of its 50
    // with the spacing: the third cell starts a second row), and a canvas scaled twice
    // over by its scaler.
    const std::string layout = "canvas C overlay\n"
                               "hgroup Row 10 10 200 40 spacing 20\n"
                               "button Go 0 0 0 0 \"Go\" #4080FFFF in Row\n"
                               "toggle Mute 0 0 0 0 on in Row\n"
                               "rectmask Clip 230 10 40 40\n"
                               "image Wide 0 0 80 40 #FF0000FF in Clip\n"
                               "text Title 10 120 200 40 \"Title\" size 24 #FFFFFFFF\n"
                               "grid Cells 220 60 50 50 20 20 spacing 5\n"
                               "image G1 0 0 1 1 #FFFF00FF in Cells\n"
                               "image G2 0 0 1 1 #FFFF00FF in Cells\n"
                               "image G3 0 0 1 1 #FFFF00FF in Cells\n"
                               "canvas S overlay order 5\n"
                               "scaler S 160 90\n"
                               "image Corner 0 0 10 10 #00FF00FF\n";
    // Mute starts on and is tapped twice, so both changes are reported and the final picture shows
    // it on again, which the check's colour below depends on.
    const std::string output = Run(layout, "--tap 50,30 --tap 160,30 --tap 160,30 --tap 250,30 --tap 290,30");
    EXPECT_EQ(output.substr(output.find("tap ")), "tap 50,30\nclicked Go\n"
                                                   "tap 160,30\ntoggle Mute off\n"
                                                   "tap 160,30\ntoggle Mute on\n"
                                                   "tap 250,30\n"
                                                   "enter Wide\ndown Wide\nup Wide\nclick Wide\nexit Wide\n"
                                                   "tap 290,30\n"); // the image, outside its rect mask

    const std::vector<int> background{kBackground[0], kBackground[1], kBackground[2]};
    // This point also lies on the Go button, so green shows that the canvas is scaled and that
    // order 5 puts it on top.
    ExpectNear(At(15, 15), {0, 255, 0}, "the scaled canvas's corner (20 pixels, not 10)");
    ExpectNear(At(25, 45), {0x40, 0x80, 0xFF}, "the button, laid out from the row's left");
    ExpectNear(At(125, 15), {255, 255, 255}, "the toggle's box");
    ExpectNear(At(165, 30), {48, 48, 48}, "the toggle's check, on");
    ExpectNear(At(250, 30), {255, 0, 0}, "the image inside the rect mask");
    ExpectNear(At(290, 30), background, "the image clipped by the rect mask");
    // Rows fill from the top of the grid, which spans y 60 to 110: the first row is y 90 to 110
    // and the second 65 to 85. Columns start at x 220 and 245.
    ExpectNear(At(250, 100), {255, 255, 0}, "the grid's second cell, on its top row");
    ExpectNear(At(250, 75), background, "no second cell on the grid's second row");
    ExpectNear(At(225, 75), {255, 255, 0}, "the grid's third cell, starting its second row");
    // Counts bright pixels over the caption's rectangle instead of checking single points, so the
    // test does not hang on exact glyph shapes. The background's red is 46, far below the 200
    // asked for.
    int bright = 0;
    for (int32_t y = 120; y < 160; ++y)
        for (int32_t x = 10; x < 210; ++x)
            bright += At(x, y)[0] > 200 ? 1 : 0;
    EXPECT_GT(bright, 20) << "the caption's glyphs";
}

// The tool's form: the drop-down opens downward and takes its third option, the
// name is typed on the keyboard the field opened, the slider is dragged to its end
// and the scroll view's content dragged up to its bottom; the picture is the frame
// after all of it.
TEST_F(UIDemoToolTest, DefaultControlsReportTapsDragsAndTyping)
{
    std::string layout;
    ASSERT_EQ(RunUIDemo("--example-controls", layout), 0);
    // The steps run in order and build on each other: the tap on the field must come before the
    // typing, and the list must be open before (90, 88) means an option. Options count from 0, so
    // the third is reported as 2.
    const std::string output = Run(layout, "--tap 90,110 --type Bob --drag 30,70:150,70 --tap 90,155 --tap 90,88 "
                                           "--drag 245,100:245,170");
    EXPECT_EQ(output.substr(output.find("tap ")), "tap 90,110\n"
                                                   "type \"Bob\"\nend edit Name \"Bob\"\n"
                                                   "drag 30,70:150,70\nslider Speed 1.00\n"
                                                   "tap 90,155\n" // opens the list
                                                   "tap 90,88\ndropdown Colour 2\n"
                                                   "drag 245,100:245,170\nscrollview List 0.00,0.00\n");
    ExpectNear(At(150, 70), {250, 250, 255}, "the slider's knob at its end");
    // The same counting as for a caption, but for dark glyphs on a light field.
    int dark = 0;
    for (int32_t y = 100; y < 120; ++y)
        for (int32_t x = 28; x < 60; ++x)
            dark += At(x, y)[0] < 100 ? 1 : 0;
    EXPECT_GT(dark, 10) << "the typed name's glyphs";

    std::string said;
    // Uses the layout Run left in the folder. Each run starts afresh, so the field tapped in the
    // first one no longer has the keyboard and typing is refused.
    EXPECT_EQ(RunUIDemo("--type Ann " + (m_Folder / "layout.txt"), said), 1);
    EXPECT_NE(said.find("no input field has the keyboard (tap one first)"), std::string::npos) << said;
}

// The factory's own controls at their own sizes: a panel washing its canvas, a
// button and a toggle that report their taps.
TEST_F(UIDemoToolTest, TheFactorysControlsKeepTheirSizeAndAPanelFillsItsCanvas)
{
    // The default elements give a position and no size; the size is the control's own. The button
    // therefore covers x 150 to 310, which puts the tap at 229 on it and the one at 315 just past
    // it.
    const std::string layout = "canvas C overlay\n"
                               "default panel P 0 0\n"
                               "default button B 150 20\n"
                               "default toggle T 150 80\n";
    const std::string output = Run(layout, "--tap 229,34 --tap 315,34 --tap 160,90");
    EXPECT_EQ(output.substr(output.find("tap ")), "tap 229,34\nclicked B\n"
                                                   "tap 315,34\n" // beside the 160-wide button
                                                   "tap 160,90\ntoggle T off\n");
    const std::vector<int> background{kBackground[0], kBackground[1], kBackground[2]};
    // Washing (235, 238, 245) over the background at 0.392 gives about (120, 124, 133), far enough
    // from the bare background to tell them apart. The point is clear of both other controls.
    ExpectNear(At(100, 170), Over(background, {235, 238, 245}, 0.392f), "the panel's wash");
    ExpectNear(At(200, 35), {255, 255, 255}, "the button");
}

// A plain test without the fixture, so it is not skipped where there is no OpenGL ES context:
// these runs are expected to stop with a message, and no picture is read.
TEST(UIDemoTool, RefusesLayoutsItCannotReadWithTheLine)
{
    TemporaryFolder folder;
    struct Case
    {
        const char* layout;
        const char* said;
    };
    // Several cases sit just past a limit: a colour with 7 digits instead of 8, option 2 of a list
    // whose two options are 0 and 1, a size or scale of 0.
    const Case cases[] = {
        {"quad Q 0 0 10 10 #FFFFFFFF\n", "line 1: Q has no canvas above it to go in"},
        {"canvas C overlay\nquad Q 0 0 10 10 #FFFFFFF\n", "line 2: quad NAME X Y W H #RRGGBBAA"},
        {"canvas C overlay\n\n# a comment\nknob B\n", "line 4: unknown element 'knob'"},
        {"canvas C overlay\ndropdown D 0 0 10 10\n", "line 2: dropdown NAME X Y W H \"A|B|C\""},
        {"canvas C overlay\ndropdown D 0 0 10 10 \"A|B\" value 2\n", "line 2: value is the number of an option"},
        {"canvas C overlay\nslider S 0 0 10 10 value 2\n", "line 2: value is a number from 0 to 1"},
        {"canvas C overlay\ndefault knob K 0 0\n", "line 2: no default control 'knob' (panel, button"},
        {"canvas C overlay\ninputfield F 0 0 10 10 placeholder Name\n", "line 2: placeholder is a \"TEXT\""},
        {"canvas C overlay\ntext T 0 0 10 10 \"open\n", "line 2: a quoted text is not closed"},
        {"canvas C overlay\nbutton B 0 0 10 10 Go\n", "line 2: button NAME X Y W H \"LABEL\""},
        {"canvas C overlay\ntext T 0 0 10 10 \"x\" size 0\n", "line 2: size is a whole number from 1 to 300"},
        {"canvas C overlay\ngrid G 0 0 10 10 0 5\n", "line 2: grid NAME X Y W H CELLW CELLH"},
        {"canvas C overlay\ngroup G 1\nscaler G 320 180\n", "line 3: G is not a canvas"},
        {"canvas C overlay\nscaler C 320 180\nscaler C 160 90\n", "line 3: C has a scaler already"},
        {"canvas C sideways\n", "line 1: canvas NAME overlay|camera|world"},
        {"canvas C overlay\ngroup G 0.5 in X\n", "line 2: 'in X': no element of that name above"},
        {"canvas C overlay scale 0\n", "line 1: scale is a number above 0"},
        {"canvas C overlay\nrawimage R 0 0 10 10 #FFFFFFFF raycast maybe\n", "line 2: raycast is on or off"},
        {"canvas C overlay\nrawimage R 0 0 10 10 #FFFFFFFF mask material M\n", "line 2: unknown option 'material'"},
        {"canvas C overlay\ncanvas C world\n", "line 2: there is already an element named C"},
        {"# nothing\n", "the layout has no elements"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layout);
        // Opening the file empties it first, so nothing of a longer layout from the case before is
        // left behind.
        std::ofstream(folder / "layout.txt") << c.layout;
        std::string output;
        EXPECT_EQ(RunUIDemo(folder / "layout.txt", output), 1);
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }

    std::string output;
    EXPECT_EQ(RunUIDemo("", output), 2);
    EXPECT_NE(output.find("no layout given"), std::string::npos) << output;
    // The file still holds the last case, a layout with no elements, which would be refused as
    // well. Getting the message about the tap shows that options are checked first.
    EXPECT_EQ(RunUIDemo("--tap 3 " + (folder / "layout.txt"), output), 1);
    EXPECT_NE(output.find("--tap is X,Y in pixels"), std::string::npos) << output;
    EXPECT_EQ(RunUIDemo("--drag 3,4:5 " + (folder / "layout.txt"), output), 1);
    EXPECT_NE(output.find("--drag is X,Y:X,Y in pixels"), std::string::npos) << output;
    EXPECT_EQ(RunUIDemo("--help", output), 0);
    // Searching backwards from position 0 can match just at the start, so the help has to begin
    // with the usage line.
    EXPECT_EQ(output.rfind("Usage: roved-ui-demo", 0), 0u) << output;
}
