// roved-adv assets: a list of files loaded through the asset-file manager from a
// server (or a file:// folder), frame by frame, as a game would: each frame's
// queue, the log lines of the loads, the error callback, then every file's
// result, the cache folder and the cache table as stored.

#include "Tools/Adv/AdvAssetsCommand.h"

#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Tools/Adv/AdvToolFrames.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Zurad;

namespace AdvAssetsTool
{
// The tool's folders: the cache (and the persistent data) under one folder.
struct ToolPlatform : IAdvPlatform
{
    String* _root;
    // RunAssets passes the absolute cache folder as root, so the three path getters below all
    // answer from that one place.
    void Ctor(String* root) { _root = root; }
    String* get_persistentDataPath() { return _root; }
    String* get_temporaryCachePath() { return _root; }
    // Streaming assets get a subfolder of the root: with a root of /work/cache the answer is
    // /work/cache/StreamingAssets.
    String* get_streamingAssetsPath() { return Concat({_root, Str("/StreamingAssets")}); }
    int32_t get_platform() { return 8; }
    bool get_isEditor() { return false; }
    static void Describe(ri2var::ClassBuilder<ToolPlatform>& c)
    {
        using Self = ToolPlatform;
        c.Name("RovedAdvTool", "ToolPlatform")
            .Implements<IAdvPlatform>()
            .RI2VAR_METHOD(get_persistentDataPath)
            .RI2VAR_METHOD(get_temporaryCachePath)
            .RI2VAR_METHOD(get_streamingAssetsPath)
            .RI2VAR_METHOD(get_platform)
            .RI2VAR_METHOD(get_isEditor);
    }
};

// The game's side of a failure: the manager calls it once a file's tries are
// used up (the first load and the manager's retries). The tool gives the file
// up: it is reported and leaves its loading slot, where the manager keeps a
// failed file for the game to retry, so that the next file takes the slot. A run
// thus ends once every file is loaded or given up, however many keep failing.
struct ErrorReporter : System::Object
{
    int32_t _calls;
    AssetFileManager* _manager;

    // Runs inside a frame, as the delegate that RunAssets sets on the manager. It needs _manager
    // set beforehand, since the removal below goes through it.
    void OnLoadError(AssetFile* file)
    {
        ++_calls;
        std::printf("  error callback: %s: %s; given up after %d tries\n", Utf8(file->get_FileName()).c_str(),
                    Utf8(file->get_LoadErrorMsg()).c_str(), file->get_RetryCount());
        // IsGivenUp tests that the file has left this list. Without the removal the run would not
        // count the file as settled and would go on to its time limit.
        _manager->get_LoadingList()->Remove(file);
    }
    // A file whose tries are used up, and which the tool gave up.
    bool IsGivenUp(AssetFile* file)
    {
        // The error flag alone is not enough: the retry count must have passed the manager's limit
        // and the file must have left its slot. With a limit of 5, a file at count 5 still has a
        // try to come, and one at count 6 is used up.
        return file->get_IsLoadError() && file->get_RetryCount() > _manager->_autoRetryCountOnDonwloadError &&
               !_manager->get_LoadingList()->Contains(file);
    }
    static void Describe(ri2var::ClassBuilder<ErrorReporter>& c)
    {
        using Self = ErrorReporter;
        c.Name("RovedAdvTool", "ErrorReporter")
            .RI2VAR_FIELD(_manager, ri2var::kFieldPrivate)
            .RI2VAR_METHOD(OnLoadError);
    }
};
} // namespace AdvAssetsTool

