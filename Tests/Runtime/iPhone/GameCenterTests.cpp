// The managed Game Center platform over the engine's layer against a game
// service on 127.0.0.1: the answers made at once from the kit's threads, the
// deferred ones the frame drains one at a time, the records the callbacks
// receive, and what happens without a service.

#include "External/GameKit/GameKit.h"
#include "Managed/Engine/iPhone/GameCenterPlatform.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/iPhone/GameCenter.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedDeviceRoot.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "Tests/Support/TestHttpServer.h"
#include "Tools/Platform/DemoGameService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace GC = RovedEngine::SocialPlatforms::GameCenter;

// Guards gHeard: an answer can reach the sink from one of the kit's threads while the test's
// thread is reading or emptying the list.
std::mutex gHeardMutex;
std::vector<std::string> gHeard;

// The sink the suite installs for callbacks. It only appends a line of text, so a test compares
// whole answers, in the order they came, as strings.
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
            // Done only when the class is not there yet, since another suite of the same process
            // may have registered the texture classes before this one.
            RegisterRuntimeTexturesClasses();
            RunClassRegistrations();
        }
        // Ties the native class to the managed one, so the scripting runtime has to be running and
        // the native class registered by this point.
        SetScriptingClassForClassID(ClassID::Texture2D, ri2var::ClassOf<RovedEngine::Texture2D>());
        SetGameCenterCallbackSink(&Heard);
    }
    // The sink is static, so it is taken out again for the suites that run afterwards in the same
    // process.
    static void TearDownTestSuite() { SetGameCenterCallbackSink(nullptr); }
    void SetUp() override { UseService(m_Service.URL()); }
    // The service is a member and outlives TearDown, so the kit is pointed away from it while it
    // is still running.
    void TearDown() override { UseService(""); }

    // Starts over as a fresh process would with this service; an empty address means none. The
    // kit, the engine's layer and the managed platform each keep their own state, so all three are
    // reset. The list is emptied last, which also drops whatever was heard during the resets.
    static void UseService(const std::string& url)
    {
        GKSetGameServiceURL(url);
        GKLocalPlayer::LocalPlayer().SignOut();
        ResetGameCenterState();
        ForgetManagedPlatformState();
        std::lock_guard lock(gHeardMutex);
        gHeard.clear();
    }

    // What was heard so far, emptied.
    static std::vector<std::string> Take()
    {
        std::lock_guard lock(gHeardMutex);
        // The exchange happens under the lock, so an answer arriving meanwhile lands either in the
        // returned list or in the new empty one and is not lost.
        return std::exchange(gHeard, {});
    }

    // Waits (the kit answers on its threads) until `count` callbacks are queued.
    static void WaitForQueued(size_t count)
    {
        // At most 1000 rounds of 5 ms, about five seconds. The loop stops at `count` or more, and
        // the check after it then fails on a surplus as well as on a timeout.
        for (int i = 0; i < 1000 && GetQueuedGameCenterCallbackCount() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // runs on.
        ASSERT_EQ(GetQueuedGameCenterCallbackCount(), count);
    }
    // For answers that reach the sink without waiting for a frame, such as loaded achievements. It
    // leaves what it found in the list for Take, and more than `count` entries also satisfy it.
    static void WaitForHeard(size_t count)
    {
        for (int i = 0; i < 1000; ++i)
        {
            {
                // The inner block lets go of the mutex before the sleep. Holding it while sleeping
                // would keep the sink, and with it the thread that answers, waiting.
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
        // One drain delivers at most one queued callback, so three queued answers need three
        // calls. Anything heard earlier and not yet taken is returned along with it.
        DrainGameCenterCallbacks();
        return Take();
    }

    // The managed platform as a new process has it.
    static void ForgetManagedPlatformState()
    {
        using GC::GameCenterPlatform;
        // These are statics and outlive a test. Left alone, the user signed in by one test would
        // still be the local user of the next.
        GameCenterPlatform::s_OnAuthenticated = nullptr;
        GameCenterPlatform::s_OnLeaderboardLoaded = nullptr;
        GameCenterPlatform::s_LocalUserRecord = nullptr;
        GameCenterPlatform::s_FriendProfiles = nullptr;
        GameCenterPlatform::s_UserProfiles = nullptr;
        GameCenterPlatform::s_PendingBoards = nullptr;
    }

    // Brings a test to a signed-in player with nothing queued and nothing heard, so its later
    // counts start from zero. The text gives the name, the identifier, the size of the photo and
    // the state.
    void SignIn()
    {
        DemoGameCenter::Authenticate();
        WaitForQueued(1);
        ASSERT_EQ(Frame(), (std::vector<std::string>{"Authenticate True: Me G:1 4x2 signed in"}));
    }

    // The device has the game kit's framework (members are made before SetUp).
    ScopedDeviceRoot m_Root{"GameKit"};
    // Each test has a service of its own, so the request counts start at zero too.
    DemoGameService m_Service;
};
} // namespace

// The first sign-in goes through the queue, the second is answered from what is already known. The
// request count of 1 at the end shows that the second one did not reach the service.
TEST_F(GameCenterTest, SigningInAnswersOnceInALaterFrameFillsTheLocalUserAndThenAnswersAtOnce)
{
    DemoGameCenter::Authenticate();
    EXPECT_TRUE(Take().empty());
    WaitForQueued(1);
    EXPECT_TRUE(Take().empty()) << "the answer waits for the frame";
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Authenticate True: Me G:1 4x2 signed in"}));
    EXPECT_TRUE(Frame().empty()) << "answered once";
    // The stored callback is let go once it has been called, which keeps a later answer from
    // calling it again.
    EXPECT_EQ(GC::GameCenterPlatform::s_OnAuthenticated, nullptr);

    DemoGameCenter::Authenticate();
    // Taken straight after the request, with no wait and no frame: this answer was made before
    // Authenticate returned.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Authenticate True: Me G:1 4x2 signed in"}));
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 0u);
    EXPECT_EQ(m_Service.Requests("/authenticate"), 1u);
}

