/*
 * Turns the command line into HostOptions and holds the matching help text. ParseHostOptions walks
 * the arguments once for the host's own options, then hands the same arguments to
 * ParseHeadlessArguments for the run's frames, pacing, input and screen, and last checks the
 * options against each other. The small readers above it report failure by returning false, and
 * the parser puts the reason in error. After a failure the options may be partly filled, so a
 * caller should use them only when the result is true.
 */
#include "Classes/Shell/HostOptions.h"

#include "External/ManagedRuntime/DateTime.h"
#include "External/UIKit/UIInputScript.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace
{
// The whole text must be one decimal number above 0: "12x", "-3", "+3", " 3", an empty text and a
// number too large for 64 bits all fail. The value may have been written even when the result is
// false, as 12 is for "12x".
bool ReadFrameNumber(std::string_view text, uint64_t& value)
{
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    return failure == std::errc() && end == text.data() + text.size() && value > 0;
}

// "N,M,..." of frame numbers from 1.
bool ReadFrameList(std::string_view text, std::vector<uint64_t>& frames)
{
    // An option given twice replaces its earlier list instead of adding to it.
    frames.clear();
    while (true)
    {
        const size_t comma = text.find(',');
        uint64_t frame = 0;
        // For "3,7" the first turn reads "3" and leaves "7"; the second finds no comma, takes the
        // whole rest and ends. An empty piece fails, so "3," and "3,,7" are refused. Order and
        // duplicates are kept as written.
        if (!ReadFrameNumber(text.substr(0, comma), frame))
            return false;
        frames.push_back(frame);
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}
// Each line of the forms indented under the options.
std::string IndentedForms(const std::string& forms)
{
    std::string indented;
    size_t start = 0;
    while (start < forms.size())
    {
        const size_t end = forms.find('\n', start);
        // Without a further line break, end is npos and the length is far too large, which substr
        // cuts at the end of the text. A final line break adds no empty line, since start then
        // equals the size.
        indented += "                        " + forms.substr(start, end - start) + "\n";
        start = end == std::string::npos ? forms.size() : end + 1;
    }
    return indented;
}

// "YYYY-MM-DDTHH:MM[:SS]" (a space may stand for the T) of a real date.
bool ReadWallClock(const char* text, int64_t& ticks)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, length = 0;
    char separator = 0;
    // The first %n records the length up to the minutes, the second replaces it when seconds were
    // read. "2016-10-31T09:05" gives 6 fields and length 16, "2016-10-31T09:05:30" gives 7 and 19.
    // %n itself is not counted in the result.
    const int read = std::sscanf(text, "%4d-%2d-%2d%c%2d:%2d%n:%2d%n", &year, &month, &day, &separator, &hour,
                                 &minute, &length, &second, &length);
    // With six fields read, length is known to be set, so the count is tested before text[length].
    // Anything left over fails: for "2016-10-31T09:05:" the length stays 16 and the character
    // there is the colon.
    if (read < 6 || (separator != 'T' && separator != ' ') || text[length] != '\0')
        return false;
    // The order matters: DaysInMonth is asked only once year and month are in range. The tests
    // below 0 are needed because %2d accepts a sign, so "-5" would be read as a minute. Leap days
    // follow the year: 2016-02-29 passes, 2015-02-29 does not.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > System::DateTime::DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59 || hour < 0 ||
        minute < 0 || second < 0)
        return false;
    System::DateTime date{};
    date.Ctor(year, month, day, hour, minute, second);
    ticks = date.get_Ticks();
    return true;
}

