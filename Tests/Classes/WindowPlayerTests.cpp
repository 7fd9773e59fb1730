#include "External/OpenGLES/EAGLContext.h"
#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/GoldenImage.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestRequirements.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The player with a window, on a virtual X server of its own: a machine
// without Xvfb or xdotool skips these. The window is looked at as a person
// would: its pixels read back from the X server, the mouse and the keys sent
// through it.
namespace
{
bool HasProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// An X server on a free display number for the length of a test.
class VirtualDisplay
{
public:
    explicit VirtualDisplay(const char* screen = "1024x768x24")
    {
        for (int number = 90 + int(getpid() % 400); number < 1000 && m_Server <= 0; number += 7)
        {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (std::filesystem::exists(socket) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            const std::string display = ":" + std::to_string(number);
            m_Server = fork();
            if (m_Server == 0)
            {
                execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int tries = 0; tries < 200 && !std::filesystem::exists(socket); ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::filesystem::exists(socket))
            {
                m_Display = display;
                continue;
            }
            // A server that never came up (the number taken by one that left no
            // file, or a slow start) is ended, and the next number tried.
            kill(m_Server, SIGTERM);
            waitpid(m_Server, nullptr, 0);
            m_Server = -1;
        }
    }
    ~VirtualDisplay()
    {
        if (m_Server > 0)
        {
            kill(m_Server, SIGTERM);
            waitpid(m_Server, nullptr, 0);
        }
    }
    const std::string& Name() const { return m_Display; }

private:
    pid_t m_Server = -1;
    std::string m_Display;
};

std::string Output(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// Asks the window to close as a window manager would (WM_DELETE_WINDOW).
void CloseWindow(const std::string& display, unsigned long window)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection, window, False, NoEventMask, &event);
    XFlush(connection);
    XCloseDisplay(connection);
}

bool HasWindowTools()
{
    return HasProgram("Xvfb") && HasProgram("xdotool");
}

// The player's window on the display: the first one named like it, 0 for none.
unsigned long FindPlayerWindow(const std::string& display)
{
    return std::strtoul(
        Output("DISPLAY=" + display + " xdotool search --onlyvisible --name '^RovedPlayer$' | head -1").c_str(),
        nullptr, 10);
}

void RunXdotool(const std::string& display, const std::string& command)
{
    Output("DISPLAY=" + display + " xdotool " + command);
}

// The window's pixels as the X server shows them: opaque RGBA rows from the top.
GoldenPicture WindowPixels(const std::string& display, unsigned long window)
{
    GoldenPicture picture;
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return picture;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(connection, window, &attributes))
        if (XImage* image = XGetImage(connection, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                      AllPlanes, ZPixmap))
        {
            picture.width = attributes.width;
            picture.height = attributes.height;
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    picture.rgba.insert(picture.rgba.end(),
                                        {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), uint8_t(255)});
                }
            XDestroyImage(image);
        }
    XCloseDisplay(connection);
    return picture;
}

// The rows in the other order.
GoldenPicture UpsideDown(const GoldenPicture& picture)
{
    GoldenPicture turned = picture;
    const size_t row = size_t(picture.width) * 4;
    for (int32_t y = 0; y < picture.height; ++y)
        std::copy_n(&picture.rgba[size_t(picture.height - 1 - y) * row], row, &turned.rgba[size_t(y) * row]);
    return turned;
}

// A screenshot of the player with its rows from the top, as the window's.
bool ReadScreenshot(const std::string& path, GoldenPicture& picture)
{
    GoldenPicture bottomFirst;
    if (!ReadGoldenPicture(path, bottomFirst))
        return false;
    picture = UpsideDown(bottomFirst);
    return true;
}

// The part of a picture inside the rectangle.
GoldenPicture Cropped(const GoldenPicture& whole, const EAGLWindowRect& part)
{
    GoldenPicture cropped{part.width, part.height, {}};
    for (int32_t y = part.y; y < part.y + part.height; ++y)
        cropped.rgba.insert(cropped.rgba.end(), whole.rgba.begin() + (size_t(y) * whole.width + part.x) * 4,
                            whole.rgba.begin() + (size_t(y) * whole.width + part.x + part.width) * 4);
    return cropped;
}

