/*
 * Checks that external screens join and leave the screen list with matching notifications, first
 * through a scripted application run and then through direct calls. A listener on the default
 * notification center turns each notification into a line of text and a screen pointer, which the
 * tests compare with UIScreen::Screens(). The center and the screen list are shared by the whole
 * process, so the tests that connect screens also disconnect them and end with the main screen
 * alone. The last test only parses script statements and connects nothing.
 */
#include "External/Foundation/NSNotificationCenter.h"
#include "External/UIKit/UIScreen.h"
#include "Tests/External/UIKit/UIKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Every screen notification as "connect WxH px, N screens" or "disconnect ...",
// with the screen list as it stood when the notification arrived.
struct ScreenListener
{
    // Both lambdas capture this, so the listener must stay at one address while registered, and
    // the destructor must unregister it before the object goes.
    ScreenListener()
    {
        NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
        center.AddObserver(
            this, [this](const NSNotification& note) { Record("connect", note); }, UIScreenDidConnectNotification);
        center.AddObserver(
            this, [this](const NSNotification& note) { Record("disconnect", note); },
            UIScreenDidDisconnectNotification);
    }
    ~ScreenListener() { NSNotificationCenter::DefaultCenter().RemoveObserver(this); }

    void Record(const char* what, const NSNotification& note)
    {
        // The note carries its object as an untyped const pointer. The cast holds because only the
        // two screen notifications are observed, and their object is the screen.
        auto* screen = static_cast<UIScreen*>(const_cast<void*>(note.object));
        screens.push_back(screen);
        // The mode's size is in pixels, not points: a screen of 800x600 at scale 2 is logged as
        // 1600x1200.
        const CGSize pixels = screen->CurrentMode().size;
        log.push_back(std::string(what) + " " + std::to_string(int(pixels.width)) + "x" +
                      std::to_string(int(pixels.height)) + ", " + std::to_string(UIScreen::Screens().size()) +
                      " screens");
    }

    std::vector<std::string> log;
    // Filled in step with log, so the same index in both names one notification.
    std::vector<UIScreen*> screens;
};
} // namespace

TEST(UIScreenConnection, ScriptedScreensArriveAndLeaveWithTheirNotifications)
{
    ScreenListener listener;
    RecordingDelegate::Hooks hooks;
    hooks.didFinishLaunching = [](UIApplication&) { StartDisplayLink(1, [](CADisplayLink&) {}); };
    const int status = RunApplication(hooks, FreeRunningBackend("2 screen-connect 800x600@2\n"
                                                                "3 screen-connect 1920x1080\n"
                                                                "5 screen-disconnect\n"
                                                                "6 screen-disconnect\n"
                                                                "7 screen-disconnect\n" // none left: ignored
                                                                "8 quit"));
    EXPECT_EQ(status, 0);
    // The counts include the main screen and are taken after the list has changed: the first
    // connect already reads 2, the last disconnect 1.
    EXPECT_EQ(listener.log,
              (std::vector<std::string>{"connect 1600x1200, 2 screens", "connect 1920x1080, 3 screens",
                                        "disconnect 1920x1080, 2 screens", "disconnect 1600x1200, 1 screens"}));
    // An ASSERT, because the lines below index up to 3.
    ASSERT_EQ(listener.screens.size(), 4u);
    // The last one plugged in leaves first; the objects outlive their connection.
    EXPECT_EQ(listener.screens[2], listener.screens[1]);
    EXPECT_EQ(listener.screens[3], listener.screens[0]);
    // Bounds are in points, so the width is 800 and not 1600, and it can still be read after the
    // screen has left.
    EXPECT_EQ(listener.screens[0]->Bounds().size.width, 800);
    EXPECT_EQ(listener.screens[0]->Scale(), 2);
    EXPECT_EQ(UIScreen::Screens(), (std::vector<UIScreen*>{&UIScreen::MainScreen()}));
}

TEST(UIScreenConnection, ScreensListInConnectionOrderAndTheMainScreenNeverLeaves)
{
    ScreenListener listener;
    UIScreenConfiguration small;
    small.width = 320;
    small.height = 240;
    small.scale = 1;
    UIScreen* first = UIScreen::Connect(small);
    // The same configuration again gives a second, distinct screen; the lists below are compared
    // by pointer.
    UIScreen* second = UIScreen::Connect(small);
    EXPECT_EQ(UIScreen::Screens(), (std::vector<UIScreen*>{&UIScreen::MainScreen(), first, second}));
    EXPECT_EQ(UIScreen::LastExternalScreen(), second);

    EXPECT_FALSE(UIScreen::Disconnect(&UIScreen::MainScreen()));
    // The older screen can leave first; the one connected after it stays in the list.
    EXPECT_TRUE(UIScreen::Disconnect(first));
    EXPECT_FALSE(UIScreen::Disconnect(first)); // already gone: no second notification
    EXPECT_EQ(UIScreen::Screens(), (std::vector<UIScreen*>{&UIScreen::MainScreen(), second}));
    EXPECT_TRUE(UIScreen::Disconnect(second));
    EXPECT_EQ(UIScreen::LastExternalScreen(), nullptr);
    // Two connects and two disconnects. The two refused calls posted nothing.
    EXPECT_EQ(listener.log.size(), 4u);
}

TEST(UIInputScript, ScreenStatementsCarryTheSizeAndRefuseBadOnes)
{
    UIInputScript script;
    std::string error;
    ASSERT_TRUE(script.Add("1 screen-connect 1024x768@2; 2 screen-disconnect", error)) << error;
    ASSERT_EQ(script.Events().size(), 2u);
    EXPECT_EQ(script.Events()[0].system, UISystemEvent::ScreenConnect);
    // The size travels on as its original text, although Add has already checked its form.
    EXPECT_EQ(script.Events()[0].url, "1024x768@2");
    EXPECT_EQ(script.Events()[1].system, UISystemEvent::ScreenDisconnect);

    // In turn: no size, a zero width, a zero scale, no number at all, and one argument too many.
    const char* refused[] = {"1 screen-connect", "1 screen-connect 0x10", "1 screen-connect 10x10@0",
                             "1 screen-connect big", "1 screen-connect 10x10 20x20"};
    for (const char* text : refused)
    {
        EXPECT_FALSE(script.Add(text, error)) << text;
        EXPECT_NE(error.find("screen-connect needs a size WxH or WxH@S"), std::string::npos) << error;
    }
    EXPECT_FALSE(script.Add("1 screen-disconnect 2", error));
    EXPECT_NE(error.find("screen-disconnect takes no arguments"), std::string::npos) << error;
    // Still the two events from the first Add: a refused statement adds none.
    EXPECT_EQ(script.Events().size(), 2u);
}