namespace
{
using AdvAssetsTool::ErrorReporter;
using AdvAssetsTool::ToolPlatform;

// Filled by RunAssetsCommand and only read by RunAssets. An empty server or pathsFile means the
// argument was not given and is refused there; an empty convertList skips the convert-file list
// step.
struct AssetsOptions
{
    std::string server;
    std::string pathsFile;
    std::string cacheFolder = "roved-adv-cache";
    std::string convertList;
    AssetFileLoadType loadType = AssetFileLoadType::ServerPure;
    // Covers the loading loop alone; the wait for the convert-file list has its own bound in
    // frames.
    double timeLimitSeconds = 60.0;
};

// Prints one log message as one indented line beneath the frame line it belongs to. Any type other
// than warning and log is shown as an error, and the unnamed parameters are ignored.
void PrintLogLine(void*, const std::string& message, const std::string&, LogType type, bool)
{
    const char* kind = type == kLogTypeWarning ? "warning" : type == kLogTypeLog ? "log" : "error";
    std::string oneLine = message;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    std::printf("  %s: %s\n", kind, oneLine.c_str());
}

// Keeps the order of the file and any duplicates. A '#' counts only as the first character of a
// line, so "a.png # old" stays a whole path. A file that cannot be opened gives an empty list,
// which is why RunAssetsCommand checks for the file first.
std::vector<std::string> ReadPaths(const std::string& file)
{
    std::vector<std::string> paths;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
    {
        // Removes the carriage return of Windows line ends together with trailing spaces: "a.png
        // \r" becomes "a.png", and a line of spaces becomes empty and is dropped below.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            paths.push_back(line);
    }
    return paths;
}

std::string JoinURL(const std::string& server, const std::string& path)
{
    if (path.find("://") != std::string::npos)
        return path;
    std::string base = server;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    // For an empty path or one of slashes only the search gives npos, and substr(npos) would
    // throw, so an empty string is used and the result is the server with a final slash.
    size_t start = path.find_first_not_of('/');
    return base + "/" + (start == std::string::npos ? std::string() : path.substr(start));
}

// Gives the bare file names for the frame line, such as "[a.png, b.txt]"; an empty list gives
// "[]".
std::string Names(AssetFileList* files)
{
    std::string names;
    for (AssetFile* file : *files)
    {
        std::string name = Utf8(FilePathUtil::GetFileName(file->get_FileName()));
        names += (names.empty() ? "" : ", ") + name;
    }
    return "[" + names + "]";
}

// The table is indexed by the enum's value, so its order has to follow AssetFileType: a value
// inserted there needs its name inserted here at the same position. A value beyond the table gives
// "?" instead of a read past its end.
const char* TypeName(AssetFileType type)
{
    static const char* const kNames[] = {"text", "bytes", "texture", "sound", "table", "object"};
    size_t index = size_t(type);
    return index < std::size(kNames) ? kNames[index] : "?";
}

// A one-line summary of what was loaded; PrintFiles calls it for files whose load has ended.
// Results that can be null have words of their own, so a load that ended without a usable object
// still prints. The buffer is copied into the returned string, so it may be local.
std::string Content(AssetFile* file)
{
    char text[160];
    switch (file->get_FileType())
    {
    case AssetFileType::Text:
    {
        std::string value = Utf8(file->get_Text());
        std::replace(value.begin(), value.end(), '\n', ' ');
        // Sizes are in bytes, not characters. A text of 49 bytes is cut to 45 and gets three dots,
        // 48 in all, while one of exactly 48 is printed whole.
        if (value.size() > 48)
        {
            value.resize(45);
            value += "...";
        }
        std::snprintf(text, sizeof text, "\"%s\"", value.c_str());
        break;
    }
    case AssetFileType::Bytes:
        std::snprintf(text, sizeof text, "%d bytes", file->get_Bytes() ? int(file->get_Bytes()->Length()) : 0);
        break;
    case AssetFileType::Texture:
        if (file->get_Texture() == nullptr)
            return "no texture";
        std::snprintf(text, sizeof text, "%d x %d", file->get_Texture()->get_width(),
                      file->get_Texture()->get_height());
        break;
    case AssetFileType::Csv:
        if (file->get_Csv() == nullptr)
            return "no table";
        std::snprintf(text, sizeof text, "%d rows", file->get_Csv()->get_Rows()->get_Count());
        break;
    // Sounds and objects end here and are described by the name of their object. The string is
    // returned directly, so the size of the buffer does not limit the name.
    default:
        return file->get_RovedObject() != nullptr ? Utf8(file->get_RovedObject()->get_name()) : "nothing";
    }
    return text;
}

// Why a file that neither loaded nor failed is not loaded: the run ended (at its
// time limit) while the file was in one of the manager's lists, or before it was
// asked for; the failed tries before, when there were some, follow.
std::string NotLoadedReason(AssetFileManager* manager, AssetFile* file, double timeLimitSeconds)
{
    // The %g format drops needless zeros: a limit of 60.0 reads "the 60 s time limit".
    char limit[64];
    std::snprintf(limit, sizeof limit, "the %g s time limit", timeLimitSeconds);
    // The lists tell the state, because the file itself is neither loaded nor failed here. A file
    // still loading after two failures gives "still loading at the 60 s time limit, after 2 failed
    // tries (the last: ...)".
    std::string reason = manager->get_LoadingList()->Contains(file)   ? "still loading at "
                         : manager->get_WaitingList()->Contains(file) ? "waiting for a loading slot at "
                                                                      : "not asked for before ";
    reason += limit;
    if (file->get_RetryCount() > 0)
        reason += ", after " + std::to_string(file->get_RetryCount()) + " failed tries (the last: " +
                  Utf8(file->get_LoadErrorMsg()) + ")";
    return reason;
}

// Prints the results in the order of the paths file, whatever order the loads finished in. Called
// after the loop, so the manager's lists still show where the unfinished files stood.
void PrintFiles(AssetFileManager* manager, const std::vector<AssetFile*>& files, double timeLimitSeconds)
{
    std::printf("files: %zu\n", files.size());
    for (AssetFile* file : files)
    {
        // A file of another class has no load path to ask for, so the cast gives null and the
        // source is printed as "memory".
        auto* loadable = ri2var::As<LoadableAssetFile>(file);
        std::string from = loadable == nullptr ? "memory" : Utf8(loadable->get_LoadPath());
        // A finished load is tested first, so a file that loaded is reported as loaded whatever
        // number of retries it took.
        if (file->get_IsLoadEnd())
            std::printf("  %s (%s): loaded from %s: %s\n", Utf8(file->get_FileName()).c_str(),
                        TypeName(file->get_FileType()), from.c_str(), Content(file).c_str());
        else if (file->get_IsLoadError())
            std::printf("  %s (%s): failed after %d tries: %s\n", Utf8(file->get_FileName()).c_str(),
                        TypeName(file->get_FileType()), file->get_RetryCount(),
                        Utf8(file->get_LoadErrorMsg()).c_str());
        else
            std::printf("  %s (%s): not loaded: %s\n", Utf8(file->get_FileName()).c_str(),
                        TypeName(file->get_FileType()), NotLoadedReason(manager, file, timeLimitSeconds).c_str());
    }
}

// Lists what is really on disk, apart from what the cache table claims, so that the two printouts
// can be compared.
void PrintCacheFolder(AssetFileCacheTable* table)
{
    std::filesystem::path folder = Utf8(table->get_CacheFolder());
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // The iterator is built and advanced with an error code, so a folder that is missing or cannot
    // be read ends the walk instead of throwing, and what was found until then is still printed.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file())
            found.push_back(it->path());
    // Directory iteration has no set order; sorting makes the output of two runs comparable.
    std::sort(found.begin(), found.end());
    std::printf("cache files: %zu in %s\n", found.size(), folder.string().c_str());
    for (const std::filesystem::path& path : found)
        std::printf("  %s: %ju bytes\n", path.lexically_relative(folder).string().c_str(),
                    uintmax_t(std::filesystem::file_size(path, error)));
}

// The table file as stored, read back on its own.
void PrintCacheTable(AssetFileManager* manager)
{
    String* tablePath = manager->get_CacheTable()->get_TablePath();
    std::printf("cache table: %s\n", Utf8(tablePath).c_str());
    // Without a table file there is nothing to decode, so this is reported as an ordinary result
    // and not as a failure.
    if (!manager->get_FileIOManager()->Exists(tablePath))
    {
        std::printf("  none written\n");
        return;
    }
    // The reader moves forward through the data, so each value must be read in its stored order,
    // even the first one, which is not used. A change to the layout of the table has to be
    // followed here.
    manager->get_FileIOManager()->ReadDecode(tablePath, [](BinaryReader* reader) {
        reader->ReadInt32(); // magic
        int32_t version = reader->ReadInt32();
        int32_t number = reader->ReadInt32();
        int32_t count = reader->ReadInt32();
        std::printf("  version %d, cache number %d, entries %d\n", version, number, count);
        for (int32_t i = 0; i < count; ++i)
        {
            // An entry is a key, a version and a path, in that order; skipping one would shift all
            // that follow.
            std::string key = Utf8(reader->ReadString());
            int32_t cachedVersion = reader->ReadInt32();
            std::string path = Utf8(reader->ReadString());
            std::printf("  %s: version %d in %s\n", key.c_str(), cachedVersion, path.c_str());
        }
    });
}

// Returns 0 when every file loaded, 1 when the cache folder cannot be made and 2 when some file
// did not load. With no paths the loop is never entered, zero frames are printed and the status is
// 0.
int RunAssets(const AssetsOptions& options)
{
    std::vector<std::string> paths = ReadPaths(options.pathsFile);
    std::error_code failure;
    // An existing folder is no error here, which lets a second run use the cache of the first.
    std::filesystem::create_directories(options.cacheFolder, failure);
    if (failure)
    {
        std::fprintf(stderr, "roved-adv assets: cannot make the cache folder %s: %s\n", options.cacheFolder.c_str(),
                     failure.message().c_str());
        return 1;
    }
    StartAdvFrames("roved-adv");
    // Registered before the manager is made, so that lines logged during its creation are printed
    // too.
    GetGlobalCallbacks().logMessageReceived.Register(&PrintLogLine, nullptr);
    // Made absolute, so the printed cache path does not depend on the working directory:
    // "./roved-adv-cache" started in /work becomes "/work/roved-adv-cache".
    std::string cacheRoot = std::filesystem::absolute(options.cacheFolder).lexically_normal().string();
    // Installed before the manager exists, so the tool's folders are in place by the time it can
    // ask for any.
    AdvPlatform::Install(ri2var::New<ToolPlatform>(Str(cacheRoot)));

    AssetFileManager* manager =
        ri2var::New<RovedEngine::GameObject>(Str("AssetFiles"))->AddComponent<AssetFileManager>();
    // Set before the first FindOrCreateFile, so no file is made under another load type.
    manager->get_Settings()->set_LoadType(options.loadType);
    manager->_isDebugLog = true;
    // One object is given as the user in every load request of the run.
    auto* user = ri2var::New<System::Object>();
    auto* errors = ri2var::New<ErrorReporter>();
    errors->_manager = manager;
    manager->set_LoadErrorCallback(ri2var::MakeDelegate<AssetFileAction, &ErrorReporter::OnLoadError>(errors));
    std::printf("server: %s\ncache: %s\nfiles asked: %zu\n", options.server.c_str(), cacheRoot.c_str(),
                paths.size());

    // The list is waited for before any file is created or asked for, so its contents can be known
    // by then.
    if (!options.convertList.empty())
    {
        String* lists[] = {Str(options.convertList)};
        manager->StartConvertFileLists(lists, 0);
        // Bounded at 1000 frames with a pause of 10 ms each, thus some 10 seconds or more. When
        // the bound is reached the run goes on and says "not read".
        for (int frame = 0; frame < 1000 && !manager->get_ConvertFileListManager()->get_IsLoadEnd(); ++frame)
        {
            RunAdvFrame();
            ThreadSleep(0.01);
        }
        std::printf("convert-file list: %s\n",
                    manager->get_ConvertFileListManager()->get_IsLoadEnd() ? "read" : "not read");
    }

    // The files are asked for as loading slots free: a file the manager queued
    // would start again from its queue once given up.
    std::vector<AssetFile*> files;
    for (const std::string& path : paths)
        files.push_back(manager->FindOrCreateFile(Str(JoinURL(options.server, path))));
    // Splits files in two: those before this index have been requested, those from it on have not.
    // It only grows, so a file is not requested again after it was given up.
    size_t asked = 0;
    // Reads the count again before each request, as a request can take a slot. With a maximum of 4
    // and 2 files loading, two requests that each take a slot end the loop.
    auto askWhileSlotsFree = [&]
    {
        while (asked < files.size() && manager->get_LoadingList()->get_Count() < manager->_loadFileMax)
            manager->RequestLoad(files[asked++], user);
    };
    // Fills the slots before the first frame, so the line for frame 1 already shows files loading.
    askWhileSlotsFree();

    // The run is over when each file has either ended its load or been given up. A file not asked
    // for yet is neither, so it keeps the loop going.
    auto settled = [&] {
        for (AssetFile* file : files)
            if (!file->get_IsLoadEnd() && !errors->IsGivenUp(file))
                return false;
        return true;
    };
    // The steady clock does not jump when the system time is changed, so the limit holds.
    auto start = std::chrono::steady_clock::now();
    int frame = 0;
    while (!settled())
    {
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > options.timeLimitSeconds)
        {
            std::printf("stopped after %.0f s\n", elapsed);
            break;
        }
        ++frame;
        // Printed before the frame runs, so the log and error lines below it are what that frame
        // produced from the state shown.
        std::printf("frame %d: loading %d %s waiting %d %s not asked yet %zu\n", frame,
                    manager->get_LoadingList()->get_Count(), Names(manager->get_LoadingList()).c_str(),
                    manager->get_WaitingList()->get_Count(), Names(manager->get_WaitingList()).c_str(),
                    files.size() - asked);
        // Sends the line out at once, so progress can be followed when the output goes to a pipe
        // or a file.
        std::fflush(stdout);
        RunAdvFrame();
        // Slots freed in this frame are refilled before the next status line and the next frame.
        askWhileSlotsFree();
        // Gives loads that work outside the frame time to advance and keeps the loop from
        // spinning.
        ThreadSleep(0.01);
    }
    std::printf("frames: %d\n", frame);
    PrintFiles(manager, files, options.timeLimitSeconds);
    PrintCacheFolder(manager->get_CacheTable());
    PrintCacheTable(manager);
    std::fflush(stdout);
    // A file that was given up ends the loop but is not loaded, so it still leads to status 2.
    bool allLoaded = std::all_of(files.begin(), files.end(), [](AssetFile* file) { return file->get_IsLoadEnd(); });
    // The bundle cache reads its index on a thread of its own, which ends with it.
    DestroyCachingManager();
    return allLoaded ? 0 : 2;
}
} // namespace