// A frame as a linear filter scales it to another size (texel centres mapped
// onto each other), opaque: what the window's picture of it should be.
GoldenPicture ScaledOpaque(const GoldenPicture& frame, int32_t width, int32_t height)
{
    GoldenPicture scaled{width, height, std::vector<uint8_t>(size_t(width) * height * 4, 255)};
    auto texel = [&](int32_t x, int32_t y, int channel)
    {
        x = std::clamp(x, 0, frame.width - 1);
        y = std::clamp(y, 0, frame.height - 1);
        return double(frame.rgba[(size_t(y) * frame.width + x) * 4 + channel]);
    };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const double u = (x + 0.5) * frame.width / width - 0.5, v = (y + 0.5) * frame.height / height - 0.5;
            const int32_t left = int32_t(std::floor(u)), top = int32_t(std::floor(v));
            const double across = u - left, down = v - top;
            for (int channel = 0; channel < 3; ++channel)
            {
                const double upper = texel(left, top, channel) * (1 - across) + texel(left + 1, top, channel) * across;
                const double lower =
                    texel(left, top + 1, channel) * (1 - across) + texel(left + 1, top + 1, channel) * across;
                scaled.rgba[(size_t(y) * width + x) * 4 + channel] =
                    uint8_t(std::lround(upper * (1 - down) + lower * down));
            }
        }
    return scaled;
}

// The window's pixels outside the picture that are not black.
size_t LitBarPixels(const GoldenPicture& window, const EAGLWindowRect& picture)
{
    size_t lit = 0;
    for (int32_t y = 0; y < window.height; ++y)
        for (int32_t x = 0; x < window.width; ++x)
        {
            const bool inside =
                x >= picture.x && y >= picture.y && x < picture.x + picture.width && y < picture.y + picture.height;
            const uint8_t* pixel = &window.rgba[(size_t(y) * window.width + x) * 4];
            lit += !inside && (pixel[0] | pixel[1] | pixel[2]) != 0;
        }
    return lit;
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The number N of the last "SampleBehaviour: paused after N updates" line
// (frames presented before the pause), 0 without one.
uint64_t UpdatesBeforeLastPause(const std::string& output)
{
    const std::string marker = "SampleBehaviour: paused after ";
    const size_t at = output.rfind(marker);
    return at == std::string::npos ? 0 : std::strtoull(output.c_str() + at + marker.size(), nullptr, 10);
}

// A window pixel of a point of the 667 x 375 point screen (scale 2) through the
// window's picture.
std::string PixelOfPoint(const EAGLWindowRect& picture, double x, double y)
{
    return std::to_string(picture.x + int32_t(std::lround(x * 2 * picture.width / 1334.0))) + " " +
           std::to_string(picture.y + int32_t(std::lround(y * 2 * picture.height / 750.0)));
}

// The player's processor time so far in seconds (its user and system ticks).
double ProcessorSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t name = text.rfind(')');
    if (name == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(name + 2));
    std::string field;
    double user = 0, system = 0;
    // Fields 3 to 15 follow the name: the state first, user time 14th, system 15th.
    for (int index = 3; index <= 15 && fields >> field; ++index)
    {
        if (index == 14)
            user = std::atof(field.c_str());
        if (index == 15)
            system = std::atof(field.c_str());
    }
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}
} // namespace

TEST(WindowPlayer, WindowHasTheScreenSizeTakesAClickAndClosingQuits)
{
    if (!HasWindowTools())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "Xvfb and xdotool are needed";
    VirtualDisplay display;
    if (display.Name().empty())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "no virtual X server could start";
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);
    setenv("DISPLAY", display.Name().c_str(), 1);
    const std::string xdotool = "DISPLAY=" + display.Name() + " xdotool ";

    std::string geometry;
    unsigned long window = 0;
    bool clicked = false, closed = false;
    PlayerRun run = RunPlayerWatching(
        {"--bundle", bundle.Path(), "--window", "--screen", "400x300@1"},
        [&](const std::string& output)
        {
            // Clicked once the player runs steadily (its first line of the 60th
            // update): a click during the first frames, which a loaded machine can
            // take a while over, may come before the window takes input.
            if (!clicked && output.find("SampleBehaviour: Update 60") != std::string::npos)
            {
                window = std::strtoul(Output(xdotool + "search --onlyvisible --name '^RovedPlayer$' | head -1").c_str(),
                                      nullptr, 10);
                if (window == 0)
                    return;
                geometry = Output(xdotool + "getwindowgeometry " + std::to_string(window));
                Output(xdotool + "mousemove --window " + std::to_string(window) + " 100 50 click 1");
                clicked = true;
            }
            if (clicked && !closed && output.find("SampleBehaviour: touch 0 ended") != std::string::npos)
            {
                CloseWindow(display.Name(), window);
                closed = true;
            }
        },
        60);
    unsetenv("DISPLAY");

    EXPECT_NE(geometry.find("Geometry: 400x300"), std::string::npos) << geometry;
    EXPECT_TRUE(run.Printed("SampleBehaviour: touch 0 began at (100, 250)")) << run.output;
    EXPECT_TRUE(run.Printed("SampleBehaviour: touch 0 ended")) << run.output;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(run.Logged("-> applicationWillTerminate()")) << run.log;
    EXPECT_EQ(0, run.exitStatus) << run.output;
}

