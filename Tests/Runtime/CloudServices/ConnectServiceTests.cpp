#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/ConnectService.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/PlayerPreferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Notice
{
    int32_t state;
    uint64_t sessionId;
    uint64_t elapsedMs;
};

class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPreferenceStore(&prefs);
        SetCloudClock(&clock);
        GetGlobalCallbacks().sessionStateChanged.Register(Record, this);
    }
    void TearDown() override
    {
        GetGlobalCallbacks().sessionStateChanged.Unregister(Record);
        SetCloudClock(nullptr);
        SetPreferenceStore(nullptr);
    }
    static void Record(void* self, int32_t state, uint64_t id, uint64_t elapsed)
    {
        static_cast<SessionTest*>(self)->notices.push_back({state, id, elapsed});
    }
    void Minutes(uint64_t minutes) { clock.AdvanceSeconds(minutes * 60); }

    MemoryPreferenceStore prefs;
    ManualCloudClock clock;
    std::vector<Notice> notices;
};

TEST_F(SessionTest, FirstStartWritesANewSession)
{
    RovedConnectService service;
    service.ChangeSessionState(kSessionStart);
    ASSERT_NE(0u, service.GetSessionId());
    EXPECT_EQ(std::to_string(service.GetSessionId()), GetPrefString(kSessionIdKey));
    EXPECT_EQ("0", GetPrefString(kSessionElapsedKey));
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ(kSessionStart, notices[0].state);
    EXPECT_EQ(service.GetSessionId(), notices[0].sessionId);
    // Positive as a signed number, the halves repeating the same 31 bits.
    const uint64_t id = service.GetSessionId();
    EXPECT_EQ(0u, id >> 63);
    EXPECT_EQ(id >> 32, (id & 0xffffffffu) & 0x7fffffffu);
}

TEST_F(SessionTest, ShortBreaksKeepTheSessionLongOnesStartANewOne)
{
    RovedConnectService service;
    service.ChangeSessionState(kSessionStart);
    const uint64_t first = service.GetSessionId();
    clock.AdvanceSeconds(90);
    service.ChangeSessionState(kSessionPause);
    Minutes(10);
    service.ChangeSessionState(kSessionResume);
    EXPECT_EQ(first, service.GetSessionId());
    EXPECT_EQ(90000u, service.GetElapsedMs());

    clock.AdvanceSeconds(10);
    service.ChangeSessionState(kSessionPause);
    EXPECT_EQ(100000u, service.GetElapsedMs());
    Minutes(31);
    clock.AdvanceMilliseconds(1); // the monotonic clock moved too: another seed
    service.ChangeSessionState(kSessionResume);
    EXPECT_NE(first, service.GetSessionId());
    EXPECT_EQ(0u, service.GetElapsedMs());
}

TEST_F(SessionTest, QuitAfterPauseMeasuresAgainFromTheLastResumeAndKeepsTheQuitAsBackgroundTime)
{
    RovedConnectService service;
    service.ChangeSessionState(kSessionStart);
    clock.AdvanceSeconds(90);
    service.ChangeSessionState(kSessionPause);
    EXPECT_EQ(90000u, service.GetElapsedMs());
    const uint64_t pausedAt = std::stoull(GetPrefString(kSessionBackgroundKey));
    Minutes(20);
    service.ChangeSessionState(kSessionStop);
    // Both changes measure from the start: 90 s, then 90 s + 20 minutes.
    EXPECT_EQ(90000u + 90000u + 1200000u, service.GetElapsedMs());
    EXPECT_EQ(std::to_string(90000u + 90000u + 1200000u), GetPrefString(kSessionElapsedKey));
    EXPECT_EQ(std::to_string(pausedAt + 1200000u), GetPrefString(kSessionBackgroundKey));

    // A relaunch 20 minutes after the quit (40 after the pause) continues the stored session.
    const uint64_t id = service.GetSessionId();
    Minutes(20);
    RovedConnectService relaunched;
    relaunched.ChangeSessionState(kSessionStart);
    EXPECT_EQ(id, relaunched.GetSessionId());
    EXPECT_EQ(90000u + 90000u + 1200000u, relaunched.GetElapsedMs());
}

TEST_F(SessionTest, OnlyAStartLeavesTheStoppedState)
{
    RovedConnectService service;
    service.ChangeSessionState(kSessionResume);
    service.ChangeSessionState(kSessionPause);
    EXPECT_EQ(kSessionStop, service.GetState());
    EXPECT_TRUE(notices.empty());
    SetPrefString(kSessionIdKey, "not a number");
    service.ChangeSessionState(kSessionStart);
    EXPECT_NE(0u, service.GetSessionId());
}

TEST_F(SessionTest, FollowsThePlayersNotifications)
{
    RovedConnectService service;
    service.RegisterCallbacks();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    AwakeOrderQueue queue(kMemTempAlloc);
    callbacks.sceneObjectsLoaded.Invoke(1, queue, kSceneLoadSingle);
    EXPECT_EQ(kSessionStop, service.GetState());
    // The first scene starts the session before its objects are awoken, not after.
    callbacks.sceneObjectsAwoken.Invoke(1, queue, kSceneLoadFirstScene);
    EXPECT_EQ(kSessionStop, service.GetState());
    callbacks.sceneObjectsLoaded.Invoke(1, queue, kSceneLoadFirstScene);
    EXPECT_EQ(kSessionStart, service.GetState());
    callbacks.playerPauseChanged.Invoke(true);
    EXPECT_EQ(kSessionPause, service.GetState());
    callbacks.playerPauseChanged.Invoke(false);
    EXPECT_EQ(kSessionResume, service.GetState());
    // Quitting and both tear-down lists stop the session.
    for (FixedCallbackList<>* stop : {&callbacks.beforePlayerQuit, &callbacks.beforeCleanupAllObjects,
                                      &callbacks.cleanupAfterFirstDeletePass})
    {
        service.ChangeSessionState(kSessionStart);
        stop->Invoke();
        EXPECT_EQ(kSessionStop, service.GetState());
    }
    service.UnregisterCallbacks();
    callbacks.sceneObjectsLoaded.Invoke(1, queue, kSceneLoadFirstScene);
    EXPECT_EQ(kSessionStop, service.GetState());
}
} // namespace
