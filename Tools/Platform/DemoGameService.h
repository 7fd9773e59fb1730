#pragma once

// A game service on 127.0.0.1 for the Game Center layer: a player ("Me", G:1),
// two friends (Ann G:2, Bo G:3) with PNG photos, three achievements at 50, 100
// and 10 percent with PNG images, and a leaderboard that takes scores. And the
// managed platform class the layer calls back, as a recording stand-in: each
// callback becomes one line ("Authenticate 1", "SetFriends 0 Ann G:2 friend=1
// image", ...) handed to the installed sink, on whatever thread the layer calls.

#include "Tests/Support/TestHttpServer.h"

#include <cstddef>
#include <functional>
#include <string>

class DemoGameService
{
public:
    DemoGameService();
    // The service's base URL, for GKSetGameServiceURL.
    std::string URL() { return m_Server.URL("/"); }
    // Requests for the path so far.
    size_t Requests(const std::string& path);

private:
    TestHttpServer m_Server;
};

using GameCenterCallbackSink = std::function<void(std::string line)>;
// Registers the recording platform class (once) and sends its lines to the sink;
// the managed runtime must be running.
void InstallRecordingGameCenterPlatform(GameCenterCallbackSink sink);
