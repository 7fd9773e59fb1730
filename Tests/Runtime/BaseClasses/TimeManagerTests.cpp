#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
double gNow;

double FakeClock()
{
    return gNow;
}

class TimeManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineClassesRegistered();
        m_Time = static_cast<TimeManager*>(
            Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->SetMonotonicClock(&FakeClock);
        gNow = 100.0;
        m_Time->ResetTime(true);
    }
    void TearDown() override { DeleteObject(m_Time); }

    void FrameAt(double now)
    {
        gNow = now;
        m_Time->Update();
    }
    int RunFixedSteps()
    {
        int steps = 0;
        while (m_Time->StepFixedTime())
        {
            ++steps;
            EXPECT_TRUE(m_Time->IsInFixedStep());
            EXPECT_EQ(m_Time->GetFixedTime(), m_Time->GetCurTime());   // readers see the fixed clock
            EXPECT_LE(m_Time->GetFixedTime(), m_Time->GetFrameTime()); // never ahead of the frame
        }
        EXPECT_FALSE(m_Time->IsInFixedStep());
        EXPECT_EQ(m_Time->GetFrameTime(), m_Time->GetCurTime());
        return steps;
    }
    // Only counts, and gives up after the limit (a frame that would never end).
    int CountFixedSteps(int limit = 1000)
    {
        int steps = 0;
        while (steps <= limit && m_Time->StepFixedTime())
            ++steps;
        return steps;
    }

    TimeManager* m_Time = nullptr;
};
} // namespace

TEST_F(TimeManagerTest, FirstFrameCountsSecondIsNominalThirdMeasures)
{
    FrameAt(100.5);
    EXPECT_EQ(1, m_Time->GetFrameCount());
    EXPECT_EQ(1, m_Time->GetRenderedFrameCount());
    EXPECT_EQ(0.0, m_Time->GetCurTime());
    EXPECT_FLOAT_EQ(0.02f, m_Time->GetDeltaTime()); // as the reset left it
    EXPECT_DOUBLE_EQ(0.5, m_Time->GetUnscaledTime());

    FrameAt(110.0); // nominal: the measured 9.5 s do not count
    EXPECT_EQ(2, m_Time->GetFrameCount());
    EXPECT_DOUBLE_EQ(double(0.02f), m_Time->GetCurTime());
    EXPECT_FLOAT_EQ(0.02f, m_Time->GetDeltaTime());
    EXPECT_DOUBLE_EQ(9.5, m_Time->GetUnscaledDeltaTime());

    FrameAt(110.05);
    EXPECT_NEAR(0.02 + 0.05, m_Time->GetCurTime(), 1e-9);
    EXPECT_NEAR(0.05, m_Time->GetDeltaTime(), 1e-6);
    EXPECT_NEAR(1.0 / 0.05, m_Time->GetInvDeltaTime(), 1e-3);
    EXPECT_NEAR(0.05, m_Time->GetSmoothDeltaTime(), 1e-6); // the smoothing restarted after the nominal frame
    EXPECT_NEAR(10.05, m_Time->GetUnscaledTime(), 1e-9);
    EXPECT_NEAR(0.05, m_Time->GetUnscaledDeltaTime(), 1e-9);
    EXPECT_NEAR(10.05, m_Time->GetRealtimeSinceStartup(), 1e-9);
}

TEST_F(TimeManagerTest, LongStallIsClampedToTheMaximumAllowedTimestepAndNotCaughtUp)
{
    FrameAt(100.0);
    FrameAt(100.02);
    FrameAt(105.02); // 5 s later
    EXPECT_NEAR(0.02 + 1.0 / 3.0, m_Time->GetCurTime(), 1e-6);
    EXPECT_EQ(1.0f / 3.0f, m_Time->GetDeltaTime());

    FrameAt(105.12); // the stall is absorbed: the next frame measures only its own 0.1 s
    EXPECT_NEAR(0.1, m_Time->GetDeltaTime(), 1e-6);

    m_Time->SetTimeScale(2.0f);
    FrameAt(110.0);
    EXPECT_NEAR(2.0 / 3.0, m_Time->GetDeltaTime(), 1e-6);
}

