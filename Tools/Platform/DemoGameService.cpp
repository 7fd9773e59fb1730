/*
 * Plays the part of the game service with fixed JSON and PNG answers, and drives the managed Game
 * Center platform frame by frame, turning what comes back into lines of text. A step in the frame
 * loop calls one of the DemoGameCenter requests, which hands the platform a delegate to a callback
 * here; draining the queue lets callbacks run, and they format their result and pass it to the
 * installed sink. The sink, guarded by a mutex, and the board last asked for are the state shared
 * between these parts. The managed runtime has to be started before a request is made, since
 * requests create managed objects.
 */
#include "Tools/Platform/DemoGameService.h"

#include "External/Foundation/NSURLConnection.h"
#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/Runtime.h"
#include "Managed/Engine/iPhone/GameCenterPlatform.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/iPhone/GameCenter.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace GC = RovedEngine::SocialPlatforms::GameCenter;

namespace
{
std::mutex gSinkMutex;
GameCenterCallbackSink gSink;

// The lock is held while the sink runs, so the sink cannot be replaced in the middle of a line.
// The mutex is not recursive: a sink must not call this function or SetGameCenterCallbackSink.
// With no sink set the line is dropped.
void Heard(std::string line)
{
    std::lock_guard lock(gSinkMutex);
    if (gSink)
        gSink(std::move(line));
}

std::string Text(System::String* text)
{
    return text != nullptr ? ri2var::StringToUTF8(text) : "(null)";
}

std::string Answer(bool value)
{
    return value ? "True" : "False";
}

// Fills every channel with 0x80, giving a uniform half-transparent grey. Rows are packed without
// padding, so the stride is width * 4: a 4x2 picture takes 32 bytes in rows of 16.
std::string PNG(int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(size_t(width * height * 4), 0x80);
    dynamic_array<uint8_t> encoded;
    EncodePNG(pixels.data(), width, height, width * 4, kTexFormatRGBA32, encoded);
    return std::string(encoded.begin(), encoded.end());
}

// "Ann G:2 4x2": a profile with the size of its photo.
std::string Profile(GC::SocialUserProfile* profile)
{
    if (profile == nullptr)
        return "(none)";
    std::string line = Text(profile->get_userName()) + " " + Text(profile->get_id());
    // A profile without a photo keeps just its name and identifier, so the size in the output
    // shows that a picture was there.
    if (RovedEngine::Texture2D* image = profile->get_image())
        line.append(" ")
            .append(std::to_string(image->get_width()))
            .append("x")
            .append(std::to_string(image->get_height()));
    return line;
}

// The separator depends on whether anything was written yet, so two profiles come out as ": Ann
// G:2, Bo G:3" when they have no photos, and an empty array adds nothing to the caller's line.
std::string Profiles(ri2var::Array<GC::SocialUserProfile*>* profiles)
{
    std::string line;
    for (GC::SocialUserProfile* profile : *profiles)
        line += (line.empty() ? ": " : ", ") + Profile(profile);
    return line;
}

std::string Score(GC::SocialScore* score)
{
    std::string line = "#";
    return line.append(std::to_string(score->get_rank()))
        .append(" ")
        .append(Text(score->get_userID()))
        .append(" ")
        .append(std::to_string(score->get_value()));
}

// Makes a new platform object at each call. The callbacks read the local user through a different
// object from the one that made the request, so this relies on that state not belonging to a
// single instance.
GC::GameCenterPlatform* Platform()
{
    return ri2var::New<GC::GameCenterPlatform>();
}

// ---- The callbacks ----

void Authenticated(bool success)
{
    GC::SocialLocalUser* user = Platform()->get_localUser();
    Heard("Authenticate " + Answer(success) + ": " + Profile(user) +
          (user->get_authenticated() ? " signed in" : " signed out"));
}

void FriendsLoaded(bool success)
{
    Heard("Friends " + Answer(success) + Profiles(Platform()->get_localUser()->get_friends()));
}

void UsersLoaded(ri2var::Array<GC::SocialUserProfile*>* users)
{
    Heard("Users " + std::to_string(users->Length()) + Profiles(users));
}

// The percentage is cut to a whole number, so 50 prints as "half=50" and 99.9 would print as 99.
// Completion is read from its own flag, not worked out from the percentage.
void AchievementsLoaded(ri2var::Array<GC::SocialAchievement*>* achievements)
{
    std::string line = "Achievements";
    for (GC::SocialAchievement* achievement : *achievements)
        line.append(" ")
            .append(Text(achievement->get_id()))
            .append("=")
            .append(std::to_string(int(achievement->get_percentCompleted())))
            .append(achievement->get_completed() ? " (completed)" : "");
    Heard(line);
}

void ProgressReported(bool success)
{
    Heard("Progress " + Answer(success));
}

void ScoreReported(bool success)
{
    Heard("Score " + Answer(success));
}

// The board last asked for, kept where the collector sees it.
GC::SocialLeaderboard* gBoard = nullptr;

// The delegate brings only a success flag, so the scores are read from gBoard. That makes it one
// board at a time: a second load started before the first is answered would have both callbacks
// print the newer board.
void LeaderboardLoaded(bool success)
{
    std::string line = "Leaderboard " + Answer(success);
    if (success && gBoard != nullptr)
    {
        line += ": " + Text(gBoard->get_title()) + ", " + std::to_string(gBoard->get_maxRange()) + " in all;";
        for (GC::SocialScore* score : *gBoard->get_scores())
            line.append(" ").append(Score(score));
        line += "; mine " + Score(gBoard->get_localUserScore());
    }
    Heard(line);
}
} // namespace

