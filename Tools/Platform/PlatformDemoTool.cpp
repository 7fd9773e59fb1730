// roved-platform-demo: the peripheral platform services one at a time, as the
// shell and the engine use them, in a headless application where one is needed.
// See Usage below.

#include "Classes/Shell/Roved/CameraCapture.h"
#include "Classes/Shell/Roved/FullScreenVideoPlayer.h"
#include "Classes/Shell/Roved/RovedAds.h"
#include "Classes/Shell/Roved/VideoPlayer.h"
#include "External/AVFoundation/AVPlayerViewController.h"
#include "External/Foundation/NSJSONSerialization.h"
#include "External/Foundation/NSURLConnection.h"
#include "External/Foundation/PropertyText.h"
#include "External/GameKit/GameKit.h"
#include "External/OpenGLES/EAGLContext.h"
#include "External/Platform/PlatformFolders.h"
#include "External/UIKit/CADisplayLink.h"
#include "External/UIKit/HeadlessBackend.h"
#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIApplication.h"
#include "Game/App/AppAssembly.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/iPhone/CameraFrames.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/GameCenter.h"
#include "Runtime/iPhone/Notifications.h"
#include "Tools/Platform/DemoGameService.h"

#include <GLES3/gl3.h>

#include <atomic>
#include <cstdarg>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Dispatches one command word to one Run function, which checks its own options, does the work and
// returns the process's exit status. The commands that need a display go through RunHeadless,
// which blocks while a run loop calls their tick and comes back after a stop or a tick limit;
// results gathered by the callbacks are printed after it returns. Movie playback brings up the
// engine from a bundle by itself, while the other commands share the tool start-up in main.
// Results go to stdout and failure messages to stderr.
const char kUsage[] =
    "Usage: roved-platform-demo COMMAND [options]\n"
    "Tries one of the player's peripheral platform services.\n"
    "\n"
    "  movie FILE [--bundle DIR]\n"
    "                        run the engine from DIR (default: the bundle whose Data/Raw holds FILE,\n"
    "                        e.g. one roved-sample-data wrote), then play FILE full screen over it:\n"
    "                        prints \"engine paused\", \"finished after N frames\" (the movie frames\n"
    "                        shown), \"engine resumed\" and the engine frames run during the movie\n"
    "  video FILE --png DIR  play FILE into OpenGL ES textures, one read per display tick, and write\n"
    "                        the first, middle and last frames read to DIR as PNG\n"
    "  capture [--width W] [--height H] [--fps F] [--fake-camera]\n"
    "                        choose the capture preset nearest W (default 640) and the frame-rate\n"
    "                        range nearest F (default 30), then capture for a second; --fake-camera\n"
    "                        uses the test-pattern camera instead of the V4L2 device\n"
    "  gamecenter --demo-service | --service URL\n"
    "                        sign in, load friends and achievements, report progress and a score\n"
    "                        against a game service (--demo-service serves one on 127.0.0.1),\n"
    "                        printing each callback with the frame that received it\n"
    "  notification FILE     read FILE as a push payload (JSON) and print the record it gives\n"
    "  ad [--type T] [--layout L] [--parent WxH] [--point X,Y] [--hidden]\n"
    "                        place an ad banner (type 0) or medium rectangle (type 1) by its layout\n"
    "                        code (-1 manual: at --point) in a parent view and print its frame\n"
    "\n"
    "Exit status: 0 done, 1 the service failed, 2 bad arguments.\n";

// Prints the reason and gives back status 1, so a command can end with "return Fail(...)".
int Fail(const std::string& message)
{
    std::fprintf(stderr, "roved-platform-demo: %s\n", message.c_str());
    return 1;
}

// The counterpart of Fail for wrong usage: status 2, with a pointer to the help text.
int BadArguments(const std::string& message)
{
    std::fprintf(stderr, "roved-platform-demo: %s\n(roved-platform-demo --help shows the commands)\n",
                 message.c_str());
    return 2;
}

// The options after a command: "--name value" pairs and "--flag" switches.
class Options
{
public:
    // Copies argv from index `first` on. main passes 2, past the program name and the command, and
    // has checked argc >= 2, so the range is never reversed.
    Options(int argc, char** argv, int first) : m_Arguments(argv + first, argv + argc) {}