TEST_F(GameCenterTest, WithoutAServiceEveryAnswerIsNoBeforeTheRequestReturns)
{
    // Replaces the service that SetUp chose and resets the state once more.
    UseService("");
    DemoGameCenter::Authenticate();
    // The name and the identifier are empty here, which is why three spaces stand between the
    // colon and the size.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Authenticate False:   76x76 signed out"}));
    DemoGameCenter::LoadFriends();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Friends False"}));

    // Requests that need a signed-in player answer at once, and say why.
    LogCapture capture;
    DemoGameCenter::ReportScore(10, "high");
    DemoGameCenter::LoadAchievements();
    DemoGameCenter::LoadLeaderboard("high");
    EXPECT_EQ(Take(), (std::vector<std::string>{"Score False", "Achievements", "Leaderboard False"}));
    EXPECT_TRUE(capture.Contains("Not authenticated to the game service"));
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 0u);
}

// A device without the game kit's framework has no Game Center, whatever service
// the kit would reach: the sign-in answers no at once and asks nothing.
TEST_F(GameCenterTest, WithoutTheFrameworkBelowTheDeviceRootGameCenterIsUnavailable)
{
    // In the first case the device root exists but holds another framework; in the second there is
    // no root at all. Both have to end the same way.
    const struct
    {
        const char* name;
        bool withRoot;
    } cases[] = {{"root without the framework", true}, {"no device root", false}};
    for (const auto& c : cases)
    {
        // Lives for one round of the loop, so the folder made for the first case is gone before
        // the second begins.
        std::optional<ScopedDeviceRoot> root;
        if (c.withRoot)
            root.emplace(std::initializer_list<const char*>{"GameController"});
        else
            SetDeviceRootFolder(std::string());
        UseService(m_Service.URL());
        DemoGameCenter::Authenticate();
        EXPECT_EQ(Take(), (std::vector<std::string>{"Authenticate False:   76x76 signed out"})) << c.name;
        EXPECT_FALSE(GameCenter_Authenticated()) << c.name;
    }
    // The service was reachable throughout, so a count of zero shows that the framework is checked
    // before anything is sent.
    EXPECT_EQ(m_Service.Requests("/authenticate"), 0u);

    // Given the framework again, the same service signs in.
    SetDeviceRootFolder(m_Root.Path());
    UseService(m_Service.URL());
    DemoGameCenter::Authenticate();
    WaitForQueued(1);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Authenticate True: Me G:1 4x2 signed in"}));
}

