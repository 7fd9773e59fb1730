// A polling yield instruction yielded from a coroutine: asked once per frame, the
// coroutine resumes after the first poll that no longer waits.

#include "Managed/Engine/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace BehaviourTests;

namespace
{
int gPollCount;

// Waits for as many polls as it is told, then lets go.
struct WaitForPolls : RovedEngine::PollingYieldInstruction
{
    int32_t m_PollsLeft;

    bool get_stillWaiting()
    {
        ++gPollCount;
        return m_PollsLeft-- > 0;
    }

    static void Describe(ri2var::ClassBuilder<WaitForPolls>& c)
    {
        using Self = WaitForPolls;
        c.Name("PollingTests", "WaitForPolls")
            .Parent<RovedEngine::PollingYieldInstruction>()
            .RI2VAR_FIELD(m_PollsLeft)
            .RI2VAR_OVERRIDE(get_stillWaiting);
    }
};

void DescribePollingTestAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<WaitForPolls>();
}
const ri2var::AssemblyDefinition kPollingTestAssembly{"PollingTests.dll", &DescribePollingTestAssembly};

class PollingYieldInstructionTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        static const bool registered = (ri2var::RegisterAssembly(kPollingTestAssembly), true);
        (void)registered;
        m_Behaviour = &AddScript<CoroutineScript>(MakeObject("Poller"));
        m_Script = reinterpret_cast<CoroutineScript*>(m_Behaviour->GetInstance());
        RunFrame();
        RunFrame();
        ClearCalls();
        gPollCount = 0;
    }

    // Starts YieldHeld on an instruction that waits that many polls; then the frames
    // it takes to resume, at most five.
    int FramesUntilResumed(int32_t polls)
    {
        WaitForPolls* instruction = ri2var::New<WaitForPolls>();
        instruction->m_PollsLeft = polls;
        m_Script->m_Yielded = instruction;
        m_Behaviour->StartCoroutineByName("YieldHeld", nullptr);
        for (int frame = 0; frame <= 5; ++frame)
        {
            if (Resumed())
                return frame;
            RunFrame();
        }
        return -1;
    }

    bool Resumed() const
    {
        const std::vector<std::string> calls = CallsOf(*m_Behaviour);
        return std::find(calls.begin(), calls.end(), "YieldHeld end") != calls.end();
    }

    MonoBehaviour* m_Behaviour = nullptr;
    CoroutineScript* m_Script = nullptr;
};
} // namespace

TEST_F(PollingYieldInstructionTest, TheCoroutineResumesAtThePollAfterTheLastWaitingOne)
{
    struct Case
    {
        int32_t waitingPolls;
        int frames;
        int polls;
    };
    // Done at its first poll (when yielded), the coroutine still resumes only in the next frame.
    const Case cases[] = {{0, 1, 1}, {1, 1, 2}, {3, 3, 4}};
    for (const Case& c : cases)
    {
        ClearCalls();
        gPollCount = 0;
        EXPECT_EQ(FramesUntilResumed(c.waitingPolls), c.frames) << c.waitingPolls;
        EXPECT_EQ(gPollCount, c.polls) << c.waitingPolls;
        EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().empty());
    }
}

TEST_F(PollingYieldInstructionTest, AsAnEnumeratorItsCurrentIsNullAndResetChangesNothing)
{
    WaitForPolls* instruction = ri2var::New<WaitForPolls>();
    instruction->m_PollsLeft = 1;
    auto* enumerator = reinterpret_cast<System::Collections::IEnumerator*>(instruction);
    EXPECT_EQ(enumerator->get_Current(), nullptr);
    EXPECT_TRUE(enumerator->MoveNext());
    enumerator->Reset();
    EXPECT_EQ(enumerator->get_Current(), nullptr);
    EXPECT_FALSE(enumerator->MoveNext());
    EXPECT_EQ(enumerator->get_Current(), nullptr);
    EXPECT_EQ(gPollCount, 2);
}