    // Compares whole arguments wherever they stand, so a switch may come before or after the
    // positional argument.
    bool Flag(const char* name) const
    {
        for (const std::string& argument : m_Arguments)
            if (argument == name)
                return true;
        return false;
    }
    // The value after the option, or the default when it is absent.
    std::string Value(const char* name, const std::string& fallback = std::string()) const
    {
        // The bound i + 1 < size() keeps a value behind the match: an option that comes last has
        // none and gives the fallback. It also holds for an empty list, where size() - 1 would
        // wrap around. With a repeated option the first one wins.
        for (size_t i = 0; i + 1 < m_Arguments.size(); ++i)
            if (m_Arguments[i] == name)
                return m_Arguments[i + 1];
        return fallback;
    }
    // The first argument that is neither an option nor an option's value.
    std::string Positional(const std::vector<std::string>& valueOptions) const
    {
        // For "--png out clip.mp4" with --png in valueOptions, the match at 0 moves i to "out",
        // the loop's own step moves it to "clip.mp4", and that is returned. Without --png in the
        // list, "out" would be taken for the file. A switch that takes no value is passed over
        // alone.
        for (size_t i = 0; i < m_Arguments.size(); ++i)
        {
            // rfind with position 0 can match only at the start, so this is a "does not begin with
            // --" test. A single dash, as in "-1", counts as positional.
            if (m_Arguments[i].rfind("--", 0) != 0)
                return m_Arguments[i];
            for (const std::string& option : valueOptions)
                if (m_Arguments[i] == option)
                    ++i;
        }
        return std::string();
    }

private:
    std::vector<std::string> m_Arguments;
};

// Accepts the text only if strtod consumes it to the end: "30" and "2.5" pass, "30fps" stops at
// 'f' and fails. The result is written to `value` even on failure, so callers must not use it
// after false.
bool ReadNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The empty test is needed because strtod on "" leaves `end` at the terminator, which looks
    // like a complete read. isfinite turns away "inf", "nan" and overflowing input such as
    // "1e999".
    return !text.empty() && end != nullptr && *end == '\0' && std::isfinite(value);
}

// "AxB" (size) or "A,B" (point).
bool ReadPair(const std::string& text, char separator, double& first, double& second)
{
    // Splits at the first separator: "667x375" gives 667 and 375. In "1,2,3" the second part is
    // "2,3", which ReadNumber rejects, so extra parts fail instead of being dropped. `first` may
    // already be written when the second part fails.
    const size_t at = text.find(separator);
    return at != std::string::npos && ReadNumber(text.substr(0, at), first) && ReadNumber(text.substr(at + 1), second);
}

// ---- Headless application ----

