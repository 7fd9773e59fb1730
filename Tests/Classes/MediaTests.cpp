// Movies and camera frames as textures: the video player's texture path timed
// by the player's clock, full-screen movies over the game view, and camera
// capture's choices and frame hand-off. Everything runs inside a headless
// application, whose run loop delivers the asynchronous steps.

#include "Classes/Shell/Roved/CVTextureCache.h"
#include "Classes/Shell/Roved/CameraCapture.h"
#include "Classes/Shell/RovedAppController.h"
#include "Classes/Shell/Roved/FullScreenVideoPlayer.h"
#include "Classes/Shell/Roved/VideoPlayer.h"
#include "External/AVFoundation/AVAsset.h"
#include "External/AVFoundation/AVPlayerViewController.h"
#include "External/AVFoundation/FFmpegLibraries.h"
#include "External/AVFoundation/MPMoviePlayerController.h"
#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSURLConnection.h"
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/iPhone/CameraFrames.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Tests/External/UIKit/UIKitTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedDeviceRoot.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestHttpServer.h"
#include "Tools/SampleData/SampleMovie.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
const float kBlack[4] = {0, 0, 0, 1};
// A folder of this process's own: the media suites run as processes side by
// side, and one writing the movie into a shared folder cut it under another's read.
std::string SampleMovieFolder()
{
    static const TemporaryFolder own;
    static const std::string folder = []
    {
        const std::string made = own.Path();
        std::filesystem::create_directories(made + "/Data/Raw");
        std::string error;
        EXPECT_TRUE(WriteSampleMovie(made + "/Data", error)) << error;
        return made;
    }();
    return folder;
}

std::string SampleMoviePath()
{
    return SampleMovieFolder() + "/Data/Raw/" + kSampleMovieFile;
}

// The grey of a texture's first pixel, read through a framebuffer.
int ReadGrey(uintptr_t texture)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(texture), 0);
    uint8_t pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return pixel[0];
}

// Ends the application's run after this turn of the run loop.
void Finish()
{
    NSRunLoop::Main().Stop();
}

// Runs `body` once the application has launched with a current OpenGL ES
// context and a key window; the run ends with Finish, or the script's quit
// when something never happens.
void RunInApplication(std::function<void()> body, const std::string& script = "600 quit")
{
    std::shared_ptr<EAGLContext> context;
    std::shared_ptr<UIWindow> window;
    RecordingDelegate::Hooks hooks;
    hooks.didFinishLaunching = [&](UIApplication&)
    {
        context = EAGLContext::InitWithAPI(3);
        ASSERT_TRUE(context) << "no OpenGL ES context";
        EAGLContext::SetCurrentContext(context.get());
        window = std::make_shared<UIWindow>(UIScreen::MainScreen().Bounds());
        auto root = std::make_shared<UIViewController>();
        root->SetView(std::make_shared<UIView>(UIScreen::MainScreen().Bounds()));
        window->SetRootViewController(root);
        window->MakeKeyAndVisible();
        // Frames (and so the script) count display-link ticks.
        StartDisplayLink(1, [](CADisplayLink&) {});
        body();
    };
    // Paced by the clock: loading and capture run on their own threads meanwhile.
    HeadlessConfiguration configuration;
    configuration.pacing = HeadlessPacing::Clock;
    // The sample movie's aspect (4:3).
    configuration.screen.width = 1024;
    configuration.screen.height = 768;
    std::string error;
    ASSERT_TRUE(configuration.script.Add(script, error)) << error;
    RunApplication(hooks, std::make_unique<HeadlessBackend>(std::move(configuration)));
    EAGLContext::SetCurrentContext(nullptr);
}

struct RecordingPlayerDelegate : VideoPlayerDelegate
{
    std::function<void()> onReady;
    int errors = 0;
    bool nullError = false;
    void OnPlayerReady() override
    {
        if (onReady)
            onReady();
    }
    void OnPlayerDidFinishPlayingVideo() override {}
    void OnPlayerError(const NSErrorRef& error) override
    {
        ++errors;
        nullError = error == nullptr;
    }
};

CMTime Seconds(double seconds)
{
    return CMTimeMake(int64_t(std::llround(seconds * 1000)), 1000);
}
} // namespace

