#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// One clock of the time manager.
struct TimeHolder
{
    double curFrameTime = 0;  // time of the current frame or step, seconds
    double lastFrameTime = 0; // time of the previous one
    float deltaTime = 0;
    float smoothDeltaTime = 0;
    float smoothingWeight = 0;
    float invDeltaTime = 0;
};

// Every clock of the player: the frame clock, the fixed-step clock, the "active"
// clock that code reads (the fixed clock while a fixed step runs, else the frame
// clock), real time and the frame counter. Main thread only.
class TimeManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager, ClassID::TimeManager)
    ROVED_DECLARE_TRANSFER()
public:
    using MonotonicClock = double (*)();

    TimeManager(MemoryLabel label, ObjectCreationMode mode);
    ~TimeManager() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    // Clamps the fixed timestep to [0.0001, 10] and the maximum allowed timestep
    // to [fixed timestep, 10]; a stored value that is not a finite number becomes
    // its default first.
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // Once per frame.
    virtual void Update();
    // True when a fixed step is to run now (the player loop calls it until false).
    // One frame runs at most GetMaximumFixedStepsPerFrame steps.
    bool StepFixedTime();
    // The steps that cover the maximum allowed timestep at the time scale (at
    // least 1; time scales count up to 100).
    int32_t GetMaximumFixedStepsPerFrame() const;
    void ResetTime(bool playMode);
    // The next frame advances by the nominal 0.02 × timeScale (after a pause).
    void UseNominalDeltaNextFrame();
    void DidFinishLoadingLevel();
    double GetRealtimeSinceStartup() const;

    double GetCurTime() const { return m_ActiveTime.curFrameTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.curFrameTime + m_LevelLoadOffset; }
    double GetLevelLoadOffset() const { return m_LevelLoadOffset; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    double GetFixedTime() const { return m_FixedTime.curFrameTime; }
    double GetFrameTime() const { return m_DynamicTime.curFrameTime; }
    double GetUnscaledTime() const { return m_RealtimeSinceStartup; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetMaximumAllowedTimestep() const { return m_MaximumAllowedTimestep; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetRenderedFrameCount() const { return m_RenderedFrameCount; }
    bool IsInFixedStep() const { return m_InFixedStep; }

    // The serialized values ("Fixed Timestep", "Maximum Allowed Timestep",
    // "m_TimeScale"), as the data sets them.
    void SetFixedTimestep(float seconds) { m_FixedTime.deltaTime = seconds; }
    void SetMaximumAllowedTimestep(float seconds) { m_MaximumAllowedTimestep = seconds; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }

    // The monotonic clock read by the manager (the platform's by default).
    void SetMonotonicClock(MonotonicClock clock) { m_Clock = clock; }

private:
    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrame = true;
    bool m_UseNominalDelta = true;
    bool m_FirstFixedFrame = true;
    int32_t m_FixedStepsThisFrame = 0;
    int32_t m_FrameCount = 0;
    int32_t m_RenderedFrameCount = 0;
    double m_ZeroTime = 0;
    double m_RealZeroTime = 0;
    double m_LevelLoadOffset = 0;
    double m_RealtimeSinceStartup = 0;
    double m_UnscaledDeltaTime = 0;
    bool m_InFixedStep = false;
    float m_TimeScale = 1.0f;
    float m_MaximumAllowedTimestep = 1.0f / 3.0f;
    MonotonicClock m_Clock;
};

// The manager in manager-context slot 7, or null.
TimeManager* GetTimeManager();

// The player's play-mode flag: always true in the player.
bool GetPlayModeFlag();