// Runs `body` once a headless application has launched with a current OpenGL
// ES context and a key window over the screen; `tick` runs on every display
// tick after that. The run ends with NSRunLoop::Main().Stop(), or after
// `limitTicks` ticks (false then).
bool RunHeadless(const std::function<void()>& body, const std::function<void()>& tick, uint64_t limitTicks,
                 int32_t width = 1024, int32_t height = 768)
{
    std::shared_ptr<EAGLContext> context;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<CADisplayLink> link;
    bool launched = false;
    // Captures the locals by reference, which is sound because the application's main call below
    // blocks until the run is over. The objects are kept in the outer variables, not in the
    // lambda, so that they outlive the launch and can be released in a chosen order.
    auto launch = [&]
    {
        context = EAGLContext::InitWithAPI(3);
        if (!context)
        {
            std::fprintf(stderr, "roved-platform-demo: no OpenGL ES 3 context\n");
            // `launched` stays false on this path, so the result is false even though the loop
            // ended well before the limit.
            NSRunLoop::Main().Stop();
            return;
        }
        // Must precede body(): the commands create and read textures from their callbacks and rely
        // on a current context.
        EAGLContext::SetCurrentContext(context.get());
        window = std::make_shared<UIWindow>(UIScreen::MainScreen().Bounds());
        auto root = std::make_shared<UIViewController>();
        root->SetView(std::make_shared<UIView>(UIScreen::MainScreen().Bounds()));
        window->SetRootViewController(root);
        window->MakeKeyAndVisible();
        link = CADisplayLink::DisplayLinkWithTarget([&](CADisplayLink&) { tick(); });
        link->SetFrameInterval(1);
        link->AddToRunLoop(NSRunLoop::Main());
        // Set before body(), because a body may itself stop the loop, as RunVideo's does when a
        // movie will not open; that still counts as a launched run.
        launched = true;
        body();
    };
    HeadlessConfiguration configuration;
    configuration.pacing = HeadlessPacing::Clock;
    configuration.screen.width = width;
    configuration.screen.height = height;
    std::string error;
    // The limit is a scripted quit. RunMovie's 60 * 60 * 10 becomes "36000 quit", ten minutes at
    // 60 ticks a second.
    configuration.script.Add(std::to_string(limitTicks) + " quit", error);
    // The main run loop is shared by the process and its counter need not start at zero, so the
    // ticks of this run are measured as a difference.
    const uint64_t startFrame = NSRunLoop::Main().FrameCount();
    UIApplicationMainWithLaunch(launch, std::make_unique<HeadlessBackend>(std::move(configuration)));
    // A run ended by the scripted quit has used up limitTicks frames and gives false; a Stop()
    // from body or tick ends it with fewer.
    const bool stoppedInTime = NSRunLoop::Main().FrameCount() - startFrame < limitTicks;
    // The display link goes first, since its target refers to the caller's `tick`; then the
    // window, and the context is unset last.
    link.reset();
    window.reset();
    EAGLContext::SetCurrentContext(nullptr);
    return launched && stoppedInTime;
}

// The nominal rate of the first video track. An asset without a video track, or one with no rate
// above zero, counts as 30, so callers can multiply by the result without a check.
double FramesPerSecond(const AVURLAssetRef& asset)
{
    const std::vector<AVAssetTrack> tracks = asset->TracksWithMediaType(AVMediaTypeVideo);
    return !tracks.empty() && tracks.front().nominalFrameRate > 0 ? tracks.front().nominalFrameRate : 30.0;
}

// Works on the text alone: "." and ".." parts are folded without resolving symbolic links, and the
// path need not exist. If the working directory cannot be found, the path comes back unchanged.
std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// True for a regular file, also through a symbolic link. Directories and missing paths give false,
// and the error_code overload keeps lookup errors from throwing.
bool IsReadableFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// ---- movie ----

// The engine as the player starts it, from a bundle (the sample's), on the null
// device: nothing of the engine's frames is shown, the movie is. Its scripts stay
// quiet on the console.
bool ConsoleSilenced(int, const char*, va_list)
{
    return false;
}

// Why the media at the URL cannot be played, as its asset tells.
std::string WhyUnplayable(const std::string& url)
{
    AVURLAssetRef asset = AVURLAsset::URLAssetWithURL(url);
    if (!asset)
        return "no movie at " + url;
    // The status and error below are meaningful only once loading has finished, so the values are
    // loaded here first.
    asset->LoadValuesNow();
    NSErrorRef error;
    if (asset->StatusOfValueForKey("playable", &error) == AVKeyValueStatusFailed && error)
        return error->localizedDescription + ": " + error->localizedFailureReason;
    // Reached when loading reported no error. A playable asset then means that the fault arose
    // later, in the player; otherwise the asset has nothing to play.
    return asset->IsPlayable() ? "the player gave up on it" : "it holds no video or audio track";
}

// Brings up the runtime, hook, script assembly, engine and graphics in turn, then loads the first
// scene. The result is that of the scene load alone; the earlier steps report nothing to the
// caller.
bool StartEngineFromBundle(int argc, char** argv, const std::string& bundle)
{
    InitEngineRuntime(argc, argv);
    SetConsoleOutputHook(&ConsoleSilenced);
    ri2var::RegisterAssembly(App::kAppAssembly);
    InitEngineWithoutGraphics(bundle.c_str());
    InitEngineGraphics();
    return LoadFirstLevel();
}