TEST_F(TimeManagerTest, TinyAndScaledFrames)
{
    FrameAt(100.0);
    FrameAt(100.0);
    FrameAt(100.0); // no time passed: the minimum step
    EXPECT_NEAR(0.00001, m_Time->GetDeltaTime(), 1e-9);
    EXPECT_EQ(1.0f, m_Time->GetInvDeltaTime()); // not above the minimum: invDeltaTime is 1

    m_Time->SetTimeScale(0.5f);
    FrameAt(100.1);
    EXPECT_NEAR(0.5 * 0.1, m_Time->GetDeltaTime(), 1e-6); // zeroTime absorbed the minimum step
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsBothClocks)
{
    m_Time->SetTimeScale(0.0f);
    FrameAt(100.0);
    EXPECT_EQ(1, RunFixedSteps()); // the first frame's step at time 0
    FrameAt(100.1);
    EXPECT_EQ(0.0f, m_Time->GetDeltaTime());
    EXPECT_EQ(1.0f, m_Time->GetInvDeltaTime());
    EXPECT_EQ(0, RunFixedSteps());
    FrameAt(100.2);
    EXPECT_EQ(0.0, m_Time->GetCurTime());
    EXPECT_EQ(0, RunFixedSteps());
}

TEST_F(TimeManagerTest, FixedStepsKeepUpWithTheFrameClock)
{
    FrameAt(100.0);
    EXPECT_EQ(1, RunFixedSteps()); // one step at time 0 after a reset
    EXPECT_EQ(0.0, m_Time->GetFixedTime());
    FrameAt(100.02);
    EXPECT_EQ(1, RunFixedSteps());

    // Frames of 0.05 s with a 0.02 s fixed step: two or three steps per frame, and
    // the fixed clock ends each frame less than one step behind.
    int total = 0;
    for (int frame = 1; frame <= 20; ++frame)
    {
        FrameAt(100.02 + frame * 0.05);
        const int steps = RunFixedSteps();
        EXPECT_TRUE(steps == 2 || steps == 3) << "frame " << frame << ": " << steps;
        EXPECT_LT(m_Time->GetFrameTime() - m_Time->GetFixedTime(), double(m_Time->GetFixedDeltaTime()));
        total += steps;
    }
    EXPECT_EQ(50, total);
}

TEST_F(TimeManagerTest, FastTimeScalesRunEveryFixedStepTheirFramesHold)
{
    // Frames of 0.2 s at time scale 2 hold 0.4 s of game time, frames of 0.5 s at
    // time scale 10 hold 3.33 s (the 1/3 s maximum, scaled): every 0.02 s step of
    // it runs, and the fixed clock ends each frame less than one step behind.
    const struct
    {
        float scale;
        double frame;
        int steps;
    } cases[] = {{2.0f, 0.2, 20}, {10.0f, 0.5, 167}};
    for (const auto& c : cases)
    {
        m_Time->ResetTime(true);
        m_Time->SetTimeScale(c.scale);
        // The first two frames after a reset advance by the nominal delta.
        double now = 200.0;
        for (int frame = 0; frame < 2; ++frame, now += c.frame)
        {
            FrameAt(now);
            RunFixedSteps();
        }
        for (int frame = 0; frame < 3; ++frame, now += c.frame)
        {
            FrameAt(now);
            const int steps = RunFixedSteps();
            EXPECT_NEAR(c.steps, steps, 1) << c.scale << ", frame " << frame;
            EXPECT_LT(m_Time->GetFrameTime() - m_Time->GetFixedTime(), double(m_Time->GetFixedDeltaTime()))
                << c.scale << ", frame " << frame;
        }
    }
}

