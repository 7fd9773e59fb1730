// The default sample's frame 60, drawn headless on Mesa, against the stored golden image:
// the sprite background, drawn by a SpriteRenderer, behind the scripted quad; with
// the novel, the message window drawn with UI over everything. The novel's frames
// are a suite of their own, which runs beside the others'.

#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/GoldenImage.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestRequirements.h"
#include "Tools/SampleData/SampleBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace
{
using Picture = GoldenPicture;

bool ReadPicture(const std::string& path, Picture& picture)
{
    return ReadGoldenPicture(path, picture);
}

Picture Mirrored(const Picture& picture)
{
    Picture mirrored = picture;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            std::copy_n(&picture.rgba[(size_t(y) * picture.width + x) * 4], 4,
                        &mirrored.rgba[(size_t(y) * picture.width + (picture.width - 1 - x)) * 4]);
    return mirrored;
}
} // namespace

TEST(SampleGoldenFrame, Frame60MatchesTheGoldenImageAndAMirroredCopyDoesNot)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path());
    ASSERT_EQ(0, written.exitStatus) << written.output;
    TemporaryFolder out;
    const std::string shot = out / "frame.png";
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--frames", "60", "--screenshot", shot, "--screenshot-frames",
                               "60", "--screen", "320x180@1"});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    if (run.Printed("No OpenGL ES context"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";

    Picture frame, golden;
    ASSERT_TRUE(ReadPicture(shot, frame)) << run.output;
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-sprite-frame60.png", golden));
    EXPECT_TRUE(MatchesGolden(frame, golden));
    EXPECT_FALSE(MatchesGolden(Mirrored(frame), golden));
}

namespace
{
// A frame of the sample written with the writer's flags, at 320 x 180; false
// (with the reason) when no frame was drawn. The run's output goes to printed.
::testing::AssertionResult SampleFrame(const std::vector<std::string>& writerFlags, int32_t frameNumber, Picture& frame,
                                       bool& noContext, std::string* printed = nullptr)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), writerFlags);
    if (written.exitStatus != 0)
        return ::testing::AssertionFailure() << written.output;
    TemporaryFolder out;
    const std::string shot = out / "frame.png";
    const std::string frames = std::to_string(frameNumber);
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--frames", frames, "--screenshot", shot,
                               "--screenshot-frames", frames, "--screen", "320x180@1"});
    if (printed != nullptr)
        *printed = run.output;
    if (run.exitStatus != 0)
        return ::testing::AssertionFailure() << run.output;
    noContext = run.Printed("No OpenGL ES context");
    if (!noContext && !ReadPicture(shot, frame))
        return ::testing::AssertionFailure() << run.output;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SampleFrame60(const std::vector<std::string>& writerFlags, Picture& frame, bool& noContext)
{
    return SampleFrame(writerFlags, 60, frame, noContext);
}

// The frames kept as <shots>-<n>.png against the golden images <golden prefix><n>.png:
// each matches its own, and no two goldens match each other. The goldens read.
std::vector<Picture> ExpectFramesMatchTheirGoldens(const std::string& shots, const std::string& goldenPrefix,
                                                   std::initializer_list<const char*> frameNumbers)
{
    std::vector<Picture> goldens;
    for (const char* frameNumber : frameNumbers)
    {
        SCOPED_TRACE(frameNumber);
        Picture frame, golden;
        if (!ReadPicture(shots + "-" + frameNumber + ".png", frame) ||
            !ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/" + goldenPrefix + frameNumber + ".png", golden))
        {
            ADD_FAILURE() << "frame or golden image missing";
            continue;
        }
        EXPECT_TRUE(MatchesGolden(frame, golden));
        for (const Picture& earlier : goldens)
            EXPECT_FALSE(MatchesGolden(earlier, golden));
        goldens.push_back(golden);
    }
    return goldens;
}
} // namespace

// The moon rises by its legacy clip, then glows: at frame 240 it stands higher
// and dimmer than at frame 60, and the rise's end event reached the moon's script.
TEST(SampleGoldenFrame, Frame240ShowsTheMoonRisenAndGlowing)
{
    Picture frame;
    bool noContext = false;
    std::string printed;
    ASSERT_TRUE(SampleFrame({}, 240, frame, noContext, &printed));
    EXPECT_NE(std::string::npos, printed.find("moon risen: the evening sky glows\n")) << printed;
    if (noContext)
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    Picture golden, frame60;
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-sprite-frame240.png", golden));
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-sprite-frame60.png", frame60));
    EXPECT_TRUE(MatchesGolden(frame, golden));
    EXPECT_FALSE(MatchesGolden(frame60, golden));
}

