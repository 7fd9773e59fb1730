/*
 * Checks how input scripts and command-line options become the configuration of the headless
 * backend. A script is split into statements, checked, and kept as a list of events sorted by
 * frame; the options can add statements from an argument or a file, and a quit after a number of
 * frames. Bad input is refused with a message naming the line or the option. The tables of bad
 * input look for a part of that message, so its wording is fixed by these tests.
 */
#include "External/UIKit/HeadlessBackend.h"
#include "Tests/Support/TemporaryFolder.h"

#include "External/Foundation/AtomicFile.h"

#include <gtest/gtest.h>

TEST(UIInputScript, StatementsAreReadInFrameOrderKeepingTheWrittenOrderWithinAFrame)
{
    UIInputScript script;
    std::string error;
    // The semicolon in the comment starts no new statement and the blank line is skipped, so five
    // events are left. They are written out of frame order on purpose.
    ASSERT_TRUE(script.Add("# a comment; with a semicolon\n"
                           "20 quit\n"
                           "5 began 7 1.5 -2 ; 5 resign\n"
                           "\n"
                           "5 ended 7 1.5 -2\n"
                           "0 open-url https://example.com/a#frag",
                           error))
        << error;
    const auto& events = script.Events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].frame, 0u);
    // The # inside the URL belongs to it and does not begin a comment.
    EXPECT_EQ(events[0].url, "https://example.com/a#frag");
    // Three statements share frame 5 and keep their written order at indexes 1, 2 and 3: the
    // touch, the resign after it on the same line, then the end of the touch.
    EXPECT_TRUE(events[1].isTouch);
    EXPECT_EQ(events[1].touch.identifier, 7);
    EXPECT_EQ(events[1].touch.location.x, 1.5);
    EXPECT_EQ(events[1].touch.location.y, -2);
    EXPECT_EQ(events[2].system, UISystemEvent::ResignActive);
    EXPECT_EQ(events[3].touch.phase, UITouchPhaseEnded);
    // Lines are counted as written from 1, comment and blank lines included, so a message points
    // at the right place in the text.
    EXPECT_EQ(events[3].line, 5);
    EXPECT_EQ(events[4].system, UISystemEvent::Terminate);
}

TEST(UIInputScript, KeyboardAndOrientationStatementsCarryTheirArgument)
{
    UIInputScript script;
    std::string error;
    ASSERT_TRUE(script.Add("1 type  hello  world %3B ok ; 2 keyboard-done; 3 keyboard-cancel; 4 orient 3", error))
        << error;
    const auto& events = script.Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].system, UISystemEvent::KeyboardType);
    // Inner spaces stay; the ends are trimmed.
    EXPECT_EQ(events[0].url, "hello  world ; ok");
    EXPECT_EQ(events[1].system, UISystemEvent::KeyboardDone);
    EXPECT_EQ(events[2].system, UISystemEvent::KeyboardCancel);
    EXPECT_EQ(events[3].system, UISystemEvent::Orient);
    // The orientation travels as text in the same field as a URL or typed text.
    EXPECT_EQ(events[3].url, "3");
}

