#pragma once

// A game service on 127.0.0.1 for the Game Center layer: a player ("Me", G:1),
// two friends (Ann G:2, Bo G:3) with PNG photos, three achievements at 50, 100
// and 10 percent with PNG images, a leaderboard "high" with two scores, and score
// reports. And requests through the managed platform (GameCenterPlatform) whose
// callbacks each become one line ("Authenticate True", "Friends True: Ann G:2,
// Bo G:3", ...) handed to the installed sink on the main thread.

#include "Tests/Support/TestHttpServer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DemoGameService
{
public:
    // Over TLS the service's certificate is its own, trusted by no one until
    // TrustCertificate.
    explicit DemoGameService(bool tls = false);
    // The service's base URL, for GKSetGameServiceURL.
    std::string URL() { return m_Server.URL("/"); }
    // Trusts the TLS certificate in every later transfer of the process.
    void TrustCertificate();
    // Requests for the path so far.
    size_t Requests(const std::string& path);

private:
    TestHttpServer m_Server;
};

// Starts the managed runtime with textures, for the photos and images.
void StartManagedRuntimeForGameCenter(const char* toolName);

// One request of a frame script, made at the start of its frame.
struct GameCenterStep
{
    int frame;
    std::function<void()> request;
};
// Runs frames at 60 a second: each step at its frame and one deferred answer
// drained per frame, until the last frame has passed and no answer is queued;
// each callback is printed with its frame ("frame 2: Authenticate True: ...").
// False when answers are still outstanding after ten times as many frames.
bool RunGameCenterFrames(const std::vector<GameCenterStep>& steps, int lastFrame);

using GameCenterCallbackSink = std::function<void(std::string line)>;
// Sends the lines of the callbacks below to the sink (none: dropped).
void SetGameCenterCallbackSink(GameCenterCallbackSink sink);

// Requests of the managed platform, the managed runtime running; each callback
// reports one line.
namespace DemoGameCenter
{
void Authenticate();
void LoadFriends();
void LoadUsers(const std::vector<std::string>& userIDs);
void LoadAchievements();
void ReportProgress(const char* achievement, double percent);
void ReportScore(int64_t score, const char* leaderboard);
// Loads the board's first ten all-time scores of everyone.
void LoadLeaderboard(const char* leaderboard);
} // namespace DemoGameCenter