// Frames in a window that log nothing leave the heap alone, as headless ones do:
// the heap blocks of windowed frames are those of the sample's log lines.
// Their presents go through the X server's shared memory.
TEST(WindowPlayer, SteadyWindowFramesThatLogNothingLeaveTheHeapAloneAndPresentThroughSharedMemory)
{
    if (!HasProgram("Xvfb"))
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "Xvfb is needed";
    VirtualDisplay display;
    if (display.Name().empty())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "no virtual X server could start";
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);
    setenv("DISPLAY", display.Name().c_str(), 1);
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--window", "--frames", "150", "--timings"});
    unsetenv("DISPLAY");
    EXPECT_EQ(0, run.exitStatus) << run.output;
    HeapUse heap;
    ASSERT_TRUE(ReadHeapUse(run, heap)) << run.output;
    EXPECT_EQ(0u, heap.quietUsed) << run.output;
    EXPECT_GE(heap.quiet, heap.frames / 2) << run.output;
    // The virtual X server shares memory with its clients: no frame's pixels
    // go down the connection.
    EXPECT_EQ(1u, run.LinesWith("  presented                    into the window through the X server's shared memory")
                      .size())
        << run.output;
}

// The engine sample's frames in the window, as the X server shows them: at the
// screen's pixels (1334 x 750, which the desktop holds), then, after a resize to
// another shape, scaled into the middle with black bars. A frame stays on show
// while the app is inactive (it draws nothing then): the script resigns twice,
// and what the window shows matches the player's own screenshot of one of the
// frames it presented as it resigned (the sample script's pause line counts them;
// the novel's bundle has no such script) within
// the golden tolerance, and the pictures of the frames long before do not.
TEST(WindowPlayer, ShowsTheFramesAtTheirPixelsAndLetterboxedAfterAResize)
{
    if (!HasWindowTools())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "Xvfb and xdotool are needed";
    VirtualDisplay display("1600x1000x24");
    if (display.Name().empty())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "no virtual X server could start";
    TemporaryFolder bundle, shots;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);
    // The frames around the two pauses: the script's ticks and the frames the
    // shell draws as it resigns and becomes active put them near 62 and 113.
    std::string frames;
    for (int frame = 50; frame <= 125; ++frame)
        if (frame <= 72 || frame >= 103)
            frames += (frames.empty() ? "" : ",") + std::to_string(frame);
    setenv("DISPLAY", display.Name().c_str(), 1);
    GoldenPicture atStart, afterResize;
    uint64_t startFrame = 0, resizedFrame = 0;
    PlayerRun run = RunPlayerWatching(
        {"--bundle", bundle.Path(), "--window", "--input",
         "60 resign; 240 activate; 290 resign; 350 quit", "--screenshot",
         shots / "frame.png", "--screenshot-frames", frames},
        [&](const std::string& output)
        {
            const size_t pauses = Occurrences(output, "SampleBehaviour: paused after");
            if ((pauses == 1 && startFrame == 0) || (pauses == 2 && resizedFrame == 0))
            {
                // The last frame's pixels reach the X server at the next turn.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                const unsigned long window = FindPlayerWindow(display.Name());
                (pauses == 1 ? atStart : afterResize) = WindowPixels(display.Name(), window);
                (pauses == 1 ? startFrame : resizedFrame) = UpdatesBeforeLastPause(output);
                if (pauses == 1)
                    RunXdotool(display.Name(), "windowsize " + std::to_string(window) + " 1000 750");
            }
        },
        120);
    unsetenv("DISPLAY");
    ASSERT_EQ(0, run.exitStatus) << run.output;

    // The screenshot of a frame, as the window's picture shows it.
    auto pictured = [&](uint64_t frame, int32_t width, int32_t height)
    {
        GoldenPicture shot;
        EXPECT_TRUE(ReadScreenshot(shots / ("frame-" + std::to_string(frame) + ".png"), shot))
            << "no screenshot of frame " << frame;
        return shot.width > 0 ? ScaledOpaque(shot, width, height) : shot;
    };
    // Whether the picture is that of one of the frames presented as the app
    // resigned (the pause's own, one before, or the few the shell draws again).
    auto showsThePause = [&](const GoldenPicture& picture, uint64_t pause)
    {
        bool shown = false;
        for (uint64_t frame = pause - 1; frame <= pause + 3; ++frame)
            shown = shown || MatchesGolden(picture, pictured(frame, picture.width, picture.height));
        return shown;
    };
    ASSERT_EQ(1334, atStart.width);
    ASSERT_EQ(750, atStart.height);
    EXPECT_TRUE(showsThePause(atStart, startFrame)) << "the pause after frame " << startFrame;
    // The comparison sees the picture: the frame upside down is another.
    EXPECT_FALSE(MatchesGolden(atStart, UpsideDown(pictured(startFrame, 1334, 750))));

    ASSERT_EQ(1000, afterResize.width);
    ASSERT_EQ(750, afterResize.height);
    const EAGLWindowRect picture = EAGLLetterboxedPicture(1000, 750, 1334, 750);
    ASSERT_EQ((EAGLWindowRect{0, 94, 1000, 562}), picture);
    EXPECT_EQ(0u, LitBarPixels(afterResize, picture));
    EXPECT_TRUE(showsThePause(Cropped(afterResize, picture), resizedFrame)) << "the pause after frame " << resizedFrame;
    EXPECT_FALSE(MatchesGolden(Cropped(afterResize, picture), UpsideDown(pictured(resizedFrame, 1000, 562))));
}