const char kAssetsUsage[] =
    "       roved-adv assets --server <url> <paths.txt> [--cache <folder>] [--server-converted]\n"
    "                        [--convert-list <url>] [--time-limit <seconds>]\n";

// The 5 retries and the default folder are written out here, while the code takes them from the
// manager and from AssetsOptions; a change there needs this text changed too.
const char kAssetsHelp[] =
    "assets       loads every path of paths.txt (one a line, '#' starts a comment; a full\n"
    "             address is used as it is) from the server address or file:// folder through\n"
    "             the asset-file manager, frame by frame: prints each frame's loading and\n"
    "             waiting files with the manager's log, the error callback of a file that\n"
    "             failed all its tries (the first and the manager's 5 retries: the file is\n"
    "             given up and its slot goes to the next file; files are asked for as\n"
    "             slots free), then each file's result\n"
    "             (status 2 when one is not loaded), the cache folder's files\n"
    "             and the cache table. A second run with the same --cache folder (default\n"
    "             ./roved-adv-cache) loads the files from the cache. The server holds files\n"
    "             plain (texts are cached encoded); with --server-converted texts, tables and\n"
    "             textures are encoded on the server too (name + \".zrdc\"), sounds and\n"
    "             objects (paths without extension) come from the bundles that the\n"
    "             convert-file list given by --convert-list names.\n";

