// The engine headless: fixture sheets booted through a launcher and a scenario
// played frame by frame, with the player's debug lines as the transcript.

#include "Runtime/Utilities/Random.h"
#include "Tests/Game/ADV/EngineHarness.h"

using namespace Zurad;
using namespace EngineHarness;

namespace
{
constexpr const char* kTranscriptParams = "Label\tType\tValue\tFileType\n"
                                          "n\tInt\t2\t\n"
                                          "flag\tBool\ttrue\t\n";

// Labels with texts, an if block (a nested if in a taken and in a skipped
// branch), a run of random jumps, subroutine calls with and without a return
// label, and a jump reserved in the middle of a page.
constexpr const char* kTranscriptScenario = "*Start\n"
                                            "Say\t\t\t\t\tHello\n"
                                            "If\tn==1\n"
                                            "Note\tone\n"
                                            "ElseIf\tn==2\n"
                                            "If\tflag\n"
                                            "Note\ttwo-and-flag\n"
                                            "EndIf\n"
                                            "Else\n"
                                            "If\tflag\n"
                                            "Note\tnested-in-skipped\n"
                                            "EndIf\n"
                                            "EndIf\n"
                                            "Say\t\t\t\t\tAfter the if\n"
                                            "JumpRandom\t*A\t\t1\n"
                                            "JumpRandom\t*B\t\t0\n"
                                            "JumpRandom\t*C\t\t3\n"
                                            "*A\n"
                                            "Say\t\t\t\t\tIn A\n"
                                            "Jump\t*C\n"
                                            "*B\n"
                                            "Say\t\t\t\t\tIn B\n"
                                            "Jump\t*C\n"
                                            "*C\n"
                                            "Say\t\t\t\t\tIn C\n"
                                            "JumpSubroutine\t*Sub\n"
                                            "Say\t\t\t\t\tBack in C\n"
                                            "JumpSubroutine\t*Sub\t\t*Final\n"
                                            "*Sub\n"
                                            "Say\t\t\t\t\tIn the subroutine\n"
                                            "EndSubroutine\n"
                                            "*Final\n"
                                            "Note\tbefore\n"
                                            "Jump\t*Last\n"
                                            "Note\tafter\n"
                                            "Say\t\t\t\t\tNot shown\n"
                                            "*Last\n"
                                            "Say\t\t\t\t\tThe end\n";

class EngineTranscriptTest : public AdvEngineScene
{
};

TEST_F(EngineTranscriptTest, AScenarioPlaysToItsEnd)
{
    GetGlobalRandom().Seed(7);
    Boot({{"Param", kTranscriptParams}, {"Main", kTranscriptScenario}});
    m_Engine->StartGame(Str("*Start"));
    ASSERT_TRUE(PlayToEnd());

    // Seed 7 draws the third candidate (rate 3 of 4); the rate-0 one can never be drawn.
    const std::vector<std::string> expected{
        "start Start page 0",
        "run SayCommand Start page 0",
        "run AdvCommandIf Start page 1",
        "skip NoteCommand Start page 1",
        "run AdvCommandElseIf Start page 1",
        "run AdvCommandIf Start page 1",
        "run NoteCommand Start page 1",
        "run AdvCommandEndIf Start page 1",
        "run AdvCommandElse Start page 1",
        // A nested block chooses by its own condition, in the branch not taken too.
        "run AdvCommandIf Start page 1",
        "run NoteCommand Start page 1",
        "run AdvCommandEndIf Start page 1",
        "run AdvCommandEndIf Start page 1",
        "run SayCommand Start page 1",
        "run AdvCommandJumpRandom Start page 2",
        "run AdvCommandJumpRandom Start page 2",
        "run AdvCommandJumpRandom Start page 2",
        "run AdvCommandJumpRandomEnd Start page 2",
        "start C page 0",
        "run SayCommand C page 0",
        "run AdvCommandJumpSubroutine C page 1",
        "start Sub page 0",
        "run SayCommand Sub page 0",
        "run AdvCommandEndSubroutine Sub page 1",
        // Without a return label the call returns to the command after it.
        "start C page 2",
        "run SayCommand C page 2",
        "run AdvCommandJumpSubroutine C page 3",
        "start Sub page 0",
        "run SayCommand Sub page 0",
        "run AdvCommandEndSubroutine Sub page 1",
        "start Final page 0",
        "run NoteCommand Final page 0",
        "run AdvCommandJump Final page 0",
        // The rest of the page is not run; the page still ends and the jump is taken.
        "start Last page 0",
        "run SayCommand Last page 0",
    };
    EXPECT_EQ(Transcript(), expected);
    EXPECT_TRUE(m_Engine->get_SystemSaveData()->get_ReadHistory()->CheckReadPage(Str("Final"), 0));
    EXPECT_FALSE(m_Engine->get_SystemSaveData()->get_ReadHistory()->CheckReadPage(Str("B"), 0));
    EXPECT_TRUE(m_Engine->get_IsEndScenario());
    EXPECT_FALSE(m_Player->get_IsPlaying());
}
} // namespace
