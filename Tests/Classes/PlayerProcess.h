#pragma once

#include <functional>
#include <regex>
#include <string>
#include <vector>

// Runs the built player as a process of its own, with its user folders (the
// XDG data and cache homes) in a fresh temporary folder, and collects what it
// prints on standard output and standard error together.
struct PlayerRun
{
    int exitStatus = -1; // -1 when it did not exit normally (a signal)
    std::string output;
    // The player's log file: the whole console in the engine's format.
    std::string log;

    bool Printed(const std::string& text) const { return output.find(text) != std::string::npos; }
    bool Logged(const std::string& text) const { return log.find(text) != std::string::npos; }
    size_t CountPrinted(const std::string& text) const;
    // The lines that contain the text, in order.
    std::vector<std::string> LinesWith(const std::string& text) const;
};

// The lines of a text, and of those the ones the pattern finds something in.
std::vector<std::string> Lines(const std::string& text);
std::vector<std::string> LinesMatching(const std::string& text, const std::regex& pattern);
// The lines of a file (a kept transcript).
std::vector<std::string> FileLines(const std::string& path);

// The player's log goes to a temporary file (unless the arguments name one) and
// is read into the run's log.
PlayerRun RunPlayer(const std::vector<std::string>& arguments);
// The same, calling watch with the output so far whenever more arrives (on the
// calling thread); the player is killed when it runs longer than the limit.
PlayerRun RunPlayerWatching(const std::vector<std::string>& arguments,
                            const std::function<void(const std::string& output)>& watch, int limitSeconds);
// The same for any executable.
PlayerRun RunProcess(const char* executable, const std::vector<std::string>& arguments);
// Runs whose frames nobody looks at (the story's lines, the log, the mix): the
// graphics driver takes every OpenGL ES call as ever, checks included, but fills
// no pixels (Mesa's no-op driver over llvmpipe; a driver without one ignores the
// request and draws). Screenshots of such runs show nothing.
PlayerRun RunPlayerUndrawn(const std::vector<std::string>& arguments);
PlayerRun RunProcessUndrawn(const char* executable, const std::vector<std::string>& arguments);
// The same with the user folders in home ("data" and "cache" in it), kept for
// what the run wrote there and shared by the runs given it (the save slots, the
// system save data, the preferences).
PlayerRun RunPlayerUndrawnAtHome(const std::vector<std::string>& arguments, const std::string& home);
PlayerRun RunProcessUndrawnAtHome(const char* executable, const std::vector<std::string>& arguments,
                                  const std::string& home);
// A drawn run with the environment changed: "NAME=VALUE" sets a variable, "NAME"
// alone leaves it out.
PlayerRun RunPlayerWithEnvironment(const std::vector<std::string>& arguments, const std::vector<std::string>& variables);
// Writes the sample bundle into the folder with the built roved-sample-data.
// Options (e.g. "--graphics-apis", "16") go before the folder.
PlayerRun WriteSampleBundleWithTool(const std::string& bundleFolder, std::vector<std::string> options = {});

// The heap use --timings reports: frames that used the heap, of the steady ones,
// and the same of the frames that logged nothing. False without the line.
struct HeapUse
{
    unsigned used = 0;
    unsigned frames = 0;
    unsigned quietUsed = 0;
    unsigned quiet = 0;
};
bool ReadHeapUse(const PlayerRun& run, HeapUse& use);

// The built player's path.
const char* PlayerExecutablePath();
