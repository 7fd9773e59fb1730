// roved-tween as a person runs it: the help, a move's rows to its exact end, and
// what it says about a run that cannot start.

#include "Tests/Support/ToolRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Trailing newlines are skipped before the search for the line's start. For "a\nb\n" the last
// other character is at 2 and the newline before it at 1, which leaves "b". Text with a single
// line comes back whole.
std::string LastLine(const std::string& text)
{
    size_t end = text.find_last_not_of('\n');
    size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Asking for help counts as success, so the exit code is 0.
TEST(TweenTool, HelpNamesTheEntryPointsAndColumns)
{
    std::string output;
    ASSERT_EQ(RunToolCommand(ROVED_TWEEN_TOOL, "--help", output), 0);
    EXPECT_NE(output.find("usage: roved-tween ENTRYPOINT"), std::string::npos);
    EXPECT_NE(output.find("SweepValue"), std::string::npos);
    EXPECT_NE(output.find("frame,time,x,y,z"), std::string::npos);
}

// Half a second at 10 frames per second takes six frames. Frame 1 writes the start, frame 2 stands
// at progress 0.2 and so at 5 · 0.2 = 1, and frame 6 writes the exact end.
TEST(TweenTool, AMovePrintsARowPerFrameToItsEnd)
{
    std::string output;
    ASSERT_EQ(RunToolCommand(ROVED_TWEEN_TOOL, "TravelToward position=0,5,0 time=0.5 ease=Linear --fps 10", output), 0)
        << output;
    // Searching backwards from position 0 can match just at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(output.rfind("frame,time,x,y,z\n0,0.0000,0.0000,0.0000,0.0000\n1,0.1000,0.0000,0.0000,0.0000\n"
                           "2,0.2000,0.0000,1.0000,0.0000\n",
                           0),
              0u)
        << output;
    EXPECT_EQ(LastLine(output), "6,0.6000,0.0000,5.0000,0.0000");
}

// The entry point decides the columns after frame and time. Each tween here lasts 0.2 s, which at
// 10 frames per second ends on frame 3: the start, half way, then the end.
TEST(TweenTool, ValuesAndColoursHaveTheirOwnColumns)
{
    std::string output;
    ASSERT_EQ(RunToolCommand(ROVED_TWEEN_TOOL, "SweepValue from=0 to=10 time=0.2 ease=Linear --fps 10", output), 0);
    EXPECT_EQ(output.rfind("frame,time,value\n", 0), 0u) << output;
    EXPECT_EQ(LastLine(output), "3,0.3000,10.0000");
    ASSERT_EQ(RunToolCommand(ROVED_TWEEN_TOOL, "FadeToward alpha=0 time=0.2 --fps 10", output), 0);
    EXPECT_EQ(output.rfind("frame,time,r,g,b,a\n", 0), 0u) << output;
    EXPECT_EQ(LastLine(output), "3,0.3000,1.0000,1.0000,1.0000,0.0000");
    // Sound tweens on the object's audio source: toward, and back from the given level to its own.
    ASSERT_EQ(RunToolCommand(ROVED_TWEEN_TOOL, "SoundToward volume=0 pitch=2 time=0.2 --fps 10", output), 0) << output;
    EXPECT_EQ(output.rfind("frame,time,volume,pitch\n0,0.0000,1.0000,1.0000\n", 0), 0u) << output;
    EXPECT_EQ(LastLine(output), "3,0.3000,0.0000,2.0000");
    ASSERT_EQ(RunToolCommand(ROVED_TWEEN_TOOL, "SoundBack volume=0 time=0.2 ease=Linear --fps 10", output), 0) << output;
    // A back tween is already at its given level in row 0, before a frame has run. Volume climbs
    // back to the source's own 1 while pitch, which wasn't named, stays put.
    EXPECT_EQ(output, "frame,time,volume,pitch\n0,0.0000,0.0000,1.0000\n1,0.1000,0.0000,1.0000\n"
                      "2,0.2000,0.5000,1.0000\n3,0.3000,1.0000,1.0000\n");
}

// A clip shot plays its clip once, for the clip's length at the shot's pitch.
TEST(TweenTool, AClipShotPlaysForTheClipsLength)
{
    std::string output;
    ASSERT_EQ(RunToolCommand(ROVED_TWEEN_TOOL, "PlayClipShot clip=0.3 --fps 10", output), 0) << output;
    // Row 0 comes before playback starts. A clip of 0.3 s then shows as playing in frames 1 to 3
    // and as stopped in frame 4.
    EXPECT_EQ(output, "frame,time,playing\n0,0.0000,0.0000\n1,0.1000,1.0000\n2,0.2000,1.0000\n"
                      "3,0.3000,1.0000\n4,0.4000,0.0000\n");
    ASSERT_EQ(RunToolCommand(ROVED_TWEEN_TOOL, "PlayClipShot clip=0.4 pitch=2 --fps 10", output), 0) << output;
    // At pitch 2 the 0.4 s clip lasts 0.2 s, so the last row moves up to frame 3.
    EXPECT_EQ(LastLine(output), "3,0.3000,0.0000");
    EXPECT_EQ(RunToolCommand(ROVED_TWEEN_TOOL, "PlayClipShot clip=long", output), 2);
    EXPECT_NE(output.find("PlayClipShot needs clip=SECONDS"), std::string::npos) << output;
}

// The exit code tells two failures apart: 2 when the tool can't use its command line, 1 when the
// arguments were well formed but the tween library turned them down.
TEST(TweenTool, BadInputIsExplained)
{
    std::string output;
    EXPECT_EQ(RunToolCommand(ROVED_TWEEN_TOOL, "Wobble time=1", output), 2);
    EXPECT_NE(output.find("unknown entry point \"Wobble\""), std::string::npos);
    EXPECT_EQ(RunToolCommand(ROVED_TWEEN_TOOL, "TravelToward time", output), 2);
    EXPECT_NE(output.find("is not key=value"), std::string::npos);
    // "long" passes as key=value text and fails later, when the duration is read as a number,
    // hence the library's exception name in the output.
    EXPECT_EQ(RunToolCommand(ROVED_TWEEN_TOOL, "TravelToward time=long", output), 1);
    EXPECT_NE(output.find("InvalidCastException"), std::string::npos);
    EXPECT_NE(output.find("nothing was started"), std::string::npos);
}
} // namespace
