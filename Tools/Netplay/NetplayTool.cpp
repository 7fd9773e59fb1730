// roved-netplay: runs the legacy multiplayer layer's master server, a host and
// clients as processes on 127.0.0.1 and prints what each of them sees.

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Networking/Network.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkStatePacker.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LegacyNetServers.h"

#include <chrono>
#include <csignal>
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
const char* const kUsage =
    "Usage: roved-netplay COMMAND [options]\n"
    "Runs the legacy multiplayer layer on 127.0.0.1 only.\n"
    "\n"
    "Commands:\n"
    "  demo              start a master server, a host and two clients as processes: the host\n"
    "                    registers \"Demo game\"; the first client lists it, joins, prints the\n"
    "                    host's moving ship and sends a buffered call Greet, which the host\n"
    "                    runs; the second client joins later and gets the Greet on joining\n"
    "  master            run a master server until stopped (prints its port)\n"
    "  host              listen, register \"Demo game\" on the master server (--master), move\n"
    "                    a ship and report players until --players have joined and left\n"
    "  join              list the hosts on the master server (--master), join the first one\n"
    "                    at 127.0.0.1 on its listed port, print the ship, leave\n"
    "\n"
    "Options:\n"
    "  --master N        the master server's port on 127.0.0.1\n"
    "  --password TEXT   the host's password (never printed)\n"
    "  --players N       host: quit once N players have joined and left (default 2)\n"
    "  --name TEXT       join: how the client calls itself (default \"client\")\n"
    "  --greet           join: send the buffered Greet once joined\n"
    "  --help            this text\n";

constexpr const char* kGameType = "RovedNetplayDemo";
constexpr const char* kGameName = "Demo game";
constexpr int kMaxClients = 3;
using Clock = std::chrono::steady_clock;

struct Options
{
    std::string command;
    uint16_t master = 0;
    std::string password;
    int players = 2;
    std::string name = "client";
    bool greet = false;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--help")
            return false;
        if (argument == "--master" && hasValue)
            options.master = static_cast<uint16_t>(std::atoi(argv[++i]));
        else if (argument == "--password" && hasValue)
            options.password = argv[++i];
        else if (argument == "--players" && hasValue)
            options.players = std::atoi(argv[++i]);
        else if (argument == "--name" && hasValue)
            options.name = argv[++i];
        else if (argument == "--greet")
            options.greet = true;
        else if (options.command.empty() && argument[0] != '-')
            options.command = argument;
        else
            return false;
    }
    return !options.command.empty();
}

// Who prints: "host" or the client's name.
std::string gRole = "host";

void Say(const std::string& line)
{
    std::printf("%s: %s\n", gRole.c_str(), line.c_str());
    std::fflush(stdout);
}

// ---- The demo's script: the ship's Greet call, printed where it runs.
struct Greeter : RovedEngine::MonoBehaviour
{
    void Greet(System::String* text, RovedEngine::NetworkMessageInfo info)
    {
        Say("ran Greet \"" + ri2var::StringToUTF8(text) + "\" from player " + std::to_string(info.m_Sender.index));
    }
    // Before the calls the server replays to a new player.
    void OnConnectedToServer()
    {
        Say("joined as player " + std::to_string(RovedEngine::NetworkPlayerCalls::Internal_GetPlayerIndex()));
    }

    static void Describe(ri2var::ClassBuilder<Greeter>& c)
    {
        using Self = Greeter;
        c.Name("NetplayDemo", "Greeter")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_METHOD(Greet)
            .Attribute<RovedEngine::RPC>()
            .RI2VAR_METHOD(OnConnectedToServer);
    }
};

void DescribeDemoAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<Greeter>();
}
const ri2var::AssemblyDefinition kDemoAssembly{"NetplayDemo.dll", &DescribeDemoAssembly};

// ---- Start-up
bool SilenceConsole(int, const char*, va_list)
{
    return false;
}

// Errors the layer logs are printed as the tool's own lines; the rest stays quiet.
void PrintErrors(void*, const std::string& message, const std::string&, LogType type, bool)
{
    if ((type == kLogTypeError || type == kLogTypeException) && message.rfind("Unable to find ", 0) != 0)
        Say("error: " + message);
}

template <class T> T* CreateManager(int32_t classID, int slot)
{
    auto* manager = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(slot, manager);
    return manager;
}

