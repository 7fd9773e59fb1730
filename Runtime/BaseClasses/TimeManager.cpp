#include "Runtime/BaseClasses/TimeManager.h"

#include "External/Platform/PlatformTime.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <climits>
#include <cmath>

ROVED_IMPLEMENT_OBJECT_CLASS(TimeManager, "TimeManager", false)

namespace
{
constexpr float kDefaultFixedTimestep = 0.02f;
constexpr float kNominalFrameDelta = 0.02f;
constexpr double kMinimumFrameDelta = 0.00001;
constexpr float kDefaultMaximumAllowedTimestep = 1.0f / 3.0f;
// The range stored timesteps are clamped to: the fixed timestep's, whose upper end
// also bounds the maximum allowed timestep (and with it the fixed steps of a frame).
constexpr float kMinimumFixedTimestep = 0.0001f;
constexpr float kLongestTimestep = 10.0f;

// A stored value that is not a number or infinite says nothing: the default.
float FiniteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Clock(&GetTimeSinceStartup)
{
    m_FixedTime.deltaTime = kDefaultFixedTimestep;
    ResetTime(GetPlayModeFlag());
}

TimeManager::~TimeManager() = default;

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumAllowedTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
}

ROVED_IMPLEMENT_TRANSFER(TimeManager)

void TimeManager::AwakeAfterLoad(int32_t awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    m_FixedTime.deltaTime = std::clamp(FiniteOr(m_FixedTime.deltaTime, kDefaultFixedTimestep), kMinimumFixedTimestep,
                                       kLongestTimestep);
    m_MaximumAllowedTimestep = std::clamp(FiniteOr(m_MaximumAllowedTimestep, kDefaultMaximumAllowedTimestep),
                                          m_FixedTime.deltaTime, kLongestTimestep);
    m_TimeScale = FiniteOr(m_TimeScale, 1.0f);
}

void TimeManager::ResetToDefaults()
{
    m_FixedTime.deltaTime = kDefaultFixedTimestep;
    m_TimeScale = 1.0f;
    m_MaximumAllowedTimestep = kDefaultMaximumAllowedTimestep;
}

void TimeManager::ResetTime(bool playMode)
{
    const float fixedDelta = m_FixedTime.deltaTime;
    m_FixedTime = TimeHolder{};
    m_FixedTime.deltaTime = fixedDelta;
    m_DynamicTime = TimeHolder{};
    m_DynamicTime.deltaTime = playMode ? kNominalFrameDelta : 0.0f;
    m_DynamicTime.invDeltaTime = playMode ? 50.0f : 0.0f;
    m_ActiveTime = m_DynamicTime;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;

    m_FirstFrame = true;
    m_UseNominalDelta = true;
    m_FirstFixedFrame = true;
    m_FixedStepsThisFrame = 0;
    m_FrameCount = 0;
    m_RenderedFrameCount = 0;

    m_ZeroTime = m_RealZeroTime = m_Clock();
    m_LevelLoadOffset = 0;
    m_RealtimeSinceStartup = 0;
    m_UnscaledDeltaTime = 0;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderedFrameCount;

    const double now = m_Clock();
    const double realTime = now - m_RealZeroTime;
    m_UnscaledDeltaTime = realTime - m_RealtimeSinceStartup;
    m_RealtimeSinceStartup = realTime;

    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    // A long stall advances game time by at most the maximum allowed timestep
    // (times timeScale); zeroTime absorbs the rest, so game time falls behind real
    // time instead of catching up.
    const double current = m_DynamicTime.curFrameTime;
    double next;
    if (m_UseNominalDelta)
    {
        next = current + m_TimeScale * kNominalFrameDelta;
    }
    else
    {
        const double elapsed = (now - m_ZeroTime) - current;
        if (elapsed > m_MaximumAllowedTimestep)
            next = current + m_TimeScale * m_MaximumAllowedTimestep;
        else if (elapsed < kMinimumFrameDelta)
            next = current + m_TimeScale * kMinimumFrameDelta;
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            next = now - m_ZeroTime;
        else
            next = current + m_TimeScale * elapsed;
    }

    m_DynamicTime.lastFrameTime = current;
    m_DynamicTime.curFrameTime = next;
    m_DynamicTime.deltaTime = float(next - current);
    m_DynamicTime.invDeltaTime = m_DynamicTime.deltaTime > kMinimumFrameDelta ? 1.0f / m_DynamicTime.deltaTime : 1.0f;

    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime = (1.0f - k) * m_DynamicTime.smoothDeltaTime + k * m_DynamicTime.deltaTime;

    m_ActiveTime = m_DynamicTime;
    m_ZeroTime = now - next;

    if (m_UseNominalDelta)
    {
        m_UseNominalDelta = false;
        m_DynamicTime.smoothingWeight = 0;
    }
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.curFrameTime + m_FixedTime.deltaTime;
    const bool caughtUp = next > m_DynamicTime.curFrameTime;
    if ((caughtUp || m_FixedStepsThisFrame >= GetMaximumFixedStepsPerFrame()) && !m_FirstFixedFrame)
    {
        // A frame that ran the steps its maximum allowed timestep holds drops the
        // rest, as the frame clock drops a stall: a huge time scale or a tiny step
        // cannot keep one frame stepping.
        if (!caughtUp)
            m_FixedTime.curFrameTime = m_DynamicTime.curFrameTime;
        m_FixedStepsThisFrame = 0;
        m_ActiveTime = m_DynamicTime;
        m_InFixedStep = false;
        return false;
    }
    m_FixedTime.lastFrameTime = m_FixedTime.curFrameTime;
    // The first frame after a reset runs one step without moving the clock.
    if (!m_FirstFixedFrame)
        m_FixedTime.curFrameTime = next;
    ++m_FixedStepsThisFrame;
    m_ActiveTime = m_FixedTime;
    m_InFixedStep = true;
    m_FirstFixedFrame = false;
    return true;
}

int32_t TimeManager::GetMaximumFixedStepsPerFrame() const
{
    // A frame's game time is at most the maximum allowed timestep times the time
    // scale, so these steps (one more for rounding) never cut a frame of sensible
    // settings short. Time scales above 100, and one that is not a number, are not
    // followed step for step: a frame of them would never end.
    constexpr float kMaximumSteppedTimeScale = 100.0f;
    // Settings each in their range can still ask for millions of steps a frame
    // (steps of 0.0001 s, 10 s a frame, a time scale of 100): a frame never runs
    // more than this many, far more than any frame of sensible settings needs.
    constexpr double kMaximumStepsPerFrame = 10000.0;
    const float scale = m_TimeScale > 1.0f ? std::min(m_TimeScale, kMaximumSteppedTimeScale) : 1.0f;
    if (m_MaximumAllowedTimestep <= 0.0f)
        return 1;
    const double steps =
        std::ceil(double(m_MaximumAllowedTimestep) * double(scale) / double(m_FixedTime.deltaTime)) + 1.0;
    return steps >= 1.0 ? int32_t(std::min(steps, kMaximumStepsPerFrame)) : 1;
}

void TimeManager::UseNominalDeltaNextFrame()
{
    m_UseNominalDelta = true;
}

void TimeManager::DidFinishLoadingLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.curFrameTime;
    m_FirstFrame = true;
    m_UseNominalDelta = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return m_Clock() - m_RealZeroTime;
}

TimeManager* GetTimeManager()
{
    return static_cast<TimeManager*>(GetManagerBySlot(kTimeManagerSlot));
}

bool GetPlayModeFlag()
{
    return true;
}
