// The Game Center layer against a game service on 127.0.0.1: the managed
// callbacks it makes at once from the kit's threads, the deferred ones the
// frame drains one at a time, and what it does without a service.

#include "External/GameKit/GameKit.h"
#include "Managed/Engine/Texture2D.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/iPhone/GameCenter.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "Tests/Support/TestHttpServer.h"
#include "Tools/Platform/DemoGameService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::mutex gHeardMutex;
std::vector<std::string> gHeard;

void Heard(std::string what)
{
    std::lock_guard lock(gHeardMutex);
    gHeard.push_back(std::move(what));
}

class GameCenterTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartScriptingRuntimeForTests();
        // Photos become textures.
        if (Object::GetRTTIByClassID(ClassID::Texture2D) == nullptr)
        {
            RegisterRuntimeTexturesClasses();
            RunClassRegistrations();
        }
        SetScriptingClassForClassID(ClassID::Texture2D, ri2var::ClassOf<RovedEngine::Texture2D>());
        InstallRecordingGameCenterPlatform(&Heard);
    }
    static void TearDownTestSuite() { InstallRecordingGameCenterPlatform(nullptr); }
    void SetUp() override { UseService(m_Service.URL()); }
    void TearDown() override { UseService(""); }

    static void UseService(const std::string& url)
    {
        GKSetGameServiceURL(url);
        GKLocalPlayer::LocalPlayer().SignOut();
        ResetGameCenterState();
        std::lock_guard lock(gHeardMutex);
        gHeard.clear();
    }

    // What was heard so far, emptied.
    static std::vector<std::string> Take()
    {
        std::lock_guard lock(gHeardMutex);
        return std::exchange(gHeard, {});
    }

    // Waits (the kit answers on its threads) until `count` callbacks are queued.
    static void WaitForQueued(size_t count)
    {
        for (int i = 0; i < 1000 && GetQueuedGameCenterCallbackCount() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(GetQueuedGameCenterCallbackCount(), count);
    }
    static void WaitForHeard(size_t count)
    {
        for (int i = 0; i < 1000; ++i)
        {
            {
                std::lock_guard lock(gHeardMutex);
                if (gHeard.size() >= count)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "waited for " << count << " callbacks";
    }
    // One frame's drain: what it delivered.
    static std::vector<std::string> Frame()
    {
        DrainGameCenterCallbacks();
        return Take();
    }

    void SignIn()
    {
        GameCenter_Authenticate();
        WaitForQueued(1);
        ASSERT_EQ(Frame(), (std::vector<std::string>{"Authenticate 1"}));
    }

    DemoGameService m_Service;
};
} // namespace

TEST_F(GameCenterTest, SigningInAnswersInALaterFrameAndOnceSignedInAtOnceWithoutAnotherRequest)
{
    GameCenter_Authenticate();
    EXPECT_TRUE(Take().empty());
    WaitForQueued(1);
    EXPECT_TRUE(Take().empty()) << "the answer waits for the frame";
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Authenticate 1"}));
    EXPECT_TRUE(GameCenter_Authenticated());
    EXPECT_EQ(ScriptingStringToUTF8(GameCenter_UserName()), "Me");
    EXPECT_EQ(ScriptingStringToUTF8(GameCenter_UserID()), "G:1");

    GameCenter_Authenticate();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Authenticate 1"}));
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 0u);
    EXPECT_EQ(m_Service.Requests("/authenticate"), 1u);
}

TEST_F(GameCenterTest, WithoutAServiceTheKitIsAbsentAndSigningInAnswersNoAtOnce)
{
    UseService("");
    GameCenter_Authenticate();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Authenticate 0"}));
    EXPECT_FALSE(GameCenter_Authenticated());
    EXPECT_EQ(ScriptingStringToUTF8(GameCenter_UserName()), "");
    EXPECT_NE(GameCenter_UserImage(), nullptr) << "a placeholder";
    GameCenter_LoadFriends();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Friends 0"}));
}

TEST_F(GameCenterTest, FriendsArriveWithTheirPhotosThenTheListIsDoneInTheNextFrame)
{
    SignIn();
    GameCenter_LoadFriends();
    WaitForQueued(1);
    std::vector<std::string> heard = Take();
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[0], "ClearFriends 2");
    // Each friend's photo loads as soon as the friend is set: the photos come in
    // any order, between or after the friends, who come in order.
    std::vector<std::string> friends, images;
    for (auto line = heard.begin() + 1; line != heard.end(); ++line)
        (line->rfind("SetFriendImage", 0) == 0 ? images : friends).push_back(*line);
    EXPECT_EQ(friends, (std::vector<std::string>{"SetFriends 0 Ann G:2 friend=1 image",
                                                 "SetFriends 1 Bo G:3 friend=1 image"}));
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, (std::vector<std::string>{"SetFriendImage 0 image", "SetFriendImage 1 image"}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"TriggerFriends 1"}));
}

TEST_F(GameCenterTest, NoUserIdentifiersOnlyAnswersThatTheListIsDone)
{
    GameCenter_LoadUsers(ToScriptingArray(ri2var::NewArray<System::String*>(0)));
    WaitForQueued(1);
    EXPECT_TRUE(Take().empty()) << "no ClearUsers";
    EXPECT_EQ(Frame(), (std::vector<std::string>{"TriggerUsers"}));
}

TEST_F(GameCenterTest, ProgressNotAboveTheCachedOneIsSkippedAndAnswersComeOneAFrameInOrder)
{
    SignIn();
    GameCenter_LoadAchievements();
    WaitForHeard(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Achievements half=50 done=100 started=10"}));

    GameCenter_ReportProgress(ScriptingStringNew("half"), 50);
    GameCenter_ReportProgress(ScriptingStringNew("done"), 50);
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 2u);
    EXPECT_EQ(m_Service.Requests("/achievements"), 1u) << "nothing was reported";
    GameCenter_ReportProgress(ScriptingStringNew("started"), 60);
    WaitForQueued(3);
    EXPECT_EQ(m_Service.Requests("/achievements"), 2u);

    EXPECT_EQ(Frame(), (std::vector<std::string>{"Progress 0"}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Progress 0"}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Progress 1"}));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(GameCenterTest, AServiceThatIsDownGivesAnEmptyListAndTheReason)
{
    UseService("http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/");
    LogCapture capture;
    GameCenter_LoadAchievements();
    WaitForHeard(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Achievements"}));
    EXPECT_TRUE(capture.Contains("Failed to load achievements ")) << capture.Count();
}