// The bundle a file below "Data/Raw" lies in, or empty.
std::string BundleOfRawFile(const std::string& path)
{
    // For /b/Data/Raw/clip.mp4 the parent is /b/Data/Raw and the result is /b. The file must lie
    // directly in Raw: /b/Data/Raw/sub/clip.mp4 has the parent name "sub" and gives an empty
    // string.
    const std::filesystem::path raw = std::filesystem::path(AbsolutePath(path)).parent_path();
    if (raw.filename() != "Raw" || raw.parent_path().filename() != "Data")
        return std::string();
    return raw.parent_path().parent_path().string();
}

// The movie frames a player's clock has gone through: all of them once it
// reached the end (its clock stops at the duration).
int64_t FramesPlayed(const AVPlayerRef& player)
{
    if (!player || !player->CurrentItem())
        return 0;
    const double fps = FramesPerSecond(player->CurrentItem()->Asset());
    const double duration = CMTimeGetSeconds(player->CurrentItem()->Duration());
    const double seconds = CMTimeGetSeconds(player->CurrentTime());
    // Before the end the frame on show counts too, hence the + 1: at 30 frames a second, 1.0 s
    // gives floor(30) + 1 = 31. At the end of a 2 s movie that formula would give 61, so the total
    // is taken from the duration instead, 60.
    return seconds >= duration ? int64_t(std::llround(duration * fps)) : int64_t(std::floor(seconds * fps)) + 1;
}

// Validates the paths, starts the engine, then lets one tick function drive everything: engine
// frames first, the movie request on the third, and a stop once the shell no longer plays it. The
// outcome is worked out after the loop from the player that was kept and the pause state.
int RunMovie(int argc, char** argv, const Options& options)
{
    const std::string path = options.Positional({"--bundle"});
    if (path.empty())
        return BadArguments("movie needs a FILE");
    // Anything with "://" is taken as a URL and skips the file check; it is also passed on as it
    // stands below, where a plain path is made absolute.
    if (path.find("://") == std::string::npos && !IsReadableFile(path))
        return Fail("no movie file at " + path);
    std::string bundle = options.Value("--bundle", BundleOfRawFile(path));
    // Absolute: the engine reads its data folder after changing the working directory.
    if (!bundle.empty())
        bundle = AbsolutePath(bundle);
    // Checked before the engine starts, so a wrong folder ends as a usage error and not as a
    // failed scene load.
    if (bundle.empty() || !IsReadableFile(bundle + "/Data/globalgamemanagers"))
        return BadArguments("movie needs --bundle DIR (a bundle such as roved-sample-data writes) unless FILE lies in "
                            "one's Data/Raw");
    if (!StartEngineFromBundle(argc, argv, bundle))
        return Fail("the bundle's first scene did not load");

    // The engine runs a frame on every display tick it is not paused in, as the
    // shell's repaint does; the movie starts after a few frames.
    constexpr int kFramesBeforeMovie = 3;
    int engineFrames = 0;
    int engineFramesDuringMovie = 0;
    bool requested = false;
    AVPlayerRef moviePlayer;
    const std::string url = path.find("://") != std::string::npos ? path : AbsolutePath(path);
    auto tick = [&]
    {
        // Over once the shell plays it no more: at its end, or at once when it
        // cannot be played (the engine may have been paused for no tick at all).
        if (requested && !IsFullScreenMoviePlaying())
        {
            // `requested` guards this stop: before the request no movie is playing either, and the
            // loop would end on its first tick.
            NSRunLoop::Main().Stop();
            return;
        }
        if (!IsPlayerPaused())
        {
            RunEngineFrame();
            ++engineFrames;
            // Adds 0 or 1. The frame that requests the movie is not counted, since the request
            // comes after this line; what is counted is later frames that ran while the movie was
            // on.
            engineFramesDuringMovie += IsFullScreenMoviePlaying();
            if (engineFrames == kFramesBeforeMovie)
            {
                // Hidden controls, aspect fit: what the engine's call reaches.
                const float black[4] = {0, 0, 0, 1};
                // The URL and colour are locals of this function and this tick; the request is
                // made once, because engineFrames equals the threshold on a single tick.
                PlayFullScreenMovieInShell(url.c_str(), black, 3, 1);
                requested = true;
                if (IsPlayerPaused())
                    std::printf("engine paused\n");
            }
        }
        // The movie's player, kept: where its clock stopped tells the frames played.
        if (AVPlayerViewController* controller = FullScreenMovieController(); controller && controller->Player())
            moviePlayer = controller->Player();
    };
    // A movie shorter than ten minutes ends by itself.
    const bool ended = RunHeadless([] {}, tick, 60 * 60 * 10);
    // Read before QuitEngine, while the pause state still belongs to the running engine.
    const bool resumed = !IsPlayerPaused();
    QuitEngine();
    if (!ended)
        return Fail("the movie did not end");
    // No tick ever saw a controller with a player, so there is no clock to count frames from; the
    // asset is opened again just to find a reason.
    if (!moviePlayer)
        return Fail("the movie could not be played: " + WhyUnplayable(MovieURLForPath(url)));
    std::printf("finished after %lld frames\n", static_cast<long long>(FramesPlayed(moviePlayer)));
    if (resumed)
        std::printf("engine resumed\n");
    std::printf("engine frames while the movie played: %d\n", engineFramesDuringMovie);
    return resumed ? 0 : Fail("the engine stayed paused after the movie");
}

