#pragma once

#include "External/UIKit/CGGeometry.h"

#include <vector>

struct UIScreenMode
{
    // Pixels.
    CGSize size;
};

// A display. The stand-in has one, the main screen, as the backend describes
// it (UIKitBackend::MainScreenConfiguration); outside UIApplicationMain it has
// the headless backend's default size.
class UIScreen
{
public:
    static UIScreen& MainScreen();
    static std::vector<UIScreen*> Screens();

    // Points, as the interface is oriented.
    CGRect Bounds() const;
    CGFloat Scale() const;
    CGFloat NativeScale() const { return Scale(); }
    // The pixel size of the bounds; the only mode, so current and preferred.
    UIScreenMode PreferredMode() const;
    UIScreenMode CurrentMode() const { return PreferredMode(); }

private:
    UIScreen() = default;
};