// The mouse through the picture at the start size: a click on the title's New
// Game starts the story; in it the wheel turned up opens the backlog (closed
// with its Back button) and turned down ends the page, which brings the choice.
TEST(WindowPlayer, AtTheStartSizeNewGameStartsTheStoryAndTheWheelOpensTheBacklogAndAdvances)
{
    if (!HasWindowTools())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "Xvfb and xdotool are needed";
    VirtualDisplay display("1600x1000x24");
    if (display.Name().empty())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "no virtual X server could start";
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--novel"}).exitStatus);
    setenv("DISPLAY", display.Name().c_str(), 1);
    const EAGLWindowRect picture{0, 0, 1334, 750};
    unsigned long window = 0;
    // What each step waits for on the terminal, then does in the window.
    const struct
    {
        const char* awaited;
        const char* action; // an xdotool command after "mousemove --window W"; null: close the window
        const char* at;     // the point of the screen the mouse goes to
        double x, y;
    } steps[] = {
        {"screen Title opened", "click 1", "New Game", 333, 157},
        {"[Start 0] Student: Good morning.", "click 4", "the story", 333, 100},
        {"backlog: ", "click 1", "the backlog's Back", 602, 31},
        {"backlog closed", "click 5", "the story", 333, 100},
        {"choices (", nullptr, "", 0, 0},
    };
    size_t step = 0;
    PlayerRun run = RunPlayerWatching(
        {"--bundle", bundle.Path(), "--window", "--input", "10 began 1 333 187; 11 ended 1 333 187"},
        [&](const std::string& output)
        {
            if (step == std::size(steps) || output.find(steps[step].awaited) == std::string::npos)
                return;
            window = window != 0 ? window : FindPlayerWindow(display.Name());
            if (steps[step].action)
                RunXdotool(display.Name(), "mousemove --window " + std::to_string(window) + " " +
                                               PixelOfPoint(picture, steps[step].x, steps[step].y) + " " +
                                               steps[step].action);
            else
                CloseWindow(display.Name(), window);
            ++step;
        },
        120);
    unsetenv("DISPLAY");
    EXPECT_EQ(std::size(steps), step) << "waited for \"" << steps[std::min(step, std::size(steps) - 1)].awaited
                                      << "\"\n"
                                      << run.output;
    EXPECT_TRUE(run.Printed("screen MainGame opened")) << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;
}

// After a resize to another shape the picture is letterboxed and the mouse
// maps through it: a click on New Game still starts the story. The keyboard
// reaches the novel as a device's would: Escape opens its quit dialog, which
// asks in the template's words (not by its messages' keys), and whose Yes quits
// the player.
TEST(WindowPlayer, AfterAResizeClicksLandOnTheirButtonsAndKeysReachTheNovel)
{
    if (!HasWindowTools())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "Xvfb and xdotool are needed";
    VirtualDisplay display("1600x1000x24");
    if (display.Name().empty())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "no virtual X server could start";
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--novel"}).exitStatus);
    setenv("DISPLAY", display.Name().c_str(), 1);
    const EAGLWindowRect picture = EAGLLetterboxedPicture(1000, 750, 1334, 750);
    unsigned long window = 0;
    bool clicked = false, quitAsked = false;
    auto mouse = [&](double x, double y, const char* action)
    {
        RunXdotool(display.Name(),
                   "mousemove --window " + std::to_string(window) + " " + PixelOfPoint(picture, x, y) + " " + action);
    };
    PlayerRun run = RunPlayerWatching(
        {"--bundle", bundle.Path(), "--window", "--input", "10 began 1 333 187; 11 ended 1 333 187"},
        [&](const std::string& output)
        {
            if (!clicked && output.find("screen Title opened") != std::string::npos)
            {
                window = FindPlayerWindow(display.Name());
                RunXdotool(display.Name(), "windowsize " + std::to_string(window) + " 1000 750");
                // A few frames presented at the new size.
                std::this_thread::sleep_for(std::chrono::seconds(1));
                mouse(333, 157, "click 1");
                clicked = true;
            }
            if (clicked && !quitAsked && output.find("screen MainGame opened") != std::string::npos)
            {
                RunXdotool(display.Name(), "key --window " + std::to_string(window) + " Escape");
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                mouse(233, 241, "click 1");
                quitAsked = true;
            }
        },
        120);
    unsetenv("DISPLAY");
    EXPECT_TRUE(quitAsked) << run.output;
    EXPECT_TRUE(run.Printed("quit dialog: \"Quit the game?\" [Yes | No]")) << run.output;
    EXPECT_TRUE(run.Printed("The player quit with status 0.")) << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;
}

