// roved-novel: an author's novel folder made into a bundle and played.
//
//   roved-novel build AUTHOR_DIR BUNDLE_DIR
//   roved-novel play AUTHOR_DIR [player options]

#include "Tools/SampleData/AuthorFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr const char kUsage[] =
    "usage: roved-novel build AUTHOR_DIR BUNDLE_DIR\n"
    "       roved-novel play AUTHOR_DIR [player options]\n"
    "\n"
    "build  reads the novel's folder (novel.txt: title, start, screen; the sheets as .tsv or\n"
    "       .csv; pictures (PNG, JPEG) under Texture/, sounds (Ogg, MP3, WAV) under Sound/,\n"
    "       Marot2D models under Marot2D/) and writes the\n"
    "       player's bundle to BUNDLE_DIR. Every fault is printed as file:row:column: what was\n"
    "       expected, all in one run; then the status is 1 and BUNDLE_DIR is left as it was.\n"
    "       A warning (\"file:row:column: warning: ...\") is printed the same way; the bundle is\n"
    "       still written.\n"
    "       BUNDLE_DIR must be missing, empty, or a bundle roved-novel built before, and lie\n"
    "       outside AUTHOR_DIR; any other folder is refused and left as it was.\n"
    "play   builds into AUTHOR_DIR/.roved-novel/bundle when a file of the folder (or the tool)\n"
    "       changed, then runs the player on it, headless: at most 30000 frames, with the\n"
    "       folder's input.txt (taps by frame), so that the run ends by itself. Player options\n"
    "       add to these:\n"
    "       --frames N stands for the 30000, --input or --input-file for input.txt, and\n"
    "       --screenshot FILE takes the run's last frame. --window opens a window instead,\n"
    "       without either: the reader taps, and closing the window ends the run. Its screen\n"
    "       is the manifest's (screen = 1334 x 750 pixels by default; higher than wide runs\n"
    "       in portrait) unless --screen is given. build/Classes/RovedPlayer --help lists the\n"
    "       player's options.\n"
    "docs/making-a-novel.md describes the folder.\n";

constexpr const char kHeadlessFrames[] = "30000";
constexpr const char kStampFile[] = "roved-novel.stamp";
constexpr const char kPlayCacheFolder[] = ".roved-novel";

bool IsWithin(const fs::path& inner, const fs::path& outer)
{
    const auto [outerEnd, innerAt] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outerEnd == outer.end();
}

// The tool replaces only what it owns: a missing or empty folder, or a bundle it
// wrote itself (its stamp file is the marker). The author's folder, any folder
// holding it and any folder inside it are refused, except the play cache the
// tool keeps in the folder's ".roved-novel". Answers the refusal, or "".
fs::path ResolvedPath(const fs::path& path)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path), error);
    return resolved.has_filename() ? resolved : resolved.parent_path();
}

std::string RefusalToWrite(const std::string& author, const fs::path& target)
{
    std::error_code error;
    const fs::path authorPath = ResolvedPath(author);
    const fs::path targetPath = ResolvedPath(target);
    const fs::path playCache = authorPath / kPlayCacheFolder;
    if (IsWithin(authorPath, targetPath))
        return targetPath.string() + " is the novel's folder or holds it; the bundle goes in a folder of its own";
    if (IsWithin(targetPath, authorPath) && !IsWithin(targetPath, playCache))
        return targetPath.string() + " is inside the novel's folder; the bundle goes in a folder of its own";
    if (!fs::exists(fs::symlink_status(target)))
        return "";
    if (!fs::is_directory(fs::symlink_status(target)))
        return targetPath.string() + " is not a folder; nothing was written";
    if (fs::is_empty(target, error) || fs::is_regular_file(target / kStampFile))
        return "";
    return targetPath.string() + " holds files that are not a bundle roved-novel wrote; "
           "name a new or empty folder (nothing was written or removed)";
}

// What a play cache was built from: the folder's files and this build of the
// tool (its executable's size and time), since another build may write
// another bundle from the same files.
std::string PlayStamp(const std::string& author)
{
    std::error_code error;
    const fs::path tool = fs::read_symlink("/proc/self/exe", error);
    const uintmax_t size = fs::file_size(tool, error);
    const auto written = fs::last_write_time(tool, error).time_since_epoch().count();
    return AuthorFolderFingerprint(author) + "-" + std::to_string(size) + "-" + std::to_string(written);
}

// A name beside the target that nothing has yet.
fs::path UnusedTemporaryBeside(const fs::path& target)
{
    const std::string stem = target.string() + ".building-" + std::to_string(getpid());
    fs::path candidate = stem;
    for (int suffix = 1; fs::exists(fs::symlink_status(candidate)); ++suffix)
        candidate = stem + "-" + std::to_string(suffix);
    return candidate;
}

