#pragma once

#include <string>

enum UIUserInterfaceIdiom
{
    UIUserInterfaceIdiomUnspecified = -1,
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
};

enum UIDeviceOrientation
{
    UIDeviceOrientationUnknown = 0,
    UIDeviceOrientationPortrait = 1,
    UIDeviceOrientationPortraitUpsideDown = 2,
    UIDeviceOrientationLandscapeLeft = 3,
    UIDeviceOrientationLandscapeRight = 4,
};

// The device the app runs on: this machine.
class UIDevice
{
public:
    static UIDevice& CurrentDevice();

    // The operating system's name ("Linux").
    std::string SystemName() const;
    // The level of the platform interfaces this stand-in provides, compared
    // numerically by the shell to pick its code paths: every feature the shell
    // checks a version for is there.
    std::string SystemVersion() const { return "9.3"; }
    // The machine's hardware name ("x86_64"), which no device table knows.
    std::string Model() const;
    // A phone unless the host says otherwise (the player's --idiom).
    UIUserInterfaceIdiom UserInterfaceIdiom() const { return m_Idiom; }
    void SetUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { m_Idiom = idiom; }
    // The device never turns: held the way the main screen's shape says
    // (landscape with the home button on the right, or upright).
    UIDeviceOrientation Orientation() const;

    bool IsGeneratingDeviceOrientationNotifications() const { return m_OrientationNotificationRequests > 0; }
    // Requests nest; each Begin needs an End.
    void BeginGeneratingDeviceOrientationNotifications() { ++m_OrientationNotificationRequests; }
    void EndGeneratingDeviceOrientationNotifications();

private:
    int m_OrientationNotificationRequests = 0;
    UIUserInterfaceIdiom m_Idiom = UIUserInterfaceIdiomPhone;
};
