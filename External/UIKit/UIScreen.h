#pragma once

#include "External/UIKit/CGGeometry.h"
#include "External/UIKit/UIKitBackend.h"

#include <string_view>
#include <vector>

struct UIScreenMode
{
    // Pixels.
    CGSize size;
};

// Posted on the default notification center with the screen as object, after
// the screen list has changed.
extern const char* const UIScreenDidConnectNotification;
extern const char* const UIScreenDidDisconnectNotification;

// A display. The main screen is the one the backend describes
// (UIKitBackend::MainScreenConfiguration); outside UIApplicationMain it has the
// headless backend's default size. External screens are plugged in and out by
// the backend (a scripted run: "screen-connect" and "screen-disconnect").
// Main thread only.
class UIScreen
{
public:
    static UIScreen& MainScreen();
    // The main screen, then the external screens in the order they connected.
    static std::vector<UIScreen*> Screens();

    // For backends: an external screen of that configuration is plugged in.
    static UIScreen* Connect(const UIScreenConfiguration& configuration);
    // For backends: the external screen is unplugged. The main screen and
    // screens no longer connected are refused (false). The object stays valid
    // for the life of the process, so that a handle kept by the app never
    // names a later screen.
    static bool Disconnect(UIScreen* screen);
    // The external screen connected last and still connected, or null.
    static UIScreen* LastExternalScreen();

    // Points, as the interface is oriented.
    CGRect Bounds() const;
    CGFloat Scale() const;
    CGFloat NativeScale() const { return Scale(); }
    // The pixel size of the bounds; the only mode, so current and preferred.
    UIScreenMode PreferredMode() const;
    UIScreenMode CurrentMode() const { return PreferredMode(); }
    // The host's window that shows this screen's pixels: the backend's for the
    // main screen; null for external screens and where frames are shown nowhere.
    EAGLWindow* HostWindow() const;

private:
    UIScreen() = default;
    UIScreenConfiguration Configuration() const;

    bool m_External = false;
    UIScreenConfiguration m_Configuration; // external screens only
};

// Reads "WIDTHxHEIGHT" or "WIDTHxHEIGHT@SCALE" (points, 1-100000; scale above 0,
// at most 16) into the screen's size and scale; false leaves it unchanged.
bool ParseScreenConfiguration(std::string_view text, UIScreenConfiguration& screen);
