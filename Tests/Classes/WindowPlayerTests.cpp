#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestRequirements.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The player with a window, on a virtual X server of its own: a machine
// without Xvfb or xdotool skips these.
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
    VirtualDisplay()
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
                execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int tries = 0; tries < 100 && !std::filesystem::exists(socket); ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::filesystem::exists(socket))
                m_Display = display;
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
} // namespace

TEST(WindowPlayer, WindowHasTheScreenSizeTakesAClickAndClosingQuits)
{
    if (!HasProgram("Xvfb") || !HasProgram("xdotool"))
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
TEST(WindowPlayer, SteadyWindowFramesThatLogNothingLeaveTheHeapAlone)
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
}