// The share of the pixels of a rectangle that differ between two pictures of
// one size by more than a little in a channel.
double ShareApart(const GoldenPicture& a, const GoldenPicture& b, const EAGLWindowRect& part)
{
    size_t apart = 0;
    for (int32_t y = part.y; y < part.y + part.height; ++y)
        for (int32_t x = part.x; x < part.x + part.width; ++x)
        {
            const size_t at = (size_t(y) * a.width + x) * 4;
            for (int channel = 0; channel < 3; ++channel)
                if (std::abs(int(a.rgba[at + channel]) - int(b.rgba[at + channel])) > 24)
                {
                    ++apart;
                    break;
                }
        }
    return double(apart) / double(size_t(part.width) * part.height);
}

// The keyboard and the mouse's right button reach the story as a desktop's do:
// Space ends the first page (the choice comes), a right click hides the message
// window and a second one brings it back, and Return then ends the page.
TEST(WindowPlayer, SpaceAndReturnAdvanceTheStoryAndARightClickHidesTheMessageWindowUntilTheNext)
{
    if (!HasWindowTools())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "Xvfb and xdotool are needed";
    VirtualDisplay display("1600x1000x24");
    if (display.Name().empty())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "no virtual X server could start";
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--novel"}).exitStatus);
    setenv("DISPLAY", display.Name().c_str(), 1);
    const EAGLWindowRect picture{0, 0, 1334, 750};
    // The message window, points 8 to 658 across and 263 to 366 down.
    const EAGLWindowRect messageWindow{16, 526, 1300, 206};
    unsigned long window = 0;
    GoldenPicture shown, hidden, shownAgain;
    auto mouse = [&](double x, double y, const char* action)
    {
        RunXdotool(display.Name(),
                   "mousemove --window " + std::to_string(window) + " " + PixelOfPoint(picture, x, y) + " " + action);
    };
    auto key = [&](const char* name) { RunXdotool(display.Name(), "key --window " + std::to_string(window) + " " + name); };
    // What each step waits for on the terminal, then does in the window.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"screen Title opened", [&] { mouse(333, 157, "click 1"); }},
        {"[Start 0] Student: Good morning.", [&] { key("space"); }},
        {"choices (", [&] { mouse(333, 170, "click 1"); }},
        {"[Diary 0] Student: Dear diary...",
         [&]
         {
             auto settled = [&]
             {
                 std::this_thread::sleep_for(std::chrono::milliseconds(700));
                 return WindowPixels(display.Name(), window);
             };
             shown = settled();
             mouse(333, 100, "click 3");
             hidden = settled();
             mouse(333, 100, "click 3");
             shownAgain = settled();
             key("Return");
         }},
        {"[Alone 1] Friend: You came.", [&] { CloseWindow(display.Name(), window); }},
    };
    size_t step = 0;
    PlayerRun run = RunPlayerWatching(
        {"--bundle", bundle.Path(), "--window", "--input", "10 began 1 333 187; 11 ended 1 333 187"},
        [&](const std::string& output)
        {
            if (step == steps.size() || output.find(steps[step].first) == std::string::npos)
                return;
            window = window != 0 ? window : FindPlayerWindow(display.Name());
            steps[step++].second();
        },
        120);
    unsetenv("DISPLAY");
    EXPECT_EQ(steps.size(), step) << "waited for \"" << steps[std::min(step, steps.size() - 1)].first << "\"\n"
                                  << run.output;
    ASSERT_EQ(shown.width, 1334) << run.output;
    ASSERT_EQ(hidden.width, 1334) << run.output;
    ASSERT_EQ(shownAgain.width, 1334) << run.output;
    EXPECT_GT(ShareApart(shown, hidden, messageWindow), 0.3) << "the window still shown after a right click";
    EXPECT_LT(ShareApart(shown, shownAgain, messageWindow), 0.05) << "the window not back after the second";
    EXPECT_EQ(0, run.exitStatus) << run.output;
}