// Checks everything that can be checked before the engine starts, and returns 1 on a bad argument.
// A repeated option takes its last value, while a second paths file is refused as unknown.
int RunAssetsCommand(const std::vector<std::string>& args)
{
    AssetsOptions options;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // An option that needs a value but stands last fails its test and reaches the final
        // branch, so "--cache" at the end is reported as unknown.
        bool hasValue = i + 1 < args.size();
        if (arg == "--server" && hasValue)
            options.server = args[++i];
        else if (arg == "--cache" && hasValue)
            options.cacheFolder = args[++i];
        else if (arg == "--convert-list" && hasValue)
            options.convertList = args[++i];
        else if (arg == "--time-limit" && hasValue)
            options.timeLimitSeconds = std::atof(args[++i].c_str());
        else if (arg == "--server-converted")
            options.loadType = AssetFileLoadType::Server;
        else if (!arg.empty() && arg[0] != '-' && options.pathsFile.empty())
            options.pathsFile = arg;
        else
        {
            std::fprintf(stderr, "roved-adv assets: unknown option %s\n", arg.c_str());
            return 1;
        }
    }
    if (options.server.empty() || options.pathsFile.empty())
    {
        std::fprintf(stderr, "roved-adv assets: --server <url> and a paths file are needed\n");
        return 1;
    }
    if (options.server.find("://") == std::string::npos)
    {
        std::fprintf(stderr, "roved-adv assets: the server must be an address (http://, file://): %s\n",
                     options.server.c_str());
        return 1;
    }
    // ReadPaths would turn a missing file into an empty list, and the run would then end with
    // status 0.
    if (!std::filesystem::is_regular_file(options.pathsFile))
    {
        std::fprintf(stderr, "roved-adv assets: no paths file at %s\n", options.pathsFile.c_str());
        return 1;
    }
    return RunAssets(options);
}