void StartEngine(const char* self)
{
    static const char* arguments[] = {nullptr, "-batchmode"};
    arguments[0] = self;
    RuntimeInitialize(2, arguments);
    SetConsoleOutputHook(&SilenceConsole);
    ri2var::RegisterAssembly(kDemoAssembly);
    CreatePathNamePersistentManager();
    if (!StartScriptingRuntime("Managed", "Managed", 1, arguments) || !InitializeEngineNoGraphics())
        std::abort();
    // Without graphics: the rest of the engine's start that messages to scripts need.
    RunClassPostInitializers();
    BuildMessageDispatchTable();
    GetGlobalCallbacks().logMessageReceived.Register(&PrintErrors, nullptr);
    auto* scripts = CreateManager<MonoManager>(ClassID::MonoManager, kMonoManagerSlot);
    scripts->SetAssemblyNames({EngineString("NetplayDemo.dll")});
    scripts->AwakeAfterLoad(kAwakeFromCode);
    CreateManager<NetworkManager>(ClassID::NetworkManager, kNetworkManagerSlot);
    CreateManager<MasterServerInterface>(ClassID::MasterServerInterface, kMasterServerInterfaceSlot);
}

void Frame()
{
    GetNetworkManager()->NetworkUpdate();
    GetMasterServerInterface()->NetworkUpdate();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The ship both sides have in their scene: scene view 1 observing its transform,
// with the Greeter beside it.
GameObject& MakeShip()
{
    static const char* const components[] = {"Transform", "NetworkView", nullptr};
    GameObject* ship = GetGameObjectUtility()->CreateGameObject("Ship", components);
    auto* greeter = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    greeter->SetScriptClass(ri2var::ClassOf<Greeter>());
    ship->AddComponentInternal(greeter);
    auto* view = static_cast<NetworkView*>(ship->QueryComponentExactClassID(ClassID::NetworkView));
    view->SetObserved(ship->GetTransform());
    view->SetViewID(NetworkViewID::Scene(1, 0));
    return *ship;
}

// ---- Commands
int Master()
{
    TestMasterServer server;
    if (!server.Start())
    {
        std::fprintf(stderr, "roved-netplay: cannot listen on 127.0.0.1\n");
        return 1;
    }
    gRole = "master";
    Say("listening on 127.0.0.1:" + std::to_string(server.GetPort()));
    // Serves until the demo (or a person) stops it.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

int Host(const char* self, const Options& options)
{
    StartEngine(self);
    NetworkManager& manager = *GetNetworkManager();
    MasterServerInterface& master = *GetMasterServerInterface();
    if (!manager.InitializeServer(kMaxClients, 0, options.password))
    {
        std::fprintf(stderr, "roved-netplay: cannot listen on 127.0.0.1\n");
        return 1;
    }
    Say("listening on 127.0.0.1:" + std::to_string(manager.GetLocalPort()));
    master.SetMasterAddress(RakNet::SystemAddress::FromText("127.0.0.1", options.master));
    master.SetUpdateRate(1);
    master.RegisterHost(kGameType, kGameName, "roved-netplay demo");
    GameObject& ship = MakeShip();
    bool registered = false;
    std::vector<int32_t> known;
    int left = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(60);
    while (left < options.players && Clock::now() < end)
    {
        Frame();
        if (!registered && master.GetRowID() > 0)
        {
            registered = true;
            Say("registered \"" + std::string(kGameName) + "\" on the master server");
        }
        // The ship moves along x, a unit every two seconds.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ship.GetTransform()->SetLocalPosition(Vector3f{static_cast<float>(seconds / 2), 0, 0});
        std::vector<int32_t> now;
        for (const NetworkPlayerRecord& player : manager.GetPlayers())
        {
            now.push_back(player.playerID);
            if (std::find(known.begin(), known.end(), player.playerID) == known.end())
                Say("player " + std::to_string(player.playerID) + " joined");
        }
        for (int32_t id : known)
            if (std::find(now.begin(), now.end(), id) == now.end())
            {
                Say("player " + std::to_string(id) + " left");
                ++left;
            }
        known = now;
    }
    master.UnregisterHost();
    for (int i = 0; i < 20; ++i)
        Frame();
    manager.Disconnect(200, true);
    return left == options.players ? 0 : 1;
}

// Runs frames until the condition holds or the seconds pass.
template <typename Done> bool RunUntil(Done done, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!done())
    {
        if (Clock::now() > end)
            return false;
        Frame();
    }
    return true;
}

int Join(const char* self, const Options& options)
{
    gRole = options.name;
    StartEngine(self);
    NetworkManager& manager = *GetNetworkManager();
    MasterServerInterface& master = *GetMasterServerInterface();
    master.SetMasterAddress(RakNet::SystemAddress::FromText("127.0.0.1", options.master));
    master.QueryHostList(kGameType);
    if (!RunUntil([&] { return !master.GetHostList().empty(); }, 10))
    {
        Say("no host listed on the master server");
        return 1;
    }
    const HostEntry& host = master.GetHostList()[0];
    Say(std::to_string(master.GetHostList().size()) + " host: \"" + host.gameName + "\" " +
        std::to_string(host.connectedPlayers) + "/" + std::to_string(host.playerLimit) + " players");
    GameObject& ship = MakeShip();
    // Tests and tools reach hosts on 127.0.0.1 only, at the port the list gives.
    if (manager.Connect("127.0.0.1", static_cast<uint16_t>(host.port), options.password) != 0 ||
        !RunUntil([&] { return manager.IsClient(); }, 10))
    {
        Say("could not join \"" + host.gameName + "\"");
        return 1;
    }
    float last = -1;
    int seen = 0;
    RunUntil(
        [&]
        {
            const float x = ship.GetTransform()->GetLocalPosition().x;
            if (x != last && x != 0)
            {
                char text[64];
                std::snprintf(text, sizeof text, "the host's ship is at x = %.2f", x);
                Say(text);
                last = x;
                ++seen;
            }
            return seen == 3;
        },
        10);
    if (options.greet)
    {
        auto& view = *static_cast<NetworkView*>(ship.QueryComponentExactClassID(ClassID::NetworkView));
        const std::string greeting = "Hello from player " + std::to_string(manager.GetPlayerID());
        view.RPC("Greet", kRPCOthersBuffered,
                 [&](NetworkStatePacker& packer)
                 {
                     std::string text = greeting;
                     packer.Serialize(text);
                 });
        Say("sent the buffered Greet \"" + greeting + "\"");
    }
    RunUntil([] { return false; }, 0.5);
    manager.Disconnect(200, true);
    Say("left");
    return 0;
}

// ---- The demo: each part a process of its own; the master and the host print
// through pipes whose first lines the demo waits for.
struct Child
{
    pid_t pid = -1;
    FILE* output = nullptr;
};

// In a forked child: this program again with the arguments.
[[noreturn]] void ExecSelf(const char* self, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(self)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(self, argv.data());
    _exit(127);
}

Child Spawn(const char* self, const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        ExecSelf(self, arguments);
    }
    close(pipeEnds[1]);
    return Child{pid, fdopen(pipeEnds[0], "r")};
}