// ---- The texture path ----

TEST(VideoPlayer, FramesReachTexturesInStepWithThePlayersClock)
{
    std::shared_ptr<VideoPlayer> player = VideoPlayer::Create();
    RecordingPlayerDelegate delegate;
    std::vector<int> greys;
    bool checked = false;
    delegate.onReady = [&]
    {
        ASSERT_TRUE(player->PlayToTexture());
        player->Player()->Pause();

        // A second call without the clock moving reads nothing: the same texture,
        // and the frame after a later seek is the one that seek reaches.
        player->Player()->SeekToTime(Seconds(2.5 / kSampleMovieFramesPerSecond));
        const uintptr_t texture = player->CurFrameTexture();
        EXPECT_NEAR(ReadGrey(texture), 8 * 3, 1);
        EXPECT_EQ(player->CurFrameTexture(), texture);
        EXPECT_NEAR(ReadGrey(texture), 8 * 3, 1);
        // A clock that lags by several frames reads until ahead and keeps the last.
        player->Player()->SeekToTime(Seconds(6.5 / kSampleMovieFramesPerSecond));
        EXPECT_NEAR(ReadGrey(player->CurFrameTexture()), 8 * 7, 1);

        // From the start again: half a frame before frame k, the frame read last
        // is the first one ahead of the clock, frame k.
        ASSERT_TRUE(player->PlayToTexture());
        player->Player()->Pause();
        for (int k = 1; k < kSampleMovieFrames; ++k)
        {
            player->Player()->SeekToTime(Seconds((k - 0.5) / kSampleMovieFramesPerSecond));
            greys.push_back(ReadGrey(player->CurFrameTexture()));
        }
        EXPECT_EQ(player->VideoSize().width, kSampleMovieWidth);
        player->UnloadPlayer();
        checked = true;
        Finish();
    };
    RunInApplication(
        [&]
        {
            player->SetDelegate(&delegate);
            ASSERT_TRUE(player->LoadVideo(NSURLFileURLWithPath(SampleMoviePath())));
        });
    ASSERT_TRUE(checked);
    EXPECT_EQ(delegate.errors, 0);
    ASSERT_EQ(greys.size(), size_t(kSampleMovieFrames - 1));
    for (int k = 1; k < kSampleMovieFrames; ++k)
        EXPECT_NEAR(greys[size_t(k - 1)], 8 * k, 1) << "frame " << k;
}

// The route flag is the process's and never cleared: its own suite runs in a
// process of its own.
TEST(VideoPlayerAudioRoute, AfterARouteChangeAPausedTexturePlayerPlaysOnAtItsNextFrame)
{
    std::shared_ptr<VideoPlayer> player = VideoPlayer::Create();
    RecordingPlayerDelegate delegate;
    bool checked = false;
    delegate.onReady = [&]
    {
        ASSERT_TRUE(player->PlayToTexture());
        // Paused without a route change: it stays paused.
        player->Player()->Pause();
        player->Player()->SeekToTime(Seconds(1.5 / kSampleMovieFramesPerSecond));
        player->CurFrameTexture();
        EXPECT_FALSE(VideoPlayer::AudioRouteChanged());
        EXPECT_EQ(player->Player()->Rate(), 0.0f);
        // Headphones unplugged: the platform paused the player; the next frame plays on.
        NSNotificationCenter::DefaultCenter().PostNotificationName(AVAudioSessionRouteChangeNotification, nullptr);
        EXPECT_TRUE(VideoPlayer::AudioRouteChanged());
        player->CurFrameTexture();
        EXPECT_EQ(player->Player()->Rate(), 1.0f);
        player->UnloadPlayer();
        checked = true;
        Finish();
    };
    RunInApplication(
        [&]
        {
            player->SetDelegate(&delegate);
            ASSERT_TRUE(player->LoadVideo(NSURLFileURLWithPath(SampleMoviePath())));
        });
    ASSERT_TRUE(checked);
    EXPECT_EQ(delegate.errors, 0);
}