// Sets up the answers for one small, consistent world: G:1 is the local player, G:2 and G:3 are
// the friends, and the achievement identifiers match those in the descriptions. Photos are 4x2 and
// achievement images 8x8, so the two can be told apart by size.
DemoGameService::DemoGameService(bool tls) : m_Server(tls)
{
    const char* const json = "application/json";
    m_Server.RouteBytes("/authenticate", R"({"playerID":"G:1","alias":"Me","underage":false})", json);
    m_Server.RouteBytes("/friends", R"({"players":[{"playerID":"G:2","alias":"Ann"},{"playerID":"G:3","alias":"Bo"}]})",
                        json);
    m_Server.RouteBytes("/players", R"({"players":[{"playerID":"G:3","alias":"Bo"}]})", json);
    // The kit escapes the identifiers in its paths.
    for (const char* player : {"/players/G%3A1/photo", "/players/G%3A2/photo", "/players/G%3A3/photo"})
        m_Server.RouteBytes(player, PNG(4, 2), "image/png");
    m_Server.RouteBytes("/achievements",
                        R"({"achievements":[{"identifier":"half","percentComplete":50},)"
                        R"({"identifier":"done","percentComplete":100,"completed":true,"lastReportedDate":1767323045},)"
                        R"({"identifier":"started","percentComplete":10}]})",
                        json);
    m_Server.RouteBytes("/achievements/descriptions",
                        R"({"descriptions":[{"identifier":"half","title":"Half way","maximumPoints":10,)"
                        R"("image":"/images/half.png"},{"identifier":"done","title":"Done","maximumPoints":20,)"
                        R"("image":"/images/done.png"},{"identifier":"started","title":"Started",)"
                        R"("maximumPoints":5,"image":"/images/started.png"}]})",
                        json);
    for (const char* image : {"/images/half.png", "/images/done.png", "/images/started.png"})
        m_Server.RouteBytes(image, PNG(8, 8), "image/png");
    m_Server.RouteBytes("/scores", "{}", json);
    // The top score of 5000000000 does not fit in 32 bits, so a value narrowed on its way through
    // the platform would show up in the printed line.
    m_Server.RouteBytes(
        "/leaderboards/high/scores",
        R"({"title":"High scores","maxRange":2,"scores":[)"
        R"({"playerID":"G:2","value":5000000000,"formattedValue":"5,000,000,000","rank":1,"date":1767323045},)"
        R"({"playerID":"G:1","value":1200,"formattedValue":"1,200","rank":2}],)"
        R"("localPlayerScore":{"playerID":"G:1","value":1200,"formattedValue":"1,200","rank":2}})",
        json);
}

// Reads the current settings and changes one field before writing them back, so the other loading
// settings keep their values.
void DemoGameService::TrustCertificate()
{
    NSURLLoadingSettings settings = GetURLLoadingSettings();
    settings.extraTrustedCAFile = m_Server.GetCertificatePath();
    SetURLLoadingSettings(settings);
}

// Adds one for each recorded request whose path equals the argument exactly; a path never asked
// for gives 0.
size_t DemoGameService::Requests(const std::string& path)
{
    size_t count = 0;
    for (const HttpRequestRecord& request : m_Server.GetRequests())
        count += request.Path() == path;
    return count;
}