// Echoes the child's lines until one starts with the text; the line, or "".
std::string EchoUntil(Child& child, const char* start)
{
    char line[512];
    while (child.output != nullptr && std::fgets(line, sizeof line, child.output) != nullptr)
    {
        std::fputs(line, stdout);
        std::fflush(stdout);
        if (std::strncmp(line, start, std::strlen(start)) == 0)
            return line;
    }
    return "";
}

int RunToEnd(const char* self, const std::vector<std::string>& arguments)
{
    const pid_t pid = fork();
    if (pid == 0)
        ExecSelf(self, arguments);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int Demo(const char* self, const Options& options)
{
    Child master = Spawn(self, {"master"});
    unsigned port = 0;
    const std::string first = EchoUntil(master, "master: listening on 127.0.0.1:");
    if (std::sscanf(first.c_str(), "master: listening on 127.0.0.1:%u", &port) != 1)
        return 1;
    const std::string masterPort = std::to_string(port);
    Child host = Spawn(self, {"host", "--master", masterPort, "--players", "2", "--password", options.password});
    if (EchoUntil(host, "host: registered").empty())
        return 1;
    // The host's later lines are echoed as they come, beside the clients' own.
    std::thread echo([&] { EchoUntil(host, "\x01"); });
    int failures = RunToEnd(self, {"join", "--master", masterPort, "--name", "client 1", "--greet", "--password",
                                   options.password});
    failures += RunToEnd(self, {"join", "--master", masterPort, "--name", "client 2", "--password", options.password});
    int status = 0;
    waitpid(host.pid, &status, 0);
    echo.join();
    kill(master.pid, SIGTERM);
    waitpid(master.pid, nullptr, 0);
    return failures == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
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
    const char* self = "/proc/self/exe";
    if (options.command == "master")
        return Master();
    if (options.command == "host")
        return Host(self, options);
    if (options.command == "join")
        return Join(self, options);
    if (options.command == "demo")
        return Demo(self, options);
    std::fputs(kUsage, stderr);
    return 2;
}
