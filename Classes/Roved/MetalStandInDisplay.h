#pragma once

#include "External/Metal/MetalStandIn.h"

#include <memory>
#include <string>

class NSBundle;

// Metal on this platform is the recording stand-in: the host turns it on
// (--metal-standin), and the shell then selects Metal and brings up the display
// the Metal device presents to. Its call log can go to a file (--metal-log).

// False with the reason in error when the log file cannot be written.
bool EnableMetalStandIn(const std::string& logPath, std::string& error);
bool IsMetalStandInEnabled();
// Metal as the build lists it (iOS 8 on): the framework's bundle below the
// device root is loaded and its "MTLCreateSystemDefaultDevice" found in the
// running image makes the device. False, with the bundle unloaded, when the
// framework or the device is missing. The device is kept for the display.
bool TryCreateMetal();
// What the last TryCreateMetal left: the framework's bundle (null when it has
// none) and the device (null when none was made).
NSBundle* MetalBundle();
metal::Device* MetalDevice();
// Forgets both (tests).
void ResetMetalSelection();

// The main display's Metal layer, drawables and depth texture, sized in pixels;
// installed for the Metal device before the engine creates it; on the device
// TryCreateMetal made, when it made one.
void MetalRenderingInit(unsigned width, unsigned height);