// ---- video ----

struct FramePixels
{
    int32_t width = 0;
    int32_t height = 0;
    // Four bytes per pixel with no row padding. Empty means that the frame was never read, which
    // Report relies on.
    std::vector<uint8_t> rgba;
};

// Attaches the texture to a temporary framebuffer, as OpenGL ES cannot read a texture's pixels
// directly. It needs a current context and leaves framebuffer 0 bound, not the one bound before.
// Rows of RGBA bytes are multiples of 4 long, so the default pack alignment adds no padding at any
// width.
FramePixels ReadTexture(uintptr_t texture, CGSize size)
{
    FramePixels frame;
    frame.width = int32_t(size.width);
    frame.height = int32_t(size.height);
    frame.rgba.resize(size_t(frame.width) * size_t(frame.height) * 4);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(texture), 0);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return frame;
}

bool WritePNG(const FramePixels& frame, const std::string& path)
{
    dynamic_array<uint8_t> encoded;
    // An empty frame is turned away before its data pointer reaches the encoder. The row stride is
    // width * 4, matching the layout ReadTexture produces.
    if (frame.rgba.empty() ||
        !EncodePNG(frame.rgba.data(), frame.width, frame.height, frame.width * 4, kTexFormatRGBA32, encoded))
        return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(encoded.data()), std::streamsize(encoded.size()));
    return bool(file);
}

// Plays a movie and keeps copies of three of its frames. Start registers the object as delegate,
// the ready callback starts playback, Tick collects frames, and the end or an error stops the run
// loop; Report is for afterwards. The player gets a plain pointer to this object, so the object
// must stay in place while it plays.
class VideoDemo : public VideoPlayerDelegate
{
public:
    explicit VideoDemo(std::string folder) : m_Folder(std::move(folder)) {}

    bool Start(const std::string& url)
    {
        m_Player = VideoPlayer::Create();
        m_Player->SetDelegate(this);
        return m_Player->LoadVideo(url);
    }

    void OnPlayerReady() override
    {
        m_FramesPerSecond = FramesPerSecond(m_Player->Player()->CurrentItem()->Asset());
        // Rounded, since duration times rate seldom comes out whole: 2.5 s at 24 gives 60. This is
        // an estimate from the asset's data; m_Reads holds what was really seen.
        m_MovieFrames = int64_t(std::llround(m_Player->DurationSeconds() * m_FramesPerSecond));
        if (!m_Player->PlayToTexture())
            Stop();
    }
    void OnPlayerDidFinishPlayingVideo() override { Stop(); }
    void OnPlayerError(const NSErrorRef&) override { Stop(); }