// The lines of text over the quad: the rich text, and under it the novel text
// (ruby, underline, strike-through) shown ten characters a second, a few at
// frame 30 and all but the last at 120. Each frame matches its own golden image
// only, and the quad's frame without the texts matches neither.
TEST(SampleGoldenFrame, TextLinesShowTheNovelTextTypedOut)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {"--text"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    TemporaryFolder out;
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--frames", "120", "--screenshot", out / "text.png",
                               "--screenshot-frames", "30,120", "--screen", "320x180@1"});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    if (run.Printed("No OpenGL ES context"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    const std::vector<Picture> goldens =
        ExpectFramesMatchTheirGoldens(out / "text", "sample-text-frame", {"30", "120"});
    Picture quadOnly;
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-sprite-frame60.png", quadOnly));
    for (const Picture& golden : goldens)
    {
        EXPECT_FALSE(MatchesGolden(quadOnly, golden));
        EXPECT_FALSE(MatchesGolden(Mirrored(golden), golden));
    }
}

namespace
{
// A face the project does not install, in a folder of its own: a copy of the
// proportional Japanese face (Tools/install-deps.sh installs it) renamed so
// that it sorts before every family that covers Japanese. Its kana are narrower
// than those of the face the sample's ruby falls back to.
bool WriteDecoyFace(const std::string& folder)
{
    std::ifstream in("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", std::ios::binary);
    std::string face{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (face.empty())
        return false;
    auto utf16 = [](const std::string& text)
    {
        std::string wide;
        for (char c : text)
            wide += std::string(1, '\0') + c;
        return wide;
    };
    // The family's names, in the one-byte and the two-byte name records.
    for (const auto& [from, to] : {std::pair{std::string("IPAPGothic"), std::string("AAAPGothic")},
                                   std::pair{utf16("IPAPGothic"), utf16("AAAPGothic")},
                                   std::pair{utf16("IPA P"), utf16("AAA P")}})
        for (size_t at = face.find(from); at != std::string::npos; at = face.find(from, at + to.size()))
            face.replace(at, from.size(), to);
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/decoy.ttf", std::ios::binary);
    out << face;
    return bool(out.flush());
}

bool WriteFontConfig(const std::string& path, const std::string& body)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>" << body
        << "</fontconfig>\n";
    return bool(out.flush());
}
} // namespace

// The text resolves its fonts among the project's only: a face the machine's own
// configuration adds (here a user's fonts.conf naming it) leaves the text lines as
// their golden frame shows them, while a configuration that hands fontconfig the
// same face draws the ruby in it.
TEST(SampleGoldenFrame, AFaceTheMachineAddsLeavesTheTextLinesAsTheyAre)
{
    TemporaryFolder bundle, fonts;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--text"}).exitStatus);
    ASSERT_TRUE(WriteDecoyFace(fonts / "faces"));
    const char* project = std::getenv("FONTCONFIG_FILE");
    ASSERT_NE(project, nullptr) << "the tests' main gives fontconfig the project's configuration";
    ASSERT_TRUE(WriteFontConfig(fonts / "config/fontconfig/fonts.conf", "<dir>" + (fonts / "faces") + "</dir>"));
    ASSERT_TRUE(WriteFontConfig(fonts / "with-the-face.conf",
                                std::string("<include>") + project + "</include><dir>" + (fonts / "faces") + "</dir>"));
    TemporaryFolder out;
    auto frame120 = [&](const std::string& variable, Picture& frame)
    {
        const std::string shot = out / "text.png";
        const PlayerRun run = RunPlayerWithEnvironment({"--bundle", bundle.Path(), "--frames", "120", "--screenshot",
                                                        shot, "--screen", "320x180@1"},
                                                       {variable});
        EXPECT_EQ(0, run.exitStatus) << run.output;
        if (run.Printed("No OpenGL ES context"))
            return false;
        EXPECT_TRUE(ReadPicture(shot, frame)) << run.output;
        return true;
    };
    Picture pinned, given, golden;
    if (!frame120("XDG_CONFIG_HOME=" + (fonts / "config"), pinned))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    ASSERT_TRUE(frame120("FONTCONFIG_FILE=" + (fonts / "with-the-face.conf"), given));
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-text-frame120.png", golden));
    EXPECT_TRUE(MatchesGolden(pinned, golden));
    EXPECT_FALSE(MatchesGolden(given, golden)) << "the face did not reach the text: the test shows nothing";
}

// The title the novel opens on once its logo was tapped away, as Tools/run-player.sh
// 60 --screenshot shows it (the default screen, the novel's taps): its name over
// New Game, Continue, Config and Gallery, the story not begun.
TEST(SampleNovelGoldenFrame, Frame60ShowsTheTitleWithItsMenu)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {"--novel"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    TemporaryFolder out;
    const std::string shot = out / "frame.png";
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "60", "--input-file",
                               bundle.Path() + "/" + kSampleNovelInputFile, "--screenshot", shot, "--timings"});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    if (run.Printed("No OpenGL ES context"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    EXPECT_FALSE(run.Printed("[Start 0]")) << run.output;
    // The tap area and the transparent screen fader over the whole screen are
    // never drawn: what blends is the title's sheet (the whole screen) and its
    // name and buttons, less than a screen more. Either
    // overlay drawn would add a whole screen.
    std::smatch blended;
    ASSERT_TRUE(std::regex_search(run.output, blended, std::regex(R"(([0-9,]+) of them blended)"))) << run.output;
    EXPECT_LT(std::stoll(std::regex_replace(blended[1].str(), std::regex(","), "")), 2 * 1000500) << blended[0];
    Picture frame, golden;
    ASSERT_TRUE(ReadPicture(shot, frame)) << run.output;
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-novel-frame60.png", golden));
    EXPECT_TRUE(MatchesGolden(frame, golden));
    EXPECT_FALSE(MatchesGolden(Mirrored(frame), golden));
}

// The novel played through by its taps: at frame 60 the title screen; the
// student is the Marot2D character: at 106 her mouth is open in her voiced
// greeting (her arm still waving, the room fading in), at 180 she stands with
// the arm down, at 400 she smiles. Each frame has its golden image, and no two
// of them match each other.
TEST(SampleNovelGoldenFrame, TheStudentSpeaksStandsAndSmiles)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {"--novel"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    TemporaryFolder out;
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--frames", "400", "--input-file",
                               bundle / kSampleNovelInputFile, "--screenshot", out / "room.png", "--screenshot-frames",
                               "60,106,180,400", "--screen", "667x375@1", "--timings-from", "340"});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    if (run.Printed("No OpenGL ES context"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";

    ExpectFramesMatchTheirGoldens(out / "room", "sample-novel-room-", {"60", "106", "180", "400"});

    // Frame 390, her smile: the opaque room is drawn without blending, and the
    // transparent tap area over the whole screen is not drawn at all (it would
    // add a whole screen of blended pixels to the window, the menu, her meshes
    // and the glyphs, which take less than a screen). Her face's and hair's
    // meshes cover their pictures, not the transparent rest of their texture
    // cells: the screen's pixels are drawn at most 1.66 times over (the page's
    // text adds the eight copies of its glyphs that rim them, the menu row its
    // quick save and load buttons).
    EXPECT_TRUE(run.Printed("Frame 390, where its pixels went:")) << run.output;
    EXPECT_TRUE(run.Printed(", Sprites/Default, room: 250,125 pixels\n")) << run.output;
    std::smatch drawn;
    const std::regex pass(R"(drawn ([0-9,]+) pixels, [0-9.]+ times the target, ([0-9,]+) of them blended)");
    ASSERT_TRUE(std::regex_search(run.output, drawn, pass)) << run.output;
    const auto pixels = [&](int group)
    { return std::stoll(std::regex_replace(drawn[group].str(), std::regex(","), "")); };
    EXPECT_LT(pixels(2), 250125) << drawn[0];
    EXPECT_LE(pixels(1), 250125 * 166 / 100) << drawn[0];
}

namespace
{
// The relative luminance of an sRGB pixel, as contrast ratios are reckoned.
double Luminance(const uint8_t* rgb)
{
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i)
    {
        const double v = rgb[i] / 255.0;
        sum += weights[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}
} // namespace

// The letter is the lightest picture the story shows, and the reader has made
// the window more see-through (0.6) by then: the page's white glyphs still stand
// out from what lies round them (each glyph pixel's neighbours 3 pixels off that
// are not glyph) by at least 4.5 : 1, where the window alone gave about 2.3 : 1.
TEST(SampleNovelGoldenFrame, TheMessageTextOverTheLightLetterKeepsItsContrast)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--novel"}).exitStatus);
    TemporaryFolder out;
    const PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--frames", "1960", "--input-file",
                                     bundle / kSampleNovelInputFile, "--screenshot", out / "letter.png",
                                     "--screenshot-frames", "1950"});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    if (run.Printed("No OpenGL ES context"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    ASSERT_TRUE(run.Printed("[End 0] Student: I wrote you a letter.")) << run.output;
    Picture frame;
    ASSERT_TRUE(ReadPicture(out / "letter.png", frame));
    ASSERT_EQ(frame.width, 1334);
    // The page's line, "I wrote you a letter.", over the letter's paper (y from
    // the top; the picture's rows run from the bottom).
    auto pixel = [&](int32_t x, int32_t y)
    { return &frame.rgba[(size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * 4]; };
    auto isGlyph = [&](int32_t x, int32_t y) { return std::min({pixel(x, y)[0], pixel(x, y)[1], pixel(x, y)[2]}) >= 235; };
    size_t glyphs = 0;
    std::vector<double> around;
    for (int32_t y = 590; y < 645; ++y)
        for (int32_t x = 40; x < 465; ++x)
        {
            if (!isGlyph(x, y))
                continue;
            ++glyphs;
            for (int32_t dy : {-3, 0, 3})
                for (int32_t dx : {-3, 0, 3})
                    if (!isGlyph(x + dx, y + dy))
                        around.push_back(Luminance(pixel(x + dx, y + dy)));
        }
    ASSERT_GT(glyphs, 500u) << "the page's text is not where it was";
    std::sort(around.begin(), around.end());
    const double contrast = (1.0 + 0.05) / (around[around.size() / 2] + 0.05);
    EXPECT_GE(contrast, 4.5);
    std::printf("white glyphs against their surround: %.1f : 1\n", contrast);
}

// The sample's GUI: the OnGUI label and button in the default skin, the GUI
// layer's band and text; one tap on the button logs exactly one press.
TEST(SampleGoldenFrame, GuiFrame60MatchesItsGoldenImageAndLogsOnePress)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {"--gui"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    TemporaryFolder out;
    const std::string shot = out / "gui.png";
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "60", "--screen", "320x180@1",
                               "--input", "20 began 1 160 90; 22 ended 1 160 90", "--screenshot", shot});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    if (run.Printed("No OpenGL ES context"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    EXPECT_TRUE(run.Printed("GUI: button pressed 1")) << run.output;
    EXPECT_FALSE(run.Printed("GUI: button pressed 2")) << run.output;
    Picture frame, golden, withoutGui;
    ASSERT_TRUE(ReadPicture(shot, frame)) << run.output;
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-gui-frame60.png", golden));
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-sprite-frame60.png", withoutGui));
    EXPECT_TRUE(MatchesGolden(frame, golden));
    EXPECT_FALSE(MatchesGolden(withoutGui, golden));
}

// The quad lit by a sun, a point light and three-colour ambient light through its
// forward base and additive passes: its own golden image, which the unlit
// quad's frame does not match.
TEST(SampleGoldenFrame, LitFrame60MatchesItsGoldenImage)
{
    Picture frame;
    bool noContext = false;
    ASSERT_TRUE(SampleFrame60({"--lit"}, frame, noContext));
    if (noContext)
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    Picture golden, unlit;
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-lit-frame60.png", golden));
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-sprite-frame60.png", unlit));
    EXPECT_TRUE(MatchesGolden(frame, golden));
    EXPECT_FALSE(MatchesGolden(unlit, golden));
}

namespace
{
// The GI sample's once-a-second line: the GI texture uploads so far and the
// ambient light the probes give the quad.
struct GIReport
{
    int uploads = 0;
    float r = 0, g = 0, b = 0;
};
std::vector<GIReport> GIReports(const PlayerRun& run)
{
    std::vector<GIReport> reports;
    const std::regex line(R"(gi: uploads (\d+), quad ambient ([0-9.]+) ([0-9.]+) ([0-9.]+))");
    for (const std::string& text : run.LinesWith("gi: uploads"))
    {
        std::smatch match;
        if (!std::regex_search(text, match, line))
            continue;
        reports.push_back({std::stoi(match[1]), std::stof(match[2]), std::stof(match[3]), std::stof(match[4])});
    }
    return reports;
}
} // namespace

// The lit quad in the room baked for realtime GI, solved one bounce a frame: the
// runtime starts its workers, adds the room's two systems and publishes the
// atlas's textures; every second the lamp's script reports more uploads, and the
// quad's probe light, bluish while the lamp is by the blue wall, turns red as it
// reaches the red one. Frame 180 is its own golden image.
TEST(SampleGoldenFrame, GIFrame180MatchesItsGoldenImageAndTheQuadTurnsRed)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {"--gi"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    TemporaryFolder out;
    const std::string shot = out / "gi.png";
    const PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "180", "--gi-synchronous",
                                     "--screenshot", shot, "--screen", "320x180@1"});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(Setting up \d+ worker threads for Enlighten\.\n)")))
        << run.output;
    EXPECT_EQ(2u, run.CountPrinted("GI: added system ")) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(GI: added system [0-9a-f]{32}, output \d+x\d+\.\n)")));
    const std::vector<std::string> published = run.LinesWith("GI: atlas 0 publishes ");
    ASSERT_EQ(1u, published.size()) << run.output;
    EXPECT_NE(std::string::npos, published[0].find("\"Roved GI SystemTex RGBM\" ")) << published[0];
    EXPECT_NE(std::string::npos, published[0].find("\"Roved GI SystemTex Directionality\" ")) << published[0];
    EXPECT_FALSE(run.Printed("Failed loading Enlighten system data")) << run.output;

    const std::vector<GIReport> reports = GIReports(run);
    ASSERT_EQ(6u, reports.size()) << run.output;
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_GT(reports[i].uploads, reports[i - 1].uploads) << "second " << i + 1;
    EXPECT_GT(reports.front().b, reports.front().r) << "the lamp starts by the blue wall";
    EXPECT_GT(reports.back().r, reports.back().g * 1.2f) << "by the red wall";
    EXPECT_GT(reports.back().r, reports.back().b * 1.2f);

    if (run.Printed("No OpenGL ES context"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    Picture frame, golden, lit;
    ASSERT_TRUE(ReadPicture(shot, frame)) << run.output;
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-gi-frame180.png", golden));
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-lit-frame60.png", lit));
    EXPECT_TRUE(MatchesGolden(frame, golden));
    EXPECT_FALSE(MatchesGolden(lit, golden));
}

// The lighting tool reads the lit sample's scene as written: its ambient light,
// what applying it gives shaders, and both lights.
TEST(SampleGoldenFrame, TheLightingToolShowsTheLitScene)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {"--lit"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    const PlayerRun shown = RunProcess(ROVED_LIGHTING_TOOL, {"scene", bundle / "Data/level0"});
    ASSERT_EQ(0, shown.exitStatus) << shown.output;
    for (const char* line : {"ambient mode trilight", "ambient sky (0.3, 0.34, 0.45, 1)",
                             "roved_SHAr (0.000000, 0.029749, 0.000000, 0.040886)", "fog keyword none",
                             "Light \"Sun\": directional", "Light \"Lamp\": point", "intensity 1.2, range 1,"})
        EXPECT_TRUE(shown.Printed(line)) << line << "\n" << shown.output;
    EXPECT_FALSE(shown.Printed("could not be loaded")) << shown.output;

    const PlayerRun missing = RunProcess(ROVED_LIGHTING_TOOL, {"scene", bundle / "Data/nothing"});
    EXPECT_EQ(1, missing.exitStatus);
    EXPECT_TRUE(missing.Printed("not a serialized file with objects")) << missing.output;
}

namespace
{
// A PPM picture (binary, 8 bits, top row first) as RGBA rows, bottom first as
// the decoded PNGs here.
bool ReadPPM(const std::string& path, Picture& picture)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    if (!(in >> magic >> picture.width >> picture.height >> maximum) || magic != "P6" || maximum != 255)
        return false;
    in.get();
    std::vector<char> rgb(size_t(picture.width) * size_t(picture.height) * 3);
    if (!in.read(rgb.data(), std::streamsize(rgb.size())))
        return false;
    picture.rgba.clear();
    for (int32_t row = picture.height - 1; row >= 0; --row)
        for (size_t at = size_t(row) * size_t(picture.width) * 3; at < size_t(row + 1) * size_t(picture.width) * 3;
             at += 3)
            picture.rgba.insert(picture.rgba.end(),
                                {uint8_t(rgb[at]), uint8_t(rgb[at + 1]), uint8_t(rgb[at + 2]), 255});
    return true;
}

// The picture without the rows from `from` to `to` (bottom first).
Picture WithoutRows(const Picture& picture, int32_t from, int32_t to)
{
    Picture kept = picture;
    kept.height = picture.height - (to - from);
    kept.rgba.erase(kept.rgba.begin() + ptrdiff_t(from) * picture.width * 4,
                    kept.rgba.begin() + ptrdiff_t(to) * picture.width * 4);
    return kept;
}

// The columns from `from` to `to` of the picture's rows.
Picture OnlyColumns(const Picture& picture, int32_t from, int32_t to)
{
    Picture kept{to - from, picture.height, {}};
    for (int32_t y = 0; y < picture.height; ++y)
        kept.rgba.insert(kept.rgba.end(), picture.rgba.begin() + (ptrdiff_t(y) * picture.width + from) * 4,
                         picture.rgba.begin() + (ptrdiff_t(y) * picture.width + to) * 4);
    return kept;
}
} // namespace

// The benchmark's baseline draws what the player draws: the plain OpenGL ES
// program's 60th frame is the sample's golden frame without texts but for the
// band of the line of rich text and the novel text, which it lays out and draws
// on its own, and for the quad's texels whose edges fall on pixel centres,
// which its own vertices may round to the neighbouring texel (one step of the
// quad's gradient, 4). Its moon, right of the texts, has risen and glows as the
// player's has by then.
TEST(SampleGoldenFrame, ThePlainProgramDrawsTheSamplesPictureButItsTexts)
{
    TemporaryFolder out;
    const std::string shot = out / "plain.ppm";
    const PlayerRun run =
        RunProcess(ROVED_PLAIN_FRAME_EXECUTABLE, {"--frames", "60", "--screen", "320x180@1", "--ppm", shot});
    if (run.Printed("no OpenGL ES 3 context"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_TRUE(run.Printed("processor time per frame")) << run.output;
    Picture frame, golden;
    ASSERT_TRUE(ReadPPM(shot, frame));
    ASSERT_TRUE(ReadPicture(std::string(ROVED_GOLDEN_DIR) + "/sample-sprite-frame60.png", golden));
    // The rich text is centred 50 pixels above the middle and the novel text
    // hangs from 10 pixels above it: within rows 36 to 170 of 180 from the
    // bottom. The moon lies in columns 288 on, rows 120 on.
    constexpr int kOneTexelStep = 4;
    EXPECT_TRUE(MatchesGolden(WithoutRows(frame, 36, 170), WithoutRows(golden, 36, 170), kOneTexelStep));
    EXPECT_FALSE(MatchesGolden(WithoutRows(Mirrored(frame), 36, 170), WithoutRows(golden, 36, 170), kOneTexelStep));
    const auto moon = [](const Picture& picture) { return OnlyColumns(WithoutRows(picture, 0, 120), 288, 320); };
    EXPECT_TRUE(MatchesGolden(moon(frame), moon(golden), kOneTexelStep));
    EXPECT_FALSE(MatchesGolden(moon(Mirrored(frame)), moon(golden), kOneTexelStep));
}

// The quad under its rig's Animator: at 1.5 s the bob has it lowered, at 2.5 s
// the trigger its drawer set at 2 s has turned it half way. Each frame matches
// its own golden image only.
TEST(SampleGoldenFrame, TheAnimatedQuadBobsThenSpinsOnItsTrigger)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {"--animated"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    TemporaryFolder out;
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "90", "--screenshot",
                               out / "anim.png", "--screenshot-frames", "45,75", "--screen", "320x180@1"});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_TRUE(run.Printed("QuadDrawer: trigger Spin")) << run.output;
    if (run.Printed("No OpenGL ES context"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    ExpectFramesMatchTheirGoldens(out / "anim", "anim-", {"45", "75"});
}