// The order matters: classes are registered before the type index table is built over them, and
// the runtime is running before its Texture2D class is looked up and tied to the native class ID.
void StartManagedRuntimeForGameCenter(const char* toolName)
{
    const char* const arguments[] = {toolName};
    StartScriptingRuntime("Managed", "Managed", 1, arguments);
    RegisterRuntimeTexturesClasses();
    RunClassRegistrations();
    GetClassRegistry().BuildTypeIndexTable();
    SetScriptingClassForClassID(ClassID::Texture2D, ri2var::ClassOf<RovedEngine::Texture2D>());
}

// Steps must be sorted by frame, with distinct frames starting at 1, because at most one step is
// started per frame and only when its number equals the current one. Returns false if callbacks
// are still queued when the frame limit is passed.
bool RunGameCenterFrames(const std::vector<GameCenterStep>& steps, int lastFrame)
{
    std::atomic<int> frame{0};
    std::mutex printing;
    SetGameCenterCallbackSink(
        [&](std::string line)
        {
            std::lock_guard lock(printing);
            std::printf("frame %d: %s\n", frame.load(), line.c_str());
        });
    bool answered = true;
    // Goes on past lastFrame while callbacks are queued, so late answers are still printed.
    for (size_t next = 0; frame < lastFrame || GetQueuedGameCenterCallbackCount() > 0;)
    {
        ++frame;
        if (next < steps.size() && steps[next].frame == frame)
            steps[next++].request();
        // Drained after the step's request, so a callback that is ready at once is printed under
        // the same frame number.
        DrainGameCenterCallbacks();
        // A frame at 60 a second, while the kit's threads answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        // Keeps an unending queue from hanging the tool: with lastFrame 60 the loop gives up at
        // frame 601, after roughly ten seconds.
        if (frame > lastFrame * 10)
        {
            answered = false;
            break;
        }
    }
    // The sink captures frame and printing by reference, so it has to be removed before these
    // locals go away.
    SetGameCenterCallbackSink(nullptr);
    std::fflush(stdout);
    return answered;
}

void SetGameCenterCallbackSink(GameCenterCallbackSink sink)
{
    std::lock_guard lock(gSinkMutex);
    gSink = std::move(sink);
}

namespace DemoGameCenter
{
using ri2var::MakeDelegate;
using BoolCallback = System::Action<bool>;

void Authenticate()
{
    // The callback is a template argument and carries no data of its own, which is why the
    // callbacks fetch their results from the platform or from gBoard.
    Platform()->Authenticate(nullptr, MakeDelegate<BoolCallback, &Authenticated>());
}

void LoadFriends()
{
    Platform()->LoadFriends(nullptr, MakeDelegate<BoolCallback, &FriendsLoaded>());
}

// Copies the identifiers into a managed string array of the same length; an empty vector gives an
// empty array, not null.
void LoadUsers(const std::vector<std::string>& userIDs)
{
    auto* ids = ri2var::NewArray<System::String*>(userIDs.size());
    for (size_t i = 0; i < userIDs.size(); ++i)
        (*ids)[intptr_t(i)] = ri2var::StringNew(userIDs[i].c_str());
    Platform()->LoadUsers(ids, MakeDelegate<System::Action<ri2var::Array<GC::SocialUserProfile*>*>, &UsersLoaded>());
}

void LoadAchievements()
{
    Platform()->LoadAchievements(
        MakeDelegate<System::Action<ri2var::Array<GC::SocialAchievement*>*>, &AchievementsLoaded>());
}

void ReportProgress(const char* achievement, double percent)
{
    Platform()->ReportProgress(ri2var::StringNew(achievement), percent,
                               MakeDelegate<BoolCallback, &ProgressReported>());
}

void ReportScore(int64_t score, const char* leaderboard)
{
    Platform()->ReportScore(score, ri2var::StringNew(leaderboard), MakeDelegate<BoolCallback, &ScoreReported>());
}

void LoadLeaderboard(const char* leaderboard)
{
    // Stored before the load starts, so the callback finds the board that the platform was given
    // to fill.
    gBoard = Platform()->CreateLeaderboard();
    gBoard->set_id(ri2var::StringNew(leaderboard));
    Platform()->LoadLeaderboardScores(gBoard, MakeDelegate<BoolCallback, &LeaderboardLoaded>());
}
} // namespace DemoGameCenter
