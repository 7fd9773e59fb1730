// roved-marot2d run as a user would: the sample character written (its model,
// textures, motions, expression, pose, physics, description and voice), read back
// by dump, drawn headless at rest and with the mouth open against the golden
// images, and run whole from its description with its voice.

#include "Tests/Support/GoldenImage.h"
#include "Tests/Support/ProgramRun.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestRequirements.h"
#include "Tools/Marot2D/SampleCharacter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace
{
ProgramRun RunTool(const std::string& arguments)
{
    return RunProgram(ROVED_MAROT2D_TOOL, arguments);
}

// Each test gets a temporary folder and a freshly written sample of its own, so none depends on
// files another test has changed.
class Marot2DToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const ProgramRun written = RunTool("write-sample " + m_Folder.Path());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // its sample files.
        ASSERT_EQ(written.exitCode, 0) << written.output;
        // The space after each role is part of the match: "texture0 " is not found in the file
        // name texture0.png, only in the label before a path.
        for (const char* role : {"model ", "texture0 ", "texture1 ", "motion0 ", "motion1 ", "expression ", "pose ",
                                 "physics ", "description ", "voice "})
            EXPECT_TRUE(written.Printed(role)) << role << written.output;
        EXPECT_TRUE(written.Printed("motion1 " + (m_Folder / "motions/greeting.moc") + "\n")) << written.output;
    }

    // The frame at 256 x 256 with the parameters ("ID=V" each); false when
    // there is no OpenGL ES here.
    bool Render(const std::vector<std::string>& params, const std::string& out, ProgramRun& run)
    {
        // Both textures are passed by index, since the sample's meshes use texture 0 and texture
        // 1. Only a missing device is told apart here; the caller still has to check the exit code
        // in run.
        std::string arguments = "render " + (m_Folder / "character.moc") +
                                " --texture 0=" + (m_Folder / "texture0.png") +
                                " --texture 1=" + (m_Folder / "texture1.png") + " --size 256x256 --out " + out;
        for (const std::string& param : params)
            arguments += " --param " + param;
        run = RunTool(arguments);
        return !run.Printed("no OpenGL ES 3 device");
    }

    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(Marot2DToolTest, HelpNamesEveryCommand)
{
    const ProgramRun help = RunTool("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command : {"write-sample <folder>", "dump <model>", "render <model>", "--motion <file>",
                                "render <description> --frames N", "--voice <wav>"})
        EXPECT_TRUE(help.Printed(command)) << command;
    // An unknown command exits with 2, while a known command that cannot use its input exits with
    // 1, as the damaged model below shows.
    EXPECT_EQ(RunTool("bogus").exitCode, 2);
}

TEST_F(Marot2DToolTest, DumpPrintsTheParametersAndTheGraph)
{
    const ProgramRun dump = RunTool("dump " + (m_Folder / "character.moc"));
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    for (const char* line : {"format version 11\n", "canvas 512 x 512\n", "param MouthOpen 0 1 0\n",
                             "param HeadTurn -30 30 0\n", "deformer rotation HeadRotation -> BodyWarp",
                             "mesh PupilL -> HeadRotation texture 1", "clipped by EyeWhiteL"})
        EXPECT_TRUE(dump.Printed(line)) << line << dump.output;
    // A valid PNG stands in for a damaged model: the file exists and can be read, so the refusal
    // has to come from its content.
    const ProgramRun damaged = RunTool("dump " + (m_Folder / "texture0.png"));
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.Printed("not a model file")) << damaged.output;
}

TEST_F(Marot2DToolTest, TheSampleAtRestAndWithTheMouthOpenMatchTheirGoldenImages)
{
    struct Case
    {
        std::vector<std::string> params;
        const char* golden;
    };
    // The order matters: the last check compares frames[0], at rest, with frames[1], the open
    // mouth.
    const Case cases[] = {
        {{}, "marot2d-sample-rest.png"},
        {{std::string(marot2d::kSampleMouthParam) + "=1"}, "marot2d-sample-mouth-open.png"},
    };
    std::vector<GoldenPicture> frames;
    for (const Case& c : cases)
    {
        ProgramRun run;
        const std::string out = m_Folder / c.golden;
        // This comes before the exit code is checked, so that a machine without OpenGL ES skips
        // the test instead of failing it.
        if (!Render(c.params, out, run))
            ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(run.Printed("drawable PupilL order 530")) << run.output;
        EXPECT_TRUE(run.Printed("clipped meshes 1")) << run.output;
        GoldenPicture frame, golden;
        ASSERT_TRUE(ReadGoldenPicture(out, frame));
        ASSERT_TRUE(ReadGoldenPicture(std::string(ROVED_GOLDEN_DIR) + "/" + c.golden, golden)) << c.golden;
        EXPECT_TRUE(MatchesGolden(frame, golden))
            << c.golden << ": " << GoldenPixelsApart(frame, golden) << " pixels apart";
        frames.push_back(frame);
    }
    // The open mouth is a visible change, not a rounding difference.
    EXPECT_GT(GoldenPixelsApart(frames[0], frames[1]), 100u);
}