    // A display tick: the engine's one read of the frame's texture.
    void Tick()
    {
        if (!m_Player || !m_Player->ReadyToPlay())
            return;
        const uintptr_t texture = m_Player->CurFrameTexture();
        const int64_t index = int64_t(std::floor(CMTimeGetSeconds(m_Player->Player()->CurrentTime()) * m_FramesPerSecond));
        // The display may tick faster than the movie: at 60 ticks a second a 30-a-second movie
        // stays on the same index for about two ticks, and the second is skipped here so that
        // m_Reads counts distinct frames. The initial -1 lets frame 0 through.
        if (texture == 0 || index == m_Index)
            return;
        m_Index = index;
        ++m_Reads;
        m_Last = ReadTexture(texture, m_Player->VideoSize());
        if (m_Reads == 1)
            m_First = m_Last;
        // Goes by the number of reads, not by the movie's index. With 60 frames it is the 30th
        // read; with 0 or 1 the half is 0, and the maximum makes it the first read, so even a
        // one-frame movie has a middle.
        if (m_Reads == std::max<int64_t>(1, m_MovieFrames / 2))
            m_Middle = m_Last;
    }

    int Report() const
    {
        // Also the outcome when the headless application never launched, since nothing was read
        // then.
        if (m_Reads == 0)
            return Fail("no frame was read");
        std::printf("%lld frames read of %lld\n", static_cast<long long>(m_Reads), static_cast<long long>(m_MovieFrames));
        const std::pair<const char*, const FramePixels*> frames[] = {
            {"first", &m_First}, {"middle", &m_Middle}, {"last", &m_Last}};
        for (const auto& [name, frame] : frames)
        {
            // A damaged movie's frames can end before its middle.
            if (frame->rgba.empty())
                return Fail(std::string("the movie's frames ended before its ") + name + " frame");
            const std::string path = m_Folder + "/video-" + name + ".png";
            if (!WritePNG(*frame, path))
                return Fail("cannot write " + path);
            std::printf("%-6s %dx%d, top-left pixel %u,%u,%u -> %s\n", name, frame->width, frame->height,
                        frame->rgba[0], frame->rgba[1], frame->rgba[2], path.c_str());
        }
        return 0;
    }

private:
    void Stop()
    {
        // Detached first, so that no further callback reaches this object after the loop is told
        // to stop.
        if (m_Player)
            m_Player->SetDelegate(nullptr);
        NSRunLoop::Main().Stop();
    }

    std::string m_Folder;
    std::shared_ptr<VideoPlayer> m_Player;
    double m_FramesPerSecond = 30;
    int64_t m_MovieFrames = 0;
    int64_t m_Index = -1;
    int64_t m_Reads = 0;
    FramePixels m_First, m_Middle, m_Last;

public:
    ~VideoDemo() override
    {
        if (m_Player)
            m_Player->UnloadPlayer();
    }
};

int RunVideo(const Options& options)
{
    const std::string path = options.Positional({"--png"});
    const std::string folder = options.Value("--png");
    if (path.empty() || folder.empty())
        return BadArguments("video needs a FILE and --png DIR");
    if (!IsReadableFile(path))
        return Fail("no movie file at " + path);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return Fail("cannot make " + folder + ": " + error.message());
    VideoDemo demo(folder);
    bool started = true;
    // Start runs inside the launch, where the context is already current. On failure the loop is
    // stopped at once, as no callback may ever come to end it.
    RunHeadless([&] { started = demo.Start(NSURLFileURLWithPath(AbsolutePath(path))); if (!started) NSRunLoop::Main().Stop(); },
                [&] { demo.Tick(); }, 60 * 60 * 10);
    if (!started)
        return Fail("cannot open " + path);
    return demo.Report();
}

// ---- capture ----