// A folder option's argument, made absolute and normal; false with the error set
// when it is missing or cannot be made absolute.
bool ReadFolderOption(int argc, const char* const* argv, int& i, std::string_view option, std::string& folder,
                      std::string& error)
{
    // An empty argument counts as missing; taken as a path it would not name a folder.
    if (i + 1 >= argc || argv[i + 1][0] == '\0')
    {
        error = std::string(option) + " needs a folder";
        return false;
    }
    std::error_code failure;
    // Moves i on to the value, so the caller's loop goes on after it and the message below can
    // name it. Normalising works on the text alone: "saves/../x" becomes x in the current folder,
    // and the folder need not exist.
    folder = std::filesystem::absolute(argv[++i], failure).lexically_normal().string();
    if (failure)
    {
        error = std::string(option) + " " + argv[i] + ": " + failure.message();
        return false;
    }
    return true;
}
// The frame of the run's first quit (by --frames or the input), 0 when none
// ends it: the quit's frame presents nothing, so the presented frame of that
// number is the last one shown, as --frames N's screenshot is.
uint64_t LastFrameOfScript(const UIInputScript& script)
{
    // Touches and accessory events are passed over before the system field is looked at. The first
    // quit in the script's own order counts, so later ones have no effect on the result.
    for (const UIInputScript::Event& event : script.Events())
        if (!event.isTouch && event.accessory == nullptr && event.system == UISystemEvent::Terminate)
            return event.frame;
    return 0;
}
} // namespace