TEST(UIInputScript, MistakesAreRefusedWithTheLineAndTheScriptStaysAsItWas)
{
    struct Case
    {
        const char* text;
        // A part of the message is enough. The JSON case ends within its bracket, leaving the
        // parser's own words open: its text {"a": is 5 bytes long and the error is reported at its
        // end.
        const char* expected;
    } cases[] = {
        {"x began 1 0 0", "line 1: 'x' is not a frame number"},
        {"-1 quit", "line 1: '-1' is not a frame number"},
        {"3", "line 1: expected a frame number and a command"},
        {"1 resign\n2 jump", "line 2: unknown command 'jump'"},
        {"1 began 1 0", "line 1: began needs a touch number and a position"},
        {"1 began one 0 0", "line 1: 'one' is not a touch number"},
        {"1 began 1 0 nan", "line 1: the position must be two numbers"},
        {"1 quit now", "line 1: quit takes no arguments"},
        {"1 open-url", "line 1: open-url needs one URL"},
        {"1 type", "line 1: type needs its text"},
        {"1 local-notification  ", "line 1: local-notification needs its text"},
        {"1 remote-notification [1]", "line 1: remote-notification needs one JSON object"},
        {"1 remote-notification {\"a\":", "line 1: remote-notification needs one JSON object (JSON error at byte 5"},
        {"1 keyboard-done now", "line 1: keyboard-done takes no arguments"},
        {"1 orient", "line 1: orient needs an orientation from 1 to 4"},
        {"1 orient 5", "line 1: orient needs an orientation from 1 to 4"},
        {"1 orient left", "line 1: orient needs an orientation from 1 to 4"},
        {"4 moved 1 0 0", "line 1: touch 1 changes before it began"},
        {"1 began 1 0 0\n2 began 1 0 0", "line 2: touch 1 begins again while it is down"},
        // Order is by frame, not by line.
        {"5 began 2 0 0\n3 ended 2 0 0", "line 2: touch 2 changes before it began"},
    };
    for (const Case& c : cases)
    {
        UIInputScript script;
        std::string error;
        // One good statement goes in first, so the count below shows that a refusal keeps what was
        // there. It also shows that nothing of the refused text is kept: "1 resign" is valid, but
        // is dropped with the bad line after it.
        ASSERT_TRUE(script.Add("0 resign", error));
        EXPECT_FALSE(script.Add(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
        EXPECT_EQ(script.Events().size(), 1u);
    }
}

TEST(HeadlessArguments, OptionsConfigureTheBackendAndLeaveOthersAlone)
{
    TemporaryFolder folder;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(folder / "input.txt", "3 began 1 5 5\n4 ended 1 5 5\n", error));
    // A named string, because argv keeps a pointer into it that must stay valid until the parsing
    // is done.
    std::string file = folder / "input.txt";
    // The first entry is the program's name. The two options with a single dash are not the
    // backend's own and must be passed over without an error.
    const char* argv[] = {"player",   "-batchmode",           "--frames",         "30",
                          "--input",  "1 resign; 2 activate", "--input-file",     file.c_str(),
                          "--screen", "1024x768@1",           "-force-gfx-direct"};
    HeadlessConfiguration configuration;
    ASSERT_TRUE(ParseHeadlessArguments(int(std::size(argv)), argv, configuration, error)) << error;
    // No pacing was asked for: giving a frame count is enough to make the run free-running.
    EXPECT_EQ(configuration.pacing, HeadlessPacing::FreeRunning);
    EXPECT_EQ(configuration.screen.width, 1024);
    EXPECT_EQ(configuration.screen.height, 768);
    EXPECT_EQ(configuration.screen.scale, 1);
    const auto& events = configuration.script.Events();
    // Two events from --input, two from the file and one quit made from --frames 30, which sorts
    // last.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events.back().frame, 30u);
    EXPECT_EQ(events.back().system, UISystemEvent::Terminate);

    // An explicit pacing wins over the one a frame count brings with it, even when it comes first.
    const char* paced[] = {"player", "--pacing", "clock", "--frames", "5"};
    HeadlessConfiguration clock;
    ASSERT_TRUE(ParseHeadlessArguments(int(std::size(paced)), paced, clock, error)) << error;
    EXPECT_EQ(clock.pacing, HeadlessPacing::Clock);

    // With no options the run follows the clock and has no scripted quit.
    const char* none[] = {"player"};
    HeadlessConfiguration defaults;
    ASSERT_TRUE(ParseHeadlessArguments(1, none, defaults, error));
    EXPECT_EQ(defaults.pacing, HeadlessPacing::Clock);
    EXPECT_TRUE(defaults.script.Events().empty());
}

TEST(HeadlessArguments, BadValuesAreRefusedWithTheOption)
{
    struct Case
    {
        // A vector, since the cases differ in length: an option alone tests the missing value. The
        // program's name is put in front in the loop.
        std::vector<const char*> arguments;
        const char* expected;
    } cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-3"}, "--frames needs a whole number"},
        {{"--pacing", "fast"}, "--pacing is clock or free"},
        {{"--screen", "1024"}, "--screen needs WIDTHxHEIGHT"},
        {{"--screen", "0x768"}, "--screen needs WIDTHxHEIGHT"},
        {{"--screen", "1024x768@0"}, "--screen needs WIDTHxHEIGHT"},
        {{"--input", "1 fly"}, "--input: line 1: unknown command 'fly'"},
        {{"--input-file", "/nonexistent/input.txt"}, "--input-file: no file \"/nonexistent/input.txt\""},
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> argv = {"player"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        HeadlessConfiguration configuration;
        std::string error;
        EXPECT_FALSE(ParseHeadlessArguments(int(argv.size()), argv.data(), configuration, error)) << c.expected;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}