int RunCapture(const Options& options)
{
    double width = 640, height = 480, rate = 30;
    // Width and height must be at least 1 because they are cut to whole numbers below, where 0.5
    // would become 0. The rate stays fractional, so 0.5 is accepted for it.
    if (!ReadNumber(options.Value("--width", "640"), width) || !ReadNumber(options.Value("--height", "480"), height) ||
        !ReadNumber(options.Value("--fps", "30"), rate) || width < 1 || height < 1 || rate <= 0)
        return BadArguments("--width, --height and --fps take positive numbers");
    // Set before the device is asked for, as the switch decides which camera the lookup can give.
    AVCaptureDevice::SetTestPatternCameraEnabled(options.Flag("--fake-camera"));
    AVCaptureDeviceRef device = AVCaptureDevice::DefaultVideoDevice();
    if (!device)
        return Fail("no camera (try --fake-camera)");

    // The capture gets a pointer to this record. It is declared before `capture`, so it is
    // destroyed after it.
    CameraTextureRecord record;
    std::shared_ptr<CameraCaptureController> capture;
    std::string failure;
    uint64_t frameWidth = 0, frameHeight = 0;
    RunHeadless(
        [&]
        {
            capture = CameraCaptureController::Create();
            if (!capture->InitCapture(device, uint64_t(width), uint64_t(height), float(rate)))
            {
                failure = "the camera cannot be used";
                NSRunLoop::Main().Stop();
                return;
            }
            const std::string preset = capture->CaptureSession()->SessionPreset();
            const std::optional<AVFrameRateRange> range = capture->PickFrameRateRange(float(rate));
            std::printf("preset %s\n", preset.c_str());
            if (range)
                std::printf("frame-rate range %g-%g\n", range->minFrameRate, range->maxFrameRate);
            capture->SetUserData(&record);
            capture->Start();
            // The delayed block refers to locals of RunCapture, which stay alive because
            // RunHeadless does not return before the loop ends. The size is read before Stop,
            // while capture is still running. The limit of 60 * 60 ticks, a minute, is a backstop
            // to this one-second timer.
            NSRunLoop::Main().PerformAfterDelay(1.0,
                                                [&]
                                                {
                                                    frameWidth = capture->Width();
                                                    frameHeight = capture->Height();
                                                    capture->Stop();
                                                    NSRunLoop::Main().Stop();
                                                });
        },
        [] {}, 60 * 60);
    if (!failure.empty())
        return Fail(failure);
    std::printf("%llu frames of %llux%llu reached the engine in a second\n",
                static_cast<unsigned long long>(record.frameCount), static_cast<unsigned long long>(frameWidth),
                static_cast<unsigned long long>(frameHeight));
    return record.frameCount > 0 ? 0 : Fail("no frame arrived");
}

// ---- gamecenter ----

int RunGameCenter(const Options& options)
{
    const bool demoService = options.Flag("--demo-service");
    const std::string serviceURL = options.Value("--service");
    // Rejects both and neither: with no option this compares false with false, with both true with
    // true. Only one of the two makes the sides differ.
    if (demoService == !serviceURL.empty())
        return BadArguments("gamecenter needs --demo-service or --service URL");
    // Held at function scope so that the server outlives the frames below, whose requests go to
    // it.
    std::unique_ptr<DemoGameService> service;
    if (demoService)
        service = std::make_unique<DemoGameService>();
    GKSetGameServiceURL(demoService ? service->URL() : serviceURL);
    std::printf("game service %s\n", GKGameServiceURL().c_str());

    StartManagedRuntimeForGameCenter("roved-platform-demo");
    // What the script asks, by frame; each frame drains one deferred answer.
    const std::vector<GameCenterStep> steps = {
        {1, [] { DemoGameCenter::Authenticate(); }},
        {20, [] { DemoGameCenter::LoadFriends(); }},
        {40, [] { DemoGameCenter::LoadAchievements(); }},
        {60,
         []
         {
             DemoGameCenter::ReportProgress("half", 50);
             DemoGameCenter::ReportProgress("started", 60);
         }},
        {80, [] { DemoGameCenter::ReportScore(1200, "high"); }},
        {90, [] { DemoGameCenter::LoadLeaderboard("high"); }},
    };
    // Frame 100 leaves ten frames after the last request; if answers are still queued, the run
    // goes on, to 1000 frames at most.
    if (!RunGameCenterFrames(steps, 100))
        return Fail("answers still outstanding");
    // The status rests on the sign-in alone. A refused friend list or score shows in its printed
    // line but does not change it.
    return GameCenter_Authenticated() ? 0 : 1;
}

// ---- notification ----