// Options may come in any order, and a repeated one overrides its earlier value. An argument
// without two dashes is passed over here, which lets the engine's single-dash switches through.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view argument = argv[i];
        // Only sets a flag: the parse goes on, and a bad argument after it still makes the result
        // false.
        if (argument == "--help")
            options.help = true;
        else if (argument == "--timings")
            options.timings = true;
        else if (argument == "--timings-from")
        {
            if (i + 1 >= argc || !ReadFrameNumber(argv[i + 1], options.timingsFrom))
            {
                error = "--timings-from needs a frame number above 0";
                return false;
            }
            // Asking for a first frame implies the timings themselves, so --timings need not be
            // given as well.
            options.timings = true;
            ++i;
        }
        else if (argument == "--headless")
            options.window = false;
        else if (argument == "--window")
            options.window = true;
        else if (argument == "--verbose")
            options.verbose = true;
        else if (argument == "--gi-synchronous")
            options.giSynchronous = true;
        else if (argument == "--log-file")
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                error = "--log-file needs a file";
                return false;
            }
            options.logFilePath = argv[++i];
        }
        else if (argument == "--frame-heap")
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                error = "--frame-heap needs a file";
                return false;
            }
            options.frameHeapPath = argv[++i];
            options.timings = true;
        }
        else if (argument == "--audio-out")
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                error = "--audio-out needs a file";
                return false;
            }
            options.audioOutPath = argv[++i];
        }
        else if (argument == "--now")
        {
            // The value is looked at in place and i moves only after it has been read, so the next
            // turn starts at the following option.
            if (i + 1 >= argc || !ReadWallClock(argv[i + 1], options.nowTicks))
            {
                error = "--now needs a local date and time YYYY-MM-DDTHH:MM[:SS], e.g. 2016-10-31T09:05";
                return false;
            }
            ++i;
        }
        else if (argument == "--idiom")
        {
            // A missing value becomes an empty view, which matches neither word and so gets the
            // same error as a wrong one.
            const std::string_view idiom = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
            if (idiom != "phone" && idiom != "pad")
            {
                error = "--idiom is phone or pad";
                return false;
            }
            options.pad = idiom == "pad";
            ++i;
        }
        else if (argument == "--metal-standin")
            options.metalStandIn = true;
        else if (argument == "--metal-log")
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                error = "--metal-log needs a file";
                return false;
            }
            options.metalLogPath = argv[++i];
        }
        else if (argument == "--device-root")
        {
            if (!ReadFolderOption(argc, argv, i, argument, options.deviceRoot, error))
                return false;
        }
        else if (argument == "--documents")
        {
            if (!ReadFolderOption(argc, argv, i, argument, options.documentsPath, error))
                return false;
        }
        else if (argument == "--bundle")
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                error = "--bundle needs a folder";
                return false;
            }
            // The engine resolves data paths against its own current folder:
            // the bundle is given to it as an absolute path, as the platform does.
            std::error_code failure;
            options.bundlePath = std::filesystem::absolute(argv[++i], failure).lexically_normal().string();
            if (failure)
            {
                error = "--bundle " + std::string(argv[i]) + ": " + failure.message();
                return false;
            }
        }
        else if (argument == "--screenshot")
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                error = "--screenshot needs a file";
                return false;
            }
            options.screenshotPath = argv[++i];
        }
        else if (argument == "--screenshot-frames")
        {
            if (i + 1 >= argc || !ReadFrameList(argv[i + 1], options.screenshotFrames))
            {
                error = "--screenshot-frames needs frame numbers from 1, separated by commas";
                return false;
            }
            ++i;
        }
        else if (argument == "--screenshot-factor")
        {
            // Read at full width and compared with 8 before it is narrowed: 4294967297 cast
            // straight to int32_t would pass as 1.
            uint64_t factor = 0;
            if (i + 1 >= argc || !ReadFrameNumber(argv[i + 1], factor) || factor > 8)
            {
                error = "--screenshot-factor needs a whole number from 1 to 8";
                return false;
            }
            options.screenshotFactor = int32_t(factor);
            ++i;
        }
        else if (argument == "--frames" || argument == "--pacing" || argument == "--input" || argument == "--input-file" ||
                 argument == "--screen")
        {
            // Once set, the flag stays set whatever options follow. It is noted here because the
            // option's value is left to ParseHeadlessArguments.
            options.inputFile = options.inputFile || argument == "--input-file";
            ++i; // read with their values below
        }
        else if (argument.starts_with("--"))
        {
            // Reached only by two-dash arguments that no branch above took. An option added to
            // ParseHeadlessArguments must also be listed in the branch above, or it ends here as
            // unknown.
            error = "unknown option " + std::string(argument) + " (see --help)";
            return false;
        }
    }
    // Has to run before the screenshot checks, which look for the quit in the script it reads. The
    // checks that involve two options wait until here because either may come first on the command
    // line.
    if (!ParseHeadlessArguments(argc, argv, options.headless, error))
        return false;
    if (options.window && !options.audioOutPath.empty())
    {
        error = "--audio-out keeps a headless run's mix; with --window the sound plays aloud";
        return false;
    }
    if (!options.metalLogPath.empty() && !options.metalStandIn)
    {
        error = "--metal-log writes the Metal stand-in's calls: it needs --metal-standin";
        return false;
    }
    // Only a factor other than 1 needs a file; an explicit 1 is the same as leaving the option
    // out.
    if (options.screenshotFactor != 1 && options.screenshotPath.empty())
    {
        error = "--screenshot-factor needs --screenshot FILE";
        return false;
    }
    if (!options.screenshotFrames.empty() && options.screenshotPath.empty())
    {
        error = "--screenshot-frames needs --screenshot FILE";
        return false;
    }
    // With a file but no list, the frame is taken from the run's end: a first quit at frame 120
    // makes the list {120}. With an explicit list this is skipped, so the run need not have a
    // quit.
    if (!options.screenshotPath.empty() && options.screenshotFrames.empty())
    {
        const uint64_t last = LastFrameOfScript(options.headless.script);
        if (last == 0)
        {
            error = "--screenshot needs a run that ends (--frames N, or a quit in the input: its last frame is "
                    "taken) or --screenshot-frames";
            return false;
        }
        options.screenshotFrames.push_back(last);
    }
    return true;
}

