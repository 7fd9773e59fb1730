#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/iPhone/DeferredNotifications.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Tests/Runtime/Misc/PlayerTestSupport.h"
#include "Tests/Runtime/iPhone/TemporaryUserDefaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class DeferredNotificationsTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        CreateManager<BuildSettings>(ClassID::BuildSettings, kBuildSettingsSlot);
        AddRecorder(MakeObject("Receiver"));
        MessageRecorder::Log().clear();
    }
    void TearDown() override
    {
        SetPlayerPause(kPlayerRunning, false);
        ClearPauseNotificationDeferral();
        DispatchPendingShellEvents();
        PlayerTest::TearDown();
    }

    TemporaryUserDefaults m_Defaults; // pausing saves the player preferences

    static std::vector<std::string> PauseMessages()
    {
        std::vector<std::string> received;
        for (const MessageRecorder::Event& event : MessageRecorder::Log())
        {
            if (event.what == "OnApplicationPause")
                received.push_back(event.value != 0 ? "paused" : "resumed");
        }
        MessageRecorder::Log().clear();
        return received;
    }
};
} // namespace

TEST_F(DeferredNotificationsTest, PendingPauseAndResumeArriveOnceEachInOrder)
{
    DeferResumeNotification();
    DeferPauseNotification();
    DeferPauseNotification();
    EXPECT_TRUE(PauseMessages().empty());
    DispatchPendingShellEvents();
    EXPECT_EQ((std::vector<std::string>{"paused", "resumed"}), PauseMessages());
    DispatchPendingShellEvents();
    EXPECT_TRUE(PauseMessages().empty());
}

TEST_F(DeferredNotificationsTest, PausingSendsAtOnceUnlessTheMessageWasDeferred)
{
    SetPlayerPaused(true);
    EXPECT_TRUE(IsPlayerPaused());
    EXPECT_EQ((std::vector<std::string>{"paused"}), PauseMessages());
    SetPlayerPaused(false);
    EXPECT_FALSE(IsPlayerPaused());
    EXPECT_EQ((std::vector<std::string>{"resumed"}), PauseMessages());

    // The shell's resign: the message waits for the frame, the pause does not.
    DeferPauseNotification();
    SetPlayerPaused(true);
    EXPECT_TRUE(IsPlayerPaused());
    EXPECT_FALSE(IsPauseNotificationDeferred());
    EXPECT_TRUE(PauseMessages().empty());
    DispatchPendingShellEvents();
    EXPECT_EQ((std::vector<std::string>{"paused"}), PauseMessages());

    // The deferral is used up: the next change sends at once again.
    SetPlayerPaused(false);
    EXPECT_EQ((std::vector<std::string>{"resumed"}), PauseMessages());
}
