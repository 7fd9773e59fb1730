// The window backend's game pads, through SDL's own virtual pad on a virtual X
// server: a machine without Xvfb skips it.

#include "External/CoreMotion/CMMotionManager.h"
#include "External/GameController/GCController.h"
#include "External/UIKit/SDLWindowBackend.h"
#include "Tests/Support/TestRequirements.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <SDL.h>

namespace
{
// An X server on a free display number, DISPLAY naming it, for one test.
class ScopedVirtualDisplay
{
public:
    ScopedVirtualDisplay()
    {
        // Kept before anything changes, so that the destructor can put it back. If there was none
        // the string stays empty and the destructor unsets the variable.
        if (const char* previous = std::getenv("DISPLAY"))
            m_Previous = previous;
        // Without the program m_Running stays false, which the test reads as a reason to skip.
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
            return;
        // The start depends on the process id, so that test processes running side by side tend to
        // try different numbers: id 1234 starts at 300 + 34 = 334, then tries 345. The loop ends
        // once a server process has been forked.
        for (int number = 300 + int(getpid() % 300); number < 1000 && m_Server <= 0; number += 11)
        {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (std::filesystem::exists(socket) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            const std::string display = ":" + std::to_string(number);
            m_Server = fork();
            if (m_Server == 0)
            {
                execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                // Reached only if execlp failed. _exit leaves without running the exit handlers
                // and stream flushes the child inherited from the test process.
                _exit(127);
            }
            // Waits for the server's socket for up to 100 x 50 ms, about five seconds.
            for (int tries = 0; tries < 100 && !std::filesystem::exists(socket); ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::filesystem::exists(socket))
            {
                m_Running = true;
                // Set only once the socket exists, and before the backend is created, since SDL
                // reads DISPLAY when it opens its video.
                setenv("DISPLAY", display.c_str(), 1);
            }
        }
    }
    ~ScopedVirtualDisplay()
    {
        if (m_Previous.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", m_Previous.c_str(), 1);
        // The check matters: kill with -1 would signal every process the user may signal. waitpid
        // then reaps the child, so no zombie stays behind.
        if (m_Server > 0)
        {
            kill(m_Server, SIGTERM);
            waitpid(m_Server, nullptr, 0);
        }
    }
    bool Running() const { return m_Running; }

private:
    pid_t m_Server = -1;
    bool m_Running = false;
    std::string m_Previous;
};
} // namespace

TEST(WindowGamePad, APadPluggedInIsAControllerWhoseElementsFollowThePadUntilItIsPulledOut)
{
    // Declared before the backend, so it is destroyed after it and the server outlives the window.
    ScopedVirtualDisplay display;
    if (!display.Running())
        ROVED_SKIP_WITHOUT(kRequiresWindow) << "no Xvfb here";
    HeadlessConfiguration configuration;
    configuration.screen = UIScreenConfiguration{160, 90, 1, 60};
    std::string error;
    std::unique_ptr<SDLWindowBackend> backend = SDLWindowBackend::Create(configuration, error);
    ASSERT_TRUE(backend) << error;
    // A virtual X server has no motion sensors: the motion kit has none.
    EXPECT_FALSE(CMMotionManager().isAccelerometerAvailable());
    EXPECT_FALSE(CMMotionManager().isGyroAvailable());
    // Pads are looked at when window events are handled, so each change to the pad below is
    // followed by this call before anything is checked.
    backend->HandleWindowEvents();
    EXPECT_TRUE(GCController::Controllers().empty());

    SDL_VirtualJoystickDesc pad{};
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // The full counts make every SDL axis and button constant a valid index on this pad.
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    pad.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&pad);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The calls that set buttons and axes take an open joystick, not a device index.
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_TRUE(joystick) << SDL_GetError();
    backend->HandleWindowEvents();
    ASSERT_EQ(1u, GCController::Controllers().size());
    GCController& controller = *GCController::Controllers()[0];
    int pauses = 0;
    controller.controllerPausedHandler = [&](GCController&) { ++pauses; };

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
    // SDL's y axis grows downwards and the controller's upwards, so -32767 is expected as +1
    // below.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    backend->HandleWindowEvents();
    const GCExtendedGamepad& elements = *controller.extendedGamepad;
    EXPECT_TRUE(elements.buttonB.IsPressed());
    EXPECT_FALSE(elements.buttonA.IsPressed());
    EXPECT_TRUE(elements.dpad.right.IsPressed());
    EXPECT_EQ(1.0f, elements.dpad.xAxis);
    EXPECT_EQ(1.0f, elements.leftThumbstick.yAxis);
    EXPECT_EQ(0.0f, elements.leftThumbstick.xAxis);
    EXPECT_EQ(1.0f, elements.rightTrigger.value);
    EXPECT_EQ(0.0f, elements.leftTrigger.value);
    // The start button has no element to read here; it arrives as one call of the paused handler.
    EXPECT_EQ(1, pauses);

    // Closes the test's own handle before the pad goes; neither joystick nor controller is used
    // after this.
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    backend->HandleWindowEvents();
    EXPECT_TRUE(GCController::Controllers().empty());
}