// A hidden window's app is in the background: its display does not refresh, so
// no frame runs and the player sleeps (even with --pacing free, which otherwise
// runs frames as fast as they go); shown again, it is active and runs on.
TEST(WindowPlayer, AHiddenWindowRunsNoFramesAndSleeps)
{
    if (!HasWindowTools())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "Xvfb and xdotool are needed";
    VirtualDisplay display;
    if (display.Name().empty())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "no virtual X server could start";
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);
    setenv("DISPLAY", display.Name().c_str(), 1);
    unsigned long window = 0;
    double hiddenSeconds = -1;
    bool shown = false, closed = false;
    PlayerRun run = RunPlayerWatching(
        {"--bundle", bundle.Path(), "--window", "--pacing", "free", "--screen", "400x300@1"},
        [&](const std::string& output)
        {
            if (window == 0 && output.find("SampleBehaviour: Update 120") != std::string::npos)
            {
                window = FindPlayerWindow(display.Name());
                const pid_t pid = pid_t(std::atoi(
                    Output("DISPLAY=" + display.Name() + " xdotool getwindowpid " + std::to_string(window)).c_str()));
                RunXdotool(display.Name(), "windowunmap " + std::to_string(window));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const double before = ProcessorSeconds(pid);
                std::this_thread::sleep_for(std::chrono::seconds(2));
                hiddenSeconds = ProcessorSeconds(pid) - before;
                RunXdotool(display.Name(), "windowmap " + std::to_string(window));
                shown = true;
            }
            if (shown && !closed && Occurrences(output, "SampleBehaviour: resumed after") > 0 &&
                output.find("Update", output.rfind("SampleBehaviour: resumed after")) != std::string::npos)
            {
                CloseWindow(display.Name(), window);
                closed = true;
            }
        },
        60);
    unsetenv("DISPLAY");
    EXPECT_TRUE(closed) << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;
    // Free-running frames take a core and more; a sleeping player a trifle.
    EXPECT_GE(hiddenSeconds, 0.0);
    EXPECT_LT(hiddenSeconds, 0.25);
    EXPECT_TRUE(run.Logged("-> applicationDidEnterBackground()")) << run.log;
    EXPECT_TRUE(run.Logged("-> applicationWillEnterForeground()")) << run.log;
    // Paused at the last frame before the window went, resumed at the next
    // (the first pause; closing the window pauses again).
    const auto number = [&](const char* line)
    {
        const size_t at = run.output.find(line);
        return at == std::string::npos ? 0 : std::strtoull(run.output.c_str() + at + std::strlen(line), nullptr, 10);
    };
    EXPECT_EQ(number("SampleBehaviour: paused after ") + 1, number("SampleBehaviour: resumed after ")) << run.output;
}

// Another program destroys the window. A shown one's surface is lost: the
// player says so and ends with status 1 instead of drawing nowhere. A hidden
// one draws nothing that could fail, and its loss ends the run as closing it
// does (instead of the player sleeping on for ever).
TEST(WindowPlayer, AWindowDestroyedByAnotherClientEndsTheRun)
{
    if (!HasWindowTools())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "Xvfb and xdotool are needed";
    const struct
    {
        const char* name;
        bool hidden;
        int status;
    } cases[] = {{"shown", false, 1}, {"hidden", true, 0}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        VirtualDisplay display;
        if (display.Name().empty())
            ROVED_SKIP_WITHOUT(kRequiresWindow) << "no virtual X server could start";
        TemporaryFolder bundle;
        ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);
        setenv("DISPLAY", display.Name().c_str(), 1);
        bool destroyed = false;
        PlayerRun run = RunPlayerWatching(
            {"--bundle", bundle.Path(), "--window", "--screen", "400x300@1"},
            [&](const std::string& output)
            {
                if (destroyed || output.find("SampleBehaviour: Update 60") == std::string::npos)
                    return;
                const unsigned long window = FindPlayerWindow(display.Name());
                if (each.hidden)
                {
                    RunXdotool(display.Name(), "windowunmap " + std::to_string(window));
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                }
                if (Display* connection = XOpenDisplay(display.Name().c_str()))
                {
                    XDestroyWindow(connection, window);
                    XSync(connection, False);
                    XCloseDisplay(connection);
                    destroyed = true;
                }
            },
            30);
        unsetenv("DISPLAY");
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(each.status, run.exitStatus) << run.output;
        EXPECT_EQ(each.hidden ? 0u : 1u,
                  run.CountPrinted("--window: the window was destroyed by another X client; the player ends"))
            << run.output;
        EXPECT_TRUE(run.Printed("The player quit with status " + std::to_string(each.status) + "."))
            << run.output;
        if (each.hidden)
        {
            EXPECT_TRUE(run.Logged("-> applicationWillTerminate()")) << run.log;
        }
    }
}