// A single queued callback carries both friends, and each already has its 4x2 photo: the answer is
// not queued until the photos are in.
TEST_F(GameCenterTest, FriendsArriveWithTheirPhotosAndTheListIsTheLocalUsersInTheNextFrame)
{
    SignIn();
    DemoGameCenter::LoadFriends();
    WaitForQueued(1);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Friends True: Ann G:2 4x2, Bo G:3 4x2"}));
}

TEST_F(GameCenterTest, UsersAreLoadedByIdentifierAndNoIdentifiersGiveAnEmptyList)
{
    SignIn();
    // An empty request still takes the deferred path: its empty list comes with a frame and not at
    // once.
    DemoGameCenter::LoadUsers({});
    WaitForQueued(1);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Users 0"}));
    DemoGameCenter::LoadUsers({"G:3"});
    WaitForQueued(1);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Users 1: Bo G:3 4x2"}));
}

TEST_F(GameCenterTest, ProgressNotAboveTheCachedOneIsSkippedAndAnswersComeOneAFrameInOrder)
{
    SignIn();
    LogCapture capture;
    DemoGameCenter::LoadAchievements();
    // Loaded achievements come straight from the kit's thread and not through the queue, so the
    // wait is on the sink.
    WaitForHeard(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Achievements half=50 done=100 (completed) started=10"}));
    // Each loaded achievement is logged with its place, completion and date.
    EXPECT_TRUE(capture.Contains("Nr 0: half - 0 - 1970-01-01 00:00:00 +0000\n"));
    EXPECT_TRUE(capture.Contains("Nr 1: done - 1 - 2026-01-02 03:04:05 +0000\n"));
    EXPECT_TRUE(capture.Contains("Nr 2: started - 0 - "));

    // The load above cached half at 50 and done at 100. Reporting 50 is not above either of them,
    // so both get a queued no without a request, and the one request counted is the load itself.
    DemoGameCenter::ReportProgress("half", 50);
    DemoGameCenter::ReportProgress("done", 50);
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 2u);
    EXPECT_EQ(m_Service.Requests("/achievements"), 1u) << "nothing was reported";
    DemoGameCenter::ReportProgress("started", 60);
    // 60 is above the cached 10, so this one does go to the service. The wait has to come before
    // the request count is read, because the answer is made on another thread.
    WaitForQueued(3);
    EXPECT_EQ(m_Service.Requests("/achievements"), 2u);

    // The two skipped reports answer first because they were queued first; the reported one
    // follows in the third frame.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Progress False"}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Progress False"}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Progress True"}));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(GameCenterTest, ALeaderboardLoadFillsTheBoardThenAnswersAndALoadAgainFreesTheFirstLoader)
{
    SignIn();
    LogCapture capture;
    DemoGameCenter::LoadLeaderboard("high");
    WaitForQueued(1);
    // 5000000000 does not fit in 32 bits (it is 1 * 4294967296 + 705032704), so the first score
    // also shows that both halves of a value arrive.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Leaderboard True: High scores, 2 in all; #1 G:2 5000000000 "
                                                 "#2 G:1 1200; mine #2 G:1 1200"}));
    // Each score is logged in order: player, formatted value, date.
    EXPECT_TRUE(capture.Contains("Nr 0: G:2 - 5,000,000,000 - 2026-01-02 03:04:05 +0000\n"));
    EXPECT_TRUE(capture.Contains("Nr 1: G:1 - 1,200 - 1970-01-01 00:00:00 +0000\n"));

    // The same board again: one loader stays, holding one native record.
    GC::SocialLeaderboard* board = GC::GameCenterPlatform::s_PendingBoards->get_Item(0)->m_GenericLeaderboard;
    // Kept so that the replaced loader can still be looked at after the list has let go of it.
    GC::GcLeaderboard* first = GC::GameCenterPlatform::s_PendingBoards->get_Item(0);
    // Without a callback there is nothing for the sink to hear, but the answer is queued all the
    // same and has to be drained below.
    ri2var::New<GC::GameCenterPlatform>()->LoadLeaderboardScores(board, nullptr);
    EXPECT_EQ(GC::GameCenterPlatform::s_PendingBoards->get_Count(), 1);
    EXPECT_EQ(first->m_InternalLeaderboard, nullptr) << "freed when replaced";
    GC::GcLeaderboard* second = GC::GameCenterPlatform::s_PendingBoards->get_Item(0);
    EXPECT_NE(second->m_InternalLeaderboard, nullptr);
    WaitForQueued(1);
    Frame();
    EXPECT_EQ(m_Service.Requests("/leaderboards/high/scores"), 2u);

    // Disposing frees the record once; a second dispose finds nothing to free.
    second->Dispose();
    EXPECT_EQ(second->m_InternalLeaderboard, nullptr);
    // Asking a disposed loader is allowed: without a native record it is simply not loading.
    EXPECT_FALSE(second->Loading());
    second->Dispose();
    EXPECT_EQ(second->m_InternalLeaderboard, nullptr);

    // A board the service does not know: an error status answers no.
    DemoGameCenter::LoadLeaderboard("unknown");
    WaitForQueued(1);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Leaderboard False"}));
}