TEST_F(Marot2DToolTest, RenderSaysWhatAMisspeltParameterOrAMissingTextureLeavesOut)
{
    // The parameter differs from MouthOpen only in case, and texture 1 is left out on purpose.
    // Neither stops the run: the exit code stays 0 and the output names what was ignored.
    const ProgramRun run =
        RunTool("render " + (m_Folder / "character.moc") + " --texture 0=" + (m_Folder / "texture0.png") +
                " --param mouthopen=1 --size 64x64 --out " + (m_Folder / "frame.png"));
    if (run.Printed("no OpenGL ES 3 device"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Printed("the model has no parameter mouthopen")) << run.output;
    EXPECT_TRUE(run.Printed("drawable PupilL order 530 opacity 1.000 (no texture 1)\n")) << run.output;
    // The newline right after the opacity proves that Face, unlike PupilL, carries no note about a
    // missing texture.
    EXPECT_TRUE(run.Printed("drawable Face order 500 opacity 1.000\n")) << run.output;
}

TEST_F(Marot2DToolTest, TheSampleVoiceIsAMonoWaveOfSyllablesWithSilencesBetween)
{
    std::ifstream in(m_Folder / "voice.wav", std::ios::binary);
    const std::string wav{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The plain header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the
    // head of the data chunk. That puts "data" at offset 36 and the first sample at 44.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.substr(36, 4), "data");
    // Two bytes make one 16-bit sample. The copy takes them in the host's byte order, which has to
    // be little-endian as in the file.
    std::vector<int16_t> samples((wav.size() - 44) / 2);
    std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
    // Loud and quiet stretches of 10 ms alternate: four syllables.
    int32_t syllables = 0;
    bool loud = false;
    // Windows of 220 samples; a shorter rest at the end is left out.
    for (size_t at = 0; at + 220 <= samples.size(); at += 220)
    {
        double sum = 0;
        for (size_t i = at; i < at + 220; ++i)
            sum += std::abs(samples[i]) / 32768.0;
        // The mean absolute amplitude of the window against 2 % of full scale, about 655 of 32768.
        const bool now = sum / 220 > 0.02;
        // Only the step from quiet to loud counts, so a syllable spanning many windows adds one:
        // quiet, loud, loud, quiet, loud gives 2.
        syllables += now && !loud ? 1 : 0;
        loud = now;
    }
    EXPECT_EQ(syllables, 4);
}

namespace
{
struct CharacterFrame
{
    float level, mouth, eyes;
};

// The "frame F level L mouth M eyes E" lines, in order.
std::vector<CharacterFrame> CharacterFrames(const std::string& output)
{
    std::vector<CharacterFrame> frames;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        int32_t number = 0;
        CharacterFrame frame{};
        // sscanf returns how many fields it converted, so 4 means the whole line matched. The
        // closing "frame 512x512 ..." line converts 512, stops at the x and returns 1, so it is
        // passed over.
        if (std::sscanf(line.c_str(), "frame %d level %f mouth %f eyes %f", &number, &frame.level, &frame.mouth,
                        &frame.eyes) == 4)
        {
            // Frames are numbered from 1 without gaps: with none stored yet the number must be 1.
            // EXPECT is used because GoogleTest's ASSERT macros cannot be used in a function that
            // returns a value.
            EXPECT_EQ(number, int32_t(frames.size()) + 1);
            frames.push_back(frame);
        }
    }
    return frames;
}
} // namespace

TEST_F(Marot2DToolTest, TheWholeCharacterOpensItsMouthWithItsVoiceAndBlinks)
{
    const std::string description = m_Folder / "character.model.json";
    const ProgramRun spoken = RunTool("render " + description + " --frames 90 --voice " + (m_Folder / "voice.wav") +
                                      " --out " + (m_Folder / "spoken.png"));
    if (spoken.Printed("no OpenGL ES 3 device"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    ASSERT_EQ(spoken.exitCode, 0) << spoken.output;
    EXPECT_TRUE(spoken.Printed("frame 512x512 " + (m_Folder / "spoken.png") + "\n")) << spoken.output;
    const std::vector<CharacterFrame> frames = CharacterFrames(spoken.output);
    // Fatal on a wrong count, because frames.back() below needs at least one frame.
    ASSERT_EQ(frames.size(), 90u) << spoken.output;
    // The four syllables: the mouth opens after the level rises and falls back
    // between them; the eyes close once at least.
    int32_t openings = 0;
    bool open = false;
    // Keeps the smallest eye value seen over the run, where a value near 0 means closed eyes.
    float quietest = 1.0f;
    for (const CharacterFrame& frame : frames)
    {
        const bool now = frame.mouth > 0.4f;
        // Counted on the way up through 0.4, like the syllables in the wave: mouth values 0.1,
        // 0.5, 0.6, 0.2, 0.5 make two openings.
        openings += now && !open ? 1 : 0;
        open = now;
        quietest = std::min(quietest, frame.eyes);
    }
    EXPECT_EQ(openings, 4) << spoken.output;
    EXPECT_LT(quietest, 0.1f) << "a blink";
    EXPECT_LT(frames.back().mouth, 0.1f) << "the voice over, the mouth closes";

    // Without a voice the mouth stays shut; a description needs a frame count.
    const ProgramRun silent = RunTool("render " + description + " --frames 10 --out " + (m_Folder / "silent.png"));
    // No device check is needed here, as the spoken run above has already rendered on this
    // machine.
    ASSERT_EQ(silent.exitCode, 0) << silent.output;
    for (const CharacterFrame& frame : CharacterFrames(silent.output))
        EXPECT_EQ(frame.mouth, 0.0f);
    const ProgramRun uncounted = RunTool("render " + description + " --out " + (m_Folder / "none.png"));
    EXPECT_EQ(uncounted.exitCode, 1);
    EXPECT_TRUE(uncounted.Printed("needs --frames N")) << uncounted.output;
}
