// roved-netplay: runs the legacy multiplayer layer's host and clients as processes on
// 127.0.0.1 and prints what each of them sees.

#include "External/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/RegisterNetworkingClasses.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const char* const kUsage = "Usage: roved-netplay COMMAND [options]\n"
                           "Runs the legacy multiplayer layer on 127.0.0.1 only.\n"
                           "\n"
                           "Commands:\n"
                           "  demo              start a host and two clients as processes: each client joins,\n"
                           "                    gets its player ID and view IDs, and leaves; the host reports\n"
                           "                    them coming and going\n"
                           "  host              listen on 127.0.0.1 and report players until --players have left\n"
                           "  join              join the host at 127.0.0.1 --port, print what was given, leave\n"
                           "\n"
                           "Options:\n"
                           "  --port N          host: the port to listen on (0, the default: any free one; the\n"
                           "                    host prints it); join: the host's port\n"
                           "  --password TEXT   the host's password (never printed)\n"
                           "  --players N       host: quit once N players have joined and left (default 2)\n"
                           "  --help            this text\n";

using Clock = std::chrono::steady_clock;

struct Options
{
    std::string command;
    uint16_t port = 0;
    std::string password;
    int players = 2;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--help")
            return false;
        if (argument == "--port" && hasValue)
            options.port = static_cast<uint16_t>(std::atoi(argv[++i]));
        else if (argument == "--password" && hasValue)
            options.password = argv[++i];
        else if (argument == "--players" && hasValue)
            options.players = std::atoi(argv[++i]);
        else if (options.command.empty() && argument[0] != '-')
            options.command = argument;
        else
            return false;
    }
    return !options.command.empty();
}

NetworkManager* NewManager()
{
    return static_cast<NetworkManager*>(
        Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
}

void Frame()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

int Host(const Options& options)
{
    NetworkManager* manager = NewManager();
    if (!manager->InitializeServer(8, options.port, options.password))
    {
        std::fprintf(stderr, "roved-netplay: cannot listen on 127.0.0.1:%u\n", options.port);
        return 1;
    }
    std::printf("host: listening on 127.0.0.1:%u\n", manager->GetLocalPort());
    std::fflush(stdout);
    std::vector<NetworkPlayerRecord> known;
    int left = 0;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (left < options.players && Clock::now() < end)
    {
        manager->NetworkUpdate();
        const std::vector<NetworkPlayerRecord>& players = manager->GetPlayers();
        for (const NetworkPlayerRecord& player : players)
            if (std::none_of(known.begin(), known.end(),
                             [&](const NetworkPlayerRecord& seen) { return seen.playerID == player.playerID; }))
                std::printf("host: player %d joined from %s\n", player.playerID, player.address.ToString().c_str());
        for (const NetworkPlayerRecord& seen : known)
            if (std::none_of(players.begin(), players.end(),
                             [&](const NetworkPlayerRecord& player) { return seen.playerID == player.playerID; }))
            {
                std::printf("host: player %d left\n", seen.playerID);
                ++left;
            }
        known = players;
        std::fflush(stdout);
        Frame();
    }
    manager->Disconnect(200, true);
    DeleteObject(manager);
    return left == options.players ? 0 : 1;
}

int Join(const Options& options)
{
    NetworkManager* manager = NewManager();
    if (options.port == 0 || manager->Connect("127.0.0.1", options.port, options.password) != 0)
    {
        std::fprintf(stderr, "roved-netplay: cannot join 127.0.0.1:%u\n", options.port);
        return 1;
    }
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!manager->IsClient() && Clock::now() < end)
    {
        manager->NetworkUpdate();
        Frame();
    }
    if (!manager->IsClient())
    {
        std::printf("client: no welcome from 127.0.0.1:%u\n", options.port);
        return 1;
    }
    const NetworkViewIDAllocator& allocator = manager->GetViewIDAllocator();
    const uint32_t size = allocator.GetBatchSize();
    std::printf("client: joined as player %d; the server is player %d\n", manager->GetPlayerID(),
                manager->GetPlayers()[0].playerID);
    for (uint32_t batch : allocator.GetMyBatches())
        std::printf("client: view IDs %u to %u are mine\n", batch * size, batch * size + size - 1);
    std::fflush(stdout);
    manager->Disconnect(200, true);
    std::printf("client: left\n");
    DeleteObject(manager);
    return 0;
}

// The host runs as a child whose first line names its port; each client is a child
// run to its end, one after the other.
int Demo(const char* self, const Options& options)
{
    int hostOutput[2];
    if (pipe(hostOutput) != 0)
        return 1;
    const pid_t host = fork();
    if (host == 0)
    {
        dup2(hostOutput[1], STDOUT_FILENO);
        close(hostOutput[0]);
        const std::string players = std::to_string(options.players);
        execl(self, self, "host", "--players", players.c_str(), "--password", options.password.c_str(), nullptr);
        _exit(127);
    }
    close(hostOutput[1]);
    FILE* hostLines = fdopen(hostOutput[0], "r");
    char line[256];
    unsigned port = 0;
    if (hostLines == nullptr || std::fgets(line, sizeof line, hostLines) == nullptr ||
        std::sscanf(line, "host: listening on 127.0.0.1:%u", &port) != 1)
        return 1;
    std::fputs(line, stdout);
    std::fflush(stdout);
    const std::string portText = std::to_string(port);
    for (int client = 0; client < options.players; ++client)
    {
        const pid_t joiner = fork();
        if (joiner == 0)
        {
            execl(self, self, "join", "--port", portText.c_str(), "--password", options.password.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(joiner, &status, 0);
    }
    while (std::fgets(line, sizeof line, hostLines) != nullptr)
        std::fputs(line, stdout);
    int status = 0;
    waitpid(host, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fputs(kUsage, argc > 1 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
        return argc > 1 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    StartSerializedFileTool("roved-netplay", false);
    RegisterRuntimeNetworkingClasses();
    RunClassRegistrations();
    if (options.command == "host")
        return Host(options);
    if (options.command == "join")
        return Join(options);
    if (options.command == "demo")
        return Demo("/proc/self/exe", options);
    std::fputs(kUsage, stderr);
    return 2;
}