TEST(VideoPlayer, TheEngineReadsTheShellsAPIAndEachAPIGivesOnlyItsOwnTextures)
{
    // The engine's device creation reads the shell's choice.
    for (const int32_t api : {kRenderingAPINone, kRenderingAPIOpenGLES2, kRenderingAPIOpenGLES3, kRenderingAPIMetal})
    {
        SetRovedSelectedRenderingAPI(api);
        EXPECT_EQ(api, GetSelectedRenderingAPI());
    }
    // On Metal a frame has no GL texture to give, and on OpenGL ES no Metal
    // texture: asking for the other API's stops the process.
    EXPECT_DEATH(GetGLTextureFromCVTextureCache(nullptr), "RovedSelectedRenderingAPI\\(\\) != apiMetal");
    SetRovedSelectedRenderingAPI(kRenderingAPIOpenGLES3);
    EXPECT_DEATH(GetMetalTextureFromCVTextureCache(nullptr), "RovedSelectedRenderingAPI\\(\\) == apiMetal");
    SetRovedSelectedRenderingAPI(kRenderingAPINone);
}

TEST(VideoPlayer, ANetworkMoviePlaysButRefusesTheTexturePath)
{
    std::ifstream file(SampleMoviePath(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    TestHttpServer server;
    server.RouteBytes("/movie.mkv", bytes.str(), "video/x-matroska");

    std::shared_ptr<VideoPlayer> player = VideoPlayer::Create();
    RecordingPlayerDelegate delegate;
    ConsoleCapture console;
    bool checked = false;
    delegate.onReady = [&]
    {
        EXPECT_FALSE(player->PlayToTexture());
        EXPECT_EQ(player->CurFrameTexture(), 0u);
        EXPECT_TRUE(player->PlayVideoPlayer());
        checked = true;
        Finish();
    };
    RunInApplication(
        [&]
        {
            player->SetDelegate(&delegate);
            ASSERT_TRUE(player->LoadVideo(server.URL("/movie.mkv")));
        });
    player->UnloadPlayer();
    ASSERT_TRUE(checked);
    EXPECT_EQ(delegate.errors, 1);
    EXPECT_TRUE(delegate.nullError);
    EXPECT_NE(console.Text().find("[prepareReader]Error: non-file url. no video to texture."), std::string::npos)
        << console.Text();
}

TEST(VideoPlayer, FillIsChosenOnlyWhenTheAspectsMatchWithinAPixel)
{
    EXPECT_TRUE(VideoPlayer::CheckScalingModeAspectFill({1280, 720}, {667, 375}));
    EXPECT_TRUE(VideoPlayer::CheckScalingModeAspectFill({64, 48}, {1024, 768}));
    EXPECT_FALSE(VideoPlayer::CheckScalingModeAspectFill({64, 48}, {667, 375}));
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file:///movie.mkv"));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("http://127.0.0.1/movie.mkv"));
}

// ---- Full-screen movies ----

namespace
{
// Movies play on a device whose root holds the AVKit framework.
class FullScreenMovie : public testing::Test
{
protected:
    void SetUp() override { ForgetAVKitFramework(); }
    void TearDown() override { ForgetAVKitFramework(); }
    ScopedDeviceRoot m_Root{"AVKit"};
};
} // namespace

TEST_F(FullScreenMovie, PathsAreURLsAbsoluteOrBelowTheBundlesRawData)
{
    EXPECT_EQ(MovieURLForPath("http://127.0.0.1/a.mkv"), "http://127.0.0.1/a.mkv");
    EXPECT_EQ(MovieURLForPath("/tmp/a.mkv"), NSURLFileURLWithPath("/tmp/a.mkv"));
    EXPECT_EQ(MovieURLForPath("intro/a.mkv"),
              NSURLFileURLWithPath(NSBundle::MainBundle().BundlePath() + "/Data/Raw/intro/a.mkv"));
    EXPECT_STREQ(VideoGravityForScalingMode(0), AVLayerVideoGravityResizeAspectFill);
    EXPECT_STREQ(VideoGravityForScalingMode(1), AVLayerVideoGravityResizeAspect);
    EXPECT_STREQ(VideoGravityForScalingMode(3), AVLayerVideoGravityResize);
}

// A movie no player can be made for (an address of a scheme nothing plays) is
// playing when asked for and has ended by the next turns of the run loop.
static void ExpectAMovieWhosePlayerCannotBeMadeToEndAtOnce()
{
    bool playingAtStart = false;
    RunInApplication(
        [&]
        {
            PlayFullScreenMovieInShell("ftp://127.0.0.1/movie.mkv", kBlack, 0, 1);
            playingAtStart = IsFullScreenMoviePlaying();
            NSRunLoop::Main().PerformAfterDelay(0.2, &Finish);
        });
    EXPECT_TRUE(playingAtStart);
    EXPECT_FALSE(IsFullScreenMoviePlaying()) << "a player that cannot be made ends the movie at once";
}

TEST_F(FullScreenMovie, AMovieWhosePlayerCannotBeMadeEndsAtOnce)
{
    ExpectAMovieWhosePlayerCannotBeMadeToEndAtOnce();
}

TEST_F(FullScreenMovie, CancelOnInputShowsNoControlsAndEndsAtTheFirstTouch)
{
    bool presented = false;
    bool controls = true;
    std::string gravity;
    RunInApplication(
        [&]
        {
            // 64 x 48 on a 1024 x 768 screen: equal aspects, so aspect fit becomes fill.
            PlayFullScreenMovieInShell(SampleMoviePath().c_str(), kBlack, 2, 1);
            NSRunLoop::Main().PerformAfterDelay(0.5,
                                                [&]
                                                {
                                                    AVPlayerViewController* controller = FullScreenMovieController();
                                                    ASSERT_NE(controller, nullptr);
                                                    presented = controller->PresentingViewController() != nullptr;
                                                    controls = controller->ShowsPlaybackControls();
                                                    gravity = controller->VideoGravity();
                                                    ASSERT_FALSE(controller->View()->Subviews().empty());
                                                    auto* cancel = dynamic_cast<CancelOnTouchView*>(
                                                        controller->View()->Subviews().back().get());
                                                    ASSERT_NE(cancel, nullptr);
                                                    cancel->TouchesEnded({}, UIEvent(0, {}));
                                                    Finish();
                                                });
        });
    EXPECT_TRUE(presented);
    EXPECT_FALSE(controls);
    EXPECT_EQ(gravity, AVLayerVideoGravityResizeAspectFill);
    EXPECT_FALSE(IsFullScreenMoviePlaying());
}

// The player view controller turns as the game does: once the framework is found
// it answers the root view controller's orientations; without the framework the
// class keeps the view controller's default.
TEST_F(FullScreenMovie, ThePlayerViewControllerAnswersTheRootControllersOrientations)
{
    struct PortraitOnlyController : UIViewController
    {
        uint32_t SupportedInterfaceOrientations() const override { return 1u << UIInterfaceOrientationPortrait; }
    };
    uint32_t withAVKit = 0, withoutAVKit = 0;
    RunInApplication(
        [&]
        {
            auto root = std::make_shared<PortraitOnlyController>();
            root->SetView(std::make_shared<UIView>(UIScreen::MainScreen().Bounds()));
            UIApplication::SharedApplication()->KeyWindow()->SetRootViewController(root);
            const AVPlayerViewController controller;
            ASSERT_TRUE(AVKitVideoPlaybackIsSupported());
            withAVKit = controller.SupportedInterfaceOrientations();
            ForgetAVKitFramework();
            ScopedDeviceRoot lackingAVKit{"GameKit"};
            EXPECT_FALSE(AVKitVideoPlaybackIsSupported());
            withoutAVKit = controller.SupportedInterfaceOrientations();
            Finish();
        });
    EXPECT_EQ(withAVKit, 1u << UIInterfaceOrientationPortrait);
    EXPECT_EQ(withoutAVKit, UIInterfaceOrientationMaskAllButUpsideDown);
}

// Without the player view controller's framework (a device root lacking AVKit)
// the older movie player plays
// in the root view: the modes become its control styles and scaling modes, the
// movie ends at the first touch with control mode 2 or at once when the player
// cannot be made, and a new movie ends the one before.
TEST_F(FullScreenMovie, WithoutThePlayerViewControllerTheOlderPlayerPlaysInTheRootView)
{
    EXPECT_TRUE(AVKitVideoPlaybackIsSupported());
    ForgetAVKitFramework();
    ScopedDeviceRoot withoutAVKit{"GameKit"};
    EXPECT_FALSE(AVKitVideoPlaybackIsSupported());
    const struct
    {
        const char* name;
        int32_t controlMode, scalingMode;
        MPMovieControlStyle style;
        MPMovieScalingMode scaling; // after the natural size is known
        bool touchEnds;
    } cases[] = {
        {"full, aspect fit of an equal aspect", 0, 1, MPMovieControlStyleFullscreen, MPMovieScalingModeAspectFill,
         false},
        {"minimal, fill", 1, 3, MPMovieControlStyleEmbedded, MPMovieScalingModeFill, false},
        {"cancel on input, none", 2, 0, MPMovieControlStyleNone, MPMovieScalingModeNone, true},
        {"hidden, aspect fill", 3, 2, MPMovieControlStyleNone, MPMovieScalingModeAspectFill, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool inRootView = false, playing = false, endedByTouch = false;
        MPMovieControlStyle style{};
        MPMovieScalingMode scaling{};
        RunInApplication(
            [&]
            {
                PlayFullScreenMovieInShell(SampleMoviePath().c_str(), kBlack, c.controlMode, c.scalingMode);
                NSRunLoop::Main().PerformAfterDelay(
                    0.5,
                    [&]
                    {
                        MPMoviePlayerController* player = FullScreenMoviePlayer();
                        ASSERT_NE(player, nullptr);
                        EXPECT_EQ(FullScreenMovieController(), nullptr);
                        playing = player->IsPlaying();
                        style = player->ControlStyle();
                        scaling = player->ScalingMode();
                        UIView* root =
                            UIApplication::SharedApplication()->KeyWindow()->RootViewController()->View().get();
                        UIView* shown = c.touchEnds ? player->View()->Superview() : player->View();
                        inRootView = shown != nullptr && shown->Superview() == root &&
                                     player->View()->Frame().size.width == root->Bounds().size.width;
                        if (c.touchEnds)
                        {
                            auto* cancel = dynamic_cast<CancelOnTouchView*>(shown);
                            ASSERT_NE(cancel, nullptr);
                            cancel->TouchesEnded({}, UIEvent(0, {}));
                            endedByTouch = !IsFullScreenMoviePlaying();
                        }
                        Finish();
                    });
            });
        EXPECT_TRUE(playing);
        EXPECT_TRUE(inRootView);
        EXPECT_EQ(c.style, style);
        EXPECT_EQ(c.scaling, scaling);
        EXPECT_EQ(c.touchEnds, endedByTouch);
    }

    ExpectAMovieWhosePlayerCannotBeMadeToEndAtOnce();
}

// ---- Damaged movies ----

namespace
{
// The sample movie with one kind of damage, in a file of its own.
struct DamagedMovie
{
    const char* name;
    std::function<void(std::string& bytes)> damage;
    double seconds;    // the duration the asset plays, when it loads
    const char* error; // part of the refusal's reason, when it does not
};

// Where the value of the Matroska segment's duration (ID 0x4489, an 8-byte float) lies.
size_t DurationValueOffset(const std::string& movie)
{
    const size_t element = movie.find(std::string("\x44\x89\x88", 3));
    EXPECT_NE(element, std::string::npos);
    return element + 3;
}

std::vector<DamagedMovie> DamagedSampleMovies()
{
    return {
        {"undamaged", [](std::string&) {}, 32.0 / 30.0, nullptr},
        {"without its duration", [](std::string& bytes) { bytes[DurationValueOffset(bytes) - 2] = '\x8a'; },
         32.0 / 30.0, nullptr},
        {"claiming to last 25 hours",
         [](std::string& bytes)
         {
             // 9e7 (the file's time unit is the millisecond), big-endian.
             const std::string value("\x41\x95\x75\x2a\x00\x00\x00\x00", 8);
             bytes.replace(DurationValueOffset(bytes), 8, value);
         },
         32.0 / 30.0, nullptr},
        {"cut inside its first frame",
         [](std::string& bytes) { bytes.resize(bytes.find(std::string("\x1f\x43\xb6\x75", 4)) + 17); }, 0,
         "no packet of the media has a time"},
        {"without its header", [](std::string& bytes) { bytes.replace(0, 4, std::string(4, '\0')); }, 0,
         "Invalid data found when processing input"},
    };
}
} // namespace

// A player plays by its clock to the asset's duration: a damaged container
// that tells none, or a length far beyond its frames, would keep the movie
// going with nothing to show. The asset lasts until its packets end, or is
// refused with the reason when nothing in it can be played.
TEST(MovieAsset, ADamagedMovieLastsUntilItsPacketsEndOrIsRefusedWithTheReason)
{
    std::ifstream file(SampleMoviePath(), std::ios::binary);
    const std::string movie((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TemporaryFolder folder;
    for (const DamagedMovie& c : DamagedSampleMovies())
    {
        SCOPED_TRACE(c.name);
        std::string bytes = movie;
        c.damage(bytes);
        const std::string path = folder.Path() + "/" + c.name + ".mkv";
        std::ofstream(path, std::ios::binary) << bytes;
        AVURLAssetRef asset = AVURLAsset::URLAssetWithURL(NSURLFileURLWithPath(path));
        ASSERT_TRUE(asset);
        asset->LoadValuesNow();
        NSErrorRef error;
        const AVKeyValueStatus status = asset->StatusOfValueForKey("playable", &error);
        if (c.error == nullptr)
        {
            ASSERT_EQ(status, AVKeyValueStatusLoaded) << (error ? error->localizedFailureReason : "");
            EXPECT_TRUE(asset->IsPlayable());
            EXPECT_NEAR(CMTimeGetSeconds(asset->Duration()), c.seconds, 0.001);
            continue;
        }
        ASSERT_EQ(status, AVKeyValueStatusFailed);
        ASSERT_TRUE(error);
        EXPECT_NE(error->localizedFailureReason.find(c.error), std::string::npos) << error->localizedFailureReason;
    }
}

// A movie from a server that answers with no movie: the asset is refused with the
// cause, whatever the status says.
TEST(MovieAsset, ANetworkMovieThatIsNoAnswerIsRefusedWithTheCause)
{
    std::ifstream file(SampleMoviePath(), std::ios::binary);
    const std::string movie((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const struct
    {
        const char* path;
        std::string answer;
        std::string cause;
    } cases[] = {
        {"/moved.mkv", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n",
         "the server sent a redirect (302) without a Location"},
        {"/longer.mkv",
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(movie.size()) + "\r\n\r\n" + movie + "and more",
         "the body is longer than the " + std::to_string(movie.size()) + " bytes its response announced"},
        {"/gone.mkv", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", "the server answered 404"},
    };
    TestHttpServer server;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        server.Route(c.path, [answer = c.answer](HttpExchange& exchange) { exchange.Write(answer); });
        AVURLAssetRef asset = AVURLAsset::URLAssetWithURL(server.URL(c.path));
        ASSERT_TRUE(asset);
        asset->LoadValuesNow();
        NSErrorRef error;
        ASSERT_EQ(asset->StatusOfValueForKey("playable", &error), AVKeyValueStatusFailed);
        ASSERT_TRUE(error);
        EXPECT_NE(error->localizedFailureReason.find(c.cause), std::string::npos) << error->localizedFailureReason;
    }
}

// ---- Camera capture ----

class CameraCaptureTest : public testing::Test
{
protected:
    void SetUp() override { AVCaptureDevice::SetTestPatternCameraEnabled(true); }
    void TearDown() override
    {
        AVCaptureDevice::SetTestPatternCameraEnabled(false);
        AVCaptureDevice::SetAuthorizationStatusForMediaType(AVMediaTypeVideo, AVAuthorizationStatusAuthorized);
    }
};

TEST_F(CameraCaptureTest, ThePresetNearestTheWidthAndTheRangeNearestTheRateAreChosen)
{
    std::shared_ptr<CameraCaptureController> capture = CameraCaptureController::Create();
    ASSERT_TRUE(capture->InitCapture(AVCaptureDevice::DefaultVideoDevice(), 1000, 700, 120));
    const struct
    {
        int32_t width;
        const char* preset;
    } widths[] = {{800, AVCaptureSessionPreset640x480},
                  {1000, AVCaptureSessionPreset1280x720},
                  {100, AVCaptureSessionPreset352x288},
                  {5000, AVCaptureSessionPreset1920x1080}};
    for (const auto& c : widths)
        EXPECT_EQ(capture->PickPresetFromWidth(c.width, 0), c.preset) << c.width;
    const struct
    {
        float rate;
        double min, max;
    } rates[] = {{120, 1, 60}, {24, 1, 30}, {0.5f, 1, 30}};
    for (const auto& c : rates)
    {
        std::optional<AVFrameRateRange> range = capture->PickFrameRateRange(c.rate);
        ASSERT_TRUE(range) << c.rate;
        EXPECT_EQ(range->minFrameRate, c.min) << c.rate;
        EXPECT_EQ(range->maxFrameRate, c.max) << c.rate;
    }
    EXPECT_EQ(capture->CaptureSession()->SessionPreset(), AVCaptureSessionPreset1280x720);
}

TEST_F(CameraCaptureTest, ARefusedCameraMakesNothing)
{
    AVCaptureDevice::SetAuthorizationStatusForMediaType(AVMediaTypeVideo, AVAuthorizationStatusDenied);
    std::shared_ptr<CameraCaptureController> capture = CameraCaptureController::Create();
    EXPECT_FALSE(capture->InitCapture(AVCaptureDevice::DefaultVideoDevice(), 640, 480, 30));
    EXPECT_EQ(capture->CaptureSession(), nullptr);
    EXPECT_EQ(capture->CaptureInput(), nullptr);
    EXPECT_EQ(capture->CaptureOutput(), nullptr);
    EXPECT_EQ(capture->CaptureDevice(), nullptr);
}

TEST_F(CameraCaptureTest, FramesReachTheEngineAsTexturesWithTheCapturesRecord)
{
    CameraTextureRecord record;
    std::shared_ptr<CameraCaptureController> capture;
    uint64_t width = 0;
    RunInApplication(
        [&]
        {
            capture = CameraCaptureController::Create();
            ASSERT_TRUE(capture->InitCapture(AVCaptureDevice::DefaultVideoDevice(), 352, 288, 30));
            capture->SetUserData(&record);
            capture->Start();
            NSRunLoop::Main().PerformAfterDelay(1.0,
                                                [&]
                                                {
                                                    width = capture->Width();
                                                    capture->Stop();
                                                    Finish();
                                                });
        });
    EXPECT_GT(record.frameCount, 0u);
    EXPECT_NE(record.nativeTexture, 0u);
    EXPECT_TRUE(record.newFrame);
    EXPECT_EQ(width, 352u);
}

// FFmpeg opens with the first media: a library that cannot be opened, or one
// that lacks an entry point, is named in the message; the build's own load whole.
TEST(MovieDecoders, LoadingNamesTheMissingLibraryOrEntryPoint)
{
    const FFmpegLibraryNames installed = DefaultFFmpegLibraryNames();
    struct Case
    {
        const char* what;
        FFmpegLibraryNames names;
        const char* message; // empty: loads
    };
    FFmpegLibraryNames noCodecs = installed;
    noCodecs.avcodec = "libavcodec.so.0-not-installed";
    FFmpegLibraryNames scalerIsUtilities = installed;
    scalerIsUtilities.swscale = installed.avutil;
    const std::string noScaler = std::string(installed.avutil) + " has no sws_freeContext";
    const Case cases[] = {
        {"the installed libraries", installed, ""},
        {"a library not installed", noCodecs, "libavcodec.so.0-not-installed cannot be loaded"},
        {"a library without an entry point", scalerIsUtilities, noScaler.c_str()},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        FFmpegLibraries libraries;
        std::string error;
        const bool loaded = LoadFFmpegLibraries(test.names, libraries, error);
        EXPECT_EQ(test.message[0] == '\0', loaded) << error;
        if (!loaded)
        {
            EXPECT_NE(std::string::npos, error.find("the movie decoders are not available: ")) << error;
            EXPECT_NE(std::string::npos, error.find(test.message)) << error;
            EXPECT_EQ(nullptr, libraries.av_read_frame) << "a failed load leaves the entry points unset";
        }
        else
        {
            EXPECT_NE(nullptr, libraries.av_read_frame);
            EXPECT_NE(nullptr, libraries.sws_scale);
        }
    }
}