int RunNotification(const Options& options)
{
    const std::string path = options.Positional({});
    if (path.empty())
        return BadArguments("notification needs a FILE");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Fail("cannot read " + path);
    std::stringstream text;
    text << file.rdbuf();
    PropertyValue payload;
    std::string error;
    if (!JSONObjectWithData(text.str(), payload, error))
        return Fail(path + " is not JSON: " + error);
    // Valid JSON can also be an array or a plain value; the parser below needs the dictionary.
    if (!payload.IsDictionary())
        return Fail(path + " is not a JSON object");
    const RemoteNotificationRecord record = ParseRemoteNotificationPayload(payload.DictionaryValue());
    std::printf("alert body: %s\n", record.alertBody.c_str());
    std::printf("has action: %s\n", record.hasAction ? "yes" : "no");
    std::printf("badge: %d\n", record.badge);
    std::printf("sound: %s\n", record.soundName.c_str());
    std::printf("user info:%s\n", record.userInfo ? "" : " none");
    // Printed through "%s" because the text comes from the payload, and a percent sign in it must
    // not act as a format.
    if (record.userInfo)
        std::printf("%s", WritePropertyText(*record.userInfo).c_str());
    return 0;
}

// ---- ad ----

int RunAd(const Options& options)
{
    double type = 0, layout = 1, width = 667, height = 375, x = 0, y = 0;
    if (!ReadNumber(options.Value("--type", "0"), type) || (type != 0 && type != 1))
        return BadArguments("--type is 0 (banner) or 1 (medium rectangle)");
    // The floor comparison rejects fractions such as 2.5, which the int32_t conversion below would
    // silently turn into 2.
    if (!ReadNumber(options.Value("--layout", "1"), layout) || layout < -1 || layout > 15 || layout != std::floor(layout))
        return BadArguments("--layout is -1 (manual) or a code from 0 to 15");
    if (!ReadPair(options.Value("--parent", "667x375"), 'x', width, height) || width <= 0 || height <= 0)
        return BadArguments("--parent takes WIDTHxHEIGHT");
    // A missing --point is no error and leaves 0,0. The point is handed over for any layout, not
    // just the manual one.
    if (!options.Value("--point").empty() && !ReadPair(options.Value("--point"), ',', x, y))
        return BadArguments("--point takes X,Y");

    // No ad service: the placement is what this shows.
    ADSetServiceURL("");
    auto parent = std::make_shared<UIView>(CGRect{{0, 0}, {width, height}});
    // The banner is built on a reference to the parent view, which is declared first and so
    // outlives it.
    RovedADBanner banner(*parent, int32_t(layout), type == 1 ? ADAdTypeMediumRectangle : ADAdTypeBanner);
    banner.PositionForUserLayout(CGPoint{x, y});
    banner.ShowBanner(!options.Flag("--hidden"));
    const CGRect frame = banner.View()->Frame();
    std::printf("%s, layout %d, in %gx%g%s\n", type == 1 ? "medium rectangle" : "banner", int(layout), width, height,
                banner.AdVisible() ? "" : " (hidden: below the parent)");
    std::printf("frame: origin %g,%g size %gx%g, centre %g,%g\n", frame.origin.x, frame.origin.y, frame.size.width,
                frame.size.height, frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // argc is tested first, so argv[1] is never compared when it is null. Asking for help succeeds
    // on stdout; giving no command prints the same text to stderr with status 2.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    // Lines appear as they happen, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The services find their frameworks below the tool's own device root.
    SetDeviceRootFolder(DefaultDeviceRootFolder());
    const std::string command = argv[1];
    const Options options(argc, argv, 2);
    // The movie runs the engine itself, which starts the process's runtime.
    if (command == "movie")
        return RunMovie(argc, argv, options);
    StartEngineForTool(argc, argv);
    if (command == "video")
        return RunVideo(options);
    if (command == "capture")
        return RunCapture(options);
    if (command == "gamecenter")
        return RunGameCenter(options);
    if (command == "notification")
        return RunNotification(options);
    if (command == "ad")
        return RunAd(options);
    return BadArguments("unknown command '" + command + "'");
}