// Builds the text at each call, because the plug-in statements come from UIInputScript and their
// heading is left out when there are none. The rest is fixed text kept by hand: a change to an
// option, its range or its default in the parser has to be repeated here. programName must not be
// null, as it is appended as a C string.
std::string HostOptionsHelp(const char* programName)
{
    return std::string("Usage: ") + programName +
           " [host options] [engine switches]\n"
           "Runs the player on the bundle's Data folder, without a window unless --window. The\n"
           "terminal shows the engine's start lines, what scripts log (one line each), each\n"
           "warning and error once and the quit; the whole log, with stack traces and source\n"
           "files, goes to a log file (its path is the first line).\n"
           "\n"
           "Host options:\n"
           "  --bundle DIR        the application folder that holds the Data folder\n"
           "                      (default: the folder of this executable)\n"
           "  --headless          run without a window (the default)\n"
           "  --window            show the frames in a window (X11) at the --screen pixels, scaled\n"
           "                      down to fit the desktop; resizing letterboxes the picture. The left\n"
           "                      mouse button is one finger, the other buttons, the wheel and the\n"
           "                      keys an external mouse and keyboard; focus is resign/become active,\n"
           "                      hiding is the background, closing quits. Frames follow the display\n"
           "                      unless --pacing free; a window that fails ends the run (status 1)\n" +
           kHeadlessArgumentsHelp +
           (UIInputScript::AccessoryForms().empty()
                ? std::string()
                : "                      plug-in statements:\n" + IndentedForms(UIInputScript::AccessoryForms())) +
           "  --screenshot FILE   write presented frames to FILE as PNG (default: the run's last, the\n"
           "                      frame before the quit of --frames or of the input)\n"
           "  --screenshot-frames N,M,...\n"
           "                      the presented frames (from 1) to write; with several, FILE gets\n"
           "                      \"-N\" before its extension\n"
           "  --screenshot-factor N\n"
           "                      write each frame N times as wide and high (1-8), rendered N x N\n"
           "                      times with cameras shifted by fractions of a pixel\n"
           "  --audio-out FILE    keep the headless run's mixed audio in FILE (a float WAV; the\n"
           "                      display clock paces the mix); with --window sound plays aloud\n"
           "  --metal-standin     render with the Metal device over the recording stand-in in place\n"
           "                      of OpenGL ES (draws are logged, not drawn)\n"
           "  --metal-log FILE    write the stand-in's call log to FILE (passes, states, draws, commits,\n"
           "                      presents); needs --metal-standin\n"
           "  --now YYYY-MM-DDTHH:MM[:SS]\n"
           "                      the local time scripts see at start (DateTime.Now moves on from it)\n"
           "  --idiom phone|pad   the device's kind (default phone): a pad shows the native picker in a\n"
           "                      popover\n"
           "  --device-root DIR   DIR stands for the device's own file system (\"/bin/bash\" is\n"
           "                      DIR/bin/bash; DIR/System/Library/Frameworks/Metal.framework\n"
           "                      lets a build that lists Metal run on it); default: the\n"
           "                      DeviceRoot folder beside the player, holding the frameworks\n"
           "                      the services load (not Metal)\n"
           "  --documents DIR     the app's documents folder, where its saves and settings live\n"
           "                      (default: the bundle's own, named for its identifier, in\n"
           "                      $XDG_DATA_HOME/roved3d; a headless run with --input-file starts\n"
           "                      from a fresh empty one each time)\n"
           "  --log-file FILE     the whole log goes to FILE (default: Player.log in the bundle folder)\n"
           "  --verbose           the terminal shows the whole log as well\n"
           "  --gi-synchronous    solve realtime GI on the main thread, one bounce a frame, so that\n"
           "                      frames repeat exactly (the default solves beside the frames)\n"
           "  --timings           print at quit the start-up phases, the cost of a frame and where\n"
           "                      frame 60's pixels went (render passes, clears, copies, each draw)\n"
           "  --timings-from N    --timings with the steady frames counted after frame N (default 10,\n"
           "                      the start-up's), and the pixels of frame N + 50 shown\n"
           "  --frame-heap FILE   --timings, and each steady frame's heap blocks written to FILE, a\n"
           "                      line a frame: its number, the blocks, 1 if it logged a line, else 0\n"
           "  --help              this text\n"
           "\n"
           "Engine switches (one dash, any letter case):\n"
           "  -batchmode          no pointer focus or presenting; cameras render headless\n"
           "  -automated          not an interactive session\n"
           "  -stackTraceLogType None|ScriptOnly|Full\n"
           "  -debugallocator [0|1|2]  the debug allocator set\n"
           "  -force-gfx-direct, -force-gfx-st, -force-gfx-mt, -force-gfx-jobs\n"
           "                      graphics device threading choices\n"
           "  -no-extensions      OpenGL ES: every extension counts as absent\n"
           "  -force-clamped      OpenGL ES: only what the context's level guarantees\n";
}