// A second windowed player on the same bundle and display: the first's log is
// its own (the second finds it in use and writes the next name, saying so), and
// the second's window closing ends the second only.
TEST(WindowPlayer, ASecondPlayerOnTheBundleKeepsALogOfItsOwnAndItsQuitEndsOnlyItself)
{
    if (!HasWindowTools())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "Xvfb and xdotool are needed";
    VirtualDisplay display;
    if (display.Name().empty())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "no virtual X server could start";
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);
    const std::string firstLog = bundle.Path() + "/Player.log", secondLog = bundle.Path() + "/Player-2.log";
    const std::vector<std::string> arguments = {"--bundle", bundle.Path(), "--window", "--screen", "400x300@1",
                                                "--log-file", firstLog};
    setenv("DISPLAY", display.Name().c_str(), 1);
    unsigned long firstWindow = 0;
    PlayerRun second;
    bool secondRan = false, firstOpenAfterSecond = false, closed = false;
    PlayerRun first = RunPlayerWatching(
        arguments,
        [&](const std::string& output)
        {
            if (!secondRan && output.find("SampleBehaviour: Update 60") != std::string::npos)
            {
                firstWindow = FindPlayerWindow(display.Name());
                if (firstWindow == 0)
                    return;
                secondRan = true;
                second = RunPlayerWatching(
                    arguments,
                    [&, closedSecond = false](const std::string& secondOutput) mutable
                    {
                        if (closedSecond || secondOutput.find("SampleBehaviour: Update 60") == std::string::npos)
                            return;
                        const std::string windows = Output("DISPLAY=" + display.Name() +
                                                           " xdotool search --onlyvisible --name '^RovedPlayer$'");
                        std::istringstream list(windows);
                        for (unsigned long window = 0; list >> window;)
                            if (window != firstWindow)
                            {
                                CloseWindow(display.Name(), window);
                                closedSecond = true;
                            }
                    },
                    40);
                // The first's window is still there a while after the second ended
                // (paused: the second took the focus), and closing it ends the first.
                std::this_thread::sleep_for(std::chrono::seconds(1));
                firstOpenAfterSecond = FindPlayerWindow(display.Name()) == firstWindow;
                CloseWindow(display.Name(), firstWindow);
                closed = true;
            }
        },
        90);
    unsetenv("DISPLAY");

    ASSERT_TRUE(secondRan) << first.output;
    EXPECT_EQ(0, second.exitStatus) << second.output;
    EXPECT_EQ(Lines(second.output).front(),
              "Log file: " + secondLog + " (" + firstLog + " is the log of another running player)")
        << second.output;
    EXPECT_TRUE(firstOpenAfterSecond) << first.output;
    EXPECT_TRUE(closed) << first.output;
    EXPECT_EQ(0, first.exitStatus) << first.output;
    EXPECT_EQ(Lines(first.output).front(), "Log file: " + firstLog) << first.output;
    EXPECT_EQ(1u, first.CountPrinted("The player quit with status 0.")) << first.output;
    // Each log holds its own player's run whole: one start, one quit.
    for (const std::string& log : {firstLog, secondLog})
    {
        std::ifstream in(log, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(1u, Occurrences(text, "-> applicationWillTerminate()")) << log << "\n" << text;
        EXPECT_EQ(1u, Occurrences(text, "The player quit with status 0.")) << log << "\n" << text;
    }
}

// The plain program that the benchmark measures the windowed player against
// presents into the player's window (through its surface, the plain way): the
// window shows the frame it draws, at the screen's pixels (the same every frame
// left of the moon, which rises and glows).
TEST(WindowPlayer, ThePlainProgramPresentsItsFrameIntoTheWindow)
{
    if (!HasWindowTools())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "Xvfb and xdotool are needed";
    VirtualDisplay display;
    if (display.Name().empty())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "no virtual X server could start";
    TemporaryFolder out;
    setenv("DISPLAY", display.Name().c_str(), 1);
    GoldenPicture shown;
    // The window from its first present on (before it, it is black).
    std::thread look(
        [&]
        {
            for (int tries = 0; tries < 100 && LitBarPixels(shown, EAGLWindowRect{}) == 0; ++tries)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (const unsigned long window = FindPlayerWindow(display.Name()))
                    shown = WindowPixels(display.Name(), window);
            }
        });
    const PlayerRun run =
        RunProcess(ROVED_PLAIN_FRAME_EXECUTABLE, {"--window", "--pacing", "clock", "--frames", "180", "--screen",
                                                  "320x180@2", "--ppm", out / "frame.ppm"});
    look.join();
    unsetenv("DISPLAY");
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_TRUE(run.Printed("1 render pass, 5 draw calls")) << run.output;
    EXPECT_TRUE(run.Printed("230400 copied into the window")) << run.output;

    // The frame it drew, from its PPM (rows from the top).
    std::ifstream in(out / "frame.ppm", std::ios::binary);
    std::string magic;
    int32_t width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    GoldenPicture drawn{width, height, {}};
    for (int32_t pixel = 0; pixel < width * height; ++pixel)
    {
        char rgb[3];
        in.read(rgb, 3);
        drawn.rgba.insert(drawn.rgba.end(), {uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]), uint8_t(255)});
    }
    ASSERT_TRUE(in) << "no frame in the PPM";
    ASSERT_EQ(640, shown.width);
    ASSERT_EQ(360, shown.height);
    const EAGLWindowRect leftOfTheMoon{0, 0, 560, 360};
    EXPECT_TRUE(MatchesGolden(Cropped(shown, leftOfTheMoon), Cropped(drawn, leftOfTheMoon)));
}