TEST_F(GameCenterTest, AServiceThatIsDownAnswersNoAndGivesTheReason)
{
    UseService("http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/");
    LogCapture capture;
    // Signed in before the service went away: the requests reach the layer.
    ri2var::New<GC::GameCenterPlatform>()->get_localUser()->SetAuthenticated(true);
    DemoGameCenter::LoadAchievements();
    WaitForHeard(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Achievements"}));
    EXPECT_TRUE(capture.Contains("Failed to load achievements ")) << capture.Count();
    // The reason has to have been put into the message; a placeholder still in the text would mean
    // the format was logged as it stands.
    EXPECT_FALSE(capture.Contains("%@"));
}

// A score arrives as two 32-bit halves, and its value is high * 4294967296 plus the low half read
// as unsigned. Low -1 with high 0 gives 4294967295, where a signed reading would give -1; low 5
// with high 1 gives 4294967301.
TEST_F(GameCenterTest, ScoreRecordsReadTheLowWordUnsigned)
{
    struct Case
    {
        int32_t low, high;
        int64_t value;
    };
    for (const Case& c : {Case{-1, 0, 4294967295}, Case{0, -1, -4294967296}, Case{5, 1, 4294967301}})
    {
        GC::GcScoreData data{ri2var::StringNew("high"), c.low, c.high, 86400, ri2var::StringNew("x"),
                             ri2var::StringNew("G:1"),  3};
        GC::SocialScore* score = GC::ToScore(data);
        EXPECT_EQ(score->get_value(), c.value) << c.low << ", " << c.high;
        EXPECT_EQ(score->get_rank(), 3);
        // Ticks are 100 ns and count from the year 1, so the first number is 1970-01-01 and 86400
        // seconds add one day at 10,000,000 ticks a second.
        EXPECT_EQ(score->get_date().get_Ticks(), 621'355'968'000'000'000 + 86400LL * 10'000'000);
    }
}

TEST_F(GameCenterTest, NewRecordsHoldTheirDefaults)
{
    auto* profile = ri2var::New<GC::SocialUserProfile>();
    EXPECT_EQ(profile->get_state(), 3);
    EXPECT_FALSE(profile->get_isFriend());
    ASSERT_NE(profile->get_image(), nullptr);
    EXPECT_EQ(profile->get_image()->get_width(), 32);
    EXPECT_NE(ri2var::New<GC::SocialUserProfile>()->get_image(), profile->get_image()) << "each its own";

    auto* board = ri2var::New<GC::SocialLeaderboard>();
    EXPECT_EQ(board->get_range().from, 1);
    EXPECT_EQ(board->get_range().count, 10);
    EXPECT_EQ(board->get_userScope(), 0);
    EXPECT_EQ(board->get_timeScope(), 2);
    EXPECT_EQ(board->get_scores()->Length(), 0u);
    EXPECT_EQ(board->GetUserFilter()->Length(), 0u);
    // The local user's score exists before any load; a rank of -1 and an empty text mark it as not
    // filled.
    EXPECT_EQ(board->get_localUserScore()->get_rank(), -1);
    EXPECT_EQ(ri2var::StringToUTF8(board->get_localUserScore()->get_formattedValue()), "");

    auto* achievement = ri2var::New<GC::SocialAchievement>(ri2var::StringNew("a"), 20.0);
    EXPECT_FALSE(achievement->get_completed());
    EXPECT_FALSE(achievement->get_hidden());
    // Zero ticks is the earliest date the type holds, 0001-01-01.
    EXPECT_EQ(achievement->get_lastReportedDate().get_Ticks(), 0);
}

TEST_F(GameCenterTest, RecordsWriteTheirTextFormsFromTheClassLibrarysValueTexts)
{
    // Called virtually through the base type, so it is the record's own override that writes the
    // text.
    auto text = [](System::Object* record)
    { return ri2var::StringToUTF8(ri2var::CallVirtual<&System::Object::ToString>(record)); };
    // 730,178 days after 0001-01-01 is 2000-02-29, and 13 * 3600 seconds make it 13:00.
    const System::DateTime leapDay = System::DateTime::FromTicks((730'178LL * 86'400 + 13 * 3600) * 10'000'000);
    auto* board = ri2var::New<GC::SocialLeaderboard>();
    EXPECT_EQ(text(board), "ID: Invalid, Title: Invalid, Loading: False, Range from: 1, count: 10, MaxRange: 0, "
                           "Scores: 0, UserScope: Global, TimeScope: AllTime, UserFilter: 0");
    auto* score = ri2var::New<GC::SocialScore>(ri2var::StringNew("b"), int64_t(-4294967296), ri2var::StringNew("G:1"),
                                               leapDay, ri2var::StringNew("x"), 3);
    EXPECT_EQ(text(score), "Rank: 3, Value: -4294967296, Leaderboard: b, User: G:1, Date: 02/29/2000 13:00:00");
    auto* achievement = ri2var::New<GC::SocialAchievement>(ri2var::StringNew("a"), 12.5, true, false, leapDay);
    EXPECT_EQ(text(achievement), "a - 12.5 - True - False - 02/29/2000 13:00:00");
    EXPECT_EQ(text(ri2var::New<GC::SocialUserProfile>()), "0 - Uninitialized - False - Offline");
    auto* description = ri2var::New<GC::SocialAchievementDescription>(
        ri2var::StringNew("d"), ri2var::StringNew("T"), nullptr, ri2var::StringNew("won"), nullptr, true, 7);
    // The missing fourth text is written as empty, which leaves two spaces between its dashes. The
    // points come before the hidden flag, the reverse of the constructor's order.
    EXPECT_EQ(text(description), "d - T - won -  - 7 - True");

    board->SetScores(nullptr);
    // Looking for the name with rfind from position 0 can match only at the very start, so 0 means
    // the exception's text begins with it.
    EXPECT_EQ(0u, ManagedExceptionOf([&] { text(board); }).rfind("System.NullReferenceException", 0));
}

TEST_F(GameCenterTest, AnImageForAProfileOutsideTheListIsLoggedAndDropped)
{
    LogCapture capture;
    // Makes a list of one empty place. Index 0 is its only valid one, so 1 is the first that has
    // to be refused.
    GC::GameCenterPlatform::ClearFriends(1);
    GC::GameCenterPlatform::SetFriendImage(nullptr, 1);
    EXPECT_TRUE(capture.Contains("Index out of bounds while setting a user image"));
    EXPECT_EQ((*GC::GameCenterPlatform::s_FriendProfiles)[0], nullptr);
}

TEST_F(GameCenterTest, AServiceWhoseCertificateIsNotTrustedCannotSignIn)
{
    DemoGameService untrusted(true);
    UseService(untrusted.URL());
    DemoGameCenter::Authenticate();
    WaitForQueued(1);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Authenticate False:   76x76 signed out"}));
    // The connection fails before a request is sent. Unlike having no service at all, this is
    // found out on the way, so the no is queued for a frame.
    EXPECT_EQ(untrusted.Requests("/authenticate"), 0u);
}