// Written beside the target and renamed over it at the end, so that a failed
// build leaves no half-written bundle.
int Build(const std::string& author, const std::string& bundle)
{
    const fs::path target = ResolvedPath(bundle);
    if (const std::string refusal = RefusalToWrite(author, target); !refusal.empty())
    {
        std::fprintf(stderr, "roved-novel: %s\n", refusal.c_str());
        return 1;
    }
    NovelSource novel;
    std::vector<AuthorError> errors;
    const bool read = ReadAuthorFolder(author, novel, errors);
    for (const AuthorError& error : errors)
        std::fprintf(stderr, "%s/%s\n", author.c_str(), AuthorErrorText(error).c_str());
    if (!read)
    {
        const size_t faults = AuthorFaultCount(errors);
        std::fprintf(stderr, "roved-novel: %zu fault%s; no bundle written\n", faults, faults == 1 ? "" : "s");
        return 1;
    }
    const fs::path temporary = UnusedTemporaryBeside(target);
    std::error_code ignored;
    std::string error;
    const auto write = [&](const std::string& folder, std::string& failure)
    {
        // Each novel keeps its own saves and settings on the player.
        SetBundleIdentifier(NovelBundleIdentifier(novel.title));
        const bool written = WriteNovelBundle(novel, folder, failure);
        SetBundleIdentifier({});
        return written;
    };
    if (!WriteBundleWithEngine("roved-novel", temporary.string(), write, error))
    {
        fs::remove_all(temporary, ignored);
        std::fprintf(stderr, "roved-novel: %s\n", error.c_str());
        return 1;
    }
    std::ofstream(temporary / kStampFile) << PlayStamp(author) << "\n";
    // Checked again: the folder may have been filled while the bundle was written.
    if (const std::string refusal = RefusalToWrite(author, target); !refusal.empty())
    {
        fs::remove_all(temporary, ignored);
        std::fprintf(stderr, "roved-novel: %s\n", refusal.c_str());
        return 1;
    }
    fs::remove_all(target, ignored);
    std::error_code renamed;
    fs::rename(temporary, target, renamed);
    if (renamed)
    {
        std::fprintf(stderr, "roved-novel: cannot move the bundle into %s: %s (it stays in %s)\n", target.c_str(),
                     renamed.message().c_str(), temporary.c_str());
        return 1;
    }
    std::printf("roved-novel: built \"%s\" into %s\n", novel.title.c_str(), target.c_str());
    return 0;
}

bool UpToDate(const std::string& author, const fs::path& bundle)
{
    std::ifstream in(bundle / kStampFile);
    std::string stamp;
    return in >> stamp && stamp == PlayStamp(author);
}

// The player's screen for the manifest's: its pixels as points at scale 2, as a
// phone's (the player's default, 667x375@2, is the 1334 x 750 screen).
std::string ScreenOption(const NovelSource& novel)
{
    if (novel.screenWidth % 2 == 0 && novel.screenHeight % 2 == 0)
        return std::to_string(novel.screenWidth / 2) + "x" + std::to_string(novel.screenHeight / 2) + "@2";
    return std::to_string(novel.screenWidth) + "x" + std::to_string(novel.screenHeight) + "@1";
}

bool Given(const std::vector<std::string>& options, std::initializer_list<std::string_view> names)
{
    return std::any_of(options.begin(), options.end(), [&](const std::string& option)
                       { return std::find(names.begin(), names.end(), option) != names.end(); });
}

// A headless run ends by itself whatever else is asked: frames of a fixed step,
// as many as a tap script needs (its quit ends the run), and the folder's taps.
// The author's --frames and input stand in for these; every other option adds.
void AddHeadlessDefaults(const std::string& author, const std::vector<std::string>& options,
                         std::vector<std::string>& arguments)
{
    arguments.push_back("--headless");
    if (!Given(options, {"--frames"}))
        arguments.insert(arguments.end(), {"--frames", kHeadlessFrames});
    const fs::path input = fs::path(author) / kAuthorInputFile;
    if (!Given(options, {"--input", "--input-file"}) && fs::is_regular_file(input))
        arguments.insert(arguments.end(), {"--input-file", input.string()});
}

int Play(const std::string& author, const std::vector<std::string>& playerOptions)
{
    const fs::path bundle = fs::path(author) / kPlayCacheFolder / "bundle";
    if (UpToDate(author, bundle))
        std::printf("roved-novel: %s is up to date\n", bundle.c_str());
    else
    {
        fs::create_directories(bundle.parent_path());
        if (int status = Build(author, bundle.string()); status != 0)
            return status;
    }
    std::vector<std::string> arguments = {ROVED_PLAYER_PATH, "--bundle", bundle.string()};
    if (!Given(playerOptions, {"--window"}))
        AddHeadlessDefaults(author, playerOptions, arguments);
    NovelSource manifest;
    std::vector<AuthorError> read; // a built folder's manifest reads
    ReadAuthorManifest(author, manifest, read);
    if (std::find(playerOptions.begin(), playerOptions.end(), "--screen") == playerOptions.end())
        arguments.insert(arguments.end(), {"--screen", ScreenOption(manifest)});
    arguments.insert(arguments.end(), playerOptions.begin(), playerOptions.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    execv(argv[0], argv.data());
    std::perror("roved-novel: cannot start the player " ROVED_PLAYER_PATH);
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h"))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 3 && args[0] == "build")
        return Build(args[1], args[2]);
    if (args.size() >= 2 && args[0] == "play")
        return Play(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    std::fputs(kUsage, stderr);
    return 1;
}