TEST_F(TimeManagerTest, AFrameRunsNoMoreFixedStepsThanItsMaximumAllowedTimestepHolds)
{
    // 1/3 s of 0.02 s steps, one more for rounding: 18 at time scale 1, and time
    // scales count up to 100: 1668. A time scale of 1e9 moves the frame clock by
    // millions of steps, a script's NaN makes the clock unordered: each frame
    // still ends after its steps and the fixed clock drops what is left.
    ASSERT_EQ(18, m_Time->GetMaximumFixedStepsPerFrame());
    m_Time->SetTimeScale(1e9f);
    const int capped = m_Time->GetMaximumFixedStepsPerFrame();
    EXPECT_EQ(1668, capped);
    FrameAt(100.0);
    EXPECT_EQ(1, CountFixedSteps());
    for (double now : {100.02, 100.04, 101.0})
    {
        FrameAt(now);
        EXPECT_EQ(capped, CountFixedSteps(10000)) << now;
        EXPECT_EQ(m_Time->GetFrameTime(), m_Time->GetFixedTime()) << now;
    }
    m_Time->SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(18, m_Time->GetMaximumFixedStepsPerFrame());
    for (double now : {101.1, 101.2})
    {
        FrameAt(now);
        EXPECT_LE(CountFixedSteps(), 18) << now;
    }

    // Back to normal frames, the steps keep up again.
    m_Time->SetTimeScale(1.0f);
    m_Time->ResetTime(true);
    FrameAt(102.0);
    FrameAt(102.02);
    RunFixedSteps();
    FrameAt(102.12);
    EXPECT_EQ(5, RunFixedSteps());

    m_Time->SetFixedTimestep(0.0001f);
    EXPECT_EQ(3335, m_Time->GetMaximumFixedStepsPerFrame());
    // The shortest step, the longest frame and the largest stepped time scale (a
    // damaged time manager's settings) would be ten million steps a frame.
    m_Time->SetMaximumAllowedTimestep(10.0f);
    m_Time->SetTimeScale(100.0f);
    EXPECT_EQ(10000, m_Time->GetMaximumFixedStepsPerFrame());
    m_Time->SetTimeScale(1.0f);
    m_Time->SetMaximumAllowedTimestep(0.0f);
    EXPECT_EQ(1, m_Time->GetMaximumFixedStepsPerFrame()) << "at least one step";
}

TEST_F(TimeManagerTest, LevelLoadAndPauseRestartTheClockGently)
{
    FrameAt(100.0);
    FrameAt(100.02);
    FrameAt(100.07);
    const double beforeLoad = m_Time->GetCurTime();
    m_Time->DidFinishLoadingLevel();
    EXPECT_NEAR(0.0, m_Time->GetTimeSinceLevelLoad(), 1e-12);
    FrameAt(103.0); // only counted
    EXPECT_EQ(beforeLoad, m_Time->GetCurTime());
    FrameAt(104.0); // nominal
    EXPECT_NEAR(0.02, m_Time->GetTimeSinceLevelLoad(), 1e-6);

    m_Time->UseNominalDeltaNextFrame();
    FrameAt(200.0); // a long pause advances by the nominal delta only
    EXPECT_NEAR(0.02, m_Time->GetDeltaTime(), 1e-6);
}

TEST_F(TimeManagerTest, SerializedValuesAreCorrected)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float third = 1.0f / 3.0f;
    struct Case
    {
        float fixed;
        float maximum;
        float scale;
        float expectedFixed;
        float expectedMaximum;
        float expectedScale;
    };
    const Case cases[] = {
        {0.0f, third, 1.0f, 0.0001f, third, 1.0f},
        {20.0f, third, 1.0f, 10.0f, 10.0f, 1.0f},
        {0.5f, third, 1.0f, 0.5f, 0.5f, 1.0f},
        {0.02f, 0.1f, 1.0f, 0.02f, 0.1f, 1.0f},
        {-0.02f, third, 1.0f, 0.0001f, third, 1.0f},
        {1e-30f, third, 1e9f, 0.0001f, third, 1e9f},
        // A maximum beyond the longest fixed step would let a frame step for ages.
        {2e-10f, 1.8e28f, 7.5e11f, 0.0001f, 10.0f, 7.5e11f},
        // What is not a finite number takes its default.
        {nan, nan, nan, 0.02f, third, 1.0f},
        {infinity, -infinity, infinity, 0.02f, third, 1.0f},
        {-infinity, infinity, -infinity, 0.02f, third, 1.0f},
    };
    for (const Case& c : cases)
    {
        m_Time->SetFixedTimestep(c.fixed);
        m_Time->SetMaximumAllowedTimestep(c.maximum);
        m_Time->SetTimeScale(c.scale);
        m_Time->CheckConsistency();
        EXPECT_EQ(c.expectedFixed, m_Time->GetFixedDeltaTime()) << c.fixed;
        EXPECT_EQ(c.expectedMaximum, m_Time->GetMaximumAllowedTimestep()) << c.maximum;
        EXPECT_EQ(c.expectedScale, m_Time->GetTimeScale()) << c.scale;
    }

    m_Time->SetTimeScale(3.0f);
    m_Time->ResetToDefaults();
    EXPECT_EQ(0.02f, m_Time->GetFixedDeltaTime());
    EXPECT_EQ(1.0f, m_Time->GetTimeScale());
    EXPECT_EQ(1.0f / 3.0f, m_Time->GetMaximumAllowedTimestep());
    EXPECT_STREQ("TimeManager", m_Time->GetName());
    EXPECT_TRUE(GetPlayModeFlag());
}