// Without a display there is no window to show the frames: one line says why,
// and the run ends with status 1 instead of drawing headless.
TEST(WindowPlayer, WithoutADisplayTheRunEndsWithStatusOneAndItsReason)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);
    const char* display = std::getenv("DISPLAY");
    const std::string kept = display ? display : "";
    unsetenv("DISPLAY");
    const PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--window", "--frames", "5"});
    if (!kept.empty())
        setenv("DISPLAY", kept.c_str(), 1);
    EXPECT_EQ(1, run.exitStatus) << run.output;
    EXPECT_EQ(1u, run.LinesWith("--window: no window can be opened: ").size()) << run.output;
    EXPECT_TRUE(run.Printed("(DISPLAY is not set)")) << run.output;
    EXPECT_FALSE(run.Printed("Renderer: ")) << run.output;
    EXPECT_TRUE(run.Printed("The player quit with status 1.")) << run.output;
}

// The app's date and time wheel drawn over the frame at the bottom of the
// window: a click on the minute one below the band turns the wheel there, the
// form's start field shows it, and a click on the field, above the panel,
// reaches the app, which hides the picker.
TEST(WindowPlayer, TheNativePickersPanelIsDrawnOverTheFrameAClickTurnsItsWheelAndOneOnTheFieldHidesIt)
{
    if (!HasWindowTools())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "Xvfb and xdotool are needed";
    VirtualDisplay display("1000x1600x24");
    if (display.Name().empty())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "no virtual X server could start";
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--app"}).exitStatus);
    setenv("DISPLAY", display.Name().c_str(), 1);
    // The 414 x 736 point screen at 2 pixels a point fills its window; the
    // panel's 216 points stand on its bottom edge, five columns of the date and
    // time wheel in thirds of 72 points.
    unsigned long window = 0;
    GoldenPicture shown;
    const auto pixel = [&](int32_t x, int32_t y)
    {
        if (shown.width != 828 || shown.height != 1472)
            return std::vector<int>{};
        const uint8_t* p = &shown.rgba[(size_t(y) * shown.width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> band{0xCF, 0xDF, 0xFA}, panel{0xF2, 0xF2, 0xF4};
    // The band across the panel's middle third, lighter above it: the panel in place.
    const auto panelInPlace = [&] { return pixel(8, 2 * (520 + 108)) == band && pixel(8, 2 * (520 + 30)) == panel; };
    bool clicked = false, turned = false, closed = false;
    PlayerRun run = RunPlayerWatching(
        {"--bundle", bundle.Path(), "--window", "--now", "2016-10-31T09:05", "--screen", "414x736@2", "--input",
         "30 began 1 108 490; 31 ended 1 108 490; 90 began 1 207 476; 91 ended 1 207 476"},
        [&](const std::string& output)
        {
            if (!clicked && output.find("native picker: shown") != std::string::npos)
            {
                window = FindPlayerWindow(display.Name());
                // The panel is presented some frames after it was shown (many more
                // under a sanitizer) and may be caught while it is still coming up:
                // looked at until it stands in place, 20 s at most.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                do
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    shown = WindowPixels(display.Name(), window);
                } while (!panelInPlace() && std::chrono::steady_clock::now() < deadline);
                RunXdotool(display.Name(), "mousemove --window " + std::to_string(window) + " " +
                                               std::to_string(2 * 372) + " " + std::to_string(2 * (520 + 20)) +
                                               " click 1");
                clicked = true;
            }
            else if (clicked && !turned && output.find("form: start 2016-10-31 09:04") != std::string::npos)
            {
                RunXdotool(display.Name(), "mousemove --window " + std::to_string(window) + " " +
                                               std::to_string(2 * 207) + " " + std::to_string(2 * 476) + " click 1");
                turned = true;
            }
            else if (turned && !closed && output.find("native picker: hidden") != std::string::npos)
            {
                CloseWindow(display.Name(), window);
                closed = true;
            }
        },
        120);
    unsetenv("DISPLAY");
    ASSERT_TRUE(clicked) << run.output;
    EXPECT_TRUE(turned) << "the click turned no wheel\n" << run.output;
    EXPECT_TRUE(closed) << "the click on the field did not hide the picker\n" << run.output;
    EXPECT_TRUE(run.Printed("Selected date ")) << run.output;
    ASSERT_EQ(shown.width, 828);
    ASSERT_EQ(shown.height, 1472);
    EXPECT_EQ(pixel(8, 2 * (520 + 108)), band);
    EXPECT_EQ(pixel(8, 2 * (520 + 30)), panel);
    EXPECT_EQ(0, run.exitStatus) << run.output;
}
