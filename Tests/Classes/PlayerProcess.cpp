/*
 * Starts a built executable as a child process and gathers what it printed, how it ended and, for
 * the player, its log into one PlayerRun. The public run functions only choose options: those for
 * the player pass through SpawnPlayerWithLog, which supplies a log file, and all of them end in
 * Spawn. Spawn blocks until the output has ended and the child has been waited for, so callers get
 * a finished result. The other functions pick lines, counts or figures out of such text.
 */
#include "Tests/Classes/PlayerProcess.h"

#include "Tests/Support/TemporaryFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; Spawn builds the child's environment from it.
extern char** environ;

const char* PlayerExecutablePath()
{
    return ROVED_PLAYER_EXECUTABLE;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the very end adds no empty line, while empty lines between others are kept:
    // "a\n\nb\n" gives "a", "" and "b".
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> LinesMatching(const std::string& text, const std::regex& pattern)
{
    std::vector<std::string> lines = Lines(text);
    // A search, not a match of the whole line: a pattern needs ^ and $ to be tied to the line's
    // ends.
    std::erase_if(lines, [&](const std::string& line) { return !std::regex_search(line, pattern); });
    return lines;
}

std::vector<std::string> FileLines(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    // A file that cannot be opened leaves the text empty, so it gives no lines, just as an empty
    // file does.
    text << in.rdbuf();
    return Lines(text.str());
}

size_t PlayerRun::CountPrinted(const std::string& text) const
{
    size_t count = 0;
    // The search goes on behind each find, so overlapping ones are not counted: "aa" is found
    // twice in "aaaa", not three times.
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        ++count;
    return count;
}

std::vector<std::string> PlayerRun::LinesWith(const std::string& text) const
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size())
    {
        size_t end = output.find('\n', start);
        // A last line without its newline still counts; start then moves past the size and ends
        // the loop.
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

namespace
{
enum class Pixels
{
    Drawn,
    Undrawn,
};

// The user folders go into home, or a temporary folder when it is empty; each of
// the variables ("NAME=VALUE", or "NAME" to leave one out) changes the environment.
PlayerRun Spawn(const char* executable, const std::vector<std::string>& arguments,
                const std::function<void(const std::string&)>& watch, int limitSeconds, Pixels pixels = Pixels::Drawn,
                const std::vector<std::string>& variables = {}, const std::string& home = {});

// Runs the player with its log in a temporary file, read into the run.
PlayerRun SpawnPlayerWithLog(std::vector<std::string> arguments, const std::function<void(const std::string&)>& watch,
                             int limitSeconds, Pixels pixels = Pixels::Drawn,
                             const std::vector<std::string>& variables = {},
                             const std::string& home = {})
{
    TemporaryFolder logFolder;
    const std::string logFile = logFolder / "Player.log";
    // In front: a test's last option may be one missing its value.
    if (std::find(arguments.begin(), arguments.end(), "--log-file") == arguments.end())
        arguments.insert(arguments.begin(), {"--log-file", logFile});
    PlayerRun run = Spawn(PlayerExecutablePath(), arguments, watch, limitSeconds, pixels, variables, home);
    // When the arguments name a log file of their own, nothing was written here and the run's log
    // stays empty.
    std::ifstream in(logFile, std::ios::binary);
    run.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}
} // namespace

PlayerRun RunPlayer(const std::vector<std::string>& arguments)
{
    // No watch and a limit of 0: Spawn then starts no watchdog and waits as long as the player
    // runs.
    return SpawnPlayerWithLog(arguments, nullptr, 0);
}

PlayerRun RunPlayerUndrawn(const std::vector<std::string>& arguments)
{
    return SpawnPlayerWithLog(arguments, nullptr, 0, Pixels::Undrawn);
}

PlayerRun RunPlayerWithEnvironment(const std::vector<std::string>& arguments, const std::vector<std::string>& variables)
{
    return SpawnPlayerWithLog(arguments, nullptr, 0, Pixels::Drawn, variables);
}

PlayerRun RunPlayerUndrawnAtHome(const std::vector<std::string>& arguments, const std::string& home)
{
    return SpawnPlayerWithLog(arguments, nullptr, 0, Pixels::Undrawn, {}, home);
}

bool ReadHeapUse(const PlayerRun& run, HeapUse& use)
{
    const std::vector<std::string> lines = run.LinesWith("heap allocations per frame");
    if (lines.size() != 1 || lines[0].find("the heap was used in") == std::string::npos)
        return false;
    // All four numbers must be read. "the heap was used in 3 of the 119 frames, in 0 of the 116
    // that logged nothing" gives used 3, frames 119, quietUsed 0 and quiet 116. On false, some
    // fields may already have been set.
    return std::sscanf(lines[0].substr(lines[0].find("the heap was used in")).c_str(),
                       "the heap was used in %u of the %u frames, in %u of the %u that logged nothing", &use.used,
                       &use.frames, &use.quietUsed, &use.quiet) == 4;
}

PlayerRun WriteSampleBundleWithTool(const std::string& bundleFolder, std::vector<std::string> options)
{
    options.push_back(bundleFolder);
    return RunProcess(ROVED_SAMPLE_DATA_EXECUTABLE, options);
}

PlayerRun RunPlayerWatching(const std::vector<std::string>& arguments,
                            const std::function<void(const std::string& output)>& watch, int limitSeconds)
{
    return SpawnPlayerWithLog(arguments, watch, limitSeconds);
}

PlayerRun RunProcess(const char* executable, const std::vector<std::string>& arguments)
{
    // Goes past SpawnPlayerWithLog: no --log-file is added, and the run's log stays empty even
    // when the executable is the player.
    return Spawn(executable, arguments, nullptr, 0);
}

PlayerRun RunProcessUndrawn(const char* executable, const std::vector<std::string>& arguments)
{
    return Spawn(executable, arguments, nullptr, 0, Pixels::Undrawn);
}

PlayerRun RunProcessUndrawnAtHome(const char* executable, const std::vector<std::string>& arguments,
                                  const std::string& home)
{
    return Spawn(executable, arguments, nullptr, 0, Pixels::Undrawn, {}, home);
}

namespace
{
// Whether the environment entry ("NAME=VALUE") sets the variable.
bool Sets(const std::string& entry, const std::string& name)
{
    // The '=' must follow the name directly: "HOMEPAGE=x" does not set "HOME".
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

PlayerRun Spawn(const char* executable, const std::vector<std::string>& arguments,
                const std::function<void(const std::string&)>& watch, int limitSeconds, Pixels pixels,
                const std::vector<std::string>& variables, const std::string& givenHome)
{
    TemporaryFolder temporaryHome;
    const std::filesystem::path home(givenHome.empty() ? temporaryHome.Path() : givenHome);
    std::vector<std::string> given = {"XDG_DATA_HOME=" + (home / "data").string(),
                                      "XDG_CACHE_HOME=" + (home / "cache").string()};
    given.insert(given.end(), variables.begin(), variables.end());
    std::vector<std::string> environment;
    // Inherited entries that are given anew are dropped first, so that the child does not find the
    // old value ahead of the new one. With "LANG=C" given, an inherited "LANG=en" goes and
    // "LANG=C" is added below; with "LANG" alone it just goes.
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(given.begin(), given.end(),
                         [&](const std::string& set) { return set == name || Sets(set, name); }))
            environment.push_back(entry);
    }
    // "NAME" alone leaves the variable out.
    for (const std::string& set : given)
        if (set.find('=') != std::string::npos)
            environment.push_back(set);
    // The no-op driver sits between Mesa's OpenGL ES and llvmpipe: the calls are
    // validated, the rasteriser never runs.
    if (pixels == Pixels::Undrawn)
        environment.push_back("GALLIUM_NOOP=1");

    std::vector<char*> argv{const_cast<char*>(executable)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // These pointers lead into the strings of environment, which must therefore be complete by now
    // and stay unchanged until the spawn.
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    PlayerRun run;
    int pipeEnds[2];
    // Without a pipe nothing is started: the run keeps its exit status of -1 and has no output.
    if (pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = -1;
    // argv[0] is taken as a path; posix_spawn does not search PATH.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or the reading below would never come to an
    // end.
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        run.output = "could not start " + std::string(argv[0]);
        return run;
    }
    std::atomic<bool> finished{false};
    std::thread watchdog;
    // The calling thread is held in read, so the limit needs a thread of its own. It looks at
    // finished every 100 ms (a limit of 5 seconds is 50 turns), which keeps the join short after a
    // run that ends early.
    if (limitSeconds > 0)
        watchdog = std::thread(
            [&finished, pid, limitSeconds]
            {
                for (int tenths = 0; tenths < limitSeconds * 10 && !finished; ++tenths)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (!finished)
                    kill(pid, SIGKILL);
            });
    char buffer[4096];
    // Read until the end, which comes when the last write end is closed, and only then wait: a
    // child whose output nobody took would block on a full pipe and never exit.
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof(buffer))) != 0;)
    {
        if (got > 0)
        {
            run.output.append(buffer, size_t(got));
            // Chunks end anywhere, so the output passed on may stop in the middle of a line.
            if (watch)
                watch(run.output);
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    finished = true;
    // A thread still joinable when destroyed would terminate the test program, and this one uses
    // finished, a local variable.
    if (watchdog.joinable())
        watchdog.join();
    // A child ended by a signal, the watchdog's SIGKILL included, gives -1, which no normal exit
    // status equals.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
} // namespace
