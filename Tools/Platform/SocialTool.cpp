// roved-social: the managed social platform against a local game service. See
// Usage below.

#include "External/GameKit/GameKit.h"
#include "External/Platform/PlatformFolders.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/iPhone/GameCenter.h"
#include "Tools/Platform/DemoGameService.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const char kUsage[] =
    "Usage: roved-social demo\n"
    "Starts a game service on 127.0.0.1 over TLS (its own certificate, trusted for the run),\n"
    "then signs in, reports a score of 1200 to the leaderboard \"high\" and loads that board\n"
    "through the managed social platform, one request a frame apart, printing each callback\n"
    "with the frame that received it. Exit status 0 when signed in and every answer came.\n";
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Only the single word demo goes on from here. Other arguments print the usage on stderr and
    // give status 2, which keeps them apart from status 1, a run that started and did not succeed.
    if (argc != 2 || std::strcmp(argv[1], "demo") != 0)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Game Center finds the game kit below the tool's own device root.
    SetDeviceRootFolder(DefaultDeviceRootFolder());
    StartEngineForTool(argc, argv);

    // The service has to exist and its certificate be trusted before the managed runtime starts,
    // because the first step already signs in against the URL set here.
    DemoGameService service(true);
    service.TrustCertificate();
    GKSetGameServiceURL(service.URL());
    std::printf("game service %s\n", GKGameServiceURL().c_str());

    StartManagedRuntimeForGameCenter("roved-social");
    // The steps stand at 1, 10 and 20 in a run of 30, which leaves room for an answer before the
    // next request and after the last one.
    const std::vector<GameCenterStep> steps = {
        {1, [] { DemoGameCenter::Authenticate(); }},
        {10, [] { DemoGameCenter::ReportScore(1200, "high"); }},
        {20, [] { DemoGameCenter::LoadLeaderboard("high"); }},
    };
    if (!RunGameCenterFrames(steps, 30))
    {
        std::fputs("roved-social: answers still outstanding\n", stderr);
        return 1;
    }
    // Having all the answers does not mean having signed in, so that state is asked for
    // separately.
    return GameCenter_Authenticated() ? 0 : 1;
}
